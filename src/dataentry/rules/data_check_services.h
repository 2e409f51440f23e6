// The data-entry services with the data window's table checks bound in:
// what the application, the headless programs and the tests install with
// SetDataEntryServices, so that the engine's check before a generation and
// the data window's whole check both run them. And that whole check.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "dataentry/rules/data_window_tables.h"
#include "dataentry/rules/table_checks.h"
#include "engine/preparation/data_entry_services.h"
#include "storage/data_entry_tables.h"

// Binds the table checks to services of kind `Services`; the checks see the
// tables through a `Tables` of their own until SetTables gives others (the
// data window gives its own, which also react to the checks' results).
template <class Services, class Tables>
class WithDataChecks : public Services {
 public:
  WithDataChecks() = default;
  WithDataChecks(const WithDataChecks&) = delete;
  WithDataChecks& operator=(const WithDataChecks&) = delete;

  // Not owned; nullptr goes back to the services' own tables.
  void SetTables(DataWindowTables* tables) { tables_ = tables ? tables : &own_; }

  void CheckSubjectNames() override { dataentry::CheckSubjectNames(*this, *tables_); }
  void CheckLines() override { dataentry::CheckLines(*this, *tables_); }
  void CheckTeacherSubjects() override { dataentry::CheckTeacherSubjects(*this, *tables_); }
  int CheckEntities(std::string_view kind, int index) override {
    return dataentry::CheckEntities(*this, *tables_, kind, index);
  }

 private:
  Tables own_;
  DataWindowTables* tables_ = &own_;
};

// Error rows in memory, the tables as the data window would load them from
// the model: the services of tests, benchmarks and headless runs.
class HeadlessDataChecks : public WithDataChecks<HeadlessDataEntry, DataWindowTables> {};

// The same over the tables as the data window shows them once it has opened
// the data set: the services of zedavozi-bench, whose findings name each
// line by the number "Asignaturas" shows it with.
class OpenedWindowDataChecks : public WithDataChecks<HeadlessDataEntry, OpenedWindowTables> {
 public:
  void LineDisplayOrder(std::vector<int32_t>& lineIds) override { LinesInOpeningOrder(lineIds); }
};

// errores.dbf and the data module's tables: the services of the application.
class DataWindowServices : public WithDataChecks<DataModEntryServices, DataModTables> {
 public:
  // The subject lines in the order of the data window's subject-lines grid
  // (its sort field).
  void LineDisplayOrder(std::vector<int32_t>& lineIds) override;
};

// The data window's whole check, through the services in use: empties the
// error list, checks the subject names, teachers, groups, rooms and subject
// lines, resolves the keys, completes the teachers'-subject rows and checks
// them; with any finding DataErrorFlag ends set and the error pane is laid
// out; without any, the DataChangedFlag of the data window attached to the
// data module is cleared. Returns DataErrorFlag (non-zero: errors were
// listed). The data window's ComprobarDatos calls it; on 0 the window also
// sets UnsavedEdits, then repaints its error list.
[[nodiscard]] int CheckAllData();
