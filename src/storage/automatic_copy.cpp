#include "storage/automatic_copy.h"

#include <ctime>
#include <string_view>

#include "engine/model/timetable_model.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "storage/data_set_file.h"
#include "storage/settings_file.h"

std::string AutomaticCopyPath() {
  std::string name = platform::Cp1252ToUtf8(Settings().BackupFileName);
  if (!platform::IsPlainFileName(name)) name = "RESPALDO";
  return platform::ResolveFileName(platform::StartFolder(), name + ".DAT");
}

int WriteAutomaticCopy() { return WriteDataSetFile(AutomaticCopyPath()); }

AutosaveClock::AutosaveClock(SecondsSource now) : now_(std::move(now)) {
  LastTickSecond = LastCopyTime = now_();
}

std::int64_t AutosaveClock::CalendarSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

AutosaveClock::TickResult AutosaveClock::Tick(bool generationWindowOpen) {
  const std::int64_t now = now_();
  if (now == LastTickSecond) return TickResult::SameSecond;
  LastTickSecond = now;
  if (!Model().DataLoaded) return TickResult::NoDataSet;
  if (!(static_cast<double>(now - LastCopyTime) > Settings().AutosaveMinutes * 60)) return TickResult::NotDue;
  // Also when no copy follows, so the next attempt comes a whole interval later.
  LastCopyTime = now;
  if (generationWindowOpen) return TickResult::Postponed;
  if (BeforeCopy) BeforeCopy();
  return WriteAutomaticCopy() == 1 ? TickResult::Copied : TickResult::Failed;
}
