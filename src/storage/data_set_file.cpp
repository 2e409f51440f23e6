#include "storage/data_set_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/session_regeneration.h"
#include "platform/code_page.h"
#include "platform/dbase_error.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/automatic_copy.h"
#include "storage/byte_stream.h"
#include "storage/data_module.h"
#include "storage/data_set_versions.h"
#include "storage/file_messages.h"
#include "storage/legacy_data_set.h"
#include "storage/notes_file.h"
#include "storage/record_states.h"
#include "storage/text_header.h"

namespace {

using storage::ByteReader;
using storage::ByteWriter;
using storage::SArchivDanado;
using storage::SArchivNoCabe;
using storage::SArchivNoComp;
using storage::ShowStop;
using storage::ShownPath;
using storage::WorkingStatus;

// The numbers of the header, in file order.
enum HeaderNumber {
  kDaysPerWeek,
  kHoursPerDay,
  kSubjectNameCount,
  kGroupCount,
  kTeacherCount,
  kRoomCount,
  kSubjectLineCount,
  kTeacherSubjectCount,
  kLastSessionIndex,
  kFreeTextCount,
  kCut1,  // the six cuts follow one another
  kMaxTeacherHours = kCut1 + 6,
  kMinTeacherHours,
  kHalfHourMode,
  kAllowMidHourSessions,
  kUseTeacherGroupRoomView,
  kUseUndeterminedTeacher,
  kUseUndeterminedRoom,
  kUseFlexibleConnections,
  kUsePreferenceMacros,
  kLockEntityNames,
  kDepartmentLineCount,
  kUseAlternativeRooms,
  kReserved1,
  kReserved2,
  kHeaderNumbers
};

// A layout row holds at most one member per line of its connection; the key
// resolution refuses a connection of more than 100.
constexpr int kMaxLayoutRows = 100;

// The tag: the format's prefix "ROZEDU-V", the version letter, then ".00D".
constexpr std::size_t kTagPrefixLength = storage::TagPrefixLength;
constexpr char kCurrentVersion = CurrentDataFileTag[kTagPrefixLength];

template <typename Record>
void Zero(Record& record) {
  std::memset(static_cast<void*>(&record), 0, sizeof record);
}

// An index stored in a record: one of the table's slots, or "none" or "to
// be chosen".
bool ValidReference(int32_t value, int capacity) {
  return (value >= 0 && value < capacity) || value == NoEntry || value == ToBeChosen;
}

// A record's own ID: its slot in the table, or free.
bool ValidId(int32_t value, int capacity) { return (value >= 0 && value < capacity) || value == NoEntry; }

bool ValidConnectionNumber(int32_t value) {
  return (value >= 0 && value < ConnectionCapacity) || value == NoEntry;
}

int WeekColumnsOf(const GeneralParameters& p) { return p.DaysPerWeek * p.HoursPerDay * (p.HalfHourMode + 1); }

// A layout matrix in memory: (Rows + 1) rows of Columns cells and a spare.
bool HasLayoutMatrix(const TimetableModel& model, int connection) {
  const ConnectionRecord& record = model.Connections[connection];
  const std::vector<ConnectionCell>& cells = model.ConnectionLists[connection].LayoutCells;
  if (record.Rows <= 0 || record.Columns <= 0 || cells.empty()) return false;
  return cells.size() >= std::size_t(record.Rows + 1) * std::size_t(record.Columns) + 1;
}

// --- Writing -------------------------------------------------------------

void WriteHeader(ByteWriter& out, const TimetableModel& model) {
  const GeneralParameters& p = model.Parameters;
  std::array<int32_t, kHeaderNumbers> n{};
  n[kDaysPerWeek] = p.DaysPerWeek;
  n[kHoursPerDay] = p.HoursPerDay;
  n[kSubjectNameCount] = model.SubjectNameCount;
  n[kGroupCount] = model.GroupCount;
  n[kTeacherCount] = model.TeacherCount;
  n[kRoomCount] = model.RoomCount;
  n[kSubjectLineCount] = model.SubjectLineCount;
  n[kTeacherSubjectCount] = model.TeacherSubjectCount;
  n[kLastSessionIndex] = model.LastSessionIndex;
  n[kFreeTextCount] = model.FreeTextCount;
  for (int k = 0; k < 6; ++k) n[kCut1 + k] = p.Cuts[k];
  n[kMaxTeacherHours] = p.MaxTeacherHoursPerDay;
  n[kMinTeacherHours] = p.MinTeacherHoursPerDay;
  n[kHalfHourMode] = p.HalfHourMode;
  n[kAllowMidHourSessions] = p.AllowMidHourSessions;
  n[kUseTeacherGroupRoomView] = p.UseTeacherGroupRoomView;
  n[kUseUndeterminedTeacher] = p.UseUndeterminedTeacher;
  n[kUseUndeterminedRoom] = p.UseUndeterminedRoom;
  n[kUseFlexibleConnections] = p.UseFlexibleConnections;
  n[kUsePreferenceMacros] = p.UsePreferenceMacros;
  n[kLockEntityNames] = p.LockEntityNames;
  n[kDepartmentLineCount] = model.DepartmentLineCount;
  n[kUseAlternativeRooms] = p.UseAlternativeRooms;

  std::string header(CurrentDataFileTag);
  header += ' ';
  for (int32_t value : n) {
    header += std::to_string(value);
    header += ' ';
  }
  out.WriteText(header);
}

template <typename Record>
void WriteRecords(ByteWriter& out, const std::vector<Record>& table, int count) {
  count = std::clamp(count, 0, static_cast<int>(table.size()));
  out.Write(table.data(), sizeof(Record) * std::size_t(count));
}

// The column count a layout is stored with: the last column that holds a
// line in one of the member rows, plus one; 1 when none does.
int StoredColumns(const TimetableModel& model, int connection) {
  const ConnectionRecord& record = model.Connections[connection];
  const std::vector<ConnectionCell>& cells = model.ConnectionLists[connection].LayoutCells;
  int last = 0;
  for (int row = 0; row < record.Rows; ++row) {
    for (int column = last + 1; column < record.Columns; ++column) {
      if (cells[std::size_t(row) * std::size_t(record.Columns) + std::size_t(column)].Line < SubjectLineCapacity) {
        last = column;
      }
    }
  }
  return last + 1;
}

// --- Reading -------------------------------------------------------------

struct Header {
  std::array<char, DataFileTagSize> Tag{};
  char Version = 0;
  std::array<int32_t, kHeaderNumbers> Numbers{};
  std::size_t Length = 0;  // bytes up to the first binary byte
};

// The header of a data-set file, checked as far as it can be without the
// sections. Older versions stop at the tag: their header is another one.
DataSetReadResult ParseHeader(std::string_view bytes, Header& header) {
  storage::TextHeaderReader reader(bytes);
  std::string_view tag;
  if (!reader.Tag(tag)) return DataSetReadResult::Incompatible;
  header.Version = storage::TagVersion(tag);
  if (header.Version < '2' || header.Version > kCurrentVersion) return DataSetReadResult::Incompatible;
  if (header.Version < storage::OldestReadVersion) return DataSetReadResult::OlderFormat;
  tag.copy(header.Tag.data(), tag.size());
  header.Tag[kTagPrefixLength] = header.Version;

  for (int32_t& value : header.Numbers) {
    if (!reader.Number(value)) return DataSetReadResult::Incompatible;
  }
  header.Length = reader.End();

  const auto& n = header.Numbers;
  if (n[kSubjectNameCount] > SubjectNameCapacity || n[kSubjectLineCount] > SubjectLineCapacity ||
      n[kGroupCount] > GroupCapacity || n[kTeacherCount] > TeacherCapacity || n[kRoomCount] > RoomCapacity ||
      n[kTeacherSubjectCount] > TeacherSubjectCapacity || n[kDepartmentLineCount] > DepartmentLineCapacity ||
      n[kFreeTextCount] > FreeTextCapacity || n[kLastSessionIndex] >= SessionCapacity) {
    return DataSetReadResult::TooLarge;
  }
  for (int count : {kSubjectNameCount, kGroupCount, kTeacherCount, kRoomCount, kSubjectLineCount,
                    kTeacherSubjectCount, kFreeTextCount, kDepartmentLineCount}) {
    if (n[count] < 0) return DataSetReadResult::Incompatible;
  }
  if (n[kLastSessionIndex] < -1) return DataSetReadResult::Incompatible;
  if (n[kDaysPerWeek] < 1 || n[kDaysPerWeek] > 7 || n[kHoursPerDay] < 1 || n[kHoursPerDay] > 20) {
    return DataSetReadResult::Incompatible;
  }
  for (int k = 0; k < 6; ++k) {
    if (n[kCut1 + k] < 0 || n[kCut1 + k] > n[kHoursPerDay]) return DataSetReadResult::Incompatible;
  }
  if (n[kHalfHourMode] != 0 && n[kHalfHourMode] != 1) return DataSetReadResult::Incompatible;
  return DataSetReadResult::Loaded;
}

// The first bytes of a file, in which its header must lie; a header of the
// writer has a few hundred.
constexpr std::size_t kHeaderReadSize = 64 * 1024;

// The size of a file of the header's counts without the connection
// layouts: every section at the counts it gives in the records of its
// version, and the notes.
std::uint64_t FixedTablesSize(char version, const std::array<int32_t, kHeaderNumbers>& n,
                              std::uint64_t headerLength) {
  const storage::SectionLayouts layouts = storage::LayoutsOf(version);
  const auto count = [&](int number) { return std::uint64_t(std::max(n[number], 0)); };
  const std::uint64_t entities = count(kGroupCount) + count(kTeacherCount) + count(kRoomCount);
  std::uint64_t size = headerLength;
  size += count(kSubjectNameCount) * layouts.SubjectName;
  size += entities * layouts.Entity;
  size += count(kSubjectLineCount) * layouts.SubjectLine;
  size += count(kTeacherSubjectCount) * layouts.TeacherSubject;
  size += count(kDepartmentLineCount) * layouts.DepartmentLine;
  size += std::uint64_t(ConnectionCapacity) * sizeof(ConnectionRecord);
  size += sizeof(TimetableModel::DataComment) + sizeof(TimetableModel::SolutionComment);
  size += (count(kLastSessionIndex) + 1) * sizeof(SessionRecord);
  size += count(kFreeTextCount) * layouts.FreeText;
  size += entities * sizeof(EntityNoteRecord);
  return size;
}

// The bytes of `rows` stored layout rows of the header's week: each row its
// columns in half hours and one cell more.
std::uint64_t LayoutRowsSize(const std::array<int32_t, kHeaderNumbers>& n, std::uint64_t rows) {
  const std::uint64_t stride = std::uint64_t(std::max(n[kDaysPerWeek], 0)) * std::uint64_t(std::max(n[kHoursPerDay], 0)) * 2;
  return rows * (stride + 1) * sizeof(ConnectionCell);
}

// The size of the largest file a header allows: its fixed tables and every
// connection with a layout of the most rows.
std::uint64_t LargestDataSetSize(char version, const std::array<int32_t, kHeaderNumbers>& n,
                                 std::uint64_t headerLength) {
  std::uint64_t size = FixedTablesSize(version, n, headerLength);
  if (storage::LayoutsOf(version).HasConnectionLayouts) {
    size += LayoutRowsSize(n, std::uint64_t(ConnectionCapacity) * (kMaxLayoutRows + 1));
  }
  return size;
}

// Every count at its capacity, in a week of 7 days of 20 hours.
std::array<int32_t, kHeaderNumbers> CountsAtCapacity() {
  std::array<int32_t, kHeaderNumbers> n{};
  n[kDaysPerWeek] = 7;
  n[kHoursPerDay] = 20;
  n[kSubjectNameCount] = SubjectNameCapacity;
  n[kGroupCount] = GroupCapacity;
  n[kTeacherCount] = TeacherCapacity;
  n[kRoomCount] = RoomCapacity;
  n[kSubjectLineCount] = SubjectLineCapacity;
  n[kTeacherSubjectCount] = TeacherSubjectCapacity;
  n[kDepartmentLineCount] = DepartmentLineCapacity;
  n[kLastSessionIndex] = SessionCapacity - 1;
  n[kFreeTextCount] = FreeTextCapacity;
  return n;
}

// The largest file of any version: every count at its capacity, in the
// records of the current version (the largest).
std::uint64_t LargestDataSetSizeOfAnyVersion() {
  return LargestDataSetSize(kCurrentVersion, CountsAtCapacity(), kHeaderReadSize);
}

// Reads a data-set file's sections into the current model, which the
// caller has just emptied; any refusal leaves it for the caller to drop.
class DataSetDecoder {
 public:
  DataSetDecoder(std::string_view bytes, const Header& header, std::string_view notesFile)
      : model_(Model()), header_(header), layouts_(storage::LayoutsOf(header.Version)), in_(bytes), notesFile_(notesFile) {
    in_.Skip(header.Length);
  }

