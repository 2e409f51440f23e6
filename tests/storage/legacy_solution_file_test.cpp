// Legacy solution files with their free-text companions, and notes files.
#include "storage/legacy_solution_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/data_set_file.h"
#include "storage/legacy_files.h"
#include "storage/notes_file.h"
#include "storage/sample_data_set.h"
#include "support/model_fixture.h"
#include "support/temp_folder.h"

namespace {

using legacy_files::Companion;
using legacy_files::FreeText;
using legacy_files::Session;
using legacy_files::Solution;

// Builds a string from a fixed-width character field, stopping at the first NUL or after N bytes,
// whichever comes first. A field filled to its full width with no terminator still gives its N
// characters and is never read past its end.
template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Everything a legacy solution read may change.
struct TimetableImage {
  // Snapshots the live model when it is built, so two images compare equal under the defaulted ==
  // only if every captured member matches. Those members are the session bytes, the three grids,
  // the free texts, the comment, the counters and flags, both editing cursors and the data file
  // tag.
  TimetableImage() {
    const TimetableModel& m = Model();
    // Only sessions 0 through LastSessionIndex are copied, as raw bytes. With LastSessionIndex at
    // -1 the string is empty, and sessions past the last index never take part in a comparison.
    sessions.assign(reinterpret_cast<const char*>(m.Sessions.data()),
                    sizeof(SessionRecord) * std::size_t(m.LastSessionIndex + 1));
    // The grids are copied in the order group, teacher, room. A change to any cell of any layer
    // makes the images differ.
    occupancy = {m.GroupOccupancy, m.TeacherOccupancy, m.RoomOccupancy};
    texts.assign(reinterpret_cast<const char*>(m.FreeTexts.data()), sizeof(FreeTextRecord) * m.FreeTexts.size());
    comment = std::string(m.SolutionComment.data(), m.SolutionComment.size());
    // The flags are widened to int32 next to the counters and the two global cursors. A flag that
    // flips shows as a 0 to 1 difference in this vector.
    state = {m.LastSessionIndex, m.FreeTextCount, m.Parameters.HalfHourMode, m.SolutionPresent, m.DataModified,
             m.KeysPending, EditedSession, CurrentFreeText};
    // The tag is copied only up to its first NUL, so bytes after the terminator are not compared.
    tag = DataFileTag.data();
  }
  bool operator==(const TimetableImage&) const = default;

  std::string sessions, texts, comment, tag;
  std::vector<std::vector<int32_t>> occupancy;
  std::vector<int32_t> state;
};

class LegacySolutionTest : public ScriptedModelFixture {
 protected:
  // Opens the legacy data set of version `v` as the open command does.
  void OpenDataSet(char v) {
    // The data set must read with result 1 and must report a legacy solution before any solution
    // file is read. A failed ASSERT here returns only from this helper.
    ASSERT_EQ(ReadDataSetFile(folder_.Write("ESCUELA.DAT", legacy_files::DataSet(v))), 1);
    ASSERT_TRUE(DataSetHasLegacySolution());
  }

