// The windows the main window hosts or opens but does not know: the data
// workspace (TMarcoDatos) and the solution windows (TMarcoSoluc), which live
// in rooms above the shell, the dialogs of those rooms, and the generator.
//
// Each plugs in once, at start-up (src/main.cpp), with a factory or a
// launcher; until it does, the commands that need it stay disabled.
//
//   SetDataWorkspaceFactory([](QWidget* owner) { return new TMarcoDatos(owner); });
//   SetWindowLauncher("TFormNube", [](QWidget* owner, int tag) { ... });
//
// A workspace window is a form (Form<QWidget>) that also derives from its
// interface below. The main window finds the components the program names
// by their names, as the language files do:
//   data workspace:  the form "MarcoDatos"; its page control "PageControl"
//                    (a QTabWidget) with the pages "TabNomAsg", "TabProfes",
//                    "TabGrupos", "TabAulas", ...; the errors splitter
//                    "SplitErrores" (a vertical QSplitter: the page control
//                    above, the error list below); the grids whose font is
//                    the main font (DBGridNomAsg, DBGridAsigProf, ...) and
//                    the memo MemoComent.
//   solution window: the form "MarcoSoluc" (renamed "MarcoSoluc_<slot>"
//                    beyond slot 0); its page control "PageControl" with the
//                    pages "TabProfe", "TabProfes", "TabGrupo", ...; its
//                    report grids (DBGridSinColocar, ...).
// The main window docks, floats, shows, translates and frees them; it calls
// FormActivate when the focus comes into a workspace from elsewhere and
// FormDeactivate on the one it leaves, after switching its own menus and
// tool bars for it.
//
// The interfaces hold the commands that have a window behind them. A
// command still to come has its row in the main window's routing table
// without a handler (TMainForm::Routes), which keeps it disabled; its Part
// adds the handler here and in that row.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/rules/data_set_commands.h"
#include "shell/rules/shown_grids.h"

class QWidget;

namespace dbase {
class Table;
}

// What the main window asks of the data workspace.
class DataWorkspaceWindow {
 public:
  virtual ~DataWorkspaceWindow() = default;

  // The form itself, named "MarcoDatos".
  virtual QWidget* Widget() = 0;

  virtual void FormActivate() = 0;
  virtual void FormDeactivate() = 0;

  // Every tab committed into the model.
  virtual void GuardarTodo() = 0;
  // The rows being typed posted into the model, and the comment taken:
  // what the window shows is what a save writes.
  virtual void CommitPendingEdits() {}
  // The whole data check; non-zero when it listed errors.
  virtual int ComprobarDatos() = 0;
  // The current table renumbered in its shown order; nothing without one.
  virtual void Renumerar() = 0;
  // asig.dbf filled again from the model's subject lines, as a generation
  // run does once the checks have passed.
  virtual void CargarAsig() {}
  // "B&uscar": the find-and-replace dialog over the current grid.
  virtual void MBuscarClick() = 0;
  // The edit commands of the current grid, through the window's clipboard
  // table: cut, copy, paste and delete the selected rows, insert a line,
  // delete ("suprimir") the current one, bring it back, duplicate it, and
  // the filter dialog of the subject lines.
  virtual void MCortarClick() = 0;
  virtual void MCopiarClick() = 0;
  virtual void MPegarClick() = 0;
  virtual void MBorrarClick() = 0;
  virtual void MInsertarClick() = 0;
  virtual void MSuprimirLineaClick() = 0;
  virtual void MRecuperarLineaClick() = 0;
  virtual void MDuplicarLineaClick() = 0;
  virtual void MFiltroClick() = 0;
  // The side panel of the current row shown again (after a print of the
  // incidents or of the error list).
  virtual void MostrarPref() {}
  // The pages and columns that the general parameters leave out hidden
  // again (after the data-entry guide showed every page).
  virtual void PonerTextos() {}
  // The error list's current row on its first finding (the first row that
  // names a record), after a run the checks stopped.
  virtual void ShowFirstFinding() {}
  // "&Enviar selección a Departamentos": the selected subject lines sent
  // to a department the user chooses.
  virtual void MEnviaraDepartClick() = 0;
  // What the preference summary ("Resumen de pref.", SGResPref) and the
  // cross table ("Pr/Gr/As") show, for their reports; none while the
  // window does not build that page, which then has nothing to print.
  virtual std::optional<StringGridView> PreferenceSummary() { return std::nullopt; }
  virtual std::optional<CrossTableView> CrossTable() { return std::nullopt; }
};

// What the main window asks of a solution window.
class SolutionWorkspaceWindow {
 public:
  virtual ~SolutionWorkspaceWindow() = default;

  // Its slot (0 to 9), set by the main window when it opens it.
  int Tag = 0;

  // The form itself, named "MarcoSoluc".
  virtual QWidget* Widget() = 0;

  virtual void FormActivate() = 0;
  virtual void FormDeactivate() = 0;

  // The summary of the current timetable.
  virtual void MostrarResumen() = 0;
  // 1 one teacher, 2 one group, 3 one room, 4 all teachers, 5 all groups,
  // 6 all rooms.
  virtual int GridMode() const = 0;

