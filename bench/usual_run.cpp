/*
 * Places the current model's sessions by one headless "PonerTodas" run through a local host with
 * the usual conditions and reports whether it finished.
 */
#include "bench/usual_run.h"

#include <cstdio>

#include "bench/headless_generation.h"
#include "engine/model/engine_state.h"
#include "engine/search/generation_run.h"
#include "engine/search/run_host.h"
#include "engine/search/run_state.h"

bool PlaceByUsualRun() {
  HeadlessRunHost host;
  host.Settings = ConditionSettings(RunConditions::Usual, GenerationParameters{}.Power, false);
  host.TestsPerRing = 20000;
  SetRunHost(&host);
  InjectRandomSeed(1);
  const RunOutcome outcome = RunHeadlessGeneration(PonerTodas);
  // The host is a local, so it is unregistered before this function returns.
  SetRunHost(nullptr);
  if (outcome != RunOutcome::Finished) {
    std::printf("the school could not be placed\n");
    return false;
  }
  return true;
}
