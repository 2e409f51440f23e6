// The template editor's rules on its two grids: the subject names
// (TablaNomAsgPl) and the subjects of one level and course
// (TablaAsigCurPl). N is the stored order of a view's rows; whatever order
// the user chooses becomes N.
#pragma once

#include <string_view>

#include "platform/dbase_table.h"

namespace planning {

// N of the view's rows numbered 1, 2, 3 ... in the view's present order
// (only the rows its filter lets through), the cursor back on its row and
// the view ordered by N again. A pending edit is posted first. Nothing on a
// closed view.
void RenumberTemplateView(dbase::Table& view);

// A click on the title of `field`: the view ordered by that field's index
// and renumbered, so that the order stays as N. A field without an index
// leaves the order as it was (renumbered all the same). False for N, whose
// title does nothing.
bool SortTemplateView(dbase::Table& view, std::string_view field);

// The course subjects of one level and course (NIVCUR as a value, whatever
// characters it holds) and no other, renumbered.
void ShowCourseSubjects(dbase::Table& subjects, std::string_view levelCourse);

}  // namespace planning
