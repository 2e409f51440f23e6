// The hosting of the workspaces: the data workspace docked in PanelDat, up
// to ten solution windows (the first docked in PanelSol, the others
// floating above the main window), which one the user is in, the three
// layouts of the panels, the errors pane and "Sincro".
#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QCloseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/key_resolution.h"
#include "platform/dbase_error.h"
#include "platform/dbase_table.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "storage/settings_file.h"
#include "widgets/form_translation.h"

namespace {

// The number of solution windows.
constexpr int kSlots = 10;
// How far each floating solution window opens from the one before it.
constexpr int kFloatingStep = 24;

// A click on a tab of a workspace takes the focus, as the workspaces' page
// controls do: the workspace the user clicks into is the one the user is
// in, with its menus, tool bar and print command.
void TabsTakeFocus(QWidget* form) {
  for (QTabWidget* pages : form->findChildren<QTabWidget*>()) pages->tabBar()->setFocusPolicy(Qt::StrongFocus);
}

// Gives pane `index` of a two-pane splitter `size` pixels, the other the
// rest.
void SetPaneSize(QSplitter* splitter, int index, int size) {
  const int extent = splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width();
  const int available = std::max(0, extent - splitter->handleWidth());
  size = std::clamp(size, 0, available);
  splitter->setSizes(index == 1 ? QList<int>{available - size, size} : QList<int>{size, available - size});
}

// Keeps SyncInProgress set while the solution window's table is moved.
class SyncScope {
 public:
  SyncScope() { DataMod->SyncInProgress = 1; }
  ~SyncScope() { DataMod->SyncInProgress = 0; }
  SyncScope(const SyncScope&) = delete;
  SyncScope& operator=(const SyncScope&) = delete;
};

// The data page of each entity, and the solution page that shows it.
struct SyncPair {
  const char* dataTab;
  const char* solutionPage;
  EntityTable kind;
  dbase::Table TDataMod::*selected;
  dbase::Table& (SolutionWorkspaceWindow::*shown)();
};
const SyncPair kSyncPairs[] = {
    {"TabProfes", "TabProfe", EntityTable::Teachers, &TDataMod::TablaProf, &SolutionWorkspaceWindow::TablaProf},
    {"TabGrupos", "TabGrupo", EntityTable::Groups, &TDataMod::TablaGrup, &SolutionWorkspaceWindow::TablaGrup},
    {"TabAulas", "TabAula", EntityTable::Rooms, &TDataMod::TablaAula, &SolutionWorkspaceWindow::TablaAula},
};

QString CurrentPage(QWidget* form) {
  const auto* pages = form ? form->findChild<QTabWidget*>(QStringLiteral("PageControl")) : nullptr;
  const QWidget* page = pages ? pages->currentWidget() : nullptr;
  return page ? page->objectName() : QString();
}

}  // namespace

void TMainForm::Dock(QWidget* form, QWidget* panel) {
  if (form->parentWidget() == panel) return;
  form->setParent(panel);
  if (!panel->layout()) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel takes the size the splitter gives it, whatever the form
    // would like.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
  }
  panel->layout()->addWidget(form);
}

DataWorkspaceWindow* TMainForm::MarcoDatos() const { return dataForm_ ? dataWindow_ : nullptr; }

SolutionWorkspaceWindow* TMainForm::ListaMarcoSoluc(int slot) const {
  if (slot < 0 || slot >= kSlots || !SolutionSlotOpen[slot] || !solutionForms_[slot]) return nullptr;
  return solutionWindows_[slot];
}

SolutionWorkspaceWindow* TMainForm::MarcoSoluc() const { return ListaMarcoSoluc(activeSlot_); }

void TMainForm::SetSolutionPanelHeight(int height) {
  SetPaneSize(splitHor_, 1, height);
  // The docked workspaces take their new sizes now: what follows measures
  // them.
  for (QWidget* panel : {panelDat_, panelSol_}) {
    if (panel->layout()) panel->layout()->activate();
  }
}