  DataSetReadResult Run() {
    ApplyHeader();
    if (!ReadSubjectNames() || !ReadEntities(EntityTable::Groups) || !ReadEntities(EntityTable::Teachers) ||
        !ReadEntities(EntityTable::Rooms)) {
      return DataSetReadResult::Incompatible;
    }
    storage::MarkEmptyDepartments(model_);
    if (!ReadSubjectLines() || !ReadTeacherSubjects() || !ReadDepartmentLines()) {
      return DataSetReadResult::Incompatible;
    }
    if (const DataSetReadResult layouts = ReadConnections(); layouts != DataSetReadResult::Loaded) return layouts;
    if (!in_.Read(model_.DataComment.data(), model_.DataComment.size()) || !ReadSessions()) {
      return DataSetReadResult::Incompatible;
    }
    model_.DataComment.back() = 0;
    RebuildOccupancy();
    if (!in_.Read(model_.SolutionComment.data(), model_.SolutionComment.size()) || !ReadFreeTexts()) {
      return DataSetReadResult::Incompatible;
    }
    model_.SolutionComment.back() = 0;
    // The notes of a data set may also stand in its notes file (.KOM), read
    // here before the notes section, which replaces what that file gave.
    DecodeNotesFile(notesFile_);
    if (!ReadEntityNotes()) return DataSetReadResult::Incompatible;

    storage::MarkDataSetLoaded(model_, true);
    return DataSetReadResult::Loaded;
  }

