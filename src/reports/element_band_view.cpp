/*
 * Shows a layout editor's element band on screen and ties its widgets to report::ElementBand and
 * report::ElementBandEditor. ElementBandView puts the band widget and one label per slot in a
 * scroll area and registers them all with a TSizeControl; whenever the size control moves a
 * target, Moved copies the widget's geometry back into the model. ElementBandControls wires the
 * element buttons, the font row, the delete button and the size control's
 * TargetChanging/TargetChanged hooks to the editor, then redraws through the view. Placing takes
 * two steps: a button click leaves the editor with a pending slot, and the next press on the band,
 * caught by the view's event filter, places it.
 */
#include "reports/element_band_view.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/qt/qt_text.h"
#include "reports/report_fonts.h"
#include "widgets/cut_text.h"
#include "widgets/font_faces.h"
#include "widgets/form_base.h"

namespace {

// Room right of and below the band for the size control's handles.
constexpr int kMargin = 8;

// An element's label: its text cut after the last whole letter its box
// holds, as the page prints it. A framed one draws its single border over
// its text rather than around it, so that a box as high as its font's
// line shows the whole text, as the printed cell does.
class ElementLabel : public QLabel {
 public:
  ElementLabel(QWidget* band, bool framed) : QLabel(band), framed_(framed) { setTextFormat(Qt::PlainText); }

 protected:
  // The border is drawn on rect() shrunk by one pixel on the right and bottom. A one-pixel pen's
  // drawRect covers width+1 by height+1 pixels, so without the shrink those two edges would fall
  // outside the label.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     WholeLettersWithin(font(), text(), area.width()));
    if (!framed_) return;
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  bool framed_;
};

}  // namespace

// The band's fill is the `colour` argument, set as its Window role. Because widgetResizable is
// false, the scroll area never sizes contents_, so FitContents does it by hand.
ElementBandView::ElementBandView(QWidget* parent, report::ElementBand& band, int grid, bool framed,
                                 const QColor& colour)
    : QScrollArea(parent), model_(band) {
  setObjectName(QStringLiteral("ScrollBox1"));
  contents_ = new QWidget(this);
  contents_->setObjectName(QStringLiteral("ScrollBoxContents"));
  band_ = new QWidget(contents_);
  band_->setObjectName(QStringLiteral("PanelCelda"));
  band_->setAutoFillBackground(true);
  band_->setBackgroundRole(QPalette::Window);
  QPalette palette = band_->palette();
  palette.setColor(QPalette::Window, colour);
  band_->setPalette(palette);
  band_->setFocusPolicy(Qt::ClickFocus);
  setWidget(contents_);
  setWidgetResizable(false);

  // The band is registered under BandTarget (equal to Slots, past every slot number) and each
  // label under its own slot index. Size-control target numbers therefore map straight onto model
  // slots.
  sizeControl_ = new TSizeControl(contents_, grid);
  sizeControl_->AddTarget(band_, BandTarget);
  for (int slot = 0; slot < report::ElementBand::Slots; ++slot) {
    QLabel* label = new ElementLabel(band_, framed);
    label->setObjectName(QStringLiteral("ElementLabel%1").arg(slot));
    ExcludeFromTranslation(label);
    label->setBackgroundRole(QPalette::Window);
    label->setForegroundRole(QPalette::WindowText);
    // A framed label gets a one-pixel left margin so its text starts inside the border, plus a
    // filled white ground. An unframed label has no fill and shows the band's colour through it.
    if (framed) {
      label->setContentsMargins(1, 0, 0, 0);
      label->setAutoFillBackground(true);
      QPalette white = label->palette();
      white.setColor(QPalette::Window, Qt::white);
      label->setPalette(white);
    }
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::ClickFocus);
    label->hide();
    labels_[static_cast<std::size_t>(slot)] = label;
    sizeControl_->AddTarget(label, slot);
  }
  // After the size control's: a waiting element is placed before a press
  // can select anything.
  band_->installEventFilter(this);
  for (QLabel* label : labels_) label->installEventFilter(this);
  // Every geometry change the size control makes, to the band or to a label, reaches Moved.
  connect(sizeControl_, &TSizeControl::TargetMoved, this, &ElementBandView::Moved);
}

void ElementBandView::ShowBand() {
  band_->setGeometry(0, 0, model_.Width, model_.Height);
  // Later slots lie in front of earlier ones.
  for (int slot = 0; slot < report::ElementBand::Slots; ++slot) ShowLabel(slot);
  FitContents();
  sizeControl_->FitHandles();
}