bool TMainForm::InfoPanelHosts() const {
  for (const QWidget* panel : panelInfo_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const bool hiddenOnPurpose = panel->isHidden() && panel->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (!panel->isWindow() && !hiddenOnPurpose) return true;
  }
  return false;
}

void TMainForm::HideInfoPanels(const QWidget* keep) {
  for (QWidget* panel : panelInfo_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (panel != keep && !panel->isWindow()) panel->hide();
  }
}

void TMainForm::LayoutInfoPanel() {
  infoLayoutPending_ = false;
  // A side panel is not squeezed below what its contents need (on a scaled
  // screen a narrow stored width would cut its buttons' captions)...
  int least = 0;
  for (const QWidget* panel : panelInfo_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!panel->isWindow() && !panel->isHidden()) least = std::max(least, panel->minimumSizeHint().width());
  }
  if (least > 0) least += panelInfo_->width() - panelInfo_->contentsRect().width();
  // ... as far as the main window can give it without growing past its
  // screen.
  const int spare = splitVert_->width() - splitVert_->handleWidth() - panel1_->minimumSizeHint().width();
  least = std::clamp(least, 0, std::max(0, spare));
  panelInfo_->setMinimumWidth(least);
  SetPaneSize(splitVert_, 1,
              InfoPanelHosts() ? std::max({Settings().InfoPanelWidth, kCollapsedPanel, least}) : kCollapsedPanel);
}

void TMainForm::ShowDataWorkspace(int tag) {
  if (dataForm_) {
    LayoutErrorsPanel();
    dataForm_->raise();
    WorkspaceActivated(Workspace::Data, -1);
    return;
  }
  panelSBGuardar_->show();
  SetMainMenu(menuDatos_);
  // Making the workspace loads its tables, which checks them; the flag of
  // the last check stands.
  const int errors = DataErrorFlag;
  if (tag == 0) (void)ResolveKeys();
  Tag = tag;
  if (const DataWorkspaceFactory& make = DataWorkspaceMaker()) {
    DataWorkspaceWindow* window = make(this);
    QWidget* form = window->Widget();
    TranslateForm(*form);
    Dock(form, panelDat_);
    TabsTakeFocus(form);
    dataForm_ = form;
    dataWindow_ = window;
    connect(form, &QObject::destroyed, this, [this, form] {
      if (dataForm_ && dataForm_ != form) return;
      dataWindow_ = nullptr;
      if (entered_ == Workspace::Data) entered_ = Workspace::None;
      UpdateActions();
    });
    // What the print command prints follows the page shown, which a click
    // on its tab changes without moving the focus.
    if (auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl"))) {
      connect(pages, &QTabWidget::currentChanged, this, [this] { UpdateActions(); });
    }
  }
  DataErrorFlag = errors;
  LayoutErrorsPanel();
  if (dataForm_) {
    dataForm_->show();
    if (auto* names = dataForm_->findChild<QWidget*>(QStringLiteral("DBGridNomAsg"))) names->setFocus();
    // The focus arrives only once the main window is active, which may be
    // late or never (a screen without a window manager): the workspace
    // shown is the one the user is in from now on.
    WorkspaceActivated(Workspace::Data, -1);
  }
  UpdateActions();
}