  // Every test writes its files here under the same names, so each round overwrites the files of
  // the round before.
  TempFolder folder_;
};

TEST_F(LegacySolutionTest, EveryLayoutIsReadIntoTheTimetableOfTheOpenDataSet) {
  // The letters compare as characters, so '6' < '9' < 'A' < 'B' < 'D' < 'F' < 'O'. Each threshold
  // test below must be read that way; for example, 'O' counts as "from D on".
  for (char v : {'6', '9', 'A', 'B', 'D', 'O', 'F'}) {
    SCOPED_TRACE(std::string("version ") + v);
    // Reruns the base fixture's setup at the start of each round, so a version's read does not
    // start from the timetable the previous round loaded.
    ModelFixture::SetUp();
    // '6', '9' and 'A' are the oem layouts and open the version 'A' data set. The others open 'F'.
    // In oem layouts the byte 0xA4 of the comment and free texts is expected back as 0xF1, while
    // later layouts keep 0xA4.
    const bool oem = v < 'B';
    OpenDataSet(oem ? 'A' : 'F');
    // The companion is found next to the solution by its name, with the extension's R turned into
    // T, so the two files must share a base name.
    const std::string path = folder_.Write("ESCUELA.R01", Solution(v, legacy_files::SampleSessions(v), "Horario \xA4"));
    folder_.Write("ESCUELA.T01",
                  Companion(v, {FreeText{.cell = 5, .teacher = "ANA", .group = "1A", .lines = {"Guardia \xA4"}},
                                FreeText{.cell = -1}}));
    ASSERT_EQ(ReadSolutionFile(path), 1);
    EXPECT_TRUE(ui_.Messages().empty());
    TimetableModel& m = Model();
    EXPECT_EQ(SolutionFilePath, path);
    // The tag after the read carries the layout letter. For version 'D' it is "ROZEDU-VD.10D".
    EXPECT_EQ(std::string(DataFileTag.data()), std::string("ROZEDU-V") + v + ".10D") << "the companion's tag";
    EXPECT_TRUE(m.SolutionPresent && m.KeysPending);
    EXPECT_FALSE(m.DataModified);
    // SampleSessions gives four sessions, so the valid indexes are 0 to 3.
    ASSERT_EQ(m.LastSessionIndex, 3);

    const SessionRecord& mat = m.Sessions[0];
    EXPECT_EQ((std::vector<int32_t>{mat.Line, mat.SubjectName, mat.Group, mat.Teacher, mat.Room, mat.ChosenRoom}),
              (std::vector<int32_t>{0, 0, 0, 0, 0, NoEntry}));
    EXPECT_EQ(mat.PlacedCell, 6);
    EXPECT_EQ(mat.Length, 4);
    EXPECT_EQ(mat.SessionFlags, 1);
    EXPECT_EQ(mat.NALUM, 25);
    EXPECT_EQ(mat.Type, 'G');
    EXPECT_EQ(mat.Connection, 7) << "below B the line's connection";
    // A block link exists only from 'B' on. Earlier layouts leave it NoEntry while BlockCount is
    // still 1.
    EXPECT_EQ(mat.BlockLink, v >= 'B' ? 3 : NoEntry);
    EXPECT_EQ(mat.BlockCount, 1);
    EXPECT_EQ(mat.NextInRing, 0);

    const SessionRecord& esp2 = m.Sessions[2];
    EXPECT_EQ((std::vector<int32_t>{esp2.Line, esp2.Group, esp2.Teacher, esp2.Room, esp2.NextInRing}),
              (std::vector<int32_t>{1, 1, 1, 1, 1}));
    // A chosen teacher is kept from 'A' on, so only '6' and '9' give NoEntry. The saved teacher
    // mirrors it in every version.
    EXPECT_EQ(esp2.ChosenTeacher, v >= 'A' ? 0 : NoEntry);
    EXPECT_EQ(esp2.SavedTeacher, esp2.ChosenTeacher);
    EXPECT_EQ(esp2.BlockPosition, v >= 'B' ? 1 : 0);

    const SessionRecord& extra = m.Sessions[3];
    EXPECT_EQ(extra.PlacedCell, NotPlaced);
    // RoomOverride is read from 'D' on, which covers 'D', 'F' and 'O'. FlexibleConnection is set
    // only for 'D', with the value 12.
    EXPECT_EQ(extra.RoomOverride, v >= 'D' ? 1 : NoEntry);
    EXPECT_EQ(extra.Connection, oem ? 7 : NoEntry) << "0 and 1000 are no connection; \"F\" makes it flexible";
    EXPECT_EQ(extra.FlexibleConnection, v == 'D' ? 12 : NoEntry);

    // The grids hold the placed sessions.
    EXPECT_EQ(m.Occupancy(EntityTable::Groups, 0)[6], 0);
    // Session 0 is placed at cell 6 with length 4, so it occupies cells 6 through 9. Its teacher's
    // grid therefore holds it at cell 9 and is free at cell 10.
    EXPECT_EQ(m.Occupancy(EntityTable::Teachers, 0)[9], 0);
    EXPECT_EQ(m.Occupancy(EntityTable::Teachers, 0)[10], FreeCell);
    EXPECT_EQ(m.Occupancy(EntityTable::Rooms, 0)[7], 0);
    EXPECT_EQ(m.Occupancy(EntityTable::Groups, 1)[13], 1);
    // Sessions 1 and 2 hold consecutive cells 13 and 14 of group 1's grid, and room 1 holds
    // session 2 at cell 15.
    EXPECT_EQ(m.Occupancy(EntityTable::Groups, 1)[14], 2);
    EXPECT_EQ(m.Occupancy(EntityTable::Rooms, 1)[15], 2);

    EXPECT_EQ(std::string(m.SolutionComment.data()), oem ? "Horario \xF1" : "Horario \xA4");
    EXPECT_EQ(m.FreeTextCount, 2);
    const FreeTextRecord& text = m.FreeTexts[0];
    EXPECT_EQ(text.Cell, 5);
    // "ANA" and "1A" resolve to index 0. No room is given, so RoomId stays NoEntry.
    EXPECT_EQ((std::vector<int32_t>{text.TeacherId, text.GroupId, text.RoomId}),
              (std::vector<int32_t>{0, 0, NoEntry}));
    EXPECT_EQ(Text(text.TextLines[0]), oem ? "Guardia \xF1" : "Guardia \xA4");
    // A companion cell of -1 reads as FreeCell, and the free text still counts toward
    // FreeTextCount.
    EXPECT_EQ(m.FreeTexts[1].Cell, FreeCell);

    // Saved in the current version, the timetable reads back.
    const std::string sessions(reinterpret_cast<const char*>(m.Sessions.data()), 4 * sizeof(SessionRecord));
    ASSERT_EQ(LoadDataSet(EncodeDataSet(Model())), DataSetReadResult::Loaded);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(m.Sessions.data()), 4 * sizeof(SessionRecord)) ==
                sessions);
  }
}

