/*
 * Binds Qt widgets to a dbase::Table. A FieldLink ties a QLineEdit to one field and is driven from
 * two sides. The edit's textChanged calls Typed, which puts the row into editing, and
 * editingFinished calls Write. The table's listener calls Heard, which writes pending text on
 * UpdateData and otherwise reshows the field. The flags showing_, typed_ and entering_ keep the
 * link's own setText and the table's notifications during Edit() from undoing what the user typed.
 * DataNavigator builds tool buttons from kButtons, enables them from the cursor's position on
 * every table notification, and runs each action through RunTableWork.
 */
#include "widgets/data_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/qt/qt_text.h"
#include "widgets/data_grid.h"
#include "widgets/field_input.h"
#include "widgets/table_work.h"

// --- FieldLink.

FieldLink::FieldLink(QLineEdit* edit) : QObject(edit), edit_(edit) {
  // The filter sees Escape before the edit does, so eventFilter can restore the field or cancel
  // the row.
  edit->installEventFilter(this);
  keyFilter_ = new FieldKeyFilter(
      edit_,
      [this](char& key) {
        // The field's rule may change the key or zero it; a zeroed key is refused and never
        // reaches OnKeyPress. The lambda returns whether the key survives.
        key = RuledKey(field_, key);
        if (key != 0 && OnKeyPress) OnKeyPress(key);
        return key != 0;
      },
      {}, false);
  // textChanged also fires on the link's own setText calls; Typed ignores those while showing_ is
  // set.
  connect(edit, &QLineEdit::textChanged, this, [this] { Typed(); });
  // The result is dropped because a refused Write has already reshown the stored value.
  connect(edit, &QLineEdit::editingFinished, this, [this] { (void)Write(); });
  Show();
}

FieldLink::~FieldLink() {
  // Removing the listener keeps the table from calling into a destroyed link.
  if (table_) table_->RemoveListener(listener_);
}

void FieldLink::Bind(dbase::Table* table, std::string field) {
  // The old table's listener goes first, so a link listens to one table at most. Passing nullptr
  // leaves the edit empty and read-only, through Show.
  if (table_) table_->RemoveListener(listener_);
  table_ = table;
  field_ = std::move(field);
  if (table_) listener_ = table_->AddListener([this](dbase::Table&, const dbase::Notification& n) { Heard(n); });
  InstallKeyFilter();
  Show();
}

void FieldLink::SetPicture(std::string picture) {
  picture_ = std::move(picture);
  InstallKeyFilter();
}

// The field's width and kind, once the table is open.
void FieldLink::InstallKeyFilter() {
  // Until the table is active, no field is found: the filter is not numeric and the edit's length
  // is left unlimited.
  const dbase::FieldDef* field = table_ && table_->Active() ? table_->FindField(field_) : nullptr;
  keyFilter_->SetPicture(picture_);
  keyFilter_->SetTitle(Title());
  keyFilter_->SetNumeric(field && dbase::IsNumericType(field->type));
  if (field) edit_->setMaxLength(field->width);
}

void FieldLink::Show() {
  const bool bound = table_ && table_->Active() && table_->FieldIndex(field_) >= 0;
  // showing_ marks this setText as the program's, so Typed does not count it as typing.
  showing_ = true;
  edit_->setText(bound ? platform::ToQString(table_->GetText(field_)) : QString());
  edit_->setModified(false);
  showing_ = false;
  typed_ = false;
  // An unbound edit, or one whose field is missing, cannot be typed into.
  edit_->setReadOnly(!bound);
}

