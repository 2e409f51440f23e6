// The records of the timetable model. The records that the data-set file
// stores are byte images of these structures, so every size and offset is
// fixed (checked below): little-endian integers, NUL-terminated
// Windows-1252 text fields, spare bytes kept as named arrays.
#pragma once

#include <cstddef>
#include <cstdint>

// Sentinels shared by the whole engine.
inline constexpr int32_t NoEntry = 29999;     // no index, empty slot, deleted record
inline constexpr int32_t ToBeChosen = 29998;  // several candidates, one chosen at generation
inline constexpr int32_t NotPlaced = -1;      // PlacedCell of an unplaced session
inline constexpr int32_t FreeCell = -1;       // free Occupancy cell; Cell of a free free-text slot
inline constexpr uint8_t NoByte = 255;        // byte-wide fields: none

// Override fields of a session above this value mean "no override".
inline constexpr int32_t LastOverrideValue = 29997;

// Capacities of the tables; they never change while the program runs.
inline constexpr int SubjectNameCapacity = 4000;
inline constexpr int GroupCapacity = 1000;
inline constexpr int TeacherCapacity = 1000;
inline constexpr int RoomCapacity = 1000;
inline constexpr int SubjectLineCapacity = 10000;
inline constexpr int SessionCapacity = 20000;
inline constexpr int FreeTextCapacity = 3000;
inline constexpr int TeacherSubjectCapacity = 1000;
inline constexpr int DepartmentLineCapacity = 1000;
inline constexpr int EntityNoteCapacity = TeacherCapacity + GroupCapacity + RoomCapacity;
inline constexpr int ConnectionCapacity = 1000;  // connection numbers 0..999

// A line index names a subject line when it lies inside the table; NoEntry
// and the other sentinels mark placeholders and empty cells.
inline constexpr bool IsRealLine(int32_t line) { return line >= 0 && line < SubjectLineCapacity; }
inline constexpr int CombinationSlots = 205;
inline constexpr int CombinationCapacity = 200;  // slots 0..199 hold the combinations found
inline constexpr int WorkingCombination = 200;   // the move log of a manual change
inline constexpr int CostStatisticsSlot = 201;
inline constexpr int MovesPerCombination = 200;

// Tables that end in spare records keep this many behind the capacity; the
// accessors never reach them.
inline constexpr int SpareRecords = 5;

// The week grid: 7 days x 20 hours x 2 halves. Cell day*(HoursPerDay*2) +
// hour*2 + half; only the first DaysPerWeek*HoursPerDay*2 cells are in use.
inline constexpr int GridCells = 280;
inline constexpr int RoomLayerCount = 10;  // parallel sessions a room cell can hold
inline constexpr int RoomOccupancyCells = RoomLayerCount * GridCells;

// SessionRecord::SessionFlags bits. The file keeps the first two.
inline constexpr uint8_t SessionFixed = 1;
inline constexpr uint8_t SessionMarked = 2;
inline constexpr uint8_t SessionSearchMark = 4;

// The "½" of hours texts and session strings (one Windows-1252 byte).
inline constexpr char HalfSign = '\xBD';

// One subject name (row of the subject-name table).
struct SubjectNameRecord {
  int32_t ID;  // own index; NoEntry = free or deleted
  char NOMBRE[81];
  char ABREV[11];   // the key other records use
  char ABREV8[11];  // long abbreviation
  uint8_t POND;     // weighting, 1 to 5
  char DENIVEL[6];
  char DECURSO[4];
  uint8_t Spare118[2];
  int32_t COLORFONDO;  // COLORREF
  int32_t ESTILOFOND;  // brush style 0..7
  int32_t COLORFUENT;  // COLORREF
  int32_t ACTIV;       // 1 when the subject name is an activity
};

