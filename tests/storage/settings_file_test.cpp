/*
 * Checks the fixed-layout binary settings file and the INI file kept with it. EncodeSettings and
 * DecodeSettings turn the live settings, cell layouts and model parameters into a byte string and
 * back, and SaveSettings and LoadSettings do the same through a file on disk. The fixture points
 * the start folder at a temporary folder and resets every setting to its default before each test,
 * so every file written lands there. Peek and Poke read and patch raw values at the offsets listed
 * below, which lets a test damage or cut a file before decoding it.
 */
#include "storage/settings_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "engine/search/run_state.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/user_interface.h"
#include "support/model_fixture.h"
#include "support/temp_folder.h"

namespace {

// The bytes are copied with memcpy, so an offset that is not aligned for T still reads correctly;
// offset + sizeof(T) must stay within the string.
template <typename T>
T Peek(const std::string& file, std::size_t offset) {
  T value;
  std::memcpy(&value, file.data() + offset, sizeof value);
  return value;
}

// Bytes are overwritten in place, so the string's size never changes.
template <typename T>
void Poke(std::string& file, std::size_t offset, T value) {
  std::memcpy(file.data() + offset, &value, sizeof value);
}

// Reading stops at the first NUL byte after the offset, so a field holding a text followed by zero
// bytes gives just the text.
std::string TextAt(const std::string& file, std::size_t offset) { return std::string(file.c_str() + offset); }

// The text ends at the first NUL or after all N bytes, so a field filled to its end with no
// terminator still gives N characters.
template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Offsets of the settings file.
constexpr std::size_t kLayouts = 20, kBlock = 2240, kBackup = 13460, kAutosave = 13716, kWeek = 13724,
                      kFolder = 13744, kWords = 13825, kLanguage = 13909, kTemplate = 13950, kDays = 13991,
                      kHourRows = 14138, kDayHours = 16018, kMainFont = 21898, kReorganise = 21962,
                      kInfoPanel = 21964, kSolutionPanel = 21966, kWeights = 21974, kSync = 21984, kRecent = 21986;

class SettingsFileTest : public ModelFixture {
 protected:
  // The start folder is set before the defaults so that the program-wide file and the INI file
  // resolve to the temporary folder.
  void SetUp() override {
    ModelFixture::SetUp();
    platform::SetStartFolder(folder_.Path());
    SetDefaultSettings();
  }

  // The program-wide file as written now, changed, then read back.
  void ReadBack(const std::function<void(std::string&)>& change, SettingsMode mode = SettingsMode::ProgramWide) {
    // The live settings are encoded, the test patches the bytes, and the decode writes the result
    // back into the live settings, so a test reads its results from Settings() and Model().
    std::string file = EncodeSettings(mode);
    change(file);
    ASSERT_TRUE(DecodeSettings(mode, file));
  }

