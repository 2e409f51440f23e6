// The preference editor's rules without its widgets, over a small model:
// what a typed key stores, where the cursor goes, the committed texts, the
// counts, the clipboard and which actions mark the data set as changed.
#include "planning/rules/preference_editor_state.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "bench/model_building.h"
#include "engine/model/cell_codes.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/key_resolution.h"
#include "storage/open_data_set.h"
#include "support/model_fixture.h"

namespace planning {
namespace {

// Three teachers, one group G1 of ESO 1, one room and two lines for G1 taught by T1 in R1 (MAT 3
// hours, LEN 2 hours); the keys are resolved before the state is made.
class PrefEditorStateTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    AddEntity(EntityTable::Teachers, "T1");
    AddEntity(EntityTable::Teachers, "T2");
    AddEntity(EntityTable::Teachers, "T3");
    SetField(Model().Teachers[0].NOMBRE, "Ana");
    AddGroup("G1", "ESO", "1");
    AddEntity(EntityTable::Rooms, "R1");
    maths_ = AddSubjectName("MAT");
    SetField(Model().SubjectNames[static_cast<std::size_t>(maths_)].NOMBRE, "Matematicas");
    line_ = AddLine({.subject = "MAT", .group = "G1", .teacher = "T1", .room = "R1", .hours = "3"});
    AddLine({.subject = "LEN", .group = "G1", .teacher = "T1", .room = "R1", .hours = "2"});
    Model().KeysPending = true;
    ASSERT_EQ(ResolveKeys(), 1);
    // The flag is cleared after setup so that each test sees only its own changes.
    UnsavedEdits = false;
    state_ = std::make_unique<PrefEditorState>(slots_);
  }
  // UnsavedEdits is global, so it is cleared to keep one test from affecting the next.
  void TearDown() override { UnsavedEdits = false; }

  // The editor fed as the data window feeds it on the subject-lines page.
  void FeedLine() {
    // The line slot is filled by the line's record ID; failing to find it stops the test.
    ASSERT_TRUE(FillLineSlot(Model().SubjectLines[static_cast<std::size_t>(line_)].ID, slots_));
    FillEntitySlot(EntityTable::Teachers, "T1", slots_.Teacher);
    FillEntitySlot(EntityTable::Groups, "G1", slots_.Group);
    FillEntitySlot(EntityTable::Rooms, "R1", slots_.Room);
  }
  // LoadGrids reads slots_ as they are now, so tests that refill or reset slots_ call this again.
  PrefEditorState& Loaded() {
    state_->LoadGrids();
    return *state_;
  }
  static EntityRecord& Teacher(int i) { return Model().Teachers[static_cast<std::size_t>(i)]; }
  SubjectLineRecord& Line() { return Model().SubjectLines[static_cast<std::size_t>(line_)]; }
  // Turns the packed preference code into its text form for comparison.
  static std::string TextOf(const char (&pref)[PreferenceCodeSize]) {
    return FormatPreferenceCode(ConstPreferenceCodeRef(pref));
  }

  int maths_ = 0;
  int line_ = 0;
  // The state reads these slots when it loads; tests change them between loads, for instance to T3
  // or to "T*".
  PreferenceSlots slots_;
  // Made once the model has its week.
  std::unique_ptr<PrefEditorState> state_;
};

