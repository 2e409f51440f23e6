#include "storage/legacy_data_set.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/code_page.h"
#include "storage/byte_stream.h"
#include "storage/record_states.h"
#include "storage/text_header.h"

namespace storage {

namespace {

// The 15 numbers of the short header, in file order.
enum LegacyNumber {
  kDaysPerWeek,
  kHoursPerDay,
  kCuts1And5,  // cut 5 x 21 + cut 1
  kCuts2And6,  // cut 6 x 21 + cut 2
  kMaxTeacherHours,
  kMinTeacherHours,
  kSubjectNameCount,
  kGroupCount,
  kTeacherCount,
  kRoomCount,
  kSubjectLineCount,
  kCut3,
  kCut4,
  kHalfHourMode,
  kTeacherSubjectCount,
  kLegacyNumbers
};

constexpr int kCutPacking = 21;

// One record of an old layout, read field by field.
class OldRecord {
 public:
  explicit OldRecord(std::string_view bytes) : bytes_(bytes) {}

  int16_t Short(std::size_t at) const {
    int16_t value;
    std::memcpy(&value, bytes_.data() + at, sizeof value);
    return value;
  }
  int32_t Int(std::size_t at) const {
    int32_t value;
    std::memcpy(&value, bytes_.data() + at, sizeof value);
    return value;
  }
  char Byte(std::size_t at) const { return bytes_[at]; }

  // A text of `size` bytes into a field: at most N - 1 of them, so that the
  // field always ends inside itself; the rest of the field is zero.
  template <std::size_t N>
  void Text(std::size_t at, std::size_t size, char (&field)[N]) const {
    std::memset(field, 0, N);
    std::memcpy(field, bytes_.data() + at, std::min(size, N - 1));
  }
  // The same into raw bytes of a record (the texts at offset 8 and 108 of
  // an entity span several fields of a group).
  void Bytes(std::size_t at, std::size_t size, char* target) const { std::memcpy(target, bytes_.data() + at, size); }

  // The text of a field up to its first NUL.
  std::string_view Field(std::size_t at, std::size_t size) const {
    const std::string_view field = bytes_.substr(at, size);
    return field.substr(0, std::min(field.find('\0'), field.size()));
  }

 private:
  std::string_view bytes_;
};

template <typename Record>
void Zero(Record& record) {
  std::memset(static_cast<void*>(&record), 0, sizeof record);
}

class LegacyDecoder {
 public:
  explicit LegacyDecoder(std::string_view bytes) : model_(Model()), bytes_(bytes), in_(bytes) {}

  DataSetReadResult Run() {
    if (const DataSetReadResult header = ReadHeader(); header != DataSetReadResult::Loaded) return header;
    ReadSubjectNames();
    ReadEntities(EntityTable::Groups);
    ReadEntities(EntityTable::Teachers);
    MarkEmptyDepartments(model_);
    ReadEntities(EntityTable::Rooms);
    ReadSubjectLines();
    if (version_ >= 'A') ReadTeacherSubjects();
    NormaliseTeacherSubjects();
    if (version_ >= '4') ReadDataComment();
    if (version_ >= 'D') ReadConnectionColours();
    // No version keeps member lists or layouts: key resolution builds them.
    for (ConnectionRecord& record : model_.Connections) {
      record.ConnectionKind = 0;
      record.Rows = 0;
      record.Columns = 0;
    }
    if (version_ < 'B') OemToAnsiDataSet();
    if (version_ < 'C') NumberRows();
    // After the conversion, which gives an old "½" its Windows character.
    if (model_.CheckHalfHourUse() != 0) model_.Parameters.HalfHourMode = 1;

    MarkDataSetLoaded(model_, false);
    return DataSetReadResult::Loaded;
  }

 private:
  // --- Header ---------------------------------------------------------------

