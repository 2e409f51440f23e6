// The levels and courses of the school, as the lists of the subject names
// ("de Nivel", "de Curso") and of the teachers' subjects offer them: built
// from the groups whenever one of those pages is shown, into nivcur.dbf
// (N, NIVEL, CURSO). Texts are Windows-1252.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dbase {
class Table;
}

// One row of nivcur.dbf.
struct LevelCourseRow {
  int N = 0;
  std::string Level;
  std::string Course;
};

// What the table lists.
enum class LevelCourseMode {
  // Each level alone and each level with each of its courses (the subject
  // names and the subject lines).
  LevelsAndCourses = 1,
  // Each level with each of its courses (the teachers' subjects).
  CoursesOnly = 2,
};

// The rows for the groups' levels and courses, the groups given in the order
// to list them: first an empty level and course, then for each group its
// level alone (with LevelsAndCourses) and its level with its course, each
// only once. A key is the level, or the level and the course written one
// after the other; keys are compared without regard to case, so a level and
// a level with a course that spell the same text give only the first row.
std::vector<LevelCourseRow> LevelCourseRows(const std::vector<std::pair<std::string, std::string>>& groups,
                                            LevelCourseMode mode);

// nivcur.dbf made anew in the data folder with these rows, `table` (its
// component) open on it afterwards. Throws dbase::DbError.
void WriteLevelCourseTable(dbase::Table& table, const std::vector<LevelCourseRow>& rows);

// A level or a course chosen from the list fills the other half of the pair
// too: `otherField` of the row being edited in `filled` takes `sourceField`
// (NIVEL or CURSO) of the row chosen in `levelsAndCourses`. Nothing when the
// list was closed without a choice, or `filled` is not being edited.
void FillOtherHalf(const dbase::Table& levelsAndCourses, std::string_view sourceField, dbase::Table* filled,
                   std::string_view otherField, bool chosen);