void TMainForm::OpenSolutionWorkspace() {
  if (!dataForm_) ShowDataWorkspace(0);
  solutionsOpened_ = true;
  UpdateActions();
  int slot = 0;
  while (slot < kSlots && SolutionSlotOpen[slot]) ++slot;
  const SolutionWorkspaceFactory& make = SolutionWorkspaceMaker();
  if (slot == kSlots || !make) return;

  SolutionWorkspaceWindow* window = make(this);
  QWidget* form = window->Widget();
  if (slot == 0) {
    Dock(form, panelSol_);
    TabsTakeFocus(form);
  } else {
    form->setObjectName(QStringLiteral("MarcoSoluc_%1").arg(slot));
    // Kept above the main window as a window that belongs to it, not above
    // every window: a question or dialog of the program opens in front of
    // it.
    form->setParent(this, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Over the main window, two thirds of its size, so that a week of
    // timetable is seen; each further slot a step lower and to the right,
    // so that no window hides the one before it whole.
    const QSize size(width() * 2 / 3, height() * 2 / 3);
    const int step = kFloatingStep * (slot - 1);
    form->setGeometry(QRect(geometry().topLeft() + QPoint(width() / 6 + step, height() / 6 + step), size));
  }
  // A window that closes is freed; its slot is free at once.
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->installEventFilter(this);
  connect(form, &QObject::destroyed, this, [this, slot, form] {
    if (solutionObjects_[slot] == form) SolutionWindowGone(slot);
  });
  TranslateForm(*form);
  window->Tag = slot;
  SolutionSlotOpen[slot] = 1;
  solutionForms_[slot] = form;
  solutionObjects_[slot] = form;
  solutionWindows_[slot] = window;
  activeSlot_ = slot;
  form->show();
  window->MostrarResumen();
  // A floating window comes up in front of the others with the keyboard:
  // the user is in it, whether or not a window manager activates it.
  if (slot > 0) {
    form->activateWindow();
    WorkspaceActivated(Workspace::Solution, slot);
  }
  UpdateActions();
}

void TMainForm::SolutionWindowGone(int slot) {
  SolutionSlotOpen[slot] = 0;
  solutionWindows_[slot] = nullptr;
  solutionObjects_[slot] = nullptr;
  solutionForms_[slot] = nullptr;
  if (entered_ == Workspace::Solution && enteredSlot_ == slot) {
    entered_ = Workspace::None;
    enteredSlot_ = -1;
  }
  // Window 0 becomes the active one; when it is the one gone, another open
  // window, or none. A closed window is never named again.
  if (SolutionSlotOpen[0]) {
    activeSlot_ = 0;
  } else if (activeSlot_ == slot || !ListaMarcoSoluc(activeSlot_)) {
    activeSlot_ = -1;
    for (int i = 0; i < kSlots && activeSlot_ < 0; ++i) {
      if (SolutionSlotOpen[i]) activeSlot_ = i;
    }
  }
  UpdateActions();
}

int TMainForm::ActiveSlotOf(const QWidget* widget) const {
  for (int slot = 0; slot < kSlots; ++slot) {
    const QWidget* form = solutionForms_[slot];
    if (form && SolutionSlotOpen[slot] && (form == widget || form->isAncestorOf(widget))) return slot;
  }
  return -1;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (SidePanelEvent(watched, event)) QueueInfoPanelLayout();
  auto* form = qobject_cast<QWidget*>(watched);
  const int slot = form ? ActiveSlotOf(form) : -1;
  if (slot >= 0 && event->type() == QEvent::Close) {
    // The window's own close handler decides first; a window that closes
    // gives its slot back at once.
    watched->event(event);
    if (event->isAccepted() && solutionObjects_[slot] == form) SolutionWindowGone(slot);
    return true;
  }
  if (slot >= 0 && event->type() == QEvent::WindowActivate && form->isWindow()) {
    WorkspaceActivated(Workspace::Solution, slot);
  }
  return Form::eventFilter(watched, event);
}

bool TMainForm::SidePanelEvent(QObject* watched, QEvent* event) {
  if (watched == panelInfo_ && event->type() == QEvent::ChildAdded) {
    // A panel put in: its showing and hiding count too.
    if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) {
      child->installEventFilter(this);
    }
    return true;
  }
  if (watched == panelInfo_) return event->type() == QEvent::ChildRemoved;
  return watched->parent() == panelInfo_ &&
         (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent);
}

void TMainForm::QueueInfoPanelLayout() {
  // A panel is still being made (or taken apart) when it is announced: the
  // rule is applied once it stands.
  if (infoLayoutPending_) return;
  infoLayoutPending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (infoLayoutPending_) LayoutInfoPanel();
  });
}

