#include <QApplication>

#include "dataentry/data_window.h"
#include "dataentry/rules/data_check_services.h"
#include "dataentry/rules/data_window_cycle.h"
#include "exchange/attendance_export_form.h"
#include "exchange/cloud_form.h"
#include "exchange/export_wizard.h"
#include "exchange/import_wizard.h"
#include "exchange/rules/importers.h"
#include "generation/change_window.h"
#include "planning/planning_launchers.h"
#include "planning/preference_editor_form.h"
#include "platform/file_system.h"
#include "reports/cell_layout_dialog.h"
#include "reports/print_command.h"
#include "reports/subject_timetable_dialog.h"
#include "shell/application.h"
#include "shell/hosted_windows.h"
#include "shell/language_editor_dialog.h"
#include "shell/main_form.h"
#include "solution/room_choice_dialog.h"
#include "solution/solution_window.h"
#include "storage/data_module.h"

namespace {

// The data window's table checks, wherever the data are checked; a check
// lays the main window's errors pane out for what it found.
class ApplicationDataEntry : public DataWindowServices {
 public:
  void LayoutErrorsPanel() override {
    if (MainForm) MainForm->LayoutErrorsPanel();
  }
};

}  // namespace

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  PrepareEnvironment();
  QApplication app(argc, argv);
  ApplicationDataEntry dataEntry;
  SetDataEntryServices(&dataEntry);
  InstallChangeWindow();
  // The room a placement asks the user for.
  QtRoomChooser roomChoice;
  SetRoomChooser(&roomChoice);
  // The workspaces the shell hosts, made from the rooms above it.
  SetDataWorkspaceFactory([](QWidget* owner) { return new TMarcoDatos(owner); },
                          [] { return DataWindowCycle::LayOutTables(*DataMod); });
  SetSolutionWorkspaceFactory([](QWidget* owner) { return new TMarcoSoluc(owner); });
  // "&Imprimir" of the main window and of the solution windows, and their
  // cell layout editor.
  report::InstallPrintCommand();
  InstallCellLayoutCommand();
  InstallSubjectTimetableCommand();
  // The add dialogs of the data window and the template editor.
  InstallPlanningLaunchers();
  // The preference editor beside the data window's grids.
  SetPreferenceEditorFactory([](QWidget* owner) { return new TFormPref(owner); });
  // "Importar horarios" and "&Exportar".
  SetImportWizard([](QWidget* owner) { return TFormAsistenteImportarDatos::Run(owner); });
  SetImporter([](ImporterKind kind) { return exchange::RunImporter(kind); });
  SetWindowLauncher("TFormAsistenteExportar", [](QWidget* owner, int) { MExportarClick(owner); });
  // The cloud copies of the data set and the export to the attendance
  // service.
  SetWindowLauncher("TFormNube",
                    [](QWidget* owner, int tag) { (void)TFormNube::Run(owner, tag, MainForm->FileCommands()); });
  SetWindowLauncher("TFormExportarTemvoControl",
                    [](QWidget* owner, int) { (void)TFormExportarTemvoControl::Run(owner); });
  // The language-text editor.
  SetWindowLauncher("TFormCambioIdioma2", [](QWidget* owner, int) { TFormCambioIdioma2::Run(owner); });
  const int result = RunApplication(app);
  SetRoomChooser(nullptr);
  SetDataEntryServices(nullptr);
  return result;
}