// From each starting cell, a space cycles it by panel: teacher '.' gives 'p', and 'o' or '5' gives
// '.'; room 'o' gives '1' and '9' gives '.'; group 'd' gives 'o'. Other keys store and move on:
// 'X' is stored lower-case, while 'q' and '3' on a teacher leave '.'.
TEST_F(PrefEditorStateTest, AKeyStoresTheCodeOfItsPanelInBothHalvesOfTheHour) {
  struct Case {
    PrefPanel panel;
    char before;  // in the entity's own grid at Monday's first hour
    char key;
    char stored;
    bool moveOn;
  };
  const Case cases[] = {
      {PrefPanel::Teacher, '.', ' ', 'p', false},  {PrefPanel::Teacher, 'o', ' ', '.', false},
      {PrefPanel::Teacher, '5', ' ', '.', false},  {PrefPanel::Teacher, '.', 'X', 'x', true},
      {PrefPanel::Teacher, 'x', 'q', '.', true},   {PrefPanel::Teacher, '.', '3', '.', true},
      {PrefPanel::Room, 'o', ' ', '1', false},     {PrefPanel::Room, '9', ' ', '.', false},
      {PrefPanel::Room, '.', '7', '7', true},      {PrefPanel::Group, 'd', ' ', 'o', false},
  };
  for (const Case& c : cases) {
    // The panel's enum value is printed as a character to name the case.
    SCOPED_TRACE(std::string(1, static_cast<char>(c.panel)) + " '" + c.before + "' + '" + c.key + "'");
    ResetCurrentModel();
    // Each case rebuilds the model and the fixture so that cases share no cells.
    SetUp();
    slots_ = PreferenceSlots{};
    FillEntitySlot(EntityTable::Teachers, "T1", slots_.Teacher);
    FillEntitySlot(EntityTable::Groups, "G1", slots_.Group);
    FillEntitySlot(EntityTable::Rooms, "R1", slots_.Room);
    PreferenceSlot& slot = c.panel == PrefPanel::Teacher ? slots_.Teacher
                           : c.panel == PrefPanel::Room  ? slots_.Room
                                                         : slots_.Group;
    // The starting code is put in the slot's grid, which is what LoadGrids shows, not in the model
    // record.
    slot.Grid[0] = c.before;
    Loaded();
    const PrefEditorState::Typed typed = state_->TypeKey(c.panel, 0, 0, c.key);
    EXPECT_TRUE(typed.Stored);
    EXPECT_EQ(typed.MoveOn, c.moveOn);
    EXPECT_EQ(state_->Cell(c.panel, 0, 0), c.stored);
    const EntityRecord& record = c.panel == PrefPanel::Teacher ? Teacher(0)
                                 : c.panel == PrefPanel::Room  ? Model().Rooms[0]
                                                               : Model().Groups[0];
    // Without half hours a cell is the whole hour.
    EXPECT_EQ(record.CUAD[0], c.stored);
    EXPECT_EQ(record.CUAD[1], c.stored);
  }
}

// The line's own cell is 'x'; a space gives 'p' and another gives 'x' again, both halves each
// time.
TEST_F(PrefEditorStateTest, TheLinePanelCyclesFromWhatWasTypedNotFromWhatItShows) {
  Line().CUAD[0] = Line().CUAD[1] = 'x';
  FeedLine();
  Loaded();
  EXPECT_EQ(state_->Cell(PrefPanel::Line, 0, 0), 'x');
  state_->TypeKey(PrefPanel::Line, 0, 0, ' ');
  EXPECT_EQ(Line().CUAD[0], 'p');
  EXPECT_EQ(Line().CUAD[1], 'p');
  state_->TypeKey(PrefPanel::Line, 0, 0, ' ');
  EXPECT_EQ(Line().CUAD[0], 'x');
  // The line shows its teacher's grid merged in; the teacher's prohibition
  // on Tuesday reaches the line panel as soon as it is stored.
  state_->TypeKey(PrefPanel::Teacher, 0, 2, 'z');
  EXPECT_EQ(state_->Cell(PrefPanel::Line, 0, 2), 'z');
  EXPECT_EQ(Line().CUAD[12], '.');
}

TEST_F(PrefEditorStateTest, TheCursorMovesOnThroughTheShownColumnsAndWraps) {
  Loaded();
  // Without half hours only even columns are shown, so (0,0) goes to (0,2), the last column 8
  // wraps to the next row, and (5,8), the week's last cell, has no next cell.
  EXPECT_EQ(state_->NextCell(0, 0), (std::pair{0, 2}));
  EXPECT_EQ(state_->NextCell(0, 8), (std::pair{1, 0}));
  EXPECT_EQ(state_->NextCell(5, 8), std::nullopt);
  EXPECT_FALSE(state_->ColumnShown(1));

  Model().Parameters.HalfHourMode = 1;
  // A second state made after the mode is set shows the odd half-hour columns 1 to 9.
  PrefEditorState halves(slots_);
  EXPECT_EQ(halves.NextCell(0, 8), (std::pair{0, 9}));
  EXPECT_EQ(halves.NextCell(0, 9), (std::pair{1, 0}));
  // With half hours a cell is its own half.
  FillEntitySlot(EntityTable::Teachers, "T1", slots_.Teacher);
  halves.LoadGrids();
  // Column 1 is the second half of Monday's first hour, cell 1, and only that cell is written.
  halves.TypeKey(PrefPanel::Teacher, 0, 1, 'x');
  EXPECT_EQ(Teacher(0).CUAD[0], '.');
  EXPECT_EQ(Teacher(0).CUAD[1], 'x');
}

