/*
 * Keeps a single editor factory in a function-local static, which SetPreferenceEditorFactory
 * replaces and PreferenceEditorMaker returns by reference.
 */
#include "dataentry/preference_editor.h"

#include <utility>

namespace {

PreferenceEditorFactory& Factory() {
  static PreferenceEditorFactory factory;
  return factory;
}

}  // namespace

void SetPreferenceEditorFactory(PreferenceEditorFactory factory) { Factory() = std::move(factory); }
const PreferenceEditorFactory& PreferenceEditorMaker() { return Factory(); }
