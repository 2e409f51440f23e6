/*
 * Checks TimetableModel as a store of fixed byte records. It tests that written fields land at the
 * file's offsets and come back whole, that allocation builds empty tables with the default week,
 * and that a failed allocation leaves nothing behind. It also tests that accessors stop at each
 * table's capacity, and how ResetModel, ClearSolution, Swap, entity notes, connection colours, day
 * bands, the half-hour check and the free-text search and tidying change the model. Most tests
 * work on the ModelFixture's model through Model(); two build their own with AllocateModel.
 * Offsets are read back through local little-endian helpers, not through the fields, so a moved
 * field shows up as a wrong offset.
 */
#include "engine/model/timetable_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/model/engine_state.h"
#include "support/model_fixture.h"
#include "support/sanitizers.h"

namespace {

// Copies a record's bytes, padding included, into a string, so two images compare byte by byte.
template <typename Record>
std::string ImageOf(const Record& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Rebuilds a record from an image with memcpy; the image must hold at least sizeof(Record) bytes.
template <typename Record>
Record FromImage(const std::string& image) {
  Record record;
  std::memcpy(static_cast<void*>(&record), image.data(), sizeof record);
  return record;
}

// The little-endian bytes of a 32-bit or 16-bit value at an offset.
int32_t Int32At(const std::string& image, std::size_t offset) {
  const auto b = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(image[offset + i])); };
  return static_cast<int32_t>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
}
int16_t Int16At(const std::string& image, std::size_t offset) {
  const auto b = [&](std::size_t i) { return static_cast<uint16_t>(static_cast<unsigned char>(image[offset + i])); };
  return static_cast<int16_t>(b(0) | b(1) << 8);
}

// Writes a record to bytes, reads it back and expects the same bytes, so every byte, padding too,
// survives a trip through an image.
template <typename Record>
void ExpectRoundTrip(const Record& record) {
  const std::string image = ImageOf(record);
  const Record back = FromImage<Record>(image);
  EXPECT_EQ(ImageOf(back), image);
}

}  // namespace

