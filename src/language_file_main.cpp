// Writes the program's complete Spanish language file (Castellano.IDI): the
// design texts of every form and every message key with its Spanish text.
// Run by the build; the program carries the file and seeds it into
// StartFolder.
//   zedavozi-language-file OUTPUT
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/model/timetable_model.h"
#include "form_catalogue.h"
#include "platform/file_system.h"
#include "shell/application.h"
#include "storage/data_module.h"
#include "storage/settings_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  // The forms are made offscreen, in a folder of their own: nothing of the
  // user's is read or written.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  PrepareEnvironment();
  QApplication app(argc, argv);
  QTemporaryDir start;
  if (!start.isValid()) {
    std::fprintf(stderr, "zedavozi-language-file: no temporary folder\n");
    return 1;
  }
  platform::SetStartFolder(start.path().toStdString());
  TDataMod dataModule;
  SetDefaultSettings();
  if (Model().AllocateModel() != 1) {
    std::fprintf(stderr, "zedavozi-language-file: out of memory\n");
    return 1;
  }
  std::string file;
  std::string problem;
  if (!ComposeLanguageFile(AllForms(), file, problem)) {
    std::fprintf(stderr, "zedavozi-language-file: %s\n", problem.c_str());
    return 1;
  }
  if (!platform::WriteFileAtomically(argv[1], file)) {
    std::fprintf(stderr, "zedavozi-language-file: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
