// Synthetic schools of any size for benchmarks and end-to-end tests, built
// without outside data and written into the current model as the data window
// would leave them (keys as text, KeysPending set), ready for a preparation.
//
// A school is organised in years (a level and course each, e.g. "ESO" "1")
// of several groups that share one curriculum: subjects with weekly hours in
// session patterns of one- and two-hour blocks. Some curriculum slots become
// normal connections (a group split between two teachers, or the groups of a
// year taught at once by as many teachers), a few become flexible
// connections (one level per group, two optional subjects each), and some
// (year, subject) pairs take a "*" teacher chosen from a teachers'-subject
// row. Teachers have a subject of their own and prohibited hours ("x", some
// "z") and unwanted ones ("p"); rooms are the groups' own rooms and
// specialist rooms (laboratories, gymnasium with a capacity digit,
// workshops); lines name one room or alternative rooms.
//
// Loads are kept feasible in principle: no teacher gets more weekly hours
// than TeacherLoadLimit of its allowed hours (with a "*" row counted at its
// NGR), no room more than RoomLoadLimit of the hours of its week (a
// gymnasium's capacity digit 2 only leaves room for parallel classes), and
// every group exactly HoursPerGroup hours, which must not exceed the hours
// of its week left after its prohibitions. A specification that cannot be met that way
// is refused with a message, never bent.
//
// The same specification and seed give the same school, byte for byte, on
// every platform: the random source is our own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SyntheticSchoolSpec {
  uint64_t Seed = 1;
  // The week (whole hours only) and its breaks: after these hours, 0 = none.
  int DaysPerWeek = 5;
  int HoursPerDay = 7;
  std::array<int32_t, 6> Cuts = {};
  // Years (level and course) over which the groups are spread evenly.
  int Years = 6;
  int Groups = 30;
  int Teachers = 60;
  int Rooms = 40;
  // Subject names: the first of a catalogue of secondary-school subjects,
  // then numbered ones.
  int Subjects = 22;
  // Weekly hours of every group.
  int HoursPerGroup = 30;
  // Share of the curriculum slots of two hours or more taught in two-hour
  // blocks ("22", "211") rather than single hours.
  double TwoHourBlockShare = 0.3;
  // Share of the lines that belong to normal connections, and the number of
  // flexible connections.
  double NormalConnectionShare = 0.15;
  int FlexibleConnections = 3;
  // Share of the lines whose teacher is "*".
  double WildcardTeacherShare = 0.05;
  // Teachers' grids: the mean share of hours prohibited (a quarter of them
  // "z"), and the share unwanted ("p").
  double ProhibitionDensity = 0.1;
  double AvoidDensity = 0.05;
  // Share of the lines of specialist subjects that name alternative rooms
  // (AULA0..AULA4) instead of one room.
  double AlternativeRoomShare = 0.3;
  // Most of a teacher's allowed hours, and of a room's capacity, given out.
  double TeacherLoadLimit = 0.8;
  double RoomLoadLimit = 0.9;
};

// The named presets: "small" (6 groups), "secondary" (30 groups, 60
// teachers, 40 rooms, about 900 sessions), "large" (60 groups) and "tight"
// (30 groups with every hour of the week taught and teachers near their
// limit). Each with seed 1.
std::optional<SyntheticSchoolSpec> SyntheticPreset(std::string_view name);
std::vector<std::string_view> SyntheticPresetNames();

// What a generation built.
struct SyntheticSchoolSummary {
  std::string Error;  // empty when the school was built
  int Lines = 0;
  int NormalConnections = 0;
  int FlexibleConnections = 0;
  int ConnectedLines = 0;  // lines in normal connections
  int FlexibleLines = 0;
  int WildcardLines = 0;
  int TeacherSubjectRows = 0;
  // Time units the sessions of all lines take: the session records a
  // preparation writes (the layouts hold no empty cells).
  int SessionUnits = 0;
  int ProhibitedTeacherHours = 0;
};

// Empties the current model (allocating it when needed), sets the week and
// writes the school: subject names, groups, teachers, rooms, subject lines
// and teachers'-subject rows, with KeysPending set and no session table.
// On a refused specification the model is left empty and Error says why.
SyntheticSchoolSummary GenerateSyntheticSchool(const SyntheticSchoolSpec& spec);