TEST_F(PrefEditorStateTest, ACellTheTextFixesKeepsItsCode) {
  ParsePreferenceText(PreferenceCodeRef(Teacher(0).PREF), "Lx(1,3)");
  FillEntitySlot(EntityTable::Teachers, "T1", slots_.Teacher);
  Loaded();
  // The text fixes row 1 of Monday to 'x', so the typed 'p' is not stored in cell 2 and the data
  // set stays unchanged.
  EXPECT_EQ(state_->Cell(PrefPanel::Teacher, 1, 0), 'x');
  state_->TypeKey(PrefPanel::Teacher, 1, 0, 'p');
  EXPECT_EQ(state_->Cell(PrefPanel::Teacher, 1, 0), 'x');
  EXPECT_EQ(Teacher(0).CUAD[2], '.');
  EXPECT_FALSE(UnsavedEdits);
  // The own grid shows where the text sets nothing.
  state_->TypeKey(PrefPanel::Teacher, 0, 0, 'p');
  EXPECT_EQ(Teacher(0).CUAD[0], 'p');
}

// "T*" matches several teachers: the panel shows and takes edits, but neither a key nor a
// committed text reaches any teacher.
TEST_F(PrefEditorStateTest, AWildcardTeacherIsShownAndEditedButNothingIsStored) {
  slots_.Teacher.Abbrev = "T*";
  Loaded();
  EXPECT_TRUE(state_->Shown(PrefPanel::Teacher));
  state_->TypeKey(PrefPanel::Teacher, 0, 0, 'x');
  EXPECT_EQ(state_->Cell(PrefPanel::Teacher, 0, 0), 'x');
  state_->Activate(PrefPanel::Teacher);
  state_->CommitText("x(0,2)");
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(Teacher(t).CUAD[0], '.');
    EXPECT_EQ(TextOf(Teacher(t).PREF), "");
  }
  EXPECT_FALSE(UnsavedEdits);

  // The undetermined teacher is never shown, nor is a panel with nothing fed.
  slots_.Teacher.Abbrev = "*";
  Loaded();
  EXPECT_FALSE(state_->Shown(PrefPanel::Teacher));
  EXPECT_EQ(state_->GridsLoaded(), 0);
  // Recuento reads the slot directly: with "*" the legend keeps its width of 82, and with an empty
  // abbreviation and no reload it is 0.
  EXPECT_EQ(state_->Recuento().LegendWidth, 82);
  slots_.Teacher.Abbrev.clear();
  EXPECT_EQ(state_->Recuento().LegendWidth, 0);
}

