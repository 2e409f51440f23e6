// Every form of the program, for the language file the build generates and
// for the test that checks every form's texts against it.
//
// A new form joins with one line in AllForms() (form_catalogue.cpp):
//   FormOf<TFormEjemplo>(),
// for a form made with its owner alone; a form that needs more to be made
// gives its own factory. The form is made without an owner, offscreen and
// never shown, with an empty model allocated and the default settings.
#pragma once

#include <vector>

#include "widgets/fixed_texts.h"

std::vector<FormFactory> AllForms();
