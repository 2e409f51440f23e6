// The general parameters of a data set as their dialog edits them: the days
// and hours of the week, the six cuts, a teacher's fewest and most hours a
// day and the option flags. Reading the fields, the options the data turn
// on whatever their boxes say, and accepting the dialog: the checks that
// send it back or cancel it, the sessions a smaller week takes out (after
// the user agrees) and the re-laying of the week. Nothing is stored unless
// the dialog is accepted, so a dialog that ends in a retry or a cancel has
// changed nothing.
#pragma once

#include <array>

// How the general-parameters dialog closes (its modal results).
enum class ParametersResult {
  Accepted = 1,
  Cancelled = 2,  // also after a refusal the user was told of
  Retry = 3,      // cuts not filled from the left: open the dialog again
};

// What the dialog's fields hold; the comments name their components.
struct GeneralParametersFields {
  int Days = 5;                  // EdDias, 1..7
  int Hours = 6;                 // EdHoras, 1..20
  std::array<int, 6> Cuts{};     // EdCorte1 .. EdCorte6, 0..20
  int MaxTeacherHours = 5;       // EdMaxHoras, 0..20
  int MinTeacherHours = 2;       // EdMinHoras, 0..20
  bool HalfHours = false;             // CBMediasHoras
  bool TeacherGroupRoomView = false;  // CBPrGrAs
  bool UndeterminedTeacher = false;   // CBProfIndet
  bool UndeterminedRoom = false;      // CBAulaIndet
  bool AlternativeRooms = false;      // CBAulasAlter
  bool FlexibleConnections = false;   // CBConexFlex
  bool PreferenceMacros = false;      // CBMacrosPref
  bool LockEntityNames = false;       // CBNoNuevosNomasgProfGrupAula
};

// The fields as the current model's GeneralParameters give them.
GeneralParametersFields CurrentGeneralParameters();

// Days and hours are typed only while there is no solution; with one, the
// week-structure editor changes them.
bool WeekSizeEditable();

// The options the data need, whatever their check boxes say: a subject line
// with a "*" teacher (undetermined teacher), with a room to be chosen
// (undetermined room: a wildcard room or two rooms or more), with two rooms
// or more (alternative rooms), in a flexible connection (flexible
// connections); a preference code on any line, group, teacher or room
// (preference macros).
struct ForcedOptions {
  bool UndeterminedTeacher = false;
  bool UndeterminedRoom = false;
  bool AlternativeRooms = false;
  bool FlexibleConnections = false;
  bool PreferenceMacros = false;
};
ForcedOptions OptionsForcedByData();

// Cuts are filled from the left: a cut of 0 is followed only by cuts of 0.
bool CutsFilledFromLeft(const std::array<int, 6>& cuts);

struct ParametersOutcome {
  ParametersResult Result = ParametersResult::Cancelled;
  // Something the data set keeps was changed: the caller marks the data set
  // as having unsaved edits and rebuilds its workspaces.
  bool Changed = false;
};

// Accepts the dialog's fields (values outside a field's range are brought
// into it), in this order:
//   cuts not filled from the left: "Los cortes deben estar acumulados a la
//     izquierda" and Retry;
//   half hours switched off while a line uses "½", a session or a free text
//     stands on the second half of an hour: the matching message and
//     Cancelled;
//   a smaller week with placed sessions outside it: "Se han quitarán algunas
//     sesiones." (OK and Cancel); anything but OK gives Cancelled;
//   half hours switched on or off under a timetable: the session table is
//     built again in the new unit, each ring's place carried over
//     (SwitchTimeUnit); when it cannot be, its message and Cancelled;
//   then everything is stored: the subject lines' resolved rooms, the cuts,
//   the teachers' limits, half hours, the options (or'ed with those the data
//   force), the day bands; with another size of week the sessions outside it
//   are taken out, the week is re-laid (Redimensiona) and every cell layout
//   shows all its hours. Accepted.
[[nodiscard]] ParametersOutcome AcceptGeneralParameters(const GeneralParametersFields& fields);

// Every cell layout shows the hours 1 to HoursPerDay; after any change of
// the week's size.
void ShowEveryHourInLayouts();