// Each call raises its label. ShowBand's pass from 0 upward therefore leaves the highest slot on
// top, but ShowChangedLabel lifts a single label above all the others until the next ShowBand.
void ElementBandView::ShowLabel(int slot) {
  const report::BandLabel& model = model_.Labels[static_cast<std::size_t>(slot)];
  QLabel* label = Label(slot);
  label->setText(platform::ToQString(model.Text));
  // Labels use report::ReportFont, the same fonts the report is measured with, and their text is
  // forced to black whatever the palette held.
  label->setFont(report::ReportFont(report::FontOf(model.Font)));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(palette);
  label->setGeometry(model.Box.Left, model.Box.Top, model.Box.Width, model.Box.Height);
  label->setVisible(model.Shown);
  label->raise();
}

void ElementBandView::ShowChangedLabel(int slot) {
  ShowLabel(slot);
  sizeControl_->FitHandles();
}

void ElementBandView::ShowPlacing(QWidget* editor, bool placing) {
  if (placing) {
    editor->setCursor(Qt::DragMoveCursor);
  } else {
    editor->unsetCursor();
  }
}

// For the band, the model takes the widget's new size and the scroll contents grow with it. For a
// label, the new geometry goes through SetBox. Any other target number is ignored.
void ElementBandView::Moved(int target) {
  if (target == BandTarget) {
    model_.Width = band_->width();
    model_.Height = band_->height();
    FitContents();
    return;
  }
  if (target < 0 || target >= report::ElementBand::Slots) return;
  const QRect place = Label(target)->geometry();
  model_.SetBox(target, {place.x(), place.y(), place.width(), place.height()});
}

void ElementBandView::FitContents() {
  contents_->resize(band_->width() + kMargin, band_->height() + kMargin);
}

// Presses are taken only while a slot is pending; any other event or press passes on (false).
// Positions are mapped from global to band coordinates, so a press at (5,3) inside a label placed
// at (40,10) reports (45,13).
bool ElementBandView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress || model_.Pending() == report::ElementBand::NoSlot) return false;
  const auto* press = static_cast<QMouseEvent*>(event);
  const QPoint at = band_->mapFromGlobal(press->globalPosition().toPoint());
  (void)watched;
  emit BandPressed(at.x(), at.y());
  return true;
}

// The size control's questions are answered through callbacks on its geometry, not signals:
// TargetChanging lets the editor refuse a selection, and TargetChanged refits the limits and the
// font row.
ElementBandControls::ElementBandControls(QWidget* window, report::ElementBandEditor& editor, ElementBandView* view,
                                         const Widgets& widgets)
    : QObject(window), window_(window), editor_(editor), view_(view), widgets_(widgets) {
  report::SizeControlGeometry& sizes = view->SizeControl().Geometry();
  sizes.TargetChanging = [this](int target) { return TargetChanging(target); };
  sizes.TargetChanged = [this](int target) { TargetChanged(target); };
  connect(widgets.Elements, &QButtonGroup::idClicked, this, &ElementBandControls::ElementButtonClick);
  connect(view, &ElementBandView::BandPressed, this, &ElementBandControls::BandPressed);
  connect(widgets.Font, &QPushButton::clicked, this, &ElementBandControls::FontClick);
  connect(widgets.Face, &QFontComboBox::currentFontChanged, this, &ElementBandControls::FaceChange);
  connect(widgets.Size, &QComboBox::currentTextChanged, this, &ElementBandControls::SizeChange);
  connect(widgets.Delete, &QPushButton::clicked, this, &ElementBandControls::DeleteClick);
}

// ClearTarget leaves no label selected, so the font row is disabled to match.
void ElementBandControls::ShowBand() {
  view_->ShowBand();
  view_->SizeControl().ClearTarget();
  ShowFontControls(false);
}

void ElementBandControls::ShowFontControls(bool enabled) {
  for (QWidget* control : {static_cast<QWidget*>(widgets_.Font), static_cast<QWidget*>(widgets_.Face),
                           static_cast<QWidget*>(widgets_.Size), static_cast<QWidget*>(widgets_.Delete)}) {
    control->setEnabled(enabled);
  }
}

// The editor leaves placement first, then the window's cursor is restored, then the buttons are
// released so no element button stays checked.
void ElementBandControls::EndPlacement() {
  editor_.EndPlacement();
  view_->ShowPlacing(window_, false);
  ReleaseButtons(widgets_.Elements);
}

// When AddElement leaves nothing pending, placement ends at once and the clicked button pops back
// up. Otherwise the current selection is cleared and the placing cursor shows until a band press
// or EndPlacement.
void ElementBandControls::ElementButtonClick(int tag) {
  editor_.AddElement(tag);
  if (editor_.Band.Pending() == report::ElementBand::NoSlot) {
    EndPlacement();
    return;
  }
  view_->SizeControl().ClearTarget();
  view_->ShowPlacing(window_, true);
}

// The pending slot is read before PlaceElement runs, so the label redrawn is the one this press
// placed. A refused press keeps the element waiting for another press.
void ElementBandControls::BandPressed(int x, int y) {
  const int slot = editor_.Band.Pending();
  if (!editor_.PlaceElement(x, y)) return;
  view_->ShowLabel(slot);
  EndPlacement();
  view_->Band()->setFocus();
}

