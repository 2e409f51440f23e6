// The combined timetables report as a PDF, read back with poppler's tools:
// the hours a layout shows, the subjects' colours or a draft's white; and
// the print that refuses a paper without room for one hour.
#include "reports/combined_timetables_print.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/user_interface.h"
#include "reports/pdf_words.h"
#include "reports/report_school.h"
#include "support/temp_folder.h"

namespace report {
namespace {

using pdf_words::First;
using pdf_words::RunTool;
using pdf_words::Word;
using pdf_words::Words;

// Each test prints the three teachers with the all-teachers layout, and the selection is built
// from that layout. The layout pointer aims into the shared CellLayouts table.
class CombinedTimetablesPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    school_ = report_school::MakeSchool();
    print_.PrintKind = PrintAllTeachers;
    print_.Layout = &CellLayouts[AllTeachersLayout];
    print_.Rows = {school_.ana, school_.luis, school_.pepe};
    print_.CentreName = "IES Prueba";
    // Wide enough for the whole week on one page.
    selection_ = SelectionFromLayout(print_.Layout->Layout);
    selection_.PrintWidth = 1200;
  }

  // EXPECT rather than ASSERT, so the path is returned even when writing fails.
  std::string Write(const char* name) {
    const std::string path = folder_.File(name);
    EXPECT_TRUE(WriteCombinedTimetablesPdf(print_, selection_, path));
    return path;
  }

  report_school::School school_{};
  CombinedTimetablesPrint print_;
  PrintSelection selection_;
  TempFolder folder_;
};

TEST_F(CombinedTimetablesPdfTest, OnlyTheLayoutsHoursPrint) {
  print_.Layout->Layout.FirstHour = 3;
  print_.Layout->Layout.LastHour = 5;
  // -layout keeps each printed row on one text line, and "-" sends the text to standard output for
  // RunTool to return.
  const QString text = RunTool("pdftotext", {"-layout", QString::fromStdString(Write("horas.pdf")), "-"});
  // The hour labels: the line under the day names.
  const QStringList lines = text.split('\n');
  const auto days = std::find_if(lines.begin(), lines.end(), [](const QString& line) { return line.contains("LUNES"); });
  ASSERT_TRUE(days != lines.end() && days + 1 != lines.end()) << text.toStdString();
  const QStringList hours = (days + 1)->split(' ', Qt::SkipEmptyParts);
  // Hours 3 to 5 on each of five days make fifteen labels.
  EXPECT_EQ(hours.join(' ').toStdString(), "3 4 5 3 4 5 3 4 5 3 4 5 3 4 5");
  EXPECT_TRUE(text.contains("HORARIO x PROFESOR") && text.contains("IES Prueba") && text.contains("VIERNES"));
}

TEST_F(CombinedTimetablesPdfTest, ASubjectsColourOrADraftsWhiteBehindItsText) {
  for (const bool draft : {false, true}) {
    SCOPED_TRACE(draft ? "draft" : "in colour");
    print_.Layout->Layout.Draft = draft;
    const std::string pdf = Write(draft ? "borrador.pdf" : "color.pdf");
    const std::vector<std::vector<Word>> pages = Words(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const std::optional<Word> mat = First(pages[0], "MAT");
    ASSERT_TRUE(mat);
    const QString png = QString::fromStdString(folder_.File(draft ? "borrador" : "color"));
    // At 72 dpi one pixel is one PDF point, so Word coordinates index the image directly;
    // -singlefile writes png plus ".png" with no page number.
    RunTool("pdftoppm", {"-r", "72", "-png", "-singlefile", QString::fromStdString(pdf), png});
    const QImage image(png + ".png");
    ASSERT_FALSE(image.isNull());
    // Samples two pixels left of the word's box, at mid-height, where the cell's background shows.
    const QColor behind = image.pixelColor(int(mat->xMin) - 2, int((mat->yMin + mat->yMax) / 2));
    EXPECT_EQ(behind, draft ? QColor(Qt::white) : QColor(255, 255, 0)) << behind.name().toStdString();
  }
}

TEST_F(CombinedTimetablesPdfTest, APaperWithoutRoomForOneHourIsSaidAndNothingPreviews) {
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  bool previewShown = false;
  // A zero-delay timer runs at the next event processing. It records whether a modal preview is
  // open and closes it so that the test does not block.
  QTimer::singleShot(0, [&] {
    previewShown = QApplication::activeModalWidget() != nullptr;
    if (previewShown) QApplication::activeModalWidget()->close();
  });
  CellLayout& layout = print_.Layout->Layout;
  // The callback receives the layout entry and the selection. It switches colour off, narrows the
  // paper to 40 and returns true so that printing goes on.
  PrintCombinedTimetables(nullptr, print_, [](CellLayoutEntry& entry, PrintSelection& selection) {
    entry.Layout.InColour = 0;
    selection.PrintWidth = 40;
    return true;
  });
  // Runs the queued timer.
  QApplication::processEvents();
  platform::SetUserInterface(nullptr);
  EXPECT_FALSE(previewShown);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_NE(ui.Messages()[0].text.find("columna de horas"), std::string::npos) << ui.Messages()[0].text;
  EXPECT_EQ(layout.InColour, 1) << "the dialog's colour choice held for that print only";
  // Starting at -1 shows that the writer sets the page count to 0.
  int pages = -1;
  selection_.PrintWidth = 40;
  // The PDF writer refuses the same 40-wide paper on its own.
  EXPECT_FALSE(WriteCombinedTimetablesPdf(print_, selection_, folder_.File("nada.pdf"), &pages));
  EXPECT_EQ(pages, 0);
}

}  // namespace
}  // namespace report
