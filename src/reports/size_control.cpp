/*
 * Puts eight small black handle widgets on a surface widget around one registered target and turns
 * mouse and Tab input into moves, resizes and target changes. One event filter watches both the
 * handles and every target. A press on either starts a drag in SizeControlGeometry, moves feed it
 * the pointer in the target's parent coordinates, and the rectangle it returns becomes the
 * target's geometry. SetTarget, ClearTarget, Tab and each drag step that moves the target call
 * FitHandles, which hides the handles unless the target is visible. TargetMoved is emitted only
 * when a drag actually changed the geometry.
 */
#include "reports/size_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

using report::GrabHandle;
using report::SizeRect;

namespace {

// Indexed by handle number, the same index that is cast to GrabHandle; diagonal and straight
// cursors alternate around the box.
constexpr Qt::CursorShape kHandleCursors[] = {
    Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
    Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
};

bool DragButton(const QMouseEvent* event) {
  // Either button drags; every other button is passed on.
  return event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
}

}  // namespace

// The filter object and its handles are children of the surface, so they are deleted with it.
TSizeControl::TSizeControl(QWidget* surface, int grid) : QObject(surface), surface_(surface), geometry_(grid) {
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    QWidget* handle = new QWidget(surface);
    handle->setObjectName(QStringLiteral("SizeControlHandle%1").arg(i));
    handle->setFixedSize(report::SizeControlGeometry::HandleSize, report::SizeControlGeometry::HandleSize);
    handle->setAutoFillBackground(true);
    QPalette palette = handle->palette();
    palette.setColor(QPalette::Window, Qt::black);
    handle->setPalette(palette);
    handle->setCursor(kHandleCursors[i]);
    // Each handle stays hidden until FitHandles finds a visible target, and its mouse events are
    // routed to the drag.
    handle->hide();
    handle->installEventFilter(this);
    handles_[i] = handle;
  }
}

void TSizeControl::AddTarget(QWidget* control, int number) {
  // Each target's events pass through eventFilter. A number added twice resolves to the first
  // widget added with it, and a widget added twice resolves to its first number.
  targets_.emplace_back(control, number);
  control->installEventFilter(this);
}

int TSizeControl::NumberOf(const QObject* control) const {
  for (const auto& [widget, number] : targets_) {
    if (widget == control) return number;
  }
  // NoTarget tells eventFilter that the object is not a target.
  return report::SizeControlGeometry::NoTarget;
}

QWidget* TSizeControl::WidgetOf(int number) const {
  for (const auto& [widget, own] : targets_) {
    if (own == number) return widget;
  }
  return nullptr;
}

QWidget* TSizeControl::TargetWidget() const { return WidgetOf(geometry_.Target()); }

bool TSizeControl::SetTarget(int number) {
  const bool taken = geometry_.SetTarget(number);
  FitHandles();
  return taken;
}

void TSizeControl::ClearTarget() {
  geometry_.ClearTarget();
  FitHandles();
}

void TSizeControl::FitHandles() {
  const QWidget* target = TargetWidget();
  // A target that is hidden on the surface shows no handles; box then keeps its default, and the
  // places are only computed.
  const bool shown = target && target->isVisibleTo(surface_);
  SizeRect box;
  if (shown) {
    // The handles are children of the surface, so the target's corner is mapped into surface
    // coordinates.
    const QPoint corner = target->mapTo(surface_, QPoint(0, 0));
    box = {corner.x(), corner.y(), target->width(), target->height()};
  }
  const std::array<SizeRect, 8> places = geometry_.Handles(box);
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    QWidget* handle = handles_[i];
    // Handles that the geometry rules mark as unusable for this target stay hidden.
    if (!shown || !geometry_.HandleUsable(static_cast<GrabHandle>(i))) {
      handle->hide();
      continue;
    }
    handle->move(places[i].Left, places[i].Top);
    handle->show();
    // Raising keeps the target and its siblings from covering the handles.
    handle->raise();
  }
}

void TSizeControl::StartDrag(GrabHandle grabbed, const QPoint& global) {
  QWidget* target = TargetWidget();
  if (!target || !target->parentWidget()) return;
  // The pointer and the target's geometry are both taken in the parent's coordinates, which are
  // the ones setGeometry expects.
  const QPoint at = target->parentWidget()->mapFromGlobal(global);
  const QRect place = target->geometry();
  geometry_.BeginDrag(grabbed, {place.x(), place.y(), place.width(), place.height()}, at.x(), at.y());
}

void TSizeControl::Drag(const QPoint& global) {
  QWidget* target = TargetWidget();
  if (!target || !target->parentWidget() || !geometry_.Dragging()) return;
  const QPoint at = target->parentWidget()->mapFromGlobal(global);
  const SizeRect place = geometry_.DragTo(at.x(), at.y());
  const QRect moved(place.Left, place.Top, place.Width, place.Height);
  // An unchanged rectangle neither re-places the handles nor emits the signal.
  if (moved == target->geometry()) return;
  target->setGeometry(moved);
  FitHandles();
  emit TargetMoved(geometry_.Target());
}

bool TSizeControl::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                     type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    // Every mouse event on a handle is consumed, double clicks included.
    if (watched != handles_[i] || !mouse) continue;
    const auto* press = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress && DragButton(press)) {
      StartDrag(static_cast<GrabHandle>(i), press->globalPosition().toPoint());
    } else if (type == QEvent::MouseMove) {
      Drag(press->globalPosition().toPoint());
    } else if (type == QEvent::MouseButtonRelease) {
      geometry_.EndDrag();
    }
    return true;
  }

  // Objects that are neither handles nor targets are left alone.
  const int number = NumberOf(watched);
  if (number == report::SizeControlGeometry::NoTarget) return false;
  if (type == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::NoModifier) return false;
    std::vector<int> order;
    for (const auto& [widget, own] : targets_) {
      // Tab follows AddTarget order and skips targets that are not visible on the surface.
      if (widget->isVisibleTo(surface_)) order.push_back(own);
    }
    const int now = geometry_.StepTarget(order);
    FitHandles();
    // Tab is consumed only when it results in a target; otherwise normal focus handling sees it.
    return now != report::SizeControlGeometry::NoTarget;
  }
  if (!mouse) return false;
  const auto* press = static_cast<QMouseEvent*>(event);
  const QPoint global = press->globalPosition().toPoint();
  switch (type) {
    case QEvent::MouseButtonPress:
      if (!DragButton(press)) return false;
      // A control the editor refuses gets the press itself.
      if (number != geometry_.Target() && !SetTarget(number)) return false;
      FitHandles();
      // The pressed control is dragged by its body.
      StartDrag(GrabHandle::Body, global);
      return true;
    case QEvent::MouseMove:
      // Moves over other targets, or moves with no drag under way, pass through.
      if (number != geometry_.Target() || !geometry_.Dragging()) return false;
      Drag(global);
      return true;
    case QEvent::MouseButtonRelease:
      // A release ends any drag, whichever target it lands on.
      if (!geometry_.Dragging()) return false;
      geometry_.EndDrag();
      return true;
    default: return false;
  }
}
