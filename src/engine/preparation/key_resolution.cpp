#include "engine/preparation/key_resolution.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/connection_layout.h"
#include "platform/user_interface.h"

namespace {

const MessageKey SDemasAsigConect("SDemasAsigConect",
                                  "Demasiadas asignaturas conectadas (mas de 100) en conexi\xF3n %d");

constexpr int kMostMembers = 100;
constexpr int kLengthEntries = 14;

// The status text and the busy cursor for the life of the resolution,
// cleared on every way out.
class WorkingStatus {
 public:
  WorkingStatus() { platform::UI().SetStatusText(MessageText(STrabajando)); }
  ~WorkingStatus() { platform::UI().SetStatusText(""); }
  WorkingStatus(const WorkingStatus&) = delete;
  WorkingStatus& operator=(const WorkingStatus&) = delete;

 private:
  platform::BusyCursor busy_;
};

int LinesInUse(const TimetableModel& model) {
  return std::clamp<int>(model.SubjectLineCount, 0,
                         std::min<int>(SubjectLineCapacity, static_cast<int>(model.SubjectLines.size())));
}

// The record indices of every line's keys, and the option flags the
// lines call for.
void ResolveIndices(TimetableModel& model, int lines) {
  AbbrevIndex subjects = AbbrevIndex::SubjectNameIndex();
  AbbrevIndex groups(EntityTable::Groups);
  AbbrevIndex teachers(EntityTable::Teachers);
  AbbrevIndex rooms(EntityTable::Rooms);
  GeneralParameters& options = model.Parameters;
  for (int i = 0; i < lines; ++i) {
    SubjectLineRecord& line = model.SubjectLines[i];
    line.SubjectNameIndex = subjects.Find(FieldText(line.ASIG));
    line.GroupIndex = groups.Find(FieldText(line.GRUP));
    line.TeacherIndex = teachers.Find(FieldText(line.PROF));
    const int roomFields = static_cast<int>(
        std::count_if(std::begin(line.AULA), std::end(line.AULA), [](const char(&room)[11]) { return room[0] != 0; }));
    line.RoomIndex = roomFields < 2 ? rooms.Find(FieldText(line.AULA[0])) : ToBeChosen;

    if (roomFields >= 2) options.UseAlternativeRooms = 1;
    if (line.RoomIndex == ToBeChosen) options.UseUndeterminedRoom = 1;
    if (line.TeacherIndex == ToBeChosen) options.UseUndeterminedTeacher = 1;
    if (line.NCONFLEX < ToBeChosen) options.UseFlexibleConnections = 1;
  }
}

// The teachers'-subject row from which a "*" teacher is chosen: the first of
// the line's subject for the level and course of its group. Indexed once,
// because every "*" line asks.
class TeacherSubjectIndex {
 public:
  int32_t Find(TimetableModel& model, const SubjectLineRecord& line) {
    if (line.GroupIndex < 0 || line.GroupIndex >= GroupCapacity) return NoEntry;
    const EntityRecord* group = model.GetEntity(EntityTable::Groups, line.GroupIndex);
    if (!group) return NoEntry;
    if (!built_) Build(model);
    const auto found = rows_.find(Key(line.SubjectNameIndex, FieldText(group->NIVEL), FieldText(group->CURSO)));
    return found == rows_.end() ? NoEntry : found->second;
  }

 private:
  static std::string Key(int32_t subject, std::string_view level, std::string_view course) {
    std::string key = std::to_string(subject);
    key.push_back('\0');
    key.append(level);
    key.push_back('\0');
    key.append(course);
    return key;
  }

  void Build(TimetableModel& model) {
    built_ = true;
    const int count = std::clamp<int>(model.TeacherSubjectCount, 0,
                                      std::min<int>(TeacherSubjectCapacity, static_cast<int>(model.TeacherSubjects.size())));
    for (int j = 0; j < count; ++j) {
      const TeacherSubjectRecord& row = model.TeacherSubjects[j];
      rows_.emplace(Key(row.SubjectNameIndex, FieldText(row.NIVEL), FieldText(row.CURSO)), j);
    }
  }

