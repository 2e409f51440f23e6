// The print selection and page layout editor without its window: what OK
// writes (and what it refuses, leaving the layout byte for byte as it
// was), the paper and its orientation, the buttons and boxes of each view,
// placing, selecting and deleting elements, the defaults, and the
// selection read after OK.
#include "reports/rules/page_layout_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/model/text_utilities.h"
#include "reports/layout_fixture.h"
#include "solution/rules/grid_modes.h"

namespace report {
namespace {

using layout_fixture::Courier;
using layout_fixture::FixedMeasurer;

// The bytes of a layout with its fonts, to see that nothing changed.
std::vector<char> Bytes(const CellLayoutEntry& entry) {
  // The layout's bytes come first and the fonts' after them, so a change to any field of either,
  // named in the test or not, makes two copies compare unequal.
  std::vector<char> bytes(sizeof entry.Layout + sizeof entry.Fonts);
  std::memcpy(bytes.data(), &entry.Layout, sizeof entry.Layout);
  std::memcpy(bytes.data() + sizeof entry.Layout, &entry.Fonts, sizeof entry.Fonts);
  return bytes;
}

// The editor writes straight into the shared CellLayouts table. Tests that run several cases call
// SetUp again so each case starts from the default layouts.
class PageLayoutEditorTest : public layout_fixture::DefaultLayoutsFixture {
 protected:
  // The school name given here is what PreviewText(2) returns. The fixed measurer makes a label's
  // size a known number, such as 7 * 6 by 13 in the placing test.
  PageLayoutEditor Open(int view) {
    return PageLayoutEditor(view, ViewOfGridMode(view)->Layout, "IES Prueba", measurer_);
  }
  // A reference into the shared table, so the assertions see what the editor writes there.
  static CellLayoutEntry& Teacher() { return CellLayouts[SingleTeacherLayout]; }

