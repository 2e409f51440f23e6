/*
 * Renumbering first collects every row's bookmark and then visits each one, so writing N, which
 * can reorder an N-indexed view, does not upset the walk. Sorting and filtering both end in that
 * renumbering.
 */
#include "planning/rules/template_editing.h"

#include <vector>

#include "dataentry/rules/table_guards.h"
#include "platform/code_page.h"
#include "platform/user_interface.h"
#include "storage/template_tables.h"

namespace planning {

void RenumberTemplateView(dbase::Table& view) {
  if (!view.Active()) return;
  dataentry::EndPendingEdit(view);
  platform::BusyCursor busy;
  dataentry::ControlsOff off(view);
  const dbase::Table::Bookmark back = view.GetBookmark();
  std::vector<dbase::Table::Bookmark> rows;
  rows.reserve(static_cast<std::size_t>(view.RowCount()));
  // Rows are taken in the view's present order, so with a filter only the rows it lets through are
  // numbered.
  for (int r = 0; r < view.RowCount(); ++r) rows.push_back(view.RowRecNo(r));
  int n = 0;
  for (const dbase::Table::Bookmark row : rows) {
    ++n;
    // A row whose N already equals its position is skipped, so a view already in order posts
    // nothing; e.g. the third row with N 3 stays untouched.
    if (!view.GotoBookmark(row) || (!view.IsBlank("N") && view.GetInteger("N") == n)) continue;
    view.Edit();
    view.SetNumber("N", n);
    view.Post();
  }
  view.SetIndexName("N");
  // A bookmark of 0 leaves the cursor where the renumbering left it.
  if (back != 0) static_cast<void>(view.GotoBookmark(back));
}

bool SortTemplateView(dbase::Table& view, std::string_view field) {
  if (!view.Active() || platform::EqualsNoCaseCp1252(field, "N")) return false;
  dataentry::EndPendingEdit(view);
  if (TemplateIndexOn(view.TableName(), field)) view.SetIndexName(std::string(field));
  RenumberTemplateView(view);
  return true;
}

void ShowCourseSubjects(dbase::Table& subjects, std::string_view levelCourse) {
  if (!subjects.Active()) return;
  dataentry::EndPendingEdit(subjects);
  subjects.SetFilter(dbase::Filter::Equal("NIVCUR", levelCourse));
  subjects.SetFiltered(true);
  RenumberTemplateView(subjects);
}

}  // namespace planning
