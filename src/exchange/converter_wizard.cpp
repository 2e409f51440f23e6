/*
 * A frameless two-page wizard that runs an external converter for an import or an export. Page 1
 * lists the direction's exchange items as radio buttons, and Siguiente moves to page 2. There
 * RunChoice either closes at once, shows a message and closes, or starts the converter and waits.
 * The wait reads a settings key every 200 ms; once the key is non-zero, the converter gets a grace
 * to exit, then SIGTERM, then 2 s later Close kills it. Close always ends the dialog as Rejected,
 * and the chosen item stays in tag_, which Cerrar on an import clears to -1 unless its item keeps
 * it.
 */
#include "exchange/converter_wizard.h"

#include <QButtonGroup>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "storage/file_messages.h"
#include "storage/settings_file.h"

namespace {

using exchange::ItemAction;

const MessageKey SConversorSinConfigurar(
    "SConversorSinConfigurar",
    "No se ha indicado qu\xE9 programa hace de %s: ponga su ruta en la secci\xF3n [Conversores] del archivo "
    "Zedavozi.ini.");
const MessageKey SConversorNoInicia("SConversorNoInicia", "No se ha podido iniciar el programa %s: %s.");
const MessageKey SConversorEsperando("SConversorEsperando",
                                     "Esperando a que el programa de conversi\xF3n termine su trabajo...");
const MessageKey SConversorCerrando("SConversorCerrando",
                                    "Conversi\xF3n terminada. Esperando a que el programa de conversi\xF3n se cierre...");
const MessageKey SConversorTerminado(
    "SConversorTerminado",
    "El programa de conversi\xF3n se ha cerrado sin indicar que haya terminado la conversi\xF3n. Pulse "
    "\"Anterior\" para elegir de nuevo o \"Cerrar\" para salir.");

// The converter's key is read five times a second while it works.
constexpr std::chrono::milliseconds kPollInterval(200);
// SIGTERM gets this long before Close kills the process group.
constexpr std::chrono::milliseconds kKillAfterTerminate(2000);

// One grace is shared by every wizard, 10 s until SetExitGrace changes it: the time a converter
// that has set its key gets to exit by itself.
std::chrono::milliseconds& ExitGrace() {
  static std::chrono::milliseconds grace(10000);
  return grace;
}

// With autoDefault off, a band button that has the focus does not become the default, so Enter
// does not press it.
QPushButton* WizardButton(QWidget* owner, const char* name, const char* spanish) {
  auto* button = Named<QPushButton>(owner, name, spanish);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

ConverterWizard::ConverterWizard(QWidget* owner, exchange::ExchangeDirection direction, const char* name,
                                 const char* caption, const char* notice, const char* closeText, QSize client)
    : Form(owner, name, caption), direction_(direction), choices_(exchange::ExchangeItems(direction)) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // A frameless window: the panel behind everything draws its edge.
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("PanelFondo"));
  panel->setStyleSheet(QStringLiteral("QFrame#PanelFondo { border: 1px solid #5a6e8c; }"));

  notice_ = Named<QLabel>(panel, "LTexto11", notice);
  notice_->setWordWrap(true);
  QFont noticeFont = notice_->font();
  noticeFont.setBold(true);
  notice_->setFont(noticeFont);

  // The systems in two columns, filled column by column. Their names are
  // the systems' own and are not translated.
  radioGroup_ = Named<QGroupBox>(panel, "RadioGroup1", "Seleccione su programa de gestión de centros");
  buttons_ = new QButtonGroup(this);
  auto* grid = new QGridLayout(radioGroup_);
  // Rows are half the items, rounded up. With 5 items rows is 3, and item i goes to row i % 3,
  // column i / 3: items 0 to 2 on the left, 3 and 4 on the right.
  const int rows = static_cast<int>((choices_.size() + 1) / 2);
  for (int i = 0; i < static_cast<int>(choices_.size()); ++i) {
    auto* item = new QRadioButton(QString::fromUtf8(choices_[static_cast<std::size_t>(i)].Caption), radioGroup_);
    item->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
    ExcludeFromTranslation(item);
    // Greyed, and out of reach of the mouse and the arrow keys alike.
    item->setEnabled(choices_[static_cast<std::size_t>(i)].Action != ItemAction::Unavailable);
    // Each button's id is its index in choices_, so checkedId gives the chosen item, or -1 when
    // none is checked.
    buttons_->addButton(item, i);
    grid->addWidget(item, i % rows, i / rows);
    items_.push_back(item);
  }
  connect(buttons_, &QButtonGroup::idToggled, this, [this] { UpdateButtons(); });

  waiting_ = Named<QLabel>(panel, "LEsperando");
  waiting_->setWordWrap(true);
  waiting_->setAlignment(Qt::AlignCenter);

