// Small builders of model content for engine tests: subject lines by index
// and session rings written straight into the current model's tables
// (entities come from AddEntity).
#pragma once

#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "bench/model_building.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"

// Appends a subject line in use with the given abbreviations and indices
// and no connection; returns its index.
inline int AddSubjectLine(std::string_view subject, int group, int teacher, int room) {
  TimetableModel& model = Model();
  const int index = model.SubjectLineCount++;
  SubjectLineRecord& line = model.SubjectLines[index];
  std::memset(static_cast<void*>(&line), 0, sizeof line);
  line.ID = index;
  SetField(line.ASIG, subject);
  const auto abbrev = [&](EntityTable table, int entity) -> std::string_view {
    const EntityRecord* record = model.GetEntity(table, entity);
    return record ? FieldText(record->ABREV) : std::string_view();
  };
  SetField(line.GRUP, abbrev(EntityTable::Groups, group));
  SetField(line.PROF, abbrev(EntityTable::Teachers, teacher));
  SetField(line.AULA[0], abbrev(EntityTable::Rooms, room));
  line.SubjectNameIndex = NoEntry;
  line.GroupIndex = group;
  line.TeacherIndex = teacher;
  line.RoomIndex = room;
  line.ActivityIndex = NoEntry;
  line.NCON = line.NCONFLEX = line.NIVELCON = NoEntry;
  std::memset(line.CUAD, '.', sizeof line.CUAD);
  return index;
}

// One member of a ring for RingBuilder::Add.
struct TestMember {
  int32_t line = 0;
  int32_t group = NoEntry;
  int32_t teacher = NoEntry;
  int32_t room = NoEntry;
  int8_t length = 2;
  int16_t offset = 0;    // ConnectionOffset
  int16_t position = 0;  // BlockPosition
  int16_t blockCount = 1;
  int16_t connection = NoEntry;
};

// Writes rings of sessions straight into the current model's session table,
// at consecutive indices from 0 on and linked as the session builder links
// them: each member to the one below it, the lowest to the highest. A member
// with line NoEntry is a placeholder. SubjectName is the line's number.
class RingBuilder {
 public:
  // Appends a ring; returns the index of its lowest member.
  int Add(std::initializer_list<TestMember> members) { return Add(std::span(members.begin(), members.size())); }
  int Add(std::span<const TestMember> members) {
    TimetableModel& model = Model();
    const int first = next_;
    const int count = static_cast<int>(members.size());
    int index = first;
    for (const TestMember& m : members) {
      SessionRecord& s = model.Sessions[index];
      std::memset(static_cast<void*>(&s), 0, sizeof s);
      s.Line = m.line;
      s.SubjectName = m.line;
      s.Group = m.group;
      s.Teacher = m.teacher;
      s.Room = m.room;
      s.ChosenTeacher = s.SavedTeacher = s.ChosenRoom = s.SavedRoom = NoEntry;
      s.GroupOverride = s.TeacherOverride = s.RoomOverride = NoEntry;
      s.TeacherSubject = NoEntry;
      s.NextInRing = index == first ? first + count - 1 : index - 1;
      s.PlacedCell = NotPlaced;
      s.Length = m.line == NoEntry ? 0 : m.length;
      s.Type = ' ';
      s.ConnectionOffset = m.offset;
      s.BlockPosition = m.position;
      s.BlockCount = m.blockCount;
      s.BlockLink = NoEntry;
      s.Connection = m.connection;
      s.FlexibleConnection = NoEntry;
      s.ConnectionLevel = NoEntry;
      s.LayoutRow = s.LayoutColumn = NoByte;
      ++index;
    }
    next_ = index;
    model.LastSessionIndex = next_ - 1;
    return first;
  }

  // A block of `units` time units of a line: one ring.
  int AddBlock(int units, TestMember unit) {
    std::vector<TestMember> members;
    for (int u = 0; u < units; ++u) {
      unit.position = static_cast<int16_t>(u);
      unit.blockCount = static_cast<int16_t>(units);
      members.push_back(unit);
    }
    return Add(members);
  }

  int Count() const { return next_; }

 private:
  int next_ = 0;
};
