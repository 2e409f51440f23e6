// The placement transaction: one edit of the timetable by hand, kept whole
// or taken back whole.
//
// From the moment it begins until it is committed or rolled back, every
// write the edit makes is logged: session records (placed cells, flags,
// chosen teachers and rooms), the occupancy grids with their room layers in
// their order, the free texts, the choice counters of the teachers'-subject
// rows; and DataModified is noted as it was. RollBack puts all of it back
// byte for byte; Commit keeps it. A transaction that is neither committed
// nor rolled back is rolled back when it ends, so an edit that is left by
// an exception leaves nothing half done.
//
// Its log is the active undo log while it is open (PlaceRing, RemoveRing
// and SetLogged write into it) and the edit log (SetRecorded,
// RecordBytes): nothing installs a log of its own while one is open, so a
// generation run starts after the transaction that asked for it has ended.
//
// Transactions nest: one begun while another is open works on the outer
// log from a mark. Its rollback takes back its own changes only; its commit
// leaves them to the outer one, which may still take them back. The change
// window, drag and drop, the pop-up's put, cut, fix and mark, the put that
// goes on to "Poner desplazadas", and the swaps and reassignments that
// compose several moves all run in one.
#pragma once

#include <cstddef>

#include "engine/model/session_rings.h"

class PlacementTransaction {
 public:
  PlacementTransaction();
  ~PlacementTransaction();
  PlacementTransaction(const PlacementTransaction&) = delete;
  PlacementTransaction& operator=(const PlacementTransaction&) = delete;

  // Keeps every change; the transaction is over.
  void Commit();
  // Puts back everything written since it began; the transaction is over.
  void RollBack();

  bool Open() const { return open_; }

 private:
  void End();

  UndoLog own_;  // the log of an outermost transaction
  UndoLog* log_;
  std::size_t mark_;
  UndoLog* formerActive_;
  bool outermost_;
  bool dataModified_;
  bool open_ = true;
};
