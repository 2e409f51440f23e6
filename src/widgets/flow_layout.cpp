/*
 * Implements a wrapping layout: items sit left to right, and a new line starts where the next item
 * would pass the area's right edge. Arrange does all the work in one of two modes. heightForWidth
 * and sizeHint call it only to measure, and setGeometry calls it to place. The layout owns the
 * items in items_ and deletes them in its destructor. Empty items take no room and are skipped
 * everywhere.
 */
#include "widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), horizontalSpacing_(horizontalSpacing), verticalSpacing_(verticalSpacing) {
  // Starts with zero margins rather than the style's default ones.
  setContentsMargins(0, 0, 0, 0);
}

// takeAt(0) shrinks items_ on each pass until it returns nullptr, so every item still held is
// deleted.
FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::AddLayout(QLayout* layout) {
  // addChildLayout makes the nested layout a child of this one before it is listed as an item.
  addChildLayout(layout);
  addItem(layout);
}

void FlowLayout::addItem(QLayoutItem* item) {
  items_.push_back(item);
  invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<std::size_t>(index)];
  items_.erase(items_.begin() + index);
  invalidate();
  return item;
}

int FlowLayout::heightForWidth(int width) const { return Arrange(QRect(0, 0, width, 0), false); }

// Items 50 and 70 wide with spacing 8 give 128 plus margins; the height is whatever Arrange
// measures at that width.
QSize FlowLayout::sizeHint() const {
  const QMargins margins = contentsMargins();
  int width = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    width += (width > 0 ? horizontalSpacing_ : 0) + item->sizeHint().width();
  }
  width += margins.left() + margins.right();
  return {width, heightForWidth(width)};
}

// The widest minimum width and the tallest minimum height of the visible items, plus margins: at
// worst each item has a line of its own.
QSize FlowLayout::minimumSize() const {
  QSize least;
  for (const QLayoutItem* item : items_) {
    if (!item->isEmpty()) least = least.expandedTo(item->minimumSize());
  }
  const QMargins margins = contentsMargins();
  return least.grownBy(margins);
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

namespace {

// The width an item takes: the width it wants, within the line when it can
// be narrower.
int WidthIn(const QLayoutItem* item, int lineWidth) {
  return std::max(std::min(item->sizeHint().width(), lineWidth), item->minimumSize().width());
}

// Its height at that width: an item that goes on over more lines when
// narrower is as tall as it comes out.
int HeightAt(const QLayoutItem* item, int width) {
  return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

}  // namespace

// A line's items are gathered first and placed only when the line ends, because each item is
// centred in the line's tallest height, which is known only then.
int FlowLayout::Arrange(const QRect& rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int y = area.top();
  std::vector<QLayoutItem*> line;
  int lineWidth = 0;
  int lineHeight = 0;
  const auto grows = [](const QLayoutItem* item) {
    return (item->expandingDirections() & Qt::Horizontal) != 0 && item->maximumSize().width() > item->sizeHint().width();
  };
  const auto endLine = [&] {
    if (line.empty()) return;
    if (place) {
      // Spare width goes to growing items in turn, each taking an even share of what is left. For
      // 10 spare among 3 items the shares are 3, 3 and 4, so rounding loses nothing.
      int growing = static_cast<int>(std::count_if(line.begin(), line.end(), grows));
      int spare = std::max(0, area.width() - lineWidth);
      int x = area.left();
      for (QLayoutItem* item : line) {
        int width = WidthIn(item, area.width());
        if (growing > 0 && grows(item)) {
          const int share = spare / growing;
          width += share;
          spare -= share;
          --growing;
        }
        // Clips an item to the room left before the right edge, but never below its minimum width.
        width = std::min(width, std::max(area.right() + 1 - x, item->minimumSize().width()));
        const int height = HeightAt(item, width);
        item->setGeometry(QRect(x, y + (lineHeight - height) / 2, width, height));
        x += width + horizontalSpacing_;
      }
    }
    y += lineHeight + verticalSpacing_;
    line.clear();
    lineWidth = 0;
    lineHeight = 0;
  };
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const int width = WidthIn(item, area.width());
    // The first item of a line is always taken even when too wide, so an item wider than the area
    // gets a line to itself.
    if (!line.empty() && lineWidth + horizontalSpacing_ + width > area.width()) endLine();
    lineWidth += (line.empty() ? 0 : horizontalSpacing_) + width;
    lineHeight = std::max(lineHeight, HeightAt(item, width));
    line.push_back(item);
  }
  // y has moved only if a line ended. With no visible items the height is just the margins;
  // otherwise the one spacing added after the last line is taken off.
  const bool any = y > area.top() || !line.empty();
  endLine();
  const int height = any ? y - verticalSpacing_ - area.top() : 0;
  return height + contentsMargins().top() + contentsMargins().bottom();
}
