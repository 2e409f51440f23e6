// The timetables as clipboard text, to the byte: the single-timetable form
// with the program's defaults, the choice of timetables (range, list of
// abbreviations with and without blanks, the current one), the cells of a
// block, a free text, half hours, "Dura" and the elements whose record is
// missing, the table form with its headers, and 200 teachers whole.
#include "solution/rules/timetable_clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "solution/timetable_school.h"
#include "storage/cell_layout.h"
#include "storage/settings_file.h"

namespace {

// n copies of a text.
std::string Times(int n, const std::string& text) {
  std::string out;
  for (int k = 0; k < n; ++k) out += text;
  return out;
}

// Each row ends in a newline after five day columns, so an empty row is four tabs and the newline.
const std::string kEmptyRow = "\t\t\t\t\n";  // five empty days

// The fixture school has two teachers with full names, group 1A, room R1 and ANA's four-hour MAT
// line for 1A in R1.
class TimetableClipboardTest : public TimetableSchool {
 protected:
  void SetUp() override {
    TimetableSchool::SetUp();
    ana_ = AddEntity(EntityTable::Teachers, "ANA");
    luis_ = AddEntity(EntityTable::Teachers, "LUIS");
    SetField(Model().Teachers[ana_].NOMBRE, "Ana Ruiz");
    SetField(Model().Teachers[luis_].NOMBRE, "Luis Gil");
    a_ = AddEntity(EntityTable::Groups, "1A");
    room_ = AddEntity(EntityTable::Rooms, "R1");
    maths_ = Line(AddSubjectName("MAT"), a_, ana_, room_, "4");
    // The layout is copied into the fixture, so tests can change its hours, lines per cell and
    // codes without touching the shared CellLayouts table.
    layout_ = CellLayouts[SingleTeacherLayout].Layout;
    Codes({"As4", "Gr"});
  }

  // Every code slot is reset to "." first, so a slot not named here keeps "."; the named codes
  // then fill the slots from the first in the order given.
  void Codes(std::initializer_list<const char*> codes) {
    for (auto& code : layout_.CellCodes) SetField(code, ".");
    int slot = 0;
    for (const char* code : codes) SetField(layout_.CellCodes[slot++], code);
  }

  // The source points at the fixture's layout_, so changes made to layout_ before the copy call
  // are seen by it.
  ClipboardSource Source(EntityTable kind, std::vector<int32_t> order, int32_t current = 0) const {
    return ClipboardSource{kind, current, &layout_, std::move(order)};
  }

  // ANA's timetable alone, hours 1 and 2, without markers.
  std::string AnasHours(int first = 1, int last = 2) {
    // This sets the hours copied and takes ANA alone through CurrentOnly with ANA as the current
    // entity; the optional result is dereferenced, so the copy must succeed.
    layout_.FirstHour = first;
    layout_.LastHour = last;
    ClipboardSelection only;
    only.CurrentOnly = true;
    only.Markers = false;
    return *CopiarHorariosPortapapeles(Source(EntityTable::Teachers, {ana_, luis_}, ana_), only);
  }

