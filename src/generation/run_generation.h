// The one entry through which every generation run starts, whatever starts
// it: the generation menu, the solution windows, the session panel and the
// generation wizard.
//
// A run needs a few things of windows that live above this room (the data
// window, the main window, the solution windows). It reaches them through
// GenerationHooks, which the application installs; until it does, the
// built-in hooks do what a program without those windows can: nothing is
// committed, and the data are checked through the installed data-entry
// services.
#pragma once

#include <string_view>

class QWidget;

class GenerationHooks {
 public:
  virtual ~GenerationHooks() = default;

  // The owner of the run's windows (the main window); none by default.
  virtual QWidget* Owner() { return nullptr; }

  // The data window's commit of every tab into the model (GuardarTodo).
  virtual void CommitDataWindow() {}
  // The data window's whole check (ComprobarDatos): non-zero when errors
  // were listed, which stops the run before its window opens. By default
  // the installed data-entry services check the data.
  virtual int CheckData();
  // Refills asig.dbf from the model and shows the subject-names tab
  // (CargarAsig), after the checks passed.
  virtual void ReloadSubjectLines() {}

  // "Sí" to saving the modified data set before a full run.
  virtual void SaveDataSet() {}
  // The data window, shown after a full run's preparation failed on the
  // order of the lines (ShowDataWorkspace with tag 0).
  virtual void ShowDataWindow() {}
  // The data checks refused the run; the error list shows why. The
  // commands that start runs stay as they were before it.
  virtual void RunRefused() {}
  // The main window's caption, once the run has made a solution present.
  virtual void UpdateMainCaption() {}

  // Whether any solution window is open, and opening one after a run that
  // left no data errors.
  virtual bool SolutionWindowOpen() { return false; }
  virtual void OpenSolutionWindow() {}
  // The summary of the active solution window, as the run window closes.
  virtual void RefreshSolutionSummary() {}

  // The incidents window's "&Imprimir": whether it can print, and the
  // print command for the incidents window shown (`window`).
  virtual bool CanPrintIncidents() { return false; }
  virtual void PrintIncidents(QWidget* /*window*/) {}
};

// The hooks in use.
GenerationHooks& RunGenerationHooks();
// Installs `hooks` (not owned); nullptr goes back to the built-in ones.
void SetGenerationHooks(GenerationHooks* hooks);

// Starts a run in the mode ("PonerTodas", "PonerNoColocadas", ...; the
// words of engine/search/run_state.h): commits the data window, stops with
// "No hay asignaturas para colocar." when there are no subject lines and
// with a message that the data have errors when the data checks list them
// (ReportDataCheckStop), then opens the run in the
// generation window (modal; the run happens inside, and the generation
// wizard's choices apply when it started the run). When the window has
// closed, the incidents the run noted are written to Inciden.dbf, a
// solution window opens when none is and the data checks left no error,
// and the incidents window lists the incidents when there are any.
void RunGeneration(std::string_view mode);
