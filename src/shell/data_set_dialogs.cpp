/*
 * Puts the data-set commands' dialog requests on the screen, each owned by the window given at
 * construction. File requests become FileDialog objects, built by MakeFileDialog and shown at
 * once. The other dialogs go through functions bound from outside, and each gives a fixed answer
 * while nothing is bound. Saved states are shown by TFormEstados, which hands each chosen path
 * back to the commands.
 */
#include "shell/data_set_dialogs.h"

#include "platform/qt/qt_text.h"
#include "shell/hosted_windows.h"
#include "shell/saved_states_form.h"
#include "widgets/form_base.h"

QtDataSetDialogs::QtDataSetDialogs(QWidget* owner) : owner_(owner) {}

std::unique_ptr<FileDialog> QtDataSetDialogs::MakeFileDialog(QWidget* owner, const FileDialogRequest& request,
                                                              FileDialog::Purpose purpose) {
  const bool save = purpose == FileDialog::Purpose::Save;
  FileDialog::Options options;
  options.Kind = purpose;
  // The system's dialogs were titled so when the program gave no title.
  options.Title = save ? QStringLiteral("Guardar como") : QStringLiteral("Abrir");
  options.Folder = request.Folder;
  options.FileName = request.FileName;
  // Only the filter text needs converting to a Qt string; the other request fields are copied over
  // as they are.
  options.FilterText = platform::ToQString(request.FilterText);
  options.Pattern = request.Pattern;
  options.DefaultExtension = request.DefaultExtension;
  options.Completed = request.Completed;
  return std::make_unique<FileDialog>(owner, std::move(options));
}

std::optional<std::string> QtDataSetDialogs::ChooseFileToOpen(const FileDialogRequest& request) {
  return MakeFileDialog(owner_, request, FileDialog::Purpose::Open)->Ask();
}

std::optional<std::string> QtDataSetDialogs::ChooseFileToSave(const FileDialogRequest& request) {
  return MakeFileDialog(owner_, request, FileDialog::Purpose::Save)->Ask();
}

ParametersResult QtDataSetDialogs::ShowGeneralParameters(std::optional<GeneralParametersFields>& fields) {
  // With nothing bound, the parameters count as cancelled and `fields` is left untouched.
  return GeneralParametersDialog ? GeneralParametersDialog(owner_, fields) : ParametersResult::Cancelled;
}

int QtDataSetDialogs::RunMergeWizard() { return MergeWizard ? MergeWizard(owner_) : 0; }

// ImportWizardOf() is called twice, once to test for a bound wizard and once to run it; unbound
// gives -1.
int QtDataSetDialogs::RunImportWizard() { return ImportWizardOf() ? ImportWizardOf()(owner_) : -1; }

bool QtDataSetDialogs::RunImporter(ImporterKind kind) { return ImporterOf() && ImporterOf()(kind); }

void QtDataSetDialogs::ShowSavedStates(DataSetCommands& commands) {
  // The callback holds `commands` by reference and restores each state path the form passes to it.
  TFormEstados::Run(owner_, [&commands](const std::string& statePath) { commands.RestoreSavedState(statePath); });
}
