#include "exchange/cloud_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "exchange/network_wait.h"
#include "platform/code_page.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "shell/rules/data_set_commands.h"
#include "storage/language_files.h"
#include "storage/open_data_set.h"
#include "widgets/typed_text.h"

namespace {

const MessageKey SSalvarEnNube("SSalvarEnNube", "Salvar horario en la nube");
const MessageKey SAbrirDesdeNube("SAbrirDesdeNube", "Abrir horario desde la nube");
const MessageKey SFecha("SFecha", "Fecha");
const MessageKey SNubeSeGuardaraComo("SNubeSeGuardaraComo", "Se guardar\xE1 en la nube como %s.");
const MessageKey SNubeGuardadoComo("SNubeGuardadoComo", "El horario se ha guardado en la nube como %s.");

constexpr int kRowHeight = 20;

QString Text(const MessageKey& key) { return platform::ToQString(MessageText(key)); }

}  // namespace

TFormNube::TFormNube(QWidget* owner, int tag, DataSetCommands* commands)
    : Form(owner, "FormNube", "Nube"), tag_(tag), commands_(commands) {
  content_ = new QWidget(this);
  grid_ = Named<QTableWidget>(content_, "SG");
  grid_->setColumnCount(3);
  grid_->setRowCount(exchange::kCloudArchiveLimit);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setColumnWidth(0, 44);
  grid_->setColumnWidth(1, 330);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setFixedSize(552, 234);

  nameLabel_ = Named<QLabel>(content_, "LNombre", "Nombre:");
  name_ = Named<QLineEdit>(content_, "EdNombre");
  name_->setFixedWidth(317);
  name_->setReadOnly(tag_ != 1);
  nameLabel_->setBuddy(name_);
  storedName_ = Named<QLabel>(content_, "LNombreNube");
  storedName_->setTextFormat(Qt::PlainText);
  // A long name never widens the dialog: it is shortened in its middle,
  // the whole text in the tooltip.
  storedName_->setSizePolicy(QSizePolicy::Ignored, storedName_->sizePolicy().verticalPolicy());
  // Its room is kept while it is hidden: the dialog does not jump as it shows.
  QSizePolicy kept = storedName_->sizePolicy();
  kept.setRetainSizeWhenHidden(true);
  storedName_->setSizePolicy(kept);
  storedName_->setVisible(false);
  delete_ = Named<QPushButton>(content_, "BBorrar", "Borrar archivo");
  ok_ = Named<QPushButton>(content_, "BOK", "OK");
  cancel_ = Named<QPushButton>(content_, "BCancel", "Cancelar");
  // Enter deletes: OK is pressed by the mouse or its own key.
  delete_->setDefault(true);
  ok_->setAutoDefault(false);
  cancel_->setAutoDefault(false);

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(nameLabel_);
  nameRow->addWidget(name_);
  nameRow->addStretch(1);
  nameRow->addWidget(delete_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addSpacing(70);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(21, 16, 21, 12);
  layout->addWidget(grid_);
  layout->addSpacing(12);
  layout->addLayout(nameRow);
  if (tag_ == 1) layout->addWidget(storedName_);
  layout->addSpacing(14);
  layout->addLayout(buttons);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(content_);

  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { SGClick(row); });
  connect(name_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(ok_, &QPushButton::clicked, this, &TFormNube::BOKClick);
  connect(cancel_, &QPushButton::clicked, this, &TFormNube::reject);
  connect(delete_, &QPushButton::clicked, this, &TFormNube::BBorrarClick);
  ListarNube();
}

TFormNube::~TFormNube() = default;

int TFormNube::Run(QWidget* owner, int tag, DataSetCommands& commands) {
  std::optional<exchange::CloudSettings> settings = exchange::ReadCloudSettings();
  if (!settings) return QDialog::Rejected;
  const std::unique_ptr<TFormNube> form = CreateForm<TFormNube>(owner, tag, &commands);
  form->setWindowTitle(Text(tag == 1 ? SSalvarEnNube : SAbrirDesdeNube));
  if (!form->FormCreate(std::move(*settings))) return QDialog::Rejected;
  return ShowModal(*form);
}

bool TFormNube::FormCreate(exchange::CloudSettings settings) {
  // A copy opened from the cloud is offered under its archive's name.
  origin_ = exchange::CloudOrigin(DataFilePath);
  name_->setText(origin_.empty() ? platform::FileNameText(DataFileName) : OriginText());
  store_.emplace(std::move(settings));
  {
    NetworkWait wait(*content_, waits_);
    connected_ = store_->List(wait);
  }
  // A folder that could not be listed (the message has said why: a login
  // refused, a server that does not answer) or a listing cancelled shows
  // no dialog: an empty grid would read as an empty cloud.
  if (!connected_) return false;
  ListarNube();
  // A save asks for a name first (once the wait has left the components
  // enabled again).
  if (tag_ == 1) {
    name_->setFocus();
    name_->selectAll();
  }
  return true;
}

void TFormNube::ListarNube() {
  const std::vector<exchange::CloudArchive> none;
  const std::vector<exchange::CloudArchive>& archives = store_ ? store_->Archives() : none;
  grid_->clearContents();
  grid_->setRowCount(std::max<int>(exchange::kCloudArchiveLimit, static_cast<int>(archives.size())));
  grid_->setHorizontalHeaderLabels(
      {QStringLiteral("N\u00BA"), platform::ToQString(MessageText(TimetableHeaderWordKey(0))), Text(SFecha)});
  for (int row = 0; row < static_cast<int>(archives.size()); ++row) {
    const exchange::CloudArchive& archive = archives[static_cast<std::size_t>(row)];
    grid_->setItem(row, 0, new QTableWidgetItem(QString::number(archive.Position)));
    // What would hide in a name, or show it as another, is shown.
    grid_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(platform::VisibleText(archive.Name))));
    grid_->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(platform::VisibleText(archive.Date))));
  }
  UpdateButtons();
}

