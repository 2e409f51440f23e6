/*
 * Keeps one criterion text per field in `texts_`, parallel by index to `fields_` and to the rows
 * of the field list. `SetFields` matches the given criteria to fields by name, without regard to
 * case in Windows-1252, then chooses the starting row. Choosing a row loads that field's text into
 * the value edit, and each edit stores the text back and relabels the row. `Criteria` collects the
 * texts that are not blank.
 */
#include "widgets/filter_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/code_page.h"
#include "platform/qt/qt_text.h"
#include "widgets/search_texts.h"
#include "widgets/typed_text.h"

FilterDialog::FilterDialog(QWidget* owner) : Form(owner, "FormFiltro", "Filtrar") {
  auto* layout = new QGridLayout(this);
  // The labels are the texts the search dialogs share, not the form's own:
  // their keys are messages, left out of the form's translation.
  const auto sharedLabel = [this](const char* name, const MessageKey& key) {
    auto* label = new QLabel(platform::ToQString(MessageText(key)), this);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    ExcludeFromTranslation(label);
    return label;
  };
  auto* fieldsLabel = sharedLabel("LCampos", SwwBuscarCar);
  fieldList_ = Named<QListWidget>(this, "LBCampos");
  fieldsLabel->setBuddy(fieldList_);
  auto* valueLabel = sharedLabel("LValor", SwwValorCampo);
  value_ = Named<QLineEdit>(this, "EValor");
  valueLabel->setBuddy(value_);
  auto* hint = Named<QLabel>(this, "LAyuda",
                             "Coincide con el principio del texto. \"or\" y \"and\" unen valores, \"null\" es un "
                             "campo vac\u00EDo y \"%\" cualquier texto.");
  hint->setWordWrap(true);
  clearAll_ = Named<QPushButton>(this, "BBorrarTodo", "&Borrar todo");
  ok_ = Named<QPushButton>(this, "BOK", "&Aceptar");
  auto* cancel = Named<QPushButton>(this, "BCancelar", "&Cancelar");
  // As the default button, Enter typed in the value edit accepts the dialog.
  ok_->setDefault(true);

  layout->addWidget(fieldsLabel, 0, 0);
  layout->addWidget(fieldList_, 1, 0, 4, 1);
  layout->addWidget(valueLabel, 0, 1);
  layout->addWidget(value_, 1, 1);
  layout->addWidget(hint, 2, 1);
  // Rows 1 to 4 hold the list, so the spare height goes below the hint while the list grows with
  // the dialog.
  layout->setRowStretch(3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(clearAll_);
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons, 5, 0, 1, 2);
  resize(520, 320);

  connect(fieldList_, &QListWidget::currentRowChanged, this, [this](int row) { FieldChosen(row); });
  connect(value_, &QLineEdit::textEdited, this, [this] { ValueTyped(); });
  connect(clearAll_, &QPushButton::clicked, this, [this] { ClearAll(); });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FilterDialog::SetFields(std::vector<std::pair<std::string, QString>> fields, const std::string& first,
                             std::vector<dbase::FilterCriterion> criteria) {
  fields_ = std::move(fields);
  texts_.assign(fields_.size(), std::string());
  current_ = -1;
  // Blocking signals keeps `clear` and `addItem` from firing `currentRowChanged` into
  // `FieldChosen` while `fields_` and `texts_` are only partly rebuilt. `FieldChosen` is called
  // directly afterwards instead.
  const QSignalBlocker quiet(fieldList_);
  fieldList_->clear();
  int chosen = 0;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    for (const dbase::FilterCriterion& criterion : criteria) {
      // When several criteria name the same field, the last one wins.
      if (platform::EqualsNoCaseCp1252(criterion.Field, fields_[i].first)) texts_[i] = criterion.Text;
    }
    // Row 0 is chosen when no field matches `first`; when several match, the last one is chosen.
    if (platform::EqualsNoCaseCp1252(fields_[i].first, first)) chosen = static_cast<int>(i);
    fieldList_->addItem(QString());
    MarkRow(static_cast<int>(i));
  }
  if (!fields_.empty()) {
    fieldList_->setCurrentRow(chosen);
    FieldChosen(chosen);
  }
  // What the user types goes to the value of the field chosen.
  value_->setFocus(Qt::OtherFocusReason);
}

std::vector<dbase::FilterCriterion> FilterDialog::Criteria() const {
  std::vector<dbase::FilterCriterion> criteria;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // `find_first_not_of(' ')` gives npos for "" and "   ", so such texts are dropped. " a" is
    // kept, spaces and all.
    if (texts_[i].find_first_not_of(' ') != std::string::npos) criteria.push_back({fields_[i].first, texts_[i]});
  }
  return criteria;
}

void FilterDialog::FieldChosen(int row) {
  // Any row outside `fields_`, such as the -1 of an emptied list, becomes -1, which empties and
  // disables the value edit.
  current_ = row >= 0 && row < static_cast<int>(fields_.size()) ? row : -1;
  value_->setText(current_ < 0 ? QString() : platform::ToQString(texts_[static_cast<std::size_t>(current_)]));
  value_->setEnabled(current_ >= 0);
}

void FilterDialog::ValueTyped() {
  if (current_ < 0) return;
  std::string text;
  // When the typed text is not taken, the edit goes back to the stored text and `texts_` stays
  // unchanged.
  if (!TakeTypedText(value_->text(), text)) {
    value_->setText(platform::ToQString(texts_[static_cast<std::size_t>(current_)]));
    return;
  }
  texts_[static_cast<std::size_t>(current_)] = std::move(text);
  MarkRow(current_);
}

void FilterDialog::ClearAll() {
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    texts_[i].clear();
    MarkRow(static_cast<int>(i));
  }
  // `current_` is kept, so further typing fills the same field again.
  value_->clear();
}

void FilterDialog::MarkRow(int row) {
  const auto i = static_cast<std::size_t>(row);
  // A field with a criterion shows it beside its title.
  QString text = fields_[i].second;
  // Title "Nombre" with text "GAR" shows "Nombre  = GAR". A text of spaces alone is still shown,
  // though `Criteria` drops it.
  if (!texts_[i].empty()) text += QStringLiteral("  = ") + platform::ToQString(texts_[i]);
  fieldList_->item(row)->setText(text);
}
