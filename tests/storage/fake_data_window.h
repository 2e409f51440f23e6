// A stand-in for the data window as the record hooks see it: settable tabs,
// quick filters and connection label, row stores and reloads that do what
// the window's do (model to tables with the hooks suppressed, the current
// entity row into its record), a record of every call with the guards seen
// at the time, and the window's row commits of the tables the hooks leave
// to it (subject names, lines, teachers' subjects).
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/dbase_table.h"
#include "storage/data_entry_workspace.h"
#include "storage/data_module.h"
#include "storage/work_tables.h"

class FakeDataWindow : public DataEntryWorkspace {
 public:
  struct Call {
    std::string name;
    int slot = -1;
    int insertingSlot = -1;  // TDataMod::InsertingSlot during the call
    bool controlsDisabled = false;  // TablaAsigEstruct's, during the call
    bool operator==(const Call&) const = default;
  };

  Tab tab = Tab::Other;
  LineFilters filters;
  std::string flexLabel;
  // Thrown from ActiveTab() when set, as a refusal inside a hook would be.
  bool abortOnTab = false;
  mutable std::vector<Call> calls;

  Tab ActiveTab() const override {
    Record("ActiveTab");
    if (abortOnTab) throw dbase::Abort();
    return tab;
  }
  LineFilters LineFilterTexts() const override { return filters; }
  std::string LFlexText() const override { return flexLabel; }

  void GuardarFilaProf(int slot) override { StoreEntity("GuardarFilaProf", DataMod->TablaProf, EntityTable::Teachers, slot); }
  void GuardarFilaGrup(int slot) override { StoreEntity("GuardarFilaGrup", DataMod->TablaGrup, EntityTable::Groups, slot); }
  void GuardarFilaAula(int slot) override { StoreEntity("GuardarFilaAula", DataMod->TablaAula, EntityTable::Rooms, slot); }

  void CargarAsig() override {
    Record("CargarAsig");
    Suppressed quiet;
    DataMod->TablaAsig.Close();
    DataMod->TablaAsigEstruct.Close();
    CreateAsigTable();
    dbase::Table& table = DataMod->TablaAsig;
    table.Open();
    TimetableModel& model = Model();
    int n = 0;
    for (int i = 0; i < model.SubjectLineCount; ++i) {
      const SubjectLineRecord& line = model.SubjectLines[i];
      if (line.ID == NoEntry) continue;
      table.Append();
      table.SetNumber("N", ++n);
      table.SetNumber("ID", i);
      table.SetText("ASIG", FieldText(line.ASIG));
      table.SetText("GRUP", FieldText(line.GRUP));
      table.SetText("PROF", FieldText(line.PROF));
      for (int k = 0; k < 5; ++k) table.SetText("AULA" + std::to_string(k), FieldText(line.AULA[k]));
      table.SetText("ACTIV", FieldText(line.ACTIV));
      table.SetText("NHORAS", FieldText(line.NHORAS));
      table.SetText("SESI", FieldText(line.SESI));
      table.Post();
    }
    table.First();
  }

  void CargarAsigProf() override {
    Record("CargarAsigProf");
    Suppressed quiet;
    dbase::Table& table = DataMod->TablaAsigProf;
    table.Close();
    DataMod->VaciarTabla(table);
    table.Open();
    TimetableModel& model = Model();
    int n = 0;
    for (int i = 0; i < model.TeacherSubjectCount; ++i) {
      const TeacherSubjectRecord& row = model.TeacherSubjects[i];
      if (row.ID == NoEntry) continue;
      table.Append();
      table.SetNumber("N", ++n);
      table.SetNumber("ID", i);
      table.SetText("ASIG", FieldText(row.ASIG));
      table.SetText("NIVEL", FieldText(row.NIVEL));
      table.SetText("CURSO", FieldText(row.CURSO));
      for (int k = 0; k < 10; ++k) table.SetText("PR" + std::to_string(k + 1), FieldText(row.PR[k]));
      table.Post();
    }
    table.First();
  }

  void RefreshPrefPanel() override { Record("RefreshPrefPanel"); }

  // --- What the window does itself.

  // Loads every hooked table from the model, as the window does when it is
  // created, and opens the tables.
  void LoadAll() {
    TimetableModel& model = Model();
    {
      Suppressed quiet;
      dbase::Table& names = DataMod->TablaNomAsg;
      names.Open();
      int n = 0;
      for (int i = 0; i < model.SubjectNameCount; ++i) {
        const SubjectNameRecord& name = model.SubjectNames[i];
        if (name.ID == NoEntry) continue;
        names.Append();
        names.SetNumber("N", ++n);
        names.SetNumber("ID", i);
        names.SetText("ABREV", FieldText(name.ABREV));
        names.SetText("NOMBRE", FieldText(name.NOMBRE));
        names.Post();
      }
      LoadEntities(DataMod->TablaProf, EntityTable::Teachers);
      LoadEntities(DataMod->TablaGrup, EntityTable::Groups);
      LoadEntities(DataMod->TablaAula, EntityTable::Rooms);
    }
    CargarAsig();
    CargarAsigProf();
    DataMod->TablaAsigEstruct.Open();
    calls.clear();
  }

