// The data-set commands of the main window: new, open, save, save as, the
// saved states, a new solution, the general parameters, the recent files,
// the merge and the import, and the data-entry guide. The handlers only
// hand over to the controller (shell/rules/data_set_commands.h); the main window gives it the
// workspaces (DataSetWorkspaces) and the dialogs. A command whose windows
// are not bound (FileCommandBuilt) has no target in the routing table: its
// menu items and buttons stay disabled.
#include <QAction>
#include <QPointer>
#include <QVariant>
#include <algorithm>
#include <string_view>

#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/preparation/session_regeneration.h"
#include "engine/search/pending_change.h"
#include "shell/data_entry_guide.h"
#include "shell/data_set_dialogs.h"
#include "shell/general_parameters_dialog.h"
#include "shell/hosted_windows.h"
#include "shell/main_form.h"
#include "shell/merge_wizard.h"
#include "storage/data_module.h"
#include "storage/settings_file.h"
#include "storage/work_tables.h"
#include "widgets/model_change_hub.h"

bool TMainForm::FileCommandBuilt(std::string_view handler) {
  // The import needs its wizard and importers, which a room above binds.
  if (handler == "MImportardatosClick") return ImportWizardOf() && ImporterOf();
  return true;
}

void TMainForm::MakeFileCommands() {
  screenDialogs_ = std::make_unique<QtDataSetDialogs>(this);
  // The general parameters are shown again with what the user typed for as
  // long as the dialog asks to retry.
  screenDialogs_->GeneralParametersDialog = [](QWidget* owner, std::optional<GeneralParametersFields>& fields) {
    const TFormParaGen::Outcome outcome = TFormParaGen::Run(owner, fields ? &*fields : nullptr);
    fields = outcome.Fields;
    return outcome.Result;
  };
  screenDialogs_->MergeWizard = [](QWidget* owner) { return TFormAsistenteFundirHorarios::Run(owner) ? 1 : 0; };
  fileCommands_ = std::make_unique<DataSetCommands>(*this, *screenDialogs_);
}

void TMainForm::SetDataSetDialogs(DataSetDialogs* dialogs) {
  fileCommands_ = std::make_unique<DataSetCommands>(*this, dialogs ? *dialogs : *screenDialogs_);
}

int TMainForm::WriteDataFile(const std::string& path) { return fileCommands_->WriteDataFile(path); }

// --- The handlers -------------------------------------------------------------

void TMainForm::FileNew(QObject*) { fileCommands_->FileNew(); }
void TMainForm::FileOpen(QObject*) { fileCommands_->FileOpen(); }
void TMainForm::MSalvarDatosClick(QObject*) { fileCommands_->MSalvarDatosClick(); }
void TMainForm::MSalvarDatosComoClick(QObject*) { (void)fileCommands_->MSalvarDatosComoClick(); }
void TMainForm::MSalvarestadoactualClick(QObject*) { fileCommands_->MSalvarestadoactualClick(); }
void TMainForm::MRecuperarEstadosAnterioresClick(QObject*) { fileCommands_->MRecuperarEstadosAnterioresClick(); }
void TMainForm::NuevaSolucClick(QObject*) { fileCommands_->NuevaSolucClick(); }
void TMainForm::MParametrosGeneralesClick(QObject*) { fileCommands_->MParametrosGeneralesClick(); }

void TMainForm::MHistClick(QObject* sender) {
  // The item carries the path as data; its text only shows it.
  const auto* item = qobject_cast<const QAction*>(sender);
  const std::string path = item ? item->data().toByteArray().toStdString() : std::string();
  if (path.empty()) return;
  fileCommands_->MHistClick(path);
}

void TMainForm::MAsistenteCombinarHorarios1Click(QObject*) { fileCommands_->MAsistenteCombinarHorarios1Click(); }
void TMainForm::MAsistenteCombinarHorarios2Click(QObject*) { fileCommands_->MAsistenteCombinarHorarios2Click(); }
void TMainForm::MImportardatosClick(QObject*) { fileCommands_->MImportardatosClick(); }
void TMainForm::MAsistenteEntrarDatos1Click(QObject*) {
  fileCommands_->FileNew();
  ShowDataEntryWizard();
}

void TMainForm::MAsistenteEntrarDatos2Click(QObject*) {
  if (!MarcoDatos()) fileCommands_->FileNew();
  ShowDataEntryWizard();
}

void TMainForm::ShowGuidedLayout(bool guided) {
  LayoutClick(Command(guided ? "SBLayout2" : "SBLayout1"));
  SpeedBarInicio()->setVisible(!guided);
  if (!guided) guideDock_->hide();
  SetMainMenu(guided ? nullptr : menuDatos_);
}

