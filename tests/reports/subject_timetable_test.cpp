// The subject timetable: horarioasig.dbf as an independent dBase reader
// reads it back, the report over it (page, days, rows), and the dialog
// that asks for the subject from the list of subject names.
#include "reports/subject_timetable_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/engine_state.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "reports/pdf_words.h"
#include "reports/report_fonts.h"
#include "reports/report_preview.h"
#include "reports/report_renderer.h"
#include "reports/report_school.h"
#include "reports/rules/subject_timetable_report.h"
#include "shell/hosted_windows.h"
#include "storage/data_module.h"
#include "storage/work_tables.h"
#include "support/independent_reader.h"
#include "support/temp_folder.h"
#include "support/ui/ui_harness.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"

namespace report {
namespace {

using pdf_words::First;
using pdf_words::RunTool;
using pdf_words::Word;
using pdf_words::Words;

class SubjectTimetableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousStart_ = platform::StartFolder();
    platform::SetStartFolder(folder_.Path());
    school_ = report_school::MakeSchool();
    // Mathematics as every kind of line: Ana's two-hour block of 1A in R1
    // on Monday; her ring of 1B and 1C in R2 on Tuesday's third hour, where
    // Pepe also teaches it with a room and no group; Pepe with a group and
    // no room on Thursday; Luis alone on Wednesday.
    SessionRecord& luis = SessionAt(school_.luis, report_school::Cell(2, 2));
    luis.Group = luis.Room = NoEntry;
    SessionAt(school_.pepe, report_school::Cell(3, 1)).Room = NoEntry;
    SessionAt(school_.pepe, report_school::Cell(1, 3)).Group = NoEntry;
    for (SessionRecord* session : {&luis, &SessionAt(school_.pepe, report_school::Cell(3, 1)),
                                   &SessionAt(school_.pepe, report_school::Cell(1, 3))}) {
      session->SubjectName = school_.mat;
    }
  }
  void TearDown() override { platform::SetStartFolder(previousStart_); }

  // The teacher's session at the cell.
  SessionRecord& SessionAt(int teacher, int cell) {
    const int session = Occupant(GridOf(EntityTable::Teachers, teacher), cell);
    EXPECT_GE(session, 0) << "cell " << cell;
    return Model().Sessions[std::max(session, 0)];
  }

  std::string Table() const { return folder_.File(SubjectTimetableTable); }

  report_school::School school_{};
  TempFolder folder_;
  std::string previousStart_;
};

TEST_F(SubjectTimetableTest, TheTableHoldsALinePerSessionInTheRowAndDayItStarts) {
  EXPECT_EQ(WriteSubjectTimetable(Table(), school_.mat), 3) << "Tuesday's third hour";
  const std::string dump = DumpWithDbfread(Table());
  const std::string fields =
      "F N N 6 0\nF Hora C 30 0\nF Dia1 M 10 0\nF Dia2 M 10 0\nF Dia3 M 10 0\nF Dia4 M 10 0\nF Dia5 M 10 0\n"
      "F Dia6 M 10 0\nF Dia7 M 10 0\n";
  ASSERT_EQ(dump.substr(0, fields.size()), fields) << dump;
  const auto row = [&](int n) {
    const std::string start = "R " + std::to_string(n) + " | ";
    const std::size_t at = dump.find(start);
    return at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
  };
  // An empty memo is no memo at all.
  EXPECT_EQ(row(0), "R 0 | '1' | 'Ana Ruiz (1A-R1)\\r\\n' | None | None | 'Pepe Sanz (1B)\\r\\n' | None | None | None");
  EXPECT_EQ(row(2), "R 2 | '2' | 'Ana Ruiz (1A-R1)\\r\\n' | None | 'Luis Gil\\r\\n' | None | None | None | None");
  EXPECT_EQ(row(4), "R 4 | '3' | None | 'Ana Ruiz (1B-R2)\\r\\nAna Ruiz (1C-R2)\\r\\nPepe Sanz (R2)\\r\\n' | None | "
                    "None | None | None | None");
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 9 + 6 + 1) << "a row per hour: 0, 2, ... 10";

  // A session starting on the half hour has a row only in half-hour mode.
  SessionAt(school_.pepe, report_school::Cell(3, 1)).PlacedCell = report_school::Cell(3, 1) + 1;
  WriteSubjectTimetable(Table(), school_.mat);
  EXPECT_EQ(DumpWithDbfread(Table()).find("Pepe Sanz (1B)"), std::string::npos);
  Model().Parameters.HalfHourMode = 1;
  WriteSubjectTimetable(Table(), school_.mat);
  const std::string halves = DumpWithDbfread(Table());
  EXPECT_EQ(std::count(halves.begin(), halves.end(), '\n'), 9 + 12 + 1) << halves;
  EXPECT_NE(halves.find("R 1 | "), std::string::npos);
  EXPECT_NE(halves.find("'Pepe Sanz (1B)\\r\\n'"), std::string::npos);
}

