/*
 * Implements the timetable model's life cycle and bookkeeping over its vectors of plain records.
 * AllocateModel sizes every table, sets the week defaults, then runs UpdateDayBands and
 * ResetModel. ResetModel empties the data tables and ClearSolution empties the timetable, each
 * writing the sentinel values the rest of the code tests for (NoEntry, FreeCell, '.' grids) on top
 * of memset zeros. Entity notes live in a shared slot table keyed by note kind and entity ID, and
 * pass in and out through NoteBuffer. Free texts are tied to the occupancy arrays by cell numbers,
 * with 2 × HoursPerDay cells to a day.
 */
#include "engine/model/timetable_model.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/model/engine_state.h"

// The instance Model() returns; its tables stay empty until AllocateModel succeeds.
TimetableModel CurrentModel;

namespace {

// Four shades each of blue, green, red, cyan, yellow and magenta, as
// COLORREF values (0xBBGGRR).
constexpr std::array<int32_t, 24> kPalette = {
    0xFF2020, 0xFF4040, 0xFF6060, 0xFF8080, 0x00FF00, 0x00DF00, 0x00BF00, 0x009F00,
    0x2020FF, 0x4040FF, 0x6060FF, 0x8080FF, 0xFFFF00, 0xFFFF40, 0xFFFF80, 0xFFFFC0,
    0x00FFFF, 0x40FFFF, 0x80FFFF, 0xC0FFFF, 0xFF00FF, 0xFF40FF, 0xFF80FF, 0xFFC0FF};

// GetConnectionColour cycles through the first 23 colours only.
constexpr int kConnectionColours = 23;

template <typename Record>
void Zero(Record& record) {
  // Clears every byte, padding included; callers write the non-zero sentinels afterwards. The cast
  // to void* lets memset take any record type.
  std::memset(static_cast<void*>(&record), 0, sizeof record);
}

// Gives a vector's memory back (clear() and "= {}" keep it).
template <typename Vector>
void Release(Vector& vector) {
  Vector().swap(vector);
}

void EmptyNote(EntityNoteRecord& note) {
  // A free slot is recognised by EntityId == NoEntry, not by zero bytes, so the ID is set after
  // the zeroing.
  Zero(note);
  note.EntityId = NoEntry;
}

// One letter per table keeps the notes of a teacher, a group and a room apart when they share an
// ID.
char NoteKindOf(EntityTable table) {
  switch (table) {
    case EntityTable::Teachers: return 'P';
    case EntityTable::Groups: return 'G';
    case EntityTable::Rooms: return 'A';
  }
  return 0;
}

}  // namespace

// Record bytes are appended raw, padding included, in a fixed table order, so two images compare
// equal only when every one of those bytes agrees.
std::string DataTablesImage(const TimetableModel& model) {
  std::string image;
  const auto add = [&image](const auto& records, int count) {
    // A count above the vector's size is cut to it, and a negative count appends nothing.
    count = std::clamp(count, 0, static_cast<int>(records.size()));
    image.append(reinterpret_cast<const char*>(records.data()), sizeof records[0] * static_cast<std::size_t>(count));
  };
  add(model.SubjectNames, model.SubjectNameCount);
  add(model.Groups, model.GroupCount);
  add(model.Teachers, model.TeacherCount);
  add(model.Rooms, model.RoomCount);
  add(model.SubjectLines, model.SubjectLineCount);
  add(model.TeacherSubjects, model.TeacherSubjectCount);
  add(model.DepartmentLines, model.DepartmentLineCount);
  // Every note slot goes in, used or free, because the notes keep no count.
  add(model.EntityNotes, static_cast<int>(model.EntityNotes.size()));
  // The whole comment array goes in, including the zeros after its text.
  image.append(model.DataComment.data(), model.DataComment.size());
  image.append(reinterpret_cast<const char*>(&model.Parameters), sizeof model.Parameters);
  return image;
}