// The stored records are byte images: the values written through the field
// names must land at the file's offsets, little-endian, and come back whole.
TEST(ModelRecords, ByteImagesFollowTheFileLayout) {
  // The braces zero the record, so bytes that were not written are zero and the expected
  // substrings can include the terminators.
  SubjectNameRecord name{};
  name.ID = 7;
  std::strcpy(name.ABREV, "MAT");
  name.POND = 3;
  name.COLORFONDO = 0x123456;
  name.ACTIV = 1;
  std::string image = ImageOf(name);
  EXPECT_EQ(Int32At(image, 0), 7);
  EXPECT_EQ(image.substr(85, 4), std::string("MAT\0", 4));
  EXPECT_EQ(image[107], 3);
  EXPECT_EQ(Int32At(image, 120), 0x123456);
  EXPECT_EQ(Int32At(image, 132), 1);
  ExpectRoundTrip(name);

  EntityRecord group{};
  std::strcpy(group.TURNO, "M");
  std::strcpy(group.NIVEL, "ESO");
  std::strcpy(group.CURSO, "1");
  std::strcpy(group.GRUPO, "A");
  std::strcpy(group.TUTOR, "Luisa");
  group.MAXALUM = 30;
  // The last grid cell, index 279, lands at 230 + 279 = 509.
  group.CUAD[279] = 'x';
  image = ImageOf(group);
  EXPECT_EQ(image.substr(8, 2), std::string("M\0", 2));
  EXPECT_EQ(image.substr(10, 4), std::string("ESO\0", 4));
  EXPECT_EQ(image.substr(22, 6), std::string("Luisa\0", 6));
  EXPECT_EQ(Int32At(image, 100), 30);
  EXPECT_EQ(image[230 + 279], 'x');
  EXPECT_EQ(group.MAXHDIA, 30);  // the same bytes read as a teacher's field
  ExpectRoundTrip(group);

  SubjectLineRecord line{};
  std::strcpy(line.AULA[4], "LAB");
  line.NALUM = 25;
  line.TIPO = 'G';
  line.NCON = 12;
  line.NIVELCON = 3;
  line.CUAD[0] = 'p';
  image = ImageOf(line);
  EXPECT_EQ(image.substr(81, 4), std::string("LAB\0", 4));
  EXPECT_EQ(Int16At(image, 158), 25);
  EXPECT_EQ(image[160], 'G');
  EXPECT_EQ(Int16At(image, 162), 12);
  EXPECT_EQ(Int16At(image, 168), 3);
  EXPECT_EQ(image[240], 'p');
  ExpectRoundTrip(line);

  SessionRecord session{};
  session.NextInRing = 42;
  session.PlacedCell = 13;
  session.Length = 2;
  session.BlockLink = -5;
  // LayoutColumn is one byte, and 200 reads back as 200 only through unsigned char.
  session.LayoutColumn = 200;
  session.RegenerationMark = 1;
  image = ImageOf(session);
  EXPECT_EQ(Int32At(image, 52), 42);
  EXPECT_EQ(Int32At(image, 60), 13);
  EXPECT_EQ(image[64], 2);
  EXPECT_EQ(Int16At(image, 80), -5);
  EXPECT_EQ(static_cast<unsigned char>(image[92]), 200);
  EXPECT_EQ(Int32At(image, 96), 1);
  ExpectRoundTrip(session);

  FreeTextRecord text{};
  text.Cell = 17;
  text.RoomId = 4;
  std::strcpy(text.TextLines[4], "Recreo");
  image = ImageOf(text);
  EXPECT_EQ(Int16At(image, 0), 17);
  EXPECT_EQ(Int32At(image, 12), 4);
  EXPECT_EQ(image.substr(16 + 4 * 26, 7), std::string("Recreo\0", 7));
  ExpectRoundTrip(text);

  TeacherSubjectRecord teacherSubject{};
  teacherSubject.TeacherIndexes[9] = 77;
  std::strcpy(teacherSubject.PR[9], "JUA");
  teacherSubject.NGR[9] = 4;
  teacherSubject.ChoiceCounters[0] = 2;
  image = ImageOf(teacherSubject);
  // TeacherIndexes are 4-byte entries from offset 32, so entry 9 is at 68. PR entries are 11 bytes
  // from 72, so entry 9 is at 171. NGR entries are one byte each from 182.
  EXPECT_EQ(Int32At(image, 32 + 36), 77);
  EXPECT_EQ(image.substr(72 + 99, 4), std::string("JUA\0", 4));
  EXPECT_EQ(image[182 + 9], 4);
  EXPECT_EQ(image[192], 2);
  ExpectRoundTrip(teacherSubject);

  DepartmentLineRecord department{};
  department.MARCA = 1;
  department.THORAS = 40;
  department.NGR[9] = 6;
  std::strcpy(department.GR[9], "1A,1B");
  image = ImageOf(department);
  EXPECT_EQ(image[4], 1);
  EXPECT_EQ(Int32At(image, 112), 40);
  // NGR here are 4-byte entries from 312, so entry 9 is at 348. GR entries are 21 bytes from 352,
  // so entry 9 is at 541.
  EXPECT_EQ(Int32At(image, 312 + 36), 6);
  EXPECT_EQ(image.substr(352 + 189, 6), std::string("1A,1B\0", 6));
  ExpectRoundTrip(department);

  EntityNoteRecord note{};
  note.NoteKind = 'P';
  note.EntityId = 9;
  std::strcpy(note.Text, "nota");
  image = ImageOf(note);
  EXPECT_EQ(image[0], 'P');
  EXPECT_EQ(Int32At(image, 4), 9);
  EXPECT_EQ(image.substr(8, 5), std::string("nota\0", 5));
  ExpectRoundTrip(note);

  ConnectionRecord connection{};
  connection.ConnectionKind = 2;
  connection.Rows = 3;
  connection.Columns = 30;
  image = ImageOf(connection);
  EXPECT_EQ(Int32At(image, 0), 0);  // the member-list reference stays zero
  EXPECT_EQ(Int32At(image, 16), 2);
  EXPECT_EQ(Int32At(image, 20), 0);  // so does the layout reference
  EXPECT_EQ(Int32At(image, 24), 3);
  EXPECT_EQ(Int32At(image, 28), 30);
  ExpectRoundTrip(connection);

  ConnectionCell cell{};
  cell.Line = 5;
  cell.Length = 255;
  cell.BlockLink = NoEntry;
  cell.Session = -1;
  image = ImageOf(cell);
  EXPECT_EQ(Int32At(image, 0), 5);
  EXPECT_EQ(static_cast<unsigned char>(image[4]), 255);
  // BlockLink is 16-bit at offset 14; Session is 32-bit at 20.
  EXPECT_EQ(Int16At(image, 14), NoEntry);
  EXPECT_EQ(Int32At(image, 20), -1);
  ExpectRoundTrip(cell);
}