  DataSetReadResult ReadHeader() {
    TextHeaderReader reader(bytes_);
    std::string_view tag;
    if (!reader.Tag(tag)) return DataSetReadResult::Incompatible;
    version_ = TagVersion(tag);
    if (version_ < '2' || version_ > NewestLegacyVersion) return DataSetReadResult::Incompatible;
    // Versions "5" to "B" keep the long subject names unless the tag's
    // eleventh character is "0".
    shortNames_ = tag.size() > 10 && tag[10] == '0';
    std::array<int32_t, kLegacyNumbers> n{};
    for (int32_t& value : n) {
      if (!reader.Number(value)) return DataSetReadResult::Incompatible;
    }

    if (n[kSubjectNameCount] > SubjectNameCapacity || n[kSubjectLineCount] > SubjectLineCapacity ||
        n[kGroupCount] > GroupCapacity || n[kTeacherCount] > TeacherCapacity || n[kRoomCount] > RoomCapacity ||
        n[kTeacherSubjectCount] > TeacherSubjectCapacity) {
      return DataSetReadResult::TooLarge;
    }
    for (int count : {kSubjectNameCount, kGroupCount, kTeacherCount, kRoomCount, kSubjectLineCount,
                      kTeacherSubjectCount}) {
      if (n[count] < 0) return DataSetReadResult::Incompatible;
    }
    const int32_t days = n[kDaysPerWeek];
    const int32_t hours = n[kHoursPerDay];
    if (days < 1 || days > 7 || hours < 1 || hours > 20) return DataSetReadResult::Incompatible;
    for (int packed : {kCuts1And5, kCuts2And6, kCut3, kCut4}) {
      if (n[packed] < 0) return DataSetReadResult::Incompatible;
    }
    const std::array<int32_t, 6> cuts = {n[kCuts1And5] % kCutPacking, n[kCuts2And6] % kCutPacking, n[kCut3],
                                         n[kCut4],                     n[kCuts1And5] / kCutPacking, n[kCuts2And6] / kCutPacking};
    for (int32_t cut : cuts) {
      if (cut > hours) return DataSetReadResult::Incompatible;
    }
    if (n[kHalfHourMode] != 0 && n[kHalfHourMode] != 1) return DataSetReadResult::Incompatible;

    DataFileTag.fill(0);
    tag.copy(DataFileTag.data(), tag.size());
    DataFileVersion() = version_;
    GeneralParameters& p = model_.Parameters;
    p.DaysPerWeek = days;
    p.HoursPerDay = hours;
    std::copy(cuts.begin(), cuts.end(), p.Cuts);
    p.MaxTeacherHoursPerDay = n[kMaxTeacherHours];
    p.MinTeacherHoursPerDay = n[kMinTeacherHours];
    p.HalfHourMode = n[kHalfHourMode];
    // The options of the views and of the data entry these versions did not
    // know; the data set's own data turn some on again below.
    p.UseTeacherGroupRoomView = p.UseUndeterminedTeacher = p.UseUndeterminedRoom = 0;
    p.UseAlternativeRooms = p.UseFlexibleConnections = p.UsePreferenceMacros = p.LockEntityNames = 0;
    model_.UpdateDayBands();
    model_.SubjectNameCount = n[kSubjectNameCount];
    model_.GroupCount = n[kGroupCount];
    model_.TeacherCount = n[kTeacherCount];
    model_.RoomCount = n[kRoomCount];
    model_.SubjectLineCount = n[kSubjectLineCount];
    model_.TeacherSubjectCount = n[kTeacherSubjectCount];
    // The timetable and its free texts come from the legacy solution files.
    model_.FreeTextCount = 0;
    model_.SolutionPresent = false;
    in_.Skip(reader.End());
    return DataSetReadResult::Loaded;
  }

  // The next record of `size` bytes; false, and every later read too, once
  // the file has ended.
  bool Next(std::size_t size, std::string_view& record) {
    if (ended_ || !in_.Take(size, record)) {
      ended_ = true;
      return false;
    }
    return true;
  }

  // --- Subject names -----------------------------------------------------------