  TempFolder folder_;
};

TEST_F(SettingsFileTest, EveryFieldStandsAtItsOffset) {
  ProgramSettings& s = Settings();
  s.RecentFiles[4] = "/home/ana/centro.DAT";
  s.LastDataFolder = "/home/ana";
  SetField(s.CurrentTemplateName, "General");
  s.SolutionPanelHeight = 321;
  CurrentRun().Weights.PONDER = 7;
  const std::string wide = EncodeSettings(SettingsMode::ProgramWide);
  const std::string own = EncodeSettings(SettingsMode::DataSet);
  // The data-set file is the program-wide one without its tail: 23546 - 21986 = 1560 bytes, six
  // recent-file slots of 260 bytes from kRecent.
  ASSERT_EQ(wide.size(), 23546u);
  ASSERT_EQ(own.size(), 21986u);
  EXPECT_EQ(wide.substr(0, kRecent), own);
  // The tag takes 13 characters and is padded with NULs to 20 bytes, where the first layout block
  // starts.
  EXPECT_EQ(wide.substr(0, 20), std::string("ROZEDU-VQ.00D") + std::string(7, '\0'));

  for (int i = 0; i < CellLayoutCount; ++i) {
    SCOPED_TRACE(i);
    // The blocks run from kLayouts to kBackup: 13460 - 20 = 6 * 2240.
    const std::size_t block = kLayouts + i * kBlock;
    EXPECT_EQ(Peek<int32_t>(wide, block), 2);                        // LinesPerCell
    EXPECT_EQ(Peek<int32_t>(wide, block + 8), i >= 4 ? 136 : 92);     // CellWidth
    EXPECT_EQ(TextAt(wide, block + 704 + 4), "Arial");                // the first font's face
    // Fonts start 704 bytes into a block, 64 bytes each, with the face 4 bytes in and the size 56
    // bytes in; 704 + 24 * 64 = 2240 fills the block, and 23 * 64 is the offset of the last of
    // those 24 fonts.
    EXPECT_EQ(Peek<int32_t>(wide, block + 704 + 23 * 64 + 56), 10);   // the last font's size
  }
  EXPECT_EQ(TextAt(wide, kBackup), "RESPALDO");
  EXPECT_EQ(Peek<double>(wide, kAutosave), 10.0);
  // The week opens with days per week and then hours per day, as 16-bit values; the cuts start at
  // kWeek + 4.
  EXPECT_EQ(Peek<uint16_t>(wide, kWeek), 5);
  EXPECT_EQ(Peek<uint16_t>(wide, kWeek + 2), 6);
  EXPECT_EQ(Peek<uint16_t>(wide, kWeek + 16), 5);
  EXPECT_EQ(Peek<uint16_t>(wide, kWeek + 18), 2);
  EXPECT_EQ(TextAt(wide, kFolder), "/home/ana");
  EXPECT_EQ(TextAt(wide, kWords + 21), "PROFESOR");
  EXPECT_EQ(TextAt(wide, kLanguage), "Castellano");
  EXPECT_EQ(TextAt(wide, kTemplate), "General");
  // Day names are 21-byte fields, so the third day begins 42 bytes in; seven of them end at 13991
  // + 147 = 14138, where the hour rows begin.
  EXPECT_EQ(TextAt(wide, kDays + 2 * 21), "MIERCOLES");
  // Hour rows are 47 bytes each, so + 47 is the second row: its text starts at 0, a length byte
  // sits at 25, the start time starts at 26 and another text at 37. Forty rows end at 14138 + 1880
  // = 16018.
  EXPECT_EQ(TextAt(wide, kHourRows + 47 + 0), "1\xBD");
  EXPECT_EQ(TextAt(wide, kHourRows + 47 + 26), "01:30");
  // The length byte, 5, is the length of the start time "01:30" stored just after it.
  EXPECT_EQ(Peek<uint8_t>(wide, kHourRows + 47 + 25), 5);
  EXPECT_EQ(TextAt(wide, kHourRows + 47 + 37), "30");
  EXPECT_EQ(TextAt(wide, kHourRows + 4 * 47 + 26), "03:00");
  // Texts are 21 bytes each and indexed day * 40 + hour, so this is day 1, hour 3; 7 * 40 * 21 =
  // 5880 bytes end at 21898, the main font.
  EXPECT_EQ(TextAt(wide, kDayHours + (1 * 40 + 3) * 21), "2-2\xBD");
  EXPECT_EQ(TextAt(wide, kMainFont + 4), "Arial");
  EXPECT_EQ(Peek<uint16_t>(wide, kReorganise), 1);
  EXPECT_EQ(Peek<uint16_t>(wide, kInfoPanel), 5);
  EXPECT_EQ(Peek<uint16_t>(wide, kSolutionPanel), 321);
  // Five 16-bit weights fill 10 bytes, from 21974 to kSync at 21984; PONDER is the fourth, at + 6.
  EXPECT_EQ(Peek<uint16_t>(wide, kWeights), 50);
  EXPECT_EQ(Peek<uint16_t>(wide, kWeights + 6), 7);
  EXPECT_EQ(Peek<uint16_t>(wide, kSync), 1);
  EXPECT_EQ(TextAt(wide, kRecent + 4 * 260), "/home/ana/centro.DAT");

  // A folder fills its field up to 80 characters; a longer one is stored
  // empty, never cut into the name of another folder.
  for (std::size_t length : {80u, 81u}) {
    s.LastDataFolder = "/" + std::string(length - 1, 'c');
    const std::string file = EncodeSettings(SettingsMode::ProgramWide);
    EXPECT_EQ(TextAt(file, kFolder), length <= 80 ? s.LastDataFolder : "") << length;
    // The size stays the same either way, since every field has a fixed width.
    EXPECT_EQ(file.size(), wide.size());
  }
}

TEST_F(SettingsFileTest, TheDefaultLayoutsShowWhatEachKindOfTimetableNeeds) {
  // Each slot holds a short code naming what the cell shows, with "." for an empty slot.
  const auto code = [](int layout, int slot) { return std::string(CellLayouts[layout].Layout.CellCodes[slot]); };
  EXPECT_EQ(code(SingleGroupLayout, 2), ".");
  EXPECT_EQ(code(AllGroupsLayout, 0), "As4");
  EXPECT_EQ(code(SingleTeacherLayout, 1), ".");
  EXPECT_EQ(code(AllTeachersLayout, 2), "Gr");
  EXPECT_EQ(code(SingleRoomLayout, 1), "Pr4");
  EXPECT_EQ(CellLayouts[AllGroupsLayout].Layout.CellBoxes[0].Right, 42);
  EXPECT_EQ(CellLayouts[SingleGroupLayout].Layout.CellBoxes[0].Right, 44);
  EXPECT_EQ(GetRectWidth(CellLayouts[AllRoomsLayout].Layout.CellBoxes[2]), 40);
  EXPECT_EQ(CellLayouts[AllRoomsLayout].Layout.CellWidth, 136);
  EXPECT_EQ(CellLayouts[AllRoomsLayout].Table, EntityTable::Rooms);
  EXPECT_EQ(CellLayouts[SingleTeacherLayout].Table, EntityTable::Teachers);
  EXPECT_EQ(CellLayouts[SingleGroupLayout].Layout.LastHour, 6);

  // The page header of each kind.
  const auto page = [](int layout, int slot) { return std::string(CellLayouts[layout].Layout.PageCodes[slot]); };
  EXPECT_EQ(page(SingleRoomLayout, 6), "Nom");
  EXPECT_EQ(page(SingleRoomLayout, 7), ".");
  EXPECT_EQ(page(SingleRoomLayout, 8), ".");
  EXPECT_EQ(page(SingleGroupLayout, 7), "TNCG");
  EXPECT_EQ(page(SingleGroupLayout, 9), "Tut");
  EXPECT_EQ(page(SingleTeacherLayout, 8), "Dep");
  EXPECT_EQ(page(AllTeachersLayout, 3), "Pag");
  EXPECT_EQ(page(AllTeachersLayout, 4), ".");
  EXPECT_EQ(CellLayouts[SingleRoomLayout].Layout.HeaderBandHeight, 60);
  EXPECT_EQ(CellLayouts[AllRoomsLayout].Layout.HeaderBandHeight, 40);
  EXPECT_EQ(PaperSizes[CellLayouts[0].Layout.PaperIndex].Width, 210.0f);

  // Resetting one part leaves the other.
  CellLayout& layout = CellLayouts[SingleTeacherLayout].Layout;
  layout.Orientation = 1;
  layout.LinesPerCell = 5;
  layout.MarginTop = 3;
  CellLayouts[SingleTeacherLayout].Fonts.List.Size = 30;
  // CellPart restores LinesPerCell but leaves the top margin and the list font as they were set.
  DefaultCellConfig(SingleTeacherLayout, CellPart);
  EXPECT_EQ(layout.LinesPerCell, 2);
  EXPECT_EQ(layout.MarginTop, 3.0f);
  EXPECT_EQ(CellLayouts[SingleTeacherLayout].Fonts.List.Size, 30);
  layout.LinesPerCell = 5;
  // PagePart restores the margin and the font size but keeps LinesPerCell and Orientation.
  DefaultCellConfig(SingleTeacherLayout, PagePart);
  EXPECT_EQ(layout.LinesPerCell, 5);
  EXPECT_EQ(layout.MarginTop, 10.0f);
  EXPECT_EQ(CellLayouts[SingleTeacherLayout].Fonts.List.Size, 10);
  EXPECT_EQ(layout.Orientation, 1);
}

TEST_F(SettingsFileTest, TheDefaultLayoutsShowEveryHourOfTheDefaultWeekWhateverTheModelHeld) {
  // At start-up the model holds no week yet.
  for (int hours : {0, 1, 9}) {
    // Whatever hours the model holds, the default layouts show hours 1 to 6.
    Model().Parameters.HoursPerDay = hours;
    SetDefaultSettings();
    for (const CellLayoutEntry& entry : CellLayouts) {
      EXPECT_EQ(entry.Layout.FirstHour, 1);
      EXPECT_EQ(entry.Layout.LastHour, 6) << "model hours " << hours;
    }
  }
}

TEST_F(SettingsFileTest, TheProgramWideFileComesBackWhole) {
  ProgramSettings& s = Settings();
  SetField(s.BackupFileName, "COPIA");
  s.AutosaveMinutes = 25.5;
  s.LastDataFolder = "/srv/centro";
  SetField(DayNames[0], "LUN");
  SetField(s.HourRows[3].RowText, "Recreo");
  SetField(s.DayHourTexts[6][39], "fin");
  SetField(s.MainFont.FaceName, "DejaVu Sans");
  s.MainFont.Size = 12;
  AutoReorganise = false;
  s.InfoPanelWidth = 640;
  s.SolutionPanelHeight = 300;
  s.SpareSetting = 9;
  s.TemplateNamesSplitPosition = 123;
  CurrentRun().Weights = {1, 2, 3, 4, 5};
  s.RecentFiles = {"/a.DAT", "", "/b.DAT", "", "/c.DAT", ""};
  Model().Parameters.DaysPerWeek = 6;
  Model().Parameters.Cuts[0] = 4;
  CellLayouts[AllTeachersLayout].Layout.LinesPerCell = 4;
  CellLayouts[AllTeachersLayout].Fonts.Page[9].Style = FontBold | FontItalic;
  // The encoding is taken before saving so the file on disk can be compared byte for byte.
  const std::string written = EncodeSettings(SettingsMode::ProgramWide);
  ASSERT_TRUE(SaveSettings(SettingsMode::ProgramWide));
  EXPECT_EQ(folder_.Read("ZEDAVOZI.CFG"), written);

  // The model is set up again before loading, so the values checked next must come from the file.
  ModelFixture::SetUp();
  ASSERT_TRUE(LoadSettings(SettingsMode::ProgramWide));
  EXPECT_EQ(EncodeSettings(SettingsMode::ProgramWide), written);
  // The saved panel height is taken from the height that was loaded.
  EXPECT_EQ(s.SavedSolutionPanelHeight, 300);
  EXPECT_EQ(Model().Parameters.DaysPerWeek, 6);
  EXPECT_EQ(Model().Bands.Count, 2);
  // Empty slots are kept where they were; the filled ones are not moved up.
  EXPECT_EQ(s.RecentFiles[2], "/b.DAT") << "the slots are kept as stored";
  EXPECT_EQ(s.RecentFiles[4], "/c.DAT");
  EXPECT_EQ(s.RecentFiles[0], "/a.DAT");
}

// Every data set opened stays in the list across a restart, as it was: a
// character outside Windows-1252, a path longer than the settings file's
// field, a byte that is not UTF-8, the INI file's own signs.
TEST_F(SettingsFileTest, EveryRecentFileComesBackAsItWasAfterARestart) {
  ProgramSettings& s = Settings();
  // At 431 bytes the path is longer than a 260-byte slot of the binary file, so it must come back
  // from elsewhere.
  const std::string longPath = "/" + std::string(418, 'c') + "/horario.DAT";
  ASSERT_EQ(longPath.size(), 431u);
  s.RecentFiles = {"/a.DAT", "/carpeta \xC5\x91/horario.DAT", longPath, "", "/x\xE9 100% [a]=;b .DAT", "/b.DAT"};
  const auto opened = s.RecentFiles;
  ASSERT_TRUE(SaveSettings(SettingsMode::ProgramWide));
  // Defaults are restored between saving and loading so that every entry compared must come from
  // disk.
  SetDefaultSettings();
  ASSERT_TRUE(LoadSettings(SettingsMode::ProgramWide));
  EXPECT_EQ(s.RecentFiles, opened);

  // A list the settings file holds whole leaves nothing of the last one.
  s.RecentFiles = {"/a.DAT", "", "", "", "/b.DAT", ""};
  ASSERT_TRUE(SaveSettings(SettingsMode::ProgramWide));
  SetDefaultSettings();
  ASSERT_TRUE(LoadSettings(SettingsMode::ProgramWide));
  EXPECT_EQ(s.RecentFiles, (std::array<std::string, RecentFileSlots>{"/a.DAT", "", "", "", "/b.DAT", ""}));
  // Once every entry fits the binary file, the Historia section is gone from the INI file.
  EXPECT_FALSE(platform::IniFile(platform::IniFilePath()).SectionExists("Historia"));
}

// A "Historia" value that is no path (a NUL byte, which every system call
// takes for the path's end; an escape without two hexadecimal digits) is
// left out of the list, said once, and gone from the INI file with the next
// save; lower-case escapes read as upper-case ones.
TEST_F(SettingsFileTest, AHistoryValueThatIsNoPathIsLeftOutSayingSoOnce) {
  ProgramSettings& s = Settings();
  ASSERT_TRUE(SaveSettings(SettingsMode::ProgramWide));
  // Values are written straight into the INI file with percent escapes: Archivo0 holds %00,
  // Archivo2 an escape with a non-hexadecimal digit, Archivo3 one cut to a single digit, and
  // Archivo1 uses lower-case digits.
  ASSERT_TRUE(platform::IniFile(platform::IniFilePath())
                  .WriteStrings("Historia", {{"Archivo0", "/escuela.DAT%00%C5%91x.DAT"},
                                             {"Archivo1", "/carpeta%20%c5%91/horario.DAT"},
                                             {"Archivo2", "/x%G1.DAT"},
                                             {"Archivo3", "/y.DAT%4"},
                                             {"Archivo4", "/carpeta%20%C5%91/otro.DAT"}}));
  // The scripted interface collects messages instead of showing them; it is set back to nullptr
  // before it goes out of scope so no later code reaches it.
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  ASSERT_TRUE(LoadSettings(SettingsMode::ProgramWide));
  platform::SetUserInterface(nullptr);
  // Archivo0, Archivo2 and Archivo3 leave their slots empty, while Archivo1 decodes to the same
  // bytes as Archivo4's upper-case escape.
  EXPECT_EQ(s.RecentFiles, (std::array<std::string, RecentFileSlots>{
                               "", "/carpeta \xC5\x91/horario.DAT", "", "", "/carpeta \xC5\x91/otro.DAT", ""}));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, "La secci\xF3n Historia de " + platform::IniFilePath() +
                                       " tiene entradas que no son rutas de archivo: se han quitado de la lista de "
                                       "archivos recientes.");

