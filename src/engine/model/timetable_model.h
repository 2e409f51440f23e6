// The timetable model: the data set and its solution in memory, as tables
// of plain records addressed by index, with their counts in use, the
// general parameters of the week, the state flags, the shared text buffers
// and the connection colour palette.
//
// There is one current model, Model(), on which the whole engine works. A
// second instance can be built beside it (a data-set reader fills a scratch
// model) and exchanged with the current one by Swap, which moves no record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/model_records.h"

// Which of the three entity tables an operation works on.
enum class EntityTable { Groups, Teachers, Rooms };

// The member list and layout matrix of one connection, kept beside its
// ConnectionRecord.
struct ConnectionArrays {
  // Member line indices ended by -1; empty while not built.
  std::vector<int32_t> MemberLines;
  // (Rows + 1) x Columns cells row-major (row Rows is the SummaryRow), plus
  // any spare cells its builder adds; empty while not built.
  std::vector<ConnectionCell> LayoutCells;
};

class TimetableModel {
 public:
  TimetableModel() = default;
  TimetableModel(const TimetableModel&) = delete;
  TimetableModel& operator=(const TimetableModel&) = delete;
  TimetableModel(TimetableModel&&) noexcept = default;
  TimetableModel& operator=(TimetableModel&&) noexcept = default;

  // Exchanges the whole content with another model; tables change hands,
  // no record is copied.
  void Swap(TimetableModel& other) noexcept;

  // --- Life cycle -------------------------------------------------------

  // Allocates every table and occupancy array at its capacity, sets the
  // GeneralParameters defaults (5 days, 6 hours, teacher maximum 5, minimum
  // 2, no cuts) and resets the model. 1 on success; 0 when memory runs out,
  // with nothing left allocated.
  [[nodiscard]] int AllocateModel();

  // Frees every table, occupancy array and connection list and layout.
  void FreeModel();

  bool Allocated() const { return !Sessions.empty(); }

  // Empties the data tables (names, entities, lines, teachers' subjects,
  // department lines, notes, comments, connections) and sets their counts to
  // 0; leaves the sessions, free texts, SubjectLineDerived, LastSessionIndex,
  // GeneralParameters and flags alone. Follow it with ClearSolution(1).
  void ResetModel();

  // Empties the timetable: every occupancy cell free, every session empty,
  // LastSessionIndex 0, the choice counters 0, SubjectLineDerived zeroed and
  // the edit state -1; with clearFreeTexts non-zero also every free-text slot
  // (FreeTextCount is kept).
  void ClearSolution(int clearFreeTexts);
  // Frees every free-text slot.
  void ClearFreeTexts();

  // SubjectLineDerived is allocated by the first key resolution and kept.
  // Allocate answers false when memory runs out.
  [[nodiscard]] bool AllocateSubjectLineDerived();
  void FreeSubjectLineDerived();
  void ClearSubjectLineDerived();

  // 1 when a subject line uses "½"; else, with SolutionPresent, 2 when a
  // placed block of sessions begins or ends on the second half of an hour,
  // 3 when a free text stands there; else 0. Tidies the free texts first
  // (DepurarTextosLibres).
  int CheckHalfHourUse();

  // Recomputes Bands from the cuts and HoursPerDay.
  void UpdateDayBands();

  // --- Accessors: none (nullptr) for an index outside the table -----------

  SubjectLineRecord* GetSubjectLine(int index);
  SessionRecord* GetSession(int index);
  SubjectLineDerivedRecord* GetSubjectLineDerived(int lineIndex);
  FreeTextRecord* GetFreeText(int index);
  // Cell (row, column) of a connection's layout; row Rows is the SummaryRow.
  ConnectionCell* GetConnectionCell(int connection, int row, int column);

  SubjectNameRecord* GetSubjectName(int index);
  EntityRecord* GetEntity(EntityTable table, int index);
  ConnectionRecord* GetConnection(int connection);
  std::vector<int32_t>* MemberLines(int connection);
  std::vector<ConnectionCell>* LayoutCells(int connection);

