// The preference editor (TFormPref) as the data window sees it: a side panel
// with four panels (the subject line, teacher, group and room of the
// current row) that the window fills through Slots and has drawn by
// LoadGrids. The editor itself lives in the planning room, above this one;
// it plugs in at start-up with its factory, as the windows of the rooms
// above the shell do:
//
//   SetPreferenceEditorFactory([](QWidget* owner) { return new TFormPref(owner); });
//
// The editor is a form named "FormPref" that also derives from this
// interface. The window hides it for the "*" teacher or room, which has no
// preferences of its own. Until a factory is set no editor is docked, and
// the pages that would show it show none.
#pragma once

#include <functional>

#include "dataentry/rules/preference_feed.h"

class QWidget;

class PreferenceEditor {
 public:
  virtual ~PreferenceEditor() = default;

  // The form itself, named "FormPref".
  virtual QWidget* Widget() = 0;
  // The four panels drawn again from Slots.
  virtual void LoadGrids() = 0;
  // A preference text typed and not yet committed reaches the record it
  // was typed for, as leaving its edit does. The window calls it before
  // each feed and before anything reads the model.
  virtual void CommitTypedText() {}

  // What the data window feeds before each LoadGrids.
  PreferenceSlots Slots;
};

// Makes the editor with the main window as its owner (not yet docked,
// shown or translated).
using PreferenceEditorFactory = std::function<PreferenceEditor*(QWidget* owner)>;
void SetPreferenceEditorFactory(PreferenceEditorFactory factory);
const PreferenceEditorFactory& PreferenceEditorMaker();