void TMainForm::ShowDataEntryWizard() {
  // Nothing to guide through without a data set (the new one was not made).
  if (!MarcoDatos()) return;
  if (FormAsistenteEntrarDatos) {
    FormAsistenteEntrarDatos->ShowStep();
    FormAsistenteEntrarDatos->raise();
    return;
  }
  auto guide = CreateForm<TFormAsistenteEntrarDatos>(this);
  guide->setAttribute(Qt::WA_DeleteOnClose);
  guide.release()->show();
}

// --- What the commands ask of the main window ---------------------------------

void TMainForm::CloseSolutionWindows() {
  for (int slot = 0; slot < static_cast<int>(SolutionSlotOpen.size()); ++slot) {
    SolutionWorkspaceWindow* window = ListaMarcoSoluc(slot);
    if (!window) continue;
    // Its close handler runs first; the slot is given back as it goes.
    QPointer<QWidget> form = window->Widget();
    form->close();
    delete form.data();
  }
}

bool TMainForm::ResetWorkTables(bool sayFailure) { return ::ResetWorkTables(sayFailure); }

bool TMainForm::LayOutWorkTables() {
  const WorkTablesLayout& layOut = WorkTablesLayoutMaker();
  const std::string failure = layOut ? layOut() : std::string();
  if (failure.empty()) return true;
  ShowWorkTablesFailure(failure);
  return false;
}

void TMainForm::FocusDataWorkspace() {
  if (!dataForm_) return;
  QWidget* grid = dataForm_->findChild<QWidget*>(QStringLiteral("DBGridNomAsg"));
  (grid ? grid : dataForm_.data())->setFocus();
  // As the focus would, whether or not the main window is active yet.
  WorkspaceActivated(Workspace::Data, -1);
}

void TMainForm::UpdateReorganiseCheck() { Command("MReorganizarAutomat")->setChecked(AutoReorganise); }

void TMainForm::ShowStartMenu() {
  SetMainMenu(menuInicio_);
  panelSBGuardar_->hide();
  panelSBDatos_->hide();
  panelSBSoluc_->hide();
  UpdateActions();
}

void TMainForm::SizePanelsForNewDataSet() {
  ProgramSettings& settings = Settings();
  settings.InfoPanelWidth = std::max(0, width() - 500);
  LayoutInfoPanel();
  settings.SolutionPanelHeight = settings.SavedSolutionPanelHeight =
      static_cast<int>((height() - panelSBAbrir_->height()) * 0.5);
  SetSolutionPanelHeight(settings.SolutionPanelHeight);
  panelSol_->update();
}

void TMainForm::CommitPendingEdits() {
  if (DataWorkspaceWindow* data = MarcoDatos()) data->CommitPendingEdits();
  for (int slot = 0; slot < static_cast<int>(SolutionSlotOpen.size()); ++slot) {
    if (SolutionWorkspaceWindow* solution = ListaMarcoSoluc(slot)) solution->CommitPendingEdits();
  }
}

void TMainForm::BringSessionsInStep(SessionsInStep& sync) {
  // A state saved while the change window asks is the timetable before the
  // change, written as it stands.
  if (ChangePending() || ActiveUndoLog()) return;
  // The rebuild checks the lines through the subject-lines table: the row
  // the user stands on stays the current one.
  dbase::Table* lines = DataMod && DataMod->TablaAsig.Active() ? &DataMod->TablaAsig : nullptr;
  int rebuilt = 0;
  if (lines) {
    const dbase::Table::Bookmark mark = lines->GetBookmark();
    // The grid comes back on whatever way the rebuild ends.
    const dbase::ControlsOff frozen(*lines);
    rebuilt = sync.Bring();
    if (!lines->IsEmpty() && lines->BookmarkValid(mark)) (void)lines->GotoBookmark(mark);
  } else {
    rebuilt = sync.Bring();
  }
  if (rebuilt != 1) return;
  if (DataWorkspaceWindow* data = MarcoDatos()) data->Renumerar();
  ChangeHub().NotifyTimetableChanged();
}

void TMainForm::SessionsPutBack() { ChangeHub().NotifyTimetableChanged(); }

void TMainForm::ApplyPanelSettings() {
  ProgramSettings& settings = Settings();
  FitPanelSizes(width(), height());
  // The reader takes a height of 0 for one never set; so is the collapsed
  // height the settings start with: the timetable of the first data set
  // opened on this machine is seen without dragging the splitter.
  if (settings.SolutionPanelHeight <= kCollapsedPanel && settings.SavedSolutionPanelHeight <= kCollapsedPanel) {
    settings.SolutionPanelHeight = settings.SavedSolutionPanelHeight =
        static_cast<int>((height() - panelSBAbrir_->height()) * 0.5);
  }
  SetSolutionPanelHeight(settings.SolutionPanelHeight);
  // Nor has the side panel a width then: the first panel it hosts (the
  // session panel, a data page's panel) opens as a new data set opens it.
  if (settings.InfoPanelWidth <= kCollapsedPanel) settings.InfoPanelWidth = std::max(0, width() - 500);
  LayoutInfoPanel();
}