 private:
  int WeekCells() const { return model_.Parameters.DaysPerWeek * model_.Parameters.HoursPerDay * 2; }

  void ApplyHeader() {
    const auto& n = header_.Numbers;
    GeneralParameters& p = model_.Parameters;
    DataFileTag = header_.Tag;
    p.DaysPerWeek = n[kDaysPerWeek];
    p.HoursPerDay = n[kHoursPerDay];
    model_.SubjectNameCount = n[kSubjectNameCount];
    model_.GroupCount = n[kGroupCount];
    model_.TeacherCount = n[kTeacherCount];
    model_.RoomCount = n[kRoomCount];
    model_.SubjectLineCount = n[kSubjectLineCount];
    model_.TeacherSubjectCount = n[kTeacherSubjectCount];
    model_.LastSessionIndex = n[kLastSessionIndex];
    model_.FreeTextCount = n[kFreeTextCount];
    for (int k = 0; k < 6; ++k) p.Cuts[k] = n[kCut1 + k];
    p.MaxTeacherHoursPerDay = n[kMaxTeacherHours];
    p.MinTeacherHoursPerDay = n[kMinTeacherHours];
    p.HalfHourMode = n[kHalfHourMode];
    // The option flags are 0 or 1.
    const auto flag = [&](int number) { return n[number] != 0 ? 1 : 0; };
    p.AllowMidHourSessions = flag(kAllowMidHourSessions);
    p.UseTeacherGroupRoomView = flag(kUseTeacherGroupRoomView);
    p.UseUndeterminedTeacher = flag(kUseUndeterminedTeacher);
    p.UseUndeterminedRoom = flag(kUseUndeterminedRoom);
    p.UseFlexibleConnections = flag(kUseFlexibleConnections);
    p.UsePreferenceMacros = flag(kUsePreferenceMacros);
    p.LockEntityNames = flag(kLockEntityNames);
    p.UseAlternativeRooms = flag(kUseAlternativeRooms);
    model_.DepartmentLineCount = n[kDepartmentLineCount];
    model_.UpdateDayBands();
  }

  // Reads `count` records of the version's size, handing each to `convert`.
  template <typename Convert>
  bool ReadSection(int count, std::size_t size, Convert convert) {
    if (size == 0) return true;
    if (std::size_t(count) > in_.Remaining() / size) return false;
    for (int i = 0; i < count; ++i) {
      std::string_view record;
      if (!in_.Take(size, record)) return false;
      convert(i, record);
    }
    return true;
  }