using TimetableModelTest = ModelFixture;

TEST_F(TimetableModelTest, AllocatedModelIsEmptyWithTheDefaultWeek) {
  TimetableModel model;
  // AllocateModel returns 1 on success. The checks below cover the default week, empty records and
  // free occupancy in every table.
  ASSERT_EQ(model.AllocateModel(), 1);
  EXPECT_EQ(model.Parameters.DaysPerWeek, 5);
  EXPECT_EQ(model.Parameters.HoursPerDay, 6);
  EXPECT_EQ(model.Parameters.MaxTeacherHoursPerDay, 5);
  EXPECT_EQ(model.Parameters.MinTeacherHoursPerDay, 2);
  EXPECT_EQ(model.Bands.Count, 1);
  EXPECT_EQ(model.Bands.Boundaries[1], 12);
  EXPECT_TRUE(model.WarningChecksWanted);
  EXPECT_FALSE(model.KeysPending);

  // Tables are allocated a few records past their capacity: 5 more for subject names and sessions,
  // 2 more for notes.
  EXPECT_EQ(model.SubjectNames.size(), std::size_t(SubjectNameCapacity + 5));
  EXPECT_EQ(model.Sessions.size(), std::size_t(SessionCapacity + 5));
  EXPECT_EQ(model.EntityNotes.size(), std::size_t(EntityNoteCapacity + 2));
  for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) {
    // Room grids hold RoomOccupancyCells cells, group and teacher grids GridCells, yet every CUAD
    // is GridCells dots.
    const int cells = table == EntityTable::Rooms ? RoomOccupancyCells : GridCells;
    for (int i = 0; i < TimetableModel::Capacity(table); ++i) {
      const EntityRecord& entity = model.Table(table)[i];
      ASSERT_EQ(entity.ID, NoEntry);
      ASSERT_EQ(std::string(entity.CUAD, GridCells), std::string(GridCells, '.'));
      const int32_t* occupancy = model.Occupancy(table, i);
      ASSERT_NE(occupancy, nullptr);
      for (int c = 0; c < cells; ++c) ASSERT_EQ(occupancy[c], FreeCell);
    }
  }
  for (const SubjectLineRecord& line : model.SubjectLines) {
    ASSERT_EQ(line.ID, NoEntry);
    ASSERT_EQ(line.NCON, NoEntry);
    ASSERT_EQ(line.CUAD[279], '.');
  }
  EXPECT_EQ(model.SubjectNames[0].ID, NoEntry);
  EXPECT_EQ(model.TeacherSubjects[0].TeacherIndexes[9], NoEntry);
  EXPECT_EQ(model.DepartmentLines[0].SubjectNameIndex, NoEntry);
  EXPECT_EQ(model.EntityNotes[0].EntityId, NoEntry);
  EXPECT_EQ(model.Connections[1].COLORFONDO, 0xFF4040);
  EXPECT_EQ(model.Connections[1].ESTILOFOND, 5);
  EXPECT_EQ(model.GetSubjectLineDerived(0), nullptr);  // allocated by key resolution

  // Once the model is freed, accessors return nullptr rather than reach released storage.
  model.FreeModel();
  EXPECT_FALSE(model.Allocated());
  EXPECT_EQ(model.GetSession(0), nullptr);
  EXPECT_EQ(model.Occupancy(EntityTable::Rooms, 0), nullptr);
}

