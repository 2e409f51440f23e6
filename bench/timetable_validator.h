// An independent check of a timetable in the current model. It trusts
// nothing but the placed sessions (PlacedCell, Length, ring links and the
// group, teacher and room each session stands for) and the records' grids,
// recomputes from them what the week must look like, and compares: clashes,
// room capacities, absolute prohibitions, the week and its days, the rings,
// the occupancy grids the engine keeps, the "*" teachers and alternative rooms chosen, and the
// fixed sessions against a snapshot taken before a run. It calls none of
// the engine's placement code, so a fault there cannot hide itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class FindingKind {
  GroupDoubleBooked,    // two rings in one cell of a group
  TeacherDoubleBooked,  // two rings in one cell of a teacher
  RoomOverCapacity,     // more rings in a room cell than its code admits
  ProhibitedCell,       // a session on a "z" cell of its group, teacher, room or line
  OutsideWeek,          // a session or ring starting outside the cells of the week
  AcrossDays,           // a session running past the end of its day (or week), or off its ring's day
  GridDisagrees,        // an occupancy cell other than the placed sessions imply
  RingBroken,           // a ring link that leads out of the table or never comes back
  RingPartlyPlaced,     // some real members of a ring placed, others not
  RingMisaligned,       // a member not at its ring's cell plus its offset
  FixedSessionMoved,    // a fixed session moved, unplaced or no longer fixed
  TeacherNotChosen,     // a placed "*" session without a chosen teacher
  ChoiceNotAllowed,     // a chosen teacher or room its line or row does not offer
  ConnectionMismatch,   // a connection's ring with other rows than the connection has lines
};

// The kind's name, as the findings print it.
const char* FindingKindName(FindingKind kind);

struct TimetableFinding {
  FindingKind Kind;
  std::string Text;  // one readable line
};

struct TimetableValidation {
  bool Valid = true;  // no finding
  std::vector<TimetableFinding> Findings;

  // What was looked at: rings with a real member, real sessions, and of
  // them those placed; placed sessions whose room was to be chosen and has
  // none (allowed, but worth a figure).
  int Rings = 0;
  int PlacedRings = 0;
  int Sessions = 0;
  int PlacedSessions = 0;
  int PlacedWithoutRoom = 0;

  bool Has(FindingKind kind) const;
  int Count(FindingKind kind) const;
  // Every finding, one a line, each led by its kind.
  std::string Report() const;
};

// The fixed sessions of a timetable, to hold a later one against.
struct FixedSessionSnapshot {
  struct Entry {
    int32_t Session;
    int32_t Line;
    int32_t PlacedCell;
  };
  std::vector<Entry> Entries;
};

// Every real session of the current model flagged fixed, with its cell.
FixedSessionSnapshot SnapshotFixedSessions();

// Checks the current model's timetable; with a snapshot, also that every
// session fixed then is still fixed, of the same line, at the same cell.
// Findings of one kind about one record or pair of rings are given once.
TimetableValidation ValidateTimetable(const FixedSessionSnapshot* fixedBefore = nullptr);

// The same for a timetable as a saved file holds it, its sessions in step
// with its lines (while lines are being edited a ring may still hold the row
// of a line deleted from its connection): each placed ring of a connection
// also holds one layout row for each line the connection has.
TimetableValidation ValidateSavedTimetable(const FixedSessionSnapshot* fixedBefore = nullptr);
