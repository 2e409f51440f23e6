#include "platform/edit_picture.h"

#include <gtest/gtest.h>

#include <string>

using platform::EditPicture;

namespace {

struct Case {
  const char* picture;
  const char* text;
  bool prefix;  // every key so far fits
  bool whole;   // the text matches the whole picture
};

// The pictures the data grids hold their fields to; "\xBD" is "½".
const Case kCases[] = {
    {"#[#][#]", "", true, true},
    {"#[#][#]", "7", true, true},
    {"#[#][#]", "120", true, true},
    {"#[#][#]", "1200", false, false},
    {"#[#][#]", "1a", false, false},
    {"*3[#,\xBD]", "2\xBD", true, true},
    {"*3[#,\xBD]", "\xBD\xBD\xBD", true, true},
    {"*3[#,\xBD]", "12\xBD" "4", false, false},
    {"*3[#,\xBD]", "1.", false, false},
    {"*28[#,\xBD,.]", "221\xBD.1", true, true},
    {"*28[#,\xBD,.]", "2222222222222222222222222222", true, true},
    {"*28[#,\xBD,.]", "22222222222222222222222222222", false, false},
    {"*28[#,\xBD,.]", "2 2", false, false},
    {"*28[#,(,),\xBD,.]", "(22)1\xBD", true, true},
    {"{ ,G,B}", "G", true, true},
    {"{ ,G,B}", " ", true, true},
    {"{ ,G,B}", "X", false, false},
    {"{ ,G,B}", "GB", false, false},
    {"{ ,#}", "7", true, true},
    // A required part not typed yet: fits so far, not whole.
    {"##-##", "12", true, false},
    {"##-##", "12-34", true, true},
    {"##;#", "12#", true, true},
    {"??", "\xD1" "a", true, true},  // "Ña": letters of the code page
    {"??", "a1", false, false},
    {"*#", "", true, true},
    {"*#", "123456", true, true},
    {"*#", "12a", false, false},
    {"{AB,CD}", "C", true, false},
    {"{AB,CD}", "AD", false, false},
};

}  // namespace

TEST(EditPicture, HoldsTypedTextToThePicture) {
  for (const Case& c : kCases) {
    const EditPicture picture(c.picture);
    ASSERT_TRUE(picture.Valid()) << c.picture;
    EXPECT_EQ(picture.AcceptsPrefix(c.text), c.prefix) << c.picture << " / " << c.text;
    EXPECT_EQ(picture.Accepts(c.text), c.whole) << c.picture << " / " << c.text;
  }
}

TEST(EditPicture, NoPictureOrAnUnreadableOneAcceptsEverything) {
  for (const char* unreadable : {"[#", "{A,B", "#;", "[#}", "*"}) {
    const EditPicture picture(unreadable);
    EXPECT_FALSE(picture.Valid()) << unreadable;
    EXPECT_TRUE(picture.AcceptsPrefix("anything")) << unreadable;
  }
  EXPECT_TRUE(EditPicture().Accepts("anything"));
  EXPECT_TRUE(EditPicture("").Valid());
}

TEST(EditPicture, LongRepeatsOfOptionalPartsStayFast) {
  // Every way of skipping optional parts is one state set, so a refused key
  // at the end costs no search over the ways.
  const EditPicture picture("*200[#,\xBD,.]");
  std::string text(199, '1');
  text += 'x';
  EXPECT_FALSE(picture.AcceptsPrefix(text));
  text.back() = '1';
  EXPECT_TRUE(picture.Accepts(text));
}