  bool ReadSubjectNames() {
    if (!ReadSection(model_.SubjectNameCount, layouts_.SubjectName, [&](int i, std::string_view old) {
          storage::ConvertSubjectName(header_.Version, old, model_.SubjectNames[i]);
        })) {
      return false;
    }
    for (int i = 0; i < model_.SubjectNameCount; ++i) {
      if (!ValidId(model_.SubjectNames[i].ID, SubjectNameCapacity)) return false;
    }
    return true;
  }

  bool ReadEntities(EntityTable table) {
    std::vector<EntityRecord>& records = model_.Table(table);
    const int count = model_.Count(table);
    if (!ReadSection(count, layouts_.Entity, [&](int i, std::string_view old) {
          storage::ConvertEntity(header_.Version, old, records[i]);
        })) {
      return false;
    }
    for (int i = 0; i < count; ++i) {
      EntityRecord& entity = records[i];
      if (!ValidId(entity.ID, TimetableModel::Capacity(table))) return false;
      storage::CleanAvailabilityGrid(table, entity, WeekCells());
    }
    return true;
  }

  bool ReadSubjectLines() {
    if (!ReadSection(model_.SubjectLineCount, layouts_.SubjectLine, [&](int i, std::string_view old) {
          storage::ConvertSubjectLine(header_.Version, old, model_.SubjectLines[i]);
        })) {
      return false;
    }
    GeneralParameters& p = model_.Parameters;
    for (int i = 0; i < model_.SubjectLineCount; ++i) {
      SubjectLineRecord& line = model_.SubjectLines[i];
      if (line.ASIG[0] == 0) storage::FreeSubjectLine(line);
      int rooms = 0;
      for (const char(&room)[11] : line.AULA) rooms += room[0] != 0 ? 1 : 0;
      line.RoomIndex = rooms >= 2 ? ToBeChosen : FindEntityByAbbrev(EntityTable::Rooms, FieldText(line.AULA[0]), -1);

      if (!ValidId(line.ID, SubjectLineCapacity) || !ValidReference(line.SubjectNameIndex, SubjectNameCapacity) ||
          !ValidReference(line.GroupIndex, GroupCapacity) || !ValidReference(line.TeacherIndex, TeacherCapacity) ||
          !ValidReference(line.ActivityIndex, SubjectNameCapacity)) {
        return false;
      }
      if (rooms >= 2) p.UseAlternativeRooms = 1;
      storage::EnableOptionsOfLine(line, p);
    }
    for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) {
      for (int i = 0; i < model_.Count(table); ++i) {
        if (model_.Table(table)[i].PREF[0] != 0) p.UsePreferenceMacros = 1;
      }
    }
    if (model_.CheckHalfHourUse() != 0) p.HalfHourMode = 1;
    return true;
  }

  bool ReadTeacherSubjects() {
    if (!ReadSection(model_.TeacherSubjectCount, layouts_.TeacherSubject, [&](int i, std::string_view old) {
          storage::ConvertTeacherSubject(header_.Version, old, model_.TeacherSubjects[i]);
        })) {
      return false;
    }
    // A row that is not in its own slot is dropped.
    return KeepTeacherLists(model_.TeacherSubjects, TeacherSubjectCapacity, model_.TeacherSubjectCount,
                            [](const TeacherSubjectRecord& row, int slot) { return row.ID != NoEntry && row.ID != slot; });
  }

  bool ReadDepartmentLines() {
    if (layouts_.DepartmentLine != 0 &&
        !ReadSection(model_.DepartmentLineCount, layouts_.DepartmentLine, [&](int i, std::string_view old) {
          storage::ConvertDepartmentLine(header_.Version, old, model_.DepartmentLines[i]);
        })) {
      return false;
    }
    // A row without a department is dropped.
    return KeepTeacherLists(model_.DepartmentLines, DepartmentLineCapacity, model_.DepartmentLineCount,
                            [](const DepartmentLineRecord& row, int) { return row.DEPART[0] == 0; });
  }

  // Frees the rows of a teachers'-subject or department table that `dropped`
  // names, checks the references of the rest and counts the table one past
  // the last row in use; false at a reference outside its table.
  template <typename Row, typename Dropped>
  bool KeepTeacherLists(std::vector<Row>& rows, int capacity, int32_t& count, Dropped dropped) {
    int last = -1;
    for (int slot = 0; slot < capacity; ++slot) {
      Row& row = rows[slot];
      if (dropped(row, slot)) storage::FreeTeacherList(row);
      if (row.ID == NoEntry) continue;
      last = slot;
      if (!ValidReference(row.SubjectNameIndex, SubjectNameCapacity)) return false;
      for (int32_t teacher : row.TeacherIndexes) {
        if (!ValidReference(teacher, TeacherCapacity)) return false;
      }
    }
    count = last + 1;
    return true;
  }

  bool ValidLayoutCell(const ConnectionCell& cell) const {
    return cell.Line >= 0 && cell.Session >= -1 && cell.Session < SessionCapacity && cell.PlacedCell >= -1 &&
           cell.PlacedCell < WeekCells() && ValidConnectionNumber(cell.Connection);
  }

