// "Añadir grupo": a group of the data set made from a level and course of
// the current template, with its subject lines (planning/rules/
// group_builder.h): the common subjects go into the group's list at once,
// the optional ones are moved across from "Optativas", and "3 - Crear
// grupo" writes the group. An abbreviation of an existing group shows that
// group's lines instead, and creating replaces them. "Grupos creados" lists
// the groups created in this opening; one deleted there goes altogether.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbase_table.h"
#include "widgets/form_base.h"

class DataGrid;
class DataLookup;
class DataNavigator;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TDataMod;

namespace planning {
class GroupBuilder;
}

class TFormAnadirGrupo : public Form<QDialog> {
  Q_OBJECT

 public:
  // With the data module: the templates listed, the current one opened at
  // its first level and course (the language file's copy is made without
  // one).
  explicit TFormAnadirGrupo(QWidget* owner, TDataMod* data = nullptr);
  ~TFormAnadirGrupo() override;

  // Made, translated and shown modally over the data module's tables.
  static void Run(QWidget* owner);

  // Another template chosen: opened at its first level and course.
  void cbPlantillasChange();
  // A level and course chosen.
  void wwDBLookupComboNivCurChange();
  // The group letter changed: the abbreviation proposed again.
  void EdGrupoChange();
  // The abbreviation changed: the lists built for it.
  void EdAbrevChange();
  void SBDerClick();
  void SBDerTodoClick();
  void SBIzqClick();
  void SIzqTodoClick();
  // "3 - Crear grupo".
  void BCrearGrupoClick();

  QComboBox* cbPlantillas() const { return templates_; }
  QComboBox* wwDBLookupComboNivCur() const { return levels_; }
  QLineEdit* EdTurno() const { return shift_; }
  QLineEdit* EdGrupo() const { return letter_; }
  QLineEdit* EdAbrev() const { return abbrev_; }
  QTableWidget* SGOptativas() const { return optional_; }
  DataGrid* DBGridAsigGrup() const { return listGrid_; }
  DataGrid* wwDBGridGrupos() const { return groupsGrid_; }
  DataNavigator* GroupsNavigator() const { return groupsNavigator_; }
  planning::GroupBuilder* Builder() const { return builder_.get(); }

 private:
  void TraducirTitulos();
  void OpenTemplate(const std::string& name);
  void FillLevels();
  void ShowOptional();
  void ShowCreatedGroups(int current);
  void CreatedGroupChosen();
  bool DeleteCreatedGroup();

  TDataMod* data_;
  std::unique_ptr<planning::GroupBuilder> builder_;
  std::vector<std::string> listed_;
  // The dialog's own view of grup.DBF, on the groups created in this
  // opening.
  dbase::Table groups_{"TablaGrup2"};
  int groupsListener_ = -1;
  bool quiet_ = false;  // the dialog itself is filling its boxes

  QComboBox* templates_;
  QComboBox* levels_;
  QLabel* levelShown_;
  QLineEdit* shift_;
  QLineEdit* letter_;
  QLineEdit* abbrev_;
  QPushButton* create_;
  QPushButton* exit_;
  QTableWidget* optional_;
  QToolButton* right_;
  QToolButton* allRight_;
  QToolButton* left_;
  QToolButton* allLeft_;
  DataLookup* subjects_;
  DataLookup* teachers_;
  DataGrid* listGrid_;
  DataNavigator* listNavigator_;
  DataGrid* groupsGrid_;
  DataNavigator* groupsNavigator_;
};
