// The single-timetable report as a PDF, read back with poppler's tools:
// the page size and count, where a session's subject stands, the page
// numbers, the fonts, the colours; and the preview that prints and exports
// it.
#include "reports/entity_timetables_print.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bench/headless_generation.h"
#include "bench/model_building.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "engine/search/run_host.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "reports/combined_timetables_print.h"
#include "reports/pdf_words.h"
#include "reports/report_preview.h"
#include "reports/report_renderer.h"
#include "reports/report_school.h"
#include "storage/cell_layout.h"
#include "storage/data_set_file.h"
#include "support/temp_folder.h"
#include "support/ui/ui_harness.h"

namespace report {
namespace {

using pdf_words::First;
using pdf_words::RunTool;
using pdf_words::Word;
using pdf_words::Words;
using report_school::MakeSchool;
using report_school::School;

class EntityTimetablesPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    school_ = MakeSchool();
    print_.PrintKind = PrintTeachers;
    print_.Layout = &CellLayouts[SingleTeacherLayout];
    print_.Entities = EntitiesInTableOrder(EntityTable::Teachers);
    print_.CentreName = "IES Prueba";
  }

  std::string Write(const PrintSelection& selection, int* pages = nullptr) {
    const std::string path = folder_.File("horarios.pdf");
    EXPECT_TRUE(WriteEntityTimetablesPdf(print_, selection, path, pages));
    return path;
  }

  PrintSelection Selection() const { return SelectionFromLayout(print_.Layout->Layout); }

  // The document written as a PDF and read back: no word lies under a full
  // cell's count, no cut text past its box. Gives how many counts it met.
  int CountsWithNoWordUnderThem(const ReportDocument& document) {
    const std::string pdf = folder_.File("cuenta.pdf");
    EXPECT_TRUE(WritePdf(document, pdf));
    const std::vector<std::vector<Word>> words = Words(pdf);
    EXPECT_EQ(words.size(), document.Pages.size());
    int marks = 0;
    for (std::size_t page = 0; page < words.size() && page < document.Pages.size(); ++page) {
      marks += pdf_words::ExpectNoWordUnderTheMarks(document.Pages[page], words[page]);
      pdf_words::ExpectCutTextsInsideTheirBoxes(document.Pages[page], words[page]);
    }
    return marks;
  }

  School school_{};
  EntityTimetablePrint print_;
  TempFolder folder_;
};

TEST_F(EntityTimetablesPdfTest, ASessionsSubjectStandsInItsDayAndHourCell) {
  int pages = 0;
  const std::string pdf = Write(Selection(), &pages);
  const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts \\(A4\\)")))
      << info.toStdString();
  EXPECT_EQ(pages, 2);
  EXPECT_TRUE(RunTool("pdffonts", {QString::fromStdString(pdf)}).contains("LiberationSans"))
      << "Arial is drawn with the font of its metrics";

  const std::vector<std::vector<Word>> words = Words(pdf);
  ASSERT_EQ(words.size(), 2u);
  const std::vector<Word>& ana = words[0];
  const std::optional<Word> monday = First(ana, "LUNES"), tuesday = First(ana, "MARTES"), mat = First(ana, "MAT");
  ASSERT_TRUE(monday && tuesday && mat);
  // MAT stands in Monday's column, in the row of hour 1.
  ASSERT_NO_FATAL_FAILURE(pdf_words::ExpectInCell(ana, *mat, *monday, *monday, *tuesday, "1", "2"));

  // The subject's colour behind its text: a pixel just left of the word.
  const QString png = QString::fromStdString(folder_.File("pagina"));
  RunTool("pdftoppm", {"-r", "72", "-png", "-f", "1", "-l", "1", "-singlefile", QString::fromStdString(pdf), png});
  const QImage image(png + ".png");
  ASSERT_FALSE(image.isNull());
  const QColor behind = image.pixelColor(int(mat->xMin) - 2, int((mat->yMin + mat->yMax) / 2));
  EXPECT_EQ(behind, QColor(255, 255, 0)) << behind.name().toStdString();
}