TEST_F(LegacySolutionTest, CompanionsKeepTheirCellsAndAreCutToTheTable) {
  OpenDataSet('F');
  const std::string path = folder_.Write("ESCUELA.R01", Solution('F', legacy_files::SampleSessions('F'), ""));
  // A version "A" companion: a cell short of 256 is kept, -1 is free.
  folder_.Write("ESCUELA.T01", Companion('A', {FreeText{.cell = 256, .room = "GYM", .lines = {"Aula"}},
                                               FreeText{.cell = -1, .teacher = "ANA"}}));
  ASSERT_EQ(ReadSolutionFile(path), 1);
  // A version 'A' companion keeps cell 256 as it stands, and "GYM" resolves to room index 1.
  EXPECT_EQ(Model().FreeTexts[0].Cell, 256);
  EXPECT_EQ(Model().FreeTexts[0].RoomId, 1);
  EXPECT_EQ(Model().FreeTexts[1].Cell, FreeCell);

  // A companion of 4000 texts gives the 3000 the table holds; the others
  // are not even read.
  std::vector<FreeText> many(3000, FreeText{.cell = 3, .lines = {"x"}});
  // The first 3000 texts use cell 3 and the last 1000 use cell 4. That way, text 2999 having cell
  // 3 shows that the cut falls exactly at the table's end.
  many.resize(4000, FreeText{.cell = 4, .lines = {"y"}});
  const std::string companion = folder_.Write("ESCUELA.T01", Companion('B', many));
  std::uint64_t asked = 0;
  {
    // While this scope lives, the callback adds up the bytes each read step asks for. It returns 0
    // for every step.
    platform::ScopedFileFaults count([&](platform::FileStep step, std::size_t& bytes) {
      if (step == platform::FileStep::Read) asked += bytes;
      return 0;
    });
    ASSERT_EQ(ReadSolutionFile(path), 1);
  }
  EXPECT_EQ(Model().FreeTextCount, 3000);
  EXPECT_EQ(Model().FreeTexts[2999].Cell, 3);
  // The total asked must fall short of both files' sizes by more than 900 × 148 bytes, so most of
  // the 1000 surplus texts are never requested.
  EXPECT_LT(asked, std::filesystem::file_size(path) + std::filesystem::file_size(companion) - 900 * 148);

  // Without a companion the solution has no free texts.
  std::filesystem::remove(folder_.File("ESCUELA.T01"));
  ASSERT_EQ(ReadSolutionFile(path), 1);
  EXPECT_EQ(Model().FreeTextCount, 0);
  // Text 0 shows FreeCell, so the texts of the previous read are cleared, not left in place.
  EXPECT_EQ(Model().FreeTexts[0].Cell, FreeCell);
}

