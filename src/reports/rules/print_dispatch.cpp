/*
 * Decides which report the Print command produces from the panel and tab that are showing.
 * ChoosePrintReport checks incidents first, then the data panel, then the solution panel. It looks
 * up the active tab's name in one of three tables, and a tab missing from its table yields a
 * default PrintChoice. ChooseStructureOrList asks the user whether a table list should become a
 * structure report.
 */
#include "reports/rules/print_dispatch.h"

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/user_interface.h"

namespace report {

namespace {

const MessageKey SIncluirListAsig("SIncluirListAsig", "\xBFIncluir lista de asignaturas?");

// AskSubjectList is true only for the data panel's teacher, group and room tabs. It travels as the
// choice's second member.
struct TabReport {
  std::string_view Tab;
  ReportKind Report;
  bool AskSubjectList = false;
};

constexpr TabReport kDataTabs[] = {
    {"TabConex", ReportKind::ConnectionReport},
    {"TabNomAsg", ReportKind::TableList},
    {"TabAsig", ReportKind::TableList},
    {"TabAsigProf", ReportKind::TableList},
    {"TabProfes", ReportKind::TableList, true},
    {"TabGrupos", ReportKind::TableList, true},
    {"TabAulas", ReportKind::TableList, true},
    {"TabResPref", ReportKind::PreferenceSummary},
    {"TabPGA", ReportKind::CrossTable},
};

constexpr TabReport kSolutionTabs[] = {
    {"TabProfe", ReportKind::EntityTimetables},    {"TabGrupo", ReportKind::EntityTimetables},
    {"TabAula", ReportKind::EntityTimetables},     {"TabProfes", ReportKind::CombinedTimetables},
    {"TabGrupos", ReportKind::CombinedTimetables}, {"TabAulas", ReportKind::CombinedTimetables},
    {"TabSinColocar", ReportKind::SessionList},    {"TabColocadas", ReportKind::SessionList},
};

constexpr TabReport kOtherReportTabs[] = {
    {"TabFijas", ReportKind::SessionList},          {"TabMarcadas", ReportKind::SessionList},
    {"TabLibres", ReportKind::SessionList},         {"TabNoProhib", ReportKind::SessionList},
    {"TabNoPrefer", ReportKind::SessionList},       {"TabNoAlter", ReportKind::SessionList},
    {"TabInfHorProf", ReportKind::SolutionInfoList}, {"TabProfDisp", ReportKind::SolutionInfoList},
    {"TabAulasDisp", ReportKind::SolutionInfoList},
};

// The search compares tab names exactly, in table order. The third member is false for every tab
// choice, and only the incident and error choices set it true.
template <std::size_t N>
PrintChoice FindTab(const TabReport (&table)[N], std::string_view tab) {
  for (const TabReport& entry : table) {
    if (entry.Tab == tab) return {entry.Report, entry.AskSubjectList, false};
  }
  return {};
}

}  // namespace

PrintChoice ChoosePrintReport(const PrintContext& context) {
  // Incidents take precedence over every panel.
  if (context.IncidentsActive) return {ReportKind::IncidentList, false, true};
  // The data panel decides first: a solution window that also exists is
  // not considered while the data workspace is the active one.
  if (context.DataPanelVisible) {
    if (context.ErrorGridFocused) return {ReportKind::ErrorList, false, true};
    return FindTab(kDataTabs, context.DataTab);
  }
  if (context.SolutionPanelVisible) {
    // "TabOtros" defers to its inner tab. The solution tabs "TabProfes", "TabGrupos" and
    // "TabAulas" share names with data tabs but map to CombinedTimetables, because each panel has
    // its own table.
    if (context.SolutionTab == "TabOtros") return FindTab(kOtherReportTabs, context.OtherReportsTab);
    return FindTab(kSolutionTabs, context.SolutionTab);
  }
  return {};
}

ReportKind ChooseStructureOrList() {
  const platform::MessageAnswer answer = platform::UI().ShowMessage(
      AttentionTitle, MessageText(SIncluirListAsig), platform::MessageIcon::Question, platform::MessageButtons::YesNo);
  // Only Yes gives StructureReport. Any other answer falls back to TableList.
  return answer == platform::MessageAnswer::Yes ? ReportKind::StructureReport : ReportKind::TableList;
}

// A choice is printable exactly when its Report is not None.
bool ChoicePrintable(const PrintChoice& choice) { return choice.Report != ReportKind::None; }

}  // namespace report