// A group's name longer than its element's box in a teacher's cell prints
// its letters up to the last whole one that the box holds, and a mark that
// it is cut: "1ºESOÑ" never reads as the group "1ºESO" beside it.
TEST_F(EntityTimetablesPdfTest, ACellsTextWiderThanItsBoxPrintsItsWholeLettersAndSaysItIsCut) {
  const std::string cut = "1\xBA" "ESO\xD1", other = "1\xBA" "ESO";
  SetField(Model().Groups[school_.g1A].ABREV, cut);
  SetField(Model().Groups[school_.g1B].ABREV, other);
  const ReportDocument document = MakeEntityTimetables(print_, Selection());
  ASSERT_FALSE(document.Pages.empty());
  const std::string pdf = folder_.File("cortado.pdf");
  ASSERT_TRUE(WritePdf(document, pdf));
  const std::vector<std::vector<Word>> words = Words(pdf);
  ASSERT_EQ(words.size(), document.Pages.size());
  EXPECT_GE(pdf_words::ExpectCutTextsInsideTheirBoxes(document.Pages[0], words[0]), 1)
      << "Ana's Monday names the group";
  const auto printed = std::count_if(document.Pages[0].Items.begin(), document.Pages[0].Items.end(),
                                     [&](const ReportItem& item) { return item.Text == other; });
  const auto read = std::count_if(words[0].begin(), words[0].end(),
                                  [&](const Word& w) { return w.text == platform::ToQString(other); });
  EXPECT_GE(printed, 1) << "Ana's 1B names its group";
  EXPECT_EQ(read, printed) << "the cut name reads as the other group's";
}

// A cell with more classes than lines ends its last line with the count
// of the others; the texts of that line stop before it at a whole letter,
// on the single timetables and on the all-rooms table alike, and the PDF
// holds no letter the count hides.
TEST_F(EntityTimetablesPdfTest, TheCountOfAFullCellHidesNoLetterOfItsLine) {
  // R2 holds three classes on Tuesday's third hour; the group, last on a
  // line, reaches across its end.
  for (const int group : {school_.g1A, school_.g1B, school_.g1C}) SetField(Model().Groups[group].ABREV, "BACHILLER");
  CellLayouts[SingleRoomLayout].Layout.LinesPerCell = 2;
  CellLayouts[AllRoomsLayout].Layout.LinesPerCell = 2;
  print_.PrintKind = PrintRooms;
  print_.Layout = &CellLayouts[SingleRoomLayout];
  print_.Entities = EntitiesInTableOrder(EntityTable::Rooms);
  CombinedTimetablesPrint all;
  all.PrintKind = PrintAllRooms;
  all.Layout = &CellLayouts[AllRoomsLayout];
  all.Rows = print_.Entities;
  PrintSelection wide = SelectionFromLayout(all.Layout->Layout);
  wide.PrintWidth = 1200;
  const ReportDocument documents[] = {MakeEntityTimetables(print_, Selection()), MakeCombinedTimetables(all, wide)};
  for (const ReportDocument& document : documents) {
    ASSERT_FALSE(document.Pages.empty());
    EXPECT_EQ(CountsWithNoWordUnderThem(document), 1) << "R2's Tuesday";
  }
}

