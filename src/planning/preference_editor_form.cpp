/*
 * Implements the preferences editor. It has four panels (line, teacher, group and room), each with
 * a name and count label, a text edit and a 14-column grid, and all of them read and write one
 * PrefEditorState. The form tracks which panel the focus entered. It commits an edit's text when
 * the focus leaves that edit or the form, and after every change it reloads all panels through
 * ShowLoaded. Keys typed into a grid go cell by cell through TypeKey, and the cut, copy, paste,
 * paste-onto and wizard buttons act on the active panel. Text edits take only what passes the
 * preference rules and fits PreferenceTextLimit.
 */
#include "planning/preference_editor_form.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QVBoxLayout>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/timetable_model.h"
#include "planning/preference_wizard_dialog.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"
#include "widgets/colour_values.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"

namespace planning {

namespace {

// The light background of the panels and of a label of no active panel,
// and the labels of the active one.
constexpr int32_t kPanelBackground = 16641245;
constexpr int32_t kActiveLabel = 16777088;
// Each grid always has this many columns; those at or past state_.Columns() stay blank, and
// SizeGrids hides the ones ColumnShown rejects.
constexpr int kGridColumns = 14;
// The title of column n is the character at index n, so this string's length has to stay equal to
// kGridColumns.
constexpr std::string_view kColumnTitles = "LuMaXiJuViSaDo";

// The current cell framed, since the cells keep their code colours.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Painting the whole cell by hand skips the style's highlight, so the code colours from the
    // model always show.
    painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    painter->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // Only the grid holding the focus draws its cursor frame, two pixels wide and inset by one
    // pixel.
    if (view && view->hasFocus() && view->currentIndex() == index) {
      painter->setPen(QPen(Qt::black, 2));
      painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
  }
};

// The model's text as an edit shows it: its CR LF line breaks as line feeds.
QString EditText(const std::string& text) {
  std::string lines;
  for (char c : text) {
    // Every CR is dropped, a lone one too; example: "A\r\nB" shows as "A\nB", and ModelTextOf
    // turns the line feed back into CR LF when SetModelText compares the two.
    if (c != '\r') lines += c;
  }
  return platform::ToQString(lines);
}

const MessageKey SPrefLarga("SPrefLarga", "El texto de preferencias admite como m\xE1ximo %d caracteres: no se pega.");

// What of a typed text Windows-1252 can hold, with CR LF line breaks.
std::string ModelTextOf(const QString& text) {
  // Each character is converted on its own, so one that FromQString refuses is dropped instead of
  // failing the whole text; example: "a\nb" becomes "a\r\nb", four bytes.
  std::string model;
  for (const QChar c : text) {
    if (c == QChar('\n') || c == QChar::ParagraphSeparator) {
      model += "\r\n";
      continue;
    }
    std::string one;
    if (platform::FromQString(QString(c), one)) model += one;
  }
  return model;
}

}  // namespace

// --- The grid model -----------------------------------------------------------------------

PreferenceGridModel::PreferenceGridModel(const PrefEditorState& state, PrefPanel panel, QObject* parent)
    : QAbstractTableModel(parent), state_(state), panel_(panel) {}

// The row count follows the state's hours, and a valid parent has no rows because the model is
// flat.
int PreferenceGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : state_.Hours(); }
int PreferenceGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kGridColumns; }

QVariant PreferenceGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Cells at or past state_.Columns() show nothing, with the colours of code ' '.
  const bool inWeek = index.column() < state_.Columns();
  const char code = inWeek ? state_.Cell(panel_, index.row(), index.column()) : ' ';
  const PrefCellColours colours = PrefCellColoursOf(inWeek ? code : ' ');
  switch (role) {
    case Qt::DisplayRole: return inWeek ? QString(QChar::fromLatin1(code)) : QString();
    case Qt::BackgroundRole: return ColourOf(colours.Background);
    case Qt::ForegroundRole: return ColourOf(colours.Text);
    default: return {};
  }
}

