/*
 * Registers the four planning windows under their class names so that hosted-window lookups can
 * open them. Each launcher ignores its integer argument and calls the form's static Run with the
 * owner.
 */
#include "planning/planning_launchers.h"

#include "planning/add_group_form.h"
#include "planning/add_rooms_form.h"
#include "planning/add_teachers_form.h"
#include "planning/template_editor_form.h"
#include "shell/hosted_windows.h"

void InstallPlanningLaunchers() {
  SetWindowLauncher("TFormAnadirProfes", [](QWidget* owner, int) { TFormAnadirProfes::Run(owner); });
  SetWindowLauncher("TFormAnadirAulas", [](QWidget* owner, int) { TFormAnadirAulas::Run(owner); });
  SetWindowLauncher("TFormAnadirGrupo", [](QWidget* owner, int) { TFormAnadirGrupo::Run(owner); });
  SetWindowLauncher("TMarcoPlanti", [](QWidget* owner, int) { TMarcoPlanti::Run(owner); });
}
