/*
 * Runs the data window's whole check, clearing the workspace's changed flag when it passes, and
 * orders subject lines by the subject-lines grid's sort field.
 */
#include "dataentry/rules/data_check_services.h"

#include "dataentry/rules/data_window_cycle.h"
#include "storage/data_entry_workspace.h"
#include "storage/data_module.h"

int CheckAllData() {
  if (CheckEveryTable() == 0 && DataMod && DataMod->Workspace()) {
    // The data as they stand have passed.
    DataMod->Workspace()->DataChangedFlag = 0;
  }
  return DataErrorFlag;
}

void DataWindowServices::LineDisplayOrder(std::vector<int32_t>& lineIds) {
  // Entry 2 is the field the subject-lines grid sorts by, set before the base ordering reads it.
  LineSortField = GridSortFields[2];
  DataModEntryServices::LineDisplayOrder(lineIds);
}