  DataSetReadResult ReadConnections() {
    if (in_.Remaining() < sizeof(ConnectionRecord) * std::size_t(ConnectionCapacity)) {
      return DataSetReadResult::Incompatible;
    }
    for (int n = 0; n < ConnectionCapacity; ++n) {
      ConnectionRecord& record = model_.Connections[n];
      if (!in_.ReadRecord(record)) return DataSetReadResult::Incompatible;
      std::memset(record.MemberLinesRef, 0, sizeof record.MemberLinesRef);
      std::memset(record.LayoutCellsRef, 0, sizeof record.LayoutCellsRef);
    }
    if (!layouts_.HasConnectionLayouts) return DataSetReadResult::Loaded;

    // A stored layout keeps the used columns of each row, and one cell more;
    // in memory every row has the columns of the whole week.
    const int stride = WeekColumnsOf(model_.Parameters);
    for (int n = 0; n < ConnectionCapacity; ++n) {
      ConnectionRecord& record = model_.Connections[n];
      if (record.Rows <= 0 || record.Columns <= 0) continue;
      if (record.Rows > kMaxLayoutRows || record.Columns > stride) return DataSetReadResult::Incompatible;
      const std::size_t rowCells = std::size_t(record.Columns) + 1;
      const std::size_t rows = std::size_t(record.Rows) + 1;
      if (rows * rowCells > in_.Remaining() / sizeof(ConnectionCell)) return DataSetReadResult::Incompatible;
      ConnectionCell empty;
      InitConnectionCell(empty);
      std::vector<ConnectionCell>& cells = model_.ConnectionLists[n].LayoutCells;
      try {
        cells.assign(rows * std::size_t(stride) + 1, empty);
      } catch (const std::bad_alloc&) {
        return DataSetReadResult::TooLarge;
      }
      for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t column = 0; column < rowCells; ++column) {
          ConnectionCell& cell = cells[row * std::size_t(stride) + column];
          if (!in_.ReadRecord(cell) || !ValidLayoutCell(cell)) return DataSetReadResult::Incompatible;
        }
      }
      record.Columns = stride;
    }
    return DataSetReadResult::Loaded;
  }

  bool ValidSession(const SessionRecord& s) const {
    return s.Line >= 0 && ValidReference(s.SubjectName, SubjectNameCapacity) &&
           ValidReference(s.Group, GroupCapacity) && ValidReference(s.GroupOverride, GroupCapacity) &&
           ValidReference(s.Teacher, TeacherCapacity) && ValidReference(s.ChosenTeacher, TeacherCapacity) &&
           ValidReference(s.SavedTeacher, TeacherCapacity) && ValidReference(s.TeacherOverride, TeacherCapacity) &&
           ValidReference(s.Room, RoomCapacity) && ValidReference(s.ChosenRoom, RoomCapacity) &&
           ValidReference(s.SavedRoom, RoomCapacity) && ValidReference(s.RoomOverride, RoomCapacity) &&
           ValidReference(s.TeacherSubject, TeacherSubjectCapacity) && ValidConnectionNumber(s.Connection) &&
           ValidConnectionNumber(s.FlexibleConnection);
  }

  bool ReadSessions() {
    const int count = model_.LastSessionIndex + 1;
    if (!ReadSection(count, sizeof(SessionRecord), [&](int i, std::string_view old) {
          std::memcpy(static_cast<void*>(&model_.Sessions[i]), old.data(), sizeof(SessionRecord));
        })) {
      return false;
    }
    // Every session belongs to exactly one ring: NextInRing, over the
    // sessions read, is a permutation, so every walk comes back.
    std::vector<uint8_t> linked(std::size_t(std::max(count, 0)), 0);
    for (int i = 0; i < count; ++i) {
      SessionRecord& s = model_.Sessions[i];
      s.SessionFlags &= SessionFixed | SessionMarked;
      if (!ValidSession(s) || s.NextInRing < 0 || s.NextInRing >= count || linked[s.NextInRing]++) return false;
    }
    return true;
  }

  // The group, teacher or room a session occupies: the override, else its
  // own, else (for one to be chosen) the chosen one; only a record in use
  // counts. -1 for none.
  int Effective(EntityTable table, int32_t override, int32_t own, int32_t chosen) const {
    const std::vector<EntityRecord>& records = model_.Table(table);
    const auto usable = [&](int32_t index) { return index < ToBeChosen && records[index].ID < NoEntry; };
    if (usable(override)) return override;
    if (usable(own)) return own;
    if (own == ToBeChosen && usable(chosen)) return chosen;
    return -1;
  }

  void ShowProgress(int i, int count, int& shown) {
    const int percent = int(int64_t(i) * 100 / count);
    if (percent % 2 == 0 && percent != shown) {
      platform::UI().SetProgress(percent);
      shown = percent;
    }
  }

  // Enters every stored placement into the occupancy grids. A placement
  // that starts outside the week is dropped; the units of a session that
  // would run into the next day are left out, as a placement leaves them. A
  // room takes as many sessions at once as its grid admits over the
  // session's cells; a session that finds no free layer there loses its
  // placement with its whole ring.
  void RebuildOccupancy() {
    // The choice counters say how many groups each listed teacher has in
    // this timetable: they are counted again from the placements, not added
    // to what the file kept.
    for (TeacherSubjectRecord& row : model_.TeacherSubjects) {
      std::fill(std::begin(row.ChoiceCounters), std::end(row.ChoiceCounters), 0);
    }
    const int count = model_.LastSessionIndex + 1;
    const int weekCells = WeekCells();
    const int dayCells = 2 * model_.Parameters.HoursPerDay;
    int shown = -1;
    for (int i = 0; i < count; ++i) {
      SessionRecord& s = model_.Sessions[i];
      if (static_cast<uint8_t>(s.Length) == 1) model_.Parameters.HalfHourMode = 1;
      RecountWildcardTeacher(i);
      ShowProgress(i, count, shown);
      if (s.PlacedCell < 0 || s.PlacedCell >= weekCells) {
        s.PlacedCell = NotPlaced;
        continue;
      }
      const int dayEnd = (s.PlacedCell / dayCells + 1) * dayCells;
      const int group = Effective(EntityTable::Groups, s.GroupOverride, s.Group, NoEntry);
      const int teacher = Effective(EntityTable::Teachers, s.TeacherOverride, s.Teacher, s.ChosenTeacher);
      const int room = Effective(EntityTable::Rooms, s.RoomOverride, s.Room, s.ChosenRoom);
      const int layers =
          room >= 0 ? RoomCapacityOverRun(ConstCellGridRef(model_.Rooms[room].CUAD), s.PlacedCell, s.Length) : 0;
      for (int c = s.PlacedCell; c < s.PlacedCell + s.Length && c < dayEnd; ++c) {
        if (group >= 0) model_.Occupancy(EntityTable::Groups, group)[c] = i;
        if (teacher >= 0) model_.Occupancy(EntityTable::Teachers, teacher)[c] = i;
        if (room >= 0 && !EnterRoomUnit(model_.Occupancy(EntityTable::Rooms, room), layers, c, i)) {
          RemoveRing(i);
          break;
        }
      }
    }
  }

  // The first of the room's layers that is free at the cell, or already
  // held by the session's ring, takes the unit; false when none does.
  static bool EnterRoomUnit(int32_t* room, int layers, int cell, int session) {
    for (int layer = 0; layer < layers; ++layer) {
      int32_t& entry = room[layer * GridCells + cell];
      if (entry == FreeCell) {
        entry = session;
        return true;
      }
      if (IsInRing(entry, session)) return true;
    }
    return false;
  }

  bool ReadFreeTexts() {
    const int count = model_.FreeTextCount;
    if (!ReadSection(count, layouts_.FreeText, [&](int i, std::string_view old) {
          FreeTextRecord& text = model_.FreeTexts[i];
          if (!layouts_.FreeTextsByAbbreviation) {
            std::memcpy(static_cast<void*>(&text), old.data(), sizeof text);
            return;
          }
          const storage::AbbreviatedFreeText held = storage::SplitAbbreviatedFreeText(old);
          Zero(text);
          text.Cell = held.Cell;
          text.TeacherId = FindEntityByAbbrev(EntityTable::Teachers, held.Teacher, -1);
          text.GroupId = FindEntityByAbbrev(EntityTable::Groups, held.Group, -1);
          text.RoomId = FindEntityByAbbrev(EntityTable::Rooms, held.Room, -1);
          std::memcpy(text.TextLines, held.TextLines.data(), sizeof text.TextLines);
        })) {
      return false;
    }
    for (int i = 0; i < count; ++i) {
      const FreeTextRecord& text = model_.FreeTexts[i];
      if (!ValidReference(text.TeacherId, TeacherCapacity) || !ValidReference(text.GroupId, GroupCapacity) ||
          !ValidReference(text.RoomId, RoomCapacity)) {
        return false;
      }
    }
    return true;
  }

  // A file may end where the notes begin: its notes are then those of the
  // notes file, or none.
  bool ReadEntityNotes() {
    if (in_.AtEnd()) return true;
    const int count = model_.GroupCount + model_.TeacherCount + model_.RoomCount;
    if (!ReadSection(count, sizeof(EntityNoteRecord), [&](int i, std::string_view old) {
          std::memcpy(static_cast<void*>(&model_.EntityNotes[i]), old.data(), sizeof(EntityNoteRecord));
        })) {
      return false;
    }
    for (int i = 0; i < count; ++i) model_.EntityNotes[i].Text[sizeof model_.EntityNotes[i].Text - 1] = 0;
    return true;
  }

  TimetableModel& model_;
  const Header& header_;
  const storage::SectionLayouts layouts_;
  ByteReader in_;
  std::string_view notesFile_;
};

