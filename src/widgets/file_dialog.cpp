#include "widgets/file_dialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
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
constexpr int kRawName = Qt::UserRole;  // the name's bytes, on the name's cell
constexpr int kSortKey = Qt::UserRole + 1;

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

// A row of the list: folders before files, then by the column sorted on.
class Row : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    const bool folder = data(kName, kSortKey).toBool();
    const bool otherFolder = other.data(kName, kSortKey).toBool();
    if (folder != otherFolder) return folder;
    const int column = treeWidget() ? treeWidget()->sortColumn() : kName;
    if (column == kSize || column == kDate) {
      return data(column, kSortKey).toLongLong() < other.data(column, kSortKey).toLongLong();
    }
    return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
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

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("treeView"));
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setUniformRowHeights(true);
  list_->setHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Tama\u00f1o"), QStringLiteral("Tipo"),
                          QStringLiteral("\u00daltima modificaci\u00f3n")});
  list_->header()->setSectionResizeMode(kName, QHeaderView::Stretch);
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
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) { RowChosen(row); });
  connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row) { RowActivated(row); });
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

std::optional<std::string> FileDialog::Run(QWidget* owner, Options options) {
  return FileDialog(owner, std::move(options)).Ask();
}

std::optional<std::string> FileDialog::Ask() {
  if (ShowModal(*this) != QDialog::Accepted) return std::nullopt;
  return chosen_;
}

QStringList FileDialog::ListedNames() const {
  QStringList names;
  for (int row = 0; row < list_->topLevelItemCount(); ++row) names << list_->topLevelItem(row)->text(kName);
  return names;
}

bool FileDialog::ShowFolder(const std::string& folder) {
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(folder, entries)) {
    Say(QStringLiteral("No se puede abrir la carpeta \u00ab%1\u00bb: %2")
            .arg(platform::PathToQString(folder), QString::fromStdString(platform::FileErrorText(errno))));
    return false;
  }
  folder_ = Normal(folder);
  static const QMimeDatabase kinds;
  const QLocale spanish = ProgramLocale();
  list_->setSortingEnabled(false);
  list_->clear();
  for (const platform::FolderEntry& entry : entries) {
    // Hidden entries stay hidden, as in every file dialog of the desktop.
    if (entry.Name.starts_with('.')) continue;
    if (!entry.IsFolder &&
        (options_.Kind == Purpose::Folder || !platform::MatchesFilePattern(options_.Pattern, entry.Name))) {
      continue;
    }
    auto* row = new Row(list_);
    const QString name = platform::PathToQString(entry.Name);
    row->setText(kName, name);
    row->setData(kName, kRawName, QByteArray::fromStdString(entry.Name));
    row->setData(kName, kSortKey, entry.IsFolder);
    row->setIcon(kName, style()->standardIcon(entry.IsFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    if (!entry.IsFolder) {
      row->setText(kSize, spanish.formattedDataSize(static_cast<qint64>(entry.Size)));
      row->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
    }
    row->setData(kSize, kSortKey, static_cast<qlonglong>(entry.Size));
    row->setText(kType, entry.IsFolder ? QStringLiteral("Carpeta")
                                       : kinds.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment());
    row->setText(kDate, spanish.toString(QDateTime::fromSecsSinceEpoch(entry.Modified), QLocale::ShortFormat));
    row->setData(kDate, kSortKey, static_cast<qlonglong>(entry.Modified));
  }
  list_->setSortingEnabled(true);
  for (int column : {kSize, kType, kDate}) list_->resizeColumnToContents(column);
  ShowFolderChain();
  up_->setEnabled(folder_ != "/");
  UpdateAcceptButton();
  return true;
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

void FileDialog::RowChosen(QTreeWidgetItem* row) {
  // A file is named by its row; in a folder dialog a folder is.
  if (row && row->data(kName, kSortKey).toBool() == (options_.Kind == Purpose::Folder)) {
    picked_ = row->data(kName, kRawName).toByteArray().toStdString();
    name_->setText(row->text(kName));
  }
  UpdateAcceptButton();
}

void FileDialog::RowActivated(QTreeWidgetItem* row) {
  if (!row) return;
  const std::string path = platform::JoinPath(folder_, row->data(kName, kRawName).toByteArray().toStdString());
  if (row->data(kName, kSortKey).toBool()) {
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
    QTreeWidgetItem* row = list_->currentItem();
    if (row && row->data(kName, kSortKey).toBool()) RowActivated(row);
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
  // The text composed (a letter and its accent typed or pasted apart are
  // one), as it came, or as the list shows names (a byte written "<0xE9>"),
  // whichever names something; a new file takes the composed name.
  const std::string text = typed.toStdString();
  std::string first;
  for (const std::string& name :
       {platform::ComposedText(typed).toStdString(), text, platform::TextFromVisible(text)}) {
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
  const QTreeWidgetItem* row = list_->currentItem();
  accept_->setEnabled(options_.Kind == Purpose::Folder || !name_->text().isEmpty() ||
                      (row && row->data(kName, kSortKey).toBool()));
}
