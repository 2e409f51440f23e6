// The data module: the three databases (aliases that name folders) and the
// table components through which every window reaches the working tables,
// their scratch copies, the session reports, the weight profiles and the
// templates, with the integer guards that keep event handlers that fire
// inside one another out of each other's way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/message_lookup.h"
#include "platform/dbase_table.h"

class DataEntryWorkspace;

// "No caben más ... : el máximo es %d.": the subject lines, the teachers'
// subjects or the department lines are full (a new row, a rebuild, the
// subject lines made from department lines).
extern const MessageKey SMaxAsig;
extern const MessageKey SMaxAsigProf;
extern const MessageKey SMaxAsigDepart;

// The database names (aliases) of the module.
inline constexpr const char* DatabaseRozedu = "Rozedu";              // StartFolder: the working tables
inline constexpr const char* DatabaseZeduveVu = "ZeduveVu";          // the folder of the template in use
inline constexpr const char* DatabaseDudezeZazivo = "DudezeZazivo";  // StartFolder/Departamentos

// One per process, created before the main window; DataMod points at it.
//
// Every component is closed at creation and opened and closed by its users.
// A "view" is a second component over the same file in another index order,
// for look-ups and lists; it sees every post through the first at once.
//
// Record hooks (record_hooks.cpp): the handlers below, installed on the
// components through SetOnNewRecord, SetBeforePost and SetBeforeDelete. The
// template hooks are on TablaNomAsgPl, TablaAsigCurPl (new record, before
// post) and TablaNivCurPl (before post, before delete) from creation on. The
// hooks of the data set's tables, on TablaNomAsg, TablaProf, TablaGrup,
// TablaAula, TablaAsig, TablaAsigEstruct, TablaAsigProf, TablaAsigDepart
// (new record, before delete) and TablaGrupList (before delete), call back
// into the data-entry workspace, so they are on only while one is attached;
// without one those components insert, post and delete without hooks.
class TDataMod {
 public:
  TDataMod();
  ~TDataMod();
  TDataMod(const TDataMod&) = delete;
  TDataMod& operator=(const TDataMod&) = delete;

  // Points the three aliases at their folders: Rozedu at StartFolder (the
  // current folder becomes StartFolder when none is set yet), ZeduveVu at
  // StartFolder/plantillas/general and DudezeZazivo at
  // StartFolder/Departamentos. The folders are not checked here: a table
  // that is not there fails when it is opened.
  void DataModCreate();
  // Closes every component.
  void DataModDestroy();

  // Empties the file behind `table` (any table component, also one of
  // another window): every row goes, fields and indexes stay. The caller
  // closes the table before and reopens it after when it needs it. Throws
  // dbase::DbError.
  void VaciarTabla(dbase::Table& table);

  // Every component of the module, in the order of its table below.
  const std::vector<dbase::Table*>& Tables() const { return tables_; }
  void CloseTables();

  // Re-points ZeduveVu at the folder of another template, first closing the
  // five template components.
  void SetTemplateFolder(std::string folder);
  std::string TemplateFolder() const;

  // --- Guards, set and put back by their users around each piece of work.
  // While non-zero, the new-record hooks of the data-set tables (not those
  // of the templates) return at once, and the data-entry workspace's
  // row-change, cell-change and preference-panel handlers do nothing. The
  // record layer's check of the fields still judges every row written.
  std::int32_t SuppressHooks = 0;
  // The model slot a new-record hook is filling, -1 otherwise; field changes
  // seen while it is not -1 are the hook's own defaults.
  std::int32_t InsertingSlot = -1;
  // While non-zero, the data-entry workspace's row-change handlers and its
  // preference-panel refresh do nothing (the data checks move the tables).
  std::int32_t SuppressRefresh = 0;
  // 1 while the shell or the data workspace repositions tables to keep the
  // solution window on the selected entity.
  std::int32_t SyncInProgress = 0;
  // The row number (field N) that the next inserted row receives.
  std::int32_t NewRowN = 0;
  // Whether the rows written now are the model's own records copied into
  // their tables (the data window's loads and its refresh of a line from its
  // record): they hold what the records hold already and reach no record, so
  // the record layer does not judge them again. Every other writer is judged
  // whatever the guards above say. Only a RecordsCopied guard says so.
  bool CopyingRecords() const { return copyingRecords_ != 0; }

  // --- Record hooks.
  // Attaches the data window (nullptr detaches it): the hooks of the data
  // set's tables go on with it and off without it.
  void SetDataEntryWorkspace(DataEntryWorkspace* workspace);
  DataEntryWorkspace* Workspace() const { return workspace_; }