  void ReadSubjectNames() {
    const std::size_t nameSize = version_ <= '4' || (version_ <= 'B' && shortNames_) ? 21 : 41;
    const bool withAbbrev8 = version_ >= 'C';
    const bool withWeight = version_ >= '5';
    const bool withColours = version_ >= 'D';
    const std::size_t size = nameSize + 5 + (withAbbrev8 ? 9 : 0) + (withWeight ? 1 : 0) + (withColours ? 12 : 0);
    for (int i = 0; i < model_.SubjectNameCount; ++i) {
      std::string_view bytes;
      if (!Next(size, bytes)) return;
      const OldRecord old(bytes);
      SubjectNameRecord& name = model_.SubjectNames[i];
      name.ID = i;
      old.Text(0, nameSize, name.NOMBRE);
      std::size_t at = nameSize;
      old.Text(at, 5, name.ABREV);
      at += 5;
      if (withAbbrev8) {
        old.Text(at, 9, name.ABREV8);
        at += 9;
      }
      name.POND = withWeight ? static_cast<uint8_t>(old.Byte(at++)) : 1;
      if (withColours) {
        name.COLORFONDO = old.Int(at);
        name.ESTILOFOND = old.Int(at + 4);
        name.COLORFUENT = old.Int(at + 8);
      } else {
        name.COLORFONDO = model_.GetConnectionColour(i);
        name.ESTILOFOND = 4;
        name.COLORFUENT = 0;
      }
    }
  }

  // --- Groups, teachers and rooms ----------------------------------------------

  std::size_t EntitySize() const {
    if (version_ <= '9') return 37;
    if (version_ == 'A') return 98;
    if (version_ == 'B') return 100;
    return 144;
  }

  // A short that holds two small numbers: the remainder by 256 goes to
  // MAXHDIA / MAXALUM, the quotient to MINHDIA.
  static void Split(int16_t value, EntityRecord& entity) {
    entity.MAXHDIA = value % 256;
    entity.MINHDIA = value / 256;
  }

  void ConvertEntity(EntityTable table, const OldRecord& old, EntityRecord& entity) const {
    char* record = reinterpret_cast<char*>(&entity);
    if (version_ <= 'B') {
      const std::size_t text = version_ <= '9' ? 20 : 40;
      old.Bytes(0, text, record + offsetof(EntityRecord, NOMBRE));
      old.Text(text + 1, 4, entity.ABREV);
      Split(old.Short(text + 6), entity);
      if (version_ >= 'A') old.Text(49, 41, entity.PREF);
      return;
    }
    entity.N = old.Short(0);
    old.Bytes(2, 40, record + offsetof(EntityRecord, NOMBRE));
    old.Text(43, 4, entity.ABREV);
    Split(old.Short(48), entity);
    // Teachers keep the first four characters of their preferences, rooms
    // also only the first four of their building.
    old.Bytes(50, table == EntityTable::Rooms ? 4 : 41, record + offsetof(EntityRecord, DEPART));
    old.Text(92, table == EntityTable::Groups ? 41 : 4, entity.PREF);
  }

  // The availability grid after each record: half-hour cells from "9" on,
  // hour cells (each giving both its halves) before.
  void ReadGrid(EntityRecord& entity) {
    const GeneralParameters& p = model_.Parameters;
    const bool hours = version_ <= '8';
    const std::size_t size = std::size_t(p.DaysPerWeek) * std::size_t(p.HoursPerDay) * (hours ? 1 : 2);
    std::string_view grid;
    if (!Next(size, grid)) return;
    if (!hours) {
      std::memcpy(entity.CUAD, grid.data(), size);
      return;
    }
    for (int d = 0; d < p.DaysPerWeek; ++d) {
      for (int h = 0; h < p.HoursPerDay; ++h) {
        const char code = grid[std::size_t(d) * std::size_t(p.HoursPerDay) + std::size_t(h)];
        const int cell = d * 2 * p.HoursPerDay + 2 * h;
        entity.CUAD[cell] = entity.CUAD[cell + 1] = code;
      }
    }
  }

  // Version "9" kept a group's level, course and letter in one text; each
  // part goes to its own field, within the field.
  static void SplitGroupText(EntityRecord& group) {
    const std::string t(group.NOMBRE, strnlen(group.NOMBRE, 20));
    std::memset(group.NOMBRE, 0, 40);
    SetField(group.NIVEL, t.size() > 6 ? std::string_view(t).substr(6) : std::string_view());
    if (!t.empty()) SetField(group.CURSO, std::string_view(t).substr(0, t.size() - 1));
    if (t.size() > 1) SetField(group.GRUPO, std::string_view(t).substr(t.size() - 1));
  }

