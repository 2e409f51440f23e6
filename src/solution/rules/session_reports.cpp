/*
 * Decides which sessions each session report lists and turns one session into a row of texts, then
 * appends those rows to a report table. AppendSessionReport walks every readable session in index
 * order; SessionListed filters by the report's rule, SessionReportRowOf builds the texts and
 * AnadirFilaInforme writes them field by field. Only first units of real sessions pass the filter,
 * so a block shows up once. The running row count becomes NUM from 1.
 */
#include "solution/rules/session_reports.h"

#include <algorithm>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/search/placement_checks.h"
#include "platform/number_text.h"

namespace {

// Real means 0 to LastOverrideValue; NoEntry and the other special values fall outside.
bool IsReal(int32_t index) { return index >= 0 && index <= LastOverrideValue; }

// Truncates to width bytes; shorter text is kept as it is.
std::string Cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// The abbreviation of a real index; empty for none.
std::string Abbrev(EntityTable table, int32_t index) {
  return IsReal(index) ? std::string(EntityAbbrev(table, index)) : std::string();
}

// The own one when real, else the chosen one when real.
std::string OwnOrChosen(EntityTable table, int32_t own, int32_t chosen) {
  return Abbrev(table, IsReal(own) ? own : chosen);
}

// NoEntry gives an empty text instead of a number.
std::string Number(int16_t value) { return value == NoEntry ? std::string() : std::to_string(value); }

bool Placed(const SessionRecord& s) { return s.PlacedCell != NotPlaced; }

bool Reassigned(const SessionRecord& s) {
  return IsReal(s.TeacherOverride) || IsReal(s.GroupOverride) || IsReal(s.RoomOverride);
}

bool AgainstAlternation(const SessionRecord& s) {
  const SubjectLineDerivedRecord* derived = Model().GetSubjectLineDerived(s.Line);
  if (!derived) return false;
  const int weekly = derived->WeeklySessions;
  const int days = Model().Parameters.DaysPerWeek;
  // Example with D = 5: only w = 2 and w = 3 are tested; w = 3 is at level 1, w = 2 at level 2.
  if (weekly < 2 || weekly > days - 2) return false;
  const int level = weekly == days - 2 ? 1 : 2;
  return AlternationLevel(s, s.PlacedCell, level) <= 0;
}

}  // namespace

bool SessionListed(ReportTab report, int session) {
  const SessionRecord* s = session >= 0 && session <= LastReadableSession() ? Model().GetSession(session) : nullptr;
  // Units after the first of a block (BlockPosition above 0) are never listed.
  if (!s || !IsRealSession(*s) || s->BlockPosition > 0) return false;
  switch (report) {
    case ReportTab::SinColocar: return !Placed(*s);
    case ReportTab::Colocadas: return Placed(*s);
    case ReportTab::Fijas: return Placed(*s) && (s->SessionFlags & SessionFixed) != 0;
    case ReportTab::Marcadas: return Placed(*s) && (s->SessionFlags & SessionMarked) != 0;
    case ReportTab::Reasignadas: return Reassigned(*s);
    case ReportTab::NoProhib: {
      if (!Placed(*s)) return false;
      // The verdicts -1, -2, -3 and -7 list the session here; -4, -5, -6 and -8 list it under
      // NoPref; any other verdict lists it in neither.
      const int verdict = CheckCellPermission(*s, s->PlacedCell);
      return verdict == -1 || verdict == -2 || verdict == -3 || verdict == -7;
    }
    case ReportTab::NoPref: {
      if (!Placed(*s)) return false;
      const int verdict = CheckCellPermission(*s, s->PlacedCell);
      return verdict == -4 || verdict == -5 || verdict == -6 || verdict == -8;
    }
    case ReportTab::NoAlter: return Placed(*s) && AgainstAlternation(*s);
    default: return false;
  }
}