// One group, teacher or room; the three tables share the layout. A group
// overlays NOMBRE with TURNO, NIVEL, CURSO, GRUPO and TUTOR.
struct EntityRecord {
  int32_t ID;  // own index; NoEntry = free or deleted
  int32_t N;   // row number shown in the data grid
  union {
    char NOMBRE[81];
    struct {
      char TURNO[2];
      char NIVEL[6];
      char CURSO[4];
      char GRUPO[2];
      char TUTOR[67];
    };
  };
  char ABREV[11];
  union {
    int32_t MAXHDIA;  // teacher: most hours a day
    int32_t MAXALUM;  // group and room: most students
  };
  int32_t MINHDIA;  // teacher: fewest hours on a working day
  union {
    char DEPART[81];    // teacher
    char DESCRIP[81];   // group
    char EDIFICIO[81];  // room: first character is the building code
  };
  char PREF[41];             // PreferenceCode
  char CUAD[GridCells];      // availability grid, one CellCode per cell
  uint8_t Spare510[2];
  // Four bytes the record layout keeps for a reference to the occupancy,
  // which lives beside the table (TimetableModel::Occupancy). Zero in
  // memory, stored as is, so that records keep their size in the files.
  uint8_t OccupancyRef[4];
  int32_t Reserved516;
  int32_t Reserved520;
};

// One subject line: which group takes which subject with which teacher in
// which rooms, for how many hours, in which sessions.
struct SubjectLineRecord {
  int32_t ID;  // own index; NoEntry = free or deleted
  char ASIG[11];
  char GRUP[11];
  char PROF[11];     // "*" = chosen from the teachers'-subject rows
  char AULA[5][11];  // AULA0 (first room) .. AULA4 (alternatives)
  char ACTIV[11];
  uint8_t Spare103[1];
  int32_t SubjectNameIndex;
  int32_t GroupIndex;
  int32_t TeacherIndex;  // ToBeChosen for "*"
  int32_t RoomIndex;     // ToBeChosen when the room is chosen at generation
  int32_t ActivityIndex;
  char EDIFICIO;   // building code, no terminator
  char NHORAS[4];  // weekly hours as text
  char SESI[29];   // session lengths of the week
  int16_t NALUM;
  char TIPO;  // " ", "G" or "B"
  uint8_t Spare161[1];
  int16_t NCON;      // 1..999; NoEntry = none
  int16_t NCONFLEX;  // NoEntry = none
  uint8_t Spare166[2];
  int16_t NIVELCON;  // 1..20; NoEntry = none
  char SESICON[29];
  char PREF[41];
  char CUAD[GridCells];
};

// One time unit of a session. The units of a block, and the blocks of a
// connection, are linked into a ring through NextInRing.
struct SessionRecord {
  int32_t Line;  // NoEntry = empty session
  int32_t SubjectName;
  int32_t Group;
  int32_t Teacher;  // ToBeChosen when chosen at generation
  int32_t ChosenTeacher;
  int32_t SavedTeacher;
  int32_t Room;  // ToBeChosen when chosen at generation
  int32_t ChosenRoom;
  int32_t SavedRoom;
  int32_t GroupOverride;    // above LastOverrideValue = none
  int32_t TeacherOverride;  // above LastOverrideValue = none
  int32_t RoomOverride;     // above LastOverrideValue = none
  int32_t TeacherSubject;
  int32_t NextInRing;
  uint8_t SessionFlags;  // SessionFixed, SessionMarked, SessionSearchMark
  uint8_t Spare57[3];
  int32_t PlacedCell;  // NotPlaced when unplaced
  int8_t Length;       // cells: 2 for an hour, 1 for a half hour
  uint8_t Spare65[3];
  int32_t NALUM;
  char Type;
  uint8_t Spare73[1];
  int16_t ConnectionOffset;
  int16_t BlockPosition;
  int16_t BlockCount;
  int16_t BlockLink;  // NoEntry = none
  char Building;
  uint8_t Spare83[1];
  int16_t Connection;          // NoEntry = none
  int16_t FlexibleConnection;  // NoEntry = none
  int16_t ConnectionLevel;     // NoEntry = none
  uint8_t SplitPart;
  uint8_t LayoutRow;     // 255 = none
  uint8_t LayoutColumn;  // 255 = none
  uint8_t Spare93[3];
  int32_t RegenerationMark;
};

// A text of up to five lines placed in one cell of a teacher's, a group's and
// a room's timetable.
struct FreeTextRecord {
  int16_t Cell;  // FreeCell = free slot
  int16_t Reserved2;
  int32_t TeacherId;  // NoEntry = none
  int32_t GroupId;
  int32_t RoomId;
  char TextLines[5][26];
  uint8_t Spare146[2];
};

