#include "engine/model/session_splitting.h"

#include <map>
#include <vector>

#include "engine/model/model_records.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"

namespace {

bool IsConnectionNumber(int32_t number) { return number >= 0 && number < ConnectionCapacity; }

void MakeSingleUnit(SessionRecord& s) {
  s.BlockPosition = 0;
  s.BlockCount = 1;
  s.BlockLink = NoEntry;
  s.ConnectionOffset = 0;
  s.SplitPart = 1;
}

// Links the sessions (in increasing index order) into one ring the way the
// session builder links a ring: each to the one before it, the first to the
// last.
void LinkRing(const std::vector<int>& members) {
  std::vector<SessionRecord>& sessions = Model().Sessions;
  for (std::size_t k = 0; k < members.size(); ++k) {
    sessions[members[k]].NextInRing = k == 0 ? members.back() : members[k - 1];
  }
}

// The members of a connection by layout column: the units of one column
// are taught together. Empty when a member is also in a flexible
// connection (its units are laid out with other lines) or has no column.
std::map<uint8_t, std::vector<int>> ConnectionColumns(int16_t connection) {
  const TimetableModel& model = Model();
  const int last = LastReadableSession();
  std::map<uint8_t, std::vector<int>> columns;
  for (int i = 0; i <= last; ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (s.Connection != connection) continue;
    if (IsConnectionNumber(s.FlexibleConnection) || s.LayoutColumn == NoByte) return {};
    columns[s.LayoutColumn].push_back(i);
  }
  return columns;
}

int SplitConnection(int16_t connection) {
  TimetableModel& model = Model();
  // One ring per column. The members are gathered by column rather than
  // assumed to stand at consecutive indices, so every ring closes whatever
  // order the table has.
  const std::map<uint8_t, std::vector<int>> columns = ConnectionColumns(connection);
  if (columns.empty()) return 0;
  for (const auto& [column, members] : columns) {
    LinkRing(members);
    for (int index : members) {
      SessionRecord& s = model.Sessions[index];
      MakeSingleUnit(s);
      if (!IsRealSession(s)) continue;
      if (ConnectionCell* cell = model.GetConnectionCell(connection, s.LayoutRow, s.LayoutColumn)) {
        cell->BlockPosition = 0;
        cell->BlockCount = 1;
        cell->ConnectionOffset = 0;
      }
    }
  }
  return 1;
}

}  // namespace

bool CanDisaggregate(int session) {
  if (session < 0 || session > LastReadableSession()) return false;
  const SessionRecord& s = Model().Sessions[session];
  if (!IsRealSession(s) || IsConnectionNumber(s.FlexibleConnection)) return false;
  return !IsConnectionNumber(s.Connection) || !ConnectionColumns(s.Connection).empty();
}

int DisaggregateSession(int session) {
  TimetableModel& model = Model();
  if (!CanDisaggregate(session)) return 0;
  const SessionRecord& s = model.Sessions[session];
  if (IsConnectionNumber(s.Connection)) {
    if (!SplitConnection(s.Connection)) return 0;
  } else {
    std::vector<int> members;
    WalkRing(session, [&](int index) {
      members.push_back(index);
      return true;
    });
    for (int index : members) {
      SessionRecord& member = model.Sessions[index];
      MakeSingleUnit(member);
      member.NextInRing = index;
    }
  }
  model.DataModified = true;
  return 1;
}
