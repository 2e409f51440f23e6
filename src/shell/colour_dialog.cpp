/*
 * Shows a modal dialog in which the user picks a background colour, a text colour and a
 * brush-style code. Run copies the caller's three values into the public fields. Each show or
 * activation calls FormActivate, which makes the two swatch lists, the style combo and the two
 * BrushSample previews reflect those fields. Double clicks, the style combo and the platform
 * colour dialog change the fields and repaint the previews. Run copies the fields back only when
 * the dialog is accepted.
 */
#include "shell/colour_dialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "widgets/colour_values.h"

namespace {

// The brush styles by their codes.
const MessageKey kStyleNames[8] = {
    {"SSolido", "S\xF3lido"},     {"SLimpio", "Limpio"}, {"SHorizontal", "Horizontal"},
    {"SVertical", "Vertical"},    {"SDiagonal", "Diagonal"}, {"SDiagonalInv", "Diagonal inversa"},
    {"SCruz", "Cruz"},            {"SCruzDiagonal", "Cruz diagonal"},
};

// The colours both lists offer, as 0xRRGGBB: the sixteen basic colours,
// four more of the platform's, and light and dark shades for cells.
constexpr uint32_t kPalette[] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0xFFC0C0, 0xFFE0C0, 0xFFFFC0, 0xC0FFC0,
    0xC0FFFF, 0xC0C0FF, 0xFFC0FF, 0xE0E0E0, 0xFF8080, 0xFFC080, 0xFFFF80, 0x80FF80,
    0x80FFFF, 0x8080FF, 0xFF80FF, 0x404040, 0x804000, 0x004080, 0x408000, 0x800040,
};

// The side of one swatch cell in pixels. The grid size, each item's size hint and the lists' fixed
// size all derive from it.
constexpr int kCell = 24;
// The item data role that holds each entry's colour value (0x00BBGGRR). SelectColour and the
// double-click handlers read it back.
constexpr int kRole = Qt::UserRole;

// A colour of a list: a swatch, framed when it is the selected one.
class SwatchDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Only a swatch is painted, never item text. The colour is inset 3 pixels, so an 18 by 18 square
  // sits in a 24-pixel cell, with a grey border. A selected cell gets a 2-pixel highlight frame
  // around the whole cell.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect swatch = option.rect.adjusted(3, 3, -3, -3);
    painter->fillRect(swatch, ColourOf(index.data(kRole).toInt()));
    painter->setPen(QColor(0x60, 0x60, 0x60));
    painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    if (option.state & QStyle::State_Selected) {
      painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
      painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {kCell, kCell}; }
};

// The entry is appended at the end of the list. Its tooltip is the colour as "#RRGGBB" in upper
// case.
QListWidgetItem* AddColour(QListWidget* list, int32_t value) {
  auto* item = new QListWidgetItem(list);
  item->setData(kRole, value);
  item->setToolTip(ColourOf(value).name(QColor::HexRgb).toUpper());
  return item;
}

QListWidget* MakeColourList(QWidget* owner, const char* name) {
  auto* list = Named<QListWidget>(owner, name);
  list->setViewMode(QListView::IconMode);
  list->setItemDelegate(new SwatchDelegate(list));
  list->setGridSize(QSize(kCell, kCell));
  list->setUniformItemSizes(true);
  list->setSpacing(0);
  list->setMovement(QListView::Static);
  list->setResizeMode(QListView::Adjust);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Eight colours a row, room for a sixth row of custom colours.
  const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // For example, with a 1-pixel frame and a 16-pixel scroll bar the width is 192 + 2 + 16 + 2 =
  // 210 and the height is 144 + 2 + 2 = 148. The 40 palette entries fill five rows.
  list->setFixedSize(8 * kCell + 2 * list->frameWidth() + scrollBar + 2, 6 * kCell + 2 * list->frameWidth() + 2);
  for (uint32_t rgb : kPalette) {
    // The palette is written as 0xRRGGBB, but the items hold values with red in the low byte, so
    // the red and blue bytes are swapped: 0xA6CAF0 becomes 0xF0CAA6.
    AddColour(list, static_cast<int32_t>((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16));
  }
  return list;
}

// Selects the colour's entry; a colour the list lacks joins it as a custom
// colour.
void SelectColour(QListWidget* list, int32_t value) {
  // A linear search on the stored values in which the first equal entry wins. A custom colour
  // added once is found, not added again, on later activations.
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->data(kRole).toInt() == value) {
      list->setCurrentRow(row);
      return;
    }
  }
  list->setCurrentItem(AddColour(list, value));
}


}  // namespace

BrushSample::BrushSample(QWidget* parent) : QWidget(parent) { setMinimumSize(90, 40); }

void BrushSample::SetBrush(const QColor& colour, Qt::BrushStyle style) {
  colour_ = colour;
  style_ = style;
  update();
}

