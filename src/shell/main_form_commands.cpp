// The routing of the main window's commands: one table, one function that
// runs a row, one that sets every command's state, and the commands the
// shell does itself.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>

#include "engine/model/engine_state.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/search/generation_run.h"
#include "shell/about_dialog.h"
#include "shell/backup_settings_dialog.h"
#include "shell/header_texts_dialog.h"
#include "shell/main_form.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"
#include "widgets/model_change_hub.h"

namespace {

using S = SolutionWorkspaceWindow;
using T = CommandTarget;

// The pages of a solution window that show a timetable.
bool IsTimetablePage(const QString& page) {
  // Page object names are matched exactly and case-sensitively, since QStringList::contains uses
  // Qt::CaseSensitive by default; a tab renamed in a form would fall into the callers'
  // non-timetable branch.
  static const QStringList pages = {"TabProfe", "TabProfes", "TabGrupo", "TabGrupos", "TabAula", "TabAulas"};
  return pages.contains(page);
}

// The tab widget is looked up by the object name PageControl anywhere under the window's widget,
// because findChild searches recursively. When there is no such widget or no current page, an
// empty name comes back, which is not in the timetable list, so SpeedButtonCopiarClick and
// SpeedButtonEditarClick take their second branch.
QString CurrentPageName(SolutionWorkspaceWindow& window) {
  const auto* pages = window.Widget()->findChild<QTabWidget*>(QStringLiteral("PageControl"));
  const QWidget* page = pages ? pages->currentWidget() : nullptr;
  return page ? page->objectName() : QString();
}

// Sets a flag back when a piece of work ends, however it ends.
class FlagScope {
 public:
  // The constructor writes the value at once. The destructor always writes 0, not the value the
  // flag held before, so an inner scope on the same flag clears it while an outer one is still
  // open.
  FlagScope(int& flag, int value) : flag_(flag) { flag_ = value; }
  ~FlagScope() { flag_ = 0; }
  // Copying is deleted so that exactly one object resets the flag.
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  // Only a reference is held, so the flag must outlive the scope; the callers here use a member of
  // TMainForm.
  int& flag_;
};

}  // namespace

