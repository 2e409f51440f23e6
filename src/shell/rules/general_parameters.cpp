/*
 * Reads the model's general parameters into dialog fields, works out which option flags the data
 * force on, and applies an accepted dialog to the model. The typed fields are clamped first. Every
 * check that can refuse runs before any write, so a Retry or Cancelled outcome leaves
 * Model().Parameters as it was. The forced options are or'ed into the stored flags. When the
 * week's size changes, the sessions outside the new week are removed, Redimensiona re-lays the
 * week and ShowEveryHourInLayouts opens every cell layout to all its hours.
 */
#include "shell/rules/general_parameters.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/session_regeneration.h"
#include "engine/preparation/week_structure.h"
#include "platform/user_interface.h"
#include "storage/cell_layout.h"

namespace {

// Keys for the refusal and warning messages of AcceptGeneralParameters, each shown through
// MessageText.
const MessageKey SCortesAcumulados("SCortesAcumulados", "Los cortes deben estar acumulados a la izquierda");
const MessageKey SAsigMediasHoras("SAsigMediasHoras",
                                  "Se ha encontrado alguna asignatura que utiliza medias horas.\\n No se puede "
                                  "cambiar esta opci\xF3n.");
const MessageKey SSesEnMedio("SSesEnMedio",
                             "Se han encontrado sesiones puestas en medias horas.\\n No se puede cambiar esta "
                             "opci\xF3n.");
const MessageKey STextEnMedio("STextEnMedio",
                              "Se ha encontrado textos libres puestos en medias horas.\\n No se puede cambiar esta "
                              "opci\xF3n.");
const MessageKey SQuitarSesiones("SQuitarSesiones", "Se han quitar\xE1n algunas sesiones.");

// GeneralParameters keeps its flags as int32_t, 1 for on and 0 for off; CurrentGeneralParameters
// reads them back with != 0.
int32_t Flag(bool value) { return value ? 1 : 0; }

// The lines of the data set in use.
template <typename Visit>
void ForEachLine(Visit&& visit) {
  TimetableModel& model = Model();
  // The model's own count is held within both the fixed capacity and the vector's real size. A
  // count of 300 with a capacity of 250 and 400 entries visits indices 0..249 only, and a negative
  // count visits none.
  const int lines =
      std::clamp<int>(model.SubjectLineCount, 0, std::min<int>(SubjectLineCapacity, model.SubjectLines.size()));
  for (int i = 0; i < lines; ++i) {
    if (model.SubjectLines[i].ID != NoEntry) visit(model.SubjectLines[i]);
  }
}

// A room slot counts as filled when its first character is not NUL, wherever it stands in AULA.
int RoomColumns(const SubjectLineRecord& line) {
  return static_cast<int>(std::count_if(std::begin(line.AULA), std::end(line.AULA),
                                        [](const char(&room)[11]) { return room[0] != '\0'; }));
}

// The room a line is taught in as the options see it: its first room, "to
// be chosen" for a wildcard or for two rooms or more, none when empty or
// unknown.
int32_t ResolvedRoom(const SubjectLineRecord& line) {
  // Two or more rooms give ToBeChosen without any lookup; otherwise the result is whatever
  // FindEntityByAbbrev gives for the first slot's text.
  if (RoomColumns(line) >= 2) return ToBeChosen;
  return FindEntityByAbbrev(EntityTable::Rooms, FieldText(line.AULA[0]), -1);
}

bool HasPreferenceCode(const char (&code)[41]) { return code[0] != '\0'; }

void ShowMessage(const MessageKey& key, platform::MessageIcon icon) {
  platform::UI().ShowMessage(AttentionTitle, MessageText(key), icon, platform::MessageButtons::Ok);
}

// Every value is brought into its range before any check: a typed 0 days becomes 1, and a cut of
// -3 becomes 0.
GeneralParametersFields Clamped(GeneralParametersFields f) {
  f.Days = std::clamp(f.Days, 1, MaxDaysPerWeek);
  f.Hours = std::clamp(f.Hours, 1, MaxHoursPerDay);
  for (int& cut : f.Cuts) cut = std::clamp(cut, 0, MaxHoursPerDay);
  f.MaxTeacherHours = std::clamp(f.MaxTeacherHours, 0, MaxHoursPerDay);
  f.MinTeacherHours = std::clamp(f.MinTeacherHours, 0, MaxHoursPerDay);
  return f;
}

}  // namespace

