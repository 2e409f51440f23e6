#include "dataentry/rules/data_check_services.h"

#include "dataentry/rules/data_window_cycle.h"
#include "engine/preparation/key_resolution.h"
#include "platform/user_interface.h"
#include "storage/data_entry_workspace.h"
#include "storage/data_module.h"

int CheckAllData() {
  platform::BusyCursor busy;
  DataEntryServices& services = DataEntry();
  services.ResetErrorsTable();
  // The entity checks clear DataErrorFlag as they start: the flag is read
  // after every check.
  int findings = 0;
  services.CheckSubjectNames();
  findings += DataErrorFlag;
  for (const char* kind : {"Prof", "Grup", "Aula"}) {
    services.CheckEntities(kind, -1);
    findings += DataErrorFlag;
  }
  services.CheckLines();
  findings += DataErrorFlag;
  // A failed resolution has said why; the rows are then checked against
  // the keys as they stand.
  static_cast<void>(ResolveKeys());
  CompletarAsigProf();
  services.CheckTeacherSubjects();
  findings += DataErrorFlag;
  if (findings != 0) {
    DataErrorFlag = 1;
    services.LayoutErrorsPanel();
  } else if (DataMod && DataMod->Workspace()) {
    // The data as they stand have passed.
    DataMod->Workspace()->DataChangedFlag = 0;
  }
  return DataErrorFlag;
}

void DataWindowServices::LineDisplayOrder(std::vector<int32_t>& lineIds) {
  LineSortField = GridSortFields[2];
  DataModEntryServices::LineDisplayOrder(lineIds);
}
