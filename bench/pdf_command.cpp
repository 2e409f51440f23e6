/*
 * Writes a data set's current timetables to a PDF without a screen, for the command line. It reads
 * an input path, an output path and an optional view, and maps the view to a print kind. It then
 * starts an offscreen Qt application with a scripted user interface, reads the data set and resets
 * the cell layouts to their defaults for its week. The report document is built by the combined
 * print or the one-per-entity print, rendered to PDF bytes and written atomically. Counts and
 * timings go to stdout; usage errors return 2, other failures 1.
 */
#include "bench/pdf_command.h"

#include <QGuiApplication>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/command_messages.h"
#include "engine/model/timetable_model.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "reports/combined_timetables_print.h"
#include "reports/entity_timetables_print.h"
#include "reports/report_fonts.h"
#include "reports/report_renderer.h"
#include "storage/data_set_file.h"
#include "solution/rules/entity_rows.h"
#include "storage/settings_file.h"

namespace {

// Elapsed whole milliseconds on the steady clock, so the timings are not affected by changes to
// the wall-clock time.
long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Shows whatever the scripted interface has collected first, then the reason on stderr, and gives
// exit status 1.
int Fail(const platform::ScriptedUserInterface& ui, const char* what) {
  ReportMessages(ui);
  std::fprintf(stderr, "%s\n", what);
  return 1;
}

}  // namespace

// The first two words that are not options become input and output. A third word clears the input,
// so the usage message is printed. A trailing "--view" with no value is taken as an ordinary word.
int WriteTimetablesPdf(const std::vector<std::string>& arguments) {
  std::string input, output, view = "teachers";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--view" && i + 1 < arguments.size()) {
      view = arguments[++i];
    } else if (input.empty()) {
      input = arguments[i];
    } else if (output.empty()) {
      output = arguments[i];
    } else {
      input.clear();
      break;
    }
  }
  struct View {
    const char* name;
    int16_t kind;
  };
  static constexpr View kViews[] = {
      {"teachers", report::PrintTeachers},        {"groups", report::PrintGroups},
      {"rooms", report::PrintRooms},              {"all-teachers", report::PrintAllTeachers},
      {"all-groups", report::PrintAllGroups},     {"all-rooms", report::PrintAllRooms},
  };
  // An unknown view name leaves the kind at 0, which the check below treats as a usage error.
  int16_t kind = 0;
  for (const View& v : kViews) {
    if (view == v.name) kind = v.kind;
  }
  if (input.empty() || output.empty() || kind == 0) {
    std::fprintf(stderr, "--pdf takes FILE.DAT OUT.pdf [--view teachers|groups|rooms|all-teachers|all-groups|all-rooms]\n");
    return 2;
  }

  // The timetables never take the place of the data set they come from.
  if (platform::SameFile(input, output)) {
    std::fprintf(stderr, "--pdf: %s is the data set itself; the PDF needs a file of its own\n", output.c_str());
    return 2;
  }

  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt keeps references to argc and argv for the life of the application object, so they are
  // locals that outlive it.
  int argc = 1;
  char name[] = "zedavozi-bench";
  char* argv[] = {name, nullptr};
  QGuiApplication application(argc, argv);

  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  // The model is allocated only if it has not been allocated already.
  if (!Model().Allocated() && !Model().AllocateModel()) return Fail(ui, "out of memory");
  SetDefaultSettings();
  const auto start = std::chrono::steady_clock::now();
  if (!ReadDataSetFile(input)) return Fail(ui, "the data set could not be read");
  const long long loadMs = MillisecondsSince(start);
  // The default layouts, for the week of the data set just read.
  for (int i = 0; i < CellLayoutCount; ++i) {
    DefaultCellConfig(i, WholeLayout);
    SmallCellModel(i);
  }

  // One timetable per entity, or every entity in one table, in the order
  // of the table as a new solution window lists them.
  const report::PrintSelection selection = report::SelectionFromLayout(
      CellLayouts[kind >= report::PrintAllTeachers ? report::CombinedLayoutOfPrintKind(kind)
                                                   : report::SingleLayoutOfPrintKind(kind)]
          .Layout);
  const EntityTable table = report::TableOfPrintKind(kind);
  std::size_t entities = 0;
  const auto building = std::chrono::steady_clock::now();
  report::ReportDocument document;
  // This test treats every kind from PrintAllTeachers upward as a combined print, one table for
  // all entities. The lower kinds give one timetable per entity.
  if (kind >= report::PrintAllTeachers) {
    report::CombinedTimetablesPrint print;
    print.PrintKind = kind;
    print.Layout = &CellLayouts[report::CombinedLayoutOfPrintKind(kind)];
    print.Rows = EntityRowsInModelOrder(table);
    // The count of timetables printed later is the number of rows, or of entities, handed to the
    // print.
    entities = print.Rows.size();
    document = report::MakeCombinedTimetables(print, selection);
  } else {
    report::EntityTimetablePrint print;
    print.PrintKind = kind;
    print.Layout = &CellLayouts[report::SingleLayoutOfPrintKind(kind)];
    print.Entities = report::EntitiesInTableOrder(table);
    entities = print.Entities.size();
    document = report::MakeEntityTimetables(print, selection);
  }
  const long long buildMs = MillisecondsSince(building);
  const auto writing = std::chrono::steady_clock::now();
  const QByteArray bytes = report::PdfBytes(document);
  // An empty byte array means there was nothing to render; no file is written in that case.
  if (bytes.isEmpty()) return Fail(ui, "no timetable to print");
  if (!platform::WriteFileAtomically(output, std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
    // errno is read straight after the failed write, before any other call can change it.
    const std::string why = "the PDF could not be written: " + platform::FileErrorText(errno);
    return Fail(ui, why.c_str());
  }
  const long long writeMs = MillisecondsSince(writing);

  std::size_t items = 0;
  for (const report::ReportPage& page : document.Pages) items += page.Items.size();
  std::printf("timetables %zu\n", entities);
  std::printf("pages %zu\n", document.Pages.size());
  std::printf("items %zu\n", items);
  std::printf("pdf bytes %lld\n", static_cast<long long>(bytes.size()));
  std::printf("load ms %lld\n", loadMs);
  std::printf("layout ms %lld\n", buildMs);
  std::printf("render ms %lld\n", writeMs);
  // The PDF time is the sum of layout and rendering; loading the data set is left out.
  std::printf("pdf ms %lld\n", buildMs + writeMs);
  platform::SetUserInterface(nullptr);
  return 0;
}