TEST_F(SubjectTimetableTest, ThePrintIsALandscapeWeekOfEveryDay) {
  Model().Parameters.DaysPerWeek = 6;
  Model().UpdateDayBands();
  // Luis's class on Saturday's first hour.
  SessionAt(school_.luis, report_school::Cell(2, 2)).PlacedCell = report_school::Cell(5, 1);
  ASSERT_EQ(WriteSubjectTimetable(Table(), school_.mat), 3);
  SubjectTimetableJob job;
  job.TablePath = Table();
  job.SubjectTitle = "Matem\xE1ticas";
  job.CentreName = "IES Prueba";
  job.PrintedAt = "01/03/2024 09:30";
  QtTextMeasurer measurer;
  const ReportDocument document = BuildSubjectTimetable(job, measurer);
  ASSERT_EQ(document.Pages.size(), 1u);
  const std::string pdf = folder_.File("asignatura.pdf");
  ASSERT_TRUE(WritePdf(document, pdf));
  const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
  // 841.89 x 595.28 points, rounded by some versions of the tool.
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12](\\.89)? x 595(\\.28)? pts"))) << info.toStdString();

  const QString text = RunTool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
  for (const char* expected : {"01/03/2024 09:30", "ZedavOzi V14", "HORARIO - Matem\xC3\xA1ticas", "IES Prueba"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  }
  const std::vector<Word> words = Words(pdf).front();
  const std::optional<Word> friday = First(words, platform::ToQString(DayNames[4]));
  const std::optional<Word> saturday = First(words, platform::ToQString(DayNames[5]));
  const std::optional<Word> luis = First(words, "Luis");
  ASSERT_TRUE(friday && saturday && luis);
  EXPECT_GT(luis->xMin, saturday->xMin - 3) << "under the sixth day";
  EXPECT_GT(saturday->xMin, friday->xMax);
  // The three lines of the fullest cell, one under the other in its row.
  std::vector<double> tops;
  for (const Word& w : words) {
    if (w.text == "Ana" || w.text == "Pepe") tops.push_back(w.yMin);
  }
  EXPECT_GE(tops.size(), 4u);
}

TEST_F(SubjectTimetableTest, ASubjectWithoutPlacedSessionsPrintsRowsOneLineHigh) {
  const int chemistry = AddSubjectName("QUI");
  EXPECT_EQ(WriteSubjectTimetable(Table(), chemistry), 0);
  SubjectTimetableJob job;
  job.TablePath = Table();
  layout_fixture::FixedMeasurer measurer;
  TFormHorarioPorAsig form(job, measurer);
  form.FormCreate();
  EXPECT_EQ(form.RowLines(), 1);
  const ReportDocument document = BuildSubjectTimetable(job, measurer);
  ASSERT_EQ(document.Pages.size(), 1u);
  // The hour column's frames, one per row: the leftmost.
  double left = 1e9;
  for (const ReportItem& item : document.Pages[0].Items) {
    if (item.Frame == FrameAll && !item.Opaque) left = std::min(left, item.Box.Left);
  }
  int rows = 0;
  for (const ReportItem& item : document.Pages[0].Items) {
    if (item.Frame != FrameAll || item.Opaque || item.Box.Left != left) continue;
    ++rows;
    EXPECT_GE(item.Box.Height, 13);
    EXPECT_LT(item.Box.Height, 26);
  }
  EXPECT_EQ(rows, 6);
}

// Seventy classes of the subject in one cell make every row taller than a
// page: each row still prints whole, drawn smaller, with every line.
TEST_F(SubjectTimetableTest, ARowTallerThanThePageIsShrunkToItAndLosesNoLine) {
  TimetableModel& model = Model();
  const SessionRecord luis = SessionAt(school_.luis, report_school::Cell(2, 2));
  constexpr int kCrowd = 70;
  for (int i = 0; i < kCrowd; ++i) {
    const int index = ++model.LastSessionIndex;
    SessionRecord& copy = model.Sessions[index] = luis;
    copy.NextInRing = index;
    copy.PlacedCell = report_school::Cell(4, 6);
  }
  ASSERT_EQ(WriteSubjectTimetable(Table(), school_.mat), kCrowd);
  SubjectTimetableJob job;
  job.TablePath = Table();
  layout_fixture::FixedMeasurer measurer;
  const ReportDocument document = BuildSubjectTimetable(job, measurer);
  ASSERT_EQ(document.Pages.size(), 6u) << "a row per page";

  const double bottom = MillimetresToPixels(210 - 10);
  double lowest = 0;
  int fullCells = 0;
  for (const ReportPage& page : document.Pages) {
    // The last day's heading, the rightmost grey cell of the header.
    const ReportItem* friday = nullptr;
    for (const ReportItem& item : page.Items) {
      if (item.Opaque && (!friday || item.Box.Left > friday->Box.Left)) friday = &item;
    }
    ASSERT_NE(friday, nullptr);
    for (const ReportItem& item : page.Items) {
      lowest = std::max(lowest, item.Box.Top + item.Box.Height);
      if (std::count(item.Text.begin(), item.Text.end(), '\n') == kCrowd - 1) {
        ++fullCells;
        EXPECT_LT(item.Scale, 1);
        EXPECT_GT(item.Box.Left, friday->Box.Left) << "under its day";
        EXPECT_LT(item.Box.Left + item.Box.Width, friday->Box.Left + friday->Box.Width);
      }
    }
  }
  // A frame reaches one pixel past its row, the line it shares with the next.
  EXPECT_LE(lowest, bottom + 1) << "nothing below the bottom margin";
  EXPECT_EQ(fullCells, 1) << "Friday's last hour";
}

