// The rows of the eight session reports (report_tables.h): which sessions
// each lists and what a row says of one. A session of several units (a
// block) is listed once, by its first unit. Texts are Windows-1252.
#pragma once

#include <string>

#include "platform/dbase_table.h"
#include "solution/rules/report_tables.h"

// Whether the report lists the session (a first unit of a block with a
// subject line):
//   SinColocar  not placed;           Colocadas  placed;
//   Fijas       placed and fixed;     Marcadas   placed and marked;
//   Reasignadas its teacher, group or room reassigned, placed or not;
//   NoProhib    placed where the first obstacle CheckCellPermission finds
//               is a prohibited cell (of its group, teacher, room or line);
//   NoPref      ... an unwanted cell ("p");
//   NoAlter     placed against the alternation of its subject over the
//               days: with w weekly sessions of the subject and group and D
//               days, tested when 2 <= w <= D - 2, at level 1 when
//               w = D - 2 and level 2 below, and listed when
//               AlternationLevel gives 0 or less.
// False for the other reports and for every other session.
bool SessionListed(ReportTab report, int session);

// One row of a session report, as stored (each text cut to its field).
struct SessionReportRow {
  int Posicion = 0;      // the session's index
  int Num = 0;           // row number from 1
  std::string Asig;      // its subject name's abbreviation
  std::string Prof;      // its teacher's, else the chosen teacher's
  std::string ProfR;     // the teacher it was reassigned to
  std::string Grup;
  std::string GrupR;
  std::string Aula;      // its room's, else the chosen room's
  std::string AulaR;
  std::string Sesion;    // its block's length in hours from this unit on, "%1.1f" ("3.0", "0.5")
  std::string Tipo;
  std::string Con;       // its line's connection, flexible connection and
  std::string ConFlex;   // connection level, "%d"; empty for none
  std::string NivelCon;
  std::string DiaHora;   // "Lunes (1.0)"; "......." when not placed
};

// The row of session `session` written as row `row` (from 0).
SessionReportRow SessionReportRowOf(int session, int row);

// Appends the session's row to a report table (open, of the session
// reports' layout). Throws dbase::DbError.
void AnadirFilaInforme(dbase::Table& table, int session, int row);

// Appends a row for every session the report lists, in session order;
// gives their number. Nothing for a report of teachers or rooms.
int AppendSessionReport(ReportTab report, dbase::Table& table);