  bool built_ = false;
  std::unordered_map<std::string, int32_t> rows_;
};

// A session string as half-hour lengths (marks kept), at most 14 entries;
// answers the number of entries. Entries past the 14th are left out: the
// data checks refuse such lines.
int ReadLengths(std::string_view sessions, uint8_t (&lengths)[15]) {
  int n = 0;
  for (; n < kLengthEntries; ++n) {
    const uint8_t entry = static_cast<uint8_t>(SessionLengthAt(sessions, n));
    if (entry == 0) break;
    lengths[n] = entry;
  }
  return n;
}

// The derived session counts and lengths of every line.
void DeriveLines(TimetableModel& model, int lines) {
  TeacherSubjectIndex teacherSubjects;
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    SubjectLineDerivedRecord& derived = model.SubjectLineDerived[i];
    derived.SessionCount = 0;
    derived.ConnectedSessionCount = 0;
    derived.WeeklySessions = 0;
    std::memset(derived.SessionLengths, 0, sizeof derived.SessionLengths);
    std::memset(derived.ConnectedLengths, 0, sizeof derived.ConnectedLengths);
    derived.Flag = 0;

    derived.TeacherSubject = line.PROF[0] == '*' ? teacherSubjects.Find(model, line) : NoEntry;
    derived.SessionCount = ReadLengths(FieldText(line.SESI), derived.SessionLengths);
    ReadLengths(FieldText(line.SESICON), derived.ConnectedLengths);

    bool inside = false;
    derived.ConnectedBlockCount = 0;
    for (uint8_t entry : LengthEntries(derived.ConnectedLengths)) {
      if (entry == '(' || entry == ')' || entry == '.') {
        if (entry == '(' && !inside) {
          inside = true;
          ++derived.ConnectedBlockCount;
        } else if (entry == ')' && inside) {
          inside = false;
        }
        continue;
      }
      ++derived.ConnectedSessionCount;
      if (!inside && entry >= 1 && entry <= 19) ++derived.ConnectedBlockCount;
    }
  }
}

// The member count of every connection number, normal and
// flexible membership together. Answers the first number found with more
// than 100 members, or NoEntry. Three passes (lines with only a normal
// connection, flexible memberships, then the normal connections of lines
// with both) decide which number an over-full data set reports.
int32_t CountMembers(const TimetableModel& model, int lines, std::array<int, ConnectionCapacity>& counts) {
  counts.fill(0);
  const auto passes = {0, 1, 2};
  for (int pass : passes) {
    for (int i = 0; i < lines; ++i) {
      const SubjectLineRecord& line = model.SubjectLines[i];
      const int32_t normal = NormalConnectionOf(line);
      const int32_t flexible = FlexibleConnectionOf(line);
      int32_t counted = NoEntry;
      if (pass == 0 && normal != NoEntry && flexible == NoEntry) counted = normal;
      if (pass == 1) counted = flexible;
      if (pass == 2 && normal != NoEntry && flexible != NoEntry) counted = normal;
      if (counted != NoEntry && ++counts[counted] > kMostMembers) return counted;
    }
  }
  return NoEntry;
}

// The previous member lists and layouts move into the backup (no copy, so
// nothing to run out of memory on); every connection starts empty.
void MoveConnectionsToBackup(TimetableModel& model) {
  for (int n = 0; n < ConnectionCapacity; ++n) {
    model.ConnectionBackup[n] = model.Connections[n];
    std::swap(model.ConnectionBackupLists[n], model.ConnectionLists[n]);
    model.ConnectionLists[n] = ConnectionArrays{};
    ConnectionRecord& record = model.Connections[n];
    record.Rows = 0;
    record.Columns = 0;
    record.ConnectionKind = 0;
  }
}

// After a failure: the previous member lists and layouts come back whole.
void RestoreConnectionsFromBackup(TimetableModel& model) {
  for (int n = 0; n < ConnectionCapacity; ++n) {
    model.Connections[n] = model.ConnectionBackup[n];
    std::swap(model.ConnectionLists[n], model.ConnectionBackupLists[n]);
  }
}

void ReleaseBackup(TimetableModel& model) {
  for (int n = 0; n < ConnectionCapacity; ++n) {
    model.ConnectionBackupLists[n] = ConnectionArrays{};
    ConnectionRecord& backup = model.ConnectionBackup[n];
    backup.Rows = 0;
    backup.Columns = 0;
    backup.ConnectionKind = 0;
  }
}