void FieldLink::Typed() {
  if (showing_) return;
  typed_ = true;
  if (!table_ || !table_->Active()) return;
  // The first key puts the row into editing.
  if (table_->State() != dbase::TableState::Browse) return;
  const QString text = edit_->text();
  const int cursor = edit_->cursorPosition();
  // The row's notifications while it goes into editing leave the text as
  // typed, and with it the edit's undo of the key.
  entering_ = true;
  const bool edited = RunTableWork([this] { table_->Edit(); });
  entering_ = false;
  // If Edit() fails, the stored value comes back and the typed text is dropped.
  if (!edited) {
    Show();
    return;
  }
  // On an empty table that is a new row, whose hook fills the field: the
  // key typed stands.
  if (edit_->text() != text) {
    // The typed text and the cursor are put back, again flagged as typed.
    showing_ = true;
    edit_->setText(text);
    edit_->setCursorPosition(cursor);
    edit_->setModified(true);
    showing_ = false;
    typed_ = true;
  }
}

bool FieldLink::Write() {
  // With nothing typed, or no bound field, there is nothing to write, and the call counts as
  // success.
  if (!typed_ || !table_ || !table_->Active() || table_->FieldIndex(field_) < 0) return true;
  std::string bytes;
  const dbase::FieldDef& field = *table_->FindField(field_);
  const std::string title = Title();
  // The text must first convert to the field's bytes and then pass the field's rule. If either
  // check fails, the stored value is reshown and false is returned.
  if (!TakeFieldText(edit_->text(), bytes, title) ||
      !TakeRuledText(field_, dbase::IsNumericType(field.type), bytes, title)) {
    Show();
    return false;
  }
  const bool written = RunTableWork([&] {
    // The row may be back in Browse since the first key (posted or cancelled), so it enters
    // editing again before the write.
    if (table_->State() == dbase::TableState::Browse) table_->Edit();
    table_->SetText(field_, bytes);
  });
  if (!written) {
    Show();
    return false;
  }
  // typed_ is cleared so that later notifications refresh the edit again.
  typed_ = false;
  // What was taken out of the text shows at once.
  if (written && edit_->text() != platform::ToQString(bytes)) Show();
  return written;
}

std::string FieldLink::Title() const {
  // The label whose buddy the edit is, as it reads without its shortcut
  // mark and colon; else the field's label in the data window.
  if (const QWidget* window = edit_->window()) {
    // The first label in the window whose buddy is this edit, and whose text is non-empty and
    // convertible, gives the title.
    for (const QLabel* label : window->findChildren<QLabel*>()) {
      if (label->buddy() != edit_) continue;
      QString text = label->text();
      // For example, "&Name:" becomes "Name".
      text.remove(QLatin1Char('&'));
      text = text.trimmed();
      if (text.endsWith(QLatin1Char(':'))) text.chop(1);
      std::string title;
      if (!text.isEmpty() && platform::FromQString(text, title)) return title;
    }
  }
  return FieldLabel(field_);
}

void FieldLink::Heard(const dbase::Notification& n) {
  if (entering_) return;
  switch (n.change) {
    // The table asks for pending text before it posts or leaves the row, so the typed text is
    // written here.
    case dbase::Change::UpdateData:
      (void)Write();
      return;
    case dbase::Change::Field:
      // Field changes to other columns leave this edit alone.
      if (n.field != table_->FieldIndex(field_)) return;
      break;
    case dbase::Change::State:
      if (!table_->Active()) {
        // A closed table clears the edit and makes it read-only.
        Show();
        return;
      }
      // Once the table is open, the field's width and kind are known, so the key filter is
      // rebuilt.
      InstallKeyFilter();
      break;
    default:
      break;
  }
  // What is being typed into a row still in editing stays.
  const bool editing = table_->State() == dbase::TableState::Edit || table_->State() == dbase::TableState::Insert;
  // Text typed into a row still in editing survives state and cursor notifications, but a change
  // to this very field always reshows it.
  if (typed_ && editing && n.change != dbase::Change::Field) return;
  Show();
}

