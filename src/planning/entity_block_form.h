// What the dialogs that add teachers and rooms in blocks share: the scheme
// of a block at the top ("Número de ...", the prefixes of the abbreviations
// and names, "Añadir este bloque"), the scratch copy of the table in a grid
// with its navigator below, where rows are also typed one by one, and
// "&OK", which merges the copy into the data set's table. TFormAnadirProfes
// and TFormAnadirAulas add their own fields to the scheme.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "engine/model/timetable_model.h"
#include "planning/rules/entity_blocks.h"
#include "widgets/form_base.h"

class DataGrid;
class DataNavigator;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDataMod;

class EntityBlockForm : public Form<QDialog> {
  Q_OBJECT

 public:
  // The texts of a kind of dialog, UTF-8.
  struct Texts {
    const char* name;
    const char* caption;
    const char* explanation;
    const char* countCaption;
    const char* abbrevPrefix;
    const char* gridName;
  };

  ~EntityBlockForm() override;

  // Whether the scratch copy was made; a dialog without one is not shown.
  bool Prepared() const { return entry_ != nullptr; }

  // "Añadir este bloque": the block of the scheme added to the grid.
  void BAnadirBloqueClick();
  // "&OK": the grid merged into the data set's table, then the dialog
  // closes.
  void BOKClick();

  QSpinBox* EdNumProf() const { return count_; }
  // Leaving the dialog (Escape, "&Cancelar", its window closed) with rows
  // added or changed asks first; No, the default, stays.
  void reject() override;

  QLineEdit* EdAbrevEmpieza() const { return abbrevPrefix_; }
  QLineEdit* EdNombreEmpieza() const { return namePrefix_; }
  DataGrid* Grid() const { return grid_; }

 protected:
  // Without a data module (the language file's copy) only the components
  // are made.
  EntityBlockForm(QWidget* owner, TDataMod* data, ::EntityTable kind, const Texts& texts);

  // The scheme's own fields of the kind, added at `row` of the scheme's
  // grid layout.
  QGridLayout* SchemeLayout() const { return scheme_; }
  // The block the scheme describes now, the kind's fields filled in.
  virtual planning::BlockScheme Scheme() const = 0;
  // Makes the scratch copy; false (after a message) when it cannot be made.
  bool Prepare();
  // Escape on a row being edited takes back that row alone.
  void keyPressEvent(QKeyEvent* event) override;

  TDataMod* data_;
  ::EntityTable kind_;
  std::unique_ptr<planning::EntityBlockEntry> entry_;

 private:
  QGridLayout* scheme_;
  QSpinBox* count_;
  QLineEdit* abbrevPrefix_;
  QLineEdit* namePrefix_;
  QPushButton* addBlock_;
  DataNavigator* navigator_;
  DataGrid* grid_;
  QPushButton* ok_;
  QPushButton* cancel_;
  // The scratch copy's rows as the dialog opened on them.
  std::string opened_;
  std::string ScratchImage() const;
};
