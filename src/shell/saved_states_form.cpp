/*
 * Builds the saved-states dialog: a wrapping list of the states found beside DataFilePath, with
 * restore, delete, delete-all and cancel buttons. Each line of the list carries its state's file
 * path and number as item data. FormCreate fills the list and selects the first line.
 * ShowSelection enables Recuperar and Borrar only while a line is selected, and runs again on each
 * selection change. Restoring hands the path to the RestoreAction given at construction and
 * accepts the dialog. The two deletions go through DeleteSavedStates and then drop the lines from
 * the list.
 */
#include "shell/saved_states_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <vector>

#include "storage/open_data_set.h"
#include "storage/saved_states.h"

namespace {

// What a line of the list carries besides its text.
constexpr int kPathRole = Qt::UserRole;
// The number is what DeleteStateFiles gets for a single deletion; the path is what the restore
// action gets.
constexpr int kNumberRole = Qt::UserRole + 1;

}  // namespace

TFormEstados::TFormEstados(QWidget* owner, RestoreAction restore)
    : Form(owner, "FormEstados", "Estados anteriores"), restore_(std::move(restore)) {
  label_ = Named<QLabel>(this, "LFechayhora", "Fecha y hora de los archivos conservados");
  list_ = Named<QListWidget>(this, "ListBoxEstados");
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Two columns, as many lines each as fit; more scroll to the side.
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  list_->setUniformItemSizes(true);
  list_->setSpacing(2);

  restoreButton_ = Named<QPushButton>(this, "BRecuperar", "Recuperar");
  cancelButton_ = Named<QPushButton>(this, "BCancelar", "Cancelar");
  deleteButton_ = Named<QPushButton>(this, "BBorrar", "Borrar");
  deleteAllButton_ = Named<QPushButton>(this, "BBorrartodos", "Borrar todos");
  restoreButton_->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(restoreButton_);
  buttons->addWidget(deleteButton_);
  buttons->addWidget(deleteAllButton_);
  buttons->addStretch(1);
  buttons->addWidget(cancelButton_);
  layout->addLayout(buttons);

  connect(restoreButton_, &QPushButton::clicked, this, &TFormEstados::BRecuperarClick);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(deleteButton_, &QPushButton::clicked, this, &TFormEstados::BBorrarClick);
  connect(deleteAllButton_, &QPushButton::clicked, this, &TFormEstados::BBorrartodosClick);
  connect(list_, &QListWidget::itemSelectionChanged, this, &TFormEstados::ShowSelection);

  resize(460, 300);
  FormCreate();
}

int TFormEstados::Run(QWidget* owner, RestoreAction restore) {
  auto form = CreateForm<TFormEstados>(owner, std::move(restore));
  return ShowModal(*form);
}

void TFormEstados::FormCreate() {
  list_->clear();
  // A folder that cannot be listed leaves the list empty.
  const std::optional<std::vector<SavedState>> states = ListSavedStates(DataFilePath);
  if (states) {
    for (const SavedState& state : *states) {
      auto* item = new QListWidgetItem(QString::fromLatin1(SavedStateLine(state)), list_);
      item->setData(kPathRole, QByteArray::fromStdString(state.Path));
      item->setData(kNumberRole, state.Number);
    }
  }
  // The line that looks chosen is the one the buttons act on.
  if (list_->count() > 0) list_->setCurrentRow(0);
  // Called directly because on an empty list no row is made current, so no selection signal would
  // disable the buttons.
  ShowSelection();
}

void TFormEstados::ShowSelection() {
  const bool chosen = !list_->selectedItems().isEmpty();
  restoreButton_->setEnabled(chosen);
  deleteButton_->setEnabled(chosen);
}

void TFormEstados::BRecuperarClick() {
  const QListWidgetItem* item = list_->currentItem();
  // The dialog is accepted even when no line is selected or no action was given; nothing is
  // restored then.
  if (item && item->isSelected() && restore_) restore_(item->data(kPathRole).toByteArray().toStdString());
  accept();
}

void TFormEstados::BBorrarClick() {
  QListWidgetItem* item = list_->currentItem();
  if (!item || !item->isSelected()) return;
  DeleteStateFiles(item->data(kNumberRole).toInt());
  // Deleting the item takes it out of the list widget, and the selection change that follows
  // updates the buttons.
  delete item;
}

void TFormEstados::BBorrartodosClick() {
  DeleteStateFiles(-1);
  list_->clear();
}

// DeleteSavedStates' result is not looked at; both callers remove the lines in either case.
void TFormEstados::DeleteStateFiles(int n) { (void)DeleteSavedStates(DataFilePath, n); }
