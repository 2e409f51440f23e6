// The person at the file dialogs of the data-set commands: the files chosen,
// in order (none left: the dialog is cancelled). Every other dialog is the
// main window's own.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "shell/data_set_dialogs.h"

class ScriptedFileChoices : public DataSetDialogs {
 public:
  explicit ScriptedFileChoices(QtDataSetDialogs& screen) : screen_(screen) {}

  std::optional<std::string> ChooseFileToOpen(const FileDialogRequest&) override { return Next(); }
  std::optional<std::string> ChooseFileToSave(const FileDialogRequest&) override { return Next(); }
  ParametersResult ShowGeneralParameters(std::optional<GeneralParametersFields>& fields) override {
    return screen_.ShowGeneralParameters(fields);
  }
  int RunMergeWizard() override { return screen_.RunMergeWizard(); }
  int RunImportWizard() override { return screen_.RunImportWizard(); }
  bool RunImporter(ImporterKind kind) override { return screen_.RunImporter(kind); }
  void ShowSavedStates(DataSetCommands& commands) override { screen_.ShowSavedStates(commands); }

  std::deque<std::string> Files;

 private:
  std::optional<std::string> Next() {
    if (Files.empty()) return std::nullopt;
    std::string file = Files.front();
    Files.pop_front();
    return file;
  }

  QtDataSetDialogs& screen_;
};