void TMainForm::FocusMoved(QWidget* old, QWidget* now) {
  if (!now) return;
  // The focus passing on through a panel the user cannot see (hidden, or
  // collapsed to its splitter) takes no one there.
  if (panelSol_->isAncestorOf(now) && (!panelSol_->isVisible() || panelSol_->height() <= kCollapsedPanel)) return;
  if (panelSol_->isAncestorOf(now) && !(old && panelSol_->isAncestorOf(old))) PanelSolEnter();
  if (dataForm_ && (dataForm_ == now || dataForm_->isAncestorOf(now))) {
    WorkspaceActivated(Workspace::Data, -1);
  } else if (const int slot = ActiveSlotOf(now); slot >= 0) {
    WorkspaceActivated(Workspace::Solution, slot);
  }
  // What the print command prints follows the focus (the error list).
  UpdateActions();
}

void TMainForm::WorkspaceActivated(Workspace workspace, int slot) {
  if (workspace == entered_ && slot == enteredSlot_) return;
  if (entered_ == Workspace::Data && MarcoDatos()) {
    MarcoDatos()->FormDeactivate();
  } else if (entered_ == Workspace::Solution && ListaMarcoSoluc(enteredSlot_)) {
    ListaMarcoSoluc(enteredSlot_)->FormDeactivate();
  }
  if (workspace == Workspace::Data && MarcoDatos()) {
    EnterDataWorkspace();
    MarcoDatos()->FormActivate();
  } else if (workspace == Workspace::Solution && ListaMarcoSoluc(slot)) {
    EnterSolutionWorkspace(slot);
    if (SolutionWorkspaceWindow* window = ListaMarcoSoluc(slot)) window->FormActivate();
  }
}

void TMainForm::EnterDataWorkspace() {
  panelSBGuardar_->show();
  panelSBDatos_->show();
  panelSBSoluc_->hide();
  if (MainMenu()) SetMainMenu(menuDatos_);
  entered_ = Workspace::Data;
  enteredSlot_ = -1;
  UpdateActions();
}

void TMainForm::EnterSolutionWorkspace(int slot) {
  if (!ListaMarcoSoluc(slot)) return;
  activeSlot_ = slot;
  panelSBGuardar_->show();
  panelSBSoluc_->show();
  panelSBDatos_->hide();
  // The data-entry guide keeps the window without a menu while it is open.
  if (MainMenu()) SetMainMenu(menuDatos_);
  entered_ = Workspace::Solution;
  enteredSlot_ = slot;
  UpdateActions();
  HideSearchForm();
}

void TMainForm::ResetErrorsTable() {
  DataEntry().ResetErrorsTable();
  UpdateActions();
}

void TMainForm::LayoutErrorsPanel() {
  if (!dataForm_) return;
  for (int slot = 1; slot < kSlots; ++slot) {
    if (SolutionSlotOpen[slot]) return;
  }
  ProgramSettings& settings = Settings();
  auto* errors = dataForm_->findChild<QSplitter*>(QStringLiteral("SplitErrores"));
  // The errors splitter's place is the top of the error list, measured from
  // the top of the workspace once the solution panel has its height.
  const auto place = [&](const auto& move) {
    if (!errors) return;
    const int offset = errors->mapTo(dataForm_.data(), QPoint(0, 0)).y();
    move(dataForm_->height(), offset, offset + errors->sizes().value(0));
  };
  if (DataErrorFlag) {
    // The error list takes the room of the solution panel.
    settings.SolutionPanelHeight = 0;
    SetSolutionPanelHeight(0);
    place([&](int height, int offset, int position) {
      if (position > height - 50) SetPaneSize(errors, 0, height - 150 - offset);
    });
  } else {
    settings.SolutionPanelHeight = settings.SavedSolutionPanelHeight;
    SetSolutionPanelHeight(settings.SolutionPanelHeight);
    place([&](int height, int offset, int) { SetPaneSize(errors, 0, height - offset); });
  }
  UpdateActions();
}

