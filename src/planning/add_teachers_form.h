// "Añadir profesores": teachers added in blocks or one by one (see
// EntityBlockForm), each block row with the department chosen in the
// scheme; a department chosen sets both prefixes from its name.
#pragma once

#include "planning/entity_block_form.h"

class DataLookup;
class LookupEdit;

class TFormAnadirProfes : public EntityBlockForm {
  Q_OBJECT

 public:
  // With the data module: the scratch copy of prof.dbf made (the language
  // file's copy is made without one).
  explicit TFormAnadirProfes(QWidget* owner, TDataMod* data = nullptr);

  // Made, translated and shown modally over the data module's tables.
  static void Run(QWidget* owner);

  // The department of the scheme changed: the abbreviations begin with its
  // first two characters, the names with "Profesor" and the department.
  void wwDBLookupDepartProfChange();

  LookupEdit* wwDBLookupDepartProf() const { return department_; }

 protected:
  planning::BlockScheme Scheme() const override;

 private:
  DataLookup* departments_;
  DataLookup* gridDepartments_;
  LookupEdit* department_;
};
