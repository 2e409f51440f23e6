#include "shell/data_entry_guide.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "shell/hosted_windows.h"
#include "storage/data_module.h"
#include "widgets/page_control.h"

TFormAsistenteEntrarDatos* FormAsistenteEntrarDatos = nullptr;

namespace {

struct GuideStep {
  MessageKey Text;
  const char* Page;
  int HelpContext;
};

const GuideStep kSteps[10] = {
    {{"AsistenteEntrarDatos", "LTextoNomAsg",
      "Escriba las abreviaturas y los nombres de todas las asignaturas que vaya a usar."},
     "TabNomAsg", 1032},
    {{"AsistenteEntrarDatos", "LTextoProfes",
      "Complete la ficha de todos los profesores, incluyendo las preferencias."},
     "TabProfes", 1033},
    {{"AsistenteEntrarDatos", "LTextoGrupos", "Complete la ficha de todos los grupos, incluyendo las preferencias."},
     "TabGrupos", 1034},
    {{"AsistenteEntrarDatos", "LTextoAulas", "Complete la ficha de todas las aulas, incluyendo las preferencias."},
     "TabAulas", 1035},
    {{"AsistenteEntrarDatos", "LTextoDepart",
      "Escriba asignaturas de los departamentos. Consulte la ayuda para elegir entre las distintas v\xED" "as posibles"},
     "TabDepart", 1036},
    {{"AsistenteEntrarDatos", "LTextoAsig", "Escriba una l\xEDnea para cada asignatura de cada grupo."}, "TabAsig",
     1038},
    {{"AsistenteEntrarDatos", "LTextoConex", "Revise las conexiones."}, "TabConex", 1040},
    {{"AsistenteEntrarDatos", "LTextoProfes2", "Revise las horas de todos los profesores, comprobando las sumas."},
     "TabProfes", 1033},
    {{"AsistenteEntrarDatos", "LTextoGrupos2", "Revise las horas de todos los grupos, comprobando las sumas."},
     "TabGrupos", 1034},
    {{"AsistenteEntrarDatos", "LTextoAulas2", "Revise las horas de todas las aulas, comprobando las sumas."},
     "TabAulas", 1035},
};

// The pages of the data workspace, in their order.
constexpr const char* kDataPages[] = {"TabNomAsg", "TabProfes",   "TabGrupos", "TabAulas",   "TabDepart", "TabPGA",
                                      "TabAsig",   "TabAsigProf", "TabConex",  "TabResPref", "TabComent"};

// The data module's record hooks quiet while the pages change, and as they
// were afterwards (a page change inside other bulk work leaves it quiet).
class HooksQuiet {
 public:
  HooksQuiet() : data_(DataMod), before_(DataMod ? DataMod->SuppressHooks : 0) {
    if (data_) data_->SuppressHooks = 1;
  }
  ~HooksQuiet() {
    if (data_) data_->SuppressHooks = before_;
  }
  HooksQuiet(const HooksQuiet&) = delete;
  HooksQuiet& operator=(const HooksQuiet&) = delete;