  FixedMeasurer measurer_;
};

// Slots 7 and 9 hold "." when the dialog opens. OK empties their codes and gives them the
// OtherTexts font (Courier 12 here). Because Draft is set, OK also clears InColour.
TEST_F(PageLayoutEditorTest, OkWithoutChangesOnlyClearsFreeSlotsAndADraftsColour) {
  CellLayoutEntry& entry = Teacher();
  entry.Fonts.OtherTexts = Courier(12);
  entry.Layout.Draft = 1;
  entry.Layout.InColour = 1;
  entry.Layout.PaperWidth = 200.5f;  // kept, though A4 is selected
  // Built as a copy of the entry, so every byte the test does not change must come out as it was.
  CellLayoutEntry expected = entry;
  for (int slot : {7, 9}) {  // the teacher's free slots
    ASSERT_STREQ(entry.Layout.PageCodes[slot], ".");
    std::memset(expected.Layout.PageCodes[slot], 0, ElementCodeSize);
    expected.Fonts.Page[slot] = Courier(12);
  }
  expected.Layout.InColour = 0;

  PageLayoutEditor editor = Open(SingleTeacherMode);
  // The width shows the stored 200.5 with a decimal comma, not A4's 210.
  EXPECT_EQ(editor.Width, "200,5");
  EXPECT_EQ(editor.Ok().Field, PageField::None);
  EXPECT_EQ(Bytes(entry), Bytes(expected));
}

TEST_F(PageLayoutEditorTest, EachViewShowsItsButtonsAndBoxes) {
  struct Case {
    int view;
    std::vector<int> buttons;  // element tags
    bool singleBoxes, department, listFont;
    const char* suffix;
    const char* title;
  };
  const Case cases[] = {
      {SingleTeacherMode, {3, 4, 5, 6, 7, 9, 10}, true, true, true, " de profesores", "HORARIO - PROFESOR"},
      {SingleGroupMode, {3, 4, 5, 6, 8, 10}, true, false, true, " de grupos", "HORARIO - GRUPO"},
      {SingleRoomMode, {3, 4, 5, 6, 7, 10}, true, false, true, " de horarios de aulas", "HORARIO - AULA"},
      {AllTeachersMode, {3, 4}, false, true, false, " de horarios de profesores", "HORARIO x PROFESOR"},
      {AllGroupsMode, {3, 4}, false, false, false, " de horarios de grupos", "HORARIO x GRUPO"},
      {AllRoomsMode, {3, 4}, false, false, false, " de horarios de aulas", "HORARIO x AULA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    const PageLayoutEditor editor = Open(c.view);
    std::vector<int> shown;
    // Shown tags are collected in the order of PageElementButtons, so each expected list follows
    // that table's order.
    for (const PageElementButton& button : PageElementButtons) {
      if (editor.ElementButtonShown(button.Tag)) shown.push_back(button.Tag);
    }
    EXPECT_EQ(shown, c.buttons);
    EXPECT_EQ(editor.SingleViewBoxesShown(), c.singleBoxes);
    EXPECT_EQ(editor.DepartmentShown(), c.department);
    EXPECT_EQ(editor.ListFontShown(), c.listFont);
    EXPECT_EQ(editor.CaptionSuffix(), c.suffix);
    EXPECT_EQ(editor.PreviewText(3), c.title);
    EXPECT_EQ(editor.PreviewText(2), "IES Prueba");
  }
  EXPECT_EQ(Open(SingleTeacherMode).PreviewText(7), "Nombre PROFESOR");
  // Tag 5 previews as an empty text when the view covers all teachers.
  EXPECT_EQ(Open(AllTeachersMode).PreviewText(5), "") << "no number over all teachers";

  // A box the view hides keeps the stored flag through OK.
  CellLayouts[AllGroupsLayout].Layout.OnePerSheet = 1;
  // The all-groups view hides the single-view boxes, so OK must not write its own value over
  // OnePerSheet.
  PageLayoutEditor all = Open(AllGroupsMode);
  ASSERT_EQ(all.Ok().Field, PageField::None);
  EXPECT_EQ(CellLayouts[AllGroupsLayout].Layout.OnePerSheet, 1);
}

TEST_F(PageLayoutEditorTest, TheOrientationSwapsThePapersSidesOverTypedValues) {
  PageLayoutEditor editor = Open(SingleGroupMode);
  ASSERT_EQ(editor.PaperIndex, DefaultPaperIndex);
  editor.Width = "123";
  editor.Height = "45";
  // In landscape, PaperChanged replaces the typed 123 by 45 with the paper's sides swapped: A4's
  // 210 by 297 becomes 297 by 210.
  editor.Orientation = 1;
  editor.PaperChanged();
  EXPECT_EQ(editor.Width, "297");
  EXPECT_EQ(editor.Height, "210");
  editor.Width = "99,5";
  editor.Orientation = 0;
  editor.PaperChanged();
  EXPECT_EQ(editor.Width, "210");
  EXPECT_EQ(editor.Height, "297");
  // Even in portrait, the width shows the long side, 432, for this paper.
  editor.PaperIndex = 42;  // Tabloid, stored lying
  editor.PaperChanged();
  EXPECT_EQ(editor.Width, "432");
  // With no paper selected, PaperChanged keeps whatever the user typed.
  editor.PaperIndex = -1;
  editor.Width = "150";
  editor.PaperChanged();
  EXPECT_EQ(editor.Width, "150") << "without a paper the typed size stays";

  // A fresh editor over the same stored layout. OK must write the orientation and the swapped
  // sides together.
  PageLayoutEditor landscape = Open(SingleGroupMode);
  landscape.Orientation = 1;
  landscape.PaperChanged();
  ASSERT_EQ(landscape.Ok().Field, PageField::None);
  const CellLayout& layout = CellLayouts[SingleGroupLayout].Layout;
  EXPECT_EQ(layout.Orientation, 1);
  EXPECT_EQ(layout.PaperWidth, 297.0f);
  EXPECT_EQ(layout.PaperHeight, 210.0f);
}

TEST_F(PageLayoutEditorTest, OkConvertsEveryFieldBeforeItWritesAny) {
  struct Case {
    const char* what;
    // A pointer to member, so each case types into exactly one of the editor's text fields.
    std::string PageLayoutEditor::*field;
    const char* typed;
    PageField refused;  // None: written
  };
  const Case cases[] = {
      {"a decimal comma", &PageLayoutEditor::Width, "210,5", PageField::None},
      {"a decimal point", &PageLayoutEditor::Height, "210.5", PageField::None},
      {"whole columns", &PageLayoutEditor::Columns, "2", PageField::None},
      {"not a number", &PageLayoutEditor::Width, "abc", PageField::Width},
      {"an empty height", &PageLayoutEditor::Height, "", PageField::Height},
      {"no paper of zero", &PageLayoutEditor::Width, "0", PageField::Width},
      {"a margin with decimals", &PageLayoutEditor::MarginTop, "10,5", PageField::MarginTop},
      {"a negative margin", &PageLayoutEditor::MarginRight, "-3", PageField::MarginRight},
      {"no page columns", &PageLayoutEditor::Columns, "0", PageField::Columns},
      {"columns with decimals", &PageLayoutEditor::Columns, "1.5", PageField::Columns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const std::vector<char> before = Bytes(Teacher());
    PageLayoutEditor editor = Open(SingleTeacherMode);
    // A valid change that OK would write. A refused case that still leaves Draft at 0 proves
    // nothing at all was written.
    editor.Draft = true;  // a change OK would write
    editor.*c.field = c.typed;
    const PageFieldRefusal refusal = editor.Ok();
    EXPECT_EQ(refusal.Field, c.refused);
    if (c.refused == PageField::None) {
      EXPECT_EQ(Teacher().Layout.Draft, 1);
      continue;
    }
    // The refusal message quotes the typed text, for example "abc" with its double quotes, and
    // even "" for the empty height.
    EXPECT_NE(refusal.Message.find(std::string("\"") + c.typed + "\""), std::string::npos) << refusal.Message;
    EXPECT_EQ(Bytes(Teacher()), before);
  }
  SetUp();
  const CellLayout& layout = Teacher().Layout;
  PageLayoutEditor typed = Open(SingleTeacherMode);
  typed.Width = "210,5";
  // The blanks around the value are dropped, and a point is read the same as a comma.
  typed.Height = " 297.25 ";
  typed.Columns = "3";
  typed.MarginLeft = "15";
  ASSERT_EQ(typed.Ok().Field, PageField::None);
  EXPECT_FLOAT_EQ(layout.PaperWidth, 210.5f);
  EXPECT_FLOAT_EQ(layout.PaperHeight, 297.25f);
  EXPECT_EQ(layout.Columns, 3);
  EXPECT_FLOAT_EQ(layout.MarginLeft, 15.0f);

  // No paper selected.
  const std::vector<char> before = Bytes(Teacher());
  PageLayoutEditor paperless = Open(SingleTeacherMode);
  // Every typed field is valid here, yet a missing paper alone refuses OK with the Paper field.
  paperless.PaperIndex = -1;
  const PageFieldRefusal refusal = paperless.Ok();
  EXPECT_EQ(refusal.Field, PageField::Paper);
  EXPECT_FALSE(refusal.Message.empty());
  EXPECT_EQ(Bytes(Teacher()), before);
}

TEST_F(PageLayoutEditorTest, ElementsArePlacedAtThePressedPointAndTheBandOnlyUntilTheFirstButton) {
  PageLayoutEditor editor = Open(SingleTeacherMode);
  ASSERT_TRUE(editor.MayTarget(PageLayoutEditor::BandTarget));
  EXPECT_FALSE(editor.LimitsOf(PageLayoutEditor::BandTarget).Movable);
  // Tag 0 and the free slot 9 cannot be picked. The band can only be picked until the first
  // element is added.
  EXPECT_FALSE(editor.MayTarget(0)) << "the product label";
  EXPECT_FALSE(editor.MayTarget(9)) << "a free slot";
  ASSERT_TRUE(editor.MayTarget(1));
  EXPECT_EQ(editor.LimitsOf(1).MinWidth, 100);
  EXPECT_FALSE(editor.LimitsOf(1).Movable) << "the centre is sized, never moved";
  // Delete is disabled for tag 1, so DeleteElement leaves its code "Cen" in the stored layout.
  EXPECT_FALSE(editor.DeleteEnabled(1));
  editor.DeleteElement(1);
  EXPECT_STREQ(Teacher().Layout.PageCodes[1], "Cen");

  EXPECT_FALSE(editor.PlaceElement(30, 50)) << "nothing waits";
  editor.AddElement(3);
  // The button for tag 3 reserves slot 7, the lower of the free slots 7 and 9. Nothing is placed
  // until a point is pressed.
  EXPECT_EQ(editor.Band.Pending(), 7) << "the lowest free slot";
  EXPECT_EQ(editor.BandTag, 0);
  EXPECT_FALSE(editor.MayTarget(PageLayoutEditor::BandTarget));
  ASSERT_TRUE(editor.PlaceElement(30, 50));
  // The box begins at the pressed point, 30,50. It is as wide as the measurer makes the text (7
  // letters of 6 pixels, 42) and one line of 13 high.
  EXPECT_EQ(editor.Band.Labels[7].Box, (SizeRect{30, 50, 7 * 6, 13})) << "at the point, sized to its text";
  EXPECT_TRUE(editor.Band.Labels[7].Shown);
  EXPECT_EQ(editor.BandTag, 1);
  EXPECT_FALSE(editor.MayTarget(PageLayoutEditor::BandTarget)) << "not until the dialog opens again";
  editor.AddElement(4);
  // The second element takes slot 9, the last free one.
  ASSERT_TRUE(editor.PlaceElement(100, 60));
  editor.AddElement(5);
  EXPECT_EQ(editor.Band.Pending(), ElementBand::NoSlot) << "all ten slots in use";

  // A new font sizes a new label again; a stored one keeps its box.
  editor.SetElementSize(7, "20 pt");
  EXPECT_EQ(editor.Band.Labels[7].Font.Size, 20);
  // "grande" holds no number, so the size stays at the 20 read from "20 pt".
  editor.SetElementSize(7, "grande");
  EXPECT_EQ(editor.Band.Labels[7].Font.Size, 20) << "no size in the text";
  editor.SetElementFace(2, "Courier New");
  // Slot 2 was stored with its box, so a new face keeps its width of 150.
  EXPECT_EQ(editor.Band.Labels[2].Box.Width, 150);
  // OK stores tag 3 as "Tit" in slot 7 and tag 4 as "Pag" in slot 9. The box's right edge is 30 +
  // 42 = 72.
  ASSERT_EQ(editor.Ok().Field, PageField::None);
  EXPECT_STREQ(Teacher().Layout.PageCodes[7], "Tit");
  EXPECT_STREQ(Teacher().Layout.PageCodes[9], "Pag");
  EXPECT_EQ(Teacher().Layout.PageBoxes[7].Left, 30);
  EXPECT_EQ(Teacher().Layout.PageBoxes[7].Right, 72);
  EXPECT_EQ(Teacher().Fonts.Page[7].Size, 20);
  EXPECT_STREQ(Teacher().Fonts.Page[2].FaceName, "Courier New");
}

TEST_F(PageLayoutEditorTest, DeletingAndTheDefaultsStandWithoutOk) {
  {
    PageLayoutEditor editor = Open(SingleTeacherMode);
    ASSERT_STREQ(Teacher().Layout.PageCodes[4], "Num");
    // Deleting writes to the stored layout at once. Leaving the scope without OK keeps slot 4's
    // code zeroed in all ElementCodeSize bytes.
    editor.DeleteElement(4);
    EXPECT_FALSE(editor.Band.Labels[4].Shown);
  }  // cancelled
  EXPECT_EQ(std::string(Teacher().Layout.PageCodes[4], ElementCodeSize), std::string(ElementCodeSize, '\0'));

  CellLayout& layout = Teacher().Layout;
  layout.HeaderBandHeight = 123;
  layout.PaperWidth = 300;
  layout.Orientation = 1;
  Teacher().Fonts.HeaderRow = Courier(14);
  {
    PageLayoutEditor editor = Open(SingleTeacherMode);
    // Defaults also write at once, as the checks after the scope show: a band 80 high, the paper
    // width 210, and slot 4 back as "Num". The editor's paper fields still show 300, and the
    // stored orientation stays 1.
    editor.Defaults();
    EXPECT_EQ(editor.Band.Height, 80);
    EXPECT_TRUE(editor.Band.Labels[4].Shown);
    EXPECT_EQ(editor.HeaderRowFont.Size, 10);
    EXPECT_EQ(editor.Width, "300") << "the paper's fields keep what they showed";
  }  // cancelled
  EXPECT_EQ(layout.HeaderBandHeight, 80);
  EXPECT_EQ(layout.PaperWidth, 210.0f);
  EXPECT_EQ(layout.Orientation, 1) << "the defaults leave the orientation";

  // A band stored below ten pixels opens at its usual size.
  layout.HeaderBandWidth = 9;
  layout.HeaderBandHeight = 0;
  const PageLayoutEditor small = Open(SingleTeacherMode);
  EXPECT_EQ(small.Band.Width, 650);
  EXPECT_EQ(small.Band.Height, 80);
  EXPECT_STREQ(layout.PageCodes[4], "Num");
  // The header row font is back at size 10 from the earlier Defaults, not the Courier 14 set
  // before them.
  EXPECT_EQ(Teacher().Fonts.HeaderRow.Size, 10);
}

TEST_F(PageLayoutEditorTest, TheSelectionIsReadAsThePrintTakesIt) {
  PageLayoutEditor teachers = Open(SingleTeacherMode);
  // From takes the leading number of "3 a", giving 3. An empty To gives 0.
  teachers.From = "3 a";
  teachers.To = "";
  // The trailing blanks are dropped and the list is wrapped in commas, giving ",ANA,LUIS,".
  teachers.Abbrevs = "ANA,LUIS  ";
  teachers.Department = "Ciencias ";
  teachers.OnlyCurrent = true;
  teachers.Orientation = 1;
  teachers.Width = "297";
  teachers.Height = "210";
  // The printed orientation and sides come from the editor's typed fields, 297 by 210.
  PrintSelection selection = teachers.Selection();
  EXPECT_EQ(selection.FromNumber, 3);
  EXPECT_EQ(selection.ToNumber, 0);
  EXPECT_EQ(selection.AbbrevFilter, ",ANA,LUIS,");
  EXPECT_EQ(selection.DepartmentFilter, "Ciencias");
  EXPECT_TRUE(selection.OnlyCurrent);
  EXPECT_EQ(selection.PrintOrientation, 1);
  EXPECT_EQ(selection.PrintWidth, 297.0f);
  EXPECT_EQ(selection.PrintHeight, 210.0f);

  PageLayoutEditor groups = Open(AllGroupsMode);
  groups.Department = "Ciencias";
  groups.OnlyCurrent = true;
  // The list is cut to AbbrevListLength letters, plus the two commas that wrap it. The department
  // and OnlyCurrent are dropped because this view is not a teachers' view.
  groups.Abbrevs = std::string(120, 'A');
  selection = groups.Selection();
  EXPECT_EQ(selection.DepartmentFilter, "") << "teachers only";
  EXPECT_FALSE(selection.OnlyCurrent);
  EXPECT_EQ(selection.AbbrevFilter.size(), static_cast<std::size_t>(AbbrevListLength) + 2);
}

}  // namespace
}  // namespace report