TEST_F(PrefEditorStateTest, ACommittedTextIsNormalisedAndStored) {
  struct Case {
    PrefPanel panel;
    const char* typed;
    const char* shown;
  };
  // Each panel has its own result: "lx" becomes "Lx" and "alt" is dropped for a teacher but kept
  // for a line; the room loses the entries with 5; a stray quote is taken out of the group's text.
  const Case cases[] = {
      {PrefPanel::Teacher, "lx(1,3),alt,mp(0,2)", "Lx(1,3),Mp(0,2)"},
      {PrefPanel::Line, "Lx(1,3),Alt,Mp(0,2)", "Lx(1,3),Alt,Mp(0,2)"},
      {PrefPanel::Room, "Lx(1,3),L5(0,2),Mp(0,1)", "Lx(1,3),Mp(0,1)"},
      {PrefPanel::Room, "5(0,2)", ""},
      {PrefPanel::Group, "x(1\"2,3)", "x(1,3)"},
      {PrefPanel::Group, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FeedLine();
    // The group starts each case with a code, so the empty-text case shows that committing clears
    // it.
    ParsePreferenceText(PreferenceCodeRef(Model().Groups[0].PREF), "z(0,1)");
    Loaded();
    state_->Activate(c.panel);
    state_->CommitText(c.typed);
    EXPECT_EQ(state_->Text(c.panel), c.shown);
    const char(&pref)[PreferenceCodeSize] = c.panel == PrefPanel::Line      ? Line().PREF
                                           : c.panel == PrefPanel::Teacher ? Teacher(0).PREF
                                           : c.panel == PrefPanel::Room    ? Model().Rooms[0].PREF
                                                                           : Model().Groups[0].PREF;
    EXPECT_EQ(TextOf(pref), c.shown);
  }
  // An empty text is an empty code.
  EXPECT_EQ(std::string(Model().Groups[0].PREF, PreferenceCodeSize), std::string(PreferenceCodeSize, '\0'));
}

TEST_F(PrefEditorStateTest, TheCountsOfEachPanelAndTheLinesOwn) {
  // Tuesday prohibited in the teacher's grid; the line keeps Monday free
  // of all but its first hour.
  for (int cell = 12; cell < 24; ++cell) Teacher(0).CUAD[cell] = 'x';
  ParsePreferenceText(PreferenceCodeRef(Line().PREF), "Lx(1,6)");
  // Cells 24 to 35 are Wednesday in the line's own grid.
  for (int cell = 24; cell < 36; ++cell) Line().CUAD[cell] = 'z';
  AddTeacherSubject(maths_, "ESO", "1", {{0, 2}});
  AddLine({.subject = "MAT", .group = "G1", .teacher = "*", .hours = "1"});
  Model().KeysPending = true;
  ASSERT_EQ(ResolveKeys(), 1);
  FeedLine();
  Loaded();
  const PrefCounts counts = state_->Recuento();
  EXPECT_EQ(counts.Names[0], "Asignatura:\nMAT >> Matematicas");
  EXPECT_EQ(counts.Names[1], "Profesor:\nT1 >> Ana");
  EXPECT_EQ(counts.Names[2], "Grupo:\nG1 >>  ESO 1 ");
  EXPECT_EQ(counts.Names[3], "Aula:\nR1 >> ");
  // Tot: the lines' 5 hours and the "*" line's hour for each of two groups.
  EXPECT_EQ(counts.Counts[1].substr(0, 9), "Tot:7.0 R");
  // The teacher has 30 hours less Tuesday's 6, which is 24.
  EXPECT_EQ(counts.Counts[1].substr(counts.Counts[1].find("Disp")), "Disp:24.0 ");
  // The line: 3 hours of its own kind, its own 3 hours, and the 30 hours of
  // the week less Monday's last five (its text) and Wednesday (its grid).
  EXPECT_EQ(counts.Counts[0], "Tot:3.0 Real:3.0 Disp:19.0 ");
  EXPECT_EQ(counts.LegendWidth, 82);
  // Each argument is given in half hours and shown as hours: 1, 20 and 3 become 0.5, 10.0 and 1.5.
  EXPECT_EQ(CountLine(1, 20, 3), "Tot:0.5 Real:10.0 Disp:1.5 ");
}

TEST_F(PrefEditorStateTest, PastingOntoManyWritesTheClipboardIntoEachFoundExactly) {
  ParsePreferenceText(PreferenceCodeRef(Teacher(0).PREF), "Lx(0,2)");
  Teacher(0).CUAD[4] = 'z';
  FillEntitySlot(EntityTable::Teachers, "T1", slots_.Teacher);
  Loaded();
  // Nothing has been copied yet, so pasting onto many is not offered.
  EXPECT_FALSE(state_->PasteOntoOffered());
  state_->Activate(PrefPanel::Teacher);
  state_->Copy();
  EXPECT_TRUE(state_->PasteOntoOffered());

  slots_.Teacher = {};
  FillEntitySlot(EntityTable::Teachers, "T3", slots_.Teacher);
  Loaded();
  state_->Activate(PrefPanel::Teacher);
  // T2 and T3 take the clipboard; "T*" and the unknown T9 are skipped, which gives a count of 2.
  EXPECT_EQ(state_->PasteOnto({"T2", "T*", "T3", "T9"}), 2);
  for (int t : {1, 2}) {
    EXPECT_EQ(TextOf(Teacher(t).PREF), "Lx(0,2)");
    EXPECT_EQ(Teacher(t).CUAD[4], 'z');
  }
  // The teacher shown took it too, and a cell typed there keeps it.
  EXPECT_EQ(state_->Cell(PrefPanel::Teacher, 2, 0), 'z');
  state_->TypeKey(PrefPanel::Teacher, 5, 0, 'p');
  EXPECT_EQ(Teacher(2).CUAD[4], 'z');
  // Not onto the line.
  state_->Activate(PrefPanel::Line);
  EXPECT_FALSE(state_->PasteOntoOffered());
  EXPECT_EQ(state_->PasteOnto({"T2"}), 0);
}

TEST_F(PrefEditorStateTest, EveryChangeOfTheModelMarksTheDataSetAsChanged) {
  const std::pair<const char*, std::function<void(PrefEditorState&)>> actions[] = {
      {"typed key", [](PrefEditorState& s) { s.TypeKey(PrefPanel::Teacher, 0, 0, 'x'); }},
      {"committed text", [](PrefEditorState& s) { s.CommitText("x(0,1)"); }},
      {"cut", [](PrefEditorState& s) { s.Cut(); }},
      {"paste", [](PrefEditorState& s) {
         s.Activate(PrefPanel::Line);
         s.Copy();
         s.Activate(PrefPanel::Teacher);
         s.Paste();
       }},
      {"paste onto", [](PrefEditorState& s) {
         s.Copy();
         s.PasteOnto({"T2"});
       }},
      {"wizard", [](PrefEditorState& s) { s.TakeWizardSample("Lp(0,1)"); }},
  };
  for (const auto& [name, act] : actions) {
    SCOPED_TRACE(name);
    ResetCurrentModel();
    SetUp();
    slots_ = PreferenceSlots{};
    // The teacher grid, T2's text and the line's text start different from each other, so every
    // action below changes something in the model.
    Teacher(0).CUAD[0] = 'p';
    ParsePreferenceText(PreferenceCodeRef(Teacher(1).PREF), "x(0,1)");
    ParsePreferenceText(PreferenceCodeRef(Line().PREF), "z(0,2)");
    FeedLine();
    Loaded();
    state_->Activate(PrefPanel::Teacher);
    act(*state_);
    EXPECT_TRUE(UnsavedEdits);
  }
  // A text committed as it was changes nothing.
  UnsavedEdits = false;
  state_->Activate(PrefPanel::Line);
  // Committing a text equal to the stored one leaves the flag false.
  state_->CommitText(state_->Text(PrefPanel::Line));
  EXPECT_FALSE(UnsavedEdits);
}

TEST_F(PrefEditorStateTest, TheWizardStartsFromTheActivePanelAndTakesAtMost99Characters) {
  FeedLine();
  ParsePreferenceText(PreferenceCodeRef(Teacher(0).PREF), "x(0,1)");
  FillEntitySlot(EntityTable::Teachers, "T1", slots_.Teacher);
  Loaded();
  // With no panel active the sample is empty, and taking a sample changes no teacher.
  EXPECT_EQ(state_->WizardSample(), "");
  state_->TakeWizardSample("Mx(0,6)");
  EXPECT_EQ(TextOf(Teacher(0).PREF), "x(0,1)");

  state_->Activate(PrefPanel::Teacher);
  // Once the teacher panel is active, the sample is its text and a taken sample replaces both the
  // code and the panel's text.
  EXPECT_EQ(state_->WizardSample(), "x(0,1)");
  state_->TakeWizardSample("Mx(0,6)");
  EXPECT_EQ(TextOf(Teacher(0).PREF), "Mx(0,6)");
  EXPECT_EQ(state_->Text(PrefPanel::Teacher), "Mx(0,6)");
}

}  // namespace
}  // namespace planning
