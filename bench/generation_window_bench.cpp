// A whole "PonerTodas" run inside the generation window, offscreen, with the
// conditions and seed of zedavozi-bench --generate, so that the two times
// compare: the window's cost is its event pump, its labels and its
// progress picture. "&Generar" is pressed again at once after each failed
// ring, as the headless run goes on at once. Prints the result, the time
// and the longest time the window went without processing events (what a
// user would feel as a freeze).
//   generation-window-bench FILE.DAT [--seed N] [--grab DIR]
// --grab writes the window during the run and after it as PNG files.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/timetable_validator.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/search/generation_run.h"
#include "engine/search/timetable_cost.h"
#include "generation/generation_form.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "shell/application.h"
#include "storage/data_module.h"
#include "storage/data_set_file.h"
#include "storage/settings_file.h"

namespace {

// The window, grabbing itself once while the run goes on.
class BenchWindow : public TFormGenerar {
 public:
  void Poll() override {
    if (!grabPath.empty() && !grabbed && clock.elapsed() > 250) {
      grabbed = true;
      grab().save(QString::fromStdString(grabPath));
    }
    TFormGenerar::Poll();
  }
  std::string grabPath;
  bool grabbed = false;
  QElapsedTimer clock;
};

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  std::string grabFolder;
  uint32_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--seed" && i + 1 < argc) {
      seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (argument == "--grab" && i + 1 < argc) {
      grabFolder = argv[++i];
    } else if (file.empty() && argument.rfind("--", 0) != 0) {
      file = argument;
    } else {
      file.clear();
      break;
    }
  }
  if (file.empty()) {
    std::fprintf(stderr, "usage: generation-window-bench FILE.DAT [--seed N] [--grab DIR]\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PrepareEnvironment();
  QApplication app(argc, argv);
  QTemporaryDir start;
  if (!start.isValid()) return 1;
  platform::SetStartFolder(start.path().toStdString());
  platform::ScriptedUserInterface ui;
  ui.SetDefaultAnswer(platform::MessageAnswer::No);
  platform::SetUserInterface(&ui);
  TDataMod dataModule;
  SetDefaultSettings();
  TimetableModel& model = Model();
  if (!model.AllocateModel() || !ReadDataSetFile(file)) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return 1;
  }
  model.DataModified = false;

  // The conditions of zedavozi-bench --generate.
  GenerationParameters& p = CurrentRun().Parameters;
  p.WeightingStart = 1;
  p.AlternationStart = 2;
  p.ContiguityStart = 2;
  p.PreferenceStart = 1;
  InjectRandomSeed(seed);
  if (!OpenGenerationRun(PonerTodas)) return 1;
  auto window = CreateForm<BenchWindow>();
  if (!grabFolder.empty()) window->grabPath = grabFolder + "/generation-running.png";
  window->FormCreate();
  window->show();

  // The longest stretch without the event loop running.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer ticker;
  ticker.setInterval(2);
  QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });

  QPushButton* generar = window->findChild<QPushButton*>(QStringLiteral("BGenerar"));
  window->clock.start();
  sinceTick.start();
  ticker.start();
  int presses = 0;
  while (!generar->isHidden() && window->isVisible() && presses <= model.LastSessionIndex + 1) {
    generar->click();
    ++presses;
  }
  const qint64 runMs = window->clock.elapsed();
  ticker.stop();
  if (!grabFolder.empty()) window->grab().save(QString::fromStdString(grabFolder + "/generation-finished.png"));

  int sessions = 0;
  int placed = 0;
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (!IsRealSession(s)) continue;
    ++sessions;
    placed += s.PlacedCell != NotPlaced;
  }
  ComputeTimetableCost();
  const TimetableValidation validation = ValidateTimetable();
  std::printf("sessions %d\n", sessions);
  std::printf("placed sessions %d\n", placed);
  std::printf("presses of Generar %d\n", presses);
  std::printf("cost %.0f\n", double(model.Combinations[CostStatisticsSlot].TotalValue));
  std::printf("window run ms %lld\n", static_cast<long long>(runMs));
  std::printf("longest ms without events %lld\n", static_cast<long long>(longestGap));
  std::printf("valid %s\n", validation.Valid ? "yes" : "no");
  window->reject();
  window.reset();
  platform::SetUserInterface(nullptr);
  return validation.Valid ? 0 : 1;
}