  ASSERT_TRUE(SaveSettings(SettingsMode::ProgramWide));
  // After saving only the two valid entries remain, and their escapes are written in upper case.
  EXPECT_EQ(platform::IniFile(platform::IniFilePath()).ReadSection("Historia"),
            (std::vector<std::pair<std::string, std::string>>{{"Archivo1", "/carpeta%20%C5%91/horario.DAT"},
                                                              {"Archivo4", "/carpeta%20%C5%91/otro.DAT"}}));
}

TEST_F(SettingsFileTest, ADataSetsFileChangesItsOwnSettingsOnly) {
  ProgramSettings& s = Settings();
  SetField(DayNames[1], "MARTES-B");
  SetField(s.LanguageName, "Euskara");
  s.LastDataFolder = "/otro";
  s.SyncEnabled = 0;
  CurrentRun().Weights.ALTER = 99;
  Model().Parameters.HoursPerDay = 9;
  CellLayouts[SingleRoomLayout].Layout.CellWidth = 300;
  const std::string path = folder_.File("centro.DAT");
  // A data set's file lies beside it as centro.CFG and has no recent-file slots, hence 21986
  // bytes.
  ASSERT_TRUE(SaveSettings(SettingsMode::DataSet, path));
  EXPECT_EQ(folder_.Read("centro.CFG").size(), 21986u);

  // Defaults are restored and fields a data set's file must not touch are given values of their
  // own before loading.
  SetDefaultSettings();
  s.RecentFiles[4] = "/reciente.DAT";
  Model().Parameters.HoursPerDay = 7;
  ASSERT_TRUE(LoadSettings(SettingsMode::DataSet, path));
  EXPECT_EQ(Text(DayNames[1]), "MARTES-B");
  EXPECT_EQ(s.SyncEnabled, 0);
  EXPECT_EQ(CurrentRun().Weights.ALTER, 99);
  EXPECT_EQ(CellLayouts[SingleRoomLayout].Layout.CellWidth, 300);
  // The language is not taken from a data set's file and reads back as the default, and the last
  // data folder becomes the data set's own folder.
  EXPECT_EQ(Text(s.LanguageName), "Castellano");
  EXPECT_EQ(s.LastDataFolder, folder_.Path());
  EXPECT_EQ(s.RecentFiles[4], "/reciente.DAT");
  EXPECT_EQ(Model().Parameters.HoursPerDay, 7) << "the open data set keeps its week";
}