// A teachers'-subject row: the teachers among whom the "*" teacher of a
// subject, level and course is chosen.
struct TeacherSubjectRecord {
  int32_t ID;
  int32_t SubjectNameIndex;
  char ASIG[11];
  char NIVEL[6];
  char CURSO[4];
  uint8_t Spare29[3];
  int32_t TeacherIndexes[10];  // of PR1..PR10; NoEntry = none
  char PR[10][11];             // PR1..PR10
  uint8_t NGR[10];             // NGR1..NGR10: groups each teacher takes
  uint8_t ChoiceCounters[10];
  uint8_t Spare202[2];
};

// One row of department planning.
struct DepartmentLineRecord {
  int32_t ID;
  char MARCA;
  char DEPART[43];
  int32_t SubjectNameIndex;  // NoEntry = none
  char ASIG[11];
  char NIVEL[6];
  char CURSO[4];
  char NHORAS[4];
  char SESI[29];
  char TIPO;
  uint8_t Spare107[1];
  int32_t NGRUPOS;
  int32_t THORAS;
  char GRUPOS[41];
  char PROFINDET;
  uint8_t Spare158[2];
  int32_t TeacherIndexes[10];
  char PR[10][11];  // PR1..PR10
  uint8_t Spare310[2];
  int32_t NGR[10];     // NGR1..NGR10
  char GR[10][21];     // GR1..GR10
  uint8_t Spare562[2];
};

// The note of one group ("G"), teacher ("P") or room ("A").
struct EntityNoteRecord {
  char NoteKind;
  uint8_t Spare1[3];
  int32_t EntityId;  // NoEntry = free slot
  char Text[300];    // last byte always 0
};

// Entry n of Connections describes connection number n. The member list and
// the layout matrix live beside the table (TimetableModel::MemberLines and
// LayoutCells); their reference fields stay zero in memory.
struct ConnectionRecord {
  uint8_t MemberLinesRef[4];
  int32_t COLORFONDO;
  int32_t ESTILOFOND;
  int32_t COLORFUENT;
  int32_t ConnectionKind;  // 0 normal, 1 flexible, 2 flexible with a kept arrangement
  uint8_t LayoutCellsRef[4];
  int32_t Rows;     // member rows of the layout (row Rows is the SummaryRow)
  int32_t Columns;  // columns of the layout
};

// One time unit of a connection layout.
struct ConnectionCell {
  int32_t Line;  // NoEntry when empty
  uint8_t Length;  // 255 when empty; block number in the SummaryRow
  uint8_t Spare5[1];
  int16_t BlockPosition;     // -1 when empty
  int16_t BlockCount;        // -1 when empty
  int16_t ConnectionOffset;  // 0 when empty
  int16_t Connection;        // NoEntry when empty
  int16_t BlockLink;         // NoEntry when empty
  int32_t PlacedCell;        // -1 when not placed
  int32_t Session;           // -1 when none
};

// In memory only: what ResolveKeys derives from a subject line.
struct SubjectLineDerivedRecord {
  int32_t DisplayRow;
  int32_t TeacherSubject;
  int32_t SessionCount;
  int32_t ConnectedSessionCount;
  int32_t WeeklySessions;
  int32_t ConnectedBlockCount;
  uint8_t SessionLengths[15];
  uint8_t ConnectedLengths[15];
  uint8_t Flag;
  uint8_t Spare55[1];
};

// In memory only: one move of a combination.
struct MoveEntry {
  int32_t Session;
  int32_t NewCell;  // -1 = removed
  int32_t OldCell;  // -1 = was not placed
};

// In memory only: a combination of moves proposed by advanced generation or
// assembled by a manual change.
struct CombinationRecord {
  MoveEntry Moves[MovesPerCombination];
  int32_t MoveCount;
  float Criteria[7];
  float TotalValue;
  // The teachers' share of criterion 0: the gap hours the change window
  // shows under "Huecos en Profesores".
  float TeacherGaps;
};

// The week of the data set; int32 each.
struct GeneralParameters {
  int32_t DaysPerWeek;
  int32_t HoursPerDay;
  int32_t MaxTeacherHoursPerDay;
  int32_t MinTeacherHoursPerDay;
  int32_t Cuts[6];  // break after that hour, 0 = none, filled from the left
  int32_t HalfHourMode;
  int32_t AllowMidHourSessions;
  int32_t UseTeacherGroupRoomView;
  int32_t UseUndeterminedTeacher;
  int32_t UseAlternativeRooms;
  int32_t UseUndeterminedRoom;
  int32_t UseFlexibleConnections;
  int32_t UsePreferenceMacros;
  int32_t LockEntityNames;
};

