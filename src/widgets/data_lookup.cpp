/*
 * DataLookup holds the look-up's table, field, list columns and captions. Choose puts the table's
 * cursor near the current text, runs a LookupDialog modally and, when it is accepted, reads the
 * field wherever the table's cursor then stands. LookupDialog is either a popup grid or a titled
 * dialog with a search box and buttons. It rebinds its grid whenever the look-up's table changes
 * and moves the cursor by an index search as the user types. LookupEdit opens the list from its
 * trailing button, F4 or Alt+Down, running OnDropDown before Choose and OnCloseUp after it, each
 * through RunTableWork with its result discarded.
 */
#include "widgets/data_lookup.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "widgets/data_grid.h"
#include "widgets/form_base.h"
#include "widgets/search_texts.h"
#include "widgets/table_work.h"

namespace {

// The message text of a key as a QString, for the dialog's label and button captions.
QString Text(const MessageKey& key) { return platform::ToQString(MessageText(key)); }

// The button of a look-up edit: three dots for a dialog, an arrow for a
// drop-down.
QIcon ButtonIcon(DataLookup::Style style, const QColor& color) {
  // A transparent 12×12 pixmap, so only the dots or the arrow show, drawn in the colour the edit
  // passes (its text colour).
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  if (style == DataLookup::Style::Dialog) {
    // Three dots 2.4 pixels wide, 4 pixels apart, leaving gaps of 1.6 pixels.
    for (int x : {1, 5, 9}) painter.drawEllipse(QRectF(x, 7, 2.4, 2.4));
  } else {
    // A downward triangle: the top edge runs from x 2 to x 10 at y 4, and the tip is at (6, 9).
    const QPointF arrow[] = {{2, 4}, {10, 4}, {6, 9}};
    painter.drawPolygon(arrow, 3);
  }
  return QIcon(pixmap);
}

}  // namespace

// --- DataLookup.

DataLookup::DataLookup(QObject* parent, Style style) : QObject(parent), style_(style) {}

void DataLookup::SetLookupTable(dbase::Table* table) {
  // Setting the same table again emits nothing, so an open dialog does not rebind its grid for no
  // change.
  if (table == table_) return;
  table_ = table;
  // An open LookupDialog is connected to this signal and rebinds its grid to the new table and the
  // current list columns.
  emit LookupTableChanged();
}

std::vector<DataGridColumn> DataLookup::ListColumns() const {
  // Returns a copy; with no list columns set, one column of the looked-up field with the default
  // title and width.
  if (!listColumns_.empty()) return listColumns_;
  return {DataGridColumn(field_)};
}

void DataLookup::SetUserButtonCaption(int button, const QString& caption) {
  // Buttons are numbered 1 and 2, stored at index button - 1; any other number is ignored here and
  // gives an empty caption below.
  if (button >= 1 && button <= 2) userButtons_[button - 1] = caption;
}

QString DataLookup::UserButtonCaption(int button) const {
  return button >= 1 && button <= 2 ? userButtons_[button - 1] : QString();
}

std::optional<std::string> DataLookup::Choose(QWidget* anchor, std::string_view current) {
  // Without an active table, nothing is shown and nothing is chosen.
  if (!table_ || !table_->Active()) return std::nullopt;
  (void)RunTableWork([&] {
    // The cursor moves only when there is a current text and the table has an active index to
    // search; otherwise the list opens wherever the cursor already is.
    if (!current.empty() && !table_->IndexName().empty()) table_->FindNearest(dbase::Key(current));
  });
  LookupDialog dialog(*this, anchor);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Checked again after exec, because the window may switch or close the table while the dialog
  // runs (user buttons, OnEnter). An empty table, or one without the field, gives nothing even
  // after acceptance.
  if (!table_ || !table_->Active() || table_->IsEmpty() || table_->FieldIndex(field_) < 0) return std::nullopt;
  return table_->GetText(field_);
}

// --- LookupDialog.

