// The fixture school with its timetable placed, its working tables loaded
// by a stand-in data window and the record hooks on; helpers to find rows
// and to compare the model before and after.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/session_building.h"
#include "fake_data_window.h"
#include "platform/dbase_table.h"
#include "start_folder_fixture.h"
#include "storage/data_module.h"
#include "storage/work_tables.h"
#include "support/data_set_builder.h"
#include "support/model_fixture.h"

// A column of the table's view, top to bottom.
inline std::vector<std::string> Column(const dbase::Table& table, const char* field) {
  std::vector<std::string> values;
  for (int r = 0; r < table.RowCount(); ++r) values.push_back(table.RowData(r).Text(field));
  return values;
}

class RecordHooksTest : public StartFolderTest {
 protected:
  void SetUp() override {
    ResetCurrentModel();
    ASSERT_TRUE(ResetWorkTables());
    BuildFixtureSchool();
    ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
    PlaceEveryRing();
    window_.LoadAll();
    for (dbase::Table* table : {&dataMod_->TablaNomAsgList, &dataMod_->TablaProfList, &dataMod_->TablaDepart,
                                &dataMod_->TablaAsigDepart, &dataMod_->TablaConex}) {
      table->Open();
    }
    dataMod_->SetDataEntryWorkspace(&window_);
    ui_.Clear();
  }
  void TearDown() override {
    dataMod_->SetDataEntryWorkspace(nullptr);
    FreePreparationArrays();
  }

  // Every ring placed at the first cell where it fits; a "*" teacher's
  // session first gets the first teacher of its teachers'-subject row who
  // takes a group, and stays unplaced without one.
  static void PlaceEveryRing() {
    TimetableModel& model = Model();
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      SessionRecord& s = model.Sessions[i];
      if (!IsRealSession(s) || s.Teacher != ToBeChosen) continue;
      s.ChosenTeacher = NoEntry;
      const int row = s.TeacherSubject;
      if (row < 0 || row >= TeacherSubjectCapacity || model.TeacherSubjects[row].ID != row) continue;
      const TeacherSubjectRecord& listed = model.TeacherSubjects[row];
      for (int k = 0; k < 10; ++k) {
        const int32_t teacher = listed.TeacherIndexes[k];
        const EntityRecord* record = model.GetEntity(EntityTable::Teachers, teacher);
        if (record && record->ID == teacher && listed.NGR[k] > 0) {
          s.ChosenTeacher = teacher;
          break;
        }
      }
    }
    for (int i = model.LastSessionIndex; i >= 0; --i) {
      const SessionRecord& s = model.Sessions[i];
      if (!IsRealSession(s) || s.PlacedCell != NotPlaced) continue;
      bool chosen = true;
      WalkRing(i, [&](int m) {
        const SessionRecord& member = model.Sessions[m];
        if (IsRealSession(member) && member.Teacher == ToBeChosen && member.ChosenTeacher == NoEntry) chosen = false;
        return chosen;
      });
      if (!chosen) continue;
      for (int cell = 0; cell < WeekCellCount() && s.PlacedCell == NotPlaced; cell += TimeUnitCells()) PlaceRing(i, cell);
    }
  }

  // Moves the table to the row whose ID is `id`.
  static bool GoToId(dbase::Table& table, int id) {
    for (int r = 0; r < table.RowCount(); ++r) {
      if (table.RowData(r).Integer("ID") == id && !table.RowData(r).IsBlank("ID")) return table.GoToRow(r);
    }
    return false;
  }

  // The bytes of every model table a hook may touch, to show that a
  // refused operation changed nothing.
  static std::string ModelBytes() {
    TimetableModel& m = Model();
    std::string bytes;
    const auto add = [&](const auto& vector) {
      bytes.append(reinterpret_cast<const char*>(vector.data()), vector.size() * sizeof vector[0]);
    };
    add(m.SubjectNames);
    add(m.Teachers);
    add(m.Groups);
    add(m.Rooms);
    add(m.SubjectLines);
    add(m.TeacherSubjects);
    add(m.DepartmentLines);
    add(m.Sessions);
    add(m.EntityNotes);
    add(m.FreeTexts);
    add(m.TeacherOccupancy);
    add(m.GroupOccupancy);
    add(m.RoomOccupancy);
    for (int32_t count : {m.SubjectNameCount, m.TeacherCount, m.GroupCount, m.RoomCount, m.SubjectLineCount,
                          m.TeacherSubjectCount, m.DepartmentLineCount}) {
      bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
    }
    return bytes;
  }

  // Sessions whose field holds the value.
  template <typename Field>
  static std::vector<int> SessionsWith(Field SessionRecord::*field, int value) {
    std::vector<int> found;
    for (int i = 0; i <= Model().LastSessionIndex; ++i) {
      if (Model().Sessions[i].*field == value) found.push_back(i);
    }
    return found;
  }

  FakeDataWindow window_;
};