TEST_F(SettingsFileTest, AFileOfAnotherTagIsIgnoredAndKept) {
  for (const char* tag : {"ZIZUZE-RU.00D", "ROZEDU-VP.00D", "ROZ"}) {
    SCOPED_TRACE(tag);
    std::string file = EncodeSettings(SettingsMode::ProgramWide);
    // Only the tag's own length is overwritten, so the rest of the tag and the file stay as
    // encoded.
    file.replace(0, std::strlen(tag), tag);
    // LinesPerCell is set to 7 so that any decode of this file would show in the first layout.
    Poke<int32_t>(file, kLayouts, 7);
    // Only "ROZ" is shorter than 9 characters; the file is cut to 3 bytes, shorter than any full
    // tag.
    if (std::strlen(tag) < 9) file.resize(3);
    folder_.Write("ZEDAVOZI.CFG", file);
    // A refused file changes no setting, and it is left on disk as it was, not overwritten.
    EXPECT_FALSE(LoadSettings(SettingsMode::ProgramWide));
    EXPECT_EQ(CellLayouts[0].Layout.LinesPerCell, 2);
    EXPECT_EQ(folder_.Read("ZEDAVOZI.CFG"), file);
  }
  // The tag is compared up to its version letter, without regard to case.
  std::string file = EncodeSettings(SettingsMode::ProgramWide);
  // The first nine characters match with case ignored and the rest differ, and the file is read.
  file.replace(0, 13, "rozedu-vq.99X");
  Poke<int32_t>(file, kLayouts, 7);
  folder_.Write("ZEDAVOZI.CFG", file);
  EXPECT_TRUE(LoadSettings(SettingsMode::ProgramWide));
  EXPECT_EQ(CellLayouts[0].Layout.LinesPerCell, 7);
}

