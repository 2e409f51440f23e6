/*
 * Edits the rows of a weight-profile table through a navigator, a description box and five spin
 * boxes. The table drives the display: the constructor positions it, and a listener calls ShowRow
 * on every notification except field changes, which refills the widgets. Edits flow back through
 * WeightEdited and DescriptionEdited, which move a browsing row into Edit and write the field.
 * showing_ stops ShowRow's own widget changes from being written back. BOKClick posts a pending
 * row and reject cancels it.
 */
#include "generation/weight_profile_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <exception>
#include <string>

#include "engine/model/engine_state.h"
#include "engine/search/run_state.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "storage/weight_profiles.h"
#include "widgets/table_navigator.h"
#include "widgets/typed_text.h"

namespace {

// The weights in the editor's order.
struct WeightField {
  const char* field;
  const char* labelName;
  const char* caption;
  const char* editName;
};

// Index i ties kFields[i] to labels_[i] and weights_[i]; field is the table column, and the other
// members name and caption the widgets.
constexpr WeightField kFields[] = {
    {"HUECOS", "LHuecos", "Huecos:", "EdHuecos"},       {"PROHIB", "LProhib", "Prohibiciones:", "EdProhib"},
    {"PREFER", "LPrefer", "Preferencias:", "EdPrefer"}, {"ALTER", "LAlter", "Alternancia", "EdAlter"},
    {"PONDER", "LPonder", "Ponderación", "EdPonder"},
};

void ShowFailure(const std::exception& error) {
  platform::UI().ShowMessage(AttentionTitle, error.what(), platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

}  // namespace

TFormConfGenAv2::TFormConfGenAv2(QWidget* owner, dbase::Table* profiles)
    : Form(owner, "FormConfGenAv2", "Configurar generación avanzada"), profiles_(profiles) {
  wwDBNavigator1 = new TableNavigator(this, TableNavigator::First | TableNavigator::Prior | TableNavigator::Next |
                                                TableNavigator::Last | TableNavigator::Insert | TableNavigator::Delete);
  wwDBNavigator1->setObjectName(QStringLiteral("wwDBNavigator1"));
  DBMemoDescrip = Named<QPlainTextEdit>(this, "DBMemoDescrip");
  DBMemoDescrip->setFixedSize(300, 64);
  DBMemoDescrip->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  LNota = Named<QLabel>(this, "LNota",
                        "Peso específico de las horas que incumplen las condiciones Se usa para elegir la mejor de "
                        "las combinaciones encontradas");
  LNota->setWordWrap(true);
  LNota->setFixedWidth(300);
  BOK = Named<QPushButton>(this, "BOK", "&OK");
  BOK->setDefault(true);

  auto* grid = new QGridLayout;
  for (int i = 0; i < 5; ++i) {
    labels_[i] = Named<QLabel>(this, kFields[i].labelName, kFields[i].caption);
    weights_[i] = Named<QSpinBox>(this, kFields[i].editName);
    // Each weight is a whole number from 0 to 100.
    weights_[i]->setRange(0, 100);
    weights_[i]->setSingleStep(1);
    grid->addWidget(labels_[i], i, 0);
    grid->addWidget(weights_[i], i, 1);
    // Each spin box passes its own index, so WeightEdited knows which column to write.
    connect(weights_[i], &QSpinBox::valueChanged, this, [this, i](int value) { WeightEdited(i, value); });
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(wwDBNavigator1);
  layout->addWidget(DBMemoDescrip);
  layout->addWidget(LNota);
  layout->addLayout(grid);
  layout->addWidget(BOK, 0, Qt::AlignRight);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(BOK, &QPushButton::clicked, this, &TFormConfGenAv2::BOKClick);
  connect(DBMemoDescrip, &QPlainTextEdit::textChanged, this, &TFormConfGenAv2::DescriptionEdited);

  if (profiles_ && profiles_->Active()) {
    try {
      // Starts on the profile whose weights match the run's, else on the first row; a failure is
      // shown and the dialog still opens.
      if (!FindWeightProfile(*profiles_, CurrentRun().Weights)) profiles_->First();
    } catch (const std::exception& error) {
      ShowFailure(error);
    }
    listener_ = profiles_->AddListener([this](dbase::Table&, const dbase::Notification& notification) {
      // Field changes come from this editor's own writes and need no refill; any other change
      // shows the row again.
      if (notification.change != dbase::Change::Field) ShowRow();
    });
  }
  wwDBNavigator1->SetTable(profiles_);
  ShowRow();
}

TFormConfGenAv2::~TFormConfGenAv2() {
  wwDBNavigator1->SetTable(nullptr);
  // listener_ stays -1 when the table was absent or inactive at construction, and then nothing is
  // removed.
  if (profiles_ && listener_ >= 0) profiles_->RemoveListener(listener_);
}

void TFormConfGenAv2::ShowRow() {
  showing_ = true;
  // A row exists when the table is active and holds rows or has a pending row.
  const bool row = profiles_ && profiles_->Active() && (!profiles_->IsEmpty() || profiles_->PendingRow() >= 0);
  DBMemoDescrip->setEnabled(row);
  QString description;
  if (row && profiles_->FindField("DESCRIP")) description = platform::ToQString(profiles_->GetText("DESCRIP"));
  // Rewriting only on a difference keeps the cursor where the user is typing when a refill brings
  // back the same text.
  if (DBMemoDescrip->toPlainText() != description) DBMemoDescrip->setPlainText(description);
  for (int i = 0; i < 5; ++i) {
    const bool field = row && profiles_->FindField(kFields[i].field);
    weights_[i]->setEnabled(field);
    // A column the table lacks disables its spin box, which then shows 0.
    weights_[i]->setValue(field ? static_cast<int>(profiles_->GetInteger(kFields[i].field)) : 0);
  }
  showing_ = false;
}

void TFormConfGenAv2::WeightEdited(int field, int value) {
  if (showing_ || !profiles_ || !profiles_->Active()) return;
  try {
    // An Insert already under way is kept; only a browsing row is moved into Edit.
    if (profiles_->State() == dbase::TableState::Browse) profiles_->Edit();
    profiles_->SetNumber(kFields[field].field, value);
  } catch (const std::exception& error) {
    ShowFailure(error);
    // The refill puts the spin box back to the stored value after a failed write.
    ShowRow();
  }
}

void TFormConfGenAv2::DescriptionEdited() {
  if (showing_ || !profiles_ || !profiles_->Active()) return;
  std::string text;
  // The description is one line of the table.
  QString typed = DBMemoDescrip->toPlainText();
  typed.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (!TakeTypedText(typed, text)) {
    ShowRow();  // the text as it was
    return;
  }
  try {
    if (profiles_->State() == dbase::TableState::Browse) profiles_->Edit();
    profiles_->SetText("DESCRIP", text);
  } catch (const std::exception& error) {
    ShowFailure(error);
    ShowRow();
  }
}

void TFormConfGenAv2::BOKClick() {
  // In Browse there is nothing to post; a failed post keeps the dialog open with the edit still
  // pending.
  if (profiles_ && (profiles_->State() == dbase::TableState::Edit || profiles_->State() == dbase::TableState::Insert)) {
    try {
      profiles_->Post();
    } catch (const std::exception& error) {
      ShowFailure(error);
      return;
    }
  }
  accept();
}

void TFormConfGenAv2::reject() {
  if (profiles_ && profiles_->Active() && profiles_->State() != dbase::TableState::Browse) profiles_->Cancel();
  QDialog::reject();
}
