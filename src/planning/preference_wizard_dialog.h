// The preference wizard (TFormPrefAsist): composes a preference text
// without its syntax. The user picks a kind, a range of hours and the
// days (every day, a number of days, or days one by one), and each
// "Añadir" appends those items to the sample and normalises it; the
// preference editor takes the sample back on OK.
#pragma once

#include <QDialog>
#include <array>
#include <optional>
#include <string>

#include "planning/rules/preference_wizard.h"
#include "widgets/form_base.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormPrefAsist : public Form<QDialog> {
  Q_OBJECT

 public:
  explicit TFormPrefAsist(QWidget* owner);

  // Made, translated and shown over the sample (Windows-1252); the sample
  // as it stands when OK closes it, none otherwise.
  static std::optional<std::string> Run(QWidget* owner, const std::string& sample);

  // The sample as the model keeps texts, and setting it.
  std::string Sample() const;
  void SetSample(const std::string& sample);
  // What the choices make of "Añadir".
  planning::WizardItems Items() const;

  void BAnadirClick();
  void BBorrarClick();

  QGroupBox* RGTipo() const { return kind_; }
  QRadioButton* KindItem(int index) const { return kinds_[static_cast<std::size_t>(index)]; }
  QLineEdit* EdDesde() const { return from_; }
  QLineEdit* EdHasta() const { return to_; }
  QCheckBox* CBTodosDias() const { return allDays_; }
  QCheckBox* DayBox(int day) const { return days_[static_cast<std::size_t>(day)]; }
  QCheckBox* CBNumDias() const { return byCount_; }
  QLineEdit* EdNumDias() const { return dayCount_; }
  QLineEdit* EdMuestra() const { return sample_; }

 private:
  // The three ways of choosing days exclude each other.
  void CBTodosDiasClick();
  void CBNumDiasClick();
  void CBLunesClick(int day);

  QGroupBox* kind_;
  std::array<QRadioButton*, 6> kinds_{};
  QLineEdit* from_;
  QLineEdit* to_;
  QCheckBox* allDays_;
  std::array<QCheckBox*, 7> days_{};
  QCheckBox* byCount_;
  QLineEdit* dayCount_;
  QLineEdit* sample_;
};