QVariant PreferenceGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  // Row headers number the hours from 1.
  if (orientation == Qt::Vertical) return section + 1;
  return section < kGridColumns ? QString(QChar::fromLatin1(kColumnTitles[static_cast<std::size_t>(section)]))
                                : QString();
}

void PreferenceGridModel::Repaint() {
  // One signal covers every cell; the model stores nothing itself, so the views simply read the
  // state again.
  emit dataChanged(index(0, 0), index(rowCount() - 1, kGridColumns - 1));
}

// --- The text edit ------------------------------------------------------------------------

PreferenceTextEdit::PreferenceTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Tab moves the focus on instead of typing a tab character.
  setTabChangesFocus(true);
}

std::string PreferenceTextEdit::ModelText() const { return ModelTextOf(toPlainText()); }

void PreferenceTextEdit::SetModelText(const std::string& text) {
  // The text is replaced only when it differs in model form, so a commit that leaves it unchanged
  // keeps the cursor and undo history that setPlainText would reset.
  if (ModelText() != text) setPlainText(EditText(text));
}

void PreferenceTextEdit::InsertFitting(const QString& text, bool pasted) {
  QString taken;
  // The count starts from the current model length minus the selection's, since the selection is
  // replaced. Example: a 10-byte text with a 3-byte selection starts at 7, and typing Enter adds 2
  // for CR LF, giving 9.
  std::size_t size = ModelText().size() - ModelTextOf(textCursor().selectedText()).size();
  for (const QChar c : text) {
    const std::size_t more = ModelTextOf(QString(c)).size();
    // Characters that convert to nothing are left out of what gets inserted.
    if (more == 0) continue;
    size += more;
    taken += c;
  }
  // The items of the text as it would stand, before its length: a text
  // too long for its rules is refused by the rule it breaks.
  const QTextCursor cursor = textCursor();
  const QString after = toPlainText().replace(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), taken);
  // TakePreferenceItems judges the whole text as it would stand; when it returns false nothing is
  // inserted.
  if (!TakePreferenceItems(ModelTextOf(after))) return;
  // A text cut to what fits would be read as other rules.
  if (size > static_cast<std::size_t>(PreferenceTextLimit)) {
    // Going over the limit gives a message naming the limit for a paste, and only a beep for a
    // typed key.
    if (pasted) {
      platform::UI().ShowMessage(AttentionTitle, FormatMessage(SPrefLarga, PreferenceTextLimit),
                                 platform::MessageIcon::Stop, platform::MessageButtons::Ok);
    } else {
      QApplication::beep();
    }
    return;
  }
  // When nothing was taken but a selection exists, inserting the empty string still deletes the
  // selection.
  if (!taken.isEmpty() || textCursor().hasSelection()) insertPlainText(taken);
}

void PreferenceTextEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool typed = !text.isEmpty() && (text.front().isPrint() || event->key() == Qt::Key_Return ||
                                         event->key() == Qt::Key_Enter);
  // Shortcuts and non-printing keys such as arrows and Backspace keep the usual handling, without
  // the length or rule check.
  if (!typed || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  // The half-hour mark of the hours texts.
  if (text == QStringLiteral("\"")) {
    InsertFitting(QString(QChar(0xBD)));
  } else {
    // Return and Enter become a line feed, which ModelTextOf counts as two bytes.
    InsertFitting(event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ? QStringLiteral("\n") : text);
  }
  event->accept();
}

void PreferenceTextEdit::insertFromMimeData(const QMimeData* source) {
  // Drops and pastes both arrive here; data without text is ignored, and rich text comes in as its
  // plain text.
  if (source->hasText()) InsertFitting(source->text(), true);
}

// --- The legend ---------------------------------------------------------------------------

PreferenceLegend::PreferenceLegend(QWidget* parent) : QWidget(parent) {
  // It starts zero pixels wide; SetShownWidth reveals part of it, and anything painted past the
  // shown width is cut off.
  setFixedSize(0, 16);
}

void PreferenceLegend::SetShownWidth(int width) { setFixedWidth(width); }

