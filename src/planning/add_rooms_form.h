// "Añadir aulas": rooms added in blocks or one by one (see
// EntityBlockForm), each block row with the building and the students of
// the scheme.
#pragma once

#include "planning/entity_block_form.h"

class QLineEdit;
class QSpinBox;

class TFormAnadirAulas : public EntityBlockForm {
  Q_OBJECT

 public:
  // With the data module: the scratch copy of aula.DBF made (the language
  // file's copy is made without one).
  explicit TFormAnadirAulas(QWidget* owner, TDataMod* data = nullptr);

  // Made, translated and shown modally over the data module's tables.
  static void Run(QWidget* owner);

  // The grid's titles in the current language.
  void SetGridTitles();

  QLineEdit* EdEdificio() const { return building_; }
  QSpinBox* EdMaxAlumAula() const { return students_; }

 protected:
  planning::BlockScheme Scheme() const override;

 private:
  QLineEdit* building_;
  QSpinBox* students_;
};