void EmptyFreeText(FreeTextRecord& text) {
  Zero(text);
  text.Cell = FreeCell;
  text.TeacherId = NoEntry;
  text.GroupId = NoEntry;
  text.RoomId = NoEntry;
}

void TimetableModel::Swap(TimetableModel& other) noexcept {
  std::swap(*this, other);
}

int TimetableModel::AllocateModel() {
  // Freeing first makes a repeated call replace the tables instead of keeping old contents.
  FreeModel();
  try {
    SubjectLines.resize(SubjectLineCapacity + SpareRecords);
    Sessions.resize(SessionCapacity + SpareRecords);
    TeacherSubjects.resize(TeacherSubjectCapacity + SpareRecords);
    DepartmentLines.resize(DepartmentLineCapacity + SpareRecords);
    SubjectNames.resize(SubjectNameCapacity + SpareRecords);
    Teachers.resize(TeacherCapacity);
    // One flat array holds GridCells entries per entity, addressed by Occupancy() at index ×
    // GridCells.
    TeacherOccupancy.resize(std::size_t{TeacherCapacity} * GridCells);
    Groups.resize(GroupCapacity);
    GroupOccupancy.resize(std::size_t{GroupCapacity} * GridCells);
    Rooms.resize(RoomCapacity);
    RoomOccupancy.resize(std::size_t{RoomCapacity} * RoomOccupancyCells);
    FreeTexts.resize(FreeTextCapacity);
    EntityNotes.resize(EntityNoteCapacity + 2);
    Connections.resize(ConnectionCapacity);
    ConnectionBackup.resize(ConnectionCapacity);
    ConnectionLists.resize(ConnectionCapacity);
    ConnectionBackupLists.resize(ConnectionCapacity);
    Combinations.resize(CombinationSlots);
  } catch (const std::bad_alloc&) {
    // A failure part-way leaves some tables allocated; freeing them again makes Allocated() report
    // false.
    FreeModel();
    return 0;
  }
  DataComment.fill(0);
  SolutionComment.fill(0);
  NoteBuffer.fill(0);

  Parameters.DaysPerWeek = 5;
  Parameters.HoursPerDay = 6;
  Parameters.MaxTeacherHoursPerDay = 5;
  Parameters.MinTeacherHoursPerDay = 2;
  std::fill(std::begin(Parameters.Cuts), std::end(Parameters.Cuts), 0);
  // Bands must follow the default HoursPerDay before anything reads them.
  UpdateDayBands();
  ResetModel();
  return 1;
}

// Counts and flags are left as they are; Allocated() turns false because Sessions is emptied.
void TimetableModel::FreeModel() {
  Release(SubjectNames);
  Release(Groups);
  Release(Teachers);
  Release(Rooms);
  Release(SubjectLines);
  Release(SubjectLineDerived);
  Release(Sessions);
  Release(FreeTexts);
  Release(TeacherSubjects);
  Release(DepartmentLines);
  Release(EntityNotes);
  Release(Connections);
  Release(ConnectionBackup);
  Release(ConnectionLists);
  Release(ConnectionBackupLists);
  Release(Combinations);
  Release(GroupOccupancy);
  Release(TeacherOccupancy);
  Release(RoomOccupancy);
}