// A real school's timetable, its rooms given to the lines as their
// teachers' (the school keeps none of its own): in every view where a cell
// holds more classes than lines, the single timetables and the tables of
// all, the texts of its last line end before the count, and each text cut
// to its box holds no letter past it.
TEST_F(EntityTimetablesPdfTest, ARealSchoolsFullCellsInEveryViewHideNoLetterUnderTheirCounts) {
  ASSERT_EQ(ReadDataSetFile(std::string(ZEDAVOZI_SCHOOLS_DIR) + "/small-school.DAT"), 1);
  TimetableModel& model = Model();
  ASSERT_EQ(model.RoomCount, 0);
  // A teacher teaches the groups of a connection in one room: no two
  // teachers of a connection share one.
  int roomed = 0;
  for (int l = 0; l < model.SubjectLineCount; ++l) {
    SubjectLineRecord& line = model.SubjectLines[l];
    const std::string teacher(FieldText(line.PROF));
    if (line.ID == NoEntry || teacher.empty() || teacher == "*") continue;
    bool known = false;
    for (int r = 0; r < model.RoomCount; ++r) known = known || FieldText(model.Rooms[r].ABREV) == teacher;
    if (!known) AddEntity(EntityTable::Rooms, teacher);
    SetField(line.AULA[0], teacher);
    ++roomed;
  }
  ASSERT_GT(roomed, 0);
  HeadlessRunHost host;
  host.Settings = ConditionSettings(RunConditions::Designed, 4, false);
  SetRunHost(&host);
  InjectRandomSeed(1);
  const RunOutcome outcome = RunHeadlessGeneration(PonerTodas);
  SetRunHost(nullptr);
  InjectRandomSeed(std::nullopt);
  ASSERT_EQ(outcome, RunOutcome::Finished);
  for (int i = 0; i < CellLayoutCount; ++i) {
    DefaultCellConfig(i, WholeLayout);
    SmallCellModel(i);
  }

  const auto views = {PrintTeachers, PrintRooms, PrintAllTeachers, PrintAllRooms};
  for (const int16_t kind : views) {
    SCOPED_TRACE(kind);
    const EntityTable table = TableOfPrintKind(kind);
    ReportDocument document;
    if (kind >= PrintAllTeachers) {
      CombinedTimetablesPrint all;
      all.PrintKind = kind;
      all.Layout = &CellLayouts[CombinedLayoutOfPrintKind(kind)];
      all.Rows = EntitiesInTableOrder(table);
      document = MakeCombinedTimetables(all, SelectionFromLayout(all.Layout->Layout));
    } else {
      print_.PrintKind = kind;
      print_.Layout = &CellLayouts[SingleLayoutOfPrintKind(kind)];
      print_.Entities = EntitiesInTableOrder(table);
      document = MakeEntityTimetables(print_, SelectionFromLayout(print_.Layout->Layout));
    }
    ASSERT_FALSE(document.Pages.empty());
    EXPECT_GT(CountsWithNoWordUnderThem(document), 10) << "the school's parallel classes fill its cells";
  }
}

// A title set larger than its box in the page layout prints as the
// editor shows it: cut after its last whole letter at the box's right
// edge and at its bottom, clear of the page number beside it and of the
// line below, in every timetable of the page.
TEST_F(EntityTimetablesPdfTest, ATitleLargerThanItsBoxPrintsWithinIt) {
  print_.PrintKind = PrintGroups;
  print_.Layout = &CellLayouts[SingleGroupLayout];
  print_.Entities = EntitiesInTableOrder(EntityTable::Groups);
  CellLayoutEntry& layout = *print_.Layout;
  int titleSlot = -1;
  for (int slot = 0; slot < PageElementSlots; ++slot) {
    if (FieldText(layout.Layout.PageCodes[slot]) == "Tit") titleSlot = slot;
  }
  ASSERT_GE(titleSlot, 0);
  layout.Fonts.Page[titleSlot].Size = 20;
  const ElementBox box = layout.Layout.PageBoxes[titleSlot];
  PrintSelection a3 = Selection();
  a3.PrintWidth = 420;
  a3.PrintHeight = 297;
  a3.PrintColumns = 2;
  const ReportDocument document = MakeEntityTimetables(print_, a3);
  ASSERT_FALSE(document.Pages.empty());
  const std::string pdf = folder_.File("titulo.pdf");
  ASSERT_TRUE(WritePdf(document, pdf));
  const std::vector<Word> words = Words(pdf).at(0);
  constexpr double kZoom = 1.5;  // device pixels a report pixel at 144 dpi
  const QString png = QString::fromStdString(folder_.File("titulo"));
  RunTool("pdftoppm", {"-r", "144", "-png", "-f", "1", "-l", "1", "-singlefile", QString::fromStdString(pdf), png});
  const QImage image(png + ".png");
  ASSERT_FALSE(image.isNull());
  int titles = 0;
  for (const ReportItem& item : document.Pages[0].Items) {
    if (item.Kind != ItemKind::Text || item.Text != "HORARIO - GRUPO") continue;
    ++titles;
    const double left = item.Box.Left, top = item.Box.Top;
    const double right = left + GetRectWidth(box), bottom = top + (box.Bottom - box.Top);
    for (const Word& w : words) {
      const bool onItsLine = w.yMax > top * 0.75 + 1 && w.yMin < bottom * 0.75 - 1;
      if (!onItsLine || w.xMin < left * 0.75 - 1 || w.xMin >= right * 0.75) continue;
      EXPECT_LE(w.xMax, (right + 1) * 0.75) << w.text.toStdString() << " passes the title's box";
    }
    // Below the box, before the next line of the head, the paper is white.
    int inked = 0;
    for (int y = int((bottom + 0.5) * kZoom) + 1; y < int((top + 20 + 2) * kZoom) - 1; ++y) {
      for (int x = int(left * kZoom); x < int(right * kZoom); ++x) inked += image.pixel(x, y) != qRgb(255, 255, 255);
    }
    EXPECT_EQ(inked, 0) << "the title passes the bottom of its box at " << left << "," << top;
  }
  EXPECT_GE(titles, 2) << "the page holds several timetables";
}

