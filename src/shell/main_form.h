// The main window: the frame that hosts the workspaces, keeps the
// program-wide state for the whole run and gives the services every other
// window calls (translation happens through form_translation.h).
//
// Its life, in this order:
//   TMainForm()     the designed components (panels, status bar, recent-file items)
//   FormCreate()    settings, language file, recent files, panels collapsed,
//                   working tables, automatic-copy clock
//   CreateModel()   the constructor body: workspace slots, AllocateModel, flags
//   FormActivate()  on every activation: translation, shared texts, caption
//   closeEvent()    the exit prompt
//   ~TMainForm()    FormDestroy(): clock, settings, model, language file
// Start() runs the first three; the application does the rest.
//
// Implementation by topic: main_form.cpp (components and events),
// main_form_lifecycle.cpp (start-up, exit, shut-down, automatic copy, data
// file), main_form_recent_files.cpp.
#pragma once

#include <QMainWindow>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "storage/automatic_copy.h"
#include "widgets/form_base.h"

class QAction;
class QLabel;
class QProgressBar;
class QSplitter;
class QTimer;

class TMainForm : public Form<QMainWindow> {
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
  void UpdateMainCaption();
  // Records DataFilePath among the recent files, shows them in the recent-
  // file items and refreshes LastDataFolder.
  void UpdateRecentFiles();
  // Closes and frees every workspace and side panel, in the order the
  // program relies on: the four side panels, the data workspace, then the
  // solution windows. Callers clear WindowEventsEnabled around it.
  void CloseChildWindows();
  // "MEMORIA INSUFICIENTE " and the detail, for the caller that then fails.
  static void ShowLowMemory(std::string_view detail);
  // Writes the data set to `path` (DataFilePath when empty) as a save does:
  // asks first when the file is anonimo.dat, then clears DataModified and
  // UnsavedEdits, records the recent file and writes the data set's
  // settings file. 1 on success; 0 when the user declined or after the
  // writer's message.
  [[nodiscard]] int WriteDataFile(const std::string& path = {});
  // The automatic copy's look at the clock, once a second.
  void ApplicationIdle();
  // Writes the first panel of the status bar (hints and progress texts).
  void ShowHint(const QString& hint);

  // --- Components ---------------------------------------------------------
  QLabel* StatusLine() const { return statusLine_; }
  QProgressBar* OvcMeter1() const { return meter_; }
  // The panels: PanelDat hosts the data workspace, PanelSol the first
  // solution window, PanelInfo the side panels.
  QWidget* PanelDat() const { return panelDat_; }
  QWidget* PanelSol() const { return panelSol_; }
  QWidget* PanelInfo() const { return panelInfo_; }
  QSplitter* SplitHor() const { return splitHor_; }
  QSplitter* SplitVert() const { return splitVert_; }
  // The recent-file items: MHist01..MHist05 for the menu without a data set
  // (MHistoria0), MHist1..MHist5 for the menu with one (MHistoria). Each
  // carries its path as data and shows it escaped as its text; the menus
  // that hold them are built with the other menus.
  const std::array<QAction*, 5>& StartHistoryItems() const { return startHistory_; }
  const std::array<QAction*, 5>& DataHistoryItems() const { return dataHistory_; }

  // --- State kept for the whole run -------------------------------------
  // Slot i is 1 while solution window i exists.
  std::array<int, 10> SolutionSlotOpen{};
  // 1 while the generation wizard is shown; the generation driver reads it.
  int GenerationWizardOpen = 0;
  // The automatic copy's clock, from FormCreate to FormDestroy. The
  // language file's reader is the message lookup's (SetLanguageFile).
  AutosaveClock* Autosave() const { return autosave_.get(); }

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The exit prompt.
  void closeEvent(QCloseEvent* event) override;

 private:
  void RebuildHistoryItems();

  QLabel* statusLine_;
  QProgressBar* meter_;
  QSplitter* splitVert_;
  QWidget* panel1_;
  QSplitter* splitHor_;
  QWidget* panelDat_;
  QWidget* panelSol_;
  QWidget* panelInfo_;
  std::array<QAction*, 5> startHistory_{};
  std::array<QAction*, 5> dataHistory_{};

  std::unique_ptr<AutosaveClock> autosave_;
  QTimer* idleTimer_ = nullptr;
  bool started_ = false;
  bool modelAllocated_ = false;
};

// The main window while it exists.
extern TMainForm* MainForm;