// The table is a function-local static, built once on first use and then shared for the life of
// the program. Each row names the QAction objects it drives, the kind of target that must exist,
// and what runs. RunCommand tries OnMain, then OnData, then OnSolution, then Argument. So the
// MAsistenteGenerar row runs TMainForm::MAsistenteGenerarClick, while its Argument still decides
// HasHandler and CommandEnabled through the window launcher. The Tag of the TFormNube rows, 1 or
// 2, is what the launcher receives to tell the two cloud commands apart.
const std::vector<CommandRoute>& TMainForm::Routes() {
  static const std::vector<CommandRoute> routes = {
      // The data-set commands.
      {.Handler = "FileNew", .Actions = {"MNuevosdatos0", "MNuevosdatos"}, .Target = T::FileCommand,
       .OnMain = &TMainForm::FileNew},
      {.Handler = "FileOpen", .Actions = {"MAbrirDatos0", "MAbrirDatos"}, .Target = T::FileCommand,
       .OnMain = &TMainForm::FileOpen},
      {.Handler = "MSalvarDatosClick", .Actions = {"MSalvarDatos"}, .Target = T::FileCommand,
       .OnMain = &TMainForm::MSalvarDatosClick},
      {.Handler = "MSalvarDatosComoClick", .Actions = {"MSalvarDatosComo"}, .Target = T::FileCommand,
       .OnMain = &TMainForm::MSalvarDatosComoClick},
      {.Handler = "MSalvarestadoactualClick", .Actions = {"MSalvarestadoactual"}, .Target = T::FileCommand,
       .OnMain = &TMainForm::MSalvarestadoactualClick},
      {.Handler = "MRecuperarEstadosAnterioresClick", .Actions = {"MRecuperarEstadosAnteriores"},
       .Target = T::FileCommand, .OnMain = &TMainForm::MRecuperarEstadosAnterioresClick},
      {.Handler = "NuevaSolucClick", .Actions = {"MNuevaSol"}, .Target = T::FileCommand,
       .OnMain = &TMainForm::NuevaSolucClick},
      {.Handler = "MParametrosGeneralesClick", .Actions = {"MParametrosGenerales"}, .Target = T::FileCommand,
       .OnMain = &TMainForm::MParametrosGeneralesClick},
      {.Handler = "MHistClick",
       .Actions = {"MHist01", "MHist02", "MHist03", "MHist04", "MHist05", "MHist1", "MHist2", "MHist3", "MHist4",
                   "MHist5"},
       .Target = T::FileCommand, .OnMain = &TMainForm::MHistClick},
      {.Handler = "MAsistenteCombinarHorarios1Click", .Actions = {"MAsistenteCombinarHorarios1"},
       .Target = T::FileCommand, .OnMain = &TMainForm::MAsistenteCombinarHorarios1Click},
      {.Handler = "MAsistenteCombinarHorarios2Click", .Actions = {"MAsistenteCombinarHorarios2"},
       .Target = T::FileCommand, .OnMain = &TMainForm::MAsistenteCombinarHorarios2Click},
      {.Handler = "MImportardatosClick", .Actions = {"MImportarDatos0", "MImportarDatos"}, .Target = T::FileCommand,
       .OnMain = &TMainForm::MImportardatosClick},
      {.Handler = "MAsistenteEntrarDatos1Click", .Actions = {"MAsistenteEntrarDatos1"}, .Target = T::FileCommand,
       .OnMain = &TMainForm::MAsistenteEntrarDatos1Click},
      {.Handler = "MAsistenteEntrarDatos2Click", .Actions = {"MAsistenteEntrarDatos2"}, .Target = T::FileCommand,
       .OnMain = &TMainForm::MAsistenteEntrarDatos2Click},
      {.Handler = "FileExit", .Actions = {"MSalir", "MSalir1"}, .Target = T::MainWindow,
       .OnMain = &TMainForm::FileExit},

      // The windows of other areas.
      {.Handler = "FilePrint", .Actions = {"MImprimir0", "MImprimir"}, .Target = T::Window, .Argument = "FilePrint"},
      {.Handler = "MExportarClick", .Actions = {"MExportar"}, .Target = T::Window,
       .Argument = "TFormAsistenteExportar", .Needs = NeedsSolutionsOpened},
      {.Handler = "MExportaraTemvoControlClick", .Actions = {"MExportaraTemvoControl"}, .Target = T::Window,
       .Argument = "TFormExportarTemvoControl"},
      {.Handler = "MSalvarhorarioenlanubeClick", .Actions = {"MSalvarhorarioenlanube"}, .Target = T::Window,
       .Argument = "TFormNube", .Tag = 1},
      {.Handler = "MAbrirhorariodesdelanubeClick", .Actions = {"MAbrirhorariodesdelanube"}, .Target = T::Window,
       .Argument = "TFormNube", .Tag = 2},
      {.Handler = "MAbrirhorariodesdelanube0Click", .Actions = {"MAbrirhorariodesdelanube0"}, .Target = T::Window,
       .Argument = "TFormNube", .Tag = 2},
      {.Handler = "MConfigurarplantillas0Click", .Actions = {"MConfigurarplantillas0", "MConfigurarplantillas"},
       .Target = T::Window, .Argument = "TMarcoPlanti"},
      {.Handler = "MHorarioAsignatClick", .Actions = {"MHorarioAsignat"}, .Target = T::Window,
       .Argument = "TFormSelecAsig"},
      {.Handler = "MCambioIdiomaClick", .Actions = {"MCambioIdioma0", "MCambioIdioma"}, .Target = T::Window,
       .Argument = "TFormCambioIdioma2"},
      {.Handler = "MAsistenteGenerarClick", .Actions = {"MAsistenteGenerar"}, .Target = T::Window,
       .Argument = "TFormAsistenteGenerar", .OnMain = &TMainForm::MAsistenteGenerarClick,
       .Needs = NeedsGeneration},

      // The shell's own dialogs and work.
      {.Handler = "MCopiaSeguridadClick", .Actions = {"MCopiaSeguridad0", "MCopiaSeguridad"}, .Target = T::Dialog,
       .OnMain = &TMainForm::MCopiaSeguridadClick},
      {.Handler = "MCambioTextosImpHorariosClick", .Actions = {"MCambioTextosImpHorarios0", "MCambioTextosImpHorarios"},
       .Target = T::Dialog, .OnMain = &TMainForm::MCambioTextosImpHorariosClick},
      {.Handler = "HelpAbout", .Actions = {"MAcercaDe0", "MAcercaDe"}, .Target = T::Dialog,
       .OnMain = &TMainForm::HelpAbout},
      {.Handler = "HelpContents", .Actions = {"MContenidos0", "MContenidos"}, .Target = T::Help},
      {.Handler = "HelpHowToUse", .Actions = {"MComoUsarAyuda0", "MComoUsarAyuda"}, .Target = T::Help},
      {.Handler = "MFuenteClick", .Actions = {"MFuente0", "MFuente"}, .Target = T::MainWindow,
       .OnMain = &TMainForm::MFuenteClick},
      {.Handler = "MReorganizarSistemaClick", .Actions = {"MReorganizarSistema"}, .Target = T::MainWindow,
       .OnMain = &TMainForm::MReorganizarSistemaClick, .Needs = NeedsGeneration | NeedsDataWorkspace},
      {.Handler = "MReorganizarAutomatClick", .Actions = {"MReorganizarAutomat"}, .Target = T::MainWindow,
       .OnMain = &TMainForm::MReorganizarAutomatClick},
      {.Handler = "MMarcoSolucionesClick", .Actions = {"MMarcoSoluciones"}, .Target = T::MainWindow,
       .OnMain = &TMainForm::MMarcoSolucionesClick, .Needs = NeedsSolutionsOpened | NeedsSolutionFactory},
      {.Handler = "MMarcoDatosClick", .Actions = {"MMarcoDatos"}, .Target = T::MainWindow,
       .OnMain = &TMainForm::MMarcoDatosClick},
      {.Handler = "LayoutClick", .Actions = {"SBLayout1", "SBLayout2", "SBLayout3"}, .Target = T::MainWindow,
       .OnMain = &TMainForm::LayoutClick},

      // The data workspace's edit commands; sending rows to the departments
      // is the department tab's, still to come.
      {.Handler = "MCortarClick", .Actions = {"MCortar"}, .Target = T::DataWorkspace,
       .OnData = &DataWorkspaceWindow::MCortarClick},
      {.Handler = "MCopiarClick", .Actions = {"MCopiar"}, .Target = T::DataWorkspace,
       .OnData = &DataWorkspaceWindow::MCopiarClick},
      {.Handler = "MPegarClick", .Actions = {"MPegar"}, .Target = T::DataWorkspace,
       .OnData = &DataWorkspaceWindow::MPegarClick},
      {.Handler = "MBorrarClick", .Actions = {"MBorrar"}, .Target = T::DataWorkspace,
       .OnData = &DataWorkspaceWindow::MBorrarClick},
      {.Handler = "MInsertarClick", .Actions = {"MInsertar"}, .Target = T::DataWorkspace,
       .OnData = &DataWorkspaceWindow::MInsertarClick},
      {.Handler = "MSuprimirLineaClick", .Actions = {"MSuprimirLinea"}, .Target = T::DataWorkspace,
       .OnData = &DataWorkspaceWindow::MSuprimirLineaClick},
      {.Handler = "MRecuperarLineaClick", .Actions = {"MRecuperarLinea"}, .Target = T::DataWorkspace,
       .OnData = &DataWorkspaceWindow::MRecuperarLineaClick},
      {.Handler = "MDuplicarLineaClick", .Actions = {"MDuplicarLinea"}, .Target = T::DataWorkspace,
       .OnData = &DataWorkspaceWindow::MDuplicarLineaClick},
      {.Handler = "MFiltroClick", .Actions = {"MFiltro"}, .Target = T::DataWorkspace,
       .OnData = &DataWorkspaceWindow::MFiltroClick},
      {.Handler = "MBuscarClick", .Actions = {"MBuscar"}, .Target = T::DataWorkspace,
       .OnData = &DataWorkspaceWindow::MBuscarClick},

      // The subject lines selected in a line grid, to a department.
      {.Handler = "MEnviaraDepartClick", .Actions = {"MEnviaraDepart"}, .Target = T::DataWorkspace,
       .OnData = &DataWorkspaceWindow::MEnviaraDepartClick},

      // The generator.
      {.Handler = "MPonerTodasClick", .Actions = {"MPonerTodas"}, .Target = T::Generator, .Argument = "PonerTodas",
       .Needs = NeedsGeneration},
      {.Handler = "MPonerNoColocadasClick", .Actions = {"MPonerNoColocadas"}, .Target = T::Generator,
       .Argument = "PonerNoColocadas", .Needs = NeedsGeneration},
      {.Handler = "MPonerEditadaClick", .Actions = {"MPonerEditada"}, .Target = T::Generator,
       .Argument = "PonerEditada", .Needs = NeedsGeneration},
      {.Handler = "MMoverNoCondicClick", .Actions = {"MMoverNoCondic"}, .Target = T::Generator,
       .Argument = "MoverNoCondic", .Needs = NeedsGeneration},
      {.Handler = "MMoverMarcadasClick", .Actions = {"MMoverMarcadas"}, .Target = T::Generator,
       .Argument = "MoverMarcadas", .Needs = NeedsGeneration},
      {.Handler = "MMoverEditadaClick", .Actions = {"MMoverEditada"}, .Target = T::Generator,
       .Argument = "MoverEditada", .Needs = NeedsGeneration},

      // The active solution window.
      {.Handler = "MPonerActualClick", .Actions = {"MPonerActual"}, .Target = T::SolutionWindow,
       .OnSolution = &S::MPonerGenerarClick, .Needs = NeedsGeneration},
      {.Handler = "MMoverActualClick", .Actions = {"MMoverActual"}, .Target = T::SolutionWindow,
       .OnSolution = &S::MMoverGenerarClick, .Needs = NeedsGeneration},
      {.Handler = "SpeedButtonCopiarClick", .Actions = {"SpeedButtonCopiar"}, .Target = T::SolutionWindow,
       .OnMain = &TMainForm::SpeedButtonCopiarClick},
      {.Handler = "SpeedButtonQuitarClick", .Actions = {"SpeedButtonQuitar"}, .Target = T::SolutionWindow,
       .OnSolution = &S::MQuitarClick},
      {.Handler = "SpeedButtonPonerClick", .Actions = {"SpeedButtonPoner"}, .Target = T::SolutionWindow,
       .OnSolution = &S::MPonerClick},
      {.Handler = "SpeedButtonFijarClick", .Actions = {"SpeedButtonFijar"}, .Target = T::SolutionWindow,
       .OnSolution = &S::MFijarClick},
      {.Handler = "SpeedButtonfijartodoClick", .Actions = {"SpeedButtonfijartodo"}, .Target = T::SolutionWindow,
       .OnSolution = &S::MFijartodoClick},
      {.Handler = "SpeedButtonFijarhorarioClick", .Actions = {"SpeedButtonFijarhorario"}, .Target = T::SolutionWindow,
       .OnSolution = &S::MFijarhorarioClick},
      {.Handler = "SpeedButtonMarcarClick", .Actions = {"SpeedButtonMarcar"}, .Target = T::SolutionWindow,
       .OnSolution = &S::MMarcarClick},
      {.Handler = "SpeedButtonMarcartodoClick", .Actions = {"SpeedButtonMarcartodo"}, .Target = T::SolutionWindow,
       .OnSolution = &S::MMarcartodoClick},

      // The cell layout of the shown view, then the main font and the data
      // set's settings file that keeps it.
      {.Handler = "ConfigurarceldaClick", .Actions = {"SpeedButtonConfCelda"}, .Target = T::SolutionWindow,
       .OnMain = &TMainForm::ConfigurarceldaClick},

      // Edit: the session editor on a timetable page's cell, or on the
      // session of the report row shown.
      {.Handler = "SpeedButtonEditarClick", .Actions = {"SpeedButtonEditar"}, .Target = T::SolutionWindow,
       .OnMain = &TMainForm::SpeedButtonEditarClick},

      {.Handler = "SpeedButtonPermutarClick", .Actions = {"SpeedButtonPermutar"}, .Target = T::SolutionWindow,
       .OnSolution = &S::MPermutarClick},
      {.Handler = "SpeedButtonIntercambiarClick", .Actions = {"SpeedButtonIntercambiar"}, .Target = T::SolutionWindow,
       .OnSolution = &S::MIntercambiarClick},
      // The timetables of the view shown on the clipboard, by its kind.
      {.Handler = "SpeedButtonCopiaClipClick", .Actions = {"SpeedButtonCopiaClip"}, .Target = T::SolutionWindow,
       .OnMain = &TMainForm::SpeedButtonCopiaClipClick},
  };
  // The reference stays valid after return because it refers to the static vector.
  return routes;
}