TEST_F(SettingsFileTest, EveryFontKeepsItsFaceWhateverItsColour) {
  FontRecord courier = DefaultFont();
  SetField(courier.FaceName, "Courier New");
  courier.Size = 12;
  courier.Style = FontBold | FontUnderline;
  courier.Colour = 0;  // black
  CellLayouts[AllGroupsLayout].Fonts.Cell[3] = courier;
  CellLayouts[AllGroupsLayout].Fonts.HeaderRow = courier;
  Settings().MainFont = courier;
  const std::string file = EncodeSettings(SettingsMode::ProgramWide);
  // Everything is reset before decoding so the face, size and style checked must come from the
  // bytes.
  SetDefaultSettings();
  Settings().MainFont = DefaultFont();
  ASSERT_TRUE(DecodeSettings(SettingsMode::ProgramWide, file));
  for (const FontRecord* font : {&CellLayouts[AllGroupsLayout].Fonts.Cell[3],
                                 &CellLayouts[AllGroupsLayout].Fonts.HeaderRow, &Settings().MainFont}) {
    EXPECT_EQ(Text(font->FaceName), "Courier New");
    EXPECT_EQ(font->Size, 12);
    EXPECT_EQ(font->Style, FontBold | FontUnderline);
  }
  // The next cell font is untouched and keeps the default face.
  EXPECT_EQ(Text(CellLayouts[AllGroupsLayout].Fonts.Cell[4].FaceName), "Arial");
}

