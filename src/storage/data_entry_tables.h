// The data-entry services over the data module's tables: the error list is
// errores.dbf (TablaErrores), and the subject lines are numbered as
// asig.dbf shows them in the data window's sort order, renumbering its N
// column on the way. Installed with SetDataEntryServices once the data
// module exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/preparation/data_entry_services.h"

class DataModEntryServices : public DataEntryServices {
 public:
  // The asig.dbf index the data window shows the subject lines in (its
  // remembered sort field of the subject-lines tab); "ASIG" at first.
  std::string LineSortField = "ASIG";

  // While TablaAsig is open: asig.dbf renumbered (N2 in the sort order,
  // then N from N2) through a table object of its own, with TablaAsig and
  // TablaAsigEstruct closed meanwhile and reopened afterwards, and the IDs
  // of its rows in N order. Otherwise, or when the table cannot be
  // renumbered, the model order.
  void LineDisplayOrder(std::vector<int32_t>& lineIds) override;

  // The record's row number N, kept by the data window's commits; index + 1
  // for a record that has none.
  int DisplayPosition(EntityTable table, int index) override;

 protected:
  // Closes TablaErrores, empties errores.dbf and opens it again.
  void ClearErrorRows() override;
  // Appends and posts one row (TEXTO cut to its 100 characters).
  void WriteErrorRow(const DataErrorRow& row) override;
  // Deletes the rows at these places of errores.dbf.
  void RemoveErrorRows(const std::vector<int>& rows) override;

 private:
  // A table error is shown once per error list.
  void Report(const std::exception& error);
  bool reported_ = false;
};
