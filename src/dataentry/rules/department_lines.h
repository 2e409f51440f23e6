// A department's plan as department lines (DepartmentLines of the model):
// this subject, at this level and course, with these hours and sessions,
// taught to so many groups by these teachers. The two ways between them and
// the subject lines work on the model alone:
//   - RebuildDepartmentLines gathers subject lines into department lines
//     ("Reconstruir líneas desde Asignaturas", and the subject lines a user
//     sends to a department);
//   - CreateSubjectLinesFromDepartment checks the active lines of one
//     department and, only when every one of them is sound, makes one
//     subject line per teacher and group.
// Group lists (GRUPOS, GR1 to GR10) are group letters separated by commas:
// the first character of the groups' GRUPO. Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/timetable_model.h"

// The most groups a course may have, and the most subject lines one
// creation may make.
inline constexpr int DepartmentGroupLimit = 20;
inline constexpr int DepartmentCreationLimit = 500;

// --- Department lines from subject lines.

struct DepartmentRebuildRequest {
  // The department the lines are sent to; empty for a rebuild of the
  // lines of FilterDepartment's teachers, each line in its teacher's
  // department.
  std::string Target;
  std::string FilterDepartment;
  // With a target: the subject lines sent (their IDs, in any number).
  std::vector<int32_t> Selected;
};

struct DepartmentRebuildResult {
  enum class Outcome {
    Done,
    // A group list would no longer fit its field (GRUPOS 40, GRn 20
    // characters).
    ListTooLong,
    // A new department line found no free record.
    Full,
  };
  Outcome Result = Outcome::Done;
  // Some department line was added or changed.
  bool Changed = false;
  // The line that could not be built or grown: subject, level and course.
  std::string Subject, Level, Course;
};

// Every subject line taken (of a teacher of the filter department, or sent)
// joins the department line of its subject, session pattern, level and
// course, whatever that line's department: its group letter is added to
// GRUPOS (with its hours) and to its teacher's slot, or the teacher takes
// the first free slot. A key without a line gets a new, inactive one in the
// lowest free record. A line whose group already is in GRUPOS changes
// nothing, so a second run changes nothing. A subject line whose group has
// no letter is left out. All or nothing: when a list would outgrow its
// field or no record is free, the model is left as it was.
DepartmentRebuildResult RebuildDepartmentLines(const DepartmentRebuildRequest& request);

// --- Group letters.

// The items of a group list, in order: blanks at their ends and empty items
// left out.
std::vector<std::string_view> GroupListItems(std::string_view letters);

struct DepartmentGroups {
  enum class Fault {
    None,
    // An item of more than one character.
    LongItem,
    // A letter listed twice.
    Repeated,
  };
  // The groups named, in list order (a list field holds at most 20).
  std::vector<int32_t> Groups;
  Fault Problem = Fault::None;
};

// LeerGruposDepart: the groups in use of the level and course (their NIVEL
// and CURSO equal to these) named by the letters of a list, each the first
// such group in Groups order; a letter that names no group adds nothing.
// Blanks and empty items are passed over.
DepartmentGroups ReadDepartmentGroups(std::string_view level, std::string_view course, std::string_view letters);

// --- Subject lines from department lines.

enum class DepartmentCreation {
  // Faults were listed; nothing was created.
  Faults,
  // No fault and no line to build.
  NothingBuilt,
  // The subject lines (and teachers'-subject rows) were made.
  Created,
};

// "Crear Asignaturas desde aquí" over the model, the department lines
// committed already: the header row "EN DEPARTAMENTOS", every active line
// of the department checked (the faults of each through AddDataError, table
// word "DEPART", LINEA the line's row number - 1, the line's ID as key),
// then either the closing fault row or, with no fault anywhere, the lines
// built: the groups that slots name first, then each slot's remaining
// groups in course order; merged into SubjectLines by subject and group (an
// existing line takes the new teacher only), lines of an undetermined
// teacher as "*" with the slots in the subject's teachers'-subject row.
// Subject lines or teachers' subjects without a free record for all that
// is built are a fault too.
DepartmentCreation CreateSubjectLinesFromDepartment(std::string_view department);
