// The main window: the frame that hosts the workspaces, keeps the
// program-wide state for the whole run and gives the services every other
// window calls (translation happens through form_translation.h).
//
// Its life, in this order:
//   TMainForm()     the designed components (menus, tool bars, panels,
//                   status bar)
//   FormCreate()    settings, language file, recent files, panels collapsed,
//                   working tables, automatic-copy clock
//   CreateModel()   the constructor body: workspace slots, AllocateModel, flags
//   FormActivate()  on every activation: translation, shared texts, caption
//   closeEvent()    the exit prompt
//   ~TMainForm()    FormDestroy(): clock, settings, model, language file
// Start() runs the first three; the application does the rest.
//
// Every command of the two menus and the tool bars is one QAction, made
// once and named as the program knows it; a tool button carries the action
// of its menu item, and a workspace's pop-up menus may add the same actions
// (Command()). One table routes every command (Routes()); one function sets
// every command's enabled, shown and checked state from it (UpdateActions).
// The table is the one place that knows whether a command has a target: a
// row without a handler is a command still to come, always disabled.
//
// Implementation by topic: main_form.cpp (components and events),
// main_form_lifecycle.cpp (start-up, exit, shut-down, automatic copy, data
// file), main_form_recent_files.cpp, main_form_menus.cpp (menus, tool bars,
// status bar), main_form_commands.cpp (the routing table and the commands
// of the shell), main_form_workspaces.cpp (hosting, layouts, errors pane,
// Sincro), main_form_font.cpp (the main font), main_form_files.cpp (the
// data-set commands), main_form_generation.cpp (what a generation run asks
// of the shell).
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/data_entry_guide.h"
#include "shell/hosted_windows.h"
#include "shell/rules/data_set_commands.h"
#include "storage/automatic_copy.h"
#include "widgets/form_base.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolButton;
class GenerationHooks;
class QtDataSetDialogs;
class TMainForm;
enum class EntityTable;

// Where a command goes.
enum class CommandTarget {
  DataWorkspace,   // the data workspace's handler, while it is the active workspace
  SolutionWindow,  // the active solution window's handler (MarcoSoluc)
  Generator,       // StartGenerationRun with the command's run mode
  FileCommand,     // a data-set command (main_form_files.cpp)
  Window,          // a window of a room above the shell, through its launcher
  Dialog,          // a dialog of the shell
  MainWindow,      // the main window's own work
  Help,            // the help file: there is no help viewer on this platform
};

// What a command needs besides its target to be enabled.
enum CommandNeeds : unsigned {
  NeedsNothing = 0,
  // A workspace entered, no data errors listed and a solution built: the
  // generation commands.
  NeedsGeneration = 1,
  NeedsDataWorkspace = 2,
  // The first solution window opened: "Nuevo marco de Soluciones", "Exportar".
  NeedsSolutionsOpened = 4,
  // Solution windows can be made (their factory is set).
  NeedsSolutionFactory = 8,
};

// One row of the routing table. Its handler is OnMain, OnData or
// OnSolution, the run mode of a Generator row, or the launcher a Window
// row names; a row with none is a command still to come.
struct CommandRoute {
  const char* Handler;               // the main window's handler, by its name
  std::vector<const char*> Actions;  // the QActions that run it: menu items of both menus, tool-bar commands
  CommandTarget Target;
  void (DataWorkspaceWindow::*OnData)() = nullptr;
  void (SolutionWorkspaceWindow::*OnSolution)() = nullptr;
  const char* Argument = nullptr;  // the run mode, or the window a launcher opens
  int Tag = 0;                     // what a launcher gives its window
  void (TMainForm::*OnMain)(QObject* sender) = nullptr;
  unsigned Needs = NeedsNothing;
};

// The main window is also what the data-set commands close, show and
// refresh (DataSetWorkspaces); it owns the controller of those commands and
// the dialogs they ask through.
class TMainForm : public Form<QMainWindow>, public DataSetWorkspaces, public DataEntryGuideHost {
  Q_OBJECT

 public:
  // The designed components only; nothing is read or allocated.
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // A main window as the program starts it: made, FormCreate, then
  // CreateModel. Its model may be missing (ModelAllocated()).
  static std::unique_ptr<TMainForm> Start();

  // --- Start-up and shut-down ---------------------------------------------
  void FormCreate();
  // The constructor body: no workspace open, the model allocated and the
  // state flags set. False when the model could not be allocated; the flags
  // then keep their zero start values.
  [[nodiscard]] bool CreateModel();
  bool ModelAllocated() const { return modelAllocated_; }
  void FormActivate();
  void FormDestroy();