  // The entity's occupancy: 280 session indices (FreeCell = free) for a
  // group or teacher; 10 RoomLayer planes of 280 for a room (cell c of layer
  // k at k * GridCells + c). None outside the table.
  int32_t* Occupancy(EntityTable table, int index);

  std::vector<EntityRecord>& Table(EntityTable table);
  const std::vector<EntityRecord>& Table(EntityTable table) const;
  int32_t& Count(EntityTable table);
  static int Capacity(EntityTable table);

  // --- Entity notes --------------------------------------------------------

  // 1 and the note in NoteBuffer when the entity has one (a second note of
  // the same entity is freed on the way); 0 and an empty NoteBuffer
  // otherwise.
  int GetEntityNote(EntityTable table, int index);
  // Stores NoteBuffer as the entity's note; nothing when NoteBuffer is empty
  // or no slot is free.
  void PutEntityNote(EntityTable table, int index);
  // Frees every note of the entity.
  void DeleteEntityNote(EntityTable table, int index);

  // ColourPalette[n mod 23].
  int32_t GetConnectionColour(int connection) const;

  // --- Free texts ------------------------------------------------------------

  // The first free text standing in the cell (day, half-hour position of the
  // day) of the entity's timetable; -1 when none.
  int BuscarTextoLibre(int day, int position, EntityTable table, int index) const;
  // Frees the free texts that lie outside the week grid or on a cell taken
  // in the occupancy of their teacher, group or room; sets DataModified when
  // it frees one.
  void DepurarTextosLibres();

  // --- Tables ------------------------------------------------------------------

  std::vector<SubjectNameRecord> SubjectNames;   // capacity + 5
  std::vector<EntityRecord> Groups;              // capacity
  std::vector<EntityRecord> Teachers;            // capacity
  std::vector<EntityRecord> Rooms;               // capacity
  std::vector<SubjectLineRecord> SubjectLines;   // capacity + 5
  std::vector<SubjectLineDerivedRecord> SubjectLineDerived;  // capacity + 5 once allocated
  std::vector<SessionRecord> Sessions;           // capacity + 5
  std::vector<FreeTextRecord> FreeTexts;         // capacity
  std::vector<TeacherSubjectRecord> TeacherSubjects;  // capacity + 5
  std::vector<DepartmentLineRecord> DepartmentLines;  // capacity + 5
  std::vector<EntityNoteRecord> EntityNotes;     // EntityNoteCapacity + 2
  std::vector<ConnectionRecord> Connections;     // by connection number
  std::vector<ConnectionRecord> ConnectionBackup;
  std::vector<ConnectionArrays> ConnectionLists;        // beside Connections
  std::vector<ConnectionArrays> ConnectionBackupLists;  // beside ConnectionBackup
  std::vector<CombinationRecord> Combinations;   // CombinationSlots

  // Occupancy, indexed like the entity tables (see Occupancy()).
  std::vector<int32_t> GroupOccupancy;    // GroupCapacity x GridCells
  std::vector<int32_t> TeacherOccupancy;  // TeacherCapacity x GridCells
  std::vector<int32_t> RoomOccupancy;     // RoomCapacity x RoomOccupancyCells

  // --- Counts in use -------------------------------------------------------

  int32_t SubjectNameCount = 0;
  int32_t GroupCount = 0;
  int32_t TeacherCount = 0;
  int32_t RoomCount = 0;
  int32_t SubjectLineCount = 0;
  int32_t LastSessionIndex = 0;  // sessions 0..LastSessionIndex
  int32_t FreeTextCount = 0;     // slots in use
  int32_t TeacherSubjectCount = 0;
  int32_t DepartmentLineCount = 0;
  int32_t CombinationCount = 0;

  // --- The week and the state -------------------------------------------------

