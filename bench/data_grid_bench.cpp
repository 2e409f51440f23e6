// The data grid over a subject-lines table of 10,000 lines, offscreen: the
// table opened and shown, scrolled through page by page, ordered by three
// columns through their titles, moved through row by row with the keyboard,
// and a post through another cursor reflected. Fixed seed; prints the
// milliseconds of each phase (every figure includes painting the rows on
// screen).
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "platform/dbase_table.h"
#include "storage/work_tables.h"
#include "widgets/data_grid.h"

namespace {

constexpr int kLines = 10000;

// The columns of the subject-lines tab.
std::vector<DataGridColumn> LineColumns() {
  std::vector<DataGridColumn> columns;
  for (const char* field : {"N", "ASIG", "GRUP", "PROF", "AULA0", "ACTIV", "EDIFICIO", "NALUM", "NHORAS", "SESI", "TIPO",
                            "NCON", "SESICON", "NCONFLEX", "NIVELCON"}) {
    columns.emplace_back(field);
  }
  columns[0].ReadOnly = true;
  return columns;
}

// Paints the grid as the screen would (titles, indicator and the rows on
// screen) into a pixmap, adding the time to `total`.
double paintTotal = 0;
int paints = 0;
void Paint(DataGrid& grid) {
  const auto start = std::chrono::steady_clock::now();
  const QPixmap pixmap = grid.grab();
  paintTotal += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  paints += pixmap.width() > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  std::string folder = (std::filesystem::temp_directory_path() / "data-grid-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return 1;
  std::mt19937 random(4321);
  int result = 0;
  try {
    CreateWorkTable(*FindWorkTable("Asig"), folder);
    const std::string path = WorkTablePath(*FindWorkTable("Asig"), folder);
    dbase::Table lines("TablaAsig"), other("TablaAsigEstruct");
    for (dbase::Table* table : {&lines, &other}) {
      table->SetTableName(path);
      table->SetIndexName("N");
    }
    other.Open();
    other.DisableControls();
    for (int i = 1; i <= kLines; ++i) {
      other.Append();
      other.SetNumber("N", i);
      other.SetNumber("ID", i - 1);
      other.SetText("ASIG", Code(random, "A", 400));
      other.SetText("GRUP", Code(random, "G", 300));
      other.SetText("PROF", Code(random, "P", 250));
      other.SetText("AULA0", Code(random, "R", 120));
      other.SetText("NHORAS", std::to_string(1 + random() % 5));
      other.SetText("SESI", "11111");
      other.SetNumber("GRUPN", static_cast<double>(random() % 300));
      other.Post();
    }
    other.EnableControls();

    DataGrid grid;
    grid.resize(1200, 700);
    Stopwatch watch;
    lines.Open();
    grid.SetColumns(LineColumns());
    grid.SetTable(&lines);
    grid.show();
    const double open = watch.Lap();
    Paint(grid);
    const double openPaint = watch.Lap();

    // Page by page to the end, each page painted.
    QScrollBar* bar = grid.verticalScrollBar();
    int pages = 0;
    double slowestPage = 0;
    watch.Lap();
    paintTotal = 0;
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
      Stopwatch page;
      bar->setValue(value);
      Paint(grid);
      slowestPage = std::max(slowestPage, page.Lap());
      ++pages;
    }
    const double scroll = watch.Lap();
    const double scrollPaint = paintTotal;

    // Ordered through a title click: a text, a number and back to N.
    std::string sortField;
    grid.OnTitleButtonClick = [&](const std::string& field) {
      if (grid.OrderByField(field)) sortField = field;
    };
    // The click's own time, then painting the rows now on screen.
    const auto clickTitle = [&](const char* field) {
      QHeaderView* titles = grid.horizontalHeader();
      const int section = grid.GridModel()->ColumnOfField(field);
      Stopwatch click;
      QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(section) + 4, 4));
      const double ms = click.Lap();
      Paint(grid);
      return std::pair(ms, click.Lap());
    };
    lines.Last();
    const auto sortText = clickTitle("PROF");
    const auto sortNumber = clickTitle("GRUPN");
    const auto sortBack = clickTitle("N");
    const bool sorted = sortField == "N" && grid.GridModel()->BookmarkAt(grid.currentIndex().row()) == lines.GetBookmark();

    // Down through 2,000 rows with the keyboard, each move painted.
    grid.setFocus();
    lines.First();
    paintTotal = 0;
    watch.Lap();
    for (int i = 0; i < 2000; ++i) {
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
      QApplication::sendEvent(&grid, &down);
      Paint(grid);
    }
    const double keyPaint = paintTotal;
    const double keyMoves = watch.Lap() - keyPaint;

    // One post through the other cursor, seen at once.
    if (!other.FindKey(5000)) throw std::runtime_error("line 5000 not found");
    other.Edit();
    other.SetText("ASIG", "CAMBIADA");
    other.SetNumber("N", 0);
    other.Post();
    const double post = watch.Lap();
    const bool posted = grid.GridModel()->Text(0, 1) == "CAMBIADA";

    // 1,000 edits in place through the other cursor, each one heard by the
    // grid at once (its table's controls stay enabled).
    other.First();
    watch.Lap();
    for (int i = 0; i < 1000; ++i) {
      other.Edit();
      other.SetText("NALUM", std::to_string(i));
      other.Post();
      other.Next();
    }
    const double edits = watch.Lap();

    std::printf("data grid over %d subject lines (%d columns, %dx%d, offscreen; painting is a grab of the whole grid)\n",
                kLines, static_cast<int>(LineColumns().size()), grid.width(), grid.height());
    std::printf("                                   work       painting\n");
    std::printf("  open and show:                 %8.2f ms  %8.2f ms\n", open, openPaint);
    std::printf("  scroll through, %4d pages:     %8.2f ms in all, slowest page %.2f ms\n", pages, scroll, slowestPage);
    std::printf("                                 %8.2f ms  %8.2f ms a page\n", (scroll - scrollPaint) / pages, scrollPaint / pages);
    std::printf("  order by PROF (title click):   %8.2f ms  %8.2f ms\n", sortText.first, sortText.second);
    std::printf("  order by GRUPN (title click):  %8.2f ms  %8.2f ms\n", sortNumber.first, sortNumber.second);
    std::printf("  order by N again:              %8.2f ms  %8.2f ms\n", sortBack.first, sortBack.second);
    std::printf("  one row down by keyboard:      %8.3f ms  %8.2f ms (mean of 2,000)\n", keyMoves / 2000, keyPaint / 2000);
    std::printf("  a post through another cursor: %8.2f ms (the row moves to the top)\n", post);
    std::printf("  1,000 edits in place elsewhere:%8.2f ms (%.1f us each, each heard by the grid)\n", edits, edits);
    std::printf("  checks: current row kept on its record after the orders: %s; the post shown: %s\n",
                sorted ? "yes" : "NO", posted ? "yes" : "NO");
    result = sorted && posted ? 0 : 1;
    grid.SetTable(nullptr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "data-grid-bench: %s\n", error.what());
    result = 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return result;
}