void TFormNube::SGClick(int row) {
  const QTableWidgetItem* item = grid_->item(row, 1);
  const std::vector<exchange::CloudArchive> none;
  const std::vector<exchange::CloudArchive>& archives = store_ ? store_->Archives() : none;
  // Two rows may show one name: the row, not the name, says which archive.
  chosen_ = item && row < static_cast<int>(archives.size()) ? archives[static_cast<std::size_t>(row)].Name : "";
  chosenShown_ = item ? item->text() : QString();
  name_->setText(chosenShown_);
  // The text may be the same, and the archive another.
  UpdateButtons();
}

const exchange::CloudArchive* TFormNube::Target(bool ignoreCase) const {
  const auto& archives = store_->Archives();
  if (!chosen_.empty() && name_->text() == chosenShown_) return exchange::ListedCloudArchive(archives, chosen_);
  return exchange::FindCloudArchive(archives, name_->text().toStdString(), ignoreCase);
}

QString TFormNube::OriginText() const { return QString::fromStdString(platform::VisibleText(origin_)); }

bool TFormNube::SavesToOrigin() const { return !origin_.empty() && name_->text() == OriginText(); }

void TFormNube::UpdateButtons() {
  ok_->setVisible(connected_ && !tooMany_);
  delete_->setVisible(connected_);
  if (!store_) {
    ok_->setEnabled(false);
    delete_->setEnabled(false);
    return;
  }
  if (tag_ == 1 && SavesToOrigin()) {
    ok_->setEnabled(true);
    storedName_->setVisible(false);
  } else if (tag_ == 1) {
    // A name with a character the archive names cannot hold is refused
    // with the reason when OK is pressed.
    std::string typed;
    const bool coded = platform::FromQString(name_->text(), typed);
    const std::string stored = coded ? exchange::CloudName(typed) : std::string();
    ok_->setEnabled(!coded || !stored.empty());
    // What OK will do: a name too long is refused, not stored.
    const bool tooLong = coded && typed.size() > exchange::kCloudNameLimit;
    const QString said = platform::ToQString(
        tooLong ? FormatMessage(exchange::SNubeNombreLargo, static_cast<long long>(typed.size()),
                                static_cast<long long>(exchange::kCloudNameLimit))
                : FormatMessage(SNubeSeGuardaraComo, stored));
    storedName_->setToolTip(said);
    storedName_->setText(storedName_->fontMetrics().elidedText(said, Qt::ElideMiddle, grid_->width()));
    storedName_->setVisible(tooLong || (!stored.empty() && stored != typed));
  } else {
    ok_->setEnabled(Target(true) != nullptr);
  }
  delete_->setEnabled(Target(false) != nullptr);
}

