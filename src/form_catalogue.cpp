#include "form_catalogue.h"

#include "shell/about_dialog.h"
#include "shell/backup_settings_dialog.h"
#include "shell/colour_dialog.h"
#include "shell/header_texts_dialog.h"
#include "shell/main_form.h"

namespace {

template <class F>
FormFactory FormOf() {
  return [] { return std::unique_ptr<QWidget>(new F(nullptr)); };
}

}  // namespace

std::vector<FormFactory> AllForms() {
  // One line per form, in the order of the forms' names.
  return {
      FormOf<TFormAcercade>(),
      FormOf<TFormCambioIdioma>(),
      FormOf<TFormColor>(),
      FormOf<TFormRespaldo>(),
      FormOf<TMainForm>(),
  };
}
