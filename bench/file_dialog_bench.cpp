// The open dialog over a folder of 20,000 data files, offscreen: the time
// from the dialog's making to it shown, to its list whole, the longest the
// user waits meanwhile, a scroll to the list's end, and the process's
// resident memory before the dialog, with it open and after it is closed.
//   file-dialog-bench [COUNT]
#include <QApplication>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_timing.h"
#include "widgets/file_dialog.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  QApplication app(argc, argv);
  std::string base = "/tmp/file-dialog-bench-XXXXXX";
  if (!::mkdtemp(base.data())) return 1;
  const std::string folder = base + "/grande", small = base + "/pequena";
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory(small);
  std::ofstream(small + "/horario.DAT") << "x";
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/horario_%05d.DAT", i);
    std::ofstream(folder + name) << "x";
  }
  FileDialog::Options options;
  options.Title = QStringLiteral("Abrir horario");
  options.Folder = folder;
  options.FilterText = QStringLiteral("Archivos de datos");
  options.Pattern = "*.dat";
  options.DefaultExtension = "dat";

  // A dialog over a small folder made and closed first, so that what Qt
  // keeps for the whole process (styles, fonts, the types of files) is not
  // counted.
  {
    options.Folder = small;
    FileDialog warm(nullptr, options);
    warm.show();
    QApplication::processEvents();
    options.Folder = folder;
  }
  const double before = ResidentMiB();
  Stopwatch watch;
  auto dialog = std::make_unique<FileDialog>(nullptr, options);
  dialog->show();
  const double made = watch.Lap();
  // The longest the dialog keeps the user waiting while it lists: the
  // longest time between two turns of the event loop.
  double pause = 0;
  Stopwatch turns;
  QEventLoop loop;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    pause = std::max(pause, turns.Lap());
    if (!dialog->Listing()) loop.quit();
  });
  probe.start(0);
  loop.exec();
  probe.stop();
  const double listed_ms = made + watch.Lap();
  const double shown = listed_ms;
  const long long listed = dialog->ListedNames().size();
  QTreeView* list = dialog->FileList();
  QScrollBar* bar = list->verticalScrollBar();
  for (int step = 0; step < 20; ++step) {
    bar->setValue(bar->maximum() * (step + 1) / 20);
    list->viewport()->repaint();
  }
  const double scrolled = watch.Lap();
  const double open = ResidentMiB();
  dialog.reset();
  QApplication::processEvents();
  const double after = ResidentMiB();
  std::printf("file dialog over %d files: %lld listed\n", count, listed);
  std::printf("  made and shown   %10.1f ms\n", made);
  std::printf("  listed whole     %10.1f ms, the user kept waiting %.1f ms at most while it lists\n", shown, pause);
  std::printf("  scrolled to end  %10.1f ms\n", scrolled);
  std::printf("  resident memory  %10.1f MiB before, %.1f MiB open (+%.1f), %.1f MiB closed (+%.1f)\n", before, open,
              open - before, after, after - before);
  std::filesystem::remove_all(base);
  return listed == count ? 0 : 1;
}