  // --- Services of the main window ----------------------------------------
  // Splits DataFilePath into its parts and shows "Zedavozi  " and the data
  // set's folder and name as the caption.
  void UpdateMainCaption() override;
  // Records DataFilePath among the recent files, shows them in the recent-
  // file items and refreshes LastDataFolder.
  void UpdateRecentFiles() override;
  // Closes and frees every workspace and side panel, in the order the
  // program relies on: the four side panels, the data workspace, then the
  // solution windows. Callers clear WindowEventsEnabled around it.
  void CloseChildWindows() override;
  // "MEMORIA INSUFICIENTE " and the detail, for the caller that then fails.
  static void ShowLowMemory(std::string_view detail);
  // Writes the data set to `path` (DataFilePath when empty) through the
  // data-set commands (DataSetCommands::WriteDataFile): asks first when the
  // file is anonimo.dat; only a write to DataFilePath counts as a save. 1 on
  // success; 0 when the user declined or after the writer's message.
  [[nodiscard]] int WriteDataFile(const std::string& path = {});
  // The automatic copy's look at the clock, once a second.
  void ApplicationIdle();
  // Writes the first panel of the status bar (hints and progress texts).
  void ShowHint(const QString& hint);

  // --- Menus and commands (main_form_menus.cpp, main_form_commands.cpp) ---
  // MenuInicio while no data set is open, MenuDatos once one is. Both exist
  // for the whole run; SetMainMenu shows one (nullptr: none) and hides the
  // other.
  QMenuBar* MenuInicio() const { return menuInicio_; }
  QMenuBar* MenuDatos() const { return menuDatos_; }
  QMenuBar* MainMenu() const;
  void SetMainMenu(QMenuBar* menu);

  // The command of that name (a menu item's or tool-bar command's
  // objectName), or nullptr.
  QAction* Command(std::string_view name) const;
  // The routing table: one row per command.
  static const std::vector<CommandRoute>& Routes();
  // Runs a command as its action does; `sender` is what the handler sees.
  void RunCommand(const CommandRoute& route, QObject* sender);
  // Sets every command's enabled, shown and checked state from the routing
  // table, the workspaces and the state flags. Run whenever one of them may
  // have changed and whenever a menu opens.
  void UpdateActions();
  // The data checks refused a run: its commands stay enabled while the
  // error list shows what that check listed (a later check decides anew).
  void RememberRefusedRun();
  // What the workspaces decide besides the routing table (which edit
  // commands their grids allow, which solution buttons a page shows): a
  // command made unavailable stays disabled, a hidden one is hidden, until
  // the workspace says otherwise. By action name.
  void SetCommandAvailable(std::string_view name, bool available);
  // What the workspaces last said of the command (available unless made
  // unavailable).
  bool CommandAvailable(std::string_view name) const;
  void SetCommandShown(std::string_view name, bool shown);

  // Handlers of the shell's own commands; each takes the component that
  // sent it, as the routing table calls it.
  void FileExit(QObject* sender = nullptr);
  // Commits and checks the data, and rebuilds the session table from the
  // data keeping the placements, when the check finds no error; then the
  // data workspace's subject names come to the front.
  void MReorganizarSistemaClick(QObject* sender = nullptr);
  void MReorganizarAutomatClick(QObject* sender = nullptr);
  void MMarcoSolucionesClick(QObject* sender = nullptr);
  // The generation wizard; its kind follows the sender's name: 2 from
  // "MAsistentePonerGenerar", 3 from "MAsistenteMoverGenerar" and
  // "MAsistenteMoverGenerar2", 1 otherwise. GenerationWizardOpen is 1 while
  // it is shown.
  void MAsistenteGenerarClick(QObject* sender = nullptr);
  void MCopiaSeguridadClick(QObject* sender = nullptr);
  void MCambioTextosImpHorariosClick(QObject* sender = nullptr);
  void HelpAbout(QObject* sender = nullptr);
  // Copy in the active solution window goes to the timetable pages'
  // handler or to the report pages' one.
  void SpeedButtonCopiarClick(QObject* sender = nullptr);
  // Edit in the active solution window: the session editor on a
  // timetable page's cell, or on the session of the report row shown.
  void SpeedButtonEditarClick(QObject* sender = nullptr);
  // The cell layout editor on the shown view, then the main font and the
  // data set's settings file.
  void ConfigurarceldaClick(QObject* sender = nullptr);
  // The active solution window's timetables on the clipboard: one after
  // another from a one-entity page, as one table from an all-entities page.
  void SpeedButtonCopiaClipClick(QObject* sender = nullptr);