  // The band at the bottom: the title at the left, the buttons at the right.
  auto* band = new QFrame(panel);
  band->setObjectName(QStringLiteral("PanelBotones"));
  band->setFixedHeight(50);
  band->setStyleSheet(QStringLiteral(
      "QFrame#PanelBotones { border-top: 1px solid #5a6e8c;"
      " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #d6e0ef, stop:1 #f4f7fc); }"));
  auto* title = Named<QLabel>(band, "LTitulo", caption);
  QFont titleFont = title->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  title->setFont(titleFont);
  title->setStyleSheet(QStringLiteral("color: #1c3a6e;"));
  bAnterior_ = WizardButton(band, "BAnterior", "&Anterior");
  bSiguiente_ = WizardButton(band, "BSiguiente", "&Siguiente");
  bAyuda_ = WizardButton(band, "BAyuda", "A&yuda");
  bCerrar_ = WizardButton(band, "BCerrar", closeText);
  // No help viewer on this platform.
  bAyuda_->hide();
  auto* bandLayout = new QHBoxLayout(band);
  bandLayout->setContentsMargins(12, 6, 12, 6);
  bandLayout->addWidget(title);
  bandLayout->addStretch();
  bandLayout->addWidget(bAnterior_);
  bandLayout->addWidget(bSiguiente_);
  bandLayout->addWidget(bAyuda_);
  bandLayout->addSpacing(12);
  bandLayout->addWidget(bCerrar_);
  connect(bAnterior_, &QPushButton::clicked, this, &ConverterWizard::BAnteriorClick);
  connect(bSiguiente_, &QPushButton::clicked, this, &ConverterWizard::BSiguienteClick);
  connect(bCerrar_, &QPushButton::clicked, this, &ConverterWizard::BCerrarClick);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(12, 10, 12, 8);
  body->addWidget(notice_);
  body->addWidget(radioGroup_, 1);
  body->addWidget(waiting_, 1);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(1, 1, 1, 1);
  panelLayout->setSpacing(0);
  panelLayout->addLayout(body, 1);
  panelLayout->addWidget(band);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel);
  setFixedSize(client);

  poll_.setInterval(kPollInterval);
  connect(&poll_, &QTimer::timeout, this, [this] { ReadKey(); });
  grace_.setSingleShot(true);
  // When the grace ends, the group is asked to stop. Close follows after kKillAfterTerminate,
  // unless the converter ends first and ConverterDone closes.
  connect(&grace_, &QTimer::timeout, this, [this] {
    converter_.Terminate();
    killAfter_.start(kKillAfterTerminate);
  });
  killAfter_.setSingleShot(true);
  connect(&killAfter_, &QTimer::timeout, this, [this] { Close(); });
  connect(&converter_, &ConverterProcess::Finished, this, [this] { ConverterDone(); });

  // The import offers the exchange tables as they are; the export makes
  // the user choose.
  if (direction_ == exchange::ExchangeDirection::Import) items_.front()->setChecked(true);
  ShowPage();
}

// The grace changes for every wizard, open ones included, since each grace_ start reads it again.
void ConverterWizard::SetExitGrace(std::chrono::milliseconds grace) { ExitGrace() = grace; }

int ConverterWizard::ItemIndex() const { return buttons_->checkedId(); }

// From the start of polling until a close or a return to page 1, one of the three timers is
// running at each stage of the wait.
bool ConverterWizard::Waiting() const { return poll_.isActive() || grace_.isActive() || killAfter_.isActive(); }

void ConverterWizard::showEvent(QShowEvent* event) {
  Form::showEvent(event);
  // The wizard is centred on its screen each time it shows: the screen's centre less the window's
  // own centre gives the position to move to.
  if (const QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
}

void ConverterWizard::ShowPage() {
  radioGroup_->hide();
  notice_->hide();
  waiting_->hide();
  // The text of an earlier wait is cleared, so a return to page 2 does not show it before
  // StartWait sets new text.
  waiting_->clear();
  if (page_ == 1) {
    bAnterior_->hide();
    radioGroup_->show();
    notice_->show();
    bSiguiente_->show();
    // A converter that finished before left the key set: the next one starts
    // from 0. Should the file refuse the write, the converter cannot write it
    // either, and the wait shows it.
    (void)WriteIniConverterState(0);
    UpdateButtons();
  } else {
    bSiguiente_->hide();
    bAnterior_->show();
    // Page 2 holds the state of the wait, so that the band stays at the
    // bottom whatever the item does.
    waiting_->show();
    RunChoice();
  }
}

void ConverterWizard::RunChoice() {
  const int index = ItemIndex();
  if (index < 0) return;
  // The index is recorded before the item acts, so a Cerrar during the wait judges the item that
  // was chosen.
  tag_ = index;
  if (direction_ == exchange::ExchangeDirection::Import && index != 0) exchange::DeleteConverterSubjectList();
  const exchange::ExchangeItem& item = choices_[static_cast<std::size_t>(index)];
  switch (item.Action) {
    case ItemAction::CloseAtOnce: Close(); return;
    case ItemAction::Message:
      platform::UI().ShowMessage(InformationTitle, MessageText(SProcesoFin), platform::MessageIcon::Information,
                                 platform::MessageButtons::Ok);
      Close();
      return;
    case ItemAction::Converter:
      if (RunConverter(item)) {
        StartWait();
        return;
      }
      break;
    case ItemAction::Unavailable: break;
  }
  // Nothing runs: back to the choice.
  page_ = 1;
  // Reached when the converter is not configured or would not start, each after its message, or
  // when the item is unavailable.
  ShowPage();
}

bool ConverterWizard::RunConverter(const exchange::ExchangeItem& item) {
  const std::optional<exchange::ConverterCommand> command = exchange::ConfiguredConverter(item);
  if (!command) {
    platform::UI().ShowMessage(AttentionTitle, FormatMessage(SConversorSinConfigurar, item.Program),
                               platform::MessageIcon::Stop, platform::MessageButtons::Ok);
    return false;
  }
  const std::string_view word = exchange::ConverterCommandWord(direction_);
  // The window's id as 16 upper-case hex digits, zero-padded: an id of 0x3a00007 gives
  // 0000000003A00007.
  const QString handle =
      QStringLiteral("%1").arg(static_cast<qulonglong>(winId()), 16, 16, QLatin1Char('0')).toUpper();
  std::string reason;
  // The converter gets two arguments: the direction's command word, then that handle.
  if (converter_.Start(command->Program, command->Folder,
                       {QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size())), handle}, reason)) {
    return true;
  }
  platform::UI().ShowMessage(AttentionTitle,
                             FormatMessage(SConversorNoInicia, storage::ShownPath(command->Program), reason),
                             platform::MessageIcon::Stop, platform::MessageButtons::Ok);
  return false;
}

