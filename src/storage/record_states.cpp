/*
 * Brings a model record to the state a reader or hook expects: an empty slot, an availability grid
 * holding only known codes, the options a line needs, a department for every teacher, and the
 * flags of a freshly loaded data set.
 */
#include "storage/record_states.h"

#include <cstring>
#include <string_view>

#include "engine/model/text_utilities.h"

namespace storage {

void FreeSubjectLine(SubjectLineRecord& line) {
  // Zeroing the whole record first leaves every field not named below, such as PREF, at zero.
  std::memset(static_cast<void*>(&line), 0, sizeof line);
  line.ID = line.SubjectNameIndex = line.GroupIndex = line.TeacherIndex = NoEntry;
  line.RoomIndex = line.ActivityIndex = NoEntry;
  line.NCON = line.NCONFLEX = line.NIVELCON = NoEntry;
  // Every cell free, as a fresh model's lines: a line made in the slot
  // later holds the cells its preference panel shows.
  std::memset(line.CUAD, '.', sizeof line.CUAD);
}

void CleanAvailabilityGrid(EntityTable table, EntityRecord& entity, int cells) {
  for (int c = 0; c < cells; ++c) {
    const char code = entity.CUAD[c];
    // The code != 0 test is needed because strchr also finds the terminating NUL, so a zero byte
    // would otherwise pass as a cell code.
    const bool cellCode = code != 0 && std::strchr(".pxzoad", code) != nullptr;
    const bool capacity = table == EntityTable::Rooms && code >= '0' && code <= '9';
    if (!cellCode && !capacity) entity.CUAD[c] = '.';
  }
}

void EnableOptionsOfLine(const SubjectLineRecord& line, GeneralParameters& options) {
  if (line.RoomIndex == ToBeChosen) options.UseUndeterminedRoom = 1;
  if (line.TeacherIndex == ToBeChosen) options.UseUndeterminedTeacher = 1;
  if (line.NCONFLEX < ToBeChosen) options.UseFlexibleConnections = 1;
  if (line.PREF[0] != 0) options.UsePreferenceMacros = 1;
}

void MarkEmptyDepartments(TimetableModel& model) {
  for (int i = 0; i < model.TeacherCount; ++i) {
    EntityRecord& teacher = model.Teachers[i];
    // Free teacher slots are skipped, so they keep an empty department.
    if (teacher.ID == NoEntry) continue;
    const std::string_view depart = FieldText(teacher.DEPART);
    // An empty field also gives npos here, so empty and all-blank departments both become "-".
    if (depart.find_first_not_of(' ') == std::string_view::npos) SetField(teacher.DEPART, "-");
  }
}

void MarkDataSetLoaded(TimetableModel& model, bool solutionPresent) {
  model.DataLoaded = true;
  model.SolutionPresent = solutionPresent;
  model.DataModified = false;
  model.SessionsReorganised = false;
  model.KeysPending = true;
}

}  // namespace storage
