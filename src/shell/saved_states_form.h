// The saved-states dialog: the states kept beside the open data set, each
// with the time its file was written, from which the user restores one,
// deletes one or deletes them all. There is no confirmation: a deletion
// takes the file at once.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "widgets/form_base.h"

class QLabel;
class QListWidget;
class QPushButton;

class TFormEstados : public Form<QDialog> {
  Q_OBJECT

 public:
  // What the restore button does with the chosen state's file.
  using RestoreAction = std::function<void(const std::string& statePath)>;

  // Made with the list filled (FormCreate).
  explicit TFormEstados(QWidget* owner = nullptr, RestoreAction restore = {});

  // Made, translated and shown modally; the dialog's result.
  static int Run(QWidget* owner, RestoreAction restore);

  // Lists the states of the open data set (DataFilePath) in the order the
  // folder gives them: "NN   YYYY-MM-DD  HH:MM:SS", the first one selected.
  void FormCreate();
  // Restores the selected state and closes with OK; disabled, as "Borrar"
  // is, while no line is selected.
  void BRecuperarClick();
  // Deletes the selected state's file and its line.
  void BBorrarClick();
  // Deletes every state of the data set and empties the list.
  void BBorrartodosClick();
  // Deletes the files of state n (n > 0) or every state (n = -1); any other
  // n deletes nothing.
  void DeleteStateFiles(int n);

  QListWidget* ListBoxEstados() const { return list_; }
  QPushButton* BRecuperar() const { return restoreButton_; }
  QPushButton* BCancelar() const { return cancelButton_; }
  QPushButton* BBorrar() const { return deleteButton_; }
  QPushButton* BBorrartodos() const { return deleteAllButton_; }

 private:
  // "Recuperar" and "Borrar" enabled while a line is selected.
  void ShowSelection();

  RestoreAction restore_;
  QLabel* label_;
  QListWidget* list_;
  QPushButton* restoreButton_;
  QPushButton* cancelButton_;
  QPushButton* deleteButton_;
  QPushButton* deleteAllButton_;
};
