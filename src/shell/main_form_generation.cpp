// What the windows of the generation room ask of the shell: the hooks of a
// run (the data workspace's commit, checks and reload, the save, the
// caption, the solution windows) and the change window's save-state button.
// The main window installs them while it lives.
#include <QTabWidget>
#include <algorithm>

#include "engine/preparation/data_checks.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/search/pending_change.h"
#include "generation/change_window.h"
#include "generation/run_generation.h"
#include "shell/hosted_windows.h"
#include "shell/main_form.h"

namespace {

class ShellGenerationHooks : public GenerationHooks {
 public:
  explicit ShellGenerationHooks(TMainForm& window) : window_(window) {}

  QWidget* Owner() override { return &window_; }

  void CommitDataWindow() override {
    if (DataWorkspaceWindow* data = window_.MarcoDatos()) data->GuardarTodo();
  }

  int CheckData() override {
    DataWorkspaceWindow* data = window_.MarcoDatos();
    return data ? data->ComprobarDatos() : GenerationHooks::CheckData();
  }

  void ReloadSubjectLines() override {
    DataWorkspaceWindow* data = window_.MarcoDatos();
    if (!data) return;
    data->CargarAsig();
    auto* pages = data->Widget()->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    if (!pages) return;
    if (auto* names = pages->findChild<QWidget*>(QStringLiteral("TabNomAsg"))) pages->setCurrentWidget(names);
  }

  void SaveDataSet() override { window_.MSalvarDatosClick(); }
  void ShowDataWindow() override {
    window_.ShowDataWorkspace(0);
    DataWorkspaceWindow* data = window_.MarcoDatos();
    if (!data) return;
    data->ShowFirstFinding();
    // Warnings stop only the run the user asked them for: the data hold no
    // error, and generating goes on being offered.
    if (LastDataCheckStop == DataCheckStop::Warnings) DataErrorFlag = 0;
    if (DataErrorFlag != 0) window_.RememberRefusedRun();
    window_.UpdateActions();
  }
  void RunRefused() override { window_.RememberRefusedRun(); }
  void UpdateMainCaption() override { window_.UpdateMainCaption(); }

  bool SolutionWindowOpen() override {
    const auto& open = window_.SolutionSlotOpen;
    return std::any_of(open.begin(), open.end(), [](int slot) { return slot != 0; });
  }
  void OpenSolutionWindow() override { window_.OpenSolutionWorkspace(); }
  void RefreshSolutionSummary() override {
    if (SolutionWorkspaceWindow* solution = window_.MarcoSoluc()) solution->MostrarResumen();
  }

  // The incidents window's button is the main window's print command, which
  // lists the incidents while that window is the active one.
  bool CanPrintIncidents() override { return FindWindowLauncher("FilePrint") != nullptr; }
  void PrintIncidents(QWidget*) override {
    if (const WindowLauncher* print = FindWindowLauncher("FilePrint")) (*print)(&window_, 0);
  }

 private:
  TMainForm& window_;
};

}  // namespace

void TMainForm::InstallGenerationHooks() {
  generationHooks_ = std::make_unique<ShellGenerationHooks>(*this);
  SetGenerationHooks(generationHooks_.get());
  // The change window's button is the menu's command of the main window
  // that exists when it is pressed; the state is the timetable without the
  // change the window asks about.
  SetSaveStateCommand([] {
    if (MainForm) WithTimetableBeforePendingChange([] { MainForm->MSalvarestadoactualClick(); });
  });
}

void TMainForm::RemoveGenerationHooks() {
  if (&RunGenerationHooks() == generationHooks_.get()) SetGenerationHooks(nullptr);
  if (MainForm == this) SetSaveStateCommand({});
}
