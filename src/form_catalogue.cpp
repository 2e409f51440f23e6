/*
 * Lists one factory for each form of the program, and each factory builds a new widget with no
 * parent. FormOf wraps any form whose constructor takes only the parent, while the two forms that
 * need more arguments get lambdas written out in the list. Each call to AllForms builds a fresh
 * vector, and whoever calls a factory owns the widget it returns.
 */
#include "form_catalogue.h"

#include "dataentry/connection_panel_form.h"
#include "dataentry/data_window.h"
#include "exchange/attendance_export_form.h"
#include "exchange/cloud_form.h"
#include "exchange/export_wizard.h"
#include "exchange/import_wizard.h"
#include "exchange/network_wait.h"
#include "generation/change_window.h"
#include "generation/generation_form.h"
#include "generation/generation_wizard.h"
#include "generation/incidents_dialog.h"
#include "generation/weight_profile_dialog.h"
#include "planning/add_group_form.h"
#include "planning/add_rooms_form.h"
#include "planning/add_teachers_form.h"
#include "planning/preference_editor_form.h"
#include "planning/preference_wizard_dialog.h"
#include "planning/template_editor_form.h"
#include "reports/cell_layout_dialog.h"
#include "reports/paper_dialog.h"
#include "reports/print_selection_dialog.h"
#include "reports/subject_timetable_dialog.h"
#include "shell/about_dialog.h"
#include "shell/backup_settings_dialog.h"
#include "shell/colour_dialog.h"
#include "shell/data_entry_guide.h"
#include "shell/find_dialog.h"
#include "shell/general_parameters_dialog.h"
#include "shell/header_texts_dialog.h"
#include "shell/language_editor_dialog.h"
#include "shell/main_form.h"
#include "shell/merge_wizard.h"
#include "shell/saved_states_form.h"
#include "shell/week_structure_dialog.h"
#include "solution/clipboard_selection_dialog.h"
#include "solution/permutation_dialog.h"
#include "solution/room_choice_dialog.h"
#include "solution/session_editor_dialog.h"
#include "solution/session_panel_form.h"
#include "solution/session_search_dialog.h"
#include "solution/solution_window.h"
#include "solution/swap_dialog.h"
#include "widgets/filter_dialog.h"

namespace {

// The lambda captures nothing, so every call is independent and allocates a new F with a null
// parent, held by the returned unique_ptr.
template <class F>
FormFactory FormOf() {
  return [] { return std::unique_ptr<QWidget>(new F(nullptr)); };
}

}  // namespace

// No form is built until its factory is called. TFormConfGenAv2 is given two null pointers and
// TMarcoDatos a null parent and false; what those arguments mean is up to those classes.
std::vector<FormFactory> AllForms() {
  // One line per form, in the order of the forms' names.
  return {
      FormOf<TFormAcercade>(),
      FormOf<TFormAnadirAulas>(),
      FormOf<TFormAnadirGrupo>(),
      FormOf<TFormAnadirProfes>(),
      FormOf<TFormAsistenteEntrarDatos>(),
      FormOf<TFormAsistenteExportar>(),
      FormOf<TFormAsistenteFundirHorarios>(),
      FormOf<TFormAsistenteGenerar>(),
      FormOf<TFormAsistenteImportarDatos>(),
      FormOf<TFormBuscar>(),
      FormOf<FilterDialog>(),
      FormOf<TFormBuscarSesion>(),
      FormOf<TFormCambioIdioma>(),
      FormOf<TFormCambioIdioma2>(),
      FormOf<TFormColor>(),
      [] { return std::unique_ptr<QWidget>(new TFormConfGenAv2(nullptr, nullptr)); },
      FormOf<TFormConfCelda>(),
      FormOf<TFormConfImp>(),
      FormOf<TFormDistriConex>(),
      FormOf<TFormEditarSesion1>(),
      FormOf<NetworkProgressDialog>(),
      FormOf<TFormEstados>(),
      FormOf<TFormExportarTemvoControl>(),
      FormOf<TFormGenerar>(),
      FormOf<TFormIncidencias>(),
      FormOf<TFormInfoSesion>(),
      FormOf<TFormIntercambiar>(),
      FormOf<TFormModifEstructHorario>(),
      FormOf<TFormNube>(),
      FormOf<TFormParaGen>(),
      FormOf<TFormPermutar>(),
      FormOf<TFormPref>(),
      FormOf<TFormPrefAsist>(),
      FormOf<TFormRespaldo>(),
      FormOf<TFormSelecAsig>(),
      FormOf<TFormSelecAula>(),
      FormOf<TFormSelecClip>(),
      FormOf<TFormSelecImprimir>(),
      FormOf<TFormVerCambios>(),
      FormOf<TMainForm>(),
      [] { return std::unique_ptr<QWidget>(new TMarcoDatos(nullptr, false)); },
      FormOf<TMarcoPlanti>(),
      FormOf<TMarcoSoluc>(),
  };
}