void ConverterWizard::StartWait() {
  // A key seen in an earlier wait does not count for this one.
  keySet_ = false;
  waiting_->setText(platform::ToQString(MessageText(SConversorEsperando)));
  poll_.start();
}

void ConverterWizard::ReadKey() {
  ++keyReads_;
  // Zero keeps the wait polling; any other value ends it.
  if (ReadIniConverterState() == 0) return;
  poll_.stop();
  keySet_ = true;
  // The converter has already exited, so there is nothing left to wait for.
  if (!converter_.Running()) {
    Close();
    return;
  }
  // The converter may still be writing its tables: it ends by itself, or
  // after its grace is stopped.
  waiting_->setText(platform::ToQString(MessageText(SConversorCerrando)));
  grace_.start(ExitGrace());
}

void ConverterWizard::ConverterDone() {
  // The key was seen before the exit, during the grace or the kill delay, so the wait is over.
  if (keySet_) {
    Close();
    return;
  }
  // With the poll stopped and no key, the end came from StopConverter's own kill, which needs
  // nothing more.
  if (!poll_.isActive()) return;  // stopped by the wizard itself
  // It may have set the key just before it ended.
  ReadKey();
  // Still polling means no key was found. The poll keeps running, so a key written later still
  // closes the wizard.
  if (poll_.isActive()) waiting_->setText(platform::ToQString(MessageText(SConversorTerminado)));
}

void ConverterWizard::StopConverter() {
  // The timers stop and keySet_ clears before the kill. The Finished that the kill brings then
  // finds no poll and no key in ConverterDone, and it is ignored.
  poll_.stop();
  grace_.stop();
  killAfter_.stop();
  keySet_ = false;
  if (converter_.Running()) converter_.Kill();
}

void ConverterWizard::Close() {
  StopConverter();
  // QDialog::done is called directly because reject() is overridden to reach BCerrarClick, which
  // would call Close again.
  QDialog::done(QDialog::Rejected);
}

void ConverterWizard::UpdateButtons() { bSiguiente_->setEnabled(ItemIndex() >= 0); }

void ConverterWizard::BSiguienteClick() {
  // This acts only from page 1 with an item checked; page 2 runs the choice as it shows.
  if (page_ != 1 || ItemIndex() < 0) return;
  page_ = 2;
  ShowPage();
}

void ConverterWizard::BAnteriorClick() {
  if (page_ != 2) return;
  // The converter and all three timers stop before page 1 resets the key to 0.
  StopConverter();
  page_ = 1;
  ShowPage();
}

void ConverterWizard::BCerrarClick() {
  // The import of what IES 2000's converter wrote goes on when its wait is
  // ended by hand; every other close cancels the import.
  if (direction_ == exchange::ExchangeDirection::Import) {
    // The tag is kept only from page 2 with an item whose KeepsTagOnClose is set. From page 1, or
    // for any other item, tag_ becomes -1, and an export leaves tag_ as it is.
    const bool keep = page_ == 2 && tag_ >= 0 && choices_[static_cast<std::size_t>(tag_)].KeepsTagOnClose;
    if (!keep) tag_ = -1;
  }
  Close();
}

// Esc and a close of the window come through BCerrarClick, so they treat tag_ the way Cerrar does.
void ConverterWizard::reject() { BCerrarClick(); }