  GeneralParameters Parameters{};
  DayBands Bands{};

  bool DataLoaded = false;
  bool SolutionPresent = false;  // the session table has been built
  bool DataModified = false;     // set by every placement change
  bool WarningChecksWanted = true;
  bool KeysPending = false;      // data changed since the last ResolveKeys
  // The session table was rebuilt from the current data (by a regeneration
  // or a full run) since the data set was loaded, imported or cleared.
  bool SessionsReorganised = false;

  // --- Text buffers and palette ---------------------------------------------

  std::array<char, 1200> DataComment{};
  std::array<char, 1200> SolutionComment{};
  std::array<char, 300> NoteBuffer{};  // in and out of Get/PutEntityNote

  std::array<int32_t, 24> ColourPalette{};
};

// The accessors the generator calls most, inline.

inline SubjectLineRecord* TimetableModel::GetSubjectLine(int index) {
  if (index < 0 || index >= SubjectLineCapacity || index >= static_cast<int>(SubjectLines.size())) return nullptr;
  return &SubjectLines[index];
}

inline SessionRecord* TimetableModel::GetSession(int index) {
  if (index < 0 || index >= SessionCapacity || index >= static_cast<int>(Sessions.size())) return nullptr;
  return &Sessions[index];
}

inline SubjectNameRecord* TimetableModel::GetSubjectName(int index) {
  if (index < 0 || index >= SubjectNameCapacity || index >= static_cast<int>(SubjectNames.size())) return nullptr;
  return &SubjectNames[index];
}

inline EntityRecord* TimetableModel::GetEntity(EntityTable table, int index) {
  std::vector<EntityRecord>& records = Table(table);
  if (index < 0 || index >= Capacity(table) || index >= static_cast<int>(records.size())) return nullptr;
  return &records[index];
}

inline int32_t* TimetableModel::Occupancy(EntityTable table, int index) {
  if (index < 0 || index >= Capacity(table)) return nullptr;
  switch (table) {
    case EntityTable::Groups:
      return GroupOccupancy.empty() ? nullptr : &GroupOccupancy[std::size_t(index) * GridCells];
    case EntityTable::Teachers:
      return TeacherOccupancy.empty() ? nullptr : &TeacherOccupancy[std::size_t(index) * GridCells];
    case EntityTable::Rooms:
      return RoomOccupancy.empty() ? nullptr : &RoomOccupancy[std::size_t(index) * RoomOccupancyCells];
  }
  return nullptr;
}

inline std::vector<EntityRecord>& TimetableModel::Table(EntityTable table) {
  switch (table) {
    case EntityTable::Groups: return Groups;
    case EntityTable::Teachers: return Teachers;
    case EntityTable::Rooms: break;
  }
  return Rooms;
}

inline const std::vector<EntityRecord>& TimetableModel::Table(EntityTable table) const {
  return const_cast<TimetableModel*>(this)->Table(table);
}

inline int32_t& TimetableModel::Count(EntityTable table) {
  switch (table) {
    case EntityTable::Groups: return GroupCount;
    case EntityTable::Teachers: return TeacherCount;
    case EntityTable::Rooms: break;
  }
  return RoomCount;
}

inline int TimetableModel::Capacity(EntityTable table) {
  switch (table) {
    case EntityTable::Groups: return GroupCapacity;
    case EntityTable::Teachers: return TeacherCapacity;
    case EntityTable::Rooms: break;
  }
  return RoomCapacity;
}

// Empties a free-text record: every byte zero, the teacher, group and room
// NoEntry, the cell free.
void EmptyFreeText(FreeTextRecord& text);

// The data of a model besides its timetable, as bytes: every record in use
// of the data tables (by their counts), the entity notes, the data comment
// and the week. Two models with equal images hold the same data.
std::string DataTablesImage(const TimetableModel& model);

// The current model.
extern TimetableModel CurrentModel;
inline TimetableModel& Model() { return CurrentModel; }