// The dialog over the subject names: the search list, OK with a subject
// previews its timetable; an empty or unknown abbreviation previews
// nothing and says so.
TEST_F(SubjectTimetableTest, TheDialogPrintsTheSubjectChosenFromTheList) {
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  auto data = std::make_unique<TDataMod>();
  ASSERT_TRUE(ResetWorkTables());
  {
    dbase::Table names;
    names.SetDatabaseName(DatabaseRozedu);
    names.SetTableName("NomAsg.dbf");
    names.Open();
    for (const auto& [abbrev, name] : {std::pair{"LEN", "Lengua"}, std::pair{"MAT", "Matematicas"}}) {
      names.Append();
      names.SetText("ABREV", abbrev);
      names.SetText("NOMBRE", name);
      names.Post();
    }
  }
  data->TablaNomAsgList.Open();
  SetReportClock([] { return QDateTime(QDate(2024, 3, 1), QTime(9, 30)); });
  InstallSubjectTimetableCommand();
  const WindowLauncher* launcher = FindWindowLauncher("TFormSelecAsig");
  ASSERT_NE(launcher, nullptr);

  std::vector<std::string> previewed;
  WhenShown<QPrintPreviewDialog> previews([&](QPrintPreviewDialog& dialog) {
    if (auto* preview = dynamic_cast<ReportPreview*>(&dialog)) {
      for (const std::string& text : PageTexts(preview->Document().Pages.at(0))) previewed.push_back(text);
    }
    dialog.reject();
  });
  const auto answer = [&](std::function<void(TFormSelecAsig&)> act) {
    return WhenShown<TFormSelecAsig>([act](TFormSelecAsig& dialog) {
      act(dialog);
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
    });
  };

  // The list: "Nombres de asignaturas" with the abbreviations and names;
  // MAT chosen by typing in its search box.
  QString caption;
  {
    WhenShown<LookupDialog> list([&](LookupDialog& dialog) {
      caption = dialog.windowTitle();
      QTest::keyClicks(dialog.SearchEdit(), "MA");
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BAceptar"), Qt::LeftButton);
    });
    auto selection = answer([](TFormSelecAsig& dialog) {
      EXPECT_EQ(dialog.windowTitle().toStdString(), "Imprimir horario de asignatura");
      QTest::keyClick(dialog.wwDBLookupComboDlgNomAsg(), Qt::Key_F4);
      EXPECT_EQ(dialog.wwDBLookupComboDlgNomAsg()->text(), "MAT");
    });
    (*launcher)(nullptr, 0);
    ASSERT_EQ(selection.Count(), 1);
    ASSERT_EQ(list.Count(), 1);
  }
  EXPECT_EQ(caption.toStdString(), "Nombres de asignaturas");
  ASSERT_EQ(previews.Count(), 1);
  EXPECT_NE(std::find(previewed.begin(), previewed.end(), "01/03/2024 09:30"), previewed.end());
  EXPECT_NE(std::find(previewed.begin(), previewed.end(), "Ana Ruiz (1A-R1)"), previewed.end());
  EXPECT_TRUE(platform::FileExists(Table()));

  // No subject, or one the data set lacks: nothing printed, said as every
  // print says it, and the dialog stays with the subject's box taking the
  // keys typed next (they must not reach the window below); then the user
  // chooses again, or cancels.
  for (const char* typed : {"", "XYZ"}) {
    SCOPED_TRACE(typed);
    bool stayed = false;
    QString retyped;
    auto selection = WhenShown<TFormSelecAsig>([&](TFormSelecAsig& dialog) {
      dialog.wwDBLookupComboDlgNomAsg()->setText(typed);
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
      stayed = dialog.isVisible() && QApplication::focusWidget() == dialog.wwDBLookupComboDlgNomAsg();
      if (!stayed) return;
      QTest::keyClicks(QApplication::focusWidget(), "ZZZ");
      retyped = dialog.wwDBLookupComboDlgNomAsg()->text();
      if (*typed) {
        QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BCancel"), Qt::LeftButton);
      } else {
        dialog.wwDBLookupComboDlgNomAsg()->setText(QStringLiteral("LEN"));
        QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
      }
    });
    (*launcher)(nullptr, 0);
    EXPECT_EQ(selection.Count(), 1);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(retyped, "ZZZ") << "the keys replace what was chosen";
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "Horario por asignatura: no hay nada que imprimir.");
    ui.Clear();
  }
  EXPECT_EQ(previews.Count(), 2) << "nothing for an empty or unknown subject; LEN chosen after";

  SetWindowLauncher("TFormSelecAsig", {});
  SetReportClock({});
  data.reset();
  platform::SetUserInterface(nullptr);
}

}  // namespace
}  // namespace report