bool FieldLink::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The first Escape drops the typed text, and a second Escape cancels the row.
    if (key->key() == Qt::Key_Escape && typed_) {
      Show();
      return true;
    }
    // With nothing typed here, Escape cancels the row's edit, as in a grid.
    if (key->key() == Qt::Key_Escape && table_ && table_->Active() &&
        (table_->State() == dbase::TableState::Edit || table_->State() == dbase::TableState::Insert)) {
      (void)RunTableWork([this] { table_->Cancel(); });
      return true;
    }
  }
  // Every other event goes on to the edit.
  return false;
}

// --- DataEdit and DataLookupEdit.

DataEdit::DataEdit(QWidget* parent) : QLineEdit(parent), link_(new FieldLink(this)) {}

DataLookupEdit::DataLookupEdit(DataLookup* lookup, QWidget* parent) : LookupEdit(lookup, parent), link_(new FieldLink(this)) {
  // A value chosen from the list is written at once, not when the focus leaves.
  connect(this, &LookupEdit::Chosen, this, [this] { (void)link_->Write(); });
}

void DataLookupEdit::Bind(dbase::Table* table, std::string field) {
  SetFillTable(table);
  link_->Bind(table, std::move(field));
}

void DataLookupEdit::focusInEvent(QFocusEvent* event) {
  LookupEdit::focusInEvent(event);
  // Not when the focus only comes back from the look-up's own list.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  if (Lookup() && Lookup()->OnEnter) (void)RunTableWork([this] { Lookup()->OnEnter(*Lookup()); });
}

// --- DataLabel.

DataLabel::DataLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

DataLabel::~DataLabel() {
  if (table_) table_->RemoveListener(listener_);
}

void DataLabel::Bind(dbase::Table* table, std::string field) {
  if (table_) table_->RemoveListener(listener_);
  table_ = table;
  field_ = std::move(field);
  if (table_) {
    listener_ = table_->AddListener([this](dbase::Table&, const dbase::Notification& n) {
      // UpdateData is skipped because a label has nothing to write.
      if (n.change != dbase::Change::UpdateData) Show();
    });
  }
  Show();
}

void DataLabel::Show() {
  const bool bound = table_ && table_->Active() && table_->FieldIndex(field_) >= 0;
  // An unbound label shows nothing.
  setText(bound ? platform::ToQString(table_->GetText(field_)) : QString());
}

// --- DataNavigator.

