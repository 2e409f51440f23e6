#include "widgets/file_dialog.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/folder_listing.h"
#include "platform/qt/qt_text.h"
#include "widgets/form_base.h"
#include "widgets/program_locale.h"
#include "widgets/qt_user_interface.h"

namespace fs = std::filesystem;

namespace {

enum Column { kName, kSize, kType, kDate };

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/";
}

// A path without "." and ".." steps, and without a trailing "/" but the
// root's.
std::string Normal(const std::string& path) {
  std::string normal = fs::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal.empty() ? "." : normal;
}

std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

const QString kNoFolder = QStringLiteral("La carpeta no existe.\nCompruebe que el nombre es correcto.");

bool HasExtension(const std::string& path) { return fs::path(path).filename().string().find('.') != std::string::npos; }

// How long one slice of a folder's reading may keep the dialog from the
// user: short enough that typing and scrolling go on while it reads.
constexpr std::chrono::milliseconds kListingSlice{30};

}  // namespace

// The rows of the folder listed. Each keeps its entry and the name shown;
// the other texts are made when a row is shown, so that a folder of many
// thousands of files costs little more than their names.
class FileListModel : public QAbstractTableModel {
 public:
  struct Row {
    platform::FolderEntry Entry;
    QString Shown;
    mutable QString Type;  // made when first asked for
  };

  FileListModel(QObject* owner, QIcon folder, QIcon file)
      : QAbstractTableModel(owner), folderIcon_(std::move(folder)), fileIcon_(std::move(file)) {}

  void Clear() {
    beginResetModel();
    std::vector<Row>().swap(rows_);
    endResetModel();
  }

  void Append(std::vector<Row>& rows) {
    if (rows.empty()) return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
    endInsertRows();
    rows.clear();
  }

  const Row& At(int row) const { return rows_[static_cast<std::size_t>(row)]; }

  const QString& TypeOf(const Row& row) const {
    if (row.Type.isEmpty()) {
      static const QMimeDatabase kinds;
      if (row.Entry.IsFolder) {
        row.Type = QStringLiteral("Carpeta");
      } else if (const QMimeType kind = kinds.mimeTypeForFile(row.Shown, QMimeDatabase::MatchExtension);
                 !kind.isDefault()) {
        row.Type = kind.comment();
      } else {
        // A kind the desktop does not know (the data sets' .DAT) is named by
        // its extension, as the school's Windows names it.
        const QString extension = QFileInfo(row.Shown).suffix().toUpper();
        row.Type = extension.isEmpty() ? QStringLiteral("Archivo") : QStringLiteral("Archivo ") + extension;
      }
    }
    return row.Type;
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const Row& row = At(index.row());
    const platform::FolderEntry& entry = row.Entry;
    switch (role) {
      case Qt::DisplayRole:
        switch (index.column()) {
          case kName: return row.Shown;
          case kSize: return entry.IsFolder ? QString() : spanish_.formattedDataSize(static_cast<qint64>(entry.Size));
          case kType: return TypeOf(row);
          case kDate:
            return spanish_.toString(QDateTime::fromSecsSinceEpoch(entry.Modified), QLocale::ShortFormat);
        }
        return {};
      case Qt::DecorationRole:
        if (index.column() == kName) return entry.IsFolder ? folderIcon_ : fileIcon_;
        return {};
      case Qt::TextAlignmentRole:
        if (index.column() == kSize) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    return {};
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const QString kHeadings[] = {QStringLiteral("Nombre"), QStringLiteral("Tama\u00f1o"),
                                        QStringLiteral("Tipo"), QStringLiteral("\u00daltima modificaci\u00f3n")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4) {
      return kHeadings[section];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
  }

 private:
  std::vector<Row> rows_;
  // One icon of each kind for every row: an icon made per row costs tens
  // of kilobytes.
  QIcon folderIcon_;
  QIcon fileIcon_;
  QLocale spanish_ = ProgramLocale();
};

namespace {

// The list's order: folders before files, then by the column sorted on.
class FileOrder : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    const auto& files = static_cast<const FileListModel&>(*sourceModel());
    const FileListModel::Row& one = files.At(left.row());
    const FileListModel::Row& other = files.At(right.row());
    if (one.Entry.IsFolder != other.Entry.IsFolder) return one.Entry.IsFolder;
    switch (left.column()) {
      case kSize: return one.Entry.Size < other.Entry.Size;
      case kDate: return one.Entry.Modified < other.Entry.Modified;
      case kType: return files.TypeOf(one).compare(files.TypeOf(other), Qt::CaseInsensitive) < 0;
    }
    return one.Shown.compare(other.Shown, Qt::CaseInsensitive) < 0;
  }
};

}  // namespace