GeneralParametersFields CurrentGeneralParameters() {
  const GeneralParameters& p = Model().Parameters;
  GeneralParametersFields f;
  f.Days = p.DaysPerWeek;
  f.Hours = p.HoursPerDay;
  std::copy(std::begin(p.Cuts), std::end(p.Cuts), f.Cuts.begin());
  f.MaxTeacherHours = p.MaxTeacherHoursPerDay;
  f.MinTeacherHours = p.MinTeacherHoursPerDay;
  f.HalfHours = p.HalfHourMode != 0;
  f.TeacherGroupRoomView = p.UseTeacherGroupRoomView != 0;
  f.UndeterminedTeacher = p.UseUndeterminedTeacher != 0;
  f.UndeterminedRoom = p.UseUndeterminedRoom != 0;
  f.AlternativeRooms = p.UseAlternativeRooms != 0;
  f.FlexibleConnections = p.UseFlexibleConnections != 0;
  f.PreferenceMacros = p.UsePreferenceMacros != 0;
  f.LockEntityNames = p.LockEntityNames != 0;
  return f;
}

bool WeekSizeEditable() { return !Model().SolutionPresent; }

ForcedOptions OptionsForcedByData() {
  ForcedOptions forced;
  // Flags are only ever set, never cleared, so one pass raises each flag once any line needs it,
  // whatever the order of the lines.
  ForEachLine([&](const SubjectLineRecord& line) {
    if (RoomColumns(line) >= 2) forced.AlternativeRooms = true;
    if (ResolvedRoom(line) == ToBeChosen) forced.UndeterminedRoom = true;
    if (line.TeacherIndex == ToBeChosen || FieldText(line.PROF) == "*") forced.UndeterminedTeacher = true;
    if (FlexibleConnectionOf(line) != NoEntry) forced.FlexibleConnections = true;
    if (HasPreferenceCode(line.PREF)) forced.PreferenceMacros = true;
  });
  TimetableModel& model = Model();
  // Preference codes on groups, teachers and rooms also force the macros. As with the lines, each
  // table's count is clamped to its vector's size and NoEntry records are skipped.
  for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) {
    const std::vector<EntityRecord>& records = model.Table(table);
    const int count = std::clamp<int>(model.Count(table), 0, static_cast<int>(records.size()));
    for (int i = 0; i < count; ++i) {
      if (records[i].ID != NoEntry && HasPreferenceCode(records[i].PREF)) forced.PreferenceMacros = true;
    }
  }
  return forced;
}

bool CutsFilledFromLeft(const std::array<int, 6>& cuts) {
  // Finds the first cut below 1, then requires every cut from there on to be below 1.
  // {3,5,0,0,0,0} passes; {3,0,5,0,0,0} fails because the 5 follows the empty cut at index 1. With
  // no empty cut, firstEmpty is end() and all_of over the empty range is true.
  const auto firstEmpty = std::find_if(cuts.begin(), cuts.end(), [](int cut) { return cut < 1; });
  return std::all_of(firstEmpty, cuts.end(), [](int cut) { return cut < 1; });
}