// Data commands need the data panel not explicitly hidden and a data workspace window present.
// isHidden reports only an explicit hide, not a hidden parent.
bool TMainForm::DataCommandsLive() const { return !panelSBDatos_->isHidden() && MarcoDatos(); }

// Generation is allowed only when a workspace has been entered, a solution is present, and either
// the data check flag is clear or the check list is unchanged since a run was refused.
bool TMainForm::GenerationAllowed() const {
  // While the data check lists errors nothing is generated; without a
  // session table nothing can be. A run the checks refused leaves the
  // commands as they were: it checks again when started, and says why.
  const bool refusedRunsList = refusedRunList_ && *refusedRunList_ == DataEntry().ListChanges();
  // Example: a run is refused and RememberRefusedRun stores list L while DataErrorFlag is nonzero.
  // As long as ListChanges() still returns L, the generation commands stay enabled. The first edit
  // that changes the list disables them until the error flag is cleared.
  return entered_ != Workspace::None && (DataErrorFlag == 0 || refusedRunsList) && Model().SolutionPresent;
}

void TMainForm::RememberRefusedRun() {
  // The current check list is stored for GenerationAllowed to compare against, and the commands
  // are refreshed at once so they stay as they were.
  refusedRunList_ = DataEntry().ListChanges();
  UpdateActions();
}

