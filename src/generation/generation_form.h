// The generation window: every run happens inside it. The user sets the
// conditions in a check-box tree, the search power, two time limits and
// the advanced mode with its weight profile, then starts, stops, skips and
// resumes the run and watches it: counters, a banner with the session
// being placed, two clocks, the search memory and a small picture of the
// group timetables filling up.
//
// The window is the run's host (engine/search/run_host.h): the run calls it
// at every feasibility test (Poll, which lets Qt process events at most
// every 20 ms), before every ring (ReadGenerationParameters) and whenever
// there is something to show. Its buttons and its one-second timer reach
// the run only through the engine's requests (StartGeneration, StopRun,
// SkipSession, GenerationTimerTick). While a press of "&Generar" is on the
// stack a second one is refused, and closing the window becomes a stop
// request after which the window closes.
//
// Implementation by topic: generation_form.cpp (components, handlers,
// opening and closing), generation_form_conditions.cpp (the condition tree
// and the controls the run reads), generation_form_run.cpp (the run host).
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/search/run_state.h"
#include "platform/dbase_table.h"
#include "widgets/form_base.h"
#include "widgets/model_change_hub.h"

class ProgressGrid;
class QCheckBox;
class QGroupBox;
class QLCDNumber;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TableNavigator;

class TFormGenerar : public Form<QDialog>, public HubRunHost {
  Q_OBJECT

 public:
  // The designed components only; nothing of the run is read.
  explicit TFormGenerar(QWidget* owner = nullptr);
  ~TFormGenerar() override;

  // The window's creation once the run has been opened (OpenGenerationRun)
  // and the window translated: the controls show the run's parameters, the
  // weight profiles are opened (confgen.DBF made first when missing), the
  // progress grid takes the groups, the timer and the clocks start, and
  // the window becomes the run's host.
  void FormCreate();

  // --- Handlers ------------------------------------------------------------
  // "&Generar" and the automatic resume; refused while a press runs.
  void BGenerarClick();
  void BPararClick();
  void BSigSesClick();
  // "&Salir": closes the window (a stop request while a press runs).
  void BSalirClick();
  void Timer1Timer();
  void CBGenAvanzadaClick();
  // "Modificar &configuraciones": the profile editor, then the weights.
  void BConfGenAvClick();
  // An option was checked: its siblings are unchecked and its condition
  // shows its image.
  void TreeCondicionesToggleCheckbox(QTreeWidgetItem* option);

  // The generation wizard's choices, applied before the window shows.
  void ApplyWizardChoice();

  // Builds the condition tree of the mode the advanced box gives and shows
  // the run's parameters in it.
  void LoadConditionTree();

  // The option checked under a condition (0 = the first); NoOptionChecked
  // when none is, ConditionNodeMissing when the tree has no such node.
  int CheckedOption(Condition condition) const;
  // Checks an option of a condition, unchecking its siblings; nothing when
  // the node or the option is missing.
  void CheckOption(Condition condition, int option);

  // Whether a press of "&Generar" is on the stack.
  bool Running() const { return running_; }
  // What the clocks show, in seconds: "Tiempo total", stopped once the run
  // has finished and while a failed ring holds it (StopMoment), running on
  // while the user has stopped it, and "Tiempo sesión actual"
  // (RingClockTime, stopped by "&Parar").
  double TotalClockSeconds() const;
  double SessionClockSeconds();
  ProgressGrid* Cuadritos() const { return grid_; }
  // The weight profiles the window works on (the data module's
  // TablaConfGen when there is a data module).
  dbase::Table& Profiles();

  // --- The run's host ---------------------------------------------------
  void Poll() override;
  void TimetableChanged() override;
  void ReadGenerationParameters() override;
  double NowSeconds() override;
  void ShowRunControls(RunControls controls) override;
  void ShowRunProgress(int session) override;
  void ShowSearchTry(const SearchTry& levels) override;
  void RingFailed(int session, std::string_view banner) override;
  void RunStoppedByUser(std::string_view banner) override;
  void RunFinished(int unplacedSessions) override;
  void CombinationsFound(int count) override;
  void SaveDataSet() override;
  void CloseRunWindow(bool showDataWindow) override;

 public slots:
  void done(int result) override;
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildComponents();
  // The handler of the window's closing: the last reading of the controls,
  // the timer and clocks stopped, the profiles closed, the solution
  // window's summary refreshed. Runs once.
  void FormClose();
  // A stop request that closes the window once the press returns.
  void RequestClose();
  // Lets Qt process pending events, at most every 20 ms.
  void PumpEvents();
  // The controls as the run reads them.
  RunWindowSettings ControlSettings();
  // The conditions the tree shows, into the run's parameters.
  void TakeConditions();
  void ShowAdvancedControls(bool advanced);
  void ShowProfile();
  void PlaceLevelLabels();
  void ShowClocks();
  QTreeWidgetItem* ConditionNode(Condition condition) const;

  // Components, by their names.
  QTreeWidget* TreeCondiciones;
  QLabel* labPond;
  QLabel* labAlter;
  QLabel* labContig;
  QLabel* labPrefer;
  QLabel* labProhib;
  QLabel* LPotencia;
  QSlider* TrackBarPotencia;
  QLabel* labPot;
  QLabel* LTiempoLimite;
  QSpinBox* EdTiempoMaxSesion;
  QLabel* LTiempoParada;
  QSpinBox* EdTiempoParada;
  QLabel* LSinLimite;
  QCheckBox* CBGenAvanzada;
  QPushButton* BConfGenAv;
  QPlainTextEdit* wwDBEditConfGen;
  TableNavigator* wwDBNavigatorConfGen;
  QLabel* LMemoriaOcupada;
  QLabel* labMemDisp;
  QLabel* LSesiones;
  QLabel* labTotSes;
  QLabel* labActSes;
  QLabel* labSinColSes;
  QLabel* LCombEncontradas;
  QLabel* labCombEncontradas;
  QLabel* labTextoGen;
  QPushButton* BGenerar;
  QPushButton* BParar;
  QPushButton* BSigSes;
  QPushButton* BSalir;
  QGroupBox* OvcClockTotal;
  QGroupBox* OvcClockSesion;
  QLCDNumber* totalDisplay_;
  QLCDNumber* sessionDisplay_;
  ProgressGrid* grid_;
  QTimer* Timer1;

  dbase::Table ownProfiles_{"TablaConfGen"};
  int profileListener_ = -1;
  RunHost* previousHost_ = nullptr;
  bool created_ = false;
  bool closed_ = false;
  bool running_ = false;
  bool closeRequested_ = false;
  bool showDataWindow_ = false;
  bool treeUpdating_ = false;
  QElapsedTimer totalClock_;
  QElapsedTimer pumpClock_;
  // The total clock's time once the run has finished: it shows the run's
  // time from then on.
  std::optional<double> totalStopped_;
};

// The generation window while it exists.
extern TFormGenerar* FormGenerar;
