// The cell layout editor without its window: what OK writes (codes, boxes,
// fonts, free slots, the hours as entered), a code in another case, the
// default models and deleting before Cancel, and what each view shows.
#include "reports/rules/cell_layout_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/model/text_utilities.h"
#include "reports/layout_fixture.h"
#include "solution/rules/grid_modes.h"

namespace report {
namespace {

using layout_fixture::Courier;
using layout_fixture::FixedMeasurer;

// Open builds each editor with a FixedMeasurer, so the text widths asserted below are predictable.
class CellLayoutEditorTest : public layout_fixture::DefaultLayoutsFixture {
 protected:
  CellLayoutEditor Open(int view, int layout) { return CellLayoutEditor(view, layout, measurer_); }

  FixedMeasurer measurer_;
};

TEST_F(CellLayoutEditorTest, OkWritesTheCellPartAsTheControlsShowIt) {
  // entry refers into CellLayouts, so what Ok writes is read back through it.
  CellLayoutEntry& entry = CellLayouts[SingleGroupLayout];
  SetField(entry.Layout.CellCodes[3], "as8");  // another case: no element here
  // A box on a slot whose code matches nothing; the checks below show that it survives Ok.
  entry.Layout.CellBoxes[3] = {1, 2, 3, 4};
  entry.Layout.FitCellHeight = 1;
  entry.Layout.PaperWidth = 300;
  CellLayoutEditor editor = Open(SingleGroupMode, SingleGroupLayout);
  // Slot 3's label stays hidden because its code matched no element.
  EXPECT_FALSE(editor.Band.Labels[3].Shown);
  EXPECT_EQ(editor.Band.Labels[0].Box, (SizeRect{4, 4, 40, 16}));

  editor.AddElement(16);  // "Conexión"
  EXPECT_EQ(editor.Band.Pending(), 2) << "the lowest free slot";
  EXPECT_FALSE(editor.MayTarget(CellLayoutEditor::BandTarget)) << "not while an element waits";
  // Places the pending element with its left edge at 96, which is the CellBoxes[2].Left checked
  // after Ok.
  ASSERT_TRUE(editor.PlaceElement(96, 4));
  EXPECT_TRUE(editor.MayTarget(CellLayoutEditor::BandTarget));
  editor.Band.Width = 180;
  editor.SetElementFont(0, Courier(12));
  editor.OtherTextsFont = Courier(9);
  editor.Lines = 3;
  editor.FirstHour = 5;
  // A first hour after the last is accepted here and written unchanged.
  editor.LastHour = 3;
  editor.RepeatInEveryCell = true;
  editor.Ok();

  const CellLayout& layout = entry.Layout;
  // Slot 3's code in another case comes back as a free ".".
  const char* const codes[] = {"As4", "Pr4", "Con", ".", ".", ".", ".", ".", ".", "."};
  for (int slot = 0; slot < CellElementSlots; ++slot) EXPECT_STREQ(layout.CellCodes[slot], codes[slot]) << slot;
  EXPECT_EQ(layout.CellBoxes[2].Left, 96);
  // "CONEXION" has eight letters, so the box ends at 96 + 7 × 8 = 152.
  EXPECT_EQ(layout.CellBoxes[2].Right, 96 + 7 * 8) << "sized to \"CONEXION\"";
  EXPECT_EQ(layout.CellBoxes[3].Right, 3) << "a free slot keeps its box";
  EXPECT_STREQ(entry.Fonts.Cell[0].FaceName, "Courier New");
  EXPECT_EQ(entry.Fonts.Cell[3].Size, 9) << "free slots take the other texts' font";
  EXPECT_EQ(entry.Fonts.OtherTexts.Size, 9);
  EXPECT_EQ(layout.CellWidth, 180);
  EXPECT_EQ(layout.LineHeight, 24);
  EXPECT_EQ(layout.LinesPerCell, 3);
  EXPECT_EQ(layout.FirstHour, 5) << "stored as entered";
  EXPECT_EQ(layout.LastHour, 3);
  EXPECT_EQ(layout.RepeatInEveryCell, 1);
  EXPECT_EQ(layout.FitCellHeight, 1) << "not the editor's";
  EXPECT_EQ(layout.PaperWidth, 300.0f);
}

TEST_F(CellLayoutEditorTest, DefaultsAndDeletingStandAtOnceButSpinsAndBoxesKeepWhatTheyShowed) {
  CellLayout& layout = CellLayouts[SingleTeacherLayout].Layout;
  // Sets values that differ from both default models, so each write below shows.
  const auto change = [&] {
    layout.LinesPerCell = 4;
    layout.CellWidth = 300;
    layout.AccumulateGroups = 1;
    SetField(layout.CellCodes[5], "Au4");
  };
  change();
  {
    CellLayoutEditor editor = Open(SingleTeacherMode, SingleTeacherLayout);
    // Defaults(true) writes the large model into the layout at once, before the editor is closed
    // or cancelled.
    editor.Defaults(true);
    EXPECT_EQ(editor.Band.Width, 172);
    EXPECT_FALSE(editor.Band.Labels[5].Shown);
    EXPECT_EQ(editor.Lines, 4) << "the spin box keeps what it showed";
  }  // cancelled
  EXPECT_EQ(layout.CellWidth, 172) << "the large model";
  EXPECT_EQ(layout.LinesPerCell, 2);
  EXPECT_EQ(layout.AccumulateGroups, 0);
  EXPECT_STREQ(layout.CellCodes[5], ".");

  change();
  {
    CellLayoutEditor editor = Open(SingleTeacherMode, SingleTeacherLayout);
    // Defaults(false) writes the small model; Ok then writes the spin boxes, which still show 4
    // lines, over it.
    editor.Defaults(false);
    editor.Ok();
  }
  EXPECT_EQ(layout.CellWidth, 92) << "the small model";
  EXPECT_STREQ(layout.CellCodes[5], ".");
  EXPECT_EQ(layout.LinesPerCell, 4) << "OK writes the spin boxes over the defaults";
  EXPECT_EQ(layout.AccumulateGroups, 1);

  {
    CellLayoutEditor editor = Open(SingleTeacherMode, SingleTeacherLayout);
    // The deletion reaches the layout at once, so cancelling does not restore the code.
    editor.DeleteElement(0);
    // A deleted slot can no longer be a target.
    EXPECT_FALSE(editor.MayTarget(0));
  }  // cancelled
  EXPECT_STREQ(layout.CellCodes[0], ".");
  EXPECT_EQ(layout.CellBoxes[0].Right, 44) << "its box stays";
}

TEST_F(CellLayoutEditorTest, EachViewNamesItsEntitiesAndItsBoxes) {
  struct Case {
    int view;
    int layout;
    const char* suffix;
    bool accumulate, hideHours;
  };
  const Case cases[] = {
      {SingleTeacherMode, SingleTeacherLayout, " Profesor", true, true},
      {AllTeachersMode, AllTeachersLayout, " Profesores", true, false},
      {SingleGroupMode, SingleGroupLayout, " Grupo", false, true},
      {AllRoomsMode, AllRoomsLayout, " Aulas", false, false},
      {0, SingleRoomLayout, "", false, true},  // a report page: the layout shown last
  };
  for (const Case& c : cases) {
    const CellLayoutEditor editor = Open(c.view, c.layout);
    EXPECT_EQ(editor.CaptionSuffix(), c.suffix) << c.view;
    EXPECT_EQ(editor.AccumulateGroupsShown(), c.accumulate) << c.view;
    EXPECT_EQ(editor.HideHourColumnShown(), c.hideHours) << c.view;
  }

  // A band stored below ten pixels opens at its usual size; an eleventh
  // element is not started.
  CellLayout& layout = CellLayouts[SingleRoomLayout].Layout;
  // Width 6 and line height 9 are both under ten, so the editor opens at 150 by 25.
  layout.CellWidth = 6;
  layout.LineHeight = 9;
  // Every one of the CellElementSlots slots is filled, so AddElement finds no free slot.
  for (int slot = 0; slot < CellElementSlots; ++slot) SetField(layout.CellCodes[slot], "Gr");
  CellLayoutEditor editor = Open(SingleRoomMode, SingleRoomLayout);
  EXPECT_EQ(editor.Band.Width, 150);
  EXPECT_EQ(editor.Band.Height, 25);
  editor.AddElement(1);
  EXPECT_EQ(editor.Band.Pending(), ElementBand::NoSlot);
}

}  // namespace
}  // namespace report