void PreferenceLegend::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QFont small = font();
  small.setPixelSize(10);
  small.setBold(true);
  painter.setFont(small);
  const int boxes = static_cast<int>(LegendCodes.size());
  for (int k = 0; k < boxes; ++k) {
    // Box edges come from integer division of LegendFullWidth, so box widths differ by at most one
    // pixel and the last box ends exactly at LegendFullWidth.
    const int left = k * LegendFullWidth / boxes;
    const int right = (k + 1) * LegendFullWidth / boxes;
    const QRect box(left, 0, right - left, height());
    const char code = LegendCodes[static_cast<std::size_t>(k)];
    const PrefCellColours colours = PrefCellColoursOf(code);
    painter.fillRect(box, ColourOf(colours.Background));
    painter.setPen(ColourOf(colours.Text));
    painter.drawText(box, Qt::AlignCenter, QString(QChar::fromLatin1(code)));
    painter.setPen(Qt::white);
    // A white line closes the right edge of each box.
    painter.drawLine(box.topRight(), box.bottomRight());
  }
}

}  // namespace planning

// --- The form -------------------------------------------------------------------------------

using planning::PrefPanel;
using planning::kGridColumns;

// state_ works on the shared Slots, and the constructor resets Slots.Mode to 0 once the panels are
// built.
TFormPref::TFormPref(QWidget* owner) : Form(owner, "FormPref", "Preferencias"), state_(Slots) {
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, ColourOf(planning::kPanelBackground));
  setPalette(background);

  auto* bar = new QHBoxLayout;
  bar->setSpacing(2);
  const auto button = [&](const char* name, const char* text, void (TFormPref::*click)()) {
    auto* b = Named<QPushButton>(this, name, text);
    // The buttons leave the focus where it is: they act on the panel in it.
    b->setFocusPolicy(Qt::NoFocus);
    // The buttons start disabled; Enter enables cut, copy and the wizard, and ShowPasteButtons
    // decides the two paste buttons.
    b->setEnabled(false);
    connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
    bar->addWidget(b);
    return b;
  };
  cut_ = button("BCortar", "Cortar", &TFormPref::BCortarClick);
  copy_ = button("BCopiar", "Copiar", &TFormPref::BCopiarClick);
  paste_ = button("BPegar", "Pegar", &TFormPref::BPegarClick);
  pasteOnto_ = button("BPegarEn", "Pegar en", &TFormPref::BPegarEnClick);
  wizard_ = button("BAsistente", "Asistente", &TFormPref::BAsistenteClick);
  bar->addStretch(1);
  legend_ = new planning::PreferenceLegend(this);
  legend_->setObjectName("ImagePref");

  auto* scroll = Named<QScrollArea>(this, "ScrollBox1");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* inside = new QWidget(scroll);
  inside->setAutoFillBackground(false);
  auto* columns = new QGridLayout(inside);
  columns->setContentsMargins(2, 2, 2, 2);
  columns->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  // Panels are stored by Number(which), so the order of these calls does not matter. The layout
  // puts line and group in the left column and teacher and room in the right.
  MakePanel(PrefPanel::Line, inside, "Draw3DAsig2", "LAsig", "stRecuento", "EditPref", "gridPref");
  MakePanel(PrefPanel::Teacher, inside, "Draw3DProf2", "LProf", "stRecuentoProf", "EditPrefProf", "gridPrefProf");
  MakePanel(PrefPanel::Group, inside, "Draw3DGrup2", "LGrup", "stRecuentoGrup", "EditPrefGrup", "gridPrefGrup");
  MakePanel(PrefPanel::Room, inside, "Draw3DAula2", "LAula", "stRecuentoAula", "EditPrefAula", "gridPrefAula");
  columns->addWidget(Frame(PrefPanel::Line), 0, 0, Qt::AlignTop);
  columns->addWidget(Frame(PrefPanel::Group), 1, 0, Qt::AlignTop);
  columns->addWidget(Frame(PrefPanel::Teacher), 0, 1, Qt::AlignTop);
  columns->addWidget(Frame(PrefPanel::Room), 1, 1, Qt::AlignTop);
  scroll->setWidget(inside);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(bar);
  layout->addWidget(legend_);
  layout->addWidget(scroll, 1);

  SizeGrids();
  ApplyMacros();
  PlainLabels();
  // Every panel starts hidden until ShowLoaded shows those the state marks as shown.
  for (const Panel& panel : panels_) panel.Frame->hide();
  // Focus changes are watched application-wide because moving between panels, or in and out of the
  // form, has to commit text and switch the active panel.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this,
                        [this](QWidget* from, QWidget* to) { FocusMoved(from, to); });
  Slots.Mode = 0;
  // The form is translated before the caption is saved, so ShowLoaded builds on the translated
  // title.
  TranslateForm(*this);
  baseCaption_ = windowTitle();
}