// Out of memory half-way, the model is left with nothing allocated.
TEST(TimetableModelMemory, FailedAllocationLeavesNothingBehind) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs more address space than the cap leaves";
  // The child starts afresh: a fork would inherit the heap that earlier
  // tests freed, and the model would be built from it within the cap.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto allocateWithLittleMemory = [] {
    // Room for the first tables, not for the room occupancy.
    CapAddressSpace(16u << 20);
    TimetableModel model;
    const int result = model.AllocateModel();
    // _Exit ends the child at once, skipping destructors. Exit code 0 means AllocateModel returned
    // 0 and released even the tables that had fit: capacity() of 0 shows their vectors gave the
    // storage back.
    std::_Exit(result == 0 && !model.Allocated() && model.SubjectLines.capacity() == 0 &&
                       model.TeacherOccupancy.capacity() == 0
                   ? 0
                   : 1);
  };
  EXPECT_EXIT(allocateWithLittleMemory(), ::testing::ExitedWithCode(0), "");
}

// Indexes are checked against each table's capacity, not the vector's size: Sessions holds
// SessionCapacity + 5 records, yet GetSession(SessionCapacity) is nullptr.
TEST_F(TimetableModelTest, AccessorsReachOnlyTheTable) {
  TimetableModel& model = Model();
  EXPECT_EQ(model.GetSession(-1), nullptr);
  EXPECT_EQ(model.GetSession(SessionCapacity), nullptr);
  EXPECT_EQ(model.GetSession(SessionCapacity - 1), &model.Sessions[SessionCapacity - 1]);
  EXPECT_EQ(model.GetSubjectLine(SubjectLineCapacity), nullptr);
  EXPECT_NE(model.GetSubjectLine(SubjectLineCapacity - 1), nullptr);
  EXPECT_EQ(model.GetFreeText(FreeTextCapacity), nullptr);
  EXPECT_EQ(model.GetEntity(EntityTable::Rooms, RoomCapacity), nullptr);
  EXPECT_EQ(model.Occupancy(EntityTable::Teachers, -1), nullptr);
  // Consecutive rooms' grids are RoomOccupancyCells int32 values apart.
  EXPECT_EQ(model.Occupancy(EntityTable::Rooms, 1) - model.Occupancy(EntityTable::Rooms, 0), RoomOccupancyCells);
  EXPECT_EQ(model.GetConnection(ConnectionCapacity), nullptr);

  // SubjectLineDerived exists only after AllocateSubjectLineDerived, and it is bounded by
  // SubjectLineCapacity.
  ASSERT_TRUE(model.AllocateSubjectLineDerived());
  EXPECT_NE(model.GetSubjectLineDerived(SubjectLineCapacity - 1), nullptr);
  EXPECT_EQ(model.GetSubjectLineDerived(SubjectLineCapacity), nullptr);
}

// A layout has Rows + 1 rows of Columns cells, the extra row being the summary row, and cell (row,
// column) sits at row * Columns + column.
TEST_F(TimetableModelTest, ConnectionCellsIncludeTheSummaryRowOnly) {
  TimetableModel& model = Model();
  EXPECT_EQ(model.GetConnectionCell(4, 0, 0), nullptr);  // no layout built

  ConnectionRecord& connection = model.Connections[4];
  connection.Rows = 2;
  connection.Columns = 5;
  model.LayoutCells(4)->resize(3 * 5 + 1);
  // With 2 rows and 5 columns the vector holds 3 * 5 + 1 = 16 cells, and row 2, column 4 is 2 * 5
  // + 4 = 14.
  EXPECT_EQ(model.GetConnectionCell(4, 2, 4), &(*model.LayoutCells(4))[14]);  // SummaryRow
  EXPECT_EQ(model.GetConnectionCell(4, 3, 0), nullptr);
  EXPECT_EQ(model.GetConnectionCell(4, 0, 5), nullptr);
  EXPECT_EQ(model.GetConnectionCell(4, -1, 0), nullptr);
  EXPECT_EQ(model.GetConnectionCell(1000, 0, 0), nullptr);

  // Counts that promise more than the matrix holds never reach past it.
  connection.Columns = 50;
  // Row 2, column 49 would be 2 * 50 + 49 = 149, past the 16 cells, so the vector's real size
  // bounds the lookup too.
  EXPECT_EQ(model.GetConnectionCell(4, 2, 49), nullptr);
}

