// Rebuilding the session table after the data changed under a timetable
// (lines edited, added or deleted, connections rearranged, hours or days
// inserted or removed), carrying every old placement over to the session
// that takes its place: chosen teachers and rooms, reassignments, fixed and
// marked flags and the placed cell. Placements that no longer fit are
// dropped and the user is told when a line still in the data has lost a
// placed session ("Se han quitado algunas sesiones..."); the new sessions
// of a line added wait unplaced and are no such loss. Every placement goes
// through PlaceRing, so the result has no clash and the occupancy grids
// hold exactly what the sessions say.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/model/message_lookup.h"
#include "engine/model/model_records.h"
#include "engine/model/timetable_model.h"

// A copy of the timetable as it stands: sessions 0..LastSessionIndex, the
// occupancy grids, the choice counters of the teachers'-subject rows, the
// free texts and SolutionPresent. Restore puts all of it back.
class SessionTableSnapshot {
 public:
  // False when memory runs out; nothing is kept then.
  [[nodiscard]] bool Take();
  void Restore();

  std::span<SessionRecord> Sessions() { return sessions_; }
  int32_t LastSessionIndex() const { return lastSessionIndex_; }

 private:
  std::vector<SessionRecord> sessions_;
  int32_t lastSessionIndex_ = 0;
  // The rows of one occupancy table that hold anything but free cells,
  // with their cells: a timetable uses few of the rows the tables have
  // room for, and the whole tables would take megabytes to copy.
  struct OccupancyRows {
    std::vector<int32_t> rows;
    std::vector<int32_t> cells;
    void Take(const std::vector<int32_t>& table, std::size_t rowCells);
    void Restore(std::vector<int32_t>& table, std::size_t rowCells) const;
  };
  OccupancyRows groupOccupancy_;
  OccupancyRows teacherOccupancy_;
  OccupancyRows roomOccupancy_;
  std::vector<std::array<uint8_t, 10>> choiceCounters_;
  std::vector<FreeTextRecord> freeTexts_;
  bool solutionPresent_ = false;
};

// Builds the session table from the current data (as a new solution would)
// and carries the old placements over. 1 on success. 0 when memory for the
// old copy is missing ("Memoria insuficiente para regenerar.", nothing
// changed) or when the new table cannot be built (the data checks or the
// table's capacity refuse it): the previous session table, grids and
// choice counters are then put back and the user is told so.
[[nodiscard]] int RegenerateSessions();

// Whether the session table fits the lines: every real session belongs to
// a line of the data and carries its subject, group and teacher, every
// line has sessions for all its hours, and each unit of a (normal)
// connection stands in the connection's layout as it is now, in a row of
// its own line (an empty cell for a unit without a line). A table without sessions (no
// timetable made yet) fits. Resolves the keys first when they are pending.
[[nodiscard]] bool SessionTableFitsLines();

// Before the data set is written: a session table that does not fit the
// lines is regenerated as RegenerateSessions regenerates it (the placements
// carried over, the user told when a placement is lost, a new line's
// sessions unplaced), so that the file holds a session for every hour of
// every line. A table the data cannot build (faults the data checks list)
// stays as it was, and nothing more is said. 1 when the table was rebuilt.
[[nodiscard]] int BringSessionsInStepWithLines();

// The same for a write that may still fail: Bring rebuilds as
// BringSessionsInStepWithLines does but holds back the note of placements
// lost; Keep, once the file is written, says it; Undo, when the write
// failed, puts the timetable, the connection layouts and the state flags
// back as they were before Bring, and nothing is said.
class SessionsInStep {
 public:
  [[nodiscard]] int Bring();
  void Keep();
  void Undo();

 private:
  SessionTableSnapshot before_;
  std::vector<ConnectionRecord> connections_;
  std::vector<ConnectionArrays> layouts_;
  std::string lostNote_;
  bool rebuilt_ = false;
  bool dataModified_ = false;
  bool reorganised_ = false;
  bool warningChecks_ = false;
  char version_ = 0;
  int32_t placing_ = -1;
};

// Switches the data set between whole and half hours (HalfHourMode) under
// its timetable: the session table is built again in the new time unit and
// each ring's place carried over as RegenerateSessions carries it, the old
// table first written as the new unit writes the same hours. 1 on success
// (nothing to do when the unit is already the one asked). 0 when memory for
// the old copy is missing ("Memoria insuficiente para regenerar.") or when
// no table can be built in the new unit (the data checks or the table's
// capacity refuse it: "No se han podido reorganizar las sesiones en la nueva
// unidad de tiempo. No se puede cambiar esta opción."); the unit, the
// session table, grids, counters and connection layouts are then as before.
[[nodiscard]] int SwitchTimeUnit(bool halfHours);

// The carrying over of RegenerateSessions, for a table PrepareSessionTable
// has just built from the data `old` was made of (or would be, as a merge's
// sessions): each placed ring of `old` hands its cell, chosen teacher and
// room, overrides and flags to the ring that takes its place, and every such
// ring is placed through PlaceRing; one that no longer fits stays unplaced,
// and the occupancy grids are made anew. `old`'s marks are used.
void CarryPlacementsOver(std::span<SessionRecord> old);

// Shown when a session table could not be made from the data and the
// timetable before stays.
extern const MessageKey SSolucionConservada;

// For a placed session of a "*" teacher line (no teacher override, no
// teacher of its own): its TeacherSubject again, and the choice counter of
// its chosen teacher raised by one, once per line and chosen teacher (at the
// lowest session index that holds the pair; later ones only take that
// session's TeacherSubject).
void RecountWildcardTeacher(int session);
// The same for every session 0..LastSessionIndex in order, in one pass.
void RecountWildcardTeachers();

// Rebuilds the occupancy grids from the placed sessions (every placed ring
// placed again through PlaceRing in table order; a ring that no longer fits
// is unplaced) and answers how many group, teacher or room cells held
// something else before (room cells compared as the set of their layers);
// 0 when grids and sessions agreed.
int RebuildOccupancy();
