// The dialogs of the data-set commands on the screen: the open and save
// file dialogs, the saved-states dialog, and the dialogs of other areas the
// commands open (general parameters, merge and import wizards, importers),
// which their builders bind here or through hosted_windows.h.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/rules/data_set_commands.h"
#include "widgets/file_dialog.h"

class QWidget;

class QtDataSetDialogs : public DataSetDialogs {
 public:
  // The dialogs are owned by `owner` (the main window) while shown.
  explicit QtDataSetDialogs(QWidget* owner);

  std::optional<std::string> ChooseFileToOpen(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFileToSave(const FileDialogRequest& request) override;
  ParametersResult ShowGeneralParameters(std::optional<GeneralParametersFields>& fields) override;
  int RunMergeWizard() override;
  // The import wizard and importer bound through SetImportWizard and
  // SetImporter (hosted_windows.h).
  int RunImportWizard() override;
  bool RunImporter(ImporterKind kind) override;
  void ShowSavedStates(DataSetCommands& commands) override;

  // The windows of other areas, bound by the code that creates the main
  // window. Until one is bound its command finds nothing to do: the general
  // parameters close as cancelled, nothing is merged.
  // TFormParaGen shown once, filled from `fields` when they are given, and
  // what its fields held when it closed.
  std::function<ParametersResult(QWidget* owner, std::optional<GeneralParametersFields>& fields)>
      GeneralParametersDialog;
  // TFormAsistenteFundirHorarios: its Tag.
  std::function<int(QWidget* owner)> MergeWizard;

  // The file dialog a request opens, not yet shown: it lists the folders
  // and the files whose names match the request's pattern without regard to
  // case.
  static std::unique_ptr<FileDialog> MakeFileDialog(QWidget* owner, const FileDialogRequest& request,
                                                    FileDialog::Purpose purpose);

 private:
  QWidget* owner_;
};