TEST_F(SettingsFileTest, ValuesReadAreBroughtIntoRangeAndTextsEndInsideTheirFields) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Autosave minutes are held between 1 and 100000: 0.5, -3 and NaN become 1, 250000 becomes
  // 100000, and 10 stays.
  for (const auto& [stored, read] : {std::pair{0.5, 1.0}, {250000.0, 100000.0}, {10.0, 10.0}, {nan, 1.0}, {-3.0, 1.0}}) {
    const double value = stored;  // clang before 16 lets no lambda capture a structured binding
    ReadBack([value](std::string& f) { Poke(f, kAutosave, value); });
    EXPECT_EQ(Settings().AutosaveMinutes, read) << stored;
  }
  ReadBack([](std::string& f) {
    // A backup name of zero bytes reads back as the default name.
    std::memset(f.data() + kBackup, 0, 256);
    // The 147 bytes fill all seven day fields with no end, so each reads back as 20 characters,
    // one less than its field; the language's 41 bytes give 40 likewise.
    std::memset(f.data() + kDays, 'X', 7 * 21);
    std::memset(f.data() + kLanguage, 'L', 41);
    // 300 days become 7, 0 hours become 1, and a cut at 9, past the one hour left, becomes 1.
    Poke<uint16_t>(f, kWeek, 300);                       // days
    Poke<uint16_t>(f, kWeek + 2, 0);                     // hours
    Poke<uint16_t>(f, kWeek + 4, 9);                     // a cut past the day
    // A length of 200 is cut to 9, and the start time then ends after nine of the ten '9' bytes.
    Poke<uint8_t>(f, kHourRows + 25, 200);               // a start-time length past its field
    std::memset(f.data() + kHourRows + 26, '9', 10);
    // LinesPerCell 99 becomes 10, FirstHour 0 becomes 1, LastHour 50 becomes 20, an unknown paper
    // index gives the default one, a NaN width gives 210 and 0 columns give 1.
    Poke<int32_t>(f, kLayouts, 99);                      // LinesPerCell
    Poke<int32_t>(f, kLayouts + 440, 0);                 // FirstHour
    Poke<int32_t>(f, kLayouts + 444, 50);                // LastHour
    Poke<int32_t>(f, kLayouts + 464, 99);                // PaperIndex
    Poke<float>(f, kLayouts + 472, std::nanf(""));       // PaperWidth
    Poke<int32_t>(f, kLayouts + 480, 0);                 // Columns
    // Fifty bytes without an end spread over the codes; the tenth slot reads back as four
    // characters, so each slot ends inside itself.
    std::memset(f.data() + kLayouts + 20, 'C', 50);      // CellCodes without an end
    // A 52-byte face without an end reads back as 51 characters, and a size of -4 becomes 10.
    std::memset(f.data() + kLayouts + 704 + 4, 'F', 52); // a face without an end
    Poke<int32_t>(f, kLayouts + 704 + 56, -4);           // its size
    const std::size_t second = kLayouts + kBlock;
    // A first hour after the last is left as entered, as 514 shows.
    Poke<int32_t>(f, second + 440, 5);                   // a first hour after
    Poke<int32_t>(f, second + 444, 3);                   // the last, as entered
  });
  const ProgramSettings& s = Settings();
  EXPECT_EQ(Text(s.BackupFileName), "RESPALDO");
  EXPECT_EQ(Text(DayNames[6]), std::string(20, 'X'));
  EXPECT_EQ(Text(s.LanguageName), std::string(40, 'L'));
  const GeneralParameters& p = Model().Parameters;
  EXPECT_EQ(p.DaysPerWeek, 7);
  EXPECT_EQ(p.HoursPerDay, 1);
  EXPECT_EQ(p.Cuts[0], 1);
  EXPECT_EQ(s.HourRows[0].StartLength, 9);
  EXPECT_EQ(Text(s.HourRows[0].StartTime), "999999999");
  const CellLayoutEntry& entry = CellLayouts[0];
  EXPECT_EQ(entry.Layout.LinesPerCell, 10);
  EXPECT_EQ(entry.Layout.FirstHour, 1);
  EXPECT_EQ(entry.Layout.LastHour, 20);
  EXPECT_EQ(CellLayouts[1].Layout.FirstHour, 5) << "kept: the views bring it back to the last";
  EXPECT_EQ(CellLayouts[1].Layout.LastHour, 3);
  EXPECT_EQ(entry.Layout.PaperIndex, DefaultPaperIndex);
  EXPECT_EQ(entry.Layout.PaperWidth, 210.0f);
  EXPECT_EQ(entry.Layout.Columns, 1);
  EXPECT_EQ(std::string(entry.Layout.CellCodes[9]), "CCCC");
  EXPECT_EQ(std::string(entry.Fonts.OtherTexts.FaceName), std::string(51, 'F'));
  EXPECT_EQ(entry.Fonts.OtherTexts.Size, 10);
}