void TFormPref::showEvent(QShowEvent* event) {
  // As wide as their texts, translated, so that the five fit the panel.
  for (QPushButton* button : {cut_, copy_, paste_, pasteOnto_, wizard_}) {
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 16);
  }
  Form::showEvent(event);
}

TFormPref::~TFormPref() {
  // The panels' widgets go after the editor's state, which their signals
  // read: from here on they are heard no more.
  disconnect(focusWatch_);
  for (const Panel& panel : panels_) {
    disconnect(panel.Edit, nullptr, this, nullptr);
    disconnect(panel.Grid->selectionModel(), nullptr, this, nullptr);
  }
}

void TFormPref::MakePanel(PrefPanel which, QWidget* parent, const char* frame, const char* name, const char* count,
                          const char* edit, const char* grid) {
  // Name, count, edit and grid are stacked in this order inside the panel's frame.
  Panel& panel = panels_[Number(which)];
  panel.Frame = Named<QFrame>(parent, frame);
  panel.Frame->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(panel.Frame);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(2);

  panel.Name = Named<QLabel>(panel.Frame, name);
  panel.Name->setWordWrap(true);
  panel.Name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  panel.Name->setMinimumHeight(34);
  panel.Count = Named<QLabel>(panel.Frame, count);
  QFont bold = panel.Name->font();
  bold.setBold(true);
  bold.setPixelSize(11);
  panel.Name->setFont(bold);
  panel.Count->setFont(bold);
  SetTextColour(panel.Name, ColourOf(128));       // maroon
  SetTextColour(panel.Count, ColourOf(8388608));  // navy
  for (QLabel* label : {panel.Name, panel.Count}) label->setAutoFillBackground(true);

  panel.Edit = new planning::PreferenceTextEdit(panel.Frame);
  panel.Edit->setObjectName(edit);
  QFont courier(QStringLiteral("Courier New"));
  courier.setStyleHint(QFont::TypeWriter);
  courier.setBold(true);
  courier.setPixelSize(12);
  panel.Edit->setFont(courier);
  // The edit is three lines of the bold 12-pixel font tall, plus 10 pixels.
  panel.Edit->setFixedHeight(3 * QFontMetrics(courier).lineSpacing() + 10);
  // The edit gets the filter too, but eventFilter passes an edit's keys straight on; only grid
  // keys are taken over.
  panel.Edit->installEventFilter(this);
  connect(panel.Edit, &QPlainTextEdit::textChanged, this, [this, which] {
    // showing_ is set while ShowLoaded fills the edits, so only the user's own typing marks a
    // panel as typed for CommitTypedText.
    if (!showing_) typed_ = which;
  });

  panel.Model = new planning::PreferenceGridModel(state_, which, this);
  panel.Grid = new QTableView(panel.Frame);
  panel.Grid->setObjectName(grid);
  panel.Grid->setModel(panel.Model);
  panel.Grid->setItemDelegate(new planning::CellDelegate(panel.Grid));
  // Without editing or selection, cells change only through TypeIntoCell, and the current index is
  // the only cursor.
  panel.Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  panel.Grid->setSelectionMode(QAbstractItemView::NoSelection);
  panel.Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  panel.Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  panel.Grid->setTabKeyNavigation(false);
  panel.Grid->installEventFilter(this);
  connect(panel.Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, which] {
    // The cursor's frame moves in both grids, the line's too.
    Grid(which)->viewport()->update();
    Grid(PrefPanel::Line)->viewport()->update();
  });

  layout->addWidget(panel.Name);
  layout->addWidget(panel.Count);
  layout->addWidget(panel.Edit);
  layout->addWidget(panel.Grid, 0, Qt::AlignLeft);
}