void TimetableModel::ResetModel() {
  for (SubjectNameRecord& name : SubjectNames) {
    Zero(name);
    // NoEntry IDs mark every slot as unused; the note routines skip entities with that ID.
    name.ID = NoEntry;
  }
  for (std::vector<EntityRecord>* table : {&Teachers, &Groups, &Rooms}) {
    for (EntityRecord& entity : *table) {
      Zero(entity);
      entity.ID = NoEntry;
      // Each entity's CUAD is filled with '.' characters, not zeros.
      std::memset(entity.CUAD, '.', sizeof entity.CUAD);
    }
  }
  std::fill(TeacherOccupancy.begin(), TeacherOccupancy.end(), FreeCell);
  std::fill(GroupOccupancy.begin(), GroupOccupancy.end(), FreeCell);
  std::fill(RoomOccupancy.begin(), RoomOccupancy.end(), FreeCell);

  for (TeacherSubjectRecord& row : TeacherSubjects) {
    Zero(row);
    row.ID = NoEntry;
    row.SubjectNameIndex = NoEntry;
    std::fill(std::begin(row.TeacherIndexes), std::end(row.TeacherIndexes), NoEntry);
  }
  for (DepartmentLineRecord& row : DepartmentLines) {
    Zero(row);
    row.ID = NoEntry;
    row.SubjectNameIndex = NoEntry;
    std::fill(std::begin(row.TeacherIndexes), std::end(row.TeacherIndexes), NoEntry);
  }
  for (SubjectLineRecord& line : SubjectLines) {
    Zero(line);
    line.ID = NoEntry;
    line.SubjectNameIndex = NoEntry;
    line.GroupIndex = NoEntry;
    line.TeacherIndex = NoEntry;
    line.RoomIndex = NoEntry;
    line.ActivityIndex = NoEntry;
    line.NCON = NoEntry;
    line.NCONFLEX = NoEntry;
    line.NIVELCON = NoEntry;
    std::memset(line.CUAD, '.', sizeof line.CUAD);
  }
  DataComment.fill(0);
  SolutionComment.fill(0);
  for (EntityNoteRecord& note : EntityNotes) EmptyNote(note);

  // The palette is restored before the loop below, which reads it through GetConnectionColour.
  ColourPalette = kPalette;
  for (int n = 0; n < static_cast<int>(Connections.size()); ++n) {
    // The lists are released, not cleared, so built members and layouts give their memory back.
    // The loop bound Connections.size() equals both list vectors' sizes after AllocateModel.
    Release(ConnectionLists[n].MemberLines);
    Release(ConnectionLists[n].LayoutCells);
    Release(ConnectionBackupLists[n].MemberLines);
    Release(ConnectionBackupLists[n].LayoutCells);
    ConnectionRecord& connection = Connections[n];
    Zero(connection);
    connection.COLORFONDO = GetConnectionColour(n);
    connection.ESTILOFOND = 5;
    connection.COLORFUENT = 0;
  }

  SubjectNameCount = 0;
  SubjectLineCount = 0;
  GroupCount = 0;
  TeacherCount = 0;
  RoomCount = 0;
  TeacherSubjectCount = 0;
  DepartmentLineCount = 0;
  FreeTextCount = 0;
}

void TimetableModel::ClearSolution(int clearFreeTexts) {
  std::fill(TeacherOccupancy.begin(), TeacherOccupancy.end(), FreeCell);
  std::fill(GroupOccupancy.begin(), GroupOccupancy.end(), FreeCell);
  std::fill(RoomOccupancy.begin(), RoomOccupancy.end(), FreeCell);

  for (SessionRecord& s : Sessions) {
    Zero(s);
    // Every reference field becomes NoEntry; BlockPosition 0 and BlockCount 1 then describe a
    // one-unit block.
    s.Line = s.SubjectName = s.Group = s.Teacher = NoEntry;
    s.ChosenTeacher = s.SavedTeacher = s.Room = s.ChosenRoom = s.SavedRoom = NoEntry;
    s.GroupOverride = s.TeacherOverride = s.RoomOverride = NoEntry;
    s.Connection = s.FlexibleConnection = s.ConnectionLevel = s.BlockLink = NoEntry;
    s.LayoutRow = NoByte;
    s.LayoutColumn = NoByte;
    s.BlockPosition = 0;
    s.BlockCount = 1;
  }
  LastSessionIndex = 0;
  for (TeacherSubjectRecord& row : TeacherSubjects) {
    std::fill(std::begin(row.ChoiceCounters), std::end(row.ChoiceCounters), 0);
  }
  // FreeTextCount is not reset, even when the slots are emptied.
  if (clearFreeTexts) ClearFreeTexts();
  // Zeroed in place, not released; while SubjectLineDerived is unallocated this does nothing.
  ClearSubjectLineDerived();
  // -1 means that no session or free text is edited or current.
  EditedSession = -1;
  EditedFreeText = -1;
  CurrentSession = -1;
  CurrentFreeText = -1;
}