TEST_F(EntityTimetablesPdfTest, OnePerSheetGivesEachTimetableItsPage) {
  print_.Layout->Layout.OnePerSheet = 1;
  int pages = 0;
  const std::string pdf = Write(Selection(), &pages);
  EXPECT_EQ(pages, 3) << "Ana, Luis and Pepe; the star is skipped";
  EXPECT_TRUE(RunTool("pdfinfo", {QString::fromStdString(pdf)}).contains(QRegularExpression("Pages:\\s+3\\n")));
  const QString second = RunTool("pdftotext", {"-layout", "-f", "2", "-l", "2", QString::fromStdString(pdf), "-"});
  EXPECT_TRUE(second.contains("P.: 2")) << second.toStdString();
  EXPECT_TRUE(second.contains(QString::fromUtf8("Nº 3"))) << "Luis is the third row of the table";
  EXPECT_TRUE(second.contains("LUIS"));

  // A3 landscape.
  PrintSelection wide = Selection();
  wide.PrintWidth = 420;
  wide.PrintHeight = 297;
  const QString info = RunTool("pdfinfo", {QString::fromStdString(Write(wide))});
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+1191(\\.\\d+)? x 842(\\.\\d+)? pts"))) << info.toStdString();
}

TEST_F(EntityTimetablesPdfTest, NothingToPrintWritesNoFile) {
  PrintSelection none = Selection();
  none.OnlyCurrent = true;
  print_.CurrentAbbrev = "NADIE";
  int pages = -1;
  EXPECT_FALSE(WriteEntityTimetablesPdf(print_, none, folder_.File("nada.pdf"), &pages));
  EXPECT_EQ(pages, 0);
}

TEST_F(EntityTimetablesPdfTest, ThePreviewShowsThePagesAndExportsThem) {
  const ReportDocument document = MakeEntityTimetables(print_, Selection());
  ASSERT_EQ(document.Pages.size(), 2u);
  const std::unique_ptr<QPrinter> printer = MakeReportPrinter(document);
  ReportPreview preview(document, printer.get(), nullptr);
  preview.show();
  QPrintPreviewWidget* widget = preview.findChild<QPrintPreviewWidget*>();
  ASSERT_NE(widget, nullptr);
  widget->updatePreview();
  EXPECT_EQ(widget->pageCount(), 2);
  EXPECT_EQ(FindNamed<QAction>(&preview, "ExportarPDF"), preview.ExportAction());

  EXPECT_TRUE(preview.ExportPdf(folder_.File("copia.pdf")));
  EXPECT_TRUE(RunTool("pdfinfo", {QString::fromStdString(folder_.File("copia.pdf"))}).contains("Pages:"));
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  EXPECT_FALSE(preview.ExportPdf(folder_.File("no/existe/copia.pdf")));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_NE(ui.Messages()[0].text.find("copia.pdf"), std::string::npos);
  platform::SetUserInterface(nullptr);
  preview.close();
}