TEST_F(LegacySolutionTest, ASessionThatFindsNoFreeRoomLayerLosesItsPlacementWithItsRing) {
  OpenDataSet('F');
  // Room A1 takes one session at a time from cell 1 on. MAT holds it at
  // cell 2; a ring of two ESP meets it there with its second member, and a
  // ring whose two members stand at the same cell does not share a layer.
  // A session whose line is gone holds no cell.
  const Session mat{.subject = "MAT", .group = "1A", .teacher = "ANA", .room = "A1", .next = 0, .cell = 2};
  const Session esp{.subject = "ESP", .group = "2BCD", .teacher = "LU\xA5S", .room = "A1"};
  // By index: 0 is mat, a ring of itself at cell 2. Sessions 1 and 2 form one ring, at cells 4 and
  // 2. Sessions 3 and 4 form another ring, both at cell 6. Session 5 has the subject FIS, which
  // has no line.
  Session s1 = esp, s2 = esp, s3 = mat, s4 = esp, gone = esp;
  s1.next = 2;
  s1.cell = 4;
  s2.next = 1;
  s2.cell = 2;
  s3.next = 4;
  s3.cell = 6;
  s4.next = 3;
  s4.cell = 6;
  gone.subject = "FIS";
  gone.next = 5;
  gone.cell = 8;
  ASSERT_EQ(ReadSolutionFile(folder_.Write("ESCUELA.R01", Solution('F', {mat, s1, s2, s3, s4, gone}, ""))), 1);
  TimetableModel& m = Model();
  EXPECT_EQ(m.Sessions[0].PlacedCell, 2);
  // Session 2 meets mat in room A1 at cell 2, so ring {1,2} is unplaced whole, s1 at cell 4
  // included. Ring {3,4} is refused because both members stand at cell 6. Session 5 has no line.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(m.Sessions[i].PlacedCell, NotPlaced) << "session " << i;
  EXPECT_EQ(m.Sessions[5].Line, NoEntry);
  EXPECT_EQ(m.Occupancy(EntityTable::Groups, 1)[8], FreeCell);
  const int32_t* a1 = m.Occupancy(EntityTable::Rooms, 0);
  EXPECT_EQ(a1[2], 0);
  EXPECT_EQ(a1[4], FreeCell);
  EXPECT_EQ(a1[6], FreeCell);
  // GridCells offsets into room 0's second layer, so neither layer keeps a member of ring {3,4} at
  // cell 6.
  EXPECT_EQ(a1[GridCells + 6], FreeCell);
  EXPECT_EQ(m.Occupancy(EntityTable::Groups, 1)[4], FreeCell);
  EXPECT_EQ(m.Occupancy(EntityTable::Groups, 0)[6], FreeCell);
}