  // The window's commit of an edited subject-name row.
  void StoreNameRow(const dbase::Table& row) {
    TimetableModel& model = Model();
    const int slot = static_cast<int>(row.GetInteger("ID"));
    SubjectNameRecord& name = model.SubjectNames[slot];
    name.ID = slot;
    SetField(name.ABREV, row.GetText("ABREV"));
    SetField(name.NOMBRE, row.GetText("NOMBRE"));
    name.POND = static_cast<uint8_t>(row.GetInteger("POND"));
    if (model.SubjectNameCount <= slot) model.SubjectNameCount = slot + 1;
  }

  // The window's commit of an edited line row, its keys resolved again.
  void StoreLineRow(const dbase::Table& row) {
    TimetableModel& model = Model();
    const int slot = static_cast<int>(row.GetInteger("ID"));
    SubjectLineRecord& line = model.SubjectLines[slot];
    line.ID = slot;
    SetField(line.ASIG, row.GetText("ASIG"));
    SetField(line.GRUP, row.GetText("GRUP"));
    SetField(line.PROF, row.GetText("PROF"));
    for (int k = 0; k < 5; ++k) SetField(line.AULA[k], row.GetText("AULA" + std::to_string(k)));
    SetField(line.NHORAS, row.GetText("NHORAS"));
    SetField(line.SESI, row.GetText("SESI"));
    line.SubjectNameIndex = FindSubjectNameByAbbrev(FieldText(line.ASIG), -1);
    line.GroupIndex = FindEntityByAbbrev(EntityTable::Groups, FieldText(line.GRUP), -1);
    line.TeacherIndex = FindEntityByAbbrev(EntityTable::Teachers, FieldText(line.PROF), -1);
    line.RoomIndex = FindEntityByAbbrev(EntityTable::Rooms, FieldText(line.AULA[0]), -1);
    if (model.SubjectLineCount <= slot) model.SubjectLineCount = slot + 1;
  }

  // The window's commit of an edited teachers'-subject row.
  void StoreTeacherSubjectRow(const dbase::Table& row) {
    TimetableModel& model = Model();
    const int slot = static_cast<int>(row.GetInteger("ID"));
    TeacherSubjectRecord& record = model.TeacherSubjects[slot];
    record.ID = slot;
    SetField(record.ASIG, row.GetText("ASIG"));
    record.SubjectNameIndex = FindSubjectNameByAbbrev(FieldText(record.ASIG), -1);
    for (int k = 0; k < 10; ++k) {
      SetField(record.PR[k], row.GetText("PR" + std::to_string(k + 1)));
      record.TeacherIndexes[k] = FindEntityByAbbrev(EntityTable::Teachers, FieldText(record.PR[k]), -1);
    }
    if (model.TeacherSubjectCount <= slot) model.TeacherSubjectCount = slot + 1;
  }

  int CountCalls(std::string_view name) const {
    int count = 0;
    for (const Call& call : calls) count += call.name == name;
    return count;
  }

 private:
  // SuppressHooks held and the rows marked as copies of the records, as the
  // window holds them around its loads.
  struct Suppressed {
    Suppressed() : saved(DataMod->SuppressHooks) { DataMod->SuppressHooks = 1; }
    ~Suppressed() { DataMod->SuppressHooks = saved; }
    int32_t saved;
    RecordsCopied copied{*DataMod};
  };

  void Record(const char* name, int slot = -1) const {
    calls.push_back({name, slot, DataMod->InsertingSlot, DataMod->TablaAsigEstruct.ControlsDisabled()});
  }

  static void LoadEntities(dbase::Table& table, EntityTable kind) {
    TimetableModel& model = Model();
    table.Open();
    int n = 0;
    for (int i = 0; i < model.Count(kind); ++i) {
      const EntityRecord& record = model.Table(kind)[i];
      if (record.ID == NoEntry) continue;
      table.Append();
      table.SetNumber("N", record.N > 0 ? record.N : ++n);
      table.SetNumber("ID", i);
      table.SetText("ABREV", FieldText(record.ABREV));
      table.Post();
    }
    table.First();
  }

  void StoreEntity(const char* name, const dbase::Table& row, EntityTable kind, int slot) {
    Record(name, slot);
    TimetableModel& model = Model();
    if (slot < 0 || slot >= TimetableModel::Capacity(kind)) return;
    EntityRecord& record = model.Table(kind)[slot];
    record.ID = slot;
    record.N = static_cast<int32_t>(row.GetInteger("N"));
    SetField(record.ABREV, row.GetText("ABREV"));
    if (kind == EntityTable::Teachers) {
      record.MAXHDIA = static_cast<int32_t>(row.GetInteger("MAXHDIA"));
      record.MINHDIA = static_cast<int32_t>(row.GetInteger("MINHDIA"));
    } else {
      record.MAXALUM = static_cast<int32_t>(row.GetInteger("MAXALUM"));
    }
    if (model.Count(kind) <= slot) model.Count(kind) = slot + 1;
  }
};