 private:
  TDataMod* data_;
  int32_t before_;
};

QTabWidget* PagesOf(QWidget* workspace) {
  return workspace ? workspace->findChild<QTabWidget*>(QStringLiteral("PageControl")) : nullptr;
}

QWidget* PageOf(QTabWidget* pages, const char* name) {
  return pages ? pages->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

void SetPageVisible(QTabWidget* pages, const char* name, bool visible) {
  QWidget* page = PageOf(pages, name);
  const int index = page ? pages->indexOf(page) : -1;
  if (index >= 0) pages->setTabVisible(index, visible);
}

QRect ScreenArea(const QWidget* widget) {
  const QScreen* screen = widget->screen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The grid a field belongs to: the grid itself, or the grid whose cell it
// edits.
QAbstractItemView* GridOf(QWidget* field) {
  for (QWidget* at = field; at; at = at->parentWidget()) {
    if (auto* grid = qobject_cast<QAbstractItemView*>(at)) return grid;
    if (at->isWindow()) break;
  }
  return nullptr;
}

QRect OnScreen(const QWidget* widget, const QRect& area) {
  return QRect(widget->mapToGlobal(area.topLeft()), area.size());
}

// Floating: above the main window, its owner, and below the dialogs it
// leads to; never given the keys by a click (they stay with the field
// being typed).
constexpr Qt::WindowFlags kFloatingFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;

}  // namespace

TFormAsistenteEntrarDatos::TFormAsistenteEntrarDatos(QWidget* owner)
    : Form(owner, "FormAsistenteEntrarDatos", "Asistente para entrada de datos"),
      host_(dynamic_cast<DataEntryGuideHost*>(owner)) {
  // Floating: above the main window, its owner, and below the dialogs it
  // leads to; shown without taking the keys from the field being typed.
  setWindowFlags(kFloatingFlags);
  setAttribute(Qt::WA_ShowWithoutActivating);
  typing_ = QApplication::focusWidget();
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && now != this && !isAncestorOf(now)) typing_ = now;
  });
  auto* background = Named<QFrame>(this, "Draw3D1");
  background->setFrameShape(QFrame::Box);
  background->setStyleSheet(QStringLiteral(
      "QFrame#Draw3D1 { border: 1px solid #5a6e8c;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f7fc, stop:1 #d6e0ef); }"));
  lTitulo_ = Named<QLabel>(background, "LTitulo", "Asistente para entrada de datos");
  lTitulo_->setStyleSheet(QStringLiteral("font-weight: bold; color: #1c3a6e;"));
  lTexto_ = Named<QLabel>(background, "LTexto");
  lTexto_->setWordWrap(true);
  bAnterior_ = Named<QPushButton>(background, "BAnterior", "&Anterior");
  bSiguiente_ = Named<QPushButton>(background, "BSiguiente", "&Siguiente");
  bAyuda_ = Named<QPushButton>(background, "BAyuda", "A&yuda");
  bCerrar_ = Named<QPushButton>(background, "BCerrar", "&Cerrar");
  // No help viewer on this platform.
  bAyuda_->setEnabled(false);

  // The title and the instruction at the left, the four buttons in two
  // rows at the right: the window is narrow.
  auto* grid = new QGridLayout(background);
  grid->setContentsMargins(6, 3, 6, 3);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
  grid->addWidget(lTitulo_, 0, 0);
  grid->addWidget(lTexto_, 1, 0, 2, 1, Qt::AlignTop);
  QPushButton* const buttons[] = {bAnterior_, bSiguiente_, bAyuda_, bCerrar_};
  for (int i = 0; i < 4; ++i) {
    QPushButton* button = buttons[i];
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    grid->addWidget(button, i / 2, 1 + i % 2, i / 2 == 0 ? 1 : 2, 1, Qt::AlignTop);
  }
  grid->setColumnStretch(0, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(background);

  connect(bAnterior_, &QPushButton::clicked, this, [this] { BAnteriorClick(); });
  connect(bSiguiente_, &QPushButton::clicked, this, [this] { BSiguienteClick(); });
  connect(bAyuda_, &QPushButton::clicked, this, [this] { BAyudaClick(); });
  connect(bCerrar_, &QPushButton::clicked, this, [this] { BCerrarClick(); });

  setFixedWidth(507);
  setMinimumHeight(58);
  Step = 1;
  HideDataTabs();
  ShowStep();
  adjustSize();
  owner_ = owner;
  const QRect screen = ScreenArea(this);
  move(screen.width() - width() - 10, screen.height() - 150);
  Dock();
  FormAsistenteEntrarDatos = this;
}

TFormAsistenteEntrarDatos::~TFormAsistenteEntrarDatos() {
  if (FormAsistenteEntrarDatos == this) FormAsistenteEntrarDatos = nullptr;
}

const char* TFormAsistenteEntrarDatos::StepPage(int step) {
  return step >= 1 && step <= 10 ? kSteps[step - 1].Page : "";
}

QWidget* TFormAsistenteEntrarDatos::DataWorkspace() const {
  DataWorkspaceWindow* data = host_ ? host_->MarcoDatos() : nullptr;
  return data ? data->Widget() : nullptr;
}

void TFormAsistenteEntrarDatos::HideDataTabs(QWidget* kept) {
  QWidget* workspace = DataWorkspace();
  if (!workspace) return;
  if (QTabWidget* pages = PagesOf(workspace)) {
    const HooksQuiet quiet;
    // The current page last: hiding it while others show would show each
    // of them in turn.
    QWidget* current = pages->currentWidget();
    for (const char* name : kDataPages) {
      QWidget* page = PageOf(pages, name);
      if (page != current && page != kept) SetPageVisible(pages, name, false);
    }
    if (current && current != kept) pages->setTabVisible(pages->indexOf(current), false);
  }
  host_->ShowGuidedLayout(true);
}