TEST_F(SettingsFileTest, AShortFileGivesTheFieldsItHolds) {
  ProgramSettings& s = Settings();
  std::string file = EncodeSettings(SettingsMode::ProgramWide);
  Poke(file, kAutosave, 42.0);
  Poke<uint16_t>(file, kWeights, 77);
  // The file ends 4 bytes into AutosaveMinutes, so the fields before it are read and that value
  // and all later ones keep what they held.
  file.resize(kAutosave + 4);  // ends inside AutosaveMinutes
  SetField(s.BackupFileName, "");
  s.AutosaveMinutes = 33;
  CurrentRun().Weights.HUECOS = 11;
  ASSERT_TRUE(DecodeSettings(SettingsMode::DataSet, file));
  EXPECT_EQ(s.AutosaveMinutes, 33);
  EXPECT_EQ(CurrentRun().Weights.HUECOS, 11);
  // The backup name lies before the cut, so it is read from the file, which holds the default
  // name.
  EXPECT_EQ(Text(s.BackupFileName), "RESPALDO");
  EXPECT_EQ(CellLayouts[5].Layout.CellWidth, 136);
}

TEST_F(SettingsFileTest, ThePanelsFitTheMainWindow) {
  ProgramSettings& s = Settings();
  // In a 1200-wide window a width of 0, 1200 or 1500 becomes 700, while 640 is kept.
  for (auto [width, fitted] : {std::pair{0, 700}, {1200, 700}, {1500, 700}, {640, 640}}) {
    s.InfoPanelWidth = width;
    FitPanelSizes(1200, 800);
    EXPECT_EQ(s.InfoPanelWidth, fitted) << width;
  }
  s.SolutionPanelHeight = 0;
  // A height of 0 becomes 400 in an 801-high window, and the saved height follows it.
  FitPanelSizes(1200, 801);
  EXPECT_EQ(s.SolutionPanelHeight, 400);
  EXPECT_EQ(s.SavedSolutionPanelHeight, 400);
}