TEST_F(LegacySolutionTest, ADamagedSolutionIsRefusedWithTheTimetableAsItWas) {
  OpenDataSet('F');
  const std::vector<Session> sessions = legacy_files::SampleSessions('F');
  const std::string good = Solution('F', sessions, "Bueno");
  const std::string goodCompanion = Companion('F', {FreeText{.cell = 5, .teacher = "ANA"}});
  const std::string path = folder_.Write("ESCUELA.R01", good);
  folder_.Write("ESCUELA.T01", goodCompanion);
  ASSERT_EQ(ReadSolutionFile(path), 1);
  // The editing cursors are set before the snapshot, so the image also shows that a refused read
  // leaves them untouched.
  EditedSession = 2;
  CurrentFreeText = 0;
  const TimetableImage before;

  const std::string cannotOpen = "Imposible abrir archivo.";
  const std::string incompatible = "Archivo incompatible.";
  const std::string tooLarge = "Este archivo no cabe en la memoria.";
  std::vector<Session> looped = sessions;
  looped[2].next = 2;
  std::vector<Session> outside = sessions;
  outside[0].next = 4;
  struct Bad {
    const char* what;
    std::string solution, companion;
    std::string message;
  };
  const std::vector<Bad> cases = {
      {"another format", "ZEDAVOZI-Q.00D 3 " + good.substr(good.find(" 3 ") + 3), goodCompanion, incompatible},
      {"version 3", "ROZEDU-V3" + good.substr(9), goodCompanion, incompatible},
      {"20001 sessions", "ROZEDU-VF.10D 20000 ", goodCompanion, tooLarge},
      {"a session index below -1", "ROZEDU-VF.10D -2 ", goodCompanion, incompatible},
      {"sessions cut short", good.substr(0, good.size() - 1200 - 10), goodCompanion, incompatible},
      {"no comment", good.substr(0, good.size() - 600), goodCompanion, incompatible},
      {"a ring link past the last session", Solution('F', outside, ""), goodCompanion, incompatible},
      {"two rings joined into one", Solution('F', looped, ""), goodCompanion, incompatible},
      {"a companion of another format", good, "XX " + goodCompanion.substr(14), incompatible},
      {"a companion cut short", good, goodCompanion.substr(0, goodCompanion.size() - 1), incompatible},
      {"a companion that cannot be read", good, "", cannotOpen},
      {"a solution a byte longer than its sessions and comment", good + "x", goodCompanion, incompatible},
      {"a companion a byte longer than its texts", good, goodCompanion + "x", incompatible},
  };
  for (const Bad& bad : cases) {
    SCOPED_TRACE(bad.what);
    ui_.Clear();
    folder_.Write("ESCUELA.R01", bad.solution);
    // remove_all is used because the previous round may have left a directory at this path.
    std::filesystem::remove_all(folder_.File("ESCUELA.T01"));
    if (bad.companion.empty()) {
      // A directory under the companion's name exists but cannot be read as a file, which gives
      // the cannot-open message.
      std::filesystem::create_directory(folder_.File("ESCUELA.T01"));
    } else {
      folder_.Write("ESCUELA.T01", bad.companion);
    }
    EXPECT_EQ(ReadSolutionFile(path), 0);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{bad.message});
    // After every refusal the model, the cursors and the tag must match the image taken before the
    // first bad file.
    EXPECT_TRUE(TimetableImage() == before);
  }
  ui_.Clear();
  // A solution file that does not exist gives the same cannot-open message, and the model is again
  // unchanged.
  EXPECT_EQ(ReadSolutionFile(folder_.File("NINGUNA.R01")), 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{cannotOpen});
  EXPECT_TRUE(TimetableImage() == before);
}

// A file is judged by its header before its body is read: a solution file
// or companion of 3 GB is refused after its first bytes.
TEST_F(LegacySolutionTest, HugeFilesAreRefusedBeforeTheirBodyIsRead) {
  OpenDataSet('F');
  const std::string good = Solution('F', legacy_files::SampleSessions('F'), "Bueno");
  const std::string goodCompanion = Companion('F', {FreeText{.cell = 5, .teacher = "ANA"}});
  const std::string path = folder_.File("ESCUELA.R01");
  constexpr off_t kThreeGigabytes = off_t(3) << 30;
  for (const bool hugeSolution : {true, false}) {
    SCOPED_TRACE(hugeSolution ? "solution" : "companion");
    folder_.Write("ESCUELA.R01", good);
    folder_.Write("ESCUELA.T01", goodCompanion);
    // truncate extends the file with zeros to 3 GiB, so only its first bytes are real content.
    ASSERT_EQ(::truncate(folder_.File(hugeSolution ? "ESCUELA.R01" : "ESCUELA.T01").c_str(), kThreeGigabytes), 0);
    ui_.Clear();
    std::uint64_t asked = 0;
    {
      platform::ScopedFileFaults count([&](platform::FileStep step, std::size_t& bytes) {
        if (step == platform::FileStep::Read) asked += bytes;
        return 0;
      });
      EXPECT_EQ(ReadSolutionFile(path), 0);
    }
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Archivo incompatible."});
    // The refusal must come after no more than 128 KiB has been asked for, far less than the
    // file's size.
    EXPECT_LE(asked, 2 * 64u * 1024);
  }
}