void TFormPref::SizeGrids() {
  for (const Panel& panel : panels_) {
    QTableView* grid = panel.Grid;
    QFont small = grid->font();
    small.setPixelSize(11);
    grid->setFont(small);
    grid->horizontalHeader()->setFont(small);
    grid->verticalHeader()->setFont(small);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->verticalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->setMinimumSectionSize(8);
    grid->verticalHeader()->setMinimumSectionSize(8);
    grid->horizontalHeader()->setDefaultSectionSize(18);
    grid->verticalHeader()->setDefaultSectionSize(16);
    grid->horizontalHeader()->setFixedHeight(16);
    grid->verticalHeader()->setFixedWidth(20);
    // The width adds the row header, a 5-pixel margin and each shown column. Example: 7 shown
    // columns of the default 18 pixels give 20 + 5 + 126 = 151.
    int width = grid->verticalHeader()->width() + 5;
    for (int c = 0; c < kGridColumns; ++c) {
      const bool shown = state_.ColumnShown(c);
      grid->setColumnHidden(c, !shown);
      if (shown) width += grid->columnWidth(c);
    }
    // The height is the 16-pixel header, 16 pixels per hour and 5 pixels. Example: 6 hours give 16
    // + 96 + 5 = 117.
    grid->setFixedSize(width, grid->horizontalHeader()->height() * 1 + 16 * state_.Hours() + 5);
    // The edit is as wide as its grid, but never narrower than 150 pixels.
    panel.Edit->setFixedWidth(std::max(width, 150));
  }
}

// --- Loading --------------------------------------------------------------------------------

void TFormPref::LoadGrids() {
  // The state reloads the grids first; the active panel can then be restored from entered_, and
  // only when that panel is shown.
  state_.LoadGrids();
  // The buttons go on acting on the panel last entered while it shows
  // something: a copy can be pasted on the next row.
  if (!state_.Active() && entered_ && state_.Shown(*entered_)) state_.Activate(*entered_);
  ShowLoaded();
}

void TFormPref::ShowLoaded() {
  setWindowTitle(baseCaption_ + QStringLiteral(": "));
  // showing_ brackets the loop so the edits' textChanged signals are not taken as typing.
  showing_ = true;
  for (PrefPanel which : planning::AllPrefPanels) {
    const Panel& panel = panels_[Number(which)];
    panel.Edit->SetModelText(state_.Text(which));
    panel.Frame->setVisible(state_.Shown(which));
  }
  showing_ = false;
  // Each edit shows its record's text again.
  typed_.reset();
  RepaintGrids();
  ShowCounts();
  ShowPasteButtons();
}

void TFormPref::ShowPasteButtons() {
  // Something to paste, and a panel to paste it into: the last one entered
  // since the editor was fed.
  paste_->setEnabled(state_.ClipboardFull() && state_.Active().has_value());
  pasteOnto_->setEnabled(state_.PasteOntoOffered());
}

void TFormPref::RepaintGrids() {
  for (const Panel& panel : panels_) panel.Model->Repaint();
}

void TFormPref::ShowCounts(bool legend) {
  // Names and counts come from the state for every panel at once, by the same Number index.
  const planning::PrefCounts counts = state_.Recuento();
  for (PrefPanel which : planning::AllPrefPanels) {
    const std::size_t n = Number(which);
    panels_[n].Name->setText(platform::ToQString(counts.Names[n]));
    panels_[n].Count->setText(platform::ToQString(counts.Counts[n]));
  }
  // Grid typing passes false so that the legend keeps the width Enter chose for the grid.
  if (legend) legend_->SetShownWidth(counts.LegendWidth);
}