  // A new row of a data-set table takes the first free slot of its model
  // table (its ID), its row number N and its defaults; nothing while
  // SuppressHooks is set. A full model table refuses the row with a message
  // and the table goes to its first row. Inserting a subject name, teacher,
  // group or room while the model's LockEntityNames is set aborts silently
  // (dbase::Abort). New teachers, groups, rooms and department lines are
  // posted at once; the others stay pending.
  void TablaNomAsgNewRecord(dbase::Table& sender);
  void TablaProfNewRecord(dbase::Table& sender);
  void TablaGrupNewRecord(dbase::Table& sender);
  void TablaAulaNewRecord(dbase::Table& sender);
  void TablaAsigNewRecord(dbase::Table& sender);
  void TablaAsigEstructNewRecord(dbase::Table& sender);
  void TablaAsigProfNewRecord(dbase::Table& sender);
  void TablaAsigDepartNewRecord(dbase::Table& sender);
  // Deleting a row frees its model record and clears every reference to it
  // (lines, teachers' subjects, sessions, notes, free texts); a deleted
  // line's sessions leave the timetable. A subject name, teacher, group or
  // room in use is deleted only after the user answers Yes to "SAsigUsada"
  // (a subject name without the question while SuppressHooks is set: the
  // command deleting it asked already; a teacher, group or room whose
  // sessions stand placed is asked "SAsigUsadaColocadas", which says how
  // many leave the timetable and answers No to Enter); a No, the model's
  // LockEntityNames and the undetermined teacher or room ("*") abort the
  // delete silently.
  // These hooks run whatever SuppressHooks says.
  void TablaNomAsgBeforeDelete(dbase::Table& sender);
  void TablaProfBeforeDelete(dbase::Table& sender);
  void TablaGrupBeforeDelete(dbase::Table& sender);
  void TablaAulaBeforeDelete(dbase::Table& sender);
  void TablaAsigBeforeDelete(dbase::Table& sender);
  void TablaAsigEstructBeforeDelete(dbase::Table& sender);
  void TablaAsigProfBeforeDelete(dbase::Table& sender);
  void TablaAsigDepartBeforeDelete(dbase::Table& sender);
  void TablaGrupListBeforeDelete(dbase::Table& sender);
  // The free records of the model table whose rows `table` holds (subject
  // names, subject lines through either view, teachers' subjects,
  // department lines) that no row of its file names, lowest first, at most
  // `wanted`: the records rows brought back by the data window's commands
  // take. Empty for any other table.
  std::vector<int> FreeRecords(const dbase::Table& table, int wanted) const;
  // Tells the user that the model table of `table` is full ("SMaxAsig" and
  // its kin, with the capacity).
  void ReportFullTable(const dbase::Table& table) const;
  // Template hooks: defaults of a new row, and a new row whose key is in
  // the template already refused with a message (its post aborted).
  void TablaNomAsgPlNewRecord(dbase::Table& sender);
  void TablaAsigCurPlNewRecord(dbase::Table& sender);
  void TablaNomAsgPlBeforePost(dbase::Table& sender);
  void TablaAsigCurPlBeforePost(dbase::Table& sender);
  void TablaNivCurPlBeforePost(dbase::Table& sender);
  void TablaNivCurPlBeforeDelete(dbase::Table& sender);

