// The colour samples of the data window's side panels and the row they
// show: a subject name's or a connection's colours as the timetables paint
// them (the background in the brush style printing uses, the same solid,
// the word "Texto" in the text colour on both), read from the row's
// COLORFONDO, ESTILOFOND and COLORFUENT and changed through the colour
// dialog.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

class BrushSample;
class QLabel;
class QWidget;

namespace dbase {
class Table;
}

// The colours of the current row; an empty colour field gives none.
struct RowColours {
  std::optional<int32_t> Background;
  int32_t Style = 0;
  std::optional<int32_t> Text;
};
RowColours ColoursOfRow(const dbase::Table& table);

// Two samples side by side on a white frame, the hatched one on the left.
class ColourSamples {
 public:
  // The components' names: the hatched shape, the solid one and their
  // labels.
  ColourSamples(QWidget* parent, const char* shape, const char* solidShape, const char* label, const char* solidLabel);

  QWidget* Frame() const { return frame_; }
  BrushSample* Shape() const { return shape_; }
  BrushSample* SolidShape() const { return solidShape_; }
  QLabel* Label() const { return label_; }
  QLabel* SolidLabel() const { return solidLabel_; }

  // The colours given; a colour that is not there leaves its samples.
  void Show(const RowColours& colours);

 private:
  QWidget* frame_;
  BrushSample* shape_;
  BrushSample* solidShape_;
  QLabel* label_;
  QLabel* solidLabel_;
};

// "Color": the colour dialog captioned `caption`, preset from the table's
// current row (an empty colour keeps the dialog's own). After OK the
// samples show the choice at once and the row takes the three values as
// decimal texts and is posted; true then. Nothing on an empty table or a
// cancel.
bool ChooseRowColours(QWidget* owner, const QString& caption, dbase::Table& table, ColourSamples& samples);