void TFormNube::BOKClick() {
  if (!store_ || !commands_ || !ok_->isEnabled()) return;
  if (tag_ == 1) {
    std::string typed;
    std::string file;
    std::string name;  // the name stored, when it is not the text typed
    if (SavesToOrigin()) {
      // Back to the archive the data set came from, byte for byte. The
      // text is only named in a question, which this save never asks.
      (void)platform::FromQString(name_->text(), typed);
      file = origin_;
    } else {
      if (!TakeTypedText(name_->text(), typed)) return;
      // Not stored under a name cut short: the user is told why, in a message
      // that does not repeat the name.
      if (typed.size() > exchange::kCloudNameLimit) {
        platform::UI().ShowMessage(AttentionTitle,
                                   FormatMessage(exchange::SNubeNombreLargo, static_cast<long long>(typed.size()),
                                                 static_cast<long long>(exchange::kCloudNameLimit)),
                                   platform::MessageIcon::Stop, platform::MessageButtons::Ok);
        return;
      }
      // The field shows what is stored, in the letter case typed.
      name_->setText(platform::ToQString(StripAccents(typed)));
      name = exchange::CloudName(typed);
      if (name.empty()) return;
      file = platform::Cp1252ToUtf8(name);
      if (name == typed) name.clear();
    }
    exchange::CloudSaveResult result;
    {
      NetworkWait wait(*content_, waits_);
      result = store_->Save(file, typed, *commands_, wait);
    }
    // After a late cancel the folder may hold the archive or not: the grid
    // shows which.
    if (result == exchange::CloudSaveResult::CancelledLate) {
      NetworkWait wait(*content_, waits_);
      (void)store_->List(wait);
    }
    ListarNube();
    if (result == exchange::CloudSaveResult::TooMany) {
      tooMany_ = true;
      setWindowTitle(platform::ToQString(MessageText(exchange::SMaxArchivosNube)));
      UpdateButtons();
      return;
    }
    if (result != exchange::CloudSaveResult::Saved) return;
    if (!name.empty()) {
      platform::UI().ShowMessage(InformationTitle, FormatMessage(SNubeGuardadoComo, name),
                                 platform::MessageIcon::Information, platform::MessageButtons::Ok);
    }
    accept();
    return;
  }
  // The open data set is offered for saving before anything replaces it.
  const exchange::CloudArchive* target = Target(true);
  if (!target) return;
  const std::string file = target->Name;
  if (!commands_->SavePrompt()) return;
  bool opened = false;
  {
    NetworkWait wait(*content_, waits_);
    opened = store_->Open(file, *commands_, wait);
  }
  if (opened) {
    accept();
  } else {
    ListarNube();
  }
}

void TFormNube::BBorrarClick() {
  const exchange::CloudArchive* target = store_ && delete_->isEnabled() ? Target(false) : nullptr;
  if (!target) return;
  const std::string file = target->Name;
  // Enter and Esc keep the archive.
  if (platform::UI().ShowMessage(WarningTitle, MessageText(exchange::SEstaSeguro), platform::MessageIcon::Question,
                                 platform::MessageButtons::YesNo,
                                 platform::MessageAnswer::No) != platform::MessageAnswer::Yes) {
    return;
  }
  bool deleted = false;
  {
    NetworkWait wait(*content_, waits_);
    deleted = store_->Delete(file, wait);
  }
  // The folder listed again makes room for a save refused before.
  if (deleted) tooMany_ = false;
  ListarNube();
}

// The window's close button and Esc come here too (QDialog::closeEvent).
void TFormNube::reject() {
  if (waits_ == 0) Form::reject();
}