TEST_F(TimetableModelTest, ResetEmptiesTheDataButKeepsTheSessions) {
  TimetableModel& model = Model();
  model.SubjectNameCount = model.GroupCount = model.TeacherCount = model.RoomCount = 3;
  model.SubjectLineCount = model.TeacherSubjectCount = model.DepartmentLineCount = model.FreeTextCount = 2;
  model.Teachers[1].ID = 1;
  *model.Occupancy(EntityTable::Teachers, 1) = 8;
  model.Sessions[5].Line = 3;
  model.LastSessionIndex = 5;
  model.FreeTexts[0].Cell = 4;
  model.DataComment[0] = 'x';
  model.MemberLines(7)->assign({2, 3, -1});
  model.ConnectionBackupLists[7].LayoutCells.resize(4);
  model.Connections[7].Rows = 9;

  // ResetModel zeroes the counts, frees every entity record and its occupancy, and empties the
  // comment, member lists and backup layouts. It also zeroes the connections and gives each
  // connection its palette colour again.
  model.ResetModel();
  EXPECT_EQ(model.SubjectNameCount + model.GroupCount + model.TeacherCount + model.RoomCount, 0);
  EXPECT_EQ(model.SubjectLineCount + model.TeacherSubjectCount + model.DepartmentLineCount + model.FreeTextCount, 0);
  EXPECT_EQ(model.Teachers[1].ID, NoEntry);
  EXPECT_EQ(*model.Occupancy(EntityTable::Teachers, 1), FreeCell);
  EXPECT_EQ(model.DataComment[0], 0);
  EXPECT_TRUE(model.MemberLines(7)->empty());
  EXPECT_TRUE(model.ConnectionBackupLists[7].LayoutCells.empty());
  EXPECT_EQ(model.Connections[7].Rows, 0);
  // ResetModel puts back the connection's colour from the palette cycle.
  EXPECT_EQ(model.Connections[7].COLORFONDO, model.GetConnectionColour(7));
  // The timetable is ClearSolution's to empty.
  EXPECT_EQ(model.Sessions[5].Line, 3);
  EXPECT_EQ(model.LastSessionIndex, 5);
  EXPECT_EQ(model.FreeTexts[0].Cell, 4);
}

TEST_F(TimetableModelTest, ClearSolutionEmptiesTheTimetable) {
  TimetableModel& model = Model();
  *model.Occupancy(EntityTable::Rooms, 2) = 6;
  model.Occupancy(EntityTable::Rooms, 2)[RoomOccupancyCells - 1] = 6;
  model.Sessions[6].Line = 1;
  model.Sessions[6].PlacedCell = 9;
  model.Sessions[6].SessionFlags = SessionFixed;
  model.LastSessionIndex = 6;
  model.TeacherSubjects[3].ChoiceCounters[9] = 2;
  model.FreeTexts[8].Cell = 4;
  model.FreeTextCount = 9;
  ASSERT_TRUE(model.AllocateSubjectLineDerived());
  model.SubjectLineDerived[0].SessionCount = 3;
  // The edit and cursor indexes are set so that ClearSolution can be seen returning them to -1.
  EditedSession = CurrentSession = EditedFreeText = CurrentFreeText = 4;

  // With flag 0, ClearSolution frees every room cell, resets each session to its empty form,
  // zeroes choice counters and derived session counts, and leaves free texts alone.
  model.ClearSolution(0);
  EXPECT_EQ(*model.Occupancy(EntityTable::Rooms, 2), FreeCell);
  EXPECT_EQ(model.Occupancy(EntityTable::Rooms, 2)[RoomOccupancyCells - 1], FreeCell);
  const SessionRecord& s = model.Sessions[6];
  EXPECT_EQ(s.Line, NoEntry);
  EXPECT_EQ(s.RoomOverride, NoEntry);
  EXPECT_EQ(s.BlockLink, NoEntry);
  EXPECT_EQ(s.ConnectionLevel, NoEntry);
  EXPECT_EQ(s.LayoutRow, 255);
  EXPECT_EQ(s.BlockCount, 1);
  EXPECT_EQ(s.PlacedCell, 0);
  EXPECT_EQ(s.SessionFlags, 0);
  EXPECT_EQ(model.LastSessionIndex, 0);
  EXPECT_EQ(model.TeacherSubjects[3].ChoiceCounters[9], 0);
  EXPECT_EQ(model.SubjectLineDerived[0].SessionCount, 0);
  EXPECT_EQ(EditedSession, -1);
  EXPECT_EQ(CurrentFreeText, -1);
  EXPECT_EQ(model.FreeTexts[8].Cell, 4);  // free texts stay without the flag

  model.ClearSolution(1);
  // With flag 1, the free texts are freed too, but FreeTextCount keeps its value.
  EXPECT_EQ(model.FreeTexts[8].Cell, FreeCell);
  EXPECT_EQ(model.FreeTexts[8].TeacherId, NoEntry);
  EXPECT_EQ(model.FreeTextCount, 9);
}