// --- Focus ----------------------------------------------------------------------------------

bool TFormPref::PanelOf(const QObject* widget, PrefPanel& panel, bool& edit) const {
  for (PrefPanel which : planning::AllPrefPanels) {
    const Panel& p = panels_[Number(which)];
    if (widget == p.Grid || widget == p.Edit) {
      panel = which;
      edit = widget == p.Edit;
      return true;
    }
  }
  return false;
}

void TFormPref::FocusMoved(QWidget* from, QWidget* to) {
  // The main window frees the model before the windows it owns go: the
  // focus leaving an edit as they are taken down has no record to commit
  // into, nor counts to show.
  if (!Model().Allocated()) return;
  // A refusal's message box takes the focus and gives it back to the text
  // it refused a key of, which the user goes on typing.
  if (planning::PreferenceRefusalShown()) return;
  PrefPanel panel{};
  bool edit = false;
  if (from && PanelOf(from, panel, edit)) {
    // What an edit holds is its own panel's text.
    if (edit) state_.Activate(panel);
    // Leaving a grid only resets the labels and buttons; leaving an edit also commits its text.
    Leave(edit);
  }
  // isAncestorOf checks the form's own widget tree, so focus moving between two panels neither
  // deactivates nor activates the form.
  const bool wasInside = from && isAncestorOf(from);
  const bool isInside = to && isAncestorOf(to);
  // The application losing the focus altogether leaves the form as it is.
  if (wasInside && !isInside && to) FormDeactivate();
  // Coming back reads the macro setting again, since it may have changed while the focus was
  // elsewhere.
  if (!wasInside && isInside) FormActivate();
  // Entering comes after leaving, so the new panel becomes active only once the old one's text is
  // committed.
  if (to && PanelOf(to, panel, edit)) Enter(panel, !edit);
}

void TFormPref::PlainLabels() {
  for (const Panel& panel : panels_) {
    for (QLabel* label : {panel.Name, panel.Count}) {
      QPalette colours = label->palette();
      colours.setColor(QPalette::Window, ColourOf(planning::kPanelBackground));
      label->setPalette(colours);
    }
  }
}

void TFormPref::Enter(PrefPanel which, bool grid) {
  // Every label goes plain first, and then only this panel's two labels are marked.
  PlainLabels();
  state_.Activate(which);
  entered_ = which;
  const Panel& panel = panels_[Number(which)];
  for (QLabel* label : {panel.Name, panel.Count}) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, ColourOf(planning::kActiveLabel));
    label->setPalette(colours);
  }
  cut_->setEnabled(true);
  copy_->setEnabled(true);
  wizard_->setEnabled(true);
  ShowPasteButtons();
  if (grid) {
    // A room grid shows the whole legend and other grids only the letter part; entering an edit
    // other than the room one leaves the legend at the width it had.
    legend_->SetShownWidth(which == PrefPanel::Room ? planning::LegendFullWidth : planning::LegendLetterWidth);
    // A grid entered for the first time gets its cursor on the first cell, so typed keys have a
    // target.
    if (!Grid(which)->currentIndex().isValid()) Grid(which)->setCurrentIndex(panel.Model->index(0, 0));
  } else if (which == PrefPanel::Room) {
    legend_->SetShownWidth(planning::LegendFullWidth);
  }
}

void TFormPref::Leave(bool edit) {
  PlainLabels();
  cut_->setEnabled(false);
  copy_->setEnabled(false);
  wizard_->setEnabled(false);
  // Only an edit has text to commit.
  if (!edit) return;
  // The text typed is committed as the panel's text.
  if (const std::optional<PrefPanel> panel = state_.Active()) CommitEdit(*panel);
}

void TFormPref::CommitEdit(PrefPanel panel) {
  const std::string typed = Edit(panel)->ModelText();
  // A text left with an hour missing would be read as another rule: the
  // edit shows the record's text again, which keeps it.
  if (typed == state_.Text(panel) || planning::TakePreferenceItems(typed, true)) state_.CommitText(typed);
  // An unchanged text is committed as well, and the reload that always follows clears typed_.
  ShowLoaded();
}