TEST_F(EntityTimetablesPdfTest, ThePrintAsksForTheSelectionAndKeepsTheColourChoiceForItself) {
  CellLayout& layout = print_.Layout->Layout;
  ASSERT_EQ(layout.InColour, 1);
  // Cancel in the dialog: no preview.
  int asked = 0;
  bool previewShown = false;
  QTimer::singleShot(0, [&] { previewShown = QApplication::activeModalWidget() != nullptr; });
  PrintEntityTimetables(nullptr, print_, [&](CellLayoutEntry& entry, PrintSelection&) {
    ++asked;
    entry.Layout.InColour = 0;
    return false;
  });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(layout.InColour, 1);
  QApplication::processEvents();
  EXPECT_FALSE(previewShown);

  // OK: the preview shows the selected timetable without subject colours
  // (FIS has a black background), then the layout's colour flag is what it
  // was.
  int pages = 0, coloured = 0;
  std::vector<std::string> texts;
  const auto closePreview = [&] {
    auto* preview = dynamic_cast<ReportPreview*>(QApplication::activeModalWidget());
    if (!preview) return;
    pages = static_cast<int>(preview->Document().Pages.size());
    texts = PageTexts(preview->Document().Pages[0]);
    for (const ReportItem& item : preview->Document().Pages[0].Items) {
      coloured += item.Kind == ItemKind::Shape && item.BrushColour != White;
    }
    preview->reject();
  };
  QTimer::singleShot(0, closePreview);
  PrintEntityTimetables(nullptr, print_, [&](CellLayoutEntry& entry, PrintSelection& selection) {
    entry.Layout.InColour = 0;
    selection.AbbrevFilter = WrapAbbrevFilter("PEPE");
    return true;
  });
  EXPECT_EQ(pages, 1);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "PEPE"), texts.end());
  EXPECT_EQ(coloured, 0);
  EXPECT_EQ(layout.InColour, 1);
}

TEST_F(EntityTimetablesPdfTest, EveryViewPrintsEveryDayAndKeepsEachTimetableOnItsPage) {
  for (const int days : {5, 6}) {
    Model().Parameters.DaysPerWeek = days;
    Model().UpdateDayBands();
    const struct {
      int16_t kind;
      int printed;
    } views[] = {{PrintTeachers, 3}, {PrintGroups, 3}, {PrintRooms, 2}};
    for (const auto& view : views) {
      SCOPED_TRACE(std::to_string(days) + " days, view " + std::to_string(view.kind));
      print_.PrintKind = view.kind;
      print_.Layout = &CellLayouts[SingleLayoutOfPrintKind(view.kind)];
      print_.Entities = EntitiesInTableOrder(TableOfPrintKind(view.kind));
      int timetables = 0;
      for (const std::vector<Word>& page : Words(Write(Selection()))) {
        const std::optional<Word> monday = First(page, "LUNES");
        ASSERT_TRUE(monday);
        const auto count = [&](const QString& text, bool hourColumn) {
          return std::count_if(page.begin(), page.end(), [&](const Word& w) {
            return w.text == text && (!hourColumn || w.xMax < monday->xMin);
          });
        };
        const long heads = count("LUNES", false);
        for (int d = 1; d < days; ++d) EXPECT_EQ(count(platform::ToQString(DayNames[d]), false), heads) << DayNames[d];
        EXPECT_EQ(count("6", true), heads) << "each head with its last hour row";
        timetables += static_cast<int>(heads);
      }
      EXPECT_EQ(timetables, view.printed);
    }
  }
}

TEST_F(EntityTimetablesPdfTest, APaperTooNarrowIsSaidBeforeAnyPreview) {
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  bool previewShown = false;
  QTimer::singleShot(0, [&] {
    previewShown = QApplication::activeModalWidget() != nullptr;
    if (previewShown) QApplication::activeModalWidget()->close();
  });
  PrintEntityTimetables(nullptr, print_, [](CellLayoutEntry&, PrintSelection& selection) {
    selection.PrintWidth = 45;
    return true;
  });
  QApplication::processEvents();
  platform::SetUserInterface(nullptr);
  EXPECT_FALSE(previewShown);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_NE(ui.Messages()[0].text.find("VIERNES"), std::string::npos) << ui.Messages()[0].text;
}

}  // namespace
}  // namespace report
