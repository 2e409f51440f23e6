// A small school with a placed timetable for the report tests: a week of
// 5 days of 6 hours, four teachers (one "*" placeholder), three groups, two
// rooms and three subjects with their colours.
//
//   ANA   MAT 1A in R1, Monday hours 1-2 (one two-hour block)
//         MAT 1B and MAT 1C in R2 at once, Tuesday hour 3 (one ring)
//   LUIS  LEN 1A in R2, Wednesday hour 2
//   PEPE  FIS 1B in R1, Thursday hour 1
//         FIS 1A in R2, Tuesday hour 3 (R2 admits two classes: the second
//         layer of its cell)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "reports/rules/entity_timetable_report.h"
#include "reports/layout_fixture.h"
#include "storage/cell_layout.h"
#include "storage/settings_file.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"

namespace report_school {

using layout_fixture::FixedMeasurer;

constexpr int kCellsPerDay = 12;
inline int Cell(int day, int hour) { return day * kCellsPerDay + (hour - 1) * 2; }

struct School {
  int ana, nuevo, luis, pepe;  // teachers, in table order
  int g1A, g1B, g1C;
  int r1, r2;
  int mat, len, fis;  // subject names
};

// One ring of `units` hours per member, placed from the cell; returns its
// first session.
inline int PlaceRing(RingBuilder& rings, std::initializer_list<TestMember> members, int units, int cell,
                     int subject) {
  std::vector<TestMember> all;
  for (TestMember member : members) {
    for (int16_t unit = 0; unit < units; ++unit) {
      member.position = unit;
      member.blockCount = static_cast<int16_t>(units);
      all.push_back(member);
    }
  }
  const int first = rings.Add(all);
  for (int s = first; s < rings.Count(); ++s) Model().Sessions[s].SubjectName = subject;
  ::PlaceRing(first, cell);
  return first;
}

inline School MakeSchool() {
  ResetCurrentModel();
  SetDefaultSettings();
  School s{};
  TimetableModel& model = Model();
  s.ana = AddEntity(EntityTable::Teachers, "ANA");
  s.nuevo = AddEntity(EntityTable::Teachers, "*NUEVO");
  s.luis = AddEntity(EntityTable::Teachers, "LUIS");
  s.pepe = AddEntity(EntityTable::Teachers, "PEPE");
  SetField(model.Teachers[s.ana].NOMBRE, "Ana Ruiz");
  SetField(model.Teachers[s.ana].DEPART, "Ciencias");
  SetField(model.Teachers[s.luis].NOMBRE, "Luis Gil");
  SetField(model.Teachers[s.luis].DEPART, "Letras");
  SetField(model.Teachers[s.pepe].NOMBRE, "Pepe Sanz");
  SetField(model.Teachers[s.pepe].DEPART, "ciencias");
  const char* const groups[] = {"1A", "1B", "1C"};
  int* const groupIndex[] = {&s.g1A, &s.g1B, &s.g1C};
  for (int g = 0; g < 3; ++g) {
    *groupIndex[g] = AddGroup(groups[g], "ESO", "1");
    EntityRecord& group = model.Groups[*groupIndex[g]];
    SetField(group.TURNO, "M");
    SetField(group.GRUPO, std::string(1, groups[g][1]));
  }
  SetField(model.Groups[s.g1A].TUTOR, "ANA");
  s.r1 = AddEntity(EntityTable::Rooms, "R1");
  s.r2 = AddEntity(EntityTable::Rooms, "R2");
  std::fill(std::begin(model.Rooms[s.r2].CUAD), std::end(model.Rooms[s.r2].CUAD), '2');
  SetField(model.Rooms[s.r1].NOMBRE, "Aula uno");
  s.mat = AddSubjectName("MAT");
  s.len = AddSubjectName("LEN");
  s.fis = AddSubjectName("FIS");
  SetField(model.SubjectNames[s.len].NOMBRE, "Lengua");
  SubjectNameRecord& mat = model.SubjectNames[s.mat];
  mat.COLORFONDO = 0x00FFFF;  // yellow
  mat.COLORFUENT = 0x0000FF;  // red
  mat.ESTILOFOND = 0;

  RingBuilder rings;
  const auto line = [&](const char* subject, int group, int teacher, int room, int name) {
    const int index = AddSubjectLine(subject, group, teacher, room);
    model.SubjectLines[index].SubjectNameIndex = name;
    return index;
  };
  const int mat1A = line("MAT", s.g1A, s.ana, s.r1, s.mat);
  PlaceRing(rings, {{.line = mat1A, .group = s.g1A, .teacher = s.ana, .room = s.r1}}, 2, Cell(0, 1), s.mat);
  const int mat1B = line("MAT", s.g1B, s.ana, s.r2, s.mat);
  const int mat1C = line("MAT", s.g1C, s.ana, s.r2, s.mat);
  PlaceRing(rings,
            {{.line = mat1B, .group = s.g1B, .teacher = s.ana, .room = s.r2, .connection = 4},
             {.line = mat1C, .group = s.g1C, .teacher = s.ana, .room = s.r2, .connection = 4}},
            1, Cell(1, 3), s.mat);
  const int len1A = line("LEN", s.g1A, s.luis, s.r2, s.len);
  PlaceRing(rings, {{.line = len1A, .group = s.g1A, .teacher = s.luis, .room = s.r2}}, 1, Cell(2, 2), s.len);
  const int fis1B = line("FIS", s.g1B, s.pepe, s.r1, s.fis);
  PlaceRing(rings, {{.line = fis1B, .group = s.g1B, .teacher = s.pepe, .room = s.r1}}, 1, Cell(3, 1), s.fis);
  const int fis1A = line("FIS", s.g1A, s.pepe, s.r2, s.fis);
  PlaceRing(rings, {{.line = fis1A, .group = s.g1A, .teacher = s.pepe, .room = s.r2}}, 1, Cell(1, 3), s.fis);
  model.SolutionPresent = true;

  for (int i = 0; i < CellLayoutCount; ++i) {
    DefaultCellConfig(i, WholeLayout);
    SmallCellModel(i);
  }
  return s;
}

// A job over every entity of the kind with the layout's page.
inline report::EntityTimetableJob JobOf(int16_t kind) {
  report::EntityTimetableJob job;
  job.PrintKind = kind;
  job.Layout = &CellLayouts[report::SingleLayoutOfPrintKind(kind)];
  job.Entities = report::EntitiesInTableOrder(report::TableOfPrintKind(kind));
  job.Selection = report::SelectionFromLayout(job.Layout->Layout);
  job.CentreName = "IES Prueba";
  return job;
}

}  // namespace report_school
