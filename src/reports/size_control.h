// The size control of the layout editors on screen: eight grab handles
// around its target, which the mouse moves by its body and sizes by its
// handles (either button), Tab stepping to the next target. Its rules are
// report::SizeControlGeometry: the editor answers whether a control may
// become the target and, once it is, says what may be done to it.
#pragma once

#include <QObject>
#include <QPoint>
#include <array>
#include <utility>
#include <vector>

#include "reports/rules/size_control_geometry.h"

class QWidget;

class TSizeControl : public QObject {
  Q_OBJECT

 public:
  // `surface`: the widget the handles stand on, an ancestor of every target;
  // `grid`: the snapping grid in pixels, 0 for none.
  TSizeControl(QWidget* surface, int grid);

  // The rules: the editor sets TargetChanging and TargetChanged there.
  report::SizeControlGeometry& Geometry() { return geometry_; }

  // A control that may become the target, under its number; Tab steps in
  // the order they were added.
  void AddTarget(QWidget* control, int number);

  int Target() const { return geometry_.Target(); }
  QWidget* TargetWidget() const;
  // As a press on the control would: false when the editor refuses it.
  bool SetTarget(int number);
  void ClearTarget();
  // The handles around the target as it is now (none while it is hidden).
  void FitHandles();

 signals:
  // A drag changed the target's place or size.
  void TargetMoved(int number);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int NumberOf(const QObject* control) const;
  QWidget* WidgetOf(int number) const;
  void StartDrag(report::GrabHandle grabbed, const QPoint& global);
  void Drag(const QPoint& global);

  QWidget* surface_;
  report::SizeControlGeometry geometry_;
  std::vector<std::pair<QWidget*, int>> targets_;
  std::array<QWidget*, 8> handles_{};
};