void ElementBandControls::DeleteClick() {
  const int target = view_->SizeControl().Target();
  if (!editor_.DeleteEnabled(target)) return;
  editor_.DeleteElement(target);
  // The hidden label stays the target until another control is pressed,
  // with nothing left for the font and delete controls to act on.
  view_->ShowChangedLabel(target);
  ShowFontControls(false);
  view_->Band()->setFocus();
}

// The dialog edits a copy, which is applied only when accepted. The label and boxes are refreshed
// either way, so after Cancel the boxes still show the label's unchanged font.
void ElementBandControls::FontClick() {
  const int target = view_->SizeControl().Target();
  if (!editor_.FontTarget(target)) return;
  FontRecord font = editor_.Band.Labels[static_cast<std::size_t>(target)].Font;
  if (ChooseFont(window_, font)) editor_.SetElementFont(target, font);
  view_->ShowChangedLabel(target);
  ShowFontInBoxes(widgets_.Face, widgets_.Size, editor_.Band.Labels[static_cast<std::size_t>(target)].Font);
}

// If the face name cannot be converted by FromQString, nothing changes.
void ElementBandControls::FaceChange() {
  const int target = view_->SizeControl().Target();
  std::string face;
  if (!editor_.FontTarget(target) || !platform::FromQString(widgets_.Face->currentFont().family(), face)) return;
  editor_.SetElementFace(target, face);
  view_->ShowChangedLabel(target);
}

// An editable box emits currentTextChanged on each keystroke, so typing "12" applies "1" and then
// "12". The editor receives the raw text.
void ElementBandControls::SizeChange() {
  const int target = view_->SizeControl().Target();
  if (!editor_.FontTarget(target)) return;
  editor_.SetElementSize(target, widgets_.Size->currentText().toStdString());
  view_->ShowChangedLabel(target);
}

// Selecting the band disables the font row before the editor is asked. A false answer from
// MayTarget refuses the new target.
bool ElementBandControls::TargetChanging(int target) {
  if (target == report::ElementBandEditor::BandTarget) ShowFontControls(false);
  return editor_.MayTarget(target);
}

// Limits are set for every target, but the font row only for font targets. Delete is then enabled
// separately, because a target that takes fonts need not allow deletion.
void ElementBandControls::TargetChanged(int target) {
  view_->SizeControl().Geometry().SetLimits(editor_.LimitsOf(target));
  if (!editor_.FontTarget(target)) {
    ShowFontControls(false);
    return;
  }
  ShowFontControls(true);
  widgets_.Delete->setEnabled(editor_.DeleteEnabled(target));
  ShowFontInBoxes(widgets_.Face, widgets_.Size, editor_.Band.Labels[static_cast<std::size_t>(target)].Font);
}

QFontComboBox* MakeFontCombo(QWidget* parent) {
  auto* face = Named<QFontComboBox>(parent, "FontCombo");
  face->setWritingSystem(QFontDatabase::Latin);
  return face;
}

namespace {

// A typed size takes effect as it is typed; the Enter key that ends it
// stays in the box rather than closing the editor.
class KeepEnterKey : public QObject {
 public:
  using QObject::QObject;
  // Only Return and Enter are swallowed; every other key reaches the box. The filter is parented
  // to the box, so it is freed with it.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
  }
};

}  // namespace

QComboBox* MakeFontSizeCombo(QWidget* parent) {
  auto* size = Named<QComboBox>(parent, "FontSizeCombo");
  size->setEditable(true);
  size->installEventFilter(new KeepEnterKey(size));
  for (const char* points : {"8", "9", "10", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"}) {
    size->addItem(QString::fromLatin1(points));
  }
  return size;
}

// Both boxes stay blocked until the end of scope, so FaceChange and SizeChange do not fire and
// write the shown font back into the editor.
void ShowFontInBoxes(QFontComboBox* face, QComboBox* size, const FontRecord& font) {
  const QSignalBlocker faces(face);
  const QSignalBlocker sizes(size);
  face->setCurrentFont(FontOfRecord(font));
  size->setCurrentText(QString::number(font.Size));
}

// An exclusive group will not uncheck its checked button, so exclusivity is switched off, every
// button cleared, and exclusivity restored.
void ReleaseButtons(QButtonGroup* group) {
  group->setExclusive(false);
  for (QAbstractButton* button : group->buttons()) button->setChecked(false);
  group->setExclusive(true);
}

// On Cancel the record is untouched; on acceptance TakeFont copies the chosen font into it.
bool ChooseFont(QWidget* editor, FontRecord& font) {
  QFontDialog dialog(FontOfRecord(font), editor);
  dialog.setObjectName(QStringLiteral("FontDialog1"));
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  TakeFont(font, dialog.selectedFont());
  return true;
}
