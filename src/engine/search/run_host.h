// What a generation run asks of the window it runs in. The run is single
// threaded: the search calls Poll at every feasibility test, and Poll is the
// only place where the host may change the run's state (CurrentRun().State:
// a stop or a skip asked for by the user or by a time limit, through
// StopRun and SkipSession of generation_run.h), which every level of the
// search reads before each candidate cell. The other calls say what the
// host may show or do between two steps of the run; they change nothing in
// the run's state.
//
// The host in use is installed like the user interface. Until one is
// installed a headless host serves: it never stops a run, shows nothing and
// keeps the run's parameters as they are.
#pragma once

#include <string_view>

// Which run buttons the window offers.
enum class RunControls {
  Start,      // "&Generar" and "&Salir": before a run, and after a stop
  Running,    // "&Parar" and "S&altar Sesión"
  Reviewing,  // "&Parar" only
  Finished,   // "&Salir" only
};

// The levels of one try of the relaxation schedule, for the window's labels.
struct SearchTry {
  int Depth = 0;          // searched at this depth (shown as Depth + 1)
  bool Advanced = false;  // advanced generation: no levels to show
  bool Weighting = false;
  bool Alternation = false;
  bool Contiguity = false;
  bool Preferences = false;
  bool Prohibitions = false;
};

class RunHost {
 public:
  virtual ~RunHost() = default;

  // Lets pending requests in; may show CurrentRun().SearchMemoryUsed.
  virtual void Poll() {}

  // Poll for each of `count` tests made at once (a search level whose every
  // cell the hard rules refuse), one after the other while the run goes on.
  virtual void PollTests(int count);

  // Memory ran out in the step the tag names ("EN RECURRE 2"); the run
  // gives the step up. Shows the low-memory message by default.
  virtual void OutOfMemory(std::string_view tag);

  // Rings were placed or removed: the progress grid is out of date.
  virtual void TimetableChanged() {}

  // Advanced generation has recorded its count-th combination.
  virtual void CombinationsFound(int /*count*/) {}

  // Reads the window's controls into CurrentRun().Parameters and Weights
  // (ReadGenerationParameters of run_state.h); called before every ring.
  virtual void ReadGenerationParameters() {}

  // The run's clock in seconds, positive once the run window is open; the
  // failure moment and the ring's time limit are measured on it.
  virtual double NowSeconds();

  virtual void ShowRunControls(RunControls /*controls*/) {}

  // The counters and the banner of the ring at the session
  // (ComputeRunProgress of generation_run.h).
  virtual void ShowRunProgress(int /*session*/) {}

  virtual void ShowSearchTry(const SearchTry& /*levels*/) {}

  // A ring found no place (or could not be moved): the failure sound, and
  // outside a review pass the banner (empty in a review pass).
  virtual void RingFailed(int /*session*/, std::string_view /*banner*/) {}

  // The user stopped the run: the banner that says so.
  virtual void RunStoppedByUser(std::string_view /*banner*/) {}

  // The run has finished with that many real sessions unplaced: the
  // success sound, the final counters, and the automatic copy of the data
  // set (which leaves the unsaved-changes flags alone).
  virtual void RunFinished(int /*unplacedSessions*/) {}

  // Advanced generation found CombinationCount combinations, sorted
  // cheapest first: the user's choice among them. -k applies slot k, 2 is
  // "&No poner", 3 is "&Alto". By default the change window's answer
  // (ShowChangeView in its proposals mode), which without a window is the
  // cheapest.
  virtual int ChooseProposal();

  // "Sí" to saving the modified data set before a full run.
  virtual void SaveDataSet() {}

  // The run window is to close once the current step returns; after a
  // failed ordering of the lines the data window is to be shown too.
  virtual void CloseRunWindow(bool /*showDataWindow*/) {}
};

// The host in use.
RunHost& CurrentRunHost();

// Installs `host` (not owned); nullptr goes back to the headless one.
void SetRunHost(RunHost* host);