void BrushSample::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A pattern is drawn in the colour over white, as on paper.
  painter.fillRect(rect(), Qt::white);
  // A pattern brush leaves its gaps unpainted, so the white underneath shows through them.
  painter.fillRect(rect(), QBrush(colour_, style_));
  painter.setPen(Qt::black);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TFormColor::TFormColor(QWidget* owner) : Form(owner, "FormColor", "Color de la asignatura en el horario") {
  fondo_ = MakeColourList(this, "fcColorListFondo");
  letra_ = MakeColourList(this, "fcColorListLetra");
  connect(fondo_, &QListWidget::itemDoubleClicked, this, &TFormColor::fcColorListFondoDblClick);
  connect(letra_, &QListWidget::itemDoubleClicked, this, &TFormColor::fcColorListLetraDblClick);
  estilo_ = Named<QComboBox>(this, "ComboBoxEstilo");
  // activated fires only on the user's own choice, not on setCurrentIndex, so the preset in
  // FormActivate is not taken as a change.
  connect(estilo_, &QComboBox::activated, this, &TFormColor::ComboBoxEstiloChange);

  auto* sample = Named<QGroupBox>(this, "GroupBoxMuestra", "Muestra");
  const auto makeShape = [sample](const char* shapeName, const char* labelName, QLabel*& label) {
    auto* shape = Named<BrushSample>(sample, shapeName);
    label = Named<QLabel>(shape, labelName, "Texto");
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(shape);
    layout->addWidget(label);
    return shape;
  };
  shape_ = makeShape("ShapeMuestra", "LabelMuestra", label_);
  shapeSolid_ = makeShape("ShapeMuestraSolido", "LabelMuestraSolido", labelSolid_);
  auto* sampleLayout = new QHBoxLayout(sample);
  sampleLayout->addWidget(shape_);
  sampleLayout->addWidget(shapeSolid_);

  others_ = Named<QPushButton>(this, "BOtrosColores", "Otros Colores");
  connect(others_, &QPushButton::clicked, this, &TFormColor::BOtrosColoresClick);
  ok_ = Named<QPushButton>(this, "BOK", "&Aceptar");
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  cancel_ = Named<QPushButton>(this, "BCancelar", "Cancelar");
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* lists = new QGridLayout;
  lists->addWidget(Named<QLabel>(this, "LabelFondo", "Fondo"), 0, 0);
  lists->addWidget(Named<QLabel>(this, "LabelLetra", "Letra"), 0, 1);
  lists->addWidget(fondo_, 1, 0);
  lists->addWidget(letra_, 1, 1);
  auto* style = new QHBoxLayout;
  style->addWidget(Named<QLabel>(this, "LabelEstilo", "Estilo (Sólo al imprimir)"));
  style->addWidget(estilo_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(others_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(style);
  layout->addWidget(sample);
  layout->addLayout(buttons);
}

bool TFormColor::Run(QWidget* owner, const QString& caption, int32_t& background, int32_t& text,
                     int32_t& brushStyle) {
  const std::unique_ptr<TFormColor> dialog = CreateForm<TFormColor>(owner);
  dialog->setWindowTitle(caption);
  // The fields are set before ShowModal because showing the dialog runs FormActivate, which reads
  // them.
  dialog->BackgroundColour = background;
  dialog->TextColour = text;
  dialog->BrushStyle = brushStyle;
  if (ShowModal(*dialog) != QDialog::Accepted) return false;
  background = dialog->BackgroundColour;
  text = dialog->TextColour;
  brushStyle = dialog->BrushStyle;
  return true;
}

void TFormColor::changeEvent(QEvent* event) {
  Form::changeEvent(event);
  // Each time the dialog becomes the active window again, for instance after the platform colour
  // dialog closes, the controls are refreshed from the fields.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFormColor::showEvent(QShowEvent* event) {
  Form::showEvent(event);
  FormActivate();
}

void TFormColor::FormActivate() {
  ShowBackground();
  ShowText();
  shape_->SetBrush(ColourOf(BackgroundColour), BrushStyleOf(BrushStyle));
  SelectColour(fondo_, BackgroundColour);
  SelectColour(letra_, TextColour);
  const QSignalBlocker quiet(estilo_);
  estilo_->clear();
  for (const MessageKey& name : kStyleNames) estilo_->addItem(platform::ToQString(MessageText(name)));
  // A code outside 0 to 7 shows as the first entry, but BrushStyle keeps its value until the user
  // picks a style, so a code of 9 is still 9 after OK.
  estilo_->setCurrentIndex(BrushStyle >= 0 && BrushStyle < 8 ? BrushStyle : 0);
}

void TFormColor::ShowBackground() {
  shape_->SetBrush(ColourOf(BackgroundColour), BrushStyleOf(BrushStyle));
  // The right sample is always solid, so the background colour is seen whole whatever the style.
  shapeSolid_->SetBrush(ColourOf(BackgroundColour), Qt::SolidPattern);
}

void TFormColor::ShowText() {
  SetTextColour(label_, ColourOf(TextColour));
  SetTextColour(labelSolid_, ColourOf(TextColour));
}

void TFormColor::fcColorListFondoDblClick() {
  // currentItem is the entry the double click has just selected. With no current item nothing
  // changes.
  if (const QListWidgetItem* item = fondo_->currentItem()) {
    BackgroundColour = item->data(kRole).toInt();
    ShowBackground();
  }
}

void TFormColor::fcColorListLetraDblClick() {
  if (const QListWidgetItem* item = letra_->currentItem()) {
    TextColour = item->data(kRole).toInt();
    ShowText();
  }
}

void TFormColor::ComboBoxEstiloChange() {
  if (estilo_->currentIndex() < 0) return;
  // The index is the brush-style code, because the names were added in code order.
  BrushStyle = estilo_->currentIndex();
  ShowBackground();
}

void TFormColor::BOtrosColoresClick() {
  const QColor chosen = QColorDialog::getColor(ColourOf(BackgroundColour), this);
  // getColor returns an invalid colour when the user cancels, and then the fields stay as they
  // were.
  if (!chosen.isValid()) return;
  // SelectColour then adds the chosen colour as a custom entry unless the list already holds that
  // value.
  BackgroundColour = ColourValueOf(chosen);
  ShowBackground();
  SelectColour(fondo_, BackgroundColour);
}
