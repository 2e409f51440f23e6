// A layout that sets its items side by side at the widths they want and
// starts a new line where the next one would pass the right edge: a strip
// of fields narrower than its fields shows every one of them, over more
// lines, rather than leaving some past the edge. An item that grows
// sideways and can (a field as wide as there is room) takes what its line
// leaves.
#pragma once

#include <QLayout>
#include <vector>

class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 4);
  ~FlowLayout() override;

  // A layout as one item (a field's label and edit, kept together).
  void AddLayout(QLayout* layout);

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // One line as wide as the items; as narrow as the widest of them.
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // The height the items take in `rect`; they are put there when `place`.
  int Arrange(const QRect& rect, bool place) const;

  std::vector<QLayoutItem*> items_;
  int horizontalSpacing_;
  int verticalSpacing_;
};
