// Showing the report pages of a solution window: the synthetic "large"
// school (60 groups, 120 teachers) placed by a usual headless run, in the
// main window at 1280 x 800, offscreen. For "Colocadas" (every placed
// session) and "Prof. disp" (every teacher's free hours), the time from the
// click on the page's tab to the window painted (the table emptied and
// filled from the model, the titles, the first paint), and the refill
// alone; median and 90th percentile of repeated showings. Fixed seeds.
//   report-tabs-bench [--png FOLDER]   also writes the two pages as PNG files
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/synthetic_school.h"
#include "bench/usual_run.h"
#include "engine/model/timetable_model.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "shell/main_form.h"
#include "solution/solution_window.h"
#include "storage/data_module.h"
#include "storage/work_tables.h"

namespace {

constexpr int kRepeats = 15;

void Click(QTabWidget* pages, QWidget* page) {
  QTabBar* bar = pages->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
}

void Print(const char* what, const std::vector<double>& times) {
  const Figures figures = Summarise(times);
  std::printf("  %-44s median %7.1f ms   p90 %7.1f ms\n", what, figures.median, figures.p90);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const char* pngFolder = argc == 3 && std::strcmp(argv[1], "--png") == 0 ? argv[2] : nullptr;
  QApplication app(argc, argv);
  std::string folder = "/tmp/report-tabs-bench-XXXXXX";
  if (!::mkdtemp(folder.data())) return 1;
  ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  platform::SetStartFolder(folder);
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  int result = 0;
  {
    TDataMod data;
    SetSolutionWorkspaceFactory([](QWidget* owner) { return new TMarcoSoluc(owner); });
    std::unique_ptr<TMainForm> main = TMainForm::Start();
    if (!main->ModelAllocated() || !ResetWorkTables()) return 1;
    const SyntheticSchoolSummary school = GenerateSyntheticSchool(*SyntheticPreset("large"));
    if (!school.Error.empty()) {
      std::printf("the school could not be built: %s\n", school.Error.c_str());
      return 1;
    }
    if (!PlaceByUsualRun()) return 1;
    main->resize(1280, 800);
    main->show();
    static_cast<void>(QTest::qWaitForWindowExposed(main.get()));
    main->OpenSolutionWorkspace();
    auto* window = dynamic_cast<TMarcoSoluc*>(main->MarcoSoluc());
    if (!window) return 1;
    main->LayoutClick(main->Command("SBLayout3"));
    QApplication::processEvents();

    QTabWidget* pages = window->PageControl();
    QWidget* teacherPage = window->findChild<QWidget*>(QStringLiteral("TabProfe"));
    QWidget* placedPage = window->findChild<QWidget*>(QStringLiteral("TabColocadas"));
    QWidget* otherPage = window->findChild<QWidget*>(QStringLiteral("TabOtros"));
    window->PageControlOtros()->setCurrentWidget(window->findChild<QWidget*>(QStringLiteral("TabProfDisp")));

    struct Report {
      const char* name;
      QWidget* page;
      ReportTab tab;
    } reports[] = {{"Colocadas", placedPage, ReportTab::Colocadas}, {"Prof. disp", otherPage, ReportTab::ProfDisp}};
    std::printf("solution window over the synthetic \"large\" school: %d groups, %d teachers, %d session units\n",
                Model().GroupCount, Model().TeacherCount, school.SessionUnits);
    for (const Report& report : reports) {
      std::vector<double> shown, refilled;
      for (int n = 0; n < kRepeats; ++n) {
        Click(pages, teacherPage);
        static_cast<void>(window->grab());
        shown.push_back(Milliseconds([&] {
          Click(pages, report.page);
          static_cast<void>(window->grab());
        }));
        refilled.push_back(Milliseconds([&] { window->ReportTabShow(report.tab); }));
      }
      const int rows = ReportTable(report.tab)->RowCount();
      std::printf("%s: %d rows\n", report.name, rows);
      Print("tab clicked, table refilled, first paint", shown);
      Print("table refilled alone", refilled);
      if (rows == 0) result = 1;
      if (pngFolder) {
        main->grab().save(QString::fromLatin1(pngFolder) + "/report-" + QString::fromLatin1(report.name).remove(' ') +
                          ".png");
      }
    }
    main.reset();
    SetSolutionWorkspaceFactory({});
  }
  platform::SetUserInterface(nullptr);
  std::filesystem::remove_all(folder);
  return result;
}
