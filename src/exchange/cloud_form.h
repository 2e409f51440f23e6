// The cloud dialog: the archives of the school's cloud folder in a grid of
// 20 rows (more when the folder holds more), the name field, and
//   Tag 1  "Salvar horario en la nube": OK stores the open data set under
//          the name typed (accents stripped, lower case, "_" for blanks);
//   Tag 2  "Abrir horario desde la nube": the name comes from a click on
//          the grid; OK opens that data set in place of the open one, after
//          the save prompt.
// "Borrar archivo", the default button, deletes the archive named exactly
// as the field says, after a question (to which Enter and Esc answer
// "No"), and lists the folder again; the
// dialog stays open. A click on a row puts its name into the field; while
// the field shows it, the open and the delete act on that row's archive,
// whatever other archive its name as shown names too.
//
// A save shows under the field the name the server will hold, whenever it
// is not the text typed, and then says which name it saved. A copy opened
// from the cloud is offered under its archive's name as the grid shows it,
// and saved back to that archive as the server lists it.
//
// OK and "Borrar archivo" are enabled only while they can act on the name.
// A folder that cannot be listed as the dialog opens (the message says
// why) keeps the dialog from opening; a save refused for the number
// of archives hides OK (until a delete) and shows the reason as the caption. While a
// transfer runs a window names it and offers to cancel it (network_wait.h);
// the dialog and every other window take no input, and it cannot be closed.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "exchange/rules/cloud_storage.h"
#include "widgets/form_base.h"

class DataSetCommands;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TFormNube : public Form<QDialog> {
  Q_OBJECT

 public:
  // Empty, for save (1) or open (2); nothing is read or listed yet.
  explicit TFormNube(QWidget* owner = nullptr, int tag = 1, DataSetCommands* commands = nullptr);
  ~TFormNube() override;

  // The cloud's settings read (a message, and no dialog, when the
  // installation lacks them), then the dialog made, translated, captioned,
  // filled and shown modally; its result.
  static int Run(QWidget* owner, int tag, DataSetCommands& commands);

  // What the dialog does as it opens: the open data set's name in the
  // field, the folder listed into the grid. False when the folder could not
  // be listed (after the message why) or the user cancelled the listing:
  // the dialog is then not shown.
  bool FormCreate(exchange::CloudSettings settings);
  // The grid from the archives last listed: rows emptied, then one row per
  // archive (its position in the listing, its name, its date).
  void ListarNube();
  void SGClick(int row);
  void BOKClick();
  void BBorrarClick();

  int Tag() const { return tag_; }
  QTableWidget* SG() const { return grid_; }
  QLineEdit* EdNombre() const { return name_; }
  QLabel* LNombreNube() const { return storedName_; }
  QPushButton* BOK() const { return ok_; }
  QPushButton* BCancel() const { return cancel_; }
  QPushButton* BBorrar() const { return delete_; }

  // Not while a network wait is under way.
  void reject() override;

 private:
  void UpdateButtons();
  // The archive the open data set came from as the field shows it, and
  // whether the field shows it: OK then saves back to that archive.
  QString OriginText() const;
  bool SavesToOrigin() const;
  // The archive an open (`ignoreCase`) or a delete acts on: the row chosen
  // while the field shows its name, else the one the field's text names;
  // none when it is not listed.
  const exchange::CloudArchive* Target(bool ignoreCase) const;

  int tag_;
  DataSetCommands* commands_;
  std::optional<exchange::CloudStore> store_;
  bool connected_ = false;
  bool tooMany_ = false;
  // The archive the open data set came from (CloudOrigin), as the server
  // lists it; empty for a data set from elsewhere.
  std::string origin_;
  // The name of the archive of the row last clicked, as the server lists
  // it, and as the field then showed it.
  std::string chosen_;
  QString chosenShown_;
  int waits_ = 0;  // network waits under way (network_wait.h)

  QWidget* content_;
  QTableWidget* grid_;
  QLabel* nameLabel_;
  QLineEdit* name_;
  QLabel* storedName_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* delete_;
};