FileDialog::FileDialog(QWidget* owner, Options options) : QDialog(owner), options_(std::move(options)) {
  setWindowTitle(options_.Title);
  const bool folders = options_.Kind == Purpose::Folder;

  folders_ = new QComboBox(this);
  folders_->setObjectName(QStringLiteral("lookInCombo"));
  folders_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  folders_->setMinimumContentsLength(30);
  up_ = new QToolButton(this);
  up_->setObjectName(QStringLiteral("toParentButton"));
  up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
  up_->setToolTip(QStringLiteral("Subir un nivel"));
  up_->setAccessibleName(up_->toolTip());
  newFolder_ = new QToolButton(this);
  newFolder_->setObjectName(QStringLiteral("newFolderButton"));
  newFolder_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  newFolder_->setToolTip(QStringLiteral("Crear carpeta nueva"));
  newFolder_->setAccessibleName(newFolder_->toolTip());
  // A file is opened from a folder that exists; one saved or a folder
  // chosen may want a new one, as in every desktop dialog.
  newFolder_->setVisible(options_.Kind != Purpose::Open);

  files_ = new FileListModel(this, style()->standardIcon(QStyle::SP_DirIcon), style()->standardIcon(QStyle::SP_FileIcon));
  sorted_ = new FileOrder(this);
  // The rows of a slice are sorted in with the slice, all at once: sorted
  // in one by one, each would move the rows below it.
  sorted_->setDynamicSortFilter(false);
  sorted_->setSourceModel(files_);
  list_ = new QTreeView(this);
  list_->setObjectName(QStringLiteral("treeView"));
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setUniformRowHeights(true);
  list_->setModel(sorted_);
  list_->header()->setSectionResizeMode(kName, QHeaderView::Stretch);
  // Columns fit the rows in sight, not the many thousands of a large folder.
  list_->header()->setResizeContentsPrecision(0);
  list_->header()->setStretchLastSection(false);
  list_->setSortingEnabled(true);
  list_->sortByColumn(kName, Qt::AscendingOrder);

  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("fileNameEdit"));
  filter_ = new QComboBox(this);
  filter_->setObjectName(QStringLiteral("fileTypeCombo"));
  filter_->addItem(options_.FilterText);
  const QString acceptTexts[] = {QStringLiteral("&Abrir"), QStringLiteral("&Guardar"), QStringLiteral("&Elegir")};
  accept_ = new QPushButton(acceptTexts[static_cast<int>(options_.Kind)], this);
  cancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
  // Enter belongs to the name and to the list's rows, never to a button
  // that happens to have the focus.
  for (QPushButton* button : {accept_, cancel_}) button->setAutoDefault(false);

  auto* lookIn = new QLabel(QStringLiteral("Buscar &en:"), this);
  lookIn->setBuddy(folders_);
  auto* nameLabel = new QLabel(folders ? QStringLiteral("&Carpeta:") : QStringLiteral("&Nombre:"), this);
  nameLabel->setBuddy(name_);
  auto* typeLabel = new QLabel(QStringLiteral("&Tipo:"), this);
  typeLabel->setBuddy(filter_);

  auto* layout = new QGridLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(folders_, 1);
  top->addWidget(up_);
  top->addWidget(newFolder_);
  layout->addWidget(lookIn, 0, 0);
  layout->addLayout(top, 0, 1, 1, 2);
  layout->addWidget(list_, 1, 0, 1, 3);
  layout->addWidget(nameLabel, 2, 0);
  layout->addWidget(name_, 2, 1);
  layout->addWidget(accept_, 2, 2);
  layout->addWidget(typeLabel, 3, 0);
  layout->addWidget(filter_, 3, 1);
  layout->addWidget(cancel_, 3, 2);
  // A folder dialog lists folders alone: no kind of file to choose.
  typeLabel->setVisible(!folders);
  filter_->setVisible(!folders);
  resize(720, 440);

  connect(folders_, &QComboBox::activated, this, [this](int index) {
    if (!ShowFolder(folders_->itemData(index).toByteArray().toStdString())) ShowFolderChain();
  });
  connect(up_, &QToolButton::clicked, this, [this] { ShowFolder(FolderOf(folder_)); });
  connect(newFolder_, &QToolButton::clicked, this, &FileDialog::MakeNewFolder);
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& row) { RowChosen(row); });
  connect(list_, &QTreeView::activated, this, &FileDialog::RowActivated);
  listing_ = new QTimer(this);
  connect(listing_, &QTimer::timeout, this, &FileDialog::ListSome);
  connect(name_, &QLineEdit::returnPressed, this, &FileDialog::Choose);
  connect(name_, &QLineEdit::textChanged, this, &FileDialog::UpdateAcceptButton);
  connect(accept_, &QPushButton::clicked, this, &FileDialog::Choose);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The proposed name may be a whole path: the dialog opens in its folder.
  std::string start = options_.Folder;
  if (!options_.FileName.empty()) {
    const fs::path proposed(options_.FileName);
    if (proposed.has_parent_path()) start = proposed.parent_path().string();
    picked_ = proposed.filename().string();
    name_->setText(platform::PathToQString(picked_));
  }
  // A folder gone since: the nearest one still there.
  start = Normal(start.empty() ? HomeFolder() : start);
  while (!platform::FolderExists(start) && start != "/" && start != ".") start = FolderOf(start);
  if (!ShowFolder(start)) ShowFolder(HomeFolder());
  name_->setFocus();
  UpdateAcceptButton();
}

