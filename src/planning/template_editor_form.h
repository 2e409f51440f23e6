// "Configuración de plantillas": the template editor. Above, the current
// template (a list the user may type into), "&Crear Plantilla" and
// "&Salir"; below, the subject names of the template with the colours of
// the one selected, and the levels and courses with the subjects each one
// takes. Every change is written to the template's tables as the user
// leaves a row; the editor never touches the data set.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "widgets/form_base.h"

class BrushSample;
class DataEdit;
class DataGrid;
class DataLookup;
class DataNavigator;
class PageControl;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class TDataMod;

namespace dbase {
class Table;
}

class TMarcoPlanti : public Form<QDialog> {
  Q_OBJECT

 public:
  // With the data module: the templates listed and the current one opened
  // (the language file's copy is made without one).
  explicit TMarcoPlanti(QWidget* owner, TDataMod* data = nullptr);
  ~TMarcoPlanti() override;

  // Made, translated and shown modally over the data module's template
  // views.
  static void Run(QWidget* owner);

  // What the editor keeps from one opening to the next: the table name and
  // field of the column last sorted by a title click ("TablaNomAsgPlNOMBRE"),
  // whose title shows red.
  static std::string TemplateSortKey;

  // The template chosen in the list: switched to when the text names a
  // listed template (letter case ignored), nothing otherwise.
  void cbPlantillasChange();
  // "&Crear Plantilla".
  void BCrearPlantillaClick();
  // "Color": the colours of the current subject name.
  void BColorAsigClick();
  // "&Insertar línea" and "&Suprimir línea" on the grid of the page shown.
  void MInsertarClick();
  void MSuprimirLineaClick();

  // The grid the row commands act on: the names' or the courses' subjects.
  dbase::Table* CurrentTemplateTable() const { return current_; }
  QComboBox* cbPlantillas() const { return templates_; }
  PageControl* PageControl1() const { return pages_; }
  DataGrid* DBGridNomAsgPl() const { return namesGrid_; }
  DataGrid* DBGridAsigCurPl() const { return coursesGrid_; }
  BrushSample* ShapeMuestra() const { return shape_; }
  BrushSample* ShapeMuestraSolido() const { return shapeSolid_; }
  QLabel* LabelMuestra() const { return label_; }

 public slots:
  // Closing writes a pending row first; a row the template refuses keeps
  // the editor open.
  void done(int result) override;

 private:
  void BuildNamesPage(QWidget* page);
  void BuildCoursesPage(QWidget* page);
  void PageShown(QWidget* page);
  void TraducirTitulos();
  void TabNomAsgEnter();
  void TabCursosEnter();
  void DatSourceNivCurPlDataChange();
  void DataSourceNomAsgPlDataChange();
  void DBGridAsigCurPlEnter();
  void TitleClicked(DataGrid* grid, const std::string& field);
  // The N a new row of the current view takes: that of the row at the
  // cursor (1 in an empty view).
  void KeepRowNumber();
  void ShowTemplates(const std::string& current);
  void SwitchTo(const std::string& name);
  void SearchLevelCourse();
  bool PostPendingRows();

  TDataMod* data_;
  dbase::Table* current_ = nullptr;
  std::vector<std::string> listed_;
  std::string shown_;  // the template open
  std::vector<std::pair<dbase::Table*, int>> listeners_;
  bool following_ = false;

  QComboBox* templates_;
  QPushButton* create_;
  QPushButton* exit_;
  PageControl* pages_;
  QWidget* namesPage_;
  QWidget* coursesPage_;
  QSplitter* namesSplit_;
  QSplitter* coursesSplit_;
  DataGrid* namesGrid_;
  DataGrid* coursesGrid_;
  QPushButton* colour_;
  BrushSample* shape_;
  BrushSample* shapeSolid_;
  QLabel* label_;
  QLabel* labelSolid_;
  DataNavigator* navigator_;
  DataEdit* level_;
  DataEdit* course_;
  DataLookup* subjects_;
  DataLookup* search_;
  QMenu* popup_;
  QAction* insert_;
  QAction* delete_;
};