  // A group without level, course and letter takes them from its
  // abbreviation.
  static void DeriveGroupFields(EntityRecord& group) {
    if (group.NIVEL[0] != 0 || group.CURSO[0] != 0 || group.GRUPO[0] != 0) return;
    const std::string_view abbrev = FieldText(group.ABREV);
    const std::size_t n = abbrev.size();
    if (n >= 1 && n <= 3) SetField(group.NIVEL, abbrev.substr(0, 1));
    if (n == 4) SetField(group.NIVEL, abbrev.substr(0, 2));
    if (n == 1 || n == 2) SetField(group.CURSO, abbrev.substr(0, 1));
    if (n == 3) SetField(group.CURSO, abbrev.substr(1, 1));
    if (n == 4) SetField(group.CURSO, abbrev.substr(2, 1));
    if (n >= 1) SetField(group.GRUPO, abbrev.substr(n - 1));
  }

  void ReadEntities(EntityTable table) {
    std::vector<EntityRecord>& records = model_.Table(table);
    const int count = model_.Count(table);
    const std::size_t size = EntitySize();
    for (int i = 0; i < count; ++i) {
      std::string_view bytes;
      if (!Next(size, bytes)) return;
      EntityRecord& entity = records[i];
      Zero(entity);
      entity.ID = i;
      ConvertEntity(table, OldRecord(bytes), entity);
      std::memset(entity.CUAD, '.', sizeof entity.CUAD);
      int32_t* occupancy = model_.Occupancy(table, i);
      std::fill(occupancy, occupancy + (table == EntityTable::Rooms ? RoomOccupancyCells : GridCells), FreeCell);
      if (table == EntityTable::Teachers && version_ == '2') {
        entity.MAXHDIA = model_.Parameters.MaxTeacherHoursPerDay;
        entity.MINHDIA = model_.Parameters.MinTeacherHoursPerDay;
      }
      if (table == EntityTable::Groups) {
        if (version_ == '9') SplitGroupText(entity);
        // The hour grids of the oldest versions were read over the group's
        // text, which they leave empty.
        if (version_ <= '8') std::memset(entity.NOMBRE, 0, 41);
      }
      ReadGrid(entity);
      CleanAvailabilityGrid(table, entity, model_.Parameters.DaysPerWeek * model_.Parameters.HoursPerDay * 2);
      if (table == EntityTable::Groups) DeriveGroupFields(entity);
      if (entity.PREF[0] != 0) model_.Parameters.UsePreferenceMacros = 1;
    }
  }

  // --- Subject lines ---------------------------------------------------------------

  std::size_t LineSize() const {
    if (version_ <= '8') return 42;
    if (version_ <= 'A') return 100;
    if (version_ <= 'C') return 102;
    if (version_ == 'D') return 106;
    return 136;
  }

  void ConvertLine(const OldRecord& old, SubjectLineRecord& line) const {
    if (version_ <= '8') {
      const std::string hours = std::to_string(static_cast<uint8_t>(old.Byte(20)));
      SetField(line.NHORAS, hours);
      old.Text(21, 8, line.SESI);
      line.NALUM = old.Short(29);
      line.TIPO = old.Byte(31);
      line.NCON = old.Short(32);
      old.Text(34, 8, line.SESICON);
      return;
    }
    if (version_ >= 'E') {
      old.Text(21, 4, line.NHORAS);
      old.Text(25, 29, line.SESI);
      line.NALUM = old.Short(54);
      line.TIPO = old.Byte(56);
      line.NCON = old.Short(58);
      line.NCONFLEX = old.Short(60);
      line.Spare166[0] = static_cast<uint8_t>(old.Byte(62));
      line.NIVELCON = old.Short(64);
      old.Text(66, 29, line.SESICON);
      old.Text(95, 41, line.PREF);
      return;
    }
    // "9" to "D": the fields follow one another, "B" on with spare bytes.
    std::size_t at = 20;
    if (version_ >= 'C') ++at;
    old.Text(at, 4, line.NHORAS);
    old.Text(at + 4, 15, line.SESI);
    at += 19;
    if (version_ == 'B') ++at;
    line.NALUM = old.Short(at);
    line.TIPO = old.Byte(at + 2);
    at += 3;
    if (version_ >= 'B') ++at;
    line.NCON = old.Short(at);
    at += 2;
    if (version_ == 'D') {
      const char mark = old.Byte(at);
      line.Spare166[0] = static_cast<uint8_t>(mark);
      line.NIVELCON = old.Short(at + 2);
      at += 4;
      if (mark == 'F') {
        line.NCONFLEX = line.NCON;
        line.NCON = NoEntry;
      }
    }
    old.Text(at, 15, line.SESICON);
    old.Text(at + 15, 41, line.PREF);
  }

