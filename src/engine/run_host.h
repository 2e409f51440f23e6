// What a generation run asks of the window it runs in. The run is single
// threaded: the search calls Poll at every feasibility test, and Poll is the
// only place where the host may change the run's state (CurrentRun().State:
// a stop or a skip asked for by the user or by a time limit), which every
// level of the search reads before each candidate cell. The other calls say
// what the host may show; they change nothing in the run.
//
// The host in use is installed like the user interface. Until one is
// installed a headless host serves: it never stops a run and shows nothing.
#pragma once

#include <string_view>

class RunHost {
 public:
  virtual ~RunHost() = default;

  // Lets pending requests in; may show CurrentRun().SearchMemoryUsed.
  virtual void Poll() {}

  // Memory ran out in the step the tag names ("EN RECURRE 2"); the run
  // gives the step up. Shows the low-memory message by default.
  virtual void OutOfMemory(std::string_view tag);

  // Rings were placed or removed: the progress grid is out of date.
  virtual void TimetableChanged() {}

  // Advanced generation has recorded its count-th combination.
  virtual void CombinationsFound(int /*count*/) {}
};

// The host in use.
RunHost& CurrentRunHost();

// Installs `host` (not owned); nullptr goes back to the headless one.
void SetRunHost(RunHost* host);
