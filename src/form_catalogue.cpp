#include "form_catalogue.h"

#include "generation/change_window.h"
#include "shell/general_parameters_dialog.h"
#include "shell/header_texts_dialog.h"
#include "shell/main_form.h"
#include "shell/merge_wizard.h"
#include "shell/saved_states_form.h"
#include "shell/week_structure_dialog.h"

namespace {

template <class F>
FormFactory FormOf() {
  return [] { return std::unique_ptr<QWidget>(new F(nullptr)); };
}

}  // namespace

std::vector<FormFactory> AllForms() {
  // One line per form, in the order of the forms' names.
  return {
      FormOf<TFormAsistenteFundirHorarios>(),
      FormOf<TFormCambioIdioma>(),
      FormOf<TFormEstados>(),
      FormOf<TFormModifEstructHorario>(),
      FormOf<TFormParaGen>(),
      FormOf<TFormVerCambios>(),
      FormOf<TMainForm>(),
  };
}