// The bands of a day between the cuts: band b covers the cells
// Boundaries[b] <= c < Boundaries[b + 1] of every day.
struct DayBands {
  int32_t Count;
  int32_t Boundaries[10];  // -1 when not in use
};

// The effective group, teacher and room of a session: a hand-made override
// first, then the line's own, then (for a room or teacher to be chosen) the
// chosen one; NoEntry when there is none.
inline int32_t EffectiveGroup(const SessionRecord& s) {
  if (s.GroupOverride <= LastOverrideValue) return s.GroupOverride;
  return s.Group < ToBeChosen ? s.Group : NoEntry;
}
inline int32_t EffectiveTeacher(const SessionRecord& s) {
  if (s.TeacherOverride <= LastOverrideValue) return s.TeacherOverride;
  if (s.Teacher < ToBeChosen) return s.Teacher;
  return s.ChosenTeacher < ToBeChosen ? s.ChosenTeacher : NoEntry;
}
inline int32_t EffectiveRoom(const SessionRecord& s) {
  if (s.RoomOverride <= LastOverrideValue) return s.RoomOverride;
  if (s.Room < ToBeChosen) return s.Room;
  return s.ChosenRoom < ToBeChosen ? s.ChosenRoom : NoEntry;
}

// The layouts are a file format: sizes and offsets must not move.
static_assert(sizeof(SubjectNameRecord) == 136);
static_assert(offsetof(SubjectNameRecord, NOMBRE) == 4);
static_assert(offsetof(SubjectNameRecord, ABREV) == 85);
static_assert(offsetof(SubjectNameRecord, ABREV8) == 96);
static_assert(offsetof(SubjectNameRecord, POND) == 107);
static_assert(offsetof(SubjectNameRecord, DENIVEL) == 108);
static_assert(offsetof(SubjectNameRecord, DECURSO) == 114);
static_assert(offsetof(SubjectNameRecord, Spare118) == 118);
static_assert(offsetof(SubjectNameRecord, COLORFONDO) == 120);
static_assert(offsetof(SubjectNameRecord, ESTILOFOND) == 124);
static_assert(offsetof(SubjectNameRecord, COLORFUENT) == 128);
static_assert(offsetof(SubjectNameRecord, ACTIV) == 132);

static_assert(sizeof(EntityRecord) == 524);
static_assert(offsetof(EntityRecord, N) == 4);
static_assert(offsetof(EntityRecord, NOMBRE) == 8);
static_assert(offsetof(EntityRecord, TURNO) == 8);
static_assert(offsetof(EntityRecord, NIVEL) == 10);
static_assert(offsetof(EntityRecord, CURSO) == 16);
static_assert(offsetof(EntityRecord, GRUPO) == 20);
static_assert(offsetof(EntityRecord, TUTOR) == 22);
static_assert(offsetof(EntityRecord, ABREV) == 89);
static_assert(offsetof(EntityRecord, MAXHDIA) == 100);
static_assert(offsetof(EntityRecord, MAXALUM) == 100);
static_assert(offsetof(EntityRecord, MINHDIA) == 104);
static_assert(offsetof(EntityRecord, DEPART) == 108);
static_assert(offsetof(EntityRecord, DESCRIP) == 108);
static_assert(offsetof(EntityRecord, EDIFICIO) == 108);
static_assert(offsetof(EntityRecord, PREF) == 189);
static_assert(offsetof(EntityRecord, CUAD) == 230);
static_assert(offsetof(EntityRecord, Spare510) == 510);
static_assert(offsetof(EntityRecord, OccupancyRef) == 512);
static_assert(offsetof(EntityRecord, Reserved516) == 516);
static_assert(offsetof(EntityRecord, Reserved520) == 520);

