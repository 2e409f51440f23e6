// A fixture for the tests that prepare a session table: over the emptied
// model (or another model fixture), a scripted user and headless data entry
// installed, no layout connection or block link handed out yet and a data
// set of version "Q".
#pragma once

#include <gtest/gtest.h>

#include "engine/model/engine_state.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/data_entry_services.h"
#include "platform/user_interface.h"
#include "support/model_fixture.h"

template <class Base>
class PreparationFixtureOver : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    platform::SetUserInterface(&ui_);
    SetDataEntryServices(&errors_);
    FreshLayoutConnection = NoEntry;
    BlockLinkCounter = -1;
    DataFileVersion() = 'Q';
  }
  void TearDown() override {
    SetDataEntryServices(nullptr);
    platform::SetUserInterface(nullptr);
    Base::TearDown();
  }

  platform::ScriptedUserInterface ui_;
  HeadlessDataEntry errors_;
};

using PreparationFixture = PreparationFixtureOver<ModelFixture>;