// HasHandler says whether a row could run at all, before any state is consulted. Generator rows
// need only a run name. Window rows need a launcher registered under their Argument. FileCommand
// rows need OnMain and a built file-command object. Every other target needs at least one member
// pointer.
bool TMainForm::HasHandler(const CommandRoute& route) {
  switch (route.Target) {
    case T::Generator: return route.Argument != nullptr;
    case T::Window: return route.Argument && FindWindowLauncher(route.Argument);
    case T::FileCommand: return route.OnMain && FileCommandBuilt(route.Handler);
    default: return route.OnMain || route.OnData || route.OnSolution;
  }
}

// The target's own test comes first, then every Needs bit is ANDed in. Example:
// MReorganizarSistema has a MainWindow target, so it starts as true, and its bits NeedsGeneration
// and NeedsDataWorkspace make it GenerationAllowed() && MarcoDatos().
bool TMainForm::CommandEnabled(const CommandRoute& route) const {
  if (!HasHandler(route)) return false;
  bool enabled = true;
  switch (route.Target) {
    case T::DataWorkspace: enabled = DataCommandsLive(); break;
    case T::SolutionWindow: enabled = MarcoSoluc() != nullptr; break;
    case T::Window: enabled = WindowLauncherAvailable(route.Argument, this); break;
    case T::FileCommand: enabled = FileCommandBuilt(route.Handler); break;
    case T::Help:
    case T::Generator:
    case T::Dialog:
    case T::MainWindow: break;
  }
  // Needs bits are independent, so a row may combine several; a row with no bits depends on its
  // target alone.
  if (route.Needs & NeedsGeneration) enabled = enabled && GenerationAllowed();
  if (route.Needs & NeedsDataWorkspace) enabled = enabled && MarcoDatos();
  if (route.Needs & NeedsSolutionsOpened) enabled = enabled && solutionsOpened_;
  if (route.Needs & NeedsSolutionFactory) enabled = enabled && SolutionWorkspaceMaker();
  return enabled;
}