TEST_F(LegacySolutionTest, TheChosenFileMustBeTheDataSetsAndItsExtensionBeginWithR) {
  struct Case {
    const char* chosen;
    int result;
    const char* message;
  };
  const std::string data = "/escuelas/Escuela.dat";
  // The base name is compared without regard to case, the solution may sit in another folder, and
  // a lowercase 'r' counts. A name with no extension is refused like a wrong letter.
  for (const Case& c : {Case{"/escuelas/ESCUELA.R01", 1, ""}, Case{"/otra/escuela.r7", 1, ""},
                        Case{"/escuelas/OTRA.R01", 0, "El nombre del fichero 'soluci\xF3n', debe ser el mismo que el del fichero 'datos'."},
                        Case{"/escuelas/ESCUELA.S01", 0, "La primera letra de la extensi\xF3n debe ser 'R'"},
                        Case{"/escuelas/ESCUELA", 0, "La primera letra de la extensi\xF3n debe ser 'R'"}}) {
    SCOPED_TRACE(c.chosen);
    ui_.Clear();
    EXPECT_EQ(CheckSolutionFileName(c.chosen, data), c.result);
    EXPECT_EQ(MessageTexts(), c.result ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
  // With no file present, the extension's R or r becomes T or t in the same case.
  EXPECT_EQ(CompanionPath("/no/such/ESCUELA.R01"), "/no/such/ESCUELA.T01");
  EXPECT_EQ(CompanionPath("/no/such/escuela.r01"), "/no/such/escuela.t01");
  // An existing companion is found in whatever case it has.
  folder_.Write("escuela.t02", "");
  EXPECT_EQ(CompanionPath(folder_.File("ESCUELA.R02")), folder_.File("escuela.t02"));
}

TEST_F(LegacySolutionTest, TheNotesFileGivesTheNotesThatTheDataSetDoesNotHold) {
  sample::Build();
  std::string file = EncodeDataSet(Model());
  const TimetableModel& m = Model();
  // The notes section takes 308 bytes for each group, teacher and room. Cutting that many bytes
  // off the end gives a data set with no notes section.
  const std::size_t notes = 308 * std::size_t(m.GroupCount + m.TeacherCount + m.RoomCount);
  const std::string withoutNotes = file.substr(0, file.size() - notes);
  using legacy_files::Note;
  // The records test, in order: a name that resolves, a teacher who does not exist, kind 255, a
  // 309-character text, a record of another kind, and a note that comes after it.
  folder_.Write("centro.kom", legacy_files::NotesFile({Note{'G', "1B", "Grupo de tarde"},
                                                       Note{'P', "ZZZ", "Profesor que no existe"},
                                                       Note{char(255), "", "Libre"},
                                                       Note{'A', "GYM", std::string(309, 'n')},
                                                       Note{'X', "1A", "Fin"}, Note{'G', "1A", "No llega"}}));

  // A file without a notes section keeps the notes file's notes.
  ASSERT_EQ(ReadDataSetFile(folder_.Write("CENTRO.DAT", withoutNotes)), 1);
  const std::vector<EntityNoteRecord>& read = Model().EntityNotes;
  EXPECT_EQ(read[0].NoteKind, 'G');
  EXPECT_EQ(read[0].EntityId, 1);
  EXPECT_EQ(Text(read[0].Text), "Grupo de tarde");
  EXPECT_EQ(read[1].NoteKind, 'P');
  EXPECT_EQ(read[1].EntityId, NoEntry) << "no teacher ZZZ; the text stays";
  EXPECT_EQ(Text(read[1].Text), "Profesor que no existe");
  EXPECT_EQ(static_cast<uint8_t>(read[2].NoteKind), 255);
  EXPECT_EQ(read[2].EntityId, NoEntry);
  EXPECT_EQ(read[3].EntityId, 1);
  // The 309-character note comes back cut to 299 characters.
  EXPECT_EQ(Text(read[3].Text), std::string(299, 'n'));
  EXPECT_EQ(read[4].EntityId, NoEntry) << "a record of another kind ends the notes";
  // Record 4 is left with kind 0 and no entity. The "1A" note after the 'X' record is never read.
  EXPECT_EQ(read[4].NoteKind, 0);
  EXPECT_EQ(Model().GetEntityNote(EntityTable::Groups, 1), 1);

  // A notes file larger than any (a header and a record for every note the
  // model holds) is named and not read; the data set opens without it.
  const auto readCounting = [&](std::uint64_t& asked) {
    platform::ScopedFileFaults count([&](platform::FileStep step, std::size_t& bytes) {
      if (step == platform::FileStep::Read) asked += bytes;
      return 0;
    });
    return ReadDataSetFile(folder_.File("CENTRO.DAT"));
  };
  const std::string notesFile = folder_.Read("centro.kom");
  std::filesystem::remove(folder_.File("centro.kom"));
  std::uint64_t withoutFile = 0, withHugeFile = 0;
  ASSERT_EQ(readCounting(withoutFile), 1);
  // The largest notes file that is read is a 14-byte header plus 316 bytes for each note the model
  // holds.
  const off_t largest = off_t(14 + 316 * Model().EntityNotes.size());
  for (const off_t size : {largest + 1, off_t(3) << 30}) {
    folder_.Write("centro.kom", notesFile);
    ASSERT_EQ(::truncate(folder_.File("centro.kom").c_str(), size), 0);
    ui_.Clear();
    withHugeFile = 0;
    ASSERT_EQ(readCounting(withHugeFile), 1);
    // One byte over the limit, or 3 GiB, asks for exactly as many bytes as having no notes file at
    // all. The file is refused by its size without being read.
    EXPECT_EQ(withHugeFile, withoutFile) << "the notes file was read";
    // read still refers to Model().EntityNotes. Kind 0 in note 0 shows that no notes were loaded
    // from the refused file.
    EXPECT_EQ(read[0].NoteKind, 0);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Archivo incompatible. (" + folder_.File("centro.kom") + ")"});
  }
  folder_.Write("centro.kom", notesFile);
  ASSERT_EQ(::truncate(folder_.File("centro.kom").c_str(), largest), 0);
  ASSERT_EQ(ReadDataSetFile(folder_.File("CENTRO.DAT")), 1);
  EXPECT_EQ(read[0].NoteKind, 'G') << "the largest notes file is read";
  folder_.Write("centro.kom", notesFile);

  // The notes section of the file replaces them.
  ASSERT_EQ(ReadDataSetFile(folder_.Write("CENTRO.DAT", file)), 1);
  // When the data set has its own notes section, that section replaces the notes file's notes.
  EXPECT_EQ(Model().GetEntityNote(EntityTable::Groups, 1), 0);
  EXPECT_EQ(Model().GetEntityNote(EntityTable::Groups, 0), 1);

  // The data sets of the oldest versions do not look for one.
  folder_.Write("ESCUELA.KOM", legacy_files::NotesFile({Note{'G', "1A", "Nota"}}));
  ASSERT_EQ(ReadDataSetFile(folder_.Write("ESCUELA.DAT", legacy_files::DataSet('F'))), 1);
  // The version 'F' data set ignores ESCUELA.KOM, so note 0 names no entity.
  EXPECT_EQ(Model().EntityNotes[0].EntityId, NoEntry);
  // The notes file is found in the case it has on disk, here lowercase for an uppercase data set
  // name.
  EXPECT_EQ(NotesFilePath(folder_.File("CENTRO.DAT")), folder_.File("centro.kom"));

  // Save As takes the notes file along.
  ASSERT_TRUE(MoveNotesFile(folder_.File("CENTRO.DAT"), folder_.File("NUEVO.DAT")));
  EXPECT_EQ(folder_.Read("NUEVO.KOM"), notesFile);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("centro.kom")));
  // Having no notes file to move still counts as success, and no file is created.
  EXPECT_TRUE(MoveNotesFile(folder_.File("CENTRO.DAT"), folder_.File("OTRO.DAT"))) << "none to move";
  EXPECT_FALSE(std::filesystem::exists(folder_.File("OTRO.KOM")));
}

}  // namespace