FileDialog::~FileDialog() {
  // The listing goes with the dialog, and so does the memory it held.
  reader_.Close();
  files_->Clear();
  platform::ReturnFreedMemory();
}

std::optional<std::string> FileDialog::Run(QWidget* owner, Options options) {
  return FileDialog(owner, std::move(options)).Ask();
}

std::optional<std::string> FileDialog::Ask() {
  if (ShowModal(*this) != QDialog::Accepted) return std::nullopt;
  return chosen_;
}

QStringList FileDialog::ListedNames() const {
  QStringList names;
  for (int row = 0; row < sorted_->rowCount(); ++row) names << sorted_->index(row, kName).data().toString();
  return names;
}

bool FileDialog::ShowFolder(const std::string& folder) {
  platform::FolderReader reader;
  if (!reader.Open(folder)) {
    Say(QStringLiteral("No se puede abrir la carpeta \u00ab%1\u00bb: %2")
            .arg(platform::PathToQString(folder), QString::fromStdString(platform::FileErrorText(errno))));
    return false;
  }
  reader_ = std::move(reader);
  sortTime_ = {};
  folder_ = Normal(folder);
  files_->Clear();
  // A small folder is listed whole at once; a large one from here on, a
  // slice at a time.
  ListSome();
  if (Listing()) listing_->start(0);
  ShowFolderChain();
  up_->setEnabled(folder_ != "/");
  UpdateAcceptButton();
  return true;
}

void FileDialog::ListSome() {
  const auto until =
      std::chrono::steady_clock::now() + std::max<std::chrono::steady_clock::duration>(kListingSlice, sortTime_);
  std::vector<platform::FolderEntry> entries;
  std::vector<FileListModel::Row> rows;
  int error = 0;
  while (Listing() && std::chrono::steady_clock::now() < until) {
    entries.clear();
    if (!reader_.Read(entries, 256)) error = errno;
    for (platform::FolderEntry& entry : entries) {
      // Hidden entries stay hidden, as in every file dialog of the desktop.
      if (entry.Name.starts_with('.')) continue;
      if (!entry.IsFolder &&
          (options_.Kind == Purpose::Folder || !platform::MatchesFilePattern(options_.Pattern, entry.Name))) {
        continue;
      }
      QString shown = platform::PathToQString(entry.Name);
      rows.push_back({std::move(entry), std::move(shown), {}});
    }
  }
  const bool first = files_->rowCount() == 0;
  files_->Append(rows);
  const auto sorting = std::chrono::steady_clock::now();
  sorted_->sort(list_->header()->sortIndicatorSection(), list_->header()->sortIndicatorOrder());
  // The list is sorted whole with each slice: a slice reads for at least as
  // long, so that the sorting of a very large folder takes half its time at
  // most.
  sortTime_ = std::chrono::steady_clock::now() - sorting;
  if (first || !Listing()) {
    for (int column : {kSize, kType, kDate}) list_->resizeColumnToContents(column);
  }
  if (Listing()) return;
  listing_->stop();
  if (error != 0) {
    Say(QStringLiteral("No se puede leer entera la carpeta \u00ab%1\u00bb: %2")
            .arg(platform::PathToQString(folder_), QString::fromStdString(platform::FileErrorText(error))));
  }
}

