// The preference editor of the planning room, standing in as one that
// records what the data window feeds it, and the data window's fixture that
// docks it.
#pragma once

#include <QWidget>

#include <vector>

#include "dataentry/data_window_fixture.h"
#include "dataentry/preference_editor.h"
#include "widgets/form_base.h"

class RecordingPreferenceEditor : public Form<QWidget>, public PreferenceEditor {
 public:
  explicit RecordingPreferenceEditor(QWidget* owner) : Form(owner, "FormPref", "Preferencias") {}
  QWidget* Widget() override { return this; }
  void LoadGrids() override { Loads.push_back(Slots); }
  // The slots of each LoadGrids.
  std::vector<PreferenceSlots> Loads;

};

class RecordingEditorFixture : public DataWindowFixture<> {
 protected:
  void SetUp() override {
    DataWindowFixture::SetUp();
    SetPreferenceEditorFactory([](QWidget* owner) { return new RecordingPreferenceEditor(owner); });
  }
  void TearDown() override {
    DataWindowFixture::TearDown();
    SetPreferenceEditorFactory({});
  }
};
