// Builders of data-set content in the current model, as the data window
// enters it: entities, subject names, subject lines by abbreviation and
// teachers'-subject rows. The synthetic schools of the benchmarks and the
// small schools of the tests are both written through these.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "engine/model/model_records.h"
#include "engine/model/timetable_model.h"

// Appends a group, teacher or room in use (ID = its index) with the
// abbreviation and an all-free grid, a teacher with the week's most and
// fewest hours a day, every other field zero; returns its index.
int AddEntity(EntityTable table, std::string_view abbrev);

// Appends a group with its level and course.
int AddGroup(std::string_view abbrev, std::string_view level = "", std::string_view course = "");

// Appends a subject name with its weighting; returns its index.
int AddSubjectName(std::string_view abbrev, int weight = 1);

// A subject line as the data window holds it: keys as text, connections by
// number (NoEntry for none).
struct LineSpec {
  std::string_view subject = "MAT";
  std::string_view group = "";
  std::string_view teacher = "";
  std::string_view room = "";
  std::string_view hours = "";
  std::string_view sessions = "";
  std::string_view connected = "";
  int ncon = NoEntry;
  int nconflex = NoEntry;
  int level = NoEntry;
  // AULA1..AULA4: the alternatives to `room`.
  std::array<std::string_view, 4> otherRooms = {};
};

// Appends a subject line with those texts and numbers over the record
// a model reset left (indices NoEntry, grid free); returns its index.
int AddLine(const LineSpec& spec);

// One teacher of a teachers'-subject row: who, and how many groups.
struct ListedTeacher {
  int teacher;  // index into Teachers
  int groups;   // NGR
};

// Appends a teachers'-subject row for the subject (by index) in the level
// and course with up to ten listed teachers, texts and indices both filled;
// returns its index.
int AddTeacherSubject(int subjectName, std::string_view level, std::string_view course,
                      std::span<const ListedTeacher> teachers);
inline int AddTeacherSubject(int subjectName, std::string_view level, std::string_view course,
                             std::initializer_list<ListedTeacher> teachers) {
  return AddTeacherSubject(subjectName, level, course, std::span(teachers.begin(), teachers.size()));
}