TEST_F(SettingsFileTest, TheSettingsOfADataSetLieBesideItUnderTheNameItAlreadyHas) {
  EXPECT_EQ(SettingsFilePath(SettingsMode::DataSet, "/srv/centro.DAT"), "/srv/centro.CFG");
  folder_.Write("centro.cfg", "");
  // An existing file beside the data set keeps the case of its name, here centro.cfg for
  // centro.dat.
  EXPECT_EQ(SettingsFilePath(SettingsMode::DataSet, folder_.File("centro.dat")), folder_.File("centro.cfg"));
  EXPECT_EQ(SettingsFilePath(SettingsMode::ProgramWide, ""), folder_.File("ZEDAVOZI.CFG"));
  // A data set with no path has no settings file, and the path is empty.
  EXPECT_EQ(SettingsFilePath(SettingsMode::DataSet, ""), "");
}

TEST_F(SettingsFileTest, TheIniFileKeepsTheLastDataFolderAndTheConverterHandshake) {
  EXPECT_EQ(ReadIniDataFolder(), folder_.Path());
  EXPECT_EQ(ReadIniConverterState(), 0);
  ASSERT_TRUE(WriteIniDataFolder("/home/ana/horarios/"));
  // A trailing slash is dropped when the folder is stored.
  EXPECT_EQ(ReadIniDataFolder(), "/home/ana/horarios");
  ASSERT_TRUE(WriteIniDataFolder("/home/ana/a\xC3\xB1o"));  // UTF-8 "año"
  EXPECT_EQ(ReadIniDataFolder(), "/home/ana/a\xC3\xB1o");
  // The INI file holds the folder in the single-byte code page, while reading gives UTF-8 back.
  EXPECT_EQ(platform::IniFile(platform::IniFilePath()).ReadString("Path", "Path", ""), "/home/ana/a\xF1o");
  // A folder with a character outside that code page is refused and not written.
  EXPECT_FALSE(WriteIniDataFolder("/home/\xD0\x96"));  // a Cyrillic letter: not in the code page
  ASSERT_TRUE(WriteIniConverterState(0));
  // What a converter writes is seen at once.
  ASSERT_TRUE(platform::IniFile(platform::IniFilePath()).WriteString("Transformadores", "Transformado", "2"));
  EXPECT_EQ(ReadIniConverterState(), 2);
  EXPECT_EQ(ReadIniDataFolder(), "/home/ana/a\xC3\xB1o");
}

}  // namespace