  // --- The main font (main_form_font.cpp) ---------------------------------
  // The font dialog, starting from MainFont.
  void MFuenteClick(QObject* sender = nullptr);
  void OvcFontComboBoxChange();
  // The size box's text as a whole number: a size from 1 up replaces
  // MainFont's; anything else leaves it. The font is applied in any case.
  void OvcComboSizeFontBoxChange();
  // MainFont on the data workspace's grids and comments memo, and on the
  // active solution window's report grids.
  void ApplyMainFont();

  // --- The data-set commands (main_form_files.cpp) ------------------------
  void FileNew(QObject* sender = nullptr);
  void FileOpen(QObject* sender = nullptr);
  void MSalvarDatosClick(QObject* sender = nullptr);
  void MSalvarDatosComoClick(QObject* sender = nullptr);
  void MSalvarestadoactualClick(QObject* sender = nullptr);
  void MRecuperarEstadosAnterioresClick(QObject* sender = nullptr);
  void NuevaSolucClick(QObject* sender = nullptr);
  void MParametrosGeneralesClick(QObject* sender = nullptr);
  // The recent-file items; the path is the sender's data.
  void MHistClick(QObject* sender = nullptr);
  void MAsistenteCombinarHorarios1Click(QObject* sender = nullptr);
  void MAsistenteCombinarHorarios2Click(QObject* sender = nullptr);
  void MImportardatosClick(QObject* sender = nullptr);
  // The data-entry guide: on a new data set (1), or on the open one when
  // there is one (2).
  void MAsistenteEntrarDatos1Click(QObject* sender = nullptr);
  void MAsistenteEntrarDatos2Click(QObject* sender = nullptr);
  // Shows the data-entry guide (not modal) over the data workspace; one at
  // a time.
  void ShowDataEntryWizard();
  // What the guide asks: the data workspace alone, without menu and tool
  // bar, and everything back.
  void ShowGuidedLayout(bool guided) override;
  // The guide's place: a strip under the tool bar's, shown while the guide
  // is docked there.
  QWidget* GuideDock() const override { return guideDock_; }
  // Whether the windows the data-set command of that handler opens are
  // bound (the import's wizard and importers); a command without them has
  // no target.
  static bool FileCommandBuilt(std::string_view handler);

  // The controller behind those commands, and the dialogs it asks through:
  // the main window's own on the screen, or others a caller puts in place
  // (nullptr brings the main window's back).
  DataSetCommands& FileCommands() { return *fileCommands_; }
  QtDataSetDialogs& ScreenDataSetDialogs() { return *screenDialogs_; }
  void SetDataSetDialogs(DataSetDialogs* dialogs);

  // --- What the data-set commands ask of the main window ------------------
  void CloseSolutionWindows() override;
  [[nodiscard]] bool ResetWorkTables(bool sayFailure = true) override;
  [[nodiscard]] bool LayOutWorkTables() override;
  void FocusDataWorkspace() override;
  void UpdateReorganiseCheck() override;
  void ShowStartMenu() override;
  void SizePanelsForNewDataSet() override;
  // The solution panel at its height from the settings; one still
  // collapsed as the program starts on a machine where it was never sized
  // opens as a new data set opens it.
  void ApplyPanelSettings() override;
  void CommitPendingEdits() override;
  void BringSessionsInStep(SessionsInStep& sync) override;
  void SessionsPutBack() override;

  // --- Workspaces (main_form_workspaces.cpp) ------------------------------
  // Raises the data workspace, or makes it: tag 0 for an ordinary data set,
  // 1 after an import (the workspace reads Tag to know).
  void ShowDataWorkspace(int tag) override;
  // Opens one more solution window in the first free slot: slot 0 docked
  // in PanelSol, slots 1 to 9 floating above the main window. Nothing when
  // all ten are open.
  void OpenSolutionWorkspace() override;
  // Empties the error list and clears DataErrorFlag.
  void ResetErrorsTable();
  // Sizes PanelSol and the data workspace's errors pane from DataErrorFlag.
  void LayoutErrorsPanel();
  // Hides the data workspace's find dialog.
  void HideSearchForm();
  // Positions the active solution window on the teacher, group or room
  // selected in the data workspace ("Sincro").
  void SyncSolutionToData();
  // Sincro: while it is checked and the active solution window's page shows
  // that kind of entity, the window's table of it goes to `abbrev` (a key
  // it lacks leaves it where it was).
  void FollowInSolutionWindow(EntityTable kind, const std::string& abbrev);
  // The main window's menus and tool bars for the workspace the focus came
  // into: the data tool bar and edit menu for the data workspace; the
  // solution tool bar for a solution window, which becomes MarcoSoluc.
  void EnterDataWorkspace();
  void EnterSolutionWorkspace(int slot);