LookupDialog::LookupDialog(DataLookup& lookup, QWidget* parent) : QDialog(parent), lookup_(lookup) {
  setObjectName("LookupDialog");
  grid_ = new DataGrid(this);
  grid_->setObjectName("LookupGrid");
  grid_->SetReadOnly(true);
  grid_->SetRowSelect(true);
  // A double click accepts the row the cursor is on.
  grid_->OnDblClick = [this] { accept(); };
  grid_->horizontalHeader()->setStretchLastSection(true);
  // The filter makes Enter on the grid accept (see eventFilter).
  grid_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  if (lookup.ListStyle() == DataLookup::Style::DropDown) {
    // As a popup it closes when the user clicks outside it.
    setWindowFlags(Qt::Popup);
    layout->setContentsMargins(0, 0, 0, 0);
    // A drop-down of one column needs no title.
    grid_->horizontalHeader()->setVisible(lookup.ListColumns().size() > 1);
    layout->addWidget(grid_);
    // A click chooses the row clicked.
    grid_->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint&) {
      if (button == Qt::LeftButton) accept();
    };
  } else {
    setWindowTitle(lookup.Caption());
    auto* searchRow = new QHBoxLayout;
    auto* label = new QLabel(Text(SwwBuscarCar), this);
    search_ = new QLineEdit(this);
    search_->setObjectName("EditBuscar");
    label->setBuddy(search_);
    searchRow->addWidget(label);
    searchRow->addWidget(search_, 1);
    layout->addLayout(searchRow);
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    // Both user buttons are created even when their caption is empty (they stay hidden), so
    // UserButton finds them in the dialog style; a drop-down has none.
    for (int b = 1; b <= 2; ++b) {
      const QString caption = lookup.UserButtonCaption(b);
      auto* button = new QPushButton(caption, this);
      button->setObjectName(QStringLiteral("BUsuario%1").arg(b));
      // Only "Aceptar" is the default button; Enter typed in the search box or the grid is
      // accepted by the event filter.
      button->setAutoDefault(false);
      button->setVisible(!caption.isEmpty());
      connect(button, &QPushButton::clicked, this, [this, b] {
        // The handler may switch the look-up to another table; LookupTableChanged then rebinds the
        // grid while the dialog stays open.
        if (lookup_.OnUserButton) (void)RunTableWork([&] { lookup_.OnUserButton(lookup_, b); });
      });
      userButtons_[b - 1] = button;
      buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* ok = new QPushButton(Text(SwwAceptar), this);
    ok->setObjectName("BAceptar");
    ok->setDefault(true);
    auto* cancel = new QPushButton(Text(SwwCancelar), this);
    cancel->setObjectName("BCancelar");
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // textEdited fires only for the user's typing, not for programmatic setText.
    connect(search_, &QLineEdit::textEdited, this, &LookupDialog::Search);
    search_->installEventFilter(this);
  }
  // Bound once now; the connection below rebinds on every later table change.
  Rebind();
  connect(&lookup, &DataLookup::LookupTableChanged, this, &LookupDialog::Rebind);

  // Wide enough for the list's columns (a drop-down as wide as its edit),
  // ten rows high at least, and never wider than the screen.
  const bool dropDown = lookup.ListStyle() == DataLookup::Style::DropDown;
  // Example: a vertical header of 20 and columns of 100 and 150 give 274; a drop-down under a
  // 300-wide edit becomes 300; the result is then capped at the screen's available width minus 40.
  int width = grid_->verticalHeader()->width() + 4;
  for (int c = 0; c < grid_->GridModel()->columnCount(); ++c) width += grid_->columnWidth(c);
  if (dropDown && parent) width = std::max(width, parent->width());
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    width = std::min(width, screen->availableGeometry().width() - 40);
  }
  // Fifteen rows for the dialog, ten for the drop-down; for example a header of 22 and rows of 20
  // give 22 + 10 × 20 + 4 = 226 for a drop-down.
  const int rows = dropDown ? 10 : 15;
  const int height = grid_->horizontalHeader()->sizeHint().height() + rows * grid_->verticalHeader()->defaultSectionSize() + 4;
  grid_->setMinimumSize(width, height);
  // What the user types goes to the search box at once.
  if (search_) search_->setFocus(Qt::OtherFocusReason);
  if (dropDown && parent) {
    // adjustSize first, so sizeHint reflects the minimum size just set before the popup is placed.
    adjustSize();
    // First choice: just under the edit's bottom-left corner.
    QPoint at = parent->mapToGlobal(QPoint(0, parent->height()));
    if (const QScreen* screen = parent->screen()) {
      const QRect available = screen->availableGeometry();
      // When it would pass the bottom of the screen, it goes above the edit instead, its bottom at
      // the edit's top.
      if (at.y() + height > available.bottom()) at.setY(parent->mapToGlobal(QPoint(0, 0)).y() - sizeHint().height());
      // The right edge is kept on screen; the std::max keeps the upper bound from falling below
      // the left edge when the popup is wider than the screen.
      at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() - sizeHint().width())));
    }
    move(at);
  }
}

