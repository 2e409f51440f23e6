// The find-and-replace dialog of the data window (TFormBuscar): a text found
// and replaced in the current column of the window's current grid, over the
// rows of the table the grid shows. A small tool window kept above the main
// window, not modal, made once by the data window and hidden, never freed,
// when it is closed, when the page changes or when a solution window is
// entered.
//
// What it finds and what a value becomes are the rules' (rules/
// find_replace.h). A replacement is typed into the cell as the user would
// type it (DataGrid::TypeIntoCell): the grid's key handler, picture, list,
// width and range take it or refuse it, and its row reaches the model when
// it is posted, as a typed row does.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "shell/rules/find_replace.h"
#include "widgets/form_base.h"

class DataGrid;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormBuscar : public Form<QDialog> {
 public:
  explicit TFormBuscar(QWidget* owner = nullptr);

  // The grid searched: its current column, over its table's rows; none
  // (the default) searches nothing.
  std::function<DataGrid*()> SearchedGrid;

  // "&Buscar": the next match, or "Se ha llegado al final de la lista".
  void BBuscaClick();
  // "&Reemplazar": the match of the current row replaced; on a row that
  // does not match, the next match is found instead (and replaced by the
  // next click).
  void BReemplazarClick();
  // "Reemplazar &todo": every row after the current one (before it,
  // backwards) that matches, each once; a refused replacement stops it.
  void ReemplazaTodo0Click();
  // The next matching row made current: true, or false at the end of the
  // table.
  bool FindNext();

  QLineEdit* TextoBuscar() const { return textoBuscar_; }
  QLineEdit* TextoReemplazar() const { return textoReemplazar_; }
  QRadioButton* Forwards() const { return forwards_; }
  QRadioButton* Backwards() const { return backwards_; }
  QCheckBox* CBPalabraCompleta() const { return palabraCompleta_; }
  QCheckBox* CBMayoMin() const { return mayoMin_; }
  QPushButton* BBusca() const { return busca_; }
  QPushButton* BReemplazar() const { return reemplazar_; }
  QPushButton* BReemplazaTodo() const { return reemplazaTodo_; }

 private:
  // What is searched: the grid, its field and the text.
  struct Search {
    DataGrid* Grid = nullptr;
    std::string Field;
    std::string Text;
  };
  SearchOptions Options() const;
  // Nothing when there is nothing to search (no grid, or a text the code
  // page cannot hold).
  std::optional<Search> Prepare();
  // The replacement typed into the current row's cell when its whole value
  // is the search text ("Reemplazar todo"); false when refused.
  bool ReplaceCurrent(const Search& search);

  QLineEdit* textoBuscar_;
  QLineEdit* textoReemplazar_;
  QRadioButton* forwards_;
  QRadioButton* backwards_;
  QCheckBox* palabraCompleta_;
  QCheckBox* mayoMin_;
  QPushButton* busca_;
  QPushButton* reemplazar_;
  QPushButton* reemplazaTodo_;
};