void FileDialog::ShowFolderChain() {
  // The folder listed and every folder above it, then the user's own.
  folders_->clear();
  std::string step = folder_;
  bool home = false;
  for (;;) {
    folders_->addItem(style()->standardIcon(QStyle::SP_DirIcon), platform::PathToQString(step),
                      QByteArray::fromStdString(step));
    home = home || step == HomeFolder();
    if (step == "/" || step == ".") break;
    step = FolderOf(step);
  }
  if (!home) {
    folders_->addItem(style()->standardIcon(QStyle::SP_DirHomeIcon), platform::PathToQString(HomeFolder()),
                      QByteArray::fromStdString(HomeFolder()));
  }
  folders_->setCurrentIndex(0);
}

void FileDialog::MakeNewFolder() {
  QInputDialog ask(this);
  ask.setWindowTitle(QStringLiteral("Crear carpeta nueva"));
  ask.setLabelText(QStringLiteral("Nombre de la carpeta nueva en \u00ab%1\u00bb:").arg(platform::PathToQString(folder_)));
  ask.setTextValue(QStringLiteral("Nueva carpeta"));
  ask.setOkButtonText(QStringLiteral("Crear"));
  ask.setCancelButtonText(QStringLiteral("Cancelar"));
  if (ShowModal(ask) != QDialog::Accepted) return;
  const std::string name = platform::ComposedText(ask.textValue().trimmed()).toStdString();
  if (name.empty()) return;
  const std::string path = platform::JoinPath(folder_, name);
  if (!platform::IsPlainFileName(name)) {
    SayAbout(path, QStringLiteral("Un nombre de carpeta no puede contener \u00ab/\u00bb ni \u00ab\\\u00bb, ni ser \u00ab.\u00bb ni \u00ab..\u00bb."));
    return;
  }
  // Names are found without regard to case: one named alike is there.
  if (const std::string existing = platform::ResolvePath(path); platform::NameTaken(existing)) {
    SayAbout(existing, QStringLiteral("ya existe."));
    return;
  }
  std::error_code error;
  if (!fs::create_directory(path, error) || error) {
    SayAbout(path, QStringLiteral("No se puede crear la carpeta: %1")
                       .arg(QString::fromStdString(platform::FileErrorText(error ? error.value() : EEXIST))));
    return;
  }
  // The user made it to put something in it: it is listed at once; a
  // save keeps the name typed, a folder dialog chooses it by Enter.
  if (ShowFolder(path) && options_.Kind == Purpose::Folder) name_->clear();
  name_->setFocus();
}

const platform::FolderEntry* FileDialog::EntryAt(const QModelIndex& row) const {
  const QModelIndex listed = sorted_->mapToSource(row);
  return listed.isValid() ? &files_->At(listed.row()).Entry : nullptr;
}

void FileDialog::RowChosen(const QModelIndex& row) {
  // A file is named by its row; in a folder dialog a folder is.
  const platform::FolderEntry* entry = EntryAt(row);
  if (entry && entry->IsFolder == (options_.Kind == Purpose::Folder)) {
    picked_ = entry->Name;
    name_->setText(platform::PathToQString(picked_));
  }
  UpdateAcceptButton();
}

void FileDialog::RowActivated(const QModelIndex& row) {
  const platform::FolderEntry* entry = EntryAt(row);
  if (!entry) return;
  const std::string path = platform::JoinPath(folder_, entry->Name);
  if (entry->IsFolder) {
    if (ShowFolder(path) && options_.Kind != Purpose::Save) name_->clear();
    return;
  }
  RowChosen(row);
  Choose();
}