TEST_F(TimetableModelTest, SwapExchangesWholeModels) {
  TimetableModel scratch;
  ASSERT_EQ(scratch.AllocateModel(), 1);
  scratch.GroupCount = 2;
  scratch.Groups[1].ID = 1;
  std::strcpy(scratch.Groups[1].ABREV, "2B");
  const EntityRecord* scratchGroups = scratch.Groups.data();

  Model().GroupCount = 1;
  LookupCountRef = &Model().GroupCount;
  // Swap exchanges the tables' storage, not their contents, so Model() ends up owning scratch's
  // group array at the same address.
  Model().Swap(scratch);
  EXPECT_EQ(Model().Groups.data(), scratchGroups);  // no record was copied
  EXPECT_STREQ(Model().Groups[1].ABREV, "2B");
  // LookupCountRef still points at Model().GroupCount, which now holds the 2 that came from
  // scratch.
  EXPECT_EQ(*LookupCountRef, 2);  // the current model's count, now the new one
  EXPECT_EQ(scratch.GroupCount, 1);
  // Swapping back gives the fixture its own tables again before scratch is destroyed.
  Model().Swap(scratch);
}

TEST_F(TimetableModelTest, EntityNotesKeepOneNotePerEntity) {
  TimetableModel& model = Model();
  model.TeacherCount = 3;
  model.GroupCount = 1;
  for (int i = 0; i < 3; ++i) model.Teachers[i].ID = i;
  model.Groups[0].ID = 0;

  std::strcpy(model.NoteBuffer.data(), "primera");
  // PutEntityNote stores NoteBuffer as the note of one entity, identified by its kind and ID.
  model.PutEntityNote(EntityTable::Teachers, 2);
  std::strcpy(model.NoteBuffer.data(), "del grupo");
  model.PutEntityNote(EntityTable::Groups, 0);
  // A second note of teacher 2, as an old file may hold.
  model.EntityNotes[3] = model.EntityNotes[0];
  std::strcpy(model.EntityNotes[3].Text, "segunda");

  // GetEntityNote copies the first note of the entity into NoteBuffer and returns 1. It also
  // clears the EntityId of any later note of the same entity, so only one is kept.
  ASSERT_EQ(model.GetEntityNote(EntityTable::Teachers, 2), 1);
  EXPECT_STREQ(model.NoteBuffer.data(), "primera");
  EXPECT_EQ(model.EntityNotes[3].EntityId, NoEntry);
  ASSERT_EQ(model.GetEntityNote(EntityTable::Groups, 0), 1);
  EXPECT_STREQ(model.NoteBuffer.data(), "del grupo");
  // With no note, the call returns 0 and leaves NoteBuffer empty.
  EXPECT_EQ(model.GetEntityNote(EntityTable::Teachers, 0), 0);
  EXPECT_EQ(model.NoteBuffer[0], 0);

  // An empty buffer leaves the note in place.
  model.PutEntityNote(EntityTable::Teachers, 2);
  ASSERT_EQ(model.GetEntityNote(EntityTable::Teachers, 2), 1);
  EXPECT_STREQ(model.NoteBuffer.data(), "primera");

  // A full note is cut to its 299 characters.
  std::memset(model.NoteBuffer.data(), 'n', model.NoteBuffer.size());
  // The buffer has no terminator at all; the stored note is still cut and terminated.
  model.PutEntityNote(EntityTable::Teachers, 1);
  ASSERT_EQ(model.GetEntityNote(EntityTable::Teachers, 1), 1);
  EXPECT_EQ(std::strlen(model.NoteBuffer.data()), 299u);

  // Every slot in use: the note is dropped.
  model.EntityNotes[3].NoteKind = 'A';
  model.EntityNotes[3].EntityId = 5;
  std::strcpy(model.NoteBuffer.data(), "sin sitio");
  model.PutEntityNote(EntityTable::Teachers, 0);
  EXPECT_EQ(model.GetEntityNote(EntityTable::Teachers, 0), 0);

  // An index past the rooms' capacity finds no note.
  EXPECT_EQ(model.GetEntityNote(EntityTable::Rooms, RoomCapacity), 0);
}