  // --- Database Rozedu: the data set's working tables.
  dbase::Table TablaNomAsg{"TablaNomAsg"};            // Nomasg.dbf, N: subject names
  dbase::Table TablaNomAsgList{"TablaNomAsgList"};    // view, ABREV
  dbase::Table TablaProf{"TablaProf"};                // prof.dbf, N: teachers
  dbase::Table TablaProfList{"TablaProfList"};        // view, ABREV
  dbase::Table TablaGrup{"TablaGrup"};                // grup.DBF, N: groups
  dbase::Table TablaGrupList{"TablaGrupList"};        // view, ABREV
  dbase::Table TablaAula{"TablaAula"};                // aula.DBF, N: rooms
  dbase::Table TablaAulaList{"TablaAulaList"};        // view, ABREV
  dbase::Table TablaAsig{"TablaAsig"};                // asig.dbf, ASIG: subject lines
  dbase::Table TablaAsigEstruct{"TablaAsigEstruct"};  // view, PROF: the lines of one entity (filtered by its user)
  dbase::Table TablaAsigEditSes{"TablaAsigEditSes"};  // view, N: for the session editor
  dbase::Table TablaAsigProf{"TablaAsigProf"};        // AsigProf.DBF, N: teachers' subjects
  dbase::Table TablaAsigDepart{"TablaAsigDepart"};    // AsigDepart.DBF, N: department lines
  dbase::Table TablaDepart{"TablaDepart"};            // Depart.dbf, DEP: departments
  dbase::Table TablaConex{"TablaConex"};              // conex.dbf, ABREV: connections and colours
  dbase::Table TablaTextosCelda{"TablaTextosCelda"};  // textocel.dbf, TEXTO: distinct free-cell texts
  dbase::Table TablaErrores{"TablaErrores"};          // errores.dbf, no index: the error list
  dbase::Table TablaSoluc{"TablaSoluc"};              // soluc.DBF, no index: flat timetable rows
  dbase::Table TablaSTOcup{"TablaSTOcup"};            // stocup.DBF, ABREV: rooms and their occupation
  dbase::Table TablaNivCur{"TablaNivCur"};            // NivCur.DBF, NIVEL: levels and courses
  dbase::Table TablaConfGen{"TablaConfGen"};          // confgen.DBF, no index: weight profiles
  // Scratch copies.
  dbase::Table TablaProfTemp{"TablaProfTemp"};  // proftemp.dbf, ABREV
  dbase::Table TablaGrupTemp{"TablaGrupTemp"};  // gruptemp.dbf, ABREV
  dbase::Table TablaAulaTemp{"TablaAulaTemp"};  // aulatemp.dbf, ABREV
  dbase::Table TablaAsigTemp{"TablaAsigTemp"};  // asigtemp.dbf, N
  // Session reports of the solution windows, each in NUM order.
  dbase::Table TablaSinColocar{"TablaSinColocar"};  // SinColoc.DBF: unplaced sessions
  dbase::Table TablaColocadas{"TablaColocadas"};    // Coloc.DBF: placed sessions
  dbase::Table TablaFijas{"TablaFijas"};            // Fijas.DBF: fixed sessions
  dbase::Table TablaMarcadas{"TablaMarcadas"};      // Marcadas.DBF: marked sessions
  dbase::Table TablaReasig{"TablaReasig"};          // Reasig.DBF: reassigned teacher, group or room
  dbase::Table TablaNoPref{"TablaNoPref"};          // noprefer.DBF: against preferences
  dbase::Table TablaNoProhib{"TablaNoProhib"};      // noprohib.DBF: on prohibited cells
  dbase::Table TablaNoAlter{"TablaNoAlter"};        // noalter.DBF: breaking the alternation
  dbase::Table TablaInfoProf{"TablaInfoProf"};      // infoprof.DBF: per-teacher statistics
  dbase::Table TablaProfDisp{"TablaProfDisp"};      // profdisp.DBF: teacher availability
  dbase::Table TablaAulasDisp{"TablaAulasDisp"};    // aulasdisp.DBF: room availability

  // --- Database ZeduveVu: the template in use.
  dbase::Table TablaNomAsgPl{"TablaNomAsgPl"};          // NomAsgpl.dbf, N: template subject names
  dbase::Table TablaNomAsgPlList{"TablaNomAsgPlList"};  // view, ABREV
  dbase::Table TablaNivCurPl{"TablaNivCurPl"};          // NivCurPl.dbf, NIVCUR: levels and courses
  dbase::Table TablaNivCurPlList{"TablaNivCurPlList"};  // view, NIVCUR
  // AsigCurPl.DBF, NIVCUR: the subjects of one course. The template editor
  // links it to the course it shows (its master is the editor's own).
  dbase::Table TablaAsigCurPl{"TablaAsigCurPl"};

 private:
  friend class RecordsCopied;
  std::int32_t copyingRecords_ = 0;

  void InstallTemplateHooks();
  // The record layer's check of the fields of the data set's tables, their
  // scratch copies and the templates (storage/field_rules.h), through every
  // cursor of the process, hooks quiet or not; only the copies of the
  // model's own records into their tables pass unjudged.
  void InstallFieldRules();

  std::vector<dbase::Table*> tables_;
  DataEntryWorkspace* workspace_ = nullptr;
};
// The model's own records copied into their tables for the life of the
// object: the record layer does not judge the rows written meanwhile (they
// reach no record). Guards nest; each is undone on every way out.
class RecordsCopied {
 public:
  explicit RecordsCopied(TDataMod& data) : data_(data) { ++data_.copyingRecords_; }
  ~RecordsCopied() { --data_.copyingRecords_; }
  RecordsCopied(const RecordsCopied&) = delete;
  RecordsCopied& operator=(const RecordsCopied&) = delete;

 private:
  TDataMod& data_;
};

// The data module while it exists.
extern TDataMod* DataMod;