// RunCommand checks only the handler and the target's presence. Needs bits and the per-name
// unavailable set act through enabling, in UpdateActions, not here.
void TMainForm::RunCommand(const CommandRoute& route, QObject* sender) {
  // A command acts only where its target is; elsewhere it does nothing (its
  // items are disabled then as well).
  if (!HasHandler(route)) return;
  // These tests match the target part of CommandEnabled, except for Window rows, which are not
  // checked against WindowLauncherAvailable before launching.
  switch (route.Target) {
    case T::DataWorkspace:
      if (!DataCommandsLive()) return;
      break;
    case T::SolutionWindow:
      if (!MarcoSoluc()) return;
      break;
    case T::FileCommand:
      if (!FileCommandBuilt(route.Handler)) return;
      break;
    case T::Help:
    case T::Window:
    case T::Generator:
    case T::Dialog:
    case T::MainWindow: break;
  }
  // The first non-null pointer wins, in the order OnMain, OnData, OnSolution. OnData and
  // OnSolution are called on the window found by the checks above.
  if (route.OnMain) {
    (this->*route.OnMain)(sender);
  } else if (route.OnData) {
    (MarcoDatos()->*route.OnData)();
  } else if (route.OnSolution) {
    (MarcoSoluc()->*route.OnSolution)();
  } else if (route.Target == T::Generator) {
    // The row's Argument, such as "PonerTodas", is passed as the run name.
    StartGenerationRun(route.Argument);
  } else if (route.Target == T::Window) {
    (*FindWindowLauncher(route.Argument))(this, route.Tag);
  }
  // Every command that passes the checks ends by refreshing all items, because a command may open
  // a workspace, change data or toggle a setting that other rows depend on.
  UpdateActions();
}

