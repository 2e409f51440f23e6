// The data window's rules without their widgets, over the working tables of
// a temporary folder: a `Window` made over the model as it stands.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "checks_fixture.h"
#include "engine/preparation/key_resolution.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"
#include "storage/work_tables.h"
#include "support/temp_folder.h"

template <typename Window>
class WindowCycleFixture : public ChecksFixture {
 protected:
  void SetUp() override {
    ChecksFixture::SetUp();
    platform::SetStartFolder(folder_.Path());
    data_ = std::make_unique<TDataMod>();
    ASSERT_TRUE(ResetWorkTables());
  }
  void TearDown() override {
    window_.reset();
    data_.reset();
    UnsavedEdits = false;
    platform::SetStartFolder("");
    ChecksFixture::TearDown();
  }

  void MakeWindow() {
    window_.reset();
    ASSERT_EQ(ResolveKeys(), 1);
    window_ = std::make_unique<Window>(*data_);
    window_->CreateTables(false);
  }

  // Goes to the row whose `field` holds `text`.
  static void GoTo(dbase::Table& table, const char* field, const std::string& text) {
    for (int r = 0; r < table.RowCount(); ++r) {
      if (table.RowData(r).Text(field) == text) {
        ASSERT_TRUE(table.GoToRow(r));
        return;
      }
    }
    FAIL() << "no row with " << field << " " << text;
  }

  TempFolder folder_;
  std::unique_ptr<TDataMod> data_;
  std::unique_ptr<Window> window_;
};