TEST_F(TimetableModelTest, ConnectionColoursCycleThroughTwentyThree) {
  const TimetableModel& model = Model();
  // GetConnectionColour repeats every 23 connections, so ColourPalette[23] is never returned, even
  // for connection 23.
  EXPECT_EQ(model.GetConnectionColour(0), 0xFF2020);
  EXPECT_EQ(model.GetConnectionColour(23), model.GetConnectionColour(0));
  EXPECT_EQ(model.GetConnectionColour(22), 0xFF80FF);
  EXPECT_EQ(model.ColourPalette[23], 0xFFC0FF);
}

TEST_F(TimetableModelTest, DayBandsFollowThePositiveCuts) {
  struct Case {
    int hours;
    std::vector<int> cuts;
    int count;
    std::vector<int> boundaries;
  };
  // Cuts are in hours and boundaries in half-hour cells, ended by -1. For 8 hours with cuts 2 and
  // 5, the boundaries are 0, 4, 10, 16; zero cuts add no boundary.
  const Case cases[] = {
      {6, {0, 0, 0, 0, 0, 0}, 1, {0, 12, -1}},  // one band over the whole day
      {6, {3, 0, 0, 0, 0, 0}, 2, {0, 6, 12, -1}},
      {8, {2, 5, 0, 0, 0, 0}, 3, {0, 4, 10, 16, -1}},
      {8, {0, 5, 0, 0, 0, 0}, 2, {0, 10, 16, -1}},  // a cut after a gap still counts once
  };
  TimetableModel& model = Model();
  for (const Case& c : cases) {
    model.Parameters.HoursPerDay = c.hours;
    for (int k = 0; k < 6; ++k) model.Parameters.Cuts[k] = c.cuts[k];
    // UpdateDayBands rebuilds Bands from HoursPerDay and Cuts alone.
    model.UpdateDayBands();
    EXPECT_EQ(model.Bands.Count, c.count);
    for (std::size_t b = 0; b < c.boundaries.size(); ++b) EXPECT_EQ(model.Bands.Boundaries[b], c.boundaries[b]);
  }
}