namespace {

struct ButtonSpec {
  // suffix ends each button's object name; hint becomes its tooltip.
  DataNavigator::Button button;
  const char* suffix;
  const char* hint;  // UTF-8
};

// The order here is also the default order of a navigator built without a button list.
const ButtonSpec kButtons[] = {
    {DataNavigator::Button::First, "First", "Ir a primer registro"},
    {DataNavigator::Button::PriorPage, "PriorPage", "Retroceder una página"},
    {DataNavigator::Button::Prior, "Prior", "Ir al registro anterior"},
    {DataNavigator::Button::Next, "Next", "Ir al registro siguiente"},
    {DataNavigator::Button::NextPage, "NextPage", "Avanzar una página"},
    {DataNavigator::Button::Last, "Last", "Ir al último registro"},
    {DataNavigator::Button::Insert, "Insert", "Insertar registro nuevo"},
    {DataNavigator::Button::Delete, "Delete", "Borrar registro actual"},
    {DataNavigator::Button::SaveBookmark, "SaveBookmark", "Guardar la posición"},
    {DataNavigator::Button::RestoreBookmark, "RestoreBookmark", "Volver a la posición guardada"},
    {DataNavigator::Button::SearchDialog, "SearchDialog", "Buscar en la tabla"},
};

const ButtonSpec& SpecOf(DataNavigator::Button button) {
  for (const ButtonSpec& spec : kButtons) {
    if (spec.button == button) return spec;
  }
  // A kind not in the table gets First's spec.
  return kButtons[0];
}

// The glyph of a button, drawn in the text colour.
QIcon Glyph(DataNavigator::Button button, const QColor& color) {
  // Glyphs are drawn on a 16 by 16 transparent pixmap. Each triangle is 9 px tall (y 3.5 to 12.5)
  // with its tip 5 px to one side at y 8. For example, triangle(10.5, false) has its base at x
  // 10.5 and its tip at x 5.5.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, 1.6));
  painter.setBrush(color);
  const auto triangle = [&](double x, bool right) {
    const QPointF points[] = {{x, 3.5}, {x, 12.5}, {right ? x + 5 : x - 5, 8}};
    painter.drawPolygon(points, 3);
  };
  using B = DataNavigator::Button;
  switch (button) {
    case B::First:
      painter.drawLine(QPointF(4, 3.5), QPointF(4, 12.5));
      triangle(11, false);
      break;
    case B::PriorPage:
      triangle(8, false);
      triangle(13, false);
      break;
    case B::Prior:
      triangle(10.5, false);
      break;
    case B::Next:
      triangle(5.5, true);
      break;
    case B::NextPage:
      triangle(3, true);
      triangle(8, true);
      break;
    case B::Last:
      triangle(5, true);
      painter.drawLine(QPointF(12, 3.5), QPointF(12, 12.5));
      break;
    case B::Insert:
      painter.drawLine(QPointF(8, 3), QPointF(8, 13));
      painter.drawLine(QPointF(3, 8), QPointF(13, 8));
      break;
    case B::Delete:
      painter.drawLine(QPointF(3, 8), QPointF(13, 8));
      break;
    case B::SaveBookmark:
    case B::RestoreBookmark: {
      QPainterPath flag;
      flag.moveTo(4, 2.5);
      flag.lineTo(12, 2.5);
      flag.lineTo(12, 13.5);
      flag.lineTo(8, 10);
      flag.lineTo(4, 13.5);
      flag.closeSubpath();
      // A restore draws the flag in outline only, and a save draws it filled.
      if (button == B::RestoreBookmark) painter.setBrush(Qt::NoBrush);
      painter.drawPath(flag);
      break;
    }
    case B::SearchDialog:
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(QRectF(2.5, 2.5, 7.5, 7.5));
      painter.drawLine(QPointF(9, 9), QPointF(13.5, 13.5));
      break;
  }
  return QIcon(pixmap);
}

}  // namespace

DataNavigator::DataNavigator(const QString& name, QWidget* parent, std::vector<Button> buttons) : QWidget(parent) {
  setObjectName(name);
  if (buttons.empty()) {
    // With no buttons given, the ten kinds other than SearchDialog appear, in kButtons order.
    for (const ButtonSpec& spec : kButtons) {
      if (spec.button != Button::SearchDialog) buttons.push_back(spec.button);
    }
  }
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  for (Button kind : buttons) {
    const ButtonSpec& spec = SpecOf(kind);
    auto* button = new QToolButton(this);
    // For example, a navigator named "nav" gets buttons "navFirst", "navInsert" and so on.
    button->setObjectName(name + QLatin1String(spec.suffix));
    button->setToolTip(QString::fromUtf8(spec.hint));
    // The glyph colour is taken from the palette once, at construction.
    button->setIcon(Glyph(kind, palette().color(QPalette::ButtonText)));
    button->setAutoRaise(false);
    // Prior and Next repeat while they are held down.
    button->setAutoRepeat(kind == Button::Prior || kind == Button::Next);
    connect(button, &QToolButton::clicked, this, [this, kind] { Click(kind); });
    // A kind listed twice shows two buttons, but only the later one is kept in buttons_, so
    // ButtonOf and UpdateButtons reach only that one.
    buttons_[kind] = button;
    layout->addWidget(button);
  }
  layout->addStretch(1);
  UpdateButtons();
}

DataNavigator::~DataNavigator() {
  if (table_) table_->RemoveListener(listener_);
}

