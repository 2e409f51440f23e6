/*
 * Logs every edit from a mark in the open edit log, or in a log of its own when none is open;
 * rollback undoes back to that mark and restores DataModified, and ending reinstates the former
 * undo log.
 */
#include "engine/search/placement_transaction.h"

#include "engine/model/timetable_model.h"

PlacementTransaction::PlacementTransaction()
    : log_(EditLog() ? EditLog() : &own_),
      mark_(log_->Mark()),
      formerActive_(ActiveUndoLog()),
      outermost_(EditLog() == nullptr),
      dataModified_(Model().DataModified) {
  EditLogPointer = log_;
  SetActiveUndoLog(log_);
}

PlacementTransaction::~PlacementTransaction() {
  if (open_) RollBack();
}

void PlacementTransaction::Commit() {
  if (!open_) return;
  // Only the outermost transaction empties the log; a nested commit leaves its entries so the
  // outer one can still take them back.
  if (outermost_) log_->Clear();
  End();
}

void PlacementTransaction::RollBack() {
  if (!open_) return;
  log_->RollBack(mark_);
  Model().DataModified = dataModified_;
  End();
}

void PlacementTransaction::End() {
  open_ = false;
  SetActiveUndoLog(formerActive_);
  if (outermost_) EditLogPointer = nullptr;
}