void TMainForm::HideSearchForm() {
  if (!dataForm_) return;
  if (QWidget* search = LiveForm(QStringLiteral("FormBuscar"))) search->hide();
}

void TMainForm::LayoutClick(QObject* sender) {
  const QString name = sender ? sender->objectName() : QString();
  ProgramSettings& settings = Settings();
  const int room = height() - panelSBAbrir_->height();
  bool applied = true;
  if (name == QLatin1String("SBLayout1")) {
    settings.SolutionPanelHeight = settings.SavedSolutionPanelHeight = static_cast<int>(room * 0.5);
  } else if (name == QLatin1String("SBLayout2")) {
    settings.SolutionPanelHeight = settings.SavedSolutionPanelHeight = 0;
  } else if (name == QLatin1String("SBLayout3") && DataErrorFlag == 0) {
    settings.SolutionPanelHeight = settings.SavedSolutionPanelHeight = room - 80;
  } else {
    applied = false;
  }
  if (applied) {
    SetSolutionPanelHeight(settings.SolutionPanelHeight);
    panelSol_->update();
  }
  if (DataWorkspaceWindow* data = MarcoDatos()) data->Renumerar();
}

void TMainForm::SplitHorMoved() {
  ProgramSettings& settings = Settings();
  settings.SolutionPanelHeight = splitHor_->sizes().value(1);
  // While the error list has the room, the height to come back to stays.
  if (DataErrorFlag == 0) settings.SavedSolutionPanelHeight = settings.SolutionPanelHeight;
  if (DataWorkspaceWindow* data = MarcoDatos()) data->Renumerar();
}

void TMainForm::SplitVertMoved() {
  // The width to come back to is that of a panel the user looks at.
  if (InfoPanelHosts()) Settings().InfoPanelWidth = splitVert_->sizes().value(1);
}

void TMainForm::MMarcoDatosClick(QObject*) {
  ProgramSettings& settings = Settings();
  settings.InfoPanelWidth = std::max(0, width() - 500);
  LayoutInfoPanel();
  settings.SolutionPanelHeight = settings.SavedSolutionPanelHeight = 0;
  SetSolutionPanelHeight(0);
}

void TMainForm::PanelSolEnter() {
  // The check fills the error list and sets DataErrorFlag itself.
  if (DataWorkspaceWindow* data = MarcoDatos()) (void)data->ComprobarDatos();
  UpdateActions();
}

void TMainForm::CBSincroClick() {
  Settings().SyncEnabled = cbSincro_->isChecked() ? 1 : 0;
  SyncSolutionToData();
}

void TMainForm::SyncSolutionToData() {
  if (!MarcoDatos() || DataErrorFlag || !DataMod) return;
  const QString dataTab = CurrentPage(dataForm_);
  for (const SyncPair& pair : kSyncPairs) {
    if (dataTab != QLatin1String(pair.dataTab)) continue;
    const dbase::Table& selected = DataMod->*pair.selected;
    if (selected.Active() && !selected.IsEmpty()) FollowInSolutionWindow(pair.kind, selected.GetText("ABREV"));
    return;
  }
}

void TMainForm::FollowInSolutionWindow(EntityTable kind, const std::string& abbrev) {
  SolutionWorkspaceWindow* solution = MarcoSoluc();
  if (!cbSincro_->isChecked() || !solution || !DataMod) return;
  for (const SyncPair& pair : kSyncPairs) {
    if (pair.kind != kind || CurrentPage(solution->Widget()) != QLatin1String(pair.solutionPage)) continue;
    const SyncScope sync;
    dbase::Table& table = (solution->*pair.shown)();
    // A key that is not there leaves the window where it was; nothing is
    // said.
    try {
      if (!table.Active()) return;
      table.SetIndexName("ABREV");
      (void)table.FindKey(abbrev);
    } catch (const dbase::DbError&) {
    }
    return;
  }
}