  // The three layout buttons, by the sender's name.
  void LayoutClick(QObject* sender);
  void SplitHorMoved();
  void SplitVertMoved();
  // "&Datos": the side panel wide, no solution panel.
  void MMarcoDatosClick(QObject* sender = nullptr);
  // The focus came into the solution panel: the data are checked.
  void PanelSolEnter();
  void CBSincroClick();

  // Puts a form into one of the panels (PanelDat, PanelSol, PanelInfo),
  // borderless, filling it: the workspaces and the side panels (the
  // session panel, the data window's panels). A form docked there already
  // stays as it is.
  void Dock(QWidget* form, QWidget* panel);

  // The data workspace, the active solution window and the window of a
  // slot (nullptr for a closed slot), while they exist.
  DataWorkspaceWindow* MarcoDatos() const override;
  SolutionWorkspaceWindow* MarcoSoluc() const;
  SolutionWorkspaceWindow* ListaMarcoSoluc(int slot) const;

  // Heights and widths of the panels, in pixels.
  void SetSolutionPanelHeight(int height);
  // The side panel's one rule, for every panel it hosts (preferences,
  // session information, colours, connections): open at InfoPanelWidth
  // while a panel is hosted in PanelInfo (a child widget not hidden on
  // purpose), collapsed while none is. It is applied by itself whenever a
  // panel is put into PanelInfo, shown, hidden or taken out, and after
  // every command that sizes the panels.
  void LayoutInfoPanel();
  // Whether PanelInfo hosts a panel.
  bool InfoPanelHosts() const;
  // PanelInfo shows one panel at a time: every panel docked there but
  // `keep` is hidden, whichever window docked it.
  void HideInfoPanels(const QWidget* keep = nullptr);

  // --- Components ---------------------------------------------------------
  QLabel* StatusLine() const { return statusLine_; }
  // The status bar's third panel: what a solution window holds for a put.
  QLabel* StatusSession() const { return statusSession_; }
  QProgressBar* OvcMeter1() const { return meter_; }
  // The panels: PanelDat hosts the data workspace, PanelSol the first
  // solution window, PanelInfo the side panels.
  QWidget* PanelDat() const { return panelDat_; }
  QWidget* PanelSol() const { return panelSol_; }
  QWidget* PanelInfo() const { return panelInfo_; }
  QSplitter* SplitHor() const { return splitHor_; }
  QSplitter* SplitVert() const { return splitVert_; }
  // The tool bar and its four groups.
  QWidget* SpeedBarInicio() const { return speedBar_; }
  QWidget* PanelSBAbrir() const { return panelSBAbrir_; }
  QWidget* PanelSBGuardar() const { return panelSBGuardar_; }
  QWidget* PanelSBDatos() const { return panelSBDatos_; }
  QWidget* PanelSBSoluc() const { return panelSBSoluc_; }
  QCheckBox* CBSincro() const { return cbSincro_; }
  QFontComboBox* OvcFontComboBox() const { return fontBox_; }
  QComboBox* OvcComboSizeFontBox() const { return sizeBox_; }
  // The recent-file items: MHist01..MHist05 for the menu without a data set
  // (MHistoria0), MHist1..MHist5 for the menu with one (MHistoria). Each
  // carries its path as data and shows it escaped as its text.
  const std::array<QAction*, 5>& StartHistoryItems() const { return startHistory_; }
  const std::array<QAction*, 5>& DataHistoryItems() const { return dataHistory_; }

  // --- State kept for the whole run -------------------------------------
  // Slot i is 1 while solution window i exists.
  std::array<int, 10> SolutionSlotOpen{};
  // 1 while the generation wizard is shown; the generation driver reads it.
  int GenerationWizardOpen = 0;
  // What the last ShowDataWorkspace was given: 1 after an import, else 0.
  int Tag = 0;
  // The automatic copy's clock, from FormCreate to FormDestroy. The
  // language file's reader is the message lookup's (SetLanguageFile).
  AutosaveClock* Autosave() const { return autosave_.get(); }

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The exit prompt.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Workspace { None, Data, Solution };
  // The width a collapsed panel keeps, so that its splitter can still be
  // dragged; the settings' panel sizes start at it.
  static constexpr int kCollapsedPanel = 5;

