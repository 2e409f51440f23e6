#include "widgets/screen_fit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>
#include <algorithm>

#include "widgets/form_base.h"

namespace {

// The frame the window system puts around a window; before the window is
// first mapped it is not known, and a title bar and a thin border are
// assumed.
QMargins FrameOf(const QWidget& window) {
  if (const QWindow* handle = window.windowHandle()) {
    const QMargins margins = handle->frameMargins();
    if (!margins.isNull()) return margins;
  }
  constexpr int kBorder = 4;
  const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
  return {kBorder, title + kBorder, kBorder, kBorder};
}

// A row of the form's layout that holds buttons and nothing else (spaces
// between them aside): the closing buttons.
bool IsButtonRow(QLayoutItem* item) {
  if (QWidget* widget = item->widget()) {
    return qobject_cast<QDialogButtonBox*>(widget) || qobject_cast<QAbstractButton*>(widget);
  }
  const QLayout* row = item->layout();
  if (!row) return false;
  bool hasButton = false;
  for (int i = 0; i < row->count(); ++i) {
    QLayoutItem* part = row->itemAt(i);
    if (part->spacerItem()) continue;
    if (!qobject_cast<QAbstractButton*>(part->widget())) return false;
    hasButton = true;
  }
  return hasButton;
}

// Moves the dialog's layout, and the widgets in it, into a scroll area that
// fills the dialog. The last row stays below the scroll area when it is the
// row of closing buttons.
void WrapInScrollArea(QWidget& window) {
  QLayout* body = window.layout();
  auto* box = qobject_cast<QBoxLayout*>(body);
  QLayoutItem* closing = nullptr;
  if (box && box->count() > 1 && IsButtonRow(box->itemAt(box->count() - 1))) {
    closing = box->takeAt(box->count() - 1);
    if (QLayout* row = closing->layout()) row->setParent(nullptr);
  }
  const QMargins margins = body->contentsMargins();
  const int spacing = body->spacing();

  auto* contents = new QWidget;
  contents->setObjectName(QStringLiteral("ScreenFitContents"));
  contents->setLayout(body);  // takes the layout off the dialog, with its widgets
  body->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(&window);
  scroll->setObjectName(QStringLiteral("ScreenFitScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(contents);

  // The dialog's own bounds were those of its whole contents.
  window.setMinimumSize(0, 0);
  window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  auto* outer = new QBoxLayout(box ? box->direction() : QBoxLayout::TopToBottom, &window);
  outer->setContentsMargins(margins);
  outer->setSpacing(spacing);
  outer->addWidget(scroll, 1);
  if (closing) {
    if (QLayout* row = closing->layout()) {
      outer->addLayout(row);
    } else {
      outer->addItem(closing);
    }
  }
  scroll->show();
  outer->activate();
}

// As tall as its contents, and a scroll bar's height taller while they are
// wider than the strip; as narrow as the layout around it wants. A page too
// low for it squeezes it, and its contents scroll up and down as well.
class SidewaysStrip : public QScrollArea {
 public:
  explicit SidewaysStrip(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("ScreenFitStrip"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The bar comes and goes as the strip is resized: the height follows.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
    // Whichever way the focus comes to a field (a key, a click, a command
    // that starts a record), the strip shows it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now && widget() && widget()->isAncestorOf(now)) ensureWidgetVisible(now, 0, 0);
    });
  }

  void Hold(QWidget* contents) {
    setWidget(contents);
    contents->installEventFilter(this);
    KeepContentsWhole();
    // Held to the height its width gives, not to the height of one line.
    if (contents->hasHeightForWidth()) setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }

  QSize sizeHint() const override { return {widget() ? widget()->sizeHint().width() : 0, Height()}; }
  QSize minimumSizeHint() const override { return {0, Height()}; }
  // Contents that go on over more lines when narrower are as tall as they
  // come out at the strip's width (at the least width they take, when the
  // strip is narrower still and scrolls). They are measured at the width
  // the up-and-down bar would leave: the scroll area measures them so while
  // its bar shows, and would keep a bar they do not need.
  bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
  int heightForWidth(int width) const override {
    if (!hasHeightForWidth()) return Height();
    const int least = widget()->minimumSizeHint().width();
    const int inside = width - verticalScrollBar()->sizeHint().width();
    const int height = widget()->heightForWidth(std::max(inside, least));
    return height + (least > inside ? horizontalScrollBar()->sizeHint().height() : 0);
  }

 protected:
  // Contents hidden or shown on purpose take the strip with them.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
      setVisible(event->type() == QEvent::ShowToParent);
    }
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
      KeepContentsWhole();
      // The page asks the strip's height afresh: what it held may have come
      // out taller or lower.
      updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
  }