  void ReadSubjectLines() {
    const std::size_t size = LineSize();
    AbbrevIndex subjects = AbbrevIndex::SubjectNameIndex();
    AbbrevIndex groups(EntityTable::Groups);
    AbbrevIndex teachers(EntityTable::Teachers);
    AbbrevIndex rooms(EntityTable::Rooms);
    GeneralParameters& p = model_.Parameters;
    for (int i = 0; i < model_.SubjectLineCount; ++i) {
      std::string_view bytes;
      if (!Next(size, bytes)) break;
      const OldRecord old(bytes);
      SubjectLineRecord& line = model_.SubjectLines[i];
      line.ID = i;
      old.Text(0, 5, line.ASIG);
      old.Text(5, 5, line.GRUP);
      old.Text(10, 5, line.PROF);
      old.Text(15, 5, line.AULA[0]);
      line.SubjectNameIndex = subjects.Find(FieldText(line.ASIG));
      line.GroupIndex = groups.Find(FieldText(line.GRUP));
      line.TeacherIndex = teachers.Find(FieldText(line.PROF));
      line.RoomIndex = rooms.Find(FieldText(line.AULA[0]));
      ConvertLine(old, line);
      // These versions wrote 0 for a line outside any connection.
      line.NCON = ConnectionNumber(line.NCON);
      line.NCONFLEX = ConnectionNumber(line.NCONFLEX);
      if (version_ == '9') {
        // Version "9" named the days of a preference by digit.
        for (int item = 0; item < 10; ++item) {
          char& day = line.PREF[item * 4];
          if (day >= '1' && day <= '9') day = static_cast<char>(day + 16);
        }
      }
    }
    for (int i = 0; i < model_.SubjectLineCount; ++i) {
      SubjectLineRecord& line = model_.SubjectLines[i];
      // A line without a subject (or that the file did not give) is no
      // line, emptied as the current reader empties it.
      if (line.ASIG[0] == 0) {
        FreeSubjectLine(line);
        continue;
      }
      EnableOptionsOfLine(line, p);
    }
  }

  // --- Teachers' subjects -------------------------------------------------------------

  void ReadTeacherSubjects() {
    for (int i = 0; i < model_.TeacherSubjectCount; ++i) {
      std::string_view bytes;
      if (!Next(85, bytes)) return;
      const OldRecord old(bytes);
      TeacherSubjectRecord& row = model_.TeacherSubjects[i];
      row.ID = i;
      const int32_t subject = FindSubjectNameByAbbrev(old.Field(0, 5), -1);
      if (subject != NoEntry) {
        SetField(row.ASIG, FieldText(model_.SubjectNames[subject].ABREV));
        row.SubjectNameIndex = model_.SubjectNames[subject].ID;
      }
      old.Text(5, 6, row.NIVEL);
      old.Text(11, 4, row.CURSO);
      for (int k = 0; k < 10; ++k) {
        const std::string_view abbrev = old.Field(15 + 5 * std::size_t(k), 5);
        if (abbrev.empty()) continue;
        const int32_t teacher = FindEntityByAbbrev(EntityTable::Teachers, abbrev, -1);
        if (teacher >= ToBeChosen) continue;
        SetField(row.PR[k], FieldText(model_.Teachers[teacher].ABREV));
        row.TeacherIndexes[k] = model_.Teachers[teacher].ID;
        row.NGR[k] = static_cast<uint8_t>(old.Byte(65 + std::size_t(k)));
        // The choice counters count the groups of a timetable, and a data
        // set of these versions has none yet: they start at 0 (byte 75 on).
      }
    }
  }