// unavailable_ is used as a set: only its keys matter, and lookups take a string_view without
// building a string. Names are QAction object names, plus "MMover" for the generator sub-menu.
void TMainForm::SetCommandAvailable(std::string_view name, bool available) {
  if (available) {
    // Making an absent name available again does nothing but refresh.
    if (const auto at = unavailable_.find(name); at != unavailable_.end()) unavailable_.erase(at);
  } else {
    unavailable_[std::string(name)] = true;
  }
  UpdateActions();
}

// A name is available unless SetCommandAvailable(name, false) was called and not undone.
bool TMainForm::CommandAvailable(std::string_view name) const { return !unavailable_.contains(name); }

// An entry is kept for both states, so once a name is set, UpdateActions keeps forcing its
// visibility. Names never set here keep whatever visibility they already have.
void TMainForm::SetCommandShown(std::string_view name, bool shown) {
  hidden_[std::string(name)] = !shown;
  UpdateActions();
}

// Every route is walked on every call, and Command(name) is used without a null check, so each
// action name in the table must resolve to an existing QAction.
void TMainForm::UpdateActions() {
  for (const CommandRoute& route : Routes()) {
    const bool enabled = CommandEnabled(route);
    for (const char* name : route.Actions) {
      QAction* action = Command(name);
      // One route can drive several items while a single one is switched off, for example one
      // MHist entry marked unavailable while the others follow the route.
      action->setEnabled(enabled && !unavailable_.contains(std::string_view(name)));
      // Visibility is the workspaces' (and the recent files') to set.
      if (const auto hidden = hidden_.find(std::string_view(name)); hidden != hidden_.end()) {
        action->setVisible(!hidden->second);
        // A speed button follows its action's visibility only when the name has a hidden_ entry
        // and a registered button.
        if (const auto button = speedButtons_.find(std::string_view(name)); button != speedButtons_.end()) {
          button->second->setVisible(!hidden->second);
        }
      }
    }
  }
  // The check mark of the toggle mirrors AutoReorganise on every refresh, so
  // MReorganizarAutomatClick needs only to flip the value.
  Command("MReorganizarAutomat")->setChecked(AutoReorganise);
  // The edit menu is the data workspace's; the two sub-menus of the
  // generator follow the generation commands.
  if (auto* edit = menuDatos_->findChild<QMenu*>(QStringLiteral("MEditar"))) {
    // The edit menu is hidden only while the solution workspace is entered; with no workspace or
    // the data workspace it is shown.
    edit->menuAction()->setVisible(entered_ != Workspace::Solution);
  }
  if (auto* move = menuDatos_->findChild<QMenu*>(QStringLiteral("MMover"))) {
    // The MMover sub-menu is enabled like a generation command and can also be switched off by the
    // name "MMover".
    move->menuAction()->setEnabled(GenerationAllowed() && !unavailable_.contains(std::string_view("MMover")));
  }
}

// --- The shell's own commands ----------------------------------------------

void TMainForm::FileExit(QObject*) { close(); }

// Without a data workspace nothing happens. SessionsReorganised is cleared first.
void TMainForm::MReorganizarSistemaClick(QObject*) {
  DataWorkspaceWindow* data = MarcoDatos();
  if (!data) return;
  Model().SessionsReorganised = false;
  // Pending edits are saved before the check, so ComprobarDatos sees the current entries.
  data->GuardarTodo();
  // ReorganizeSolution runs only when the check returns 0, thanks to short-circuiting, and the
  // timetable change is announced only when it returns 1. Either way the data workspace is shown
  // afterwards.
  if (data->ComprobarDatos() == 0 && ReorganizeSolution() == 1) ChangeHub().NotifyTimetableChanged();
  if (!dataForm_) return;
  if (auto* pages = dataForm_->findChild<QTabWidget*>(QStringLiteral("PageControl"))) {
    // The subject names tab is chosen before ShowDataWorkspace(0); without that tab the current
    // page is left as it is.
    if (auto* names = pages->findChild<QWidget*>(QStringLiteral("TabNomAsg"))) pages->setCurrentWidget(names);
  }
  ShowDataWorkspace(0);
}

