// The program's own open, save and folder dialogs. They list a folder through the
// file system's own names, so a file whose name is not valid UTF-8 is listed
// too, the byte made visible ("escuela<0xE9>.dat"), and the path chosen
// comes back with the bytes the file system holds. They speak Spanish
// whatever the system's language: texts, sizes and dates.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/folder_listing.h"

class FileListModel;
class QComboBox;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QTimer;
class QToolButton;
class QTreeView;

class FileDialog : public QDialog {
  Q_OBJECT

 public:
  // Open: an existing file; Save: a file in an existing folder, replaced
  // only when the user agrees; Folder: an existing folder, the one listed
  // when none is named.
  enum class Purpose { Open, Save, Folder };
  struct Options {
    Purpose Kind = Purpose::Open;
    QString Title;
    std::string Folder;            // where it starts
    std::string FileName;          // the name (or the path) it proposes
    QString FilterText;            // what the filter is called (files only)
    std::string Pattern = "*";     // the files listed, matched without regard to case
    std::string DefaultExtension;  // added to a typed name without one
    // The path a save writes for the path named (its extension put right);
    // by default the default extension added to a name without one. The
    // dialog asks before replacing that path's file, not the one named.
    std::function<std::string(const std::string& path)> Completed;
  };

  FileDialog(QWidget* owner, Options options);
  ~FileDialog() override;

  // Shows the dialog and gives the path chosen; nothing when cancelled.
  static std::optional<std::string> Run(QWidget* owner, Options options);
  std::optional<std::string> Ask();

  // The folder listed and the path chosen, as the file system names them.
  const std::string& Folder() const { return folder_; }
  const std::string& ChosenPath() const { return chosen_; }
  // The names listed, as shown, in the list's order.
  QStringList ListedNames() const;
  // Whether a folder is still being read into the list: a large one is read
  // a slice at a time, the dialog answering the user in between.
  bool Listing() const { return reader_.IsOpen(); }

  QTreeView* FileList() const { return list_; }
  QLineEdit* NameEdit() const { return name_; }
  QComboBox* FolderBox() const { return folders_; }
  QToolButton* UpButton() const { return up_; }
  // "Crear carpeta nueva" (save and folder dialogs): asks the new folder's
  // name, makes it in the folder listed and lists it.
  QToolButton* NewFolderButton() const { return newFolder_; }
  QPushButton* AcceptButton() const { return accept_; }

 private:
  // Lists the folder; false (said, the listing kept) when it cannot be read.
  bool ShowFolder(const std::string& folder);
  // Lists the next slice of the folder being read.
  void ListSome();
  void ShowFolderChain();
  void MakeNewFolder();
  void RowChosen(const QModelIndex& row);
  void RowActivated(const QModelIndex& row);
  // The listed entry of a row of the list; null for none.
  const platform::FolderEntry* EntryAt(const QModelIndex& row) const;
  // The accept button or Enter in the name: a folder is entered, a file
  // chosen once it can be.
  void Choose();
  // The path the name's text stands for, from the folder listed: the file
  // chosen in the list while the text shows it, else the text read as the
  // list shows names or as it is, whichever names something.
  std::string TypedPath(const QString& typed) const;
  // Whether the path may be given back, once completed: in an open dialog
  // the file found (without regard to case, the default extension added
  // when needed), in a save dialog one whose folder exists and, when a file
  // is there under that name in any case, that the user agrees to replace
  // (the path becomes that file's).
  bool Confirmed(std::string& path);
  std::string WithDefaultExtension(const std::string& path) const;
  void Say(const QString& text);
  // The path on a line of its own, then what is wrong with it.
  void SayAbout(const std::string& path, const QString& what);
  void UpdateAcceptButton();

  Options options_;
  std::string folder_;
  std::string chosen_;
  // The name of the file last chosen in the list, for as long as the name's
  // text shows it.
  std::string picked_;
  platform::FolderReader reader_;
  std::chrono::steady_clock::duration sortTime_{};  // the last slice's sorting

  QComboBox* folders_;
  QToolButton* up_;
  QToolButton* newFolder_;
  FileListModel* files_;
  QSortFilterProxyModel* sorted_;
  QTreeView* list_;
  QTimer* listing_;
  QLineEdit* name_;
  QComboBox* filter_;
  QPushButton* accept_;
  QPushButton* cancel_;
};
