// The band of a layout editor on screen, as both editors have it: the
// scroll box "ScrollBox1" holding the band "PanelCelda" with the labels of
// the ten element slots (report::ElementBand), and the size control over
// them. The view keeps the band's model in step with what the size control
// does; while an element waits to be placed, a press anywhere on the band
// says where. The font row and the element buttons' group of both editors
// are made here too.
#pragma once

#include <QColor>
#include <QScrollArea>
#include <array>

#include "reports/rules/element_band.h"
#include "reports/size_control.h"

class QButtonGroup;
class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;

class ElementBandView : public QScrollArea {
  Q_OBJECT

 public:
  // The size control's number of the band; the labels are their slots.
  static constexpr int BandTarget = report::ElementBand::Slots;

  // `grid`: the size control's snapping grid (0 for none); `framed`:
  // labels with a single border on a white ground, else transparent ones.
  ElementBandView(QWidget* parent, report::ElementBand& band, int grid, bool framed, const QColor& colour);

  QWidget* Band() const { return band_; }
  QLabel* Label(int slot) const { return labels_[static_cast<std::size_t>(slot)]; }
  TSizeControl& SizeControl() { return *sizeControl_; }

  // The band's size and every label as the model has them.
  void ShowBand();
  void ShowLabel(int slot);
  // A label whose font or text changed: shown again, the handles fitted.
  void ShowChangedLabel(int slot);
  // The cursor over the editor while an element waits to be placed.
  void ShowPlacing(QWidget* editor, bool placing);

 signals:
  // A press on the band, in band pixels, while an element waits.
  void BandPressed(int x, int y);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Moved(int target);
  void FitContents();

  report::ElementBand& model_;
  QWidget* contents_;
  QWidget* band_;
  std::array<QLabel*, report::ElementBand::Slots> labels_{};
  TSizeControl* sizeControl_;
};

// The controls both editors have around their band, and what they do: the
// element buttons (a group in which at most one is pressed), the font row
// ("&Fuente", the face and size boxes), "&Borrar elemento", the presses on
// the band while an element waits, and the size control's questions; the
// editor answers them all.
class ElementBandControls : public QObject {
 public:
  struct Widgets {
    QPushButton* Font;
    QFontComboBox* Face;
    QComboBox* Size;
    QPushButton* Delete;
    QButtonGroup* Elements;  // each button's id is its element's tag
  };

  ElementBandControls(QWidget* window, report::ElementBandEditor& editor, ElementBandView* view,
                      const Widgets& widgets);

  // No element waits any more: the buttons released, the usual cursor.
  void EndPlacement();
  // The band as the editor has it now, nothing selected.
  void ShowBand();

 private:
  void ElementButtonClick(int tag);
  void BandPressed(int x, int y);
  void DeleteClick();
  void FontClick();
  void FaceChange();
  void SizeChange();
  bool TargetChanging(int target);
  void TargetChanged(int target);
  void ShowFontControls(bool enabled);

  QWidget* window_;
  report::ElementBandEditor& editor_;
  ElementBandView* view_;
  Widgets widgets_;
};

// The font row of an editor: the font-name box "FontCombo" and the size
// box "FontSizeCombo" (the usual sizes, others may be typed).
QFontComboBox* MakeFontCombo(QWidget* parent);
QComboBox* MakeFontSizeCombo(QWidget* parent);
// Both boxes show a font without telling their own handlers.
void ShowFontInBoxes(QFontComboBox* face, QComboBox* size, const FontRecord& font);
// Every button of an exclusive group released.
void ReleaseButtons(QButtonGroup* group);
// The editors' font dialog ("FontDialog1") on a font; true (and the font
// changed, its colour kept) when the user chose one.
bool ChooseFont(QWidget* editor, FontRecord& font);
