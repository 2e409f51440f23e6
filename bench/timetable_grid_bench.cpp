// Painting the timetable grid of a solution window: one full screen
// (1280 x 800) of the all-teachers view of the synthetic "large" school
// (60 groups, 120 teachers) placed by a usual headless run, then the same
// view scrolled by one page at a time through all its rows and columns.
// Each figure is the time to paint every cell of the screen, as a repaint
// of the whole window does, onto an image (median and 90th percentile of
// many repeats); a frame is 16 ms.
//
//   timetable-grid-bench [--png FOLDER] [FILE.DAT]
//
// With a data-set file, its own timetable is shown instead of the
// synthetic school's. --png also writes each of the six views of the first
// teacher, group and room to FOLDER/<view>.png, for a person to look at.
// Fixed seeds: the same school and timetable on every run.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/synthetic_school.h"
#include "bench/usual_run.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "platform/user_interface.h"
#include "solution/rules/entity_rows.h"
#include "solution/rules/grid_modes.h"
#include "solution/timetable_grid.h"
#include "storage/data_set_file.h"
#include "storage/settings_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The synthetic "large" school placed as a usual run places it.
bool PlaceLargeSchool() {
  const SyntheticSchoolSummary school = GenerateSyntheticSchool(*SyntheticPreset("large"));
  if (!school.Error.empty()) {
    std::printf("the school could not be built: %s\n", school.Error.c_str());
    return false;
  }
  return PlaceByUsualRun();
}

// A grid of the view at the size of a screen.
void ShowView(TimetableGrid& grid, int mode) {
  const GridModeView view = *ViewOfGridMode(mode);
  if (view.AllEntities) {
    grid.SetEntityRows(EntityRowsInModelOrder(view.Table));
  } else {
    const std::vector<int32_t> rows = EntityRowsInModelOrder(view.Table);
    grid.SetCurrentEntity(rows.empty() ? 0 : rows.front());
  }
  grid.ConfigurarRejilla(mode, CellLayouts[view.Layout]);
}

double PaintScreen(TimetableGrid& grid, QImage& image) {
  QPainter painter(&image);
  const Clock::time_point start = Clock::now();
  grid.PaintCells(painter, image.rect());
  return Milliseconds(start, Clock::now());
}

void WriteViews(const QString& folder) {
  QDir().mkpath(folder);
  const char* const names[] = {"", "teacher", "group", "room", "all-teachers", "all-groups", "all-rooms"};
  for (int mode = SingleTeacherMode; mode <= AllRoomsMode; ++mode) {
    TimetableGrid grid;
    grid.resize(1280, 800);
    grid.show();
    ShowView(grid, mode);
    QApplication::processEvents();
    const QString path = folder + "/" + names[mode] + ".png";
    if (!grid.grab().save(path)) std::printf("could not write %s\n", qPrintable(path));
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  ui.SetDefaultAnswer(platform::MessageAnswer::No);

  QString pngFolder;
  std::string dataFile;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--png" && i + 1 < argc) {
      pngFolder = QString::fromLocal8Bit(argv[++i]);
    } else {
      dataFile = argument;
    }
  }

  SetDefaultSettings();
  TimetableModel& model = Model();
  if (!model.Allocated() && !model.AllocateModel()) {
    std::printf("out of memory\n");
    return 1;
  }
  if (dataFile.empty()) {
    if (!PlaceLargeSchool()) return 1;
  } else if (!ReadDataSetFile(dataFile)) {
    std::printf("%s could not be read\n", dataFile.c_str());
    return 1;
  }
  // The layouts show the whole week of the school.
  for (int i = 0; i < CellLayoutCount; ++i) CellLayouts[i].Layout.LastHour = model.Parameters.HoursPerDay;
  if (!pngFolder.isEmpty()) WriteViews(pngFolder);

  TimetableGrid grid;
  grid.resize(1280, 800);
  grid.show();
  ShowView(grid, AllTeachersMode);
  QApplication::processEvents();
  const DrawGridGeometry& geometry = grid.Geometry();
  QImage image(grid.viewport()->size(), QImage::Format_RGB32);
  std::printf("all-teachers view: %d teachers x %d hours of the week; %d x %d cells on a screen of %d x %d\n",
              geometry.RowCount() - 1, geometry.ColumnCount() - 1, geometry.VisibleColCount(),
              geometry.VisibleRowCount(), image.width(), image.height());

  constexpr int kRepeats = 200;
  PaintScreen(grid, image);  // fonts and glyphs made once
  std::vector<double> full;
  for (int n = 0; n < kRepeats; ++n) full.push_back(PaintScreen(grid, image));

  // One page down at a time, then one page right, over the whole grid.
  std::vector<double> paged;
  while (static_cast<int>(paged.size()) < kRepeats) {
    const int left = geometry.LeftCol();
    const int top = geometry.TopRow();
    const Clock::time_point start = Clock::now();
    if (top < geometry.MaxTopRow()) {
      grid.verticalScrollBar()->setValue(top + geometry.VisibleRowCount());
    } else {
      grid.SetTopLeft(left < geometry.MaxLeftCol() ? left + geometry.VisibleColCount() : geometry.FixedColumns(),
                      geometry.FixedRows());
    }
    QPainter painter(&image);
    grid.PaintCells(painter, image.rect());
    paged.push_back(Milliseconds(start, Clock::now()));
  }

  const Figures screen = Summarise(full);
  const Figures page = Summarise(paged);
  std::printf("paint one screen: median %.2f ms, 90th percentile %.2f ms\n", screen.median, screen.p90);
  std::printf("scroll one page and paint it: median %.2f ms, 90th percentile %.2f ms\n", page.median, page.p90);
  return 0;
}
