#include "generation/run_generation.h"

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/data_checks.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/search/generation_run.h"
#include "engine/search/incident_list.h"
#include "generation/generation_form.h"
#include "generation/generation_wizard.h"
#include "generation/incidents_dialog.h"
#include "platform/user_interface.h"
#include "storage/incident_table.h"

namespace {

GenerationHooks builtInHooks;
GenerationHooks* installedHooks = nullptr;

}  // namespace

GenerationHooks& RunGenerationHooks() { return installedHooks ? *installedHooks : builtInHooks; }

void SetGenerationHooks(GenerationHooks* hooks) { installedHooks = hooks; }

int GenerationHooks::CheckData() { return CheckEveryTable(); }

void RunGeneration(std::string_view mode) {
  GenerationHooks& hooks = RunGenerationHooks();
  // A run started while one is on the stack would run inside it.
  if (FormGenerar) return;
  hooks.CommitDataWindow();
  if (Model().SubjectLineCount <= 0) {
    platform::UI().ShowMessage(AttentionTitle, MessageText(SNoHayAsig), platform::MessageIcon::Stop,
                               platform::MessageButtons::Ok);
    return;
  }
  if (hooks.CheckData() != 0) {
    // The error list shows the errors; the user is told that they stop it.
    ReportDataCheckStop(false);
    hooks.RunRefused();
    return;
  }
  hooks.ReloadSubjectLines();
  if (!OpenGenerationRun(mode)) return;

  {
    auto window = CreateForm<TFormGenerar>(hooks.Owner());
    window->FormCreate();
    if (FormAsistenteGenerar) window->ApplyWizardChoice();
    // The list of the last run goes: this run's incidents alone are listed.
    static_cast<void>(EmptyIncidentTable());
    ShowModal(*window);
  }

  // A run stopped early lists what it noted so far too.
  static_cast<void>(WriteIncidentTable(RunIncidents()));
  if (DataErrorFlag == 0 && !hooks.SolutionWindowOpen()) hooks.OpenSolutionWindow();
  TFormIncidencias::Run(hooks.Owner());
}