// The member lists in line order. A connection number
// takes the kind of its last member line; a flexible arrangement the user
// fixed stays fixed.
bool BuildMemberLists(TimetableModel& model, int lines, const std::array<int, ConnectionCapacity>& counts) {
  try {
    for (int n = 0; n < ConnectionCapacity; ++n) {
      if (counts[n] > 0) model.ConnectionLists[n].MemberLines.assign(counts[n] + 1, -1);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::array<int, ConnectionCapacity> filled{};
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    if (const int32_t normal = NormalConnectionOf(line); normal != NoEntry) {
      model.ConnectionLists[normal].MemberLines[filled[normal]++] = i;
      model.Connections[normal].ConnectionKind = 0;
    }
    if (const int32_t flexible = FlexibleConnectionOf(line); flexible != NoEntry) {
      model.ConnectionLists[flexible].MemberLines[filled[flexible]++] = i;
      model.Connections[flexible].ConnectionKind = model.ConnectionBackup[flexible].ConnectionKind == 2 ? 2 : 1;
    }
  }
  return true;
}

// Sessions a week of the line's subject in the line's group. Lines
// of a normal connection count the sessions taught together once.
void CountWeeklySessions(TimetableModel& model, int lines) {
  const auto key = [](const SubjectLineRecord& line) {
    return uint64_t(uint32_t(line.SubjectNameIndex)) << 32 | uint32_t(line.GroupIndex);
  };
  std::unordered_map<uint64_t, int32_t> sessions;
  sessions.reserve(lines);
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    if (line.GroupIndex != NoEntry) sessions[key(line)] += model.SubjectLineDerived[i].SessionCount;
  }
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    if (line.GroupIndex != NoEntry) model.SubjectLineDerived[i].WeeklySessions = sessions[key(line)];
  }
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[i];
    const int32_t normal = NormalConnectionOf(line);
    if (normal == NoEntry) continue;
    int32_t together = 0;
    int32_t apart = 0;
    for (int32_t m : ConnectionMembers(normal)) {
      const SubjectLineRecord& member = model.SubjectLines[m];
      if (member.SubjectNameIndex != line.SubjectNameIndex || member.GroupIndex != line.GroupIndex) continue;
      const SubjectLineDerivedRecord& derived = model.SubjectLineDerived[m];
      together = std::max(together, derived.ConnectedSessionCount);
      apart += derived.SessionCount - derived.ConnectedSessionCount;
    }
    model.SubjectLineDerived[i].WeeklySessions = together + apart;
  }
}

}  // namespace

int ResolveKeys() {
  TimetableModel& model = Model();
  if (!model.KeysPending || !model.Allocated()) return 1;
  WorkingStatus status;

  if (!model.AllocateSubjectLineDerived()) {
    ShowLowMemory("EN ASIGNACLAV 1");
    return 0;
  }
  const int lines = LinesInUse(model);
  ResolveIndices(model, lines);
  DeriveLines(model, lines);

  std::array<int, ConnectionCapacity> counts;
  if (const int32_t crowded = CountMembers(model, lines, counts); crowded != NoEntry) {
    const std::string text = FormatMessage(SDemasAsigConect, crowded);
    std::snprintf(MessageBuffer2, sizeof MessageBuffer2, "%s", text.c_str());
    platform::UI().ShowMessage(AttentionTitle, MessageBuffer2, platform::MessageIcon::Stop,
                               platform::MessageButtons::Ok);
    model.ClearSubjectLineDerived();
    return 0;
  }

  MoveConnectionsToBackup(model);
  const auto fail = [&] {
    RestoreConnectionsFromBackup(model);
    ReleaseBackup(model);
    model.FreeSubjectLineDerived();
    return 0;
  };
  if (!BuildMemberLists(model, lines, counts)) {
    ShowLowMemory("EN ASIGNACLAV 2");
    return fail();
  }
  CountWeeklySessions(model, lines);

  for (int c = 0; c < ConnectionCapacity; ++c) {
    if (LayoutConnection(c) == LayoutResult::OutOfMemory) return fail();
  }
  for (int c = 0; c < ConnectionCapacity; ++c) NumberConnectionBlocks(c);
  ReleaseBackup(model);
  return 1;
}
