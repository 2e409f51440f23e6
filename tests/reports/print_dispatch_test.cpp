// The print command's choice of report, the question of the entity tabs,
// and the paper dialog's effect on the page of a list report.
#include "reports/rules/print_dispatch.h"

#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <gtest/gtest.h>

#include "platform/user_interface.h"
#include "reports/report_renderer.h"
#include "reports/rules/list_report_paper.h"

namespace report {
namespace {

// What the user looks at: the data workspace on a tab, or a solution
// window on a tab (and its page of other reports).
PrintContext Data(std::string_view tab, bool errorGridFocused = false) {
  PrintContext context;
  context.DataPanelVisible = true;
  context.ErrorGridFocused = errorGridFocused;
  context.DataTab = tab;
  return context;
}

PrintContext Solution(std::string_view tab, std::string_view otherReports = "") {
  PrintContext context;
  context.SolutionPanelVisible = true;
  context.SolutionTab = tab;
  context.OtherReportsTab = otherReports;
  return context;
}

PrintContext WithIncidents(PrintContext context) {
  context.IncidentsActive = true;
  return context;
}

TEST(PrintDispatch, WhatTheUserLooksAtChoosesTheReport) {
  PrintContext both = Data("TabComent");
  both.SolutionPanelVisible = true;
  both.SolutionTab = "TabProfe";
  PrintContext errorsUnderSolution = Solution("TabProfes");
  errorsUnderSolution.ErrorGridFocused = true;
  struct Case {
    PrintContext context;
    ReportKind report;
    bool ask = false;
    bool refresh = false;
  };
  const Case cases[] = {
      // The incidents window wins whatever workspace is shown.
      {WithIncidents(Data("TabConex", true)), ReportKind::IncidentList, false, true},
      {WithIncidents(Solution("TabProfe")), ReportKind::IncidentList, false, true},
      // The focused error grid wins over the data tab.
      {Data("TabAsig", true), ReportKind::ErrorList, false, true},
      {Data("TabConex"), ReportKind::ConnectionReport},
      {Data("TabNomAsg"), ReportKind::TableList},
      {Data("TabAsigProf"), ReportKind::TableList},
      {Data("TabProfes"), ReportKind::TableList, true},
      {Data("TabAulas"), ReportKind::TableList, true},
      {Data("TabResPref"), ReportKind::PreferenceSummary},
      {Data("TabPGA"), ReportKind::CrossTable},
      {Data("TabDepart"), ReportKind::None},
      // With the data panel visible an open solution window is not considered.
      {both, ReportKind::None},
      {Solution("TabProfe"), ReportKind::EntityTimetables},
      {Solution("TabGrupo"), ReportKind::EntityTimetables},
      {Solution("TabAula"), ReportKind::EntityTimetables},
      {Solution("TabGrupos"), ReportKind::CombinedTimetables},
      {Solution("TabColocadas"), ReportKind::SessionList},
      {Solution("TabOtros", "TabNoAlter"), ReportKind::SessionList},
      {Solution("TabOtros", "TabProfDisp"), ReportKind::SolutionInfoList},
      {Solution("TabComent"), ReportKind::None},
      // The error grid belongs to the data workspace.
      {errorsUnderSolution, ReportKind::CombinedTimetables},
      {PrintContext{}, ReportKind::None},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const PrintChoice choice = ChoosePrintReport(cases[i].context);
    EXPECT_EQ(choice.Report, cases[i].report) << "case " << i;
    EXPECT_EQ(choice.AskSubjectList, cases[i].ask) << "case " << i;
    EXPECT_EQ(choice.RefreshPreferences, cases[i].refresh) << "case " << i;
  }
}

TEST(PrintDispatch, TheEntityTabsAskWhetherToListTheSubjects) {
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  ui.QueueAnswer(platform::MessageAnswer::Yes);
  ui.QueueAnswer(platform::MessageAnswer::No);
  EXPECT_EQ(ChooseStructureOrList(), ReportKind::StructureReport);
  EXPECT_EQ(ChooseStructureOrList(), ReportKind::TableList);
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_EQ(ui.Messages()[0].text, "\xBFIncluir lista de asignaturas?");
  EXPECT_EQ(ui.Messages()[0].buttons, platform::MessageButtons::YesNo);
  EXPECT_EQ(ui.Messages()[0].icon, platform::MessageIcon::Question);
  platform::SetUserInterface(nullptr);
}

TEST(PaperDialog, ItsItemsSetTheListReportsPage) {
  struct Case {
    bool accepted;
    PaperDialogItems items;
    int tag;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
    double width, height;  // millimetres of the page as printed
  };
  const Case cases[] = {
      {true, {0, 0}, 1, QPageSize::A4, QPageLayout::Portrait, 210, 297},
      {true, {1, 0}, 1, QPageSize::A3, QPageLayout::Portrait, 297, 420},
      {true, {0, 1}, 1, QPageSize::A4, QPageLayout::Landscape, 297, 210},
      {true, {1, 1}, 1, QPageSize::A3, QPageLayout::Landscape, 420, 297},
      // Cancel sets the page all the same; only the Tag tells.
      {false, {1, 1}, 0, QPageSize::A3, QPageLayout::Landscape, 420, 297},
  };
  for (const Case& c : cases) {
    const ListReportPaper paper = ApplyPaperDialog(c.accepted, c.items);
    EXPECT_EQ(paper.Tag, c.tag);
    EXPECT_EQ(paper.PaperCode, c.items.Paper == 1 ? PaperCodeA3 : PaperCodeA4);
    const QPageLayout layout = PageLayoutOf(ListReportPageSetup(paper));
    EXPECT_EQ(layout.pageSize().id(), c.size);
    EXPECT_EQ(layout.orientation(), c.orientation);
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    EXPECT_NEAR(full.width(), c.width, 0.5);
    EXPECT_NEAR(full.height(), c.height, 0.5);
  }
}

TEST(PaperDialog, ATimetablesCustomPaperPrintsOnTheSheetItNames) {
  PageSetup setup;
  setup.PaperWidth = 320;  // "Pliego" turned to landscape
  setup.PaperHeight = 200;
  const QPageLayout layout = PageLayoutOf(setup);
  EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
  EXPECT_NEAR(layout.fullRect(QPageLayout::Millimeter).width(), 320, 0.5);
  EXPECT_NEAR(layout.fullRect(QPageLayout::Millimeter).height(), 200, 0.5);
  EXPECT_EQ(layout.margins(), QMarginsF(0, 0, 0, 0)) << "the report draws its own margins";
}

}  // namespace
}  // namespace report
