#include "bench/data_check_command.h"

#include <cstdio>

#include "bench/command_messages.h"
#include "dataentry/rules/data_check_services.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/data_checks.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "platform/code_page.h"
#include "platform/user_interface.h"
#include "storage/data_set_file.h"

int CheckDataSet(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) {
    std::fprintf(stderr, "--check takes one data-set file\n");
    return 2;
  }
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  TimetableModel& m = Model();
  if (!AllocateModelOrReport()) return 3;
  if (!ReadDataSetFile(arguments[0])) {
    ReportMessages(ui);
    return 3;
  }
  // The data set as read: its keys are resolved afresh on the way.
  m.KeysPending = true;
  static_cast<void>(CheckAllData());

  const auto* headless = dynamic_cast<const HeadlessDataEntry*>(&DataEntry());
  if (!headless) {
    std::fprintf(stderr, "no error list to print\n");
    return 3;
  }
  const auto print = [](const DataErrorRow& row) {
    std::printf("%s\t%d\t%d\t%s\n", row.TableWord.c_str(), row.Linea + 1, row.Item,
                platform::Cp1252ToUtf8(row.Text).c_str());
  };
  int errors = 0;
  for (const DataErrorRow& row : headless->Rows()) {
    if (row.Linea < 0) continue;
    ++errors;
    print(row);
  }

  // Messages shown on the way (a failed key resolution says why).
  ReportMessages(ui);
  ui.Clear();

  // The warnings, as a run's check finds them when the user answers " ¿
  // HACER COMPROBACIONES ? " with yes: the rows of the list's section after
  // its header "ADVERTENCIAS".
  ui.SetDefaultAnswer(platform::MessageAnswer::Yes);
  m.WarningChecksWanted = true;
  m.KeysPending = true;
  static_cast<void>(OrderLinesByDifficulty());
  int warnings = 0;
  bool inWarnings = false;
  for (const DataErrorRow& row : headless->Rows()) {
    if (row.Linea < 0) {
      inWarnings = inWarnings || row.Text == MessageText(SADVERTENCIAS);
      continue;
    }
    if (!inWarnings) continue;
    ++warnings;
    print(row);
  }
  // What was said on the way, but the question answered.
  for (const platform::ScriptedUserInterface::Message& message : ui.Messages()) {
    if (message.icon != platform::MessageIcon::Question) {
      std::fprintf(stderr, "%s\n", platform::Cp1252ToUtf8(message.text).c_str());
    }
  }
  std::printf("errors %d\nwarnings %d\n", errors, warnings);
  platform::SetUserInterface(nullptr);
  return errors != 0 ? 1 : warnings != 0 ? 4 : 0;
}