// What belongs to the open data set beside its model: the tag it came in
// and the edit state of the solution windows.
struct DataSetState {
  std::array<char, DataFileTagSize> Tag;
  int32_t Edited, EditedText, Current, CurrentText;
};

DataSetState SaveDataSetState() {
  return {DataFileTag, EditedSession, EditedFreeText, CurrentSession, CurrentFreeText};
}

void RestoreDataSetState(const DataSetState& state) {
  DataFileTag = state.Tag;
  EditedSession = state.Edited;
  EditedFreeText = state.EditedText;
  CurrentSession = state.Current;
  CurrentFreeText = state.CurrentText;
}

// Appends to a working table every key of `keys` that its active index
// does not find.
void AddMissingKeys(dbase::Table& table, std::string_view field, const std::vector<std::string>& keys) {
  const bool wasOpen = table.Active();
  if (!wasOpen) table.Open();
  struct CloseAfter {
    dbase::Table& table;
    bool close;
    ~CloseAfter() {
      if (close) table.Close();
    }
  } closeAfter{table, !wasOpen};
  for (const std::string& key : keys) {
    if (table.FindKey(key)) continue;
    table.Append();
    table.SetText(field, key);
    table.Post();
  }
}

std::string Trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
}

}  // namespace

void FillDataSetWorkTables(bool noDepartmentRowWhenEmpty) {
  if (!DataMod) return;
  const TimetableModel& m = Model();
  std::vector<std::string> departments;
  for (int i = 0; i < m.TeacherCount; ++i) {
    if (m.Teachers[i].ID == NoEntry) continue;
    const std::string depart = Trimmed(FieldText(m.Teachers[i].DEPART));
    departments.push_back(depart.empty() ? "-" : depart);
  }
  if (departments.empty() && noDepartmentRowWhenEmpty) departments.emplace_back("-");
  std::vector<std::string> texts;
  for (int i = 0; i < m.FreeTextCount; ++i) {
    const FreeTextRecord& text = m.FreeTexts[i];
    if (text.Cell == FreeCell) continue;
    for (const char(&line)[26] : text.TextLines) {
      if (line[0] != 0) texts.emplace_back(FieldText(line));
    }
  }
  // The departments the teachers' records hold, copied as they stand.
  const RecordsCopied copying(*DataMod);
  try {
    AddMissingKeys(DataMod->TablaDepart, "DEP", departments);
    AddMissingKeys(DataMod->TablaTextosCelda, "TEXTO", texts);
  } catch (const dbase::DbError& error) {
    platform::UI().ShowMessage(AttentionTitle, error.what(), platform::MessageIcon::Stop,
                               platform::MessageButtons::Ok);
  }
}