void FileDialog::Choose() {
  const QString typed = name_->text();
  if (options_.Kind == Purpose::Folder) {
    // The folder named, else the one listed.
    const std::string path = typed.isEmpty() ? folder_ : platform::ResolvePath(TypedPath(typed));
    if (!platform::FolderExists(path)) {
      SayAbout(path, kNoFolder);
      return;
    }
    chosen_ = path;
    accept();
    return;
  }
  if (typed.isEmpty()) {
    // Nothing named: the folder chosen in the list is entered.
    const platform::FolderEntry* entry = EntryAt(list_->currentIndex());
    if (entry && entry->IsFolder) RowActivated(list_->currentIndex());
    return;
  }
  std::string path = TypedPath(typed);
  for (const std::string& folder : {path, platform::ResolvePath(path)}) {
    if (!platform::FolderExists(folder)) continue;
    if (ShowFolder(folder)) name_->clear();
    return;
  }
  if (!Confirmed(path)) return;
  chosen_ = std::move(path);
  accept();
}

std::string FileDialog::TypedPath(const QString& typed) const {
  if (!picked_.empty() && typed == platform::PathToQString(picked_)) return platform::JoinPath(folder_, picked_);
  // The text as the list shows names (a byte written "<0xE9>", a "<" of the
  // name itself "<U+003C>"), else as the file system would name it, each
  // first composed (a letter and its accent typed or pasted apart are one),
  // then as it came: whichever names something. A new file takes the first.
  const std::string text = typed.toStdString();
  const std::string composed = platform::ComposedText(typed).toStdString();
  std::string first;
  for (const std::string& name :
       {platform::TextFromVisible(composed), composed, platform::TextFromVisible(text), text}) {
    std::string path;
    if (name == "~" || name.starts_with("~/")) path = Normal(HomeFolder() + name.substr(1));
    else path = Normal(name.starts_with('/') ? name : platform::JoinPath(folder_, name));
    if (first.empty()) first = path;
    if (platform::NameTaken(platform::ResolvePath(path)) ||
        platform::NameTaken(platform::ResolvePath(WithDefaultExtension(path)))) {
      return path;
    }
  }
  return first;
}

std::string FileDialog::WithDefaultExtension(const std::string& path) const {
  if (options_.DefaultExtension.empty() || HasExtension(path)) return path;
  return path + "." + options_.DefaultExtension;
}

bool FileDialog::Confirmed(std::string& path) {
  if (options_.Kind == Purpose::Open) {
    // Names are found without regard to case, as everywhere in the program.
    std::string found = platform::ResolvePath(path);
    if (!platform::NameTaken(found)) found = platform::ResolvePath(WithDefaultExtension(path));
    if (!platform::NameTaken(found)) {
      SayAbout(path, QStringLiteral("No se encuentra el archivo.\nCompruebe que el nombre es correcto."));
      return false;
    }
    path = found;
    return true;
  }
  path = options_.Completed ? options_.Completed(path) : WithDefaultExtension(path);
  if (!platform::FolderExists(FolderOf(path))) {
    SayAbout(path, kNoFolder);
    return false;
  }
  // A file named alike but for case is the one the program writes over.
  const std::string existing = platform::ResolvePath(path);
  if (platform::FolderExists(existing)) {
    SayAbout(existing, QStringLiteral("es una carpeta."));
    return false;
  }
  if (!platform::NameTaken(existing)) return true;
  const QString question = QStringLiteral("%1 ya existe.\n\u00bfDesea reemplazarlo?")
                               .arg(platform::PathToQString(fs::path(existing).filename().string()));
  if (ShowMessageBox(this, windowTitle(), question, platform::MessageIcon::Exclamation,
                     platform::MessageButtons::YesNo, platform::MessageAnswer::No) != platform::MessageAnswer::Yes) {
    return false;
  }
  path = existing;
  return true;
}

void FileDialog::SayAbout(const std::string& path, const QString& what) {
  Say(platform::PathToQString(path) + QLatin1Char('\n') + what);
}

void FileDialog::Say(const QString& text) {
  (void)ShowMessageBox(this, windowTitle(), text, platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
}

void FileDialog::UpdateAcceptButton() {
  const platform::FolderEntry* entry = EntryAt(list_->currentIndex());
  accept_->setEnabled(options_.Kind == Purpose::Folder || !name_->text().isEmpty() || (entry && entry->IsFolder));
}