SessionReportRow SessionReportRowOf(int session, int row) {
  SessionReportRow r;
  // Set before the record check, so an unreadable session still gives a row with its index and
  // number and empty texts.
  r.Posicion = session;
  r.Num = row + 1;
  const SessionRecord* s = session >= 0 && session <= LastReadableSession() ? Model().GetSession(session) : nullptr;
  if (!s) return r;
  TimetableModel& model = Model();
  if (s->SubjectName < SubjectNameCapacity) r.Asig = SubjectAbbrev(s->SubjectName);
  r.Prof = OwnOrChosen(EntityTable::Teachers, s->Teacher, s->ChosenTeacher);
  r.ProfR = Abbrev(EntityTable::Teachers, s->TeacherOverride);
  r.Grup = Abbrev(EntityTable::Groups, s->Group);
  r.GrupR = Abbrev(EntityTable::Groups, s->GroupOverride);
  r.Aula = OwnOrChosen(EntityTable::Rooms, s->Room, s->ChosenRoom);
  r.AulaR = Abbrev(EntityTable::Rooms, s->RoomOverride);

  // The whole block from this unit on.
  const int unit = TimeUnitCells();
  int cells = s->Length;
  // A Length of at most one unit stands for the rest of the block. Example: 2 cells per unit,
  // BlockCount 3, BlockPosition 0 give 6 cells, shown as "3.0".
  if (cells <= unit) cells = (s->BlockCount - s->BlockPosition) * unit;
  if (cells > 0) r.Sesion = Cut(platform::FormatReal("%1.1f", cells * 0.5), 3);
  if (s->Type != 0) r.Tipo = std::string(1, s->Type);
  if (const SubjectLineRecord* line = model.GetSubjectLine(s->Line)) {
    r.Con = Cut(Number(line->NCON), 3);
    r.ConFlex = Cut(Number(line->NCONFLEX), 3);
    r.NivelCon = Cut(Number(line->NIVELCON), 2);
  }

  const int perDay = CellsPerDay();
  if (!Placed(*s) || perDay <= 0) {
    r.DiaHora = ".......";
  } else {
    // The day is clamped to 0 to 6 so DayNames is indexed in range; the cell within the day shows
    // as (half + 2) * 0.5, so cell 0 gives "1.0" and cell 1 gives "1.5".
    const int day = std::clamp(s->PlacedCell / perDay, 0, 6);
    const int half = s->PlacedCell % perDay;
    r.DiaHora = Cut(std::string(DayNames[day]) + " (" + platform::FormatReal("%1.1f", (half + 2) * 0.5) + ")", 15);
  }
  return r;
}

void AnadirFilaInforme(dbase::Table& table, int session, int row) {
  const SessionReportRow r = SessionReportRowOf(session, row);
  table.Append();
  table.SetNumber("NUM", r.Num);
  table.SetNumber("POSICION", r.Posicion);
  const std::pair<const char*, const std::string*> texts[] = {
      {"ASIG", &r.Asig},   {"PROF", &r.Prof},     {"PROFR", &r.ProfR},     {"GRUP", &r.Grup},
      {"GRUPR", &r.GrupR}, {"AULA", &r.Aula},     {"AULAR", &r.AulaR},     {"SESION", &r.Sesion},
      {"TIPO", &r.Tipo},   {"CON", &r.Con},       {"CONFLEX", &r.ConFlex}, {"NIVELCON", &r.NivelCon},
      {"DIAHORA", &r.DiaHora},
  };
  // Writes the 13 text fields from the row; NUM and POSICION are written as numbers above.
  for (const auto& [field, text] : texts) table.SetText(field, *text);
  table.Post();
}

int AppendSessionReport(ReportTab report, dbase::Table& table) {
  if (!ListsSessions(report)) return 0;
  int rows = 0;
  const int last = LastReadableSession();
  for (int i = 0; i <= last; ++i) {
    // rows is passed before it is incremented, so the first listed session gets NUM 1.
    if (SessionListed(report, i)) AnadirFilaInforme(table, i, rows++);
  }
  return rows;
}