void TFormAsistenteEntrarDatos::RestoreDataTabs() {
  QWidget* workspace = DataWorkspace();
  if (!workspace) return;
  if (QTabWidget* pages = PagesOf(workspace)) {
    const HooksQuiet quiet;
    for (const char* name : kDataPages) SetPageVisible(pages, name, true);
  }
  // The pages the general parameters leave out go again.
  host_->MarcoDatos()->PonerTextos();
  host_->ShowGuidedLayout(false);
}

void TFormAsistenteEntrarDatos::ShowStep() {
  const GuideStep& step = kSteps[std::clamp(Step, 1, 10) - 1];
  QTabWidget* pages = PagesOf(DataWorkspace());
  QWidget* page = PageOf(pages, step.Page);
  // The step's page comes as a change of page by the user comes, while the
  // page left still shows: that page is finished, and what was typed there
  // reaches this step (the connections of the lines typed, above all).
  if (auto* control = dynamic_cast<PageControl*>(pages); control && page) control->ChangePage(page);
  HideDataTabs(page);
  lTexto_->setText(platform::ToQString(LookupMessageInSection(step.Text.Section, step.Text.Key, step.Text.Spanish, MessageBuffer)));
  if (pages && page) {
    pages->setTabVisible(pages->indexOf(page), true);
    pages->setCurrentWidget(page);
  }
  HelpContext = step.HelpContext;
}

void TFormAsistenteEntrarDatos::BAnteriorClick() {
  if (Step <= 1) return;
  --Step;
  ShowStep();
}

void TFormAsistenteEntrarDatos::BSiguienteClick() {
  if (Step >= 10) return;
  ++Step;
  ShowStep();
}

void TFormAsistenteEntrarDatos::BCerrarClick() {
  if (host_) host_->UpdateMainCaption();
  RestoreDataTabs();
  close();
}

void TFormAsistenteEntrarDatos::Draw3D1MouseDown(int x, int y) {
  DragStartX = x;
  DragStartY = y;
}

void TFormAsistenteEntrarDatos::Draw3D1MouseUp(int x, int y) {
  const QPoint moved(x - DragStartX, y - DragStartY);
  // A click is no drag: a docked guide stays.
  if (Docked() && moved.manhattanLength() < QApplication::startDragDistance()) return;
  Float(mapToGlobal(QPoint(0, 0)) + moved);
}

bool TFormAsistenteEntrarDatos::Docked() const { return !isWindow(); }

void TFormAsistenteEntrarDatos::Dock() {
  QWidget* dock = host_ ? host_->GuideDock() : nullptr;
  auto* place = dock ? qobject_cast<QBoxLayout*>(dock->layout()) : nullptr;
  if (!place || Docked()) return;
  const bool hadKeys = isActiveWindow();
  qApp->removeEventFilter(this);
  setParent(dock, Qt::Widget);
  place->addWidget(this, 0, Qt::AlignLeft);
  dock->show();
  show();
  if (hadKeys) GiveKeysBack();
  // The grid is the guide's height shorter, from its top.
  KeepCellInSight();
}

void TFormAsistenteEntrarDatos::GiveKeysBack() {
  if (!typing_ || isAncestorOf(typing_)) return;
  // Asked of the field's window itself: while the floating guide has the
  // keys, its owner counts as active and would not ask.
  QWindow* window = typing_->window()->windowHandle();
  if (window && QGuiApplication::focusWindow() != window) window->requestActivate();
  typing_->setFocus();
}

void TFormAsistenteEntrarDatos::KeepCellInSight() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QWidget* field = TypedField();
  QAbstractItemView* grid = field ? GridOf(field) : nullptr;
  if (grid && grid->isVisible() && grid->currentIndex().isValid()) grid->scrollTo(grid->currentIndex());
}

