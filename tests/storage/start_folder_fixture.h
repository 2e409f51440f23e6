// A fresh StartFolder with the data module pointed at it, and a scripted
// user interface that records the messages shown.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"
#include "support/temp_folder.h"

class StartFolderTest : public ::testing::Test {
 protected:
  StartFolderTest() : previousStart_(platform::StartFolder()) {
    platform::SetStartFolder(folder_.Path());
    platform::SetUserInterface(&ui_);
    dataMod_ = std::make_unique<TDataMod>();
  }
  ~StartFolderTest() override {
    dataMod_.reset();
    platform::SetUserInterface(nullptr);
    platform::SetStartFolder(previousStart_);
  }

  // Every file under the folder (by path relative to it) with its bytes.
  std::map<std::string, std::string> Snapshot(const std::string& folder) const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      const std::string relative = std::filesystem::relative(entry.path(), folder).string();
      std::string bytes = "<folder>";
      if (!entry.is_directory() && !platform::ReadWholeFile(entry.path().string(), bytes)) bytes = "<unreadable>";
      files[relative] = bytes;
    }
    return files;
  }
  std::map<std::string, std::string> Snapshot() const { return Snapshot(folder_.Path()); }

  TempFolder folder_;
  platform::ScriptedUserInterface ui_;
  std::unique_ptr<TDataMod> dataMod_;

 private:
  std::string previousStart_;
};