 private:
  // Squeezed, the strip scrolls its rows of fields instead of laying them
  // over each other: they never go lower than they want.
  void KeepContentsWhole() {
    if (QWidget* contents = widget()) contents->setMinimumHeight(contents->sizeHint().height());
  }

  int Height() const {
    if (!widget()) return 0;
    const QScrollBar* bar = horizontalScrollBar();
    return widget()->sizeHint().height() + (bar->maximum() > 0 ? bar->sizeHint().height() : 0);
  }
};

bool Exceeds(const QSize& size, const QSize& room) {
  return size.width() > room.width() || size.height() > room.height();
}

}  // namespace

void ScreenFit::Install() {
  static QPointer<ScreenFit> installed;
  if (installed || !qApp) return;
  installed = new ScreenFit(qApp);
  qApp->installEventFilter(installed);
}

void ScreenFit::FitToArea(QWidget& window, const QRect& area) {
  if (window.isMaximized() || window.isFullScreen()) return;
  const QMargins frame = FrameOf(window);
  const QSize room = area.marginsRemoved(frame).size().expandedTo(QSize(1, 1));
  if (QLayout* layout = window.layout()) layout->activate();
  QSize wanted = window.isVisible() || window.testAttribute(Qt::WA_Resized) ? window.size() : window.sizeHint();
  const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
  wanted = wanted.expandedTo(least);
  if (Exceeds(least, room) && qobject_cast<QDialog*>(&window) && window.layout() &&
      !window.findChild<QScrollArea*>(QStringLiteral("ScreenFitScroll"), Qt::FindDirectChildrenOnly)) {
    WrapInScrollArea(window);
    // A scroll bar along one side takes room across the other.
    const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
    if (wanted.height() > room.height()) wanted.rwidth() += bar;
    if (wanted.width() > room.width()) wanted.rheight() += bar;
  }
  const QSize size = wanted.boundedTo(room).expandedTo(window.minimumSize());
  if (size != window.size()) window.resize(size);

  // The whole frame inside the area, its title bar first. A dialog that has
  // not been placed by the program is placed afresh on every showing, as
  // Qt places it.
  const QSize outside = size.grownBy(frame);
  QPoint at = window.pos();
  at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outside.width())));
  at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outside.height())));
  if (at != window.pos()) {
    const bool placed = window.testAttribute(Qt::WA_Moved);
    window.move(at);
    if (qobject_cast<QDialog*>(&window)) window.setAttribute(Qt::WA_Moved, placed);
  }
}

QWidget* ScreenFit::ScrollSideways(QWidget* contents, QWidget* parent) {
  auto* strip = new SidewaysStrip(parent);
  strip->Hold(contents);
  return strip;
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
  auto* window = static_cast<QWidget*>(watched);
  // The main window takes its screen's area when it opens and the floating
  // workspaces a share of the main window: the dialogs are what is left.
  if (!window->isWindow() || !IsForm(window) || !qobject_cast<QDialog*>(window)) return false;
  if (const QScreen* screen = window->screen()) FitToArea(*window, screen->availableGeometry());
  return false;
}