std::string EncodeDataSet(TimetableModel& model) {
  model.FreeTextCount = static_cast<int32_t>(std::count_if(model.FreeTexts.begin(), model.FreeTexts.end(),
                                                           [](const FreeTextRecord& t) { return t.Cell != FreeCell; }));
  const int sessions = std::clamp(model.LastSessionIndex + 1, 0, SessionCapacity);
  for (int i = 0; i < sessions; ++i) model.Sessions[i].SessionFlags &= SessionFixed | SessionMarked;

  std::string bytes;
  ByteWriter out(bytes);
  WriteHeader(out, model);
  WriteRecords(out, model.SubjectNames, std::min(model.SubjectNameCount, SubjectNameCapacity));
  WriteRecords(out, model.Groups, model.GroupCount);
  WriteRecords(out, model.Teachers, model.TeacherCount);
  WriteRecords(out, model.Rooms, model.RoomCount);
  WriteRecords(out, model.SubjectLines, std::min(model.SubjectLineCount, SubjectLineCapacity));
  WriteRecords(out, model.TeacherSubjects, std::min(model.TeacherSubjectCount, TeacherSubjectCapacity));
  WriteRecords(out, model.DepartmentLines, std::min(model.DepartmentLineCount, DepartmentLineCapacity));

  // The connection table, each layout narrowed to its used columns; the
  // cells follow, row by row, for the connections that announce them.
  std::vector<int> storedColumns(model.Connections.size(), 0);
  for (int n = 0; n < static_cast<int>(model.Connections.size()); ++n) {
    ConnectionRecord record = model.Connections[n];
    if (HasLayoutMatrix(model, n)) {
      storedColumns[n] = StoredColumns(model, n);
      record.Columns = storedColumns[n];
    } else {
      // Counts without a matrix would make the reader look for cells that
      // are not there.
      record.Rows = record.Columns = 0;
    }
    out.WriteRecord(record);
  }
  for (int n = 0; n < static_cast<int>(model.Connections.size()); ++n) {
    if (storedColumns[n] == 0) continue;
    const ConnectionRecord& record = model.Connections[n];
    const std::vector<ConnectionCell>& cells = model.ConnectionLists[n].LayoutCells;
    for (int row = 0; row <= record.Rows; ++row) {
      out.Write(&cells[std::size_t(row) * std::size_t(record.Columns)],
                sizeof(ConnectionCell) * std::size_t(storedColumns[n] + 1));
    }
  }

  out.Write(model.DataComment.data(), model.DataComment.size());
  WriteRecords(out, model.Sessions, sessions);
  out.Write(model.SolutionComment.data(), model.SolutionComment.size());
  for (const FreeTextRecord& text : model.FreeTexts) {
    if (text.Cell != FreeCell) out.WriteRecord(text);
  }
  WriteRecords(out, model.EntityNotes, model.GroupCount + model.TeacherCount + model.RoomCount);
  return bytes;
}

DataSetReadResult DecodeDataSet(std::string_view bytes, std::string_view notesFile) {
  Header header;
  const DataSetReadResult checked = ParseHeader(bytes, header);
  if (checked == DataSetReadResult::OlderFormat) return storage::DecodeLegacyDataSet(bytes);
  if (checked != DataSetReadResult::Loaded) return checked;
  return DataSetDecoder(bytes, header, notesFile).Run();
}

DataSetReadResult ReadDataSetHeader(std::string_view bytes, DataSetHeaderSummary& summary) {
  Header header;
  const DataSetReadResult checked = ParseHeader(bytes, header);
  summary = DataSetHeaderSummary{};
  if (checked == DataSetReadResult::Loaded || checked == DataSetReadResult::OlderFormat) {
    summary.Version = header.Version;
  }
  if (checked == DataSetReadResult::Loaded) {
    summary.DaysPerWeek = header.Numbers[kDaysPerWeek];
    summary.HoursPerDay = header.Numbers[kHoursPerDay];
  }
  return checked;
}

DataSetReadResult StageDataSet(std::string_view bytes, std::string_view notesFile, StagedDataSet& staged) {
  Header header;
  const DataSetReadResult checked = ParseHeader(bytes, header);
  const bool legacy = checked == DataSetReadResult::OlderFormat;
  if (checked != DataSetReadResult::Loaded && !legacy) return checked;

  // The decoders fill the current model: the fresh one takes its place
  // while they run, and the current one is put back afterwards.
  TimetableModel fresh;
  if (!fresh.AllocateModel()) return DataSetReadResult::TooLarge;
  const DataSetState state = SaveDataSetState();
  fresh.ClearSolution(1);
  Model().Swap(fresh);
  const DataSetReadResult result =
      legacy ? storage::DecodeLegacyDataSet(bytes) : DataSetDecoder(bytes, header, notesFile).Run();
  const std::array<char, DataFileTagSize> tag = DataFileTag;
  Model().Swap(fresh);
  RestoreDataSetState(state);
  platform::UI().SetProgress(0);
  if (result == DataSetReadResult::Loaded) {
    staged.Model.Swap(fresh);
    staged.Tag = tag;
  }
  return result;
}