  // The rows run to the last one read.
  void NormaliseTeacherSubjects() {
    int last = -1;
    for (int slot = 0; slot < model_.TeacherSubjectCount; ++slot) {
      if (model_.TeacherSubjects[slot].ID != NoEntry) last = slot;
    }
    model_.TeacherSubjectCount = last + 1;
  }

  // --- Comment and connections -----------------------------------------------------------

  void ReadDataComment() {
    std::string_view comment;
    if (!Next(model_.DataComment.size(), comment)) return;
    std::memcpy(model_.DataComment.data(), comment.data(), comment.size());
    model_.DataComment.back() = 0;
  }

  // The member reference and the three colours of every connection number.
  void ReadConnectionColours() {
    for (ConnectionRecord& record : model_.Connections) {
      std::string_view bytes;
      if (!Next(16, bytes)) return;
      const OldRecord old(bytes);
      record.COLORFONDO = old.Int(4);
      record.ESTILOFOND = old.Int(8);
      record.COLORFUENT = old.Int(12);
    }
  }

  // The row numbers these versions did not keep: 10, 20, 30 ...
  void NumberRows() {
    for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) {
      for (int i = 0; i < model_.Count(table); ++i) model_.Table(table)[i].N = (i + 1) * 10;
    }
  }

  TimetableModel& model_;
  std::string_view bytes_;
  ByteReader in_;
  char version_ = 0;
  bool shortNames_ = false;
  bool ended_ = false;
};

}  // namespace

DataSetReadResult DecodeLegacyDataSet(std::string_view bytes) { return LegacyDecoder(bytes).Run(); }

}  // namespace storage

void OemToAnsiText(std::span<char> field) {
  const std::size_t length = strnlen(field.data(), field.size());
  const std::string converted = platform::Cp850ToCp1252(std::string_view(field.data(), length));
  std::memcpy(field.data(), converted.data(), length);
}

void OemToAnsiDataSet() {
  TimetableModel& m = Model();
  for (int i = 0; i < m.SubjectNameCount; ++i) {
    OemToAnsiText(m.SubjectNames[i].ABREV);
    OemToAnsiText(m.SubjectNames[i].NOMBRE);
  }
  for (int i = 0; i < m.GroupCount; ++i) {
    EntityRecord& group = m.Groups[i];
    for (std::span<char> field : {std::span<char>(group.ABREV), std::span<char>(group.TURNO),
                                  std::span<char>(group.NIVEL), std::span<char>(group.CURSO),
                                  std::span<char>(group.GRUPO), std::span<char>(group.PREF)}) {
      OemToAnsiText(field);
    }
  }
  for (EntityTable table : {EntityTable::Teachers, EntityTable::Rooms}) {
    for (int i = 0; i < m.Count(table); ++i) {
      EntityRecord& entity = m.Table(table)[i];
      OemToAnsiText(entity.ABREV);
      OemToAnsiText(entity.NOMBRE);
      OemToAnsiText(entity.PREF);
    }
  }
  for (int i = 0; i < m.SubjectLineCount; ++i) {
    SubjectLineRecord& line = m.SubjectLines[i];
    OemToAnsiText(line.ASIG);
    OemToAnsiText(line.GRUP);
    OemToAnsiText(line.PROF);
    for (char(&room)[11] : line.AULA) OemToAnsiText(room);
    OemToAnsiText(line.PREF);
    // The hours and session patterns may hold an OEM "½".
    OemToAnsiText(line.NHORAS);
    OemToAnsiText(line.SESI);
    OemToAnsiText(line.SESICON);
  }
  OemToAnsiText(m.DataComment);
}
