#include "shell/data_set_dialogs.h"

#include <QDir>
#include <QFile>

#include "platform/qt/qt_text.h"
#include "shell/hosted_windows.h"
#include "shell/saved_states_form.h"
#include "widgets/form_base.h"
#include "widgets/program_locale.h"

namespace {

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::optional<std::string> ShowFileDialog(QFileDialog& dialog) {
  if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

}  // namespace

QtDataSetDialogs::QtDataSetDialogs(QWidget* owner) : owner_(owner) {}

std::unique_ptr<QFileDialog> QtDataSetDialogs::MakeFileDialog(QWidget* owner, const FileDialogRequest& request,
                                                               QFileDialog::AcceptMode mode) {
  auto dialog = std::make_unique<QFileDialog>(owner);
  // Qt's own dialog, in Spanish: the one of the desktop may match patterns
  // by case.
  SpeakProgramLanguage(*dialog);
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.Folder.empty()) dialog->setDirectory(FromPath(request.Folder));
  dialog->setNameFilter(platform::ToQString(request.FilterText) + QStringLiteral(" (") + FromPath(request.Pattern) +
                        QLatin1Char(')'));
  // Data sets from Windows are named in any case: "*.dat" finds "ESCUELA.DAT".
  dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
  if (!request.DefaultExtension.empty()) dialog->setDefaultSuffix(QString::fromStdString(request.DefaultExtension));
  if (!request.FileName.empty()) dialog->selectFile(FromPath(request.FileName));
  dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Buscar en:"));
  dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Nombre:"));
  dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
  dialog->setLabelText(QFileDialog::Accept,
                       mode == QFileDialog::AcceptSave ? QStringLiteral("&Guardar") : QStringLiteral("&Abrir"));
  dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
  return dialog;
}

std::optional<std::string> QtDataSetDialogs::ChooseFileToOpen(const FileDialogRequest& request) {
  return ShowFileDialog(*MakeFileDialog(owner_, request, QFileDialog::AcceptOpen));
}

std::optional<std::string> QtDataSetDialogs::ChooseFileToSave(const FileDialogRequest& request) {
  return ShowFileDialog(*MakeFileDialog(owner_, request, QFileDialog::AcceptSave));
}

ParametersResult QtDataSetDialogs::ShowGeneralParameters(std::optional<GeneralParametersFields>& fields) {
  return GeneralParametersDialog ? GeneralParametersDialog(owner_, fields) : ParametersResult::Cancelled;
}

int QtDataSetDialogs::RunMergeWizard() { return MergeWizard ? MergeWizard(owner_) : 0; }

int QtDataSetDialogs::RunImportWizard() { return ImportWizardOf() ? ImportWizardOf()(owner_) : -1; }

bool QtDataSetDialogs::RunImporter(ImporterKind kind) { return ImporterOf() && ImporterOf()(kind); }

void QtDataSetDialogs::ShowSavedStates(DataSetCommands& commands) {
  TFormEstados::Run(owner_, [&commands](const std::string& statePath) { commands.RestoreSavedState(statePath); });
}