QPushButton* LookupDialog::UserButton(int button) const {
  // Null outside 1 and 2, and for a drop-down, where the buttons are never created.
  return button >= 1 && button <= 2 ? userButtons_[button - 1] : nullptr;
}

void LookupDialog::Rebind() {
  grid_->SetTable(lookup_.LookupTable());
  grid_->SetColumns(lookup_.ListColumns());
}

void LookupDialog::Search(const QString& text) {
  dbase::Table* table = lookup_.LookupTable();
  std::string key;
  // Typing does nothing without an active table, without an active index, or when the text cannot
  // be converted from the QString.
  if (!table || !table->Active() || table->IndexName().empty() || !platform::FromQString(text, key)) return;
  (void)RunTableWork([&] { table->FindNearest(dbase::Key(key)); });
  // In a list of several choices the row found is the one chosen, as a
  // click on it would choose it.
  if (grid_->MultiSelect()) grid_->ChooseCurrentRowAlone();
}

bool LookupDialog::eventFilter(QObject* watched, QEvent* event) {
  // Up and down in the search box move through the list; Enter anywhere
  // chooses.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter from the grid or the search box accepts even on an empty list; Choose then finds the
    // table empty and gives nothing.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      accept();
      return true;
    }
    if (watched == search_ && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp ||
                               key->key() == Qt::Key_PageDown)) {
      // A new event with the same key and modifiers is sent to the grid so its own navigation
      // moves the cursor; the original is consumed and never reaches the line edit.
      QKeyEvent forwarded(key->type(), key->key(), key->modifiers());
      QApplication::sendEvent(grid_, &forwarded);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// --- LookupEdit.

LookupEdit::LookupEdit(DataLookup* lookup, QWidget* parent) : QLineEdit(parent), lookup_(lookup) {
  // Without a look-up, the button shows the dialog's three dots.
  const DataLookup::Style style = lookup ? lookup->ListStyle() : DataLookup::Style::Dialog;
  QAction* open = addAction(ButtonIcon(style, palette().color(QPalette::Text)), QLineEdit::TrailingPosition);
  open->setObjectName("AbrirLista");
  // An icon without text: nothing to translate, and a form may hold many.
  ExcludeFromTranslation(open);
  // The result is discarded; a choice is reported by the Chosen signal.
  connect(open, &QAction::triggered, this, [this] { (void)OpenList(); });
}

bool LookupEdit::OpenList() {
  // lookup_ is a QPointer and becomes null if the DataLookup is destroyed, possibly inside
  // OnDropDown, hence the checks again after the callback and after Choose.
  if (!lookup_) return false;
  if (lookup_->OnDropDown) (void)RunTableWork([&] { lookup_->OnDropDown(*lookup_); });
  if (!lookup_) return false;
  std::string current;
  // Text that cannot be converted opens the list with no current value, so the cursor is not
  // moved.
  if (!platform::FromQString(text(), current)) current.clear();
  const std::optional<std::string> chosen = lookup_->Choose(this, current);
  if (chosen) {
    setText(platform::ToQString(*chosen));
    // QLineEdit::setText clears the modified flag; it is set again so the chosen value counts as
    // the user's edit.
    setModified(true);
    emit Chosen();
  }
  // OnCloseUp runs whether or not a row was chosen, with the table being edited and the outcome.
  if (lookup_ && lookup_->OnCloseUp) {
    (void)RunTableWork([&] { lookup_->OnCloseUp(*lookup_, fillTable_, chosen.has_value()); });
  }
  return chosen.has_value();
}

void LookupEdit::keyPressEvent(QKeyEvent* event) {
  // Only F4 and Alt+Down open the list; every other key goes to the line edit.
  if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
    (void)OpenList();
    return;
  }
  QLineEdit::keyPressEvent(event);
}