  CellLayout layout_{};
  int ana_ = 0, luis_ = 0, a_ = 0, room_ = 0, maths_ = 0;
};

TEST_F(TimetableClipboardTest, SingleTimetablesWithTheDefaultsAndTheHeaders) {
  Place(maths_, CellOf(0, 0));
  // The "*" row, a row of no record and a deleted teacher are no timetable.
  const int gone = AddEntity(EntityTable::Teachers, "OLD");
  Model().Teachers[gone].ID = NoEntry;
  // Only ANA and LUIS give timetables here: the ToBeChosen row, index 77 with no record and the
  // teacher whose ID is NoEntry are passed over.
  const std::vector<int32_t> order = {ToBeChosen, ana_, 77, gone, luis_};
  // MAT at Monday hour 1 writes "MAT  1A  " on the first line of the cell, and the second line
  // stays empty.
  const std::string anas = "MAT  1A  \t\t\t\t\n" + kEmptyRow;
  // With the defaults, each timetable has twelve rows between a KINICIO and a KFIN row: ANA's two
  // plus ten empty, LUIS's twelve empty. One empty row closes the whole text.
  EXPECT_EQ(*CopiarHorariosPortapapeles(Source(EntityTable::Teachers, order), ClipboardSelection{}),
            "KINICIO\t\t\t\t\n" + anas + Times(10, kEmptyRow) + "KFIN\t\t\t\t\n" +  //
                "KINICIO\t\t\t\t\n" + Times(12, kEmptyRow) + "KFIN\t\t\t\t\n" + kEmptyRow);

  ClipboardSelection headed;
  headed.Markers = false;
  // With the default current entity 0 (ANA), CurrentOnly copies her timetable under her
  // abbreviation. The hour header adds a leading column, so every row has five tabs, and the hour
  // number stands only on each hour's first line.
  headed.Identifier = headed.DayHeader = headed.HourHeader = true;
  headed.CurrentOnly = true;
  layout_.LastHour = 2;
  EXPECT_EQ(*CopiarHorariosPortapapeles(Source(EntityTable::Teachers, order), headed),
            "ANA\t\t\t\t\n"
            "\tLUNES\tMARTES\tMIERCOLES\tJUEVES\tVIERNES\n"
            "1\tMAT  1A  \t\t\t\t\n"
            "\t\t\t\t\t\n"
            "2\t\t\t\t\t\n"
            "\t\t\t\t\t\n" +
                kEmptyRow);
  // Without the hour column the day names stand over their days.
  headed.HourHeader = false;
  // Only the start of the text is compared: the identifier, the day names and the first cell.
  const std::string days = "ANA\t\t\t\t\nLUNES\tMARTES\tMIERCOLES\tJUEVES\tVIERNES\nMAT  1A  \t";
  EXPECT_EQ(CopiarHorariosPortapapeles(Source(EntityTable::Teachers, order), headed)->substr(0, days.size()), days);
  // No current entity: nothing to copy.
  EXPECT_FALSE(CopiarHorariosPortapapeles(Source(EntityTable::Teachers, order, -1), ClipboardSelection{}));
}

TEST_F(TimetableClipboardTest, TheSelectionChoosesByNumberListAndCurrentTimetable) {
  for (const char* name : {"1", "2B", "3C"}) AddEntity(EntityTable::Groups, name);
  const std::vector<int32_t> order = {0, 1, 2, 3};  // 1A, 1, 2B, 3C
  layout_ = CellLayouts[SingleGroupLayout].Layout;
  // With one hour of one line, each chosen group gives its identifier row and one cell row.
  layout_.LastHour = 1;
  layout_.LinesPerCell = 1;
  struct Case {
    const char* what;
    ClipboardSelection selection;
    int32_t current;
    std::vector<std::string> chosen;
  };
  const auto selection = [](int from, int to, const char* list, bool current) {
    ClipboardSelection s;
    s.From = from;
    s.To = to;
    s.Abbreviations = list;
    s.CurrentOnly = current;
    s.Markers = false;
    s.Identifier = true;
    return s;
  };
  // From and To are 1-based positions in the order, so 2 to 3 picks "1" and "2B". Trailing blanks
  // in the list are ignored, but a blank after the comma keeps " 2B" from matching. Range and list
  // together keep only what both choose: positions 1 to 2 and the list "1,2B" leave "1".
  const Case cases[] = {
      {"every one", selection(0, 0, "", false), 0, {"1A", "1", "2B", "3C"}},
      {"2 to 3", selection(2, 3, "", false), 0, {"1", "2B"}},
      {"only from", selection(3, 0, "", false), 0, {"1A", "1", "2B", "3C"}},
      {"the list", selection(0, 0, "1A,2B   ", false), 0, {"1A", "2B"}},
      {"a blank in the list", selection(0, 0, "1A, 2B", false), 0, {"1A"}},
      {"the current one", selection(0, 0, "", true), 2, {"2B"}},
      {"all three", selection(1, 2, "1,2B", false), 0, {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = *CopiarHorariosPortapapeles(Source(EntityTable::Groups, order, c.current), c.selection);
    std::string expected;
    // Each chosen group contributes its identifier row and one empty cell row; one more empty row
    // then closes the text.
    for (const std::string& abbrev : c.chosen) expected += abbrev + "\t\t\t\t\n" + kEmptyRow;
    EXPECT_EQ(text, expected + kEmptyRow);
  }
}

TEST_F(TimetableClipboardTest, CellsWriteTheirLinesAsTheLayoutSays) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string expected;  // ANA's hours 1 and 2
  };
  const Case cases[] = {
      {"a two-hour block: its texts in each hour, the second line empty",
       [&] { Place(maths_, CellOf(1, 0), 2); },
       "\tMAT  1A  \t\t\t\n" + kEmptyRow + "\tMAT  1A  \t\t\t\n" + kEmptyRow},
      {"a free text of three lines on five",
       [&] {
         layout_.LinesPerCell = 5;
         FreeTextRecord& text = Model().FreeTexts[0];
         text.Cell = static_cast<int16_t>(CellOf(2, 1));
         text.TeacherId = ana_;
         text.GroupId = text.RoomId = NoEntry;
         SetField(text.TextLines[0], "Guardia");
         SetField(text.TextLines[1], "patio");
         SetField(text.TextLines[2], "norte");
         Model().FreeTextCount = 1;
       },
       Times(5, kEmptyRow) + "\t\tGuardia\t\t\n\t\tpatio\t\t\n\t\tnorte\t\t\n" + Times(2, kEmptyRow)},
      {"half hours: three lines, two above and one below",
       [&] {
         Model().Parameters.HalfHourMode = 1;
         layout_.LinesPerCell = 3;
         Place(maths_, CellOf(0, 0) + 1);
       },
       kEmptyRow + kEmptyRow + "MAT  1A  \t\t\t\t\n" + "MAT  1A  \t\t\t\t\n" + kEmptyRow + kEmptyRow},
      {"the minutes, the time and the code on the first line only",
       [&] {
         // The Thursday block starts at hour 1 and lasts two hours. Its first cell shows 120
         // minutes, time 01:00 and ANA's 'p' for that cell; its second shows 60 minutes, 02:00 and
         // ".".
         Codes({"Dura", "Hora", "Pref", "As4"});
         Model().Teachers[ana_].CUAD[CellOf(3, 0)] = 'p';
         Place(maths_, CellOf(3, 0), 2);
         layout_.LinesPerCell = 1;
       },
       "\t\t\t[120m] 01:00 p MAT \t\n\t\t\t[60m] 02:00 . MAT \t\n"},
      {"a missing record writes nothing, an empty field its blanks",
       [&] {
         Codes({"Au4", "Con", "Pr4", "Gr"});
         // This is a second line with the same subject name, group and teacher but no room, placed
         // at Friday hour 2.
         const int unroomed = Line(Model().SubjectLines[maths_].SubjectNameIndex, a_, ana_, NoEntry);
         Place(unroomed, CellOf(4, 1));
         layout_.LinesPerCell = 1;
       },
       "\t\t\t\t\n\t\t\t\t    ANA  1A  \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case changes the model and the layout, so rings_ is cleared and the fixture is rebuilt
    // before the next arrangement.
    rings_ = RingBuilder{};
    SetUp();
    c.arrange();
    EXPECT_EQ(AnasHours(), c.expected + kEmptyRow);
  }
}

TEST_F(TimetableClipboardTest, TheTableFormPutsEachTimetableOnItsRows) {
  Place(maths_, CellOf(0, 1));
  // In the table form each teacher takes two rows, with the full name in the first column of the
  // first row only. Each day header spans its two hour columns.
  layout_ = CellLayouts[AllTeachersLayout].Layout;
  layout_.FirstHour = 1;
  layout_.LastHour = 2;
  Codes({"As4", "Gr"});
  ClipboardSelection headed;
  headed.DayHeader = headed.HourHeader = true;
  headed.Identifier = true;  // not part of the table form
  const std::string text =
      CopiarTablaHorariosPortapapeles(Source(EntityTable::Teachers, {ToBeChosen, luis_, ana_}), headed);
  // A tab follows the name column and each of the ten cells, so a row with an empty name has
  // eleven tabs.
  const std::string empty = Times(10, "\t");
  EXPECT_EQ(text,
            "\tLUNES\t\tMARTES\t\tMIERCOLES\t\tJUEVES\t\tVIERNES\t\n"
            "\t1\t2\t1\t2\t1\t2\t1\t2\t1\t2\n"
            "Luis Gil\t" + empty + "\n" +  //
                "\t" + empty + "\n" +      //
                "Ana Ruiz\t\tMAT  1A  \t" + Times(8, "\t") + "\n" + "\t" + empty + "\n");
  // The current teacher alone, without headers.
  ClipboardSelection current;
  current.CurrentOnly = true;
  EXPECT_EQ(CopiarTablaHorariosPortapapeles(Source(EntityTable::Teachers, {luis_, ana_}, luis_), current),
            "Luis Gil\t" + empty + "\n\t" + empty + "\n");
}

// Far past the 100,000 bytes of a fixed buffer: every teacher, every row.
TEST_F(TimetableClipboardTest, TwoHundredTeachersAreCopiedWhole) {
  layout_ = CellLayouts[AllTeachersLayout].Layout;
  Codes({"As40", "Pr40"});
  const int subject = Model().SubjectLines[maths_].SubjectNameIndex;
  SetField(Model().SubjectNames[subject].NOMBRE, "Matematicas");
  std::vector<int32_t> order;
  for (int t = 0; t < 200; ++t) {
    // Teachers 0 and 1 are ANA and LUIS from SetUp, renamed here; the other 198 are added.
    const int teacher = t < 2 ? t : AddEntity(EntityTable::Teachers, "T" + std::to_string(t));
    SetField(Model().Teachers[teacher].NOMBRE, "Profesor " + std::to_string(t));
    order.push_back(teacher);
    const int line = Line(subject, NoEntry, teacher, NoEntry, "6");
    // Teacher t fills all six hours of day t % 5, so teacher 199 teaches on Friday.
    for (int hour = 0; hour < 6; ++hour) Place(line, CellOf(t % 5, hour));
  }
  const std::string text = CopiarTablaHorariosPortapapeles(Source(EntityTable::Teachers, order), {});
  EXPECT_GT(text.size(), 100000u);
  // This gives two rows per teacher. Each row has 31 tabs: one after the name and one after each
  // of the 30 cells (5 days × 6 hours).
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 400);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 400 * 31);
  // The last teacher's Friday, the first line of each hour.
  const std::string cell = "Matematicas" + std::string(29, ' ') + " Profesor 199" + std::string(28, ' ') + "\t";
  // The first row holds 24 empty Monday-to-Thursday cells, then six Friday cells; the second row
  // is 31 bare tabs.
  const std::string last = "Profesor 199\t" + Times(24, "\t") + Times(6, cell) + "\n" + Times(31, "\t") + "\n";
  EXPECT_TRUE(text.ends_with(last));
}

}  // namespace