  // The commands of the timetable pages.
  virtual void MCopiarClick() = 0;
  virtual void MQuitarClick() = 0;
  virtual void MPonerClick() = 0;
  virtual void MFijarClick() = 0;
  virtual void MFijartodoClick() = 0;
  virtual void MFijarhorarioClick() = 0;
  virtual void MMarcarClick() = 0;
  virtual void MMarcartodoClick() = 0;
  // The session editor on the cell's session.
  virtual void MEditarClick() = 0;
  // Copy and edit on the report pages.
  virtual void MCopiar1Click() = 0;
  virtual void MEditar2Click() = 0;
  // Place or move the session of the current report row through the
  // generator.
  virtual void MPonerGenerarClick() = 0;
  virtual void MMoverGenerarClick() = 0;
  // The cell layout dialog of the current view.
  virtual void AbrirConfCelda() = 0;
  // The rotation of marked sessions, and the exchanges of time slots and
  // of teachers, on the selected cell's timetable.
  virtual void MPermutarClick() = 0;
  virtual void MIntercambiarClick() = 0;
  // The timetables of the window's kind on the clipboard: one after
  // another (a one-entity page), or as one table (an all-entities page).
  virtual void CopiarHorariosPortapapeles() = 0;
  virtual void CopiarTablaHorariosPortapapeles() = 0;

  // The titles of the report pages' columns translated again (after the
  // language texts changed).
  virtual void TraducirInformes() {}
  // What the window holds typed and not yet in the model goes there (before
  // the data set is written).
  virtual void CommitPendingEdits() {}

  // The window's own cursors on the teachers, groups and rooms, which the
  // data workspace's selection positions ("Sincro").
  virtual dbase::Table& TablaProf() = 0;
  virtual dbase::Table& TablaGrup() = 0;
  virtual dbase::Table& TablaAula() = 0;
};

// Makes the workspace with the main window as its owner (not yet docked,
// shown or translated). Nothing set: the workspace cannot be opened.
using DataWorkspaceFactory = std::function<DataWorkspaceWindow*(QWidget* owner)>;
using SolutionWorkspaceFactory = std::function<SolutionWorkspaceWindow*(QWidget* owner)>;
// Fills every working table the data workspace shows from the model, as
// the workspace's making does, with no window: empty, or the message of the
// first table that could not be written. A data set is opened only once its
// tables are laid out.
using WorkTablesLayout = std::function<std::string()>;
void SetDataWorkspaceFactory(DataWorkspaceFactory factory, WorkTablesLayout layout = {});
void SetSolutionWorkspaceFactory(SolutionWorkspaceFactory factory);
const DataWorkspaceFactory& DataWorkspaceMaker();
const WorkTablesLayout& WorkTablesLayoutMaker();
const SolutionWorkspaceFactory& SolutionWorkspaceMaker();

// Opens a window of a room above the shell, modally unless its Part says
// otherwise, and frees it: the launcher makes, translates, shows and frees
// it. `tag` is what the command gives the window (TFormNube: 1 save, 2
// open; TFormAsistenteGenerar: the kind 1, 2 or 3), 0 for the others. The
// windows the commands open: "FilePrint" (the print command's choice of
// report), "TFormAsistenteExportar" (the export with its two steps before
// the wizard), "TFormExportarTemvoControl", "TFormNube", "TMarcoPlanti",
// "TFormSelecAsig", "TFormCambioIdioma2", "TFormAsistenteGenerar".
using WindowLauncher = std::function<void(QWidget* owner, int tag)>;
// Whether the window has anything to open from what `owner` (the main
// window) shows now: the print command has a report only for some pages.
// A command whose launcher says no is disabled.
using LauncherAvailability = std::function<bool(const QWidget* owner)>;
// An empty launcher takes the window's away. Without an availability the
// window always has something to open.
void SetWindowLauncher(std::string_view window, WindowLauncher launcher, LauncherAvailability available = {});
// The launcher of the window, or nullptr.
const WindowLauncher* FindWindowLauncher(std::string_view window);
// Whether the window has a launcher with something to open for `owner`.
bool WindowLauncherAvailable(std::string_view window, const QWidget* owner);

// The import command's windows (src/exchange): the import wizard
// (TFormAsistenteImportarDatos), which gives its Tag (below 0 when it was
// cancelled), and the importer the Tag chooses, which fills the working
// tables (false after its message when nothing may be imported). Until the
// wizard is set, "Importar horarios" stays disabled.
using ImportWizardRunner = std::function<int(QWidget* owner)>;
using ImporterRunner = std::function<bool(ImporterKind kind)>;
void SetImportWizard(ImportWizardRunner wizard);
void SetImporter(ImporterRunner importer);
const ImportWizardRunner& ImportWizardOf();
const ImporterRunner& ImporterOf();

// What the generation commands start: RunGeneration (generation/
// run_generation.h) unless another is set (tests record the modes).
using GenerationStarter = std::function<void(std::string_view mode)>;
void SetGenerationStarter(GenerationStarter starter);
void StartGenerationRun(std::string_view mode);
