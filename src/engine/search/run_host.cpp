#include "engine/search/run_host.h"

#include <chrono>

#include "engine/model/message_lookup.h"
#include "engine/search/change_view.h"
#include "engine/search/run_state.h"

namespace {

RunHost headlessHost;
RunHost* installedHost = nullptr;

}  // namespace

void RunHost::PollTests(int count) {
  for (int k = 0; k < count && CurrentRun().State == RunState::RunGoing; ++k) Poll();
}

void RunHost::OutOfMemory(std::string_view tag) { ShowLowMemory(tag); }

int RunHost::ChooseProposal() { return ShowChangeView(ChangeViewMode::Proposals); }

double RunHost::NowSeconds() {
  // Seconds since the first reading, plus one: the clock never reads 0,
  // which stands for "no failure moment".
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point start = Clock::now();
  return 1.0 + std::chrono::duration<double>(Clock::now() - start).count();
}

RunHost& CurrentRunHost() { return installedHost ? *installedHost : headlessHost; }

void SetRunHost(RunHost* host) { installedHost = host; }