void TMainForm::MReorganizarAutomatClick(QObject*) {
  // Only the flag is flipped here; the check mark follows it in UpdateActions, which RunCommand
  // also calls after this returns.
  AutoReorganise = !AutoReorganise;
  UpdateActions();
}

void TMainForm::MMarcoSolucionesClick(QObject*) { OpenSolutionWorkspace(); }

// The wizard's mode comes from the sending object's name. MAsistentePonerGenerar gives 2, and
// MAsistenteMoverGenerar or MAsistenteMoverGenerar2 gives 3. Any other name, including the table's
// MAsistenteGenerar, or a null sender, gives 1.
void TMainForm::MAsistenteGenerarClick(QObject* sender) {
  const WindowLauncher* launcher = FindWindowLauncher("TFormAsistenteGenerar");
  if (!launcher) return;
  const QString name = sender ? sender->objectName() : QString();
  int kind = 1;
  if (name == QLatin1String("MAsistentePonerGenerar")) kind = 2;
  if (name == QLatin1String("MAsistenteMoverGenerar") || name == QLatin1String("MAsistenteMoverGenerar2")) kind = 3;
  // GenerationWizardOpen reads 1 for as long as the launcher runs, and goes back to 0 when it
  // returns or throws.
  const FlagScope open(GenerationWizardOpen, 1);
  (*launcher)(this, kind);
}

// The dialog's result is discarded; the refresh in RunCommand follows either way.
void TMainForm::MCopiaSeguridadClick(QObject*) { (void)TFormRespaldo::Run(this); }

// The main font is applied again after the dialog closes, whatever it returned.
void TMainForm::MCambioTextosImpHorariosClick(QObject*) {
  (void)TFormCambioIdioma::Run(this);
  ApplyMainFont();
}

void TMainForm::HelpAbout(QObject*) { TFormAcercade::Run(this); }

// On a timetable page the grid copy runs; on any other page, the report pages, MCopiar1Click runs
// instead.
void TMainForm::SpeedButtonCopiarClick(QObject*) {
  SolutionWorkspaceWindow* window = MarcoSoluc();
  if (!window) return;
  if (IsTimetablePage(CurrentPageName(*window))) {
    window->MCopiarClick();
  } else {
    window->MCopiar1Click();
  }
}

// The same page test chooses the cell editor on timetable pages and MEditar2Click, on the report
// row shown, elsewhere.
void TMainForm::SpeedButtonEditarClick(QObject*) {
  SolutionWorkspaceWindow* window = MarcoSoluc();
  if (!window) return;
  if (IsTimetablePage(CurrentPageName(*window))) {
    window->MEditarClick();
  } else {
    window->MEditar2Click();
  }
}

// Grid modes 1 to 3 copy the timetables themselves and 4 to 6 copy them as a table; for example,
// mode 5 copies the table. Any other mode copies nothing.
void TMainForm::SpeedButtonCopiaClipClick(QObject*) {
  SolutionWorkspaceWindow* window = MarcoSoluc();
  if (!window) return;
  const int mode = window->GridMode();
  if (mode >= 1 && mode <= 3) {
    window->CopiarHorariosPortapapeles();
  } else if (mode >= 4 && mode <= 6) {
    window->CopiarTablaHorariosPortapapeles();
  }
}

// The cell layout dialog is opened first, then the main font is applied again, and only then are
// the settings saved, so the file holds the layout just chosen.
void TMainForm::ConfigurarceldaClick(QObject*) {
  SolutionWorkspaceWindow* window = MarcoSoluc();
  if (!window) return;
  window->AbrirConfCelda();
  ApplyMainFont();
  // The layouts belong to the data set: its settings file keeps them. Not
  // being able to write it loses nothing the data set holds; the user is
  // told which file and why, or asked first when another program wrote it.
  (void)FileCommands().SaveDataSetSettings();
}
