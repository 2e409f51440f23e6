// The main window's start-up, activation, exit prompt, shut-down and the
// automatic copy's tick.
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontComboBox>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/user_interface.h"
#include "shell/main_form.h"
#include "storage/data_set_file.h"
#include "storage/language_files.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"
#include "storage/work_tables.h"
#include "widgets/form_translation.h"
#include "widgets/typed_text.h"

namespace {

const MessageKey SArchivActModif("SArchivActModif", "Archivo actual (%s) ha sido modificado. \xBFSalvar?");
const MessageKey SIdiomaGrande("SIdiomaGrande",
                               "El archivo de idioma %s mide m\xE1s de %d MB y no se ha le\xED" "do: se muestran los "
                               "textos propios del programa.");

}  // namespace

std::unique_ptr<TMainForm> TMainForm::Start() {
  auto window = std::make_unique<TMainForm>();
  window->FormCreate();
  (void)window->CreateModel();  // the caller looks at ModelAllocated()
  return window;
}

void TMainForm::FormCreate() {
  started_ = true;
  // 1. Hints reach the status bar through event(). 2. StartFolder was
  // settled by the application. 3-4. MainFont and the layouts' fonts are
  // described by the settings and made where they are drawn.
  // 5-6. The program-wide settings, or their defaults.
  (void)LoadSettings(SettingsMode::ProgramWide);
  ProgramSettings& settings = Settings();
  if (settings.LanguageName[0] == 0) SetField(settings.LanguageName, DefaultLanguageName);
  // 7. The language file need not exist: lookups then give their defaults,
  // as they do, said once, when the file is too large to be one.
  OpenLanguageFile();
  if (const platform::LoadedIniFile* language = LanguageFile(); language && language->TooLarge()) {
    platform::UI().ShowMessage(AttentionTitle,
                               FormatMessage(SIdiomaGrande, ShownFileName(language->Path()),
                                             static_cast<int>(platform::MostIniFileBytes >> 20)),
                               platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
  }
  // 8. With no data set open this shows the recent files and empties
  // LastDataFolder.
  UpdateRecentFiles();
  // 9. The solution and side panels start collapsed.
  splitHor_->setSizes({height(), kCollapsedPanel});
  splitVert_->setSizes({width(), kCollapsedPanel});
  // 10-11. The menu's check mark, Sincro, and the tool bar's font boxes,
  // which show the font without choosing it.
  UpdateActions();
  cbSincro_->setChecked(settings.SyncEnabled != 0);
  {
    const QSignalBlocker fonts(fontBox_);
    const QSignalBlocker sizes(sizeBox_);
    fontBox_->setCurrentFont(QFont(QString::fromStdString(platform::Cp1252ToUtf8(settings.MainFont.FaceName))));
    sizeBox_->setCurrentText(QString::number(settings.MainFont.Size));
  }
  // 12. Every working table empty; a failure has said what failed.
  (void)ResetWorkTables();
  // 13. The automatic copy looks at its clock once a second.
  autosave_ = std::make_unique<AutosaveClock>();
  autosave_->BeforeCopy = [this] { CommitPendingEdits(); };
  idleTimer_ = new QTimer(this);
  idleTimer_->setInterval(1000);
  connect(idleTimer_, &QTimer::timeout, this, &TMainForm::ApplicationIdle);
  idleTimer_->start();
  // 14. There is no help file viewer on this platform.
}

bool TMainForm::CreateModel() {
  SolutionSlotOpen.fill(0);
  modelAllocated_ = Model().AllocateModel() == 1;
  if (!modelAllocated_) return false;
  Model().DataModified = false;
  UnsavedEdits = false;
  WindowEventsEnabled = true;
  Model().KeysPending = true;
  CurrentSession = -1;
  GenerationWizardOpen = 0;
  return true;
}

void TMainForm::FormActivate() {
  TranslateForm(*this);
  ReloadSharedTitles();
  ReloadDayNames();
  UpdateMainCaption();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (DataFileName.empty()) {
    event->accept();
    return;
  }
  // What the windows hold typed counts as a change; a data set as it was
  // opened or last saved is closed without a question.
  CommitPendingEdits();
  if (!UnsavedEdits && !Model().DataModified) {
    event->accept();
    return;
  }
  const std::string question = FormatMessage(SArchivActModif, ShownFileName(DataFileName));
  switch (platform::UI().ShowMessage(WarningTitle, question, platform::MessageIcon::Question,
                                     platform::MessageButtons::YesNoCancel)) {
    case platform::MessageAnswer::Yes:
      // Closing after a refused or failed save would lose the data set.
      if (WriteDataFile(DataFilePath) == 1) event->accept();
      else event->ignore();
      break;
    case platform::MessageAnswer::No: event->accept(); break;
    default: event->ignore(); break;
  }
}

void TMainForm::FormDestroy() {
  started_ = false;
  if (idleTimer_) idleTimer_->stop();
  autosave_.reset();
  // A settings file that cannot be written is named, with the reason.
  (void)SaveSettings(SettingsMode::ProgramWide);
  Model().FreeModel();
  modelAllocated_ = false;
  SetLanguageFile("");
}

void TMainForm::ApplicationIdle() {
  if (autosave_) (void)autosave_->Tick(LiveForm(QStringLiteral("FormGenerar")) != nullptr);
}
