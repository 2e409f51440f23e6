// A synthetic school through the data-set file, as make-school writes it:
// the reader gives back every record the generator wrote.
#include <gtest/gtest.h>

#include <string>

#include "bench/synthetic_school.h"
#include "engine/preparation/key_resolution.h"
#include "platform/user_interface.h"
#include "storage/data_set_file.h"
#include "support/data_set_bytes.h"
#include "support/model_fixture.h"
#include "support/temp_folder.h"

namespace {

class SchoolFileTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    platform::SetUserInterface(&ui_);
  }
  void TearDown() override { platform::SetUserInterface(nullptr); }

  platform::ScriptedUserInterface ui_;
};

// The data set's records in use with their keys resolved, byte for byte.
std::string ResolvedDataSet() {
  TimetableModel& model = Model();
  model.KeysPending = true;
  EXPECT_EQ(ResolveKeys(), 1);
  return DataSetBytes();
}

TEST_F(SchoolFileTest, TheReaderGivesBackTheGeneratedSchool) {
  SyntheticSchoolSpec spec = *SyntheticPreset("small");
  spec.Seed = 3;
  ASSERT_EQ(GenerateSyntheticSchool(spec).Error, "");
  const std::string written = ResolvedDataSet();
  TempFolder folder;
  ASSERT_EQ(WriteDataSetFile(folder.File("SMALL.DAT")), 1);

  ResetCurrentModel();
  ASSERT_EQ(ReadDataSetFile(folder.File("SMALL.DAT")), 1);
  EXPECT_EQ(ResolvedDataSet(), written);
}

}  // namespace
