// The list reports of the data window over a data set of 10,000 subject
// lines (bench/ten_thousand_lines.h), in the main window, offscreen: the
// subject-lines list as the print command builds it from the data window's
// table and grid, on A4 portrait, timed from the table to its pages and from
// the pages to the PDF file, with the pages it makes; the teachers with
// their lines (a page each) and the connections with theirs, likewise.
// Fixed seed; each figure the median of three runs.
//   list-report-bench [--pdf FOLDER]   keeps the PDF files there
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/ten_thousand_lines.h"
#include "dataentry/data_window.h"
#include "dataentry/rules/data_check_services.h"
#include "engine/preparation/key_resolution.h"
#include "platform/file_system.h"
#include "reports/list_reports_print.h"
#include "reports/report_fonts.h"
#include "reports/report_renderer.h"
#include "reports/rules/data_list_reports.h"
#include "reports/rules/structure_reports.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "storage/work_tables.h"

namespace {

struct Timing {
  double Build = 0;  // from the source to the pages
  double Write = 0;  // from the pages to the file
  int Pages = 0;
  bool Written = false;
};

// Builds the report three times (made afresh by `make`) and writes it.
Timing Time(const std::function<std::unique_ptr<report::ListReport>()>& make, const std::string& pdf) {
  std::vector<double> builds, writes;
  Timing timing;
  for (int run = 0; run < 3; ++run) {
    const std::unique_ptr<report::ListReport> form = make();
    report::ReportDocument document;
    builds.push_back(Milliseconds([&] {
      form->Prepare({});
      document = report::RunListReport(*form);
    }));
    writes.push_back(Milliseconds([&] { timing.Written = report::WritePdf(document, pdf); }));
    timing.Pages = static_cast<int>(document.Pages.size());
  }
  timing.Build = Summarise(builds).median;
  timing.Write = Summarise(writes).median;
  return timing;
}

void Print(const char* what, const Timing& timing) {
  std::printf("  %-34s %8.1f ms built, %8.1f ms written, %8.1f ms in all, %5d pages\n", what, timing.Build,
              timing.Write, timing.Build + timing.Write, timing.Pages);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const char* pdfFolder = argc == 3 && std::strcmp(argv[1], "--pdf") == 0 ? argv[2] : nullptr;
  QApplication app(argc, argv);
  std::string folder = "/tmp/list-report-bench-XXXXXX";
  if (!::mkdtemp(folder.data())) return 1;
  ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  platform::SetStartFolder(folder);
  const std::string out = pdfFolder ? pdfFolder : folder;
  int result = 0;
  {
    TDataMod data;
    DataWindowServices checks;
    SetDataEntryServices(&checks);
    SetDataWorkspaceFactory([](QWidget* owner) { return new TMarcoDatos(owner); });
    std::unique_ptr<TMainForm> main = TMainForm::Start();
    if (!main->ModelAllocated() || !ResetWorkTables()) return 1;
    ten_thousand_lines::BuildDataSet();
    static_cast<void>(ResolveKeys());
    main->ShowDataWorkspace(0);
    QWidget* window = main->MarcoDatos()->Widget();

    const report::ListReportSetting setting = report::CurrentListSetting();
    report::QtTextMeasurer measurer;
    report::TableListJob lines;
    lines.Source = report::TableListSource::SubjectLines;
    lines.Table = &DataMod->TablaAsig;
    lines.Displays = report::GridDisplays(window, DataMod->TablaAsig);
    const Timing list = Time([&] { return std::make_unique<report::TFormListas>(lines, setting, measurer); },
                             out + "/asignaturas.pdf");
    const Timing teachers = Time(
        [&] {
          return std::make_unique<report::TFormEstructPr>(EntityTable::Teachers, DataMod->TablaProf.IndexName(),
                                                          setting, measurer);
        },
        out + "/profesores.pdf");
    const Timing connections = Time([&] { return std::make_unique<report::TFormConexPrint>(setting, measurer); },
                                    out + "/conexiones.pdf");

    std::printf("list reports over %d subject lines (%d teachers, %d connections in use)\n",
                DataMod->TablaAsig.RowCount(), DataMod->TablaProf.RowCount(), DataMod->TablaConex.RowCount());
    Print("subject lines, A4 portrait:", list);
    Print("teachers with their lines:", teachers);
    Print("connections with their lines:", connections);
    if (!list.Written || !teachers.Written || !connections.Written || DataMod->TablaAsig.RowCount() != 10000) {
      std::printf("a report was not written, or lines were lost\n");
      result = 1;
    }
    main.reset();
    SetDataWorkspaceFactory({});
    SetDataEntryServices(nullptr);
  }
  std::filesystem::remove_all(folder);
  return result;
}