void TimetableModel::ClearFreeTexts() {
  for (FreeTextRecord& text : FreeTexts) EmptyFreeText(text);
}

bool TimetableModel::AllocateSubjectLineDerived() {
  // Once allocated, later calls keep the existing contents and succeed.
  if (!SubjectLineDerived.empty()) return true;
  try {
    SubjectLineDerived.resize(SubjectLineCapacity + SpareRecords);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void TimetableModel::FreeSubjectLineDerived() { Release(SubjectLineDerived); }

void TimetableModel::ClearSubjectLineDerived() {
  for (SubjectLineDerivedRecord& derived : SubjectLineDerived) Zero(derived);
}

int TimetableModel::CheckHalfHourUse() {
  const int lines = std::min<int>(SubjectLineCount, SubjectLineCapacity);
  for (int i = 0; i < lines && i < static_cast<int>(SubjectLines.size()); ++i) {
    const SubjectLineRecord& line = SubjectLines[i];
    const auto hasHalf = [](const char* text, std::size_t size) {
      // strnlen bounds the search to the field, so a field without a terminator is searched only
      // within its own size.
      return std::memchr(text, HalfSign, strnlen(text, size)) != nullptr;
    };
    if (hasHalf(line.NHORAS, sizeof line.NHORAS) || hasHalf(line.SESI, sizeof line.SESI) ||
        hasHalf(line.SESICON, sizeof line.SESICON)) {
      return 1;
    }
  }
  if (!SolutionPresent) return 0;

  // Two cells per hour, and at least 2 even when HoursPerDay is 0, so the modulo below is defined.
  const int cellsPerDay = 2 * std::max(1, Parameters.HoursPerDay);
  // In half-hour mode a session unit is one cell; otherwise it is two.
  const int unit = Parameters.HalfHourMode ? 1 : 2;
  const int last = std::min<int>(LastSessionIndex, SessionCapacity - 1);
  for (int i = 0; i <= last && i < static_cast<int>(Sessions.size()); ++i) {
    // Each unit of a block has its own record: a block stands on a half
    // hour when it begins or ends on one, not when its second half-hour
    // unit does.
    const SessionRecord& s = Sessions[i];
    if (s.PlacedCell < 0) continue;
    // The block's first cell is found by stepping back BlockPosition units from this unit's cell.
    const int32_t blockStart = s.PlacedCell - s.BlockPosition * unit;
    // With 6 hours (12 cells a day) in half-hour mode, a block starting at cell 15 has 15 % 12 =
    // 3, which is odd, so the result is 2. So is a block of 3 units. In whole-hour mode BlockCount
    // * 2 is always even.
    if (blockStart % cellsPerDay % 2 == 1 || (s.Line != NoEntry && s.BlockCount * unit % 2 == 1)) return 2;
  }
  // Stray texts are freed first, so a text outside the grid or under a placed session cannot
  // produce 3.
  DepurarTextosLibres();
  for (const FreeTextRecord& text : FreeTexts) {
    if (text.Cell >= 0 && text.Cell % cellsPerDay % 2 == 1) return 3;
  }
  return 0;
}

// Boundaries are in half-hour cells. With HoursPerDay 6 and cuts {2, 0, 4}, Boundaries become {0,
// 4, 8, 12} and Count 3.
void TimetableModel::UpdateDayBands() {
  // Positive cuts are taken in order even when a zero stands between them,
  // and the last band always ends at the end of the day, also without cuts.
  Bands.Count = 1;
  // -1 marks the unused boundaries past the last band.
  std::fill(std::begin(Bands.Boundaries), std::end(Bands.Boundaries), -1);
  Bands.Boundaries[0] = 0;
  for (int32_t cut : Parameters.Cuts) {
    if (cut > 0) Bands.Boundaries[Bands.Count++] = 2 * cut;
  }
  Bands.Boundaries[Bands.Count] = 2 * Parameters.HoursPerDay;
}

SubjectLineDerivedRecord* TimetableModel::GetSubjectLineDerived(int lineIndex) {
  // Checks both the capacity and the real size, so an unallocated table answers nullptr.
  if (lineIndex < 0 || lineIndex >= SubjectLineCapacity || lineIndex >= static_cast<int>(SubjectLineDerived.size())) {
    return nullptr;
  }
  return &SubjectLineDerived[lineIndex];
}

FreeTextRecord* TimetableModel::GetFreeText(int index) {
  if (index < 0 || index >= FreeTextCapacity || index >= static_cast<int>(FreeTexts.size())) return nullptr;
  return &FreeTexts[index];
}

ConnectionRecord* TimetableModel::GetConnection(int connection) {
  if (connection < 0 || connection >= static_cast<int>(Connections.size())) return nullptr;
  return &Connections[connection];
}

std::vector<int32_t>* TimetableModel::MemberLines(int connection) {
  if (connection < 0 || connection >= static_cast<int>(ConnectionLists.size())) return nullptr;
  return &ConnectionLists[connection].MemberLines;
}

std::vector<ConnectionCell>* TimetableModel::LayoutCells(int connection) {
  if (connection < 0 || connection >= static_cast<int>(ConnectionLists.size())) return nullptr;
  return &ConnectionLists[connection].LayoutCells;
}

// Rows run 0..Rows, the last being the SummaryRow, while columns stop at Columns - 1. With Rows 2
// and Columns 3, cell (2, 1) is at 2 × 3 + 1 = 7. The final size check rejects a layout smaller
// than its record's dimensions.
ConnectionCell* TimetableModel::GetConnectionCell(int connection, int row, int column) {
  const ConnectionRecord* record = GetConnection(connection);
  std::vector<ConnectionCell>* cells = LayoutCells(connection);
  if (!record || !cells || cells->empty()) return nullptr;
  if (row < 0 || row > record->Rows || column < 0 || column >= record->Columns) return nullptr;
  const std::size_t at = std::size_t(row) * std::size_t(record->Columns) + std::size_t(column);
  if (at >= cells->size()) return nullptr;
  return &(*cells)[at];
}

int TimetableModel::GetEntityNote(EntityTable table, int index) {
  // Cleared first, so every failure path leaves the buffer empty.
  NoteBuffer.fill(0);
  const EntityRecord* entity = GetEntity(table, index);
  if (!entity || entity->ID == NoEntry) return 0;
  const char kind = NoteKindOf(table);
  const int32_t key = entity->ID;
  // Only the first TeacherCount + GroupCount + RoomCount slots are scanned.
  const int slots = std::min<int>(TeacherCount + GroupCount + RoomCount, static_cast<int>(EntityNotes.size()));

  int found = -1;
  for (int i = 0; i < slots; ++i) {
    EntityNoteRecord& note = EntityNotes[i];
    if (note.EntityId == NoEntry) {
      // Re-empties a free slot, clearing any leftover bytes in it during the scan.
      EmptyNote(note);
    } else if (note.NoteKind == kind && note.EntityId == key) {
      if (found < 0) {
        found = i;
      } else {
        EmptyNote(note);  // an entity keeps one note
      }
    }
  }
  if (found < 0) return 0;
  std::memcpy(NoteBuffer.data(), EntityNotes[found].Text, NoteBuffer.size());
  // The last byte is forced to zero, so NoteBuffer always ends in a terminator.
  NoteBuffer.back() = 0;
  return 1;
}

// Uses the entity's existing slot first, then the first free one in the same range. An empty
// buffer leaves any existing note in place, so removing a note takes DeleteEntityNote.
void TimetableModel::PutEntityNote(EntityTable table, int index) {
  if (NoteBuffer[0] == 0) return;
  const EntityRecord* entity = GetEntity(table, index);
  if (!entity || entity->ID == NoEntry) return;
  const char kind = NoteKindOf(table);
  const int32_t key = entity->ID;
  const int slots = std::min<int>(TeacherCount + GroupCount + RoomCount, static_cast<int>(EntityNotes.size()));

  int slot = -1;
  for (int i = 0; i < slots && slot < 0; ++i) {
    if (EntityNotes[i].NoteKind == kind && EntityNotes[i].EntityId == key) slot = i;
  }
  for (int i = 0; i < slots && slot < 0; ++i) {
    if (EntityNotes[i].EntityId == NoEntry) slot = i;
  }
  if (slot < 0) return;
  EntityNoteRecord& note = EntityNotes[slot];
  note.EntityId = key;
  note.NoteKind = kind;
  std::memcpy(note.Text, NoteBuffer.data(), sizeof note.Text);
  // The stored text always ends in a terminator, whatever NoteBuffer held.
  note.Text[sizeof note.Text - 1] = 0;
}

// Scans every slot, not only the counted range, so notes beyond that range are freed too.
void TimetableModel::DeleteEntityNote(EntityTable table, int index) {
  const EntityRecord* entity = GetEntity(table, index);
  if (!entity || entity->ID == NoEntry) return;
  const char kind = NoteKindOf(table);
  for (EntityNoteRecord& note : EntityNotes) {
    if (note.EntityId == entity->ID && note.NoteKind == kind) EmptyNote(note);
  }
}

int32_t TimetableModel::GetConnectionColour(int connection) const {
  // Adding 23 before the second modulo keeps negative numbers in range: -1 gives ((-1 % 23) + 23)
  // % 23 = 22, and 23 wraps to 0.
  const int n = ((connection % kConnectionColours) + kConnectionColours) % kConnectionColours;
  return ColourPalette[n];
}

// Free texts store the owner's ID, not its index, so the index is turned into an ID first.
int TimetableModel::BuscarTextoLibre(int day, int position, EntityTable table, int index) const {
  if (index < 0 || index >= Capacity(table)) return -1;
  const std::vector<EntityRecord>& records = Table(table);
  if (index >= static_cast<int>(records.size())) return -1;
  const int32_t id = records[index].ID;
  // With 6 hours, day 2 at position 3 is cell 2 × 2 × 6 + 3 = 27.
  const int cell = day * 2 * Parameters.HoursPerDay + position;
  if (id == NoEntry || cell < 0) return -1;
  for (int i = 0; i < static_cast<int>(FreeTexts.size()); ++i) {
    const FreeTextRecord& text = FreeTexts[i];
    if (text.Cell != cell) continue;
    const int32_t owner = table == EntityTable::Teachers ? text.TeacherId
                          : table == EntityTable::Groups ? text.GroupId
                                                         : text.RoomId;
    if (owner == id) return i;
  }
  return -1;
}

void TimetableModel::DepurarTextosLibres() {
  // With 5 days of 6 hours, cells 0..59 belong to the week.
  const int weekCells = Parameters.DaysPerWeek * Parameters.HoursPerDay * 2;
  // An owner of NoEntry or outside its table counts as not taken. For a room, a cell below
  // GridCells falls in the first RoomLayer plane.
  const auto taken = [this](EntityTable table, int32_t id, int cell) {
    if (id < 0 || id >= Capacity(table)) return false;
    const int32_t* occupancy = Occupancy(table, id);
    return occupancy && occupancy[cell] != FreeCell;
  };
  for (FreeTextRecord& text : FreeTexts) {
    if (text.Cell == FreeCell) continue;
    // The grid's cells are 0 .. weekCells - 1; a text anywhere else is lost.
    bool stray = text.Cell < 0 || text.Cell >= weekCells || text.Cell >= GridCells;
    // Occupancy is read only after the cell is known to lie inside the grid, so the index stays in
    // range.
    if (!stray) {
      stray = taken(EntityTable::Teachers, text.TeacherId, text.Cell) ||
              taken(EntityTable::Groups, text.GroupId, text.Cell) ||
              taken(EntityTable::Rooms, text.RoomId, text.Cell);
    }
    if (stray) {
      EmptyFreeText(text);
      DataModified = true;
    }
  }
}
