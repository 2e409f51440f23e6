// The data window's table checks on a large data set: 1,000 subject names,
// groups, teachers and rooms, up to 10,000 subject lines (three in ten in
// normal connections, one in ten in flexible ones, one in ten with a "*"
// teacher chosen from 1,000 teachers'-subject rows). Prints, for a quarter,
// a half and the whole of the lines, the milliseconds of each check and of
// the whole check (key resolution and the completion of the teachers'-
// subject rows included), and the findings, which should be none: the check
// must grow with the lines, not with their square. Fixed seed.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/empty_week.h"
#include "dataentry/rules/data_check_services.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/key_resolution.h"
#include "platform/user_interface.h"

namespace {

constexpr int kEntities = 1000;

template <std::size_t N>
void Name(char (&field)[N], char prefix, int n) {
  SetField(field, prefix + std::to_string(n));
}

void BuildDataSet(int lines) {
  std::mt19937 random(20240611);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  EmptyWeekOfFiveDaysOfSevenHours();
  TimetableModel& model = Model();
  model.Parameters.UseUndeterminedTeacher = 1;

  for (int i = 0; i < kEntities; ++i) {
    SubjectNameRecord& name = model.SubjectNames[i];
    name.ID = i;
    Name(name.ABREV, 'S', i);
    name.POND = static_cast<uint8_t>(1 + i % 5);
    for (const EntityTable table : {EntityTable::Groups, EntityTable::Teachers, EntityTable::Rooms}) {
      EntityRecord& entity = model.Table(table)[i];
      entity.ID = i;
      Name(entity.ABREV, table == EntityTable::Groups ? 'G' : table == EntityTable::Teachers ? 'T' : 'R', i);
    }
    // Group i is of level Ni mod 50 and course i mod 4.
    Name(model.Groups[i].NIVEL, 'N', i % 50);
    SetField(model.Groups[i].CURSO, std::to_string(i % 4));
    SetField(model.Groups[i].GRUPO, "A");
  }
  model.SubjectNameCount = model.GroupCount = model.TeacherCount = model.RoomCount = kEntities;

  // Teachers'-subject row k: subject Sk for the level and course of group
  // k, taught by teacher Tk, who takes as many groups as "*" lines name it.
  std::vector<int> wildcardLines(kEntities, 0);
  for (int i = 0; i < lines; ++i) {
    SubjectLineRecord& line = model.SubjectLines[i];
    line.ID = i;
    Name(line.ASIG, 'S', below(kEntities));
    Name(line.GRUP, 'G', below(kEntities));
    Name(line.PROF, 'T', below(kEntities));
    Name(line.AULA[0], 'R', below(kEntities));
    SetField(line.NHORAS, "2");
    SetField(line.SESI, "11");
    const int kind = i % 10;
    if (kind >= 5 && kind <= 7) {
      line.NCON = static_cast<int16_t>(1 + (i / 10) % 600);
      SetField(line.SESICON, "1");
    } else if (kind == 8) {
      line.NCONFLEX = static_cast<int16_t>(601 + (i / 10) % 300);
      line.NIVELCON = static_cast<int16_t>(1 + below(3));
      SetField(line.SESICON, "1");
    } else if (kind == 9) {
      const int k = below(kEntities);
      Name(line.ASIG, 'S', k);
      Name(line.GRUP, 'G', k);
      SetField(line.PROF, "*");
      ++wildcardLines[k];
    }
  }
  model.SubjectLineCount = lines;
  int rows = 0;
  for (int k = 0; k < kEntities; ++k) {
    if (wildcardLines[k] == 0) continue;
    TeacherSubjectRecord& row = model.TeacherSubjects[rows];
    row.ID = rows++;
    row.SubjectNameIndex = k;
    Name(row.ASIG, 'S', k);
    SetField(row.NIVEL, FieldText(model.Groups[k].NIVEL));
    SetField(row.CURSO, FieldText(model.Groups[k].CURSO));
    Name(row.PR[0], 'T', k);
    row.TeacherIndexes[0] = k;
    row.NGR[0] = static_cast<uint8_t>(wildcardLines[k]);
  }
  model.TeacherSubjectCount = rows;
  model.KeysPending = true;
}

int Findings(const HeadlessDataChecks& services) {
  int findings = 0;
  for (const DataErrorRow& row : services.Rows()) findings += row.Linea >= 0;
  return findings;
}

}  // namespace

int main() {
  platform::ScriptedUserInterface ui;
  platform::SetUserInterface(&ui);
  HeadlessDataChecks services;
  SetDataEntryServices(&services);
  if (Model().AllocateModel() != 1) return 1;

  for (const int lines : {2500, 5000, 10000}) {
    BuildDataSet(lines);
    if (!ResolveKeys()) return 1;
    services.ResetErrorsTable();
    const double names = Milliseconds([&] { services.CheckSubjectNames(); });
    const double entities = Milliseconds([&] {
      for (const char* kind : {"Prof", "Grup", "Aula"}) services.CheckEntities(kind, -1);
    });
    const double lineChecks = Milliseconds([&] { services.CheckLines(); });
    const double rows = Milliseconds([&] { services.CheckTeacherSubjects(); });
    const int separate = Findings(services);

    BuildDataSet(lines);
    int result = 0;
    const double whole = Milliseconds([&] { result = CheckAllData(); });
    std::printf(
        "%5d lines, %d teachers' subjects: subject names %.2f ms, entities %.2f ms, lines %.2f ms, "
        "teachers' subjects %.2f ms; whole check %.2f ms, result %d, findings %d and %d\n",
        lines, Model().TeacherSubjectCount, names, entities, lineChecks, rows, whole, result, separate,
        Findings(services));
  }
  SetDataEntryServices(nullptr);
  platform::SetUserInterface(nullptr);
  return 0;
}