static_assert(sizeof(SubjectLineRecord) == 520);
static_assert(offsetof(SubjectLineRecord, ASIG) == 4);
static_assert(offsetof(SubjectLineRecord, GRUP) == 15);
static_assert(offsetof(SubjectLineRecord, PROF) == 26);
static_assert(offsetof(SubjectLineRecord, AULA) == 37);
static_assert(offsetof(SubjectLineRecord, AULA[4]) == 81);
static_assert(offsetof(SubjectLineRecord, ACTIV) == 92);
static_assert(offsetof(SubjectLineRecord, Spare103) == 103);
static_assert(offsetof(SubjectLineRecord, SubjectNameIndex) == 104);
static_assert(offsetof(SubjectLineRecord, GroupIndex) == 108);
static_assert(offsetof(SubjectLineRecord, TeacherIndex) == 112);
static_assert(offsetof(SubjectLineRecord, RoomIndex) == 116);
static_assert(offsetof(SubjectLineRecord, ActivityIndex) == 120);
static_assert(offsetof(SubjectLineRecord, EDIFICIO) == 124);
static_assert(offsetof(SubjectLineRecord, NHORAS) == 125);
static_assert(offsetof(SubjectLineRecord, SESI) == 129);
static_assert(offsetof(SubjectLineRecord, NALUM) == 158);
static_assert(offsetof(SubjectLineRecord, TIPO) == 160);
static_assert(offsetof(SubjectLineRecord, Spare161) == 161);
static_assert(offsetof(SubjectLineRecord, NCON) == 162);
static_assert(offsetof(SubjectLineRecord, NCONFLEX) == 164);
static_assert(offsetof(SubjectLineRecord, Spare166) == 166);
static_assert(offsetof(SubjectLineRecord, NIVELCON) == 168);
static_assert(offsetof(SubjectLineRecord, SESICON) == 170);
static_assert(offsetof(SubjectLineRecord, PREF) == 199);
static_assert(offsetof(SubjectLineRecord, CUAD) == 240);

static_assert(sizeof(SessionRecord) == 100);
static_assert(offsetof(SessionRecord, SubjectName) == 4);
static_assert(offsetof(SessionRecord, Group) == 8);
static_assert(offsetof(SessionRecord, Teacher) == 12);
static_assert(offsetof(SessionRecord, ChosenTeacher) == 16);
static_assert(offsetof(SessionRecord, SavedTeacher) == 20);
static_assert(offsetof(SessionRecord, Room) == 24);
static_assert(offsetof(SessionRecord, ChosenRoom) == 28);
static_assert(offsetof(SessionRecord, SavedRoom) == 32);
static_assert(offsetof(SessionRecord, GroupOverride) == 36);
static_assert(offsetof(SessionRecord, TeacherOverride) == 40);
static_assert(offsetof(SessionRecord, RoomOverride) == 44);
static_assert(offsetof(SessionRecord, TeacherSubject) == 48);
static_assert(offsetof(SessionRecord, NextInRing) == 52);
static_assert(offsetof(SessionRecord, SessionFlags) == 56);
static_assert(offsetof(SessionRecord, Spare57) == 57);
static_assert(offsetof(SessionRecord, PlacedCell) == 60);
static_assert(offsetof(SessionRecord, Length) == 64);
static_assert(offsetof(SessionRecord, Spare65) == 65);
static_assert(offsetof(SessionRecord, NALUM) == 68);
static_assert(offsetof(SessionRecord, Type) == 72);
static_assert(offsetof(SessionRecord, Spare73) == 73);
static_assert(offsetof(SessionRecord, ConnectionOffset) == 74);
static_assert(offsetof(SessionRecord, BlockPosition) == 76);
static_assert(offsetof(SessionRecord, BlockCount) == 78);
static_assert(offsetof(SessionRecord, BlockLink) == 80);
static_assert(offsetof(SessionRecord, Building) == 82);
static_assert(offsetof(SessionRecord, Spare83) == 83);
static_assert(offsetof(SessionRecord, Connection) == 84);
static_assert(offsetof(SessionRecord, FlexibleConnection) == 86);
static_assert(offsetof(SessionRecord, ConnectionLevel) == 88);
static_assert(offsetof(SessionRecord, SplitPart) == 90);
static_assert(offsetof(SessionRecord, LayoutRow) == 91);
static_assert(offsetof(SessionRecord, LayoutColumn) == 92);
static_assert(offsetof(SessionRecord, Spare93) == 93);
static_assert(offsetof(SessionRecord, RegenerationMark) == 96);

static_assert(sizeof(FreeTextRecord) == 148);
static_assert(offsetof(FreeTextRecord, Reserved2) == 2);
static_assert(offsetof(FreeTextRecord, TeacherId) == 4);
static_assert(offsetof(FreeTextRecord, GroupId) == 8);
static_assert(offsetof(FreeTextRecord, RoomId) == 12);
static_assert(offsetof(FreeTextRecord, TextLines) == 16);
static_assert(offsetof(FreeTextRecord, Spare146) == 146);