void TFormPref::CommitTypedText() {
  // Nothing has been typed since the last reload, so there is nothing to commit.
  if (!typed_) return;
  const PrefPanel panel = *typed_;
  typed_.reset();
  // The typed panel is made active first, since the commit and the state's text work on the active
  // panel.
  state_.Activate(panel);
  CommitEdit(panel);
}

void TFormPref::FormActivate() { ApplyMacros(); }

void TFormPref::FormDeactivate() {
  // The active edit's text is committed before the buttons and labels go plain.
  if (const std::optional<PrefPanel> panel = state_.Active()) CommitEdit(*panel);
  Leave(false);
}

void TFormPref::ApplyMacros() {
  // With macros off every text edit and the wizard are hidden, leaving entry by the grids only.
  const bool macros = Model().Parameters.UsePreferenceMacros != 0;
  for (const Panel& panel : panels_) panel.Edit->setVisible(macros);
  wizard_->setVisible(macros);
}

// --- Keys -----------------------------------------------------------------------------------

bool TFormPref::event(QEvent* event) {
  // A command key the control in the focus does not take stays here: the
  // main window's edit commands act on the data window's grid, which the
  // user is not in.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Ctrl with any key (Shift is masked out), or Insert, is claimed; Ctrl together with Alt or
    // Meta fails the comparison and goes on.
    if (modifiers == Qt::ControlModifier || key->key() == Qt::Key_Insert) {
      event->accept();
      return true;
    }
  }
  return Form::event(event);
}

bool TFormPref::eventFilter(QObject* watched, QEvent* event) {
  PrefPanel panel{};
  bool edit = false;
  // Only key presses on a grid are handled here; edits and other widgets go the usual way.
  if (event->type() != QEvent::KeyPress || !PanelOf(watched, panel, edit) || edit) {
    return Form::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  // In a grid the edit keys are the editor's own buttons, on this panel.
  for (const auto& [keys, button] : {std::pair{QKeySequence::Cut, cut_}, std::pair{QKeySequence::Copy, copy_},
                                     std::pair{QKeySequence::Paste, paste_}}) {
    if (!key->matches(keys)) continue;
    // A matching key is used up even when its button is disabled.
    if (button->isEnabled()) button->click();
    return true;
  }
  // Other shortcuts are not filtered, so they reach the grid.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  char typed = '\0';
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // Return and Enter reach TypeKey as '\r', like any code.
    typed = '\r';
  } else {
    const QString text = key->text();
    // Keys without exactly one printable character, such as the arrows, keep the grid's own
    // navigation.
    if (text.size() != 1 || !text.front().isPrint()) return false;
    std::string byte;
    // Whatever is no code stores '.'.
    typed = platform::FromQString(text, byte) && byte.size() == 1 ? byte[0] : '?';
  }
  TypeIntoCell(panel, typed);
  return true;
}

void TFormPref::TypeIntoCell(PrefPanel panel, char key) {
  QTableView* grid = Grid(panel);
  QModelIndex at = grid->currentIndex();
  // With no cursor yet, the key goes to the first cell.
  if (!at.isValid()) at = grid->model()->index(0, 0);
  const planning::PrefEditorState::Typed typed = state_.TypeKey(panel, at.row(), at.column(), key);
  // A refused key beeps, except '\r', whose refusal is silent; all grids repaint, since the line
  // grid reflects the others.
  if (!typed.Stored && key != '\r') QApplication::beep();
  RepaintGrids();
  // The counts follow the cell; the legend stays that of the grid in use.
  if (typed.Stored) ShowCounts(false);
  if (!typed.MoveOn) return;
  // NextCell gives the cell after this one, or nothing, in which case the cursor stays where it
  // is.
  if (const auto next = state_.NextCell(at.row(), at.column())) {
    grid->setCurrentIndex(grid->model()->index(next->first, next->second));
  }
}

// --- The buttons ----------------------------------------------------------------------------