// The replaced data set's tag goes with its model, so that committing the
// same staged data set again puts the replaced one back whole.
void CommitDataSet(StagedDataSet& staged) {
  Model().Swap(staged.Model);
  std::swap(DataFileTag, staged.Tag);
  RestoreDataSetState({DataFileTag, -1, -1, -1, -1});
  // The legacy versions offer no "-" department without teachers.
  FillDataSetWorkTables(DataFileVersion() >= storage::OldestReadVersion);
}

DataSetReadResult LoadDataSet(std::string_view bytes, std::string_view notesFile) {
  StagedDataSet staged;
  const DataSetReadResult result = StageDataSet(bytes, notesFile, staged);
  if (result == DataSetReadResult::Loaded) {
    Model().Swap(staged.Model);
    RestoreDataSetState({staged.Tag, -1, -1, -1, -1});
  }
  return result;
}

int WriteDataSetFile(const std::string& path, platform::FileIdentity* written) {
  int error = 0;
  {
    WorkingStatus status(path);
    const std::string bytes = EncodeDataSet(Model());
    if (!platform::WriteFileAtomically(path, bytes)) error = errno;
    if (error == 0 && written) *written = platform::IdentityOf(bytes);
  }
  if (error != 0) {
    storage::ShowCannotWrite(path, error);
    return 0;
  }
  // A data set written under a name of the automatic copy's is no copy
  // any more (the copy itself remembers it again as its own).
  ReleaseAutomaticCopy(path);
  return 1;
}

std::uint64_t LargestWrittenDataSetSize() {
  const std::array<int32_t, kHeaderNumbers> n = CountsAtCapacity();
  // A subject line is a member of its normal and of its flexible connection
  // at most, each member a row of its connection's layout, and every layout
  // has its summary row; no connection has more rows than the format holds.
  const std::uint64_t memberRows = std::min<std::uint64_t>(std::uint64_t(2) * SubjectLineCapacity,
                                                           std::uint64_t(ConnectionCapacity) * kMaxLayoutRows);
  return FixedTablesSize(kCurrentVersion, n, kHeaderReadSize) + LayoutRowsSize(n, memberRows + ConnectionCapacity);
}

DataSetReadResult ReadDataSetBytes(const std::string& path, std::string& bytes) {
  DataSetReadResult judged = DataSetReadResult::Incompatible;
  const auto judge = [&](std::string_view start) -> std::optional<platform::FileLimits> {
    Header header;
    judged = ParseHeader(start, header);
    std::uint64_t largest = 0;
    if (judged == DataSetReadResult::Loaded) {
      largest = LargestDataSetSize(header.Version, header.Numbers, header.Length);
    } else if (judged == DataSetReadResult::OlderFormat) {
      largest = LargestDataSetSizeOfAnyVersion();
    } else {
      return std::nullopt;
    }
    return platform::FileLimits{largest, largest};
  };
  switch (platform::ReadJudgedFile(path, kHeaderReadSize, judge, bytes)) {
    case platform::JudgedRead::Read: return judged;
    case platform::JudgedRead::CannotRead: return DataSetReadResult::CannotOpen;
    case platform::JudgedRead::Refused: return judged;
    case platform::JudgedRead::TooLarge: break;
  }
  return DataSetReadResult::Incompatible;
}

int ReadDataSetFile(const std::string& path, StagedDataSet& staged, std::string_view refusalNote) {
  std::string bytes;
  DataSetReadResult result = ReadDataSetBytes(path, bytes);
  const int readError = errno;
  // Past its header the file is a data set of this program's: what cannot
  // be read after it is damage, not another format.
  const bool dataSetHeader = result == DataSetReadResult::Loaded || result == DataSetReadResult::OlderFormat;
  if (dataSetHeader) {
    // A notes file that cannot be read is no notes file; one larger than any
    // notes file is not read, and named, and the data set opens without it.
    std::string notes;
    if (const std::string notesPath = NotesFilePath(path); platform::FileExists(notesPath)) {
      if (!ReadNotesFile(notesPath, notes)) ShowStop(MessageText(SArchivNoComp) + " (" + ShownPath(notesPath) + ")");
    }
    WorkingStatus status(path);
    result = StageDataSet(bytes, notes, staged);
    staged.FileIdentity = platform::IdentityOf(bytes);
  }
  std::string text;
  switch (result) {
    case DataSetReadResult::Loaded:
      return 1;
    case DataSetReadResult::TooLarge:
      text = MessageText(SArchivNoCabe);
      break;
    case DataSetReadResult::CannotOpen:
      text = storage::CannotOpenText(path);
      // A colleague's save under way, or one cut short that only those who
      // may write the file can put right (or nobody: its copy is damaged),
      // is said.
      if (readError == platform::SaveUnderWayError || readError == platform::CutShortSaveError ||
          readError == platform::DamagedCopyError) {
        text += storage::FailureReason(readError);
      }
      break;
    case DataSetReadResult::Incompatible:
    case DataSetReadResult::OlderFormat:
      if (!dataSetHeader) {
        text = MessageText(SArchivNoComp);
        break;
      }
      // Named, unless the caller's note names it as the user knows it.
      text = MessageText(SArchivDanado);
      if (refusalNote.empty()) text += " (" + ShownPath(path) + ")";
      break;
  }
  if (!refusalNote.empty()) text += "\n" + std::string(refusalNote);
  ShowStop(text);
  return 0;
}

int ReadDataSetFile(const std::string& path) {
  StagedDataSet staged;
  if (ReadDataSetFile(path, staged) != 1) return 0;
  CommitDataSet(staged);
  return 1;
}
