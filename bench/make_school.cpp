// Writes a synthetic school as a data-set file, for benchmarks and for
// trying the program on a school of any size:
//
//   make-school --preset secondary --seed 7 --out FILE.DAT
//   make-school --groups 45 --teachers 90 --rooms 60 --out FILE.DAT
//
// A preset (or, without one, the defaults) is the starting point; every
// other option changes one figure of it. The keys are resolved before the
// file is written, as the data window leaves a data set; there is no
// timetable yet. Prints what was built, one figure per line.
#include <chrono>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/synthetic_school.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/key_resolution.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/data_set_file.h"

namespace {

// An option that sets a whole number of the school.
struct NumberOption {
  std::string_view option;
  // A pointer to the integer member that receives the value, so one loop handles every numeric
  // option.
  int SyntheticSchoolSpec::*field;
};
// This table drives both the usage text and the parsing, so an entry added here is accepted and
// listed with no other change.
constexpr NumberOption kNumbers[] = {
    {"--days", &SyntheticSchoolSpec::DaysPerWeek},     {"--hours", &SyntheticSchoolSpec::HoursPerDay},
    {"--years", &SyntheticSchoolSpec::Years},          {"--groups", &SyntheticSchoolSpec::Groups},
    {"--teachers", &SyntheticSchoolSpec::Teachers},    {"--rooms", &SyntheticSchoolSpec::Rooms},
    {"--subjects", &SyntheticSchoolSpec::Subjects},    {"--group-hours", &SyntheticSchoolSpec::HoursPerGroup},
    {"--flexible", &SyntheticSchoolSpec::FlexibleConnections},
};

// An option that sets a share of the school.
struct ShareOption {
  std::string_view option;
  // Written as given: parsing checks only that the text is a number, not that it lies between 0
  // and 1.
  double SyntheticSchoolSpec::*field;
};
constexpr ShareOption kShares[] = {
    {"--blocks", &SyntheticSchoolSpec::TwoHourBlockShare},
    {"--connected", &SyntheticSchoolSpec::NormalConnectionShare},
    {"--wildcard", &SyntheticSchoolSpec::WildcardTeacherShare},
    {"--prohibited", &SyntheticSchoolSpec::ProhibitionDensity},
    {"--avoided", &SyntheticSchoolSpec::AvoidDensity},
    {"--alternative-rooms", &SyntheticSchoolSpec::AlternativeRoomShare},
    {"--teacher-load", &SyntheticSchoolSpec::TeacherLoadLimit},
    {"--room-load", &SyntheticSchoolSpec::RoomLoadLimit},
};

// Lists presets and option names from the same tables the parser reads. It returns 2 so that main
// can return it as the exit status for a bad command line.
int Usage() {
  std::fprintf(stderr, "usage: make-school [--preset NAME] [--seed N] [OPTION VALUE]... --out FILE.DAT\n  presets:");
  for (std::string_view name : SyntheticPresetNames()) std::fprintf(stderr, " %.*s", int(name.size()), name.data());
  std::fprintf(stderr, "\n  whole numbers:");
  for (const NumberOption& number : kNumbers) {
    std::fprintf(stderr, " %.*s", int(number.option.size()), number.option.data());
  }
  std::fprintf(stderr, "\n  shares from 0 to 1:");
  for (const ShareOption& share : kShares) std::fprintf(stderr, " %.*s", int(share.option.size()), share.option.data());
  std::fprintf(stderr, "\n");
  return 2;
}

bool ParseNumber(const char* text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  // Succeeds only if the text is non-empty and fully consumed: "12" passes, while "12x" and ""
  // fail. An out-of-range value is clamped by strtoll, and the numeric options' range check then
  // rejects it.
  return *text != '\0' && *end == '\0';
}

bool ParseShare(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  // Same whole-text rule for decimals. strtod also accepts exponent forms, so "--blocks 1e-2" sets
  // 0.01.
  return *text != '\0' && *end == '\0';
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  // The preset first, so that the other options change it whatever their order.
  SyntheticSchoolSpec spec;
  // Every argument is checked for --preset before any other option is applied. If several are
  // given, the last wins, because each one replaces the whole spec.
  for (int at = 1; at + 1 < argc; ++at) {
    if (std::string_view(argv[at]) != "--preset") continue;
    const std::optional<SyntheticSchoolSpec> preset = SyntheticPreset(argv[at + 1]);
    if (!preset) {
      std::fprintf(stderr, "make-school: no preset \"%s\"\n", argv[at + 1]);
      return Usage();
    }
    spec = *preset;
  }
  std::string out;
  // Options are read in pairs, so each one must be followed by its value; an odd trailing argument
  // ends in the needs-a-value error.
  for (int at = 1; at < argc; at += 2) {
    const std::string_view option = argv[at];
    if (at + 1 >= argc) {
      std::fprintf(stderr, "make-school: %s needs a value\n", argv[at]);
      return Usage();
    }
    const char* value = argv[at + 1];
    // Already applied in the first pass; here only its value is skipped.
    if (option == "--preset") continue;
    if (option == "--out") {
      // A later --out replaces an earlier one.
      out = value;
      continue;
    }
    long long number = 0;
    if (option == "--seed") {
      // Negative seeds are rejected before the cast to an unsigned type.
      if (!ParseNumber(value, number) || number < 0) {
        std::fprintf(stderr, "make-school: --seed takes a whole number, not \"%s\"\n", value);
        return Usage();
      }
      spec.Seed = static_cast<uint64_t>(number);
      continue;
    }
    // A name is looked up in both tables; known records a match in either, and a name in neither
    // is reported as unknown.
    bool known = false;
    for (const NumberOption& entry : kNumbers) {
      if (option != entry.option) continue;
      known = true;
      // Values outside plus or minus 1,000,000 are rejected, which keeps the narrowing to int
      // below exact.
      if (!ParseNumber(value, number) || number < -1000000 || number > 1000000) {
        std::fprintf(stderr, "make-school: %s takes a whole number, not \"%s\"\n", argv[at], value);
        return Usage();
      }
      spec.*entry.field = static_cast<int>(number);
    }
    for (const ShareOption& entry : kShares) {
      if (option != entry.option) continue;
      known = true;
      double share = 0;
      if (!ParseShare(value, share)) {
        std::fprintf(stderr, "make-school: %s takes a number, not \"%s\"\n", argv[at], value);
        return Usage();
      }
      // Each option overrides the preset and any earlier use of the same option, whatever the
      // order.
      spec.*entry.field = share;
    }
    if (!known) {
      std::fprintf(stderr, "make-school: unknown option %s\n", argv[at]);
      return Usage();
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "make-school: --out FILE.DAT is missing\n");
    return Usage();
  }

  // Messages the model code would show a user are captured instead, so they can be printed to
  // stderr if writing fails.
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  // The model's tables first, so that the time is the generation's own.
  if (Model().AllocateModel() != 1) {
    std::fprintf(stderr, "make-school: out of memory\n");
    return 1;
  }
  // Timing starts after allocation, so generateMs covers generation alone.
  const auto generating = std::chrono::steady_clock::now();
  const SyntheticSchoolSummary school = GenerateSyntheticSchool(spec);
  const double generateMs = MillisecondsSince(generating);
  if (!school.Error.empty()) {
    std::fprintf(stderr, "make-school: %s\n", school.Error.c_str());
    return 1;
  }
  const auto writing = std::chrono::steady_clock::now();
  // Short-circuit: the file is written only if key resolution returns 1. writeMs covers both
  // resolution and writing.
  const bool written = ResolveKeys() == 1 && WriteDataSetFile(out) == 1;
  const double writeMs = MillisecondsSince(writing);
  if (!written) {
    for (const platform::ScriptedUserInterface::Message& message : ui.Messages()) {
      // Captured messages are converted from code page 1252 to UTF-8 for the terminal.
      std::fprintf(stderr, "%s\n", platform::Cp1252ToUtf8(message.text).c_str());
    }
    return 1;
  }
  // Days, hours and the name, group, teacher and room counts come from the model. Lines,
  // connections, wildcards and sessions come from the generator's summary.
  const TimetableModel& model = Model();
  std::printf("days %d\n", model.Parameters.DaysPerWeek);
  std::printf("hours %d\n", model.Parameters.HoursPerDay);
  std::printf("subject names %d\n", model.SubjectNameCount);
  std::printf("groups %d\n", model.GroupCount);
  std::printf("teachers %d\n", model.TeacherCount);
  std::printf("rooms %d\n", model.RoomCount);
  std::printf("subject lines %d\n", school.Lines);
  std::printf("normal connections %d\n", school.NormalConnections);
  std::printf("flexible connections %d\n", school.FlexibleConnections);
  std::printf("wildcard lines %d\n", school.WildcardLines);
  std::printf("sessions %d\n", school.SessionUnits);
  std::printf("generate ms %.1f\n", generateMs);
  std::printf("write ms %.1f\n", writeMs);
  platform::SetUserInterface(nullptr);
  return 0;
}