void DataNavigator::SetTable(dbase::Table* table) {
  if (table_) table_->RemoveListener(listener_);
  table_ = table;
  // A bookmark belongs to the table it came from, so a new table drops it and disables Restore.
  saved_ = 0;
  if (table_) {
    listener_ = table_->AddListener([this](dbase::Table&, const dbase::Notification& n) {
      // Field edits and data requests do not move the cursor or change the state, so only other
      // notifications refresh the buttons.
      if (n.change != dbase::Change::Field && n.change != dbase::Change::UpdateData) Heard();
    });
  }
  UpdateButtons();
}

QToolButton* DataNavigator::ButtonOf(Button button) const {
  const auto it = buttons_.find(button);
  return it == buttons_.end() ? nullptr : it->second;
}

void DataNavigator::SetButtonName(Button button, const QString& name) {
  if (QToolButton* b = ButtonOf(button)) b->setObjectName(name);
}

void DataNavigator::Heard() { UpdateButtons(); }

void DataNavigator::UpdateButtons() {
  const bool active = table_ && table_->Active();
  const bool empty = !active || table_->IsEmpty();
  const int row = active ? table_->Row() : -1;
  const int last = active ? table_->RowCount() - 1 : -1;
  // For example, with 5 rows and the cursor on row 0, First, PriorPage and Prior are disabled
  // while Next, NextPage and Last are enabled. On an empty table, both groups and Delete are
  // disabled.
  const bool atFirst = empty || row <= 0;
  const bool atLast = empty || row >= last;
  for (const auto& [kind, button] : buttons_) {
    bool enabled = active;
    switch (kind) {
      case Button::First:
      case Button::PriorPage:
      case Button::Prior:
        enabled = active && !atFirst;
        break;
      case Button::Next:
      case Button::NextPage:
      case Button::Last:
        enabled = active && !atLast;
        break;
      case Button::Delete:
        enabled = active && !empty;
        break;
      case Button::RestoreBookmark:
        // Restore is enabled only after a save has stored a non-zero bookmark.
        enabled = active && saved_ != 0;
        break;
      default:
        break;
    }
    button->setEnabled(enabled);
  }
}

void DataNavigator::Click(Button button) {
  if (!table_ || !table_->Active()) return;
  if (BeforeAction && !BeforeAction(button)) return;
  // A page is as many rows as the grid shows, or 10 without a grid.
  const int page = grid_ ? grid_->VisibleRowCount() : 10;
  dbase::Table& t = *table_;
  bool acted = true;
  switch (button) {
    case Button::First:
      acted = RunTableWork([&] { t.First(); });
      break;
    case Button::PriorPage:
      acted = RunTableWork([&] { t.MoveBy(-page); });
      break;
    case Button::Prior:
      acted = RunTableWork([&] { t.Prior(); });
      break;
    case Button::Next:
      acted = RunTableWork([&] { t.Next(); });
      break;
    case Button::NextPage:
      acted = RunTableWork([&] { t.MoveBy(page); });
      break;
    case Button::Last:
      acted = RunTableWork([&] { t.Last(); });
      break;
    case Button::Insert:
      acted = RunTableWork([&] { t.Insert(); });
      break;
    case Button::Delete:
      // An empty table or a declined confirmation returns before the refresh and before OnClick.
      if (t.IsEmpty() || (ConfirmDelete && !ConfirmRecordDelete())) return;
      acted = RunTableWork([&] { t.Delete(); });
      break;
    case Button::SaveBookmark:
      // A save only records the cursor's bookmark; acted stays true.
      saved_ = t.GetBookmark();
      break;
    case Button::RestoreBookmark:
      // acted reflects whether the work ran; a GotoBookmark that finds nothing still counts as
      // acted.
      acted = RunTableWork([&] { (void)t.GotoBookmark(saved_); });
      break;
    case Button::SearchDialog:
      // The search button does nothing itself; the window's OnClick shows the search.
      break;
  }
  // A save changes no table state and so raises no notification; this refresh is what enables
  // Restore.
  UpdateButtons();
  // OnClick runs only when the action's table work succeeded.
  if (acted && OnClick) (void)RunTableWork([&] { OnClick(button); });
}