ParametersOutcome AcceptGeneralParameters(const GeneralParametersFields& typed) {
  TimetableModel& model = Model();
  GeneralParameters& p = model.Parameters;
  const GeneralParametersFields f = Clamped(typed);

  // Every refusal comes before anything is stored: a dialog sent back or
  // cancelled leaves the data set as it was.
  if (!CutsFilledFromLeft(f.Cuts)) {
    ShowMessage(SCortesAcumulados, platform::MessageIcon::Exclamation);
    return {ParametersResult::Retry, false};
  }
  // This check runs whenever the box is off, also when half hours were already off.
  // CheckHalfHourUse's codes 1, 2 and 3 each pick a message; any other code lets the dialog go on.
  if (!f.HalfHours) {
    const MessageKey* refusal = nullptr;
    switch (model.CheckHalfHourUse()) {
      case 1: refusal = &SAsigMediasHoras; break;
      case 2: refusal = &SSesEnMedio; break;
      case 3: refusal = &STextEnMedio; break;
      default: break;
    }
    if (refusal) {
      ShowMessage(*refusal, platform::MessageIcon::Exclamation);
      return {ParametersResult::Cancelled, false};
    }
  }
  // A larger week also counts as resized, but sessions outside it are looked for only when days or
  // hours shrink. Going from 5x6 to 5x8 leaves outside empty and asks nothing.
  const bool resized = f.Days != p.DaysPerWeek || f.Hours != p.HoursPerDay;
  std::vector<int> outside;
  if (f.Days < p.DaysPerWeek || f.Hours < p.HoursPerDay) {
    outside = SessionsOutsideWeek(f.Days, f.Hours);
    if (!outside.empty() &&
        platform::UI().ShowMessage(AttentionTitle, MessageText(SQuitarSesiones), platform::MessageIcon::Question,
                                   platform::MessageButtons::OkCancel) != platform::MessageAnswer::Ok) {
      return {ParametersResult::Cancelled, false};
    }
  }

  // A byte copy taken before any write, which memcmp later compares with the stored parameters.
  const GeneralParameters before = p;
  // Under a timetable the session table is first built again in the new
  // time unit; when it cannot be, the user has been told and nothing is
  // stored.
  if (f.HalfHours != (p.HalfHourMode != 0) && model.SolutionPresent && SwitchTimeUnit(f.HalfHours) != 1) {
    return {ParametersResult::Cancelled, false};
  }
  // The forced options are computed before the flags are written, and they can only turn an option
  // on.
  const ForcedOptions forced = OptionsForcedByData();
  ForEachLine([](SubjectLineRecord& line) { line.RoomIndex = ResolvedRoom(line); });
  std::copy(f.Cuts.begin(), f.Cuts.end(), std::begin(p.Cuts));
  p.MaxTeacherHoursPerDay = f.MaxTeacherHours;
  p.MinTeacherHoursPerDay = f.MinTeacherHours;
  p.HalfHourMode = Flag(f.HalfHours);
  p.UseTeacherGroupRoomView = Flag(f.TeacherGroupRoomView);
  p.UseUndeterminedTeacher = Flag(f.UndeterminedTeacher || forced.UndeterminedTeacher);
  p.UseUndeterminedRoom = Flag(f.UndeterminedRoom || forced.UndeterminedRoom);
  p.UseAlternativeRooms = Flag(f.AlternativeRooms || forced.AlternativeRooms);
  p.UseFlexibleConnections = Flag(f.FlexibleConnections || forced.FlexibleConnections);
  p.UsePreferenceMacros = Flag(f.PreferenceMacros || forced.PreferenceMacros);
  p.LockEntityNames = Flag(f.LockEntityNames);
  model.UpdateDayBands();
  bool changed = std::memcmp(&before, &p, sizeof before) != 0;

  // Days and hours are not written into p here, so memcmp cannot see a change of size; resized
  // sets changed itself. The sessions outside the new week are removed before the re-laying.
  if (resized) {
    for (int session : outside) RemoveRing(session);
    // The size is within the week's limits, so the re-laying cannot refuse.
    (void)Redimensiona(f.Days, f.Hours);
    ShowEveryHourInLayouts();
    changed = true;
  }
  return {ParametersResult::Accepted, changed};
}

void ShowEveryHourInLayouts() {
  // Uses HoursPerDay as the model holds it at the time of the call, so AcceptGeneralParameters
  // calls this after Redimensiona.
  for (CellLayoutEntry& entry : CellLayouts) {
    entry.Layout.FirstHour = 1;
    entry.Layout.LastHour = Model().Parameters.HoursPerDay;
  }
}
