/*
 * Builds a row of tool buttons that move through, append to and delete rows of a dbase::Table, and
 * enables each button from the table's state. The constructor creates only the buttons whose bits
 * are in the mask it is given. SetTable swaps the table and its listener, and each notification
 * from the table refreshes the buttons. Press runs the table call for a button, then refreshes the
 * buttons again.
 */
#include "widgets/table_navigator.h"

#include <QHBoxLayout>
#include <exception>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"

namespace {

const MessageKey SBorrarRegistro("SBorrarRegistro",
                                 "\xBF"
                                 "Borrar el registro?");

struct ButtonLook {
  TableNavigator::Button button;
  const char* name;
  const char* glyph;
};

constexpr ButtonLook kLooks[] = {
    {TableNavigator::First, "NavFirst", "|\u25C0"}, {TableNavigator::Prior, "NavPrior", "\u25C0"},
    {TableNavigator::Next, "NavNext", "\u25B6"},    {TableNavigator::Last, "NavLast", "\u25B6|"},
    {TableNavigator::Insert, "NavInsert", "+"},     {TableNavigator::Delete, "NavDelete", "\u2212"},
};

}  // namespace

TableNavigator::TableNavigator(QWidget* parent, int buttons) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  // A bit missing from `buttons` leaves that slot without a button: First|Next gives two buttons.
  for (int i = 0; i < 6; ++i) {
    if ((buttons & kLooks[i].button) == 0) continue;
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(kLooks[i].name));
    button->setText(QString::fromUtf8(kLooks[i].glyph));
    button->setAutoRaise(false);
    button->setFixedSize(26, 22);
    layout->addWidget(button);
    const Button kind = kLooks[i].button;
    connect(button, &QToolButton::clicked, this, [this, kind] { Press(kind); });
    buttons_[i] = button;
  }
  UpdateButtons();
}

// Detaching here removes the listener whose lambda holds this navigator.
TableNavigator::~TableNavigator() { SetTable(nullptr); }

void TableNavigator::SetTable(dbase::Table* table) {
  // The old table's listener is removed first, so it never refreshes a navigator that no longer
  // shows that table; listener_ is -1 whenever no listener is registered.
  if (table_ && listener_ >= 0) table_->RemoveListener(listener_);
  table_ = table;
  listener_ = -1;
  if (table_) listener_ = table_->AddListener([this](dbase::Table&, const dbase::Notification&) { UpdateButtons(); });
  UpdateButtons();
}

QToolButton* TableNavigator::ButtonOf(Button button) const {
  for (int i = 0; i < 6; ++i) {
    if (kLooks[i].button == button) return buttons_[i];
  }
  return nullptr;
}

void TableNavigator::UpdateButtons() {
  const bool active = table_ && table_->Active();
  const bool rows = active && !table_->IsEmpty();
  // With no rows both ends count as reached; at row 0 of 5, First and Prior are off while Next and
  // Last are on.
  const bool atFirst = !rows || table_->Row() <= 0;
  const bool atLast = !rows || table_->Row() >= table_->RowCount() - 1;
  const auto enable = [this](Button button, bool on) {
    if (QToolButton* b = ButtonOf(button)) b->setEnabled(on);
  };
  enable(First, rows && !atFirst);
  enable(Prior, rows && !atFirst);
  enable(Next, rows && !atLast);
  enable(Last, rows && !atLast);
  // Appending needs only an active table, but deleting needs a current row.
  enable(Insert, active);
  enable(Delete, rows);
}

void TableNavigator::Press(Button button) {
  if (!table_ || !table_->Active()) return;
  try {
    switch (button) {
      case First: table_->First(); break;
      case Prior: table_->Prior(); break;
      case Next: table_->Next(); break;
      case Last: table_->Last(); break;
      case Insert: table_->Append(); break;
      case Delete:
        // A row deleted by a slip of the mouse would be lost.
        if (platform::UI().ShowMessage(WarningTitle, MessageText(SBorrarRegistro), platform::MessageIcon::Question,
                                       platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes) {
          table_->Delete();
        }
        break;
    }
  } catch (const dbase::Abort&) {
    // A hook refused it and has said why, or said nothing on purpose.
  } catch (const std::exception& error) {
    // Any other failure is shown to the user instead of escaping the clicked handler.
    platform::UI().ShowMessage(AttentionTitle, error.what(), platform::MessageIcon::Stop, platform::MessageButtons::Ok);
  }
  // The buttons are refreshed whether the call succeeded, was refused or failed.
  UpdateButtons();
}