TEST_F(TimetableModelTest, HalfHourUseIsFoundInLinesSessionsAndFreeTexts) {
  TimetableModel& model = Model();
  model.SubjectLineCount = 2;
  std::strcpy(model.SubjectLines[1].NHORAS, "2\xBD");
  // CheckHalfHourUse names where a half hour is used: 1 in the lines' hour texts, 2 in a placed
  // session, 3 in a free text, and 0 nowhere.
  EXPECT_EQ(model.CheckHalfHourUse(), 1);  // even without a solution
  std::strcpy(model.SubjectLines[1].NHORAS, "2");
  std::strcpy(model.SubjectLines[0].SESICON, "(1\xBD)");
  EXPECT_EQ(model.CheckHalfHourUse(), 1);
  model.SubjectLines[0].SESICON[0] = 0;
  EXPECT_EQ(model.CheckHalfHourUse(), 0);

  model.SolutionPresent = true;
  // Every session is unplaced, so only session 4, the last one counted, can show a half hour.
  for (SessionRecord& s : model.Sessions) s.PlacedCell = NotPlaced;
  model.LastSessionIndex = 4;
  model.Sessions[4].PlacedCell = 12 + 3;  // the last session, second half of hour 1 of day 1
  EXPECT_EQ(model.CheckHalfHourUse(), 2);
  // Cell 14 is day 1, position 2, on a whole hour.
  model.Sessions[4].PlacedCell = 14;
  EXPECT_EQ(model.CheckHalfHourUse(), 0);
  // In half hours each half of an hour's block has its record: the second
  // one stands on a half hour, its block does not. A block of three halves
  // ends on one.
  model.Parameters.HalfHourMode = 1;
  model.Sessions[4].Line = model.Sessions[3].Line = 0;
  model.Sessions[4].BlockCount = model.Sessions[3].BlockCount = 2;
  model.Sessions[3].BlockPosition = 1;
  // Session 3 is the second half at cell 15, an odd cell, but its block starts at 14.
  model.Sessions[3].PlacedCell = 15;
  EXPECT_EQ(model.CheckHalfHourUse(), 0);
  model.Sessions[4].BlockCount = model.Sessions[3].BlockCount = 3;
  EXPECT_EQ(model.CheckHalfHourUse(), 2);
  model.Sessions[3].PlacedCell = model.Sessions[4].PlacedCell = NotPlaced;

  // A free text at cell 5, an odd cell, that belongs to no entity.
  model.FreeTexts[2].Cell = 5;
  model.FreeTexts[2].TeacherId = model.FreeTexts[2].GroupId = model.FreeTexts[2].RoomId = NoEntry;
  EXPECT_EQ(model.CheckHalfHourUse(), 3);
}

TEST_F(TimetableModelTest, FreeTextsAreFoundAndTidied) {
  TimetableModel& model = Model();
  model.Teachers[3].ID = 3;
  model.Groups[1].ID = 1;
  FreeTextRecord& onTeacher = model.FreeTexts[5];
  onTeacher.Cell = 1 * 12 + 4;  // day 1, position 4
  onTeacher.TeacherId = 3;
  FreeTextRecord& onGroup = model.FreeTexts[6];
  onGroup.Cell = 7;
  onGroup.GroupId = 1;
  FreeTextRecord& outside = model.FreeTexts[7];
  outside.Cell = 5 * 12;  // the first cell past a 5-day week
  FreeTextRecord& covered = model.FreeTexts[8];
  covered.Cell = 2;
  covered.RoomId = 0;
  model.Occupancy(EntityTable::Rooms, 0)[2] = 11;

  // BuscarTextoLibre(day, position, table, id) finds the free text at cell day * 12 + position
  // that belongs to that entity, and returns its index or -1.
  EXPECT_EQ(model.BuscarTextoLibre(1, 4, EntityTable::Teachers, 3), 5);
  EXPECT_EQ(model.BuscarTextoLibre(1, 4, EntityTable::Groups, 1), -1);
  EXPECT_EQ(model.BuscarTextoLibre(0, 7, EntityTable::Groups, 1), 6);
  // A deleted group (ID NoEntry) does not own the texts that name no group.
  EXPECT_EQ(model.BuscarTextoLibre(1, 4, EntityTable::Groups, 2), -1);

  // DepurarTextosLibres marks the data modified and frees texts whose cell is outside the week, or
  // that sit on room 0's cell 2, which the occupancy marks with 11. Texts on valid, uncovered
  // cells keep their cell.
  model.DepurarTextosLibres();
  EXPECT_TRUE(model.DataModified);
  EXPECT_EQ(onTeacher.Cell, 16);
  EXPECT_EQ(onGroup.Cell, 7);
  EXPECT_EQ(outside.Cell, FreeCell);
  EXPECT_EQ(covered.Cell, FreeCell);
}