  void RebuildHistoryItems();
  // The data-set commands' controller and the dialogs of other windows it
  // opens (main_form_files.cpp).
  void MakeFileCommands();
  // What the windows of the generation room call back into: the run's hooks
  // and the change window's "Salvar &estado actual" (main_form_generation.cpp).
  void InstallGenerationHooks();
  void RemoveGenerationHooks();
  void BuildMenus();
  void BuildSpeedBar();
  void BuildStatusBar();
  QAction* MakeCommand(const char* name, const char* caption);
  QToolButton* SpeedButton(QWidget* group, const char* name, QAction* command);
  bool GenerationAllowed() const;
  bool DataCommandsLive() const;
  // Whether the row names a handler: without one the command is still to
  // come.
  static bool HasHandler(const CommandRoute& route);
  bool CommandEnabled(const CommandRoute& route) const;
  // The workspace the focus moved into, and the solution panel's entry.
  void FocusMoved(QWidget* old, QWidget* now);
  // Whether the event puts a panel into PanelInfo, takes one out, shows or
  // hides one; the side panel's rule then applies once the event is over.
  bool SidePanelEvent(QObject* watched, QEvent* event);
  void QueueInfoPanelLayout();
  void WorkspaceActivated(Workspace workspace, int slot);
  void SolutionWindowGone(int slot);
  int ActiveSlotOf(const QWidget* widget) const;

  QLabel* statusLine_;
  QProgressBar* meter_;
  QLabel* statusSession_ = nullptr;
  QSplitter* splitVert_;
  QWidget* panel1_;
  QSplitter* splitHor_;
  QWidget* panelDat_;
  QWidget* panelSol_;
  QWidget* panelInfo_;
  QMenuBar* menuInicio_ = nullptr;
  QMenuBar* menuDatos_ = nullptr;
  QWidget* speedBar_ = nullptr;
  QWidget* guideDock_ = nullptr;
  QWidget* panelSBAbrir_ = nullptr;
  QWidget* panelSBGuardar_ = nullptr;
  QWidget* panelSBDatos_ = nullptr;
  QWidget* panelSBSoluc_ = nullptr;
  QCheckBox* cbSincro_ = nullptr;
  QFontComboBox* fontBox_ = nullptr;
  QComboBox* sizeBox_ = nullptr;
  std::array<QAction*, 5> startHistory_{};
  std::array<QAction*, 5> dataHistory_{};

  // Every command by name, and the tool button that carries it.
  std::map<std::string, QAction*, std::less<>> commands_;
  std::map<std::string, QToolButton*, std::less<>> speedButtons_;
  std::map<std::string, bool, std::less<>> unavailable_;
  std::map<std::string, bool, std::less<>> hidden_;
  bool solutionsOpened_ = false;

  // The hosted workspaces: the form, and its interface while the form lives.
  QPointer<QWidget> dataForm_;
  DataWorkspaceWindow* dataWindow_ = nullptr;
  std::array<QPointer<QWidget>, 10> solutionForms_{};
  std::array<SolutionWorkspaceWindow*, 10> solutionWindows_{};
  std::array<QObject*, 10> solutionObjects_{};  // identity only: never used as a window
  int activeSlot_ = -1;  // MarcoSoluc's slot
  Workspace entered_ = Workspace::None;
  int enteredSlot_ = -1;

  std::unique_ptr<QtDataSetDialogs> screenDialogs_;
  std::unique_ptr<DataSetCommands> fileCommands_;
  // What a generation run asks of the shell, installed while the window
  // lives (main_form_generation.cpp).
  std::unique_ptr<GenerationHooks> generationHooks_;
  // The error list's count of changes as a refused run left it
  // (DataEntryServices::ListChanges); none before any refusal.
  std::optional<uint64_t> refusedRunList_;

  std::unique_ptr<AutosaveClock> autosave_;
  QTimer* idleTimer_ = nullptr;
  bool started_ = false;
  bool modelAllocated_ = false;
  bool infoLayoutPending_ = false;
};

// The main window while it exists.
extern TMainForm* MainForm;
