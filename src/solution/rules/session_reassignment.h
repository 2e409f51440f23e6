// Reassigning a session by hand: another teacher, group or room for the
// units of its block than its subject line gives them, as the session
// panel and the session editor offer it in their three "Reasignar a:"
// boxes. A reassignment changes only the override fields of the sessions
// (TeacherOverride, GroupOverride, RoomOverride); the callers reassign a
// ring only while it is out of the timetable, so that the occupancy grids
// never name the former teacher, group or room.
//
// Every write goes through SetLogged: inside a PlacementTransaction a
// rollback takes a reassignment back with the rest of the edit.
#pragma once

#include <cstdint>
#include <string>

// The three texts of one kind each: the abbreviations typed in the boxes,
// or shown in the labels beside them (the session's own teacher, group and
// room). Windows-1252.
struct ReassignmentTexts {
  std::string Teacher;
  std::string Group;
  std::string Room;
};

// Where the boxes stand. In the panel an empty room box only takes the
// session's own room override away, and a room is asked about only for the
// members of the session's layout column; the editor does neither.
enum class ReassignmentForm { Panel, Editor };

enum class ReassignmentOutcome {
  Unchanged,  // every override already was what the boxes say
  Written,    // overrides changed
  Stopped,    // a question was answered "No", or a box named nobody known;
              // the kinds before it may have been written
};

// The reassignment of the session from its boxes, kind by kind in the order
// teacher, group, room. A box that differs from its label names the new
// entity of that kind: an empty box names none and takes the override away,
// and so does a box equal to its label (the session's own); a text that
// names no teacher (group, room) is refused with "SProfDesc" ("SGrupDesc",
// "SAulaDesc") and stops the reassignment.
// Before a kind is written, every other member of the ring taught in the
// same session by the new entity is asked about, as a Yes/No question
// titled WarningTitle: "SProfReasig" for a teacher, "SGrupReasig" for a
// group, "SAulaReasig" for a room. "No" stops the reassignment: that kind
// and the kinds after it keep their overrides as they were, the kinds
// written before it stay. A kind whose overrides already hold the new
// value asks nothing and writes nothing.
//
// Teacher and group go to the units of the session's block (the members
// that share its BlockLink; the session alone without one); the room also
// to the members taught by the session's teacher (in a flexible connection
// only those of the session's layout column). Sets DataModified when an
// override changed. In every case a length text of SessionTexts that starts
// with "." is emptied.
ReassignmentOutcome ReassignSession(int32_t session, const ReassignmentTexts& boxes,
                                    const ReassignmentTexts& labels, ReassignmentForm form);

// The entities the boxes name: NoEntry for an empty box or a text that
// names nobody.
struct ReassignmentTargets {
  int32_t Teacher;
  int32_t Group;
  int32_t Room;
};
ReassignmentTargets LookUpReassignment(const ReassignmentTexts& boxes);
// Whether the session's overrides are the entities the boxes name.
bool OverridesAre(int32_t session, const ReassignmentTargets& targets);