static_assert(sizeof(TeacherSubjectRecord) == 204);
static_assert(offsetof(TeacherSubjectRecord, SubjectNameIndex) == 4);
static_assert(offsetof(TeacherSubjectRecord, ASIG) == 8);
static_assert(offsetof(TeacherSubjectRecord, NIVEL) == 19);
static_assert(offsetof(TeacherSubjectRecord, CURSO) == 25);
static_assert(offsetof(TeacherSubjectRecord, Spare29) == 29);
static_assert(offsetof(TeacherSubjectRecord, TeacherIndexes) == 32);
static_assert(offsetof(TeacherSubjectRecord, PR) == 72);
static_assert(offsetof(TeacherSubjectRecord, NGR) == 182);
static_assert(offsetof(TeacherSubjectRecord, ChoiceCounters) == 192);
static_assert(offsetof(TeacherSubjectRecord, Spare202) == 202);

static_assert(sizeof(DepartmentLineRecord) == 564);
static_assert(offsetof(DepartmentLineRecord, MARCA) == 4);
static_assert(offsetof(DepartmentLineRecord, DEPART) == 5);
static_assert(offsetof(DepartmentLineRecord, SubjectNameIndex) == 48);
static_assert(offsetof(DepartmentLineRecord, ASIG) == 52);
static_assert(offsetof(DepartmentLineRecord, NIVEL) == 63);
static_assert(offsetof(DepartmentLineRecord, CURSO) == 69);
static_assert(offsetof(DepartmentLineRecord, NHORAS) == 73);
static_assert(offsetof(DepartmentLineRecord, SESI) == 77);
static_assert(offsetof(DepartmentLineRecord, TIPO) == 106);
static_assert(offsetof(DepartmentLineRecord, Spare107) == 107);
static_assert(offsetof(DepartmentLineRecord, NGRUPOS) == 108);
static_assert(offsetof(DepartmentLineRecord, THORAS) == 112);
static_assert(offsetof(DepartmentLineRecord, GRUPOS) == 116);
static_assert(offsetof(DepartmentLineRecord, PROFINDET) == 157);
static_assert(offsetof(DepartmentLineRecord, Spare158) == 158);
static_assert(offsetof(DepartmentLineRecord, TeacherIndexes) == 160);
static_assert(offsetof(DepartmentLineRecord, PR) == 200);
static_assert(offsetof(DepartmentLineRecord, Spare310) == 310);
static_assert(offsetof(DepartmentLineRecord, NGR) == 312);
static_assert(offsetof(DepartmentLineRecord, GR) == 352);
static_assert(offsetof(DepartmentLineRecord, Spare562) == 562);

static_assert(sizeof(EntityNoteRecord) == 308);
static_assert(offsetof(EntityNoteRecord, Spare1) == 1);
static_assert(offsetof(EntityNoteRecord, EntityId) == 4);
static_assert(offsetof(EntityNoteRecord, Text) == 8);

static_assert(sizeof(ConnectionRecord) == 32);
static_assert(offsetof(ConnectionRecord, COLORFONDO) == 4);
static_assert(offsetof(ConnectionRecord, ESTILOFOND) == 8);
static_assert(offsetof(ConnectionRecord, COLORFUENT) == 12);
static_assert(offsetof(ConnectionRecord, ConnectionKind) == 16);
static_assert(offsetof(ConnectionRecord, LayoutCellsRef) == 20);
static_assert(offsetof(ConnectionRecord, Rows) == 24);
static_assert(offsetof(ConnectionRecord, Columns) == 28);

static_assert(sizeof(ConnectionCell) == 24);
static_assert(offsetof(ConnectionCell, Length) == 4);
static_assert(offsetof(ConnectionCell, Spare5) == 5);
static_assert(offsetof(ConnectionCell, BlockPosition) == 6);
static_assert(offsetof(ConnectionCell, BlockCount) == 8);
static_assert(offsetof(ConnectionCell, ConnectionOffset) == 10);
static_assert(offsetof(ConnectionCell, Connection) == 12);
static_assert(offsetof(ConnectionCell, BlockLink) == 14);
static_assert(offsetof(ConnectionCell, PlacedCell) == 16);
static_assert(offsetof(ConnectionCell, Session) == 20);

static_assert(sizeof(SubjectLineDerivedRecord) == 56);