void TFormPref::BCopiarClick() {
  // Copying changes nothing shown, so only the paste buttons are refreshed.
  state_.Copy();
  ShowPasteButtons();
}

void TFormPref::BCortarClick() {
  // Unlike copy, cut also reloads every panel from the state.
  state_.Cut();
  ShowPasteButtons();
  ShowLoaded();
}

void TFormPref::BPegarClick() {
  // ShowLoaded also refreshes the paste buttons after the paste.
  state_.Paste();
  ShowLoaded();
}

namespace {

const MessageKey SListaProfes("Pref", "wwLookupDialogProfes", "Lista de profesores");
const MessageKey SListaGrupos("Pref", "wwLookupDialogGrupos", "Lista de grupos");
const MessageKey SListaAulas("Pref", "wwLookupDialogAulas", "Lista de aulas");

}  // namespace

void TFormPref::BPegarEnClick() {
  const std::optional<PrefPanel> panel = state_.Active();
  // Nothing happens for the line panel, with no active panel, or without a data module.
  if (!panel || *panel == PrefPanel::Line || !DataMod) return;
  DataLookup lookup(this, DataLookup::Style::Dialog);
  lookup.SetLookupField("ABREV");
  // Rooms are the default: the default branch below covers the room panel.
  const MessageKey* caption = &SListaAulas;
  switch (*panel) {
    case PrefPanel::Teacher:
      caption = &SListaProfes;
      lookup.SetLookupTable(&DataMod->TablaProfList);
      lookup.SetListColumns({{"ABREV", "Abrev", 10}, {"NOMBRE", "Nombre", 60}, {"DEPART", "Departamento", 30}});
      break;
    case PrefPanel::Group:
      caption = &SListaGrupos;
      lookup.SetLookupTable(&DataMod->TablaGrupList);
      lookup.SetListColumns({{"ABREV", "Abrev", 10},
                             {"TURNO", "Turno", 1},
                             {"NIVEL", "Nivel", 5},
                             {"CURSO", "Curso", 3},
                             {"GRUPO", "Grupo", 1}});
      break;
    default:
      lookup.SetLookupTable(&DataMod->TablaAulaList);
      lookup.SetListColumns({{"ABREV", "Abrev", 10}, {"NOMBRE", "Nombre", 80}});
      break;
  }
  lookup.SetCaption(platform::ToQString(MessageText(*caption)));
  dbase::Table* table = lookup.LookupTable();
  // A list table that is not active offers nothing to choose, so no dialog appears.
  if (!table->Active()) return;
  LookupDialog list(lookup, this);
  list.setObjectName(QString::fromLatin1(caption->Key));
  DataGrid* rows = list.Grid();
  rows->SetMultiSelect(true);
  // A click chooses the row alone, Ctrl+click adds or takes away one more;
  // Shift with the arrows adds the rows passed over.
  rows->OnMouseDown = [rows](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint&) {
    if (button != Qt::LeftButton) return;
    if (!(modifiers & Qt::ControlModifier)) rows->UnselectAll();
    rows->ToggleCurrentRowSelected();
  };
  if (ShowModal(list) != QDialog::Accepted) return;
  // Only the rows chosen: the row the list's cursor was left on is no
  // choice, and with none chosen nothing is written.
  const std::vector<DataGrid::Bookmark> chosen = rows->SelectedList();
  std::vector<std::string> abbrevs;
  for (const DataGrid::Bookmark bookmark : chosen) {
    // Bookmarks that are no longer valid are skipped; the rest give their ABREV in the order
    // SelectedList returns.
    if (table->BookmarkValid(bookmark)) abbrevs.push_back(table->BookmarkData(bookmark).Text("ABREV"));
  }
  state_.PasteOnto(abbrevs);
  ShowLoaded();
}

void TFormPref::BAsistenteClick() {
  // The wizard starts from the state's sample, and when it returns no value nothing changes.
  const std::optional<std::string> sample = TFormPrefAsist::Run(this, state_.WizardSample());
  if (!sample) return;
  state_.TakeWizardSample(*sample);
  ShowLoaded();
}