void TFormAsistenteEntrarDatos::Float(QPoint at) {
  if (Docked()) {
    QWidget* dock = parentWidget();
    if (dock && dock->layout()) dock->layout()->removeWidget(this);
    setParent(owner_, kFloatingFlags);
    if (dock) dock->hide();
    qApp->installEventFilter(this);
  }
  const QRect screen = ScreenArea(this);
  at.setY(std::max(at.y(), 0));
  at.setX(std::max(at.x(), 0));
  if (at.x() + width() > screen.width()) at.setX(screen.width() - width());
  if (at.y() + height() > screen.height()) at.setY(screen.height() - height());
  move(at);
  show();
  // Placed again once shown: a window manager that frames the new window
  // leaves it where asked but may tell it otherwise.
  move(at + QPoint(1, 0));
  move(at);
  // The field being typed keeps the keys: the guide moved is no field.
  GiveKeysBack();
  KeepCellInSight();
  KeepFocusClear();
}

QWidget* TFormAsistenteEntrarDatos::TypedField() const {
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus != this && !isAncestorOf(focus)) return focus;
  return typing_ && typing_->isVisible() ? typing_.data() : nullptr;
}

QRect TFormAsistenteEntrarDatos::FocusArea() const {
  QWidget* focus = TypedField();
  if (!focus) return {};
  QAbstractItemView* grid = GridOf(focus);
  if (!grid || focus != grid) return OnScreen(focus, focus->rect());
  // The current cell, as much of it as the grid shows.
  const QModelIndex cell = grid->currentIndex();
  if (!cell.isValid()) return OnScreen(grid, grid->rect());
  QWidget* view = grid->viewport();
  return OnScreen(view, grid->visualRect(cell) & view->rect());
}

void TFormAsistenteEntrarDatos::KeepFocusClear() {
  clearQueued_ = false;
  if (Docked() || !isVisible()) return;
  // Where it lies on the screen (a frameless window's frame is itself).
  const QRect guide = OnScreen(this, rect());
  if (!FocusArea().intersects(guide)) return;
  QAbstractItemView* grid = GridOf(TypedField());
  if (grid && grid->currentIndex().isValid()) {
    // The cell to the edge of the grid away from the guide first.
    const QRect view = OnScreen(grid->viewport(), grid->viewport()->rect());
    const bool guideLow = guide.center().y() > view.center().y();
    for (const auto hint : {guideLow ? QAbstractItemView::PositionAtTop : QAbstractItemView::PositionAtBottom,
                            guideLow ? QAbstractItemView::PositionAtBottom : QAbstractItemView::PositionAtTop}) {
      grid->scrollTo(grid->currentIndex(), hint);
      if (!FocusArea().intersects(guide)) return;
    }
    grid->scrollTo(grid->currentIndex(), QAbstractItemView::EnsureVisible);
  }
  Dock();
}

bool TFormAsistenteEntrarDatos::eventFilter(QObject* watched, QEvent* event) {
  // The floating guide made the active window (a window manager that gives
  // whatever is pressed the keys) takes them from no field: the field being
  // typed, a cell's editor above all, is not told it lost them (an editor
  // told so closes), and has them back at once.
  if (event->type() == QEvent::FocusOut && watched->isWidgetType() && QApplication::activeWindow() == this &&
      static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason &&
      !isAncestorOf(static_cast<QWidget*>(watched))) {
    QTimer::singleShot(0, this, [this] { GiveKeysBack(); });
    return true;
  }
  // Whatever the user does may move the cell being typed (a key, a click):
  // it is kept clear once the event is over. The wheel only looks: the grid
  // is not scrolled back against it.
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn: QueueKeepFocusClear(); break;
    default: break;
  }
  return Form::eventFilter(watched, event);
}

void TFormAsistenteEntrarDatos::QueueKeepFocusClear() {
  // Once the grid has scrolled its own way (a new row is shown after the
  // event that made it).
  if (clearQueued_ || Docked()) return;
  clearQueued_ = true;
  QTimer::singleShot(0, this, [this] { KeepFocusClear(); });
}

void TFormAsistenteEntrarDatos::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    Form::mouseDoubleClickEvent(event);
    return;
  }
  dragging_ = false;
  Dock();
}

void TFormAsistenteEntrarDatos::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    Form::mousePressEvent(event);
    return;
  }
  dragging_ = true;
  const QPoint at = event->position().toPoint();
  Draw3D1MouseDown(at.x(), at.y());
}

void TFormAsistenteEntrarDatos::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) {
    Form::mouseReleaseEvent(event);
    return;
  }
  dragging_ = false;
  const QPoint at = event->position().toPoint();
  Draw3D1MouseUp(at.x(), at.y());
}
