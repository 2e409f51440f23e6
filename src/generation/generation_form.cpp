/*
 * Runs the generation window, a modal dialog with the condition tree, power and time controls, the
 * weight profiles, session counters, a progress picture and two clocks. The constructor builds the
 * components and loads the tree from the run's current parameters. FormCreate then loads the run's
 * values, opens the weight profile table, sizes the progress picture, installs the form as the run
 * host and in FormGenerar, and starts the one-second timer. BGenerarClick runs StartGeneration to
 * the end with running_ set. Any close request made while running_ is set only stops the run and
 * marks closeRequested_, and BGenerarClick closes the window once the run returns. FormClose reads
 * the parameters back, stops the timer, releases the profile table and restores the previous run
 * host; closed_ makes it run only once.
 */
#include "generation/generation_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "engine/model/engine_state.h"
#include "engine/model/timetable_model.h"
#include "engine/search/generation_run.h"
#include "engine/search/run_host.h"
#include "generation/progress_grid.h"
#include "generation/run_generation.h"
#include "generation/weight_profile_dialog.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"
#include "storage/weight_profiles.h"
#include "widgets/table_navigator.h"

// Set by FormCreate. The destructor clears it only when it still points to that form.
TFormGenerar* FormGenerar = nullptr;

namespace {

// The levels and counters are data: no design text.
QLabel* DataLabel(QWidget* parent, const char* name) {
  // Gets no design text, only a name. The minimum width of 80 keeps a short value from shrinking
  // the layout.
  QLabel* label = Named<QLabel>(parent, name);
  label->setMinimumWidth(80);
  return label;
}

QGroupBox* Clock(QWidget* parent, const char* name, const char* caption, QLCDNumber*& display) {
  auto* box = Named<QGroupBox>(parent, name, caption);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(6, 2, 6, 4);
  // An 8-digit flat display. It is returned through `display` and reads "00:00:00" until the first
  // ShowClocks.
  display = new QLCDNumber(8, box);
  display->setSegmentStyle(QLCDNumber::Flat);
  display->setFrameShape(QFrame::NoFrame);
  display->setFixedHeight(26);
  display->display(QStringLiteral("00:00:00"));
  layout->addWidget(display);
  return box;
}

QString ClockText(double seconds) {
  // Drops the fraction and does not wrap hours at 24: 3725.9 seconds shows as "01:02:05". The
  // width of 2 is only a minimum.
  const long long whole = static_cast<long long>(seconds);
  return QStringLiteral("%1:%2:%3")
      .arg(whole / 3600, 2, 10, QLatin1Char('0'))
      .arg((whole / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

TFormGenerar::TFormGenerar(QWidget* owner) : Form(owner, "FormGenerar", "Generar") { BuildComponents(); }

TFormGenerar::~TFormGenerar() {
  // When the form is destroyed without closing after FormCreate ran, FormClose still reads the
  // parameters back and hands back the run host.
  if (!closed_ && created_) FormClose();
  if (FormGenerar == this) FormGenerar = nullptr;
}

void TFormGenerar::BuildComponents() {
  setModal(true);
  auto* top = new QHBoxLayout;

  // Left: the conditions and, in advanced generation, the weight profile.
  auto* left = new QVBoxLayout;
  TreeCondiciones = Named<QTreeWidget>(this, "TreeCondiciones");
  TreeCondiciones->setHeaderHidden(true);
  TreeCondiciones->setColumnCount(1);
  TreeCondiciones->setFixedWidth(300);
  TreeCondiciones->setUniformRowHeights(true);
  TreeCondiciones->setIndentation(16);
  // The level labels are children of the viewport. PlaceLevelLabels repositions them when the
  // viewport resizes (eventFilter), when items expand or collapse, and when the tree scrolls.
  TreeCondiciones->viewport()->installEventFilter(this);
  QWidget* viewport = TreeCondiciones->viewport();
  labPond = DataLabel(viewport, "labPond");
  labAlter = DataLabel(viewport, "labAlter");
  labContig = DataLabel(viewport, "labContig");
  labPrefer = DataLabel(viewport, "labPrefer");
  labProhib = DataLabel(viewport, "labProhib");
  for (QLabel* level : {labPond, labAlter, labContig, labPrefer, labProhib}) {
    // Undoes DataLabel's minimum width for the level labels.
    level->setMinimumWidth(0);
    level->setAlignment(Qt::AlignCenter);
    level->setStyleSheet(QStringLiteral("font-weight: bold; color: #1a4f8b;"));
  }
  left->addWidget(TreeCondiciones);
  left->addStretch();
  top->addLayout(left);

  // Right: power, time limits, the advanced box, the counters and, in
  // advanced generation, the weight profile, so that the tree keeps its
  // whole height in both modes.
  auto* right = new QGridLayout;
  BConfGenAv = Named<QPushButton>(this, "BConfGenAv", "Modificar &configuraciones");
  wwDBEditConfGen = Named<QPlainTextEdit>(this, "wwDBEditConfGen");
  wwDBEditConfGen->setReadOnly(true);
  wwDBEditConfGen->setFixedHeight(40);
  wwDBEditConfGen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  wwDBNavigatorConfGen = new TableNavigator(
      this, TableNavigator::First | TableNavigator::Prior | TableNavigator::Next | TableNavigator::Last);
  wwDBNavigatorConfGen->setObjectName(QStringLiteral("wwDBNavigatorConfGen"));
  auto* profileRow = new QHBoxLayout;
  profileRow->addWidget(BConfGenAv);
  profileRow->addStretch();
  profileRow->addWidget(wwDBNavigatorConfGen);
  LCombEncontradas = Named<QLabel>(this, "LCombEncontradas", "Combinaciones encontradas:");
  labCombEncontradas = DataLabel(this, "labCombEncontradas");
  auto* combinations = new QHBoxLayout;
  combinations->addWidget(LCombEncontradas);
  combinations->addSpacing(6);
  combinations->addWidget(labCombEncontradas);
  combinations->addStretch();
  right->setVerticalSpacing(4);
  int row = 0;
  LPotencia = Named<QLabel>(this, "LPotencia", "Potencia:");
  TrackBarPotencia = Named<QSlider>(this, "TrackBarPotencia");
  TrackBarPotencia->setOrientation(Qt::Horizontal);
  TrackBarPotencia->setRange(1, 6);
  TrackBarPotencia->setSingleStep(1);
  TrackBarPotencia->setPageStep(1);
  TrackBarPotencia->setTickPosition(QSlider::TicksBelow);
  TrackBarPotencia->setTickInterval(1);
  // Power 2 lasts only until FormCreate puts in the run's power.
  TrackBarPotencia->setValue(2);
  TrackBarPotencia->setMinimumWidth(150);
  labPot = DataLabel(this, "labPot");
  right->addWidget(LPotencia, row, 0);
  right->addWidget(TrackBarPotencia, row, 1);
  right->addWidget(labPot, row, 2);
  ++row;
  // The slider's scale: digits, which no language changes.
  auto* scale = new QWidget(this);
  auto* scaleLayout = new QHBoxLayout(scale);
  scaleLayout->setContentsMargins(4, 0, 4, 0);
  for (int power = 1; power <= 6; ++power) {
    auto* digit = new QLabel(scale);
    digit->setTextFormat(Qt::PlainText);
    digit->setText(QString::number(power));
    // Each digit gets an equal stretch. The first is aligned left, the last right and the rest
    // centred.
    digit->setAlignment(power == 1 ? Qt::AlignLeft : power == 6 ? Qt::AlignRight : Qt::AlignCenter);
    scaleLayout->addWidget(digit, 1);
  }
  ExcludeFromTranslation(scale);
  right->addWidget(scale, row, 1);
  ++row;
  LTiempoLimite = Named<QLabel>(this, "LTiempoLimite", "Tiempo máximo por sesión (en minutos):");
  EdTiempoMaxSesion = Named<QSpinBox>(this, "EdTiempoMaxSesion");
  EdTiempoParada = Named<QSpinBox>(this, "EdTiempoParada");
  for (QSpinBox* edit : {EdTiempoMaxSesion, EdTiempoParada}) {
    edit->setRange(-9, 99);  // two characters
    edit->setFixedWidth(56);
  }
  // A stop time of 10 seconds holds until FormCreate loads the run's value.
  EdTiempoParada->setValue(10);
  LTiempoParada = Named<QLabel>(this, "LTiempoParada", "Tiempo de parada (en segundos):");
  LSinLimite = Named<QLabel>(this, "LSinLimite", "( 0 - Sin límite de tiempo)");
  right->addWidget(LTiempoLimite, row, 0, 1, 2);
  right->addWidget(EdTiempoMaxSesion, row, 2);
  ++row;
  right->addWidget(LTiempoParada, row, 0, 1, 2);
  right->addWidget(EdTiempoParada, row, 2);
  ++row;
  right->addWidget(LSinLimite, row, 0, 1, 3);
  ++row;
  CBGenAvanzada = Named<QCheckBox>(this, "CBGenAvanzada", "Generación avanzada");
  CBGenAvanzada->setChecked(true);
  right->addWidget(CBGenAvanzada, row, 0, 1, 3);
  ++row;
  right->setRowMinimumHeight(row++, 8);
  LSesiones = Named<QLabel>(this, "LSesiones", "SESIONES:");
  LSesiones->setStyleSheet(QStringLiteral("font-weight: bold;"));
  right->addWidget(LSesiones, row++, 0, 1, 3);
  // The lambda advances `row` through its reference capture, so the counters take consecutive
  // rows. Each caption is right-aligned in column 0 and its value spans columns 1 and 2.
  const auto counter = [&](const char* captionName, const char* caption, QLabel*& value, const char* valueName) {
    right->addWidget(Named<QLabel>(this, captionName, caption), row, 0, Qt::AlignRight);
    value = DataLabel(this, valueName);
    right->addWidget(value, row++, 1, 1, 2);
  };
  counter("LTotSes", "Total:", labTotSes, "labTotSes");
  counter("LActSes", "Actual:", labActSes, "labActSes");
  counter("LSinColSes", "Sin colocar:", labSinColSes, "labSinColSes");
  counter("LMemoriaOcupada", "Memoria ocupada:", labMemDisp, "labMemDisp");
  // Looked up by name because the counter lambda does not hand back its caption label. findChild
  // returns null if no such child exists.
  LMemoriaOcupada = findChild<QLabel*>(QStringLiteral("LMemoriaOcupada"));
  right->setRowMinimumHeight(row++, 12);
  right->addLayout(profileRow, row++, 0, 1, 3);
  right->addWidget(wwDBEditConfGen, row++, 0, 1, 3);
  right->addLayout(combinations, row++, 0, 1, 3);
  // A stretching row below the last one keeps the controls at the top.
  right->setRowStretch(row, 1);
  top->addLayout(right);

  // The banner and the progress picture.
  auto* middle = new QHBoxLayout;
  labTextoGen = DataLabel(this, "labTextoGen");
  labTextoGen->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  labTextoGen->setFrameShape(QFrame::StyledPanel);
  labTextoGen->setAlignment(Qt::AlignCenter);
  labTextoGen->setFixedSize(440, 141);
  labTextoGen->setWordWrap(false);
  middle->addWidget(labTextoGen, 1);
  auto* gridArea = new QFrame(this);
  gridArea->setObjectName(QStringLiteral("PanelCuadritos"));
  grid_ = new ProgressGrid(gridArea);
  grid_->setObjectName(QStringLiteral("DGCuadritos"));
  middle->addWidget(gridArea, 0, Qt::AlignVCenter);

  // The clocks and the run's buttons.
  auto* bottom = new QHBoxLayout;
  OvcClockTotal = Clock(this, "OvcClockTotal", "Tiempo total", totalDisplay_);
  OvcClockSesion = Clock(this, "OvcClockSesion", "Tiempo sesión actual", sessionDisplay_);
  bottom->addWidget(OvcClockTotal);
  bottom->addWidget(OvcClockSesion);
  bottom->addStretch();
  BGenerar = Named<QPushButton>(this, "BGenerar", "&Generar");
  BParar = Named<QPushButton>(this, "BParar", "&Parar");
  BSigSes = Named<QPushButton>(this, "BSigSes", "S&altar Sesión");
  BSalir = Named<QPushButton>(this, "BSalir", "&Salir");
  for (QPushButton* button : {BGenerar, BParar, BSigSes, BSalir}) {
    button->setAutoDefault(false);
    button->setMinimumWidth(96);
    bottom->addWidget(button);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle);
  layout->addLayout(bottom);
  // The dialog takes its layout's size hint and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Ticks every second once FormCreate starts the timer.
  Timer1->setInterval(1000);

  connect(BGenerar, &QPushButton::clicked, this, &TFormGenerar::BGenerarClick);
  connect(BParar, &QPushButton::clicked, this, &TFormGenerar::BPararClick);
  connect(BSigSes, &QPushButton::clicked, this, &TFormGenerar::BSigSesClick);
  connect(BSalir, &QPushButton::clicked, this, &TFormGenerar::BSalirClick);
  connect(Timer1, &QTimer::timeout, this, &TFormGenerar::Timer1Timer);
  connect(CBGenAvanzada, &QCheckBox::toggled, this, &TFormGenerar::CBGenAvanzadaClick);
  connect(BConfGenAv, &QPushButton::clicked, this, &TFormGenerar::BConfGenAvClick);
  connect(TreeCondiciones, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item) { TreeCondicionesToggleCheckbox(item); });
  connect(TreeCondiciones, &QTreeWidget::itemExpanded, this, [this] { PlaceLevelLabels(); });
  connect(TreeCondiciones, &QTreeWidget::itemCollapsed, this, [this] { PlaceLevelLabels(); });
  connect(TreeCondiciones->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceLevelLabels(); });

  // Until FormCreate the window shows the run's current parameters.
  LoadConditionTree();
  // Shows the controls of the box's initial checked state.
  ShowAdvancedControls(CBGenAvanzada->isChecked());
}

// Every use of the profiles goes through here, so that opening, listening and closing all touch
// the same table: the data module's when it exists, else the form's own.
dbase::Table& TFormGenerar::Profiles() { return DataMod ? DataMod->TablaConfGen : ownProfiles_; }

void TFormGenerar::FormCreate() {
  const RunWorkingState& run = CurrentRun();
  const TimetableModel& model = Model();
  // Empties every data label before the run's values are shown.
  for (QLabel* label : {labMemDisp, labTotSes, labActSes, labSinColSes, labPond, labAlter, labContig, labPrefer,
                        labProhib, labPot, labTextoGen, labCombEncontradas}) {
    label->clear();
  }
  TrackBarPotencia->setValue(run.Parameters.Power);
  EdTiempoMaxSesion->setValue(run.Parameters.MinutesPerSession);
  EdTiempoParada->setValue(run.Parameters.StopSeconds);
  {
    // A change of the box loads the tree of its mode; the tree is loaded
    // here in any case.
    const QSignalBlocker quiet(CBGenAvanzada);
    CBGenAvanzada->setChecked(run.Parameters.AdvancedGeneration != 0);
  }
  // Shows the controls for the start of a run.
  ShowRunControls(RunControls::Start);

  // The weight profiles: made when missing, opened on the profile in use
  // (the first one when none has the run's weights).
  dbase::Table& profiles = Profiles();
  // The form's own table gets its path only when there is no data module.
  if (!DataMod) ownProfiles_.SetTableName(WeightProfileTablePath());
  // Opens the table only when it is known to exist and is not open yet. An error is reported and
  // the form goes on with a closed table, whose description ShowProfile leaves empty.
  if (EnsureWeightProfileTable() && !profiles.Active()) {
    try {
      profiles.Open();
      if (!FindWeightProfile(profiles, run.Weights)) profiles.First();
    } catch (const std::exception& error) {
      platform::UI().ShowMessage(AttentionTitle, error.what(), platform::MessageIcon::Stop,
                                 platform::MessageButtons::Ok);
    }
  }
  wwDBNavigatorConfGen->SetTable(&profiles);
  // The listener id is kept so FormClose can remove it. Every notification from the table
  // refreshes the profile description.
  profileListener_ = profiles.AddListener([this](dbase::Table&, const dbase::Notification&) { ShowProfile(); });
  LoadConditionTree();
  ShowProfile();

  // The groups of the progress picture, in the order the groups table shows
  // them when it is open, else in the model's.
  std::vector<int32_t> groups;
  // The table's IDs outside 0 to GroupCapacity - 1 are skipped. Without the table, every model
  // group whose ID is not NoEntry is listed by its index.
  if (DataMod && DataMod->TablaGrup.Active() && DataMod->TablaGrup.FindField("ID")) {
    const dbase::Table& table = DataMod->TablaGrup;
    for (int r = 0; r < table.RowCount(); ++r) {
      const long long id = table.RowData(r).Integer("ID");
      if (id >= 0 && id < GroupCapacity) groups.push_back(static_cast<int32_t>(id));
    }
  } else {
    for (int g = 0; g < model.GroupCount; ++g) {
      if (model.Groups[g].ID != NoEntry) groups.push_back(g);
    }
  }
  grid_->SetRows(std::move(groups));
  const int hours = model.Parameters.DaysPerWeek * model.Parameters.HoursPerDay;
  // For 5 days of 6 hours the picture has 30 columns with a second argument of 2, or 60 columns
  // with 1 in half-hour mode.
  grid_->SetColumns(model.Parameters.HalfHourMode ? 2 * hours : hours, model.Parameters.HalfHourMode ? 1 : 2);

  // The previous host is kept so FormClose can restore it. created_ lets FormClose and the
  // destructor know that this setup happened.
  previousHost_ = &CurrentRunHost();
  SetRunHost(this);
  FormGenerar = this;
  created_ = true;
  // The clocks restart from zero, with the frozen total and the ring clock reset before the first
  // display.
  totalClock_.start();
  totalStopped_.reset();
  pumpClock_.start();
  CurrentRun().RingClockSeconds = 0;
  Timer1->start();
  ShowClocks();
}

void TFormGenerar::FormClose() {
  if (closed_) return;
  // Set first, so the destructor or a later done calls do not close a second time.
  closed_ = true;
  // The controls are read back before the timer and the table are released.
  ReadGenerationParameters();
  Timer1->stop();
  Model().KeysPending = true;
  dbase::Table& profiles = Profiles();
  if (profileListener_ >= 0) profiles.RemoveListener(profileListener_);
  profileListener_ = -1;
  wwDBNavigatorConfGen->SetTable(nullptr);
  if (profiles.Active()) {
    try {
      // An unsaved edit of a profile is cancelled before the table closes. An exception here is
      // ignored.
      if (profiles.State() != dbase::TableState::Browse) profiles.Cancel();
      profiles.Close();
    } catch (const std::exception&) {
      // Nothing of the user's is pending on a closed profile table.
    }
  }
  // Restores the previous host only while this form is still the host. If the previous host was
  // this form, no host is set.
  if (created_ && &CurrentRunHost() == this) SetRunHost(previousHost_ == this ? nullptr : previousHost_);
  RunGenerationHooks().RefreshSolutionSummary();
}

// --- Buttons -------------------------------------------------------------------

void TFormGenerar::BGenerarClick() {
  // A second click, or a timer tick, while a run is in progress does not start another run. Once
  // closed, nothing starts.
  if (running_ || closed_) return;
  running_ = true;
  const RunOutcome outcome = StartGeneration();
  running_ = false;
  ShowClocks();
  // A full run has made a solution present.
  RunGenerationHooks().UpdateMainCaption();
  // A close asked for during the run, or a run that ended closed, closes the window only now that
  // StartGeneration has returned and running_ is clear.
  if (outcome == RunOutcome::Closed || closeRequested_) {
    if (showDataWindow_) RunGenerationHooks().ShowDataWindow();
    done(QDialog::Rejected);
  }
}

void TFormGenerar::BPararClick() {
  StopRun();
  ShowClocks();
}

void TFormGenerar::BSigSesClick() { SkipSession(); }

void TFormGenerar::BSalirClick() {
  // During a run, "&Salir" only stops it. BGenerarClick closes the window afterwards.
  if (running_) {
    RequestClose();
    return;
  }
  reject();
}

void TFormGenerar::RequestClose() {
  closeRequested_ = true;
  // Stops only a run that is going. In every case closeRequested_ makes BGenerarClick close the
  // window.
  if (CurrentRun().State == RunState::RunGoing) StopRun();
}

void TFormGenerar::Timer1Timer() {
  ShowClocks();
  // A resume from the tick starts a new run only while no run is going and the form is open.
  if (GenerationTimerTick(NowSeconds()) == TimerAction::Resume && !running_ && !closed_) BGenerarClick();
}

double TFormGenerar::TotalClockSeconds() const {
  // A frozen total wins, then a ring stop, then the running clock. A StopMoment of 125.4 shows
  // 124.4, which reads "00:02:04", and a clock that never started shows 0.
  if (totalStopped_) return *totalStopped_;
  // A run stopped by a ring that cannot be placed shows the moment it
  // stopped until it goes on (StopMoment is NowSeconds, one second ahead).
  if (const double stopped = CurrentRun().StopMoment; stopped != 0) return std::max(stopped - 1.0, 0.0);
  return totalClock_.isValid() ? totalClock_.elapsed() / 1000.0 : 0;
}

double TFormGenerar::SessionClockSeconds() { return RingClockTime(NowSeconds()); }

void TFormGenerar::ShowClocks() {
  totalDisplay_->display(ClockText(TotalClockSeconds()));
  sessionDisplay_->display(ClockText(SessionClockSeconds()));
}

void TFormGenerar::BConfGenAvClick() {
  dbase::Table& profiles = Profiles();
  if (!profiles.Active()) return;
  auto editor = CreateForm<TFormConfGenAv2>(this, &profiles);
  ShowModal(*editor);
  // The editor is destroyed before the weights of the current profile are copied into the run and
  // shown.
  editor.reset();
  CurrentRun().Weights = ProfileWeights(profiles);
  ShowProfile();
}

void TFormGenerar::ShowProfile() {
  const dbase::Table& profiles = Profiles();
  QString text;
  // The description is shown only from an open table that has rows, or a pending row, and a
  // DESCRIP field. Otherwise the box is cleared.
  if (profiles.Active() && (!profiles.IsEmpty() || profiles.PendingRow() >= 0) && profiles.FindField("DESCRIP")) {
    text = platform::ToQString(profiles.GetText("DESCRIP"));
  }
  // Writing only when the text differs avoids resetting the box on every table notification.
  if (wwDBEditConfGen->toPlainText() != text) wwDBEditConfGen->setPlainText(text);
}

// --- Closing -------------------------------------------------------------------

void TFormGenerar::done(int result) {
  // While running, a close becomes a request. Otherwise FormClose runs before the modal loop ends.
  if (running_) {
    RequestClose();
    return;
  }
  if (created_) FormClose();
  QDialog::done(result);
}

void TFormGenerar::reject() {
  if (running_) {
    RequestClose();
    return;
  }
  QDialog::reject();
}

void TFormGenerar::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The close is refused while running. BGenerarClick closes the window after the run.
    event->ignore();
    RequestClose();
    return;
  }
  QDialog::closeEvent(event);
}

void TFormGenerar::CloseRunWindow(bool showDataWindow) {
  // Once asked for, showing the data window stays on. When a run is going, closing waits for
  // BGenerarClick.
  showDataWindow_ = showDataWindow_ || showDataWindow;
  closeRequested_ = true;
  if (!running_) {
    if (showDataWindow_) RunGenerationHooks().ShowDataWindow();
    done(QDialog::Rejected);
  }
}

bool TFormGenerar::eventFilter(QObject* watched, QEvent* event) {
  // The event still goes on to the base filter.
  if (watched == TreeCondiciones->viewport() && event->type() == QEvent::Resize) PlaceLevelLabels();
  return Form::eventFilter(watched, event);
}
