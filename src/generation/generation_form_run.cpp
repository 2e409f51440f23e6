// The generation window as the run's host: what the run shows in it and
// how the window lets the user act while the run is on the stack.
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "engine/search/generation_run.h"
#include "generation/generation_form.h"
#include "generation/progress_grid.h"
#include "generation/run_generation.h"
#include "generation/run_sounds.h"
#include "platform/qt/qt_text.h"
#include "storage/automatic_copy.h"

namespace {

// How long the window may go without processing events while a run goes
// on: short enough to feel immediate, long enough that the search is not
// slowed by the event loop.
constexpr qint64 kPumpMilliseconds = 20;

}  // namespace

void TFormGenerar::Poll() {
  // Closing the window keeps stopping the run, review passes included,
  // until the press returns.
  if (closeRequested_ && CurrentRun().State == RunState::RunGoing) StopRun();
  PumpEvents();
}

void TFormGenerar::PumpEvents() {
  if (pumpClock_.isValid() && pumpClock_.elapsed() < kPumpMilliseconds) return;
  pumpClock_.start();
  labMemDisp->setText(QString::number(CurrentRun().SearchMemoryUsed * 100));
  QCoreApplication::processEvents();
}

void TFormGenerar::TimetableChanged() {
  HubRunHost::TimetableChanged();
  grid_->update();
}

double TFormGenerar::NowSeconds() {
  // Never 0, which stands for no failure moment.
  return 1.0 + (totalClock_.isValid() ? totalClock_.elapsed() / 1000.0 : 0.0);
}

void TFormGenerar::ShowRunControls(RunControls controls) {
  BGenerar->setVisible(controls == RunControls::Start);
  BSalir->setVisible(controls == RunControls::Start || controls == RunControls::Finished);
  BParar->setVisible(controls == RunControls::Running || controls == RunControls::Reviewing);
  BSigSes->setVisible(controls == RunControls::Running);
}

void TFormGenerar::ShowRunProgress(int session) {
  const RunProgress progress = ComputeRunProgress(session);
  labTotSes->setText(QString::number(progress.Total));
  labActSes->setText(QString::number(progress.Current));
  labSinColSes->setText(QString::number(progress.Unplaced));
  labCombEncontradas->setText(QStringLiteral("0"));
  labTextoGen->setText(platform::ToQString(progress.Banner));
  PumpEvents();
}

void TFormGenerar::ShowSearchTry(const SearchTry& levels) {
  // The depth searched out of the power the run has (1 in the review passes,
  // whatever the slider says).
  labPot->setText(QStringLiteral("%1 / %2").arg(levels.Depth + 1).arg(CurrentRun().Parameters.Power));
  const auto yesNo = [&](bool on) { return levels.Advanced ? QString() : QString::fromLatin1(on ? "S" : "N"); };
  labPond->setText(yesNo(levels.Weighting));
  labAlter->setText(yesNo(levels.Alternation));
  labContig->setText(yesNo(levels.Contiguity));
  labPrefer->setText(yesNo(levels.Preferences));
  labProhib->setText(yesNo(levels.Prohibitions));
}

void TFormGenerar::RingFailed(int /*session*/, std::string_view banner) {
  PlayRunSound(RunSound::Failed);
  if (!banner.empty()) labTextoGen->setText(platform::ToQString(banner));
  // What a save now writes, the ring that failed among them.
  labSinColSes->setText(QString::number(CountUnplacedSessions()));
}

void TFormGenerar::RunStoppedByUser(std::string_view banner) {
  labTextoGen->setText(platform::ToQString(banner));
  labSinColSes->setText(QString::number(CountUnplacedSessions()));
  ShowClocks();
}

void TFormGenerar::RunFinished(int unplacedSessions) {
  PlayRunSound(RunSound::Finished);
  // Nothing is searched any more, and the run's time is what it took.
  labPot->clear();
  totalStopped_ = TotalClockSeconds();
  ShowClocks();
  labActSes->setText(QStringLiteral("0"));
  labMemDisp->setText(QStringLiteral("1048576"));
  labSinColSes->setText(QString::number(unplacedSessions));
  labTextoGen->setText(QStringLiteral(" \n* * *   F I N   * * * "));
  grid_->update();
  // The copy is a safety net: the user is still asked to save.
  (void)WriteAutomaticCopy();
}

void TFormGenerar::CombinationsFound(int count) { labCombEncontradas->setText(QString::number(count)); }

void TFormGenerar::SaveDataSet() { RunGenerationHooks().SaveDataSet(); }
