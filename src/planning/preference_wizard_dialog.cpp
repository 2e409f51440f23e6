/*
 * Builds the modal preference wizard, in which the user picks one of six kinds, an hour range and
 * the days, then adds them as items to a sample text. Add reads all choices through Items and
 * hands them, with the current sample, to planning::AddWizardItems. The sample is replaced only
 * when that call returns a value. The three day modes (all days, single days, a day count) are
 * kept apart by the click handlers, each clearing the others when its box is checked. Run shows
 * the dialog and returns the sample only when OK ends it.
 */
#include "planning/preference_wizard_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/model/timetable_model.h"
#include "platform/qt/qt_text.h"
#include "widgets/field_input.h"

namespace {

// An empty string stands for both an empty field and a text that FromQString fails to convert.
std::string TextOf(const QLineEdit* edit) {
  std::string text;
  return platform::FromQString(edit->text(), text) ? text : std::string();
}

}  // namespace

TFormPrefAsist::TFormPrefAsist(QWidget* owner) : Form(owner, "FormPrefAsist", "Asistente de preferencias") {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(523, 361);

  kind_ = Named<QGroupBox>(this, "RGTipo", "Tipo");
  auto* kindLayout = new QVBoxLayout(kind_);
  const std::array<const char*, 6> kindTexts = {"Prohibici\xC3\xB3n absoluta (z)",
                                                "Prohibici\xC3\xB3n (x)",
                                                "No usar si es posible (p)",
                                                "Poner al principo del intervalo (a)",
                                                "Poner al final del intervalo (d)",
                                                "Poner sesi\xC3\xB3n obligatoriamente (o)"};
  const std::array<const char*, 6> kindNames = {"RGTipo0", "RGTipo1", "RGTipo2", "RGTipo3", "RGTipo4", "RGTipo5"};
  // The position i of each radio button is the index Items uses into planning::WizardKinds, so
  // kindTexts, kindNames and that table must stay in the same order.
  for (std::size_t i = 0; i < kinds_.size(); ++i) {
    kinds_[i] = Named<QRadioButton>(kind_, kindNames[i], kindTexts[i]);
    kindLayout->addWidget(kinds_[i]);
  }

  auto* hours = Named<QGroupBox>(this, "GBHoras", "Horas");
  auto* hoursLayout = new QGridLayout(hours);
  from_ = Named<QLineEdit>(hours, "EdDesde");
  to_ = Named<QLineEdit>(hours, "EdHasta");
  auto* fromLabel = Named<QLabel>(hours, "LDesde", "Desde:");
  auto* toLabel = Named<QLabel>(hours, "LHasta", "Hasta:");
  fromLabel->setBuddy(from_);
  toLabel->setBuddy(to_);
  // Hours as a line's hours are typed: digits and the half.
  HoldToFieldRule(from_, "NHORAS", QStringLiteral("Desde"));
  HoldToFieldRule(to_, "NHORAS", QStringLiteral("Hasta"));
  hoursLayout->addWidget(fromLabel, 0, 0);
  hoursLayout->addWidget(from_, 0, 1);
  hoursLayout->addWidget(toLabel, 1, 0);
  hoursLayout->addWidget(to_, 1, 1);

  auto* dayGroup = Named<QGroupBox>(this, "GBDias", "D\xC3\xAD" "as");
  auto* dayLayout = new QGridLayout(dayGroup);
  allDays_ = Named<QCheckBox>(dayGroup, "CBTodosDias", "Todos los d\xC3\xAD" "as");
  dayLayout->addWidget(allDays_, 0, 0, 1, 2);
  const std::array<std::pair<const char*, const char*>, 7> dayBoxes = {{{"CBLunes", "Lunes"},
                                                                        {"CBMartes", "Martes"},
                                                                        {"CBMierc", "Mi\xC3\xA9rcoles"},
                                                                        {"CBJueves", "Jueves"},
                                                                        {"CBViernes", "Viernes"},
                                                                        {"CBSabado", "S\xC3\xA1" "bado"},
                                                                        {"CBDomingo", "Domingo"}}};
  for (std::size_t d = 0; d < days_.size(); ++d) {
    days_[d] = Named<QCheckBox>(dayGroup, dayBoxes[d].first, dayBoxes[d].second);
    // Days go two to a row from row 1: Viernes (d = 4) lands at row 3, column 0, and Domingo (d =
    // 6) at row 4, column 0. Row 5 is left for the count box.
    dayLayout->addWidget(days_[d], 1 + static_cast<int>(d / 2), static_cast<int>(d % 2));
    connect(days_[d], &QCheckBox::clicked, this, [this, d] { CBLunesClick(static_cast<int>(d)); });
  }
  byCount_ = Named<QCheckBox>(dayGroup, "CBNumDias", "N\xC3\xBAmero de d\xC3\xAD" "as");
  dayCount_ = Named<QLineEdit>(dayGroup, "EdNumDias");
  // The count starts at 6 but stays disabled until "Número de días" is checked.
  dayCount_->setText("6");
  dayCount_->setMaximumWidth(40);
  dayLayout->addWidget(byCount_, 5, 0);
  dayLayout->addWidget(dayCount_, 5, 1);
  connect(allDays_, &QCheckBox::clicked, this, [this] { CBTodosDiasClick(); });
  connect(byCount_, &QCheckBox::clicked, this, [this] { CBNumDiasClick(); });

  sample_ = Named<QLineEdit>(this, "EdMuestra");
  QFont big = sample_->font();
  big.setPixelSize(16);
  sample_->setFont(big);

  auto* add = Named<QPushButton>(this, "BAnadir", "A\xC3\xB1" "adir");
  auto* clear = Named<QPushButton>(this, "BBorrar", "Borrar");
  auto* ok = Named<QPushButton>(this, "BOK", "OK");
  auto* cancel = Named<QPushButton>(this, "BCancelar", "Cancelar");
  // No button becomes the default when focused, so Return typed in a field does not click it.
  for (QPushButton* button : {add, clear, ok, cancel}) button->setAutoDefault(false);
  connect(add, &QPushButton::clicked, this, [this] { BAnadirClick(); });
  connect(clear, &QPushButton::clicked, this, [this] { BBorrarClick(); });
  // OK ends the dialog with 1, the value Run tests for; Cancel rejects it.
  connect(ok, &QPushButton::clicked, this, [this] { done(1); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  auto* choices = new QHBoxLayout;
  choices->addWidget(kind_);
  auto* right = new QVBoxLayout;
  right->addWidget(hours);
  right->addWidget(dayGroup);
  choices->addLayout(right);
  auto* editRow = new QHBoxLayout;
  editRow->addWidget(sample_, 1);
  editRow->addWidget(add);
  editRow->addWidget(clear);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(choices);
  layout->addLayout(editRow);
  layout->addLayout(buttons);

  // The defaults: every day prohibited over the whole day.
  kinds_[1]->setChecked(true);
  from_->setText("0");
  // The range runs from 0 to the day's hour count, covering the whole day.
  to_->setText(QString::number(Model().Parameters.HoursPerDay));
  allDays_->setChecked(true);
  dayCount_->setEnabled(false);
  const int week = Model().Parameters.DaysPerWeek;
  // Boxes past the week's length are hidden: with DaysPerWeek 5, Sábado and Domingo are hidden.
  // They stay unchecked, since nothing else checks a hidden box.
  for (std::size_t d = 0; d < days_.size(); ++d) days_[d]->setVisible(static_cast<int>(d) < week);
}

// Returns nullopt unless the dialog ends with 1, that is, through OK.
std::optional<std::string> TFormPrefAsist::Run(QWidget* owner, const std::string& sample) {
  auto form = CreateForm<TFormPrefAsist>(owner);
  form->SetSample(sample);
  if (ShowModal(*form) != 1) return std::nullopt;
  return form->Sample();
}

std::string TFormPrefAsist::Sample() const { return TextOf(sample_); }
void TFormPrefAsist::SetSample(const std::string& sample) { sample_->setText(platform::ToQString(sample)); }

// Kind stays '\0' when no kind is checked. All seven day flags are reported, hidden days included.
planning::WizardItems TFormPrefAsist::Items() const {
  planning::WizardItems items;
  items.Kind = '\0';
  for (std::size_t i = 0; i < kinds_.size(); ++i) {
    if (kinds_[i]->isChecked()) items.Kind = planning::WizardKinds[i];
  }
  items.AllDays = allDays_->isChecked();
  items.ByCount = byCount_->isChecked();
  items.DayCount = TextOf(dayCount_);
  for (std::size_t d = 0; d < days_.size(); ++d) items.Days[d] = days_[d]->isChecked();
  items.From = TextOf(from_);
  items.To = TextOf(to_);
  return items;
}

void TFormPrefAsist::BAnadirClick() {
  // When AddWizardItems returns no value, the sample is left as it was.
  if (const std::optional<std::string> sample = planning::AddWizardItems(Sample(), Items())) SetSample(*sample);
}

void TFormPrefAsist::BBorrarClick() { sample_->clear(); }

// Only checking clears the other modes. Unchecking leaves no day mode chosen.
void TFormPrefAsist::CBTodosDiasClick() {
  if (!allDays_->isChecked()) return;
  for (QCheckBox* day : days_) day->setChecked(false);
  byCount_->setChecked(false);
  dayCount_->setEnabled(false);
}

void TFormPrefAsist::CBNumDiasClick() {
  // The count field follows its box both ways, while the other modes are cleared only on checking.
  dayCount_->setEnabled(byCount_->isChecked());
  if (!byCount_->isChecked()) return;
  allDays_->setChecked(false);
  for (QCheckBox* day : days_) day->setChecked(false);
}

// Serves every day box, with day running from 0 (Lunes) to 6 (Domingo). Unchecking a day changes
// nothing else.
void TFormPrefAsist::CBLunesClick(int day) {
  if (!days_[static_cast<std::size_t>(day)]->isChecked()) return;
  allDays_->setChecked(false);
  byCount_->setChecked(false);
  dayCount_->setEnabled(false);
}
