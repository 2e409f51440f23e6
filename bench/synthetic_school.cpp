/*
 * Builds a random school timetable problem and writes it into the global timetable model. Every
 * draw comes from the spec's seed, so the same spec always yields the same school.
 * SchoolMaker::Make runs a fixed pipeline: it checks the spec and sets the general parameters,
 * then derives subjects, years, groups and curricula, and expands them into one planned line per
 * group and slot. It then turns some lines into flexible or normal connections and "*" teacher
 * rows, assigns teachers and rooms by spare hours, and draws availability grids. Only Write
 * touches the model's tables. GenerateSyntheticSchool resets the model again when any step fails.
 */
#include "bench/synthetic_school.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <tuple>

#include "bench/model_building.h"
#include "engine/model/model_records.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"

namespace {

// SplitMix64: small, fast, and its sequence for a seed is the same under
// every compiler and standard library.
class Random {
 public:
  // The seed becomes the first state unchanged, so equal seeds give equal sequences and equal
  // schools.
  explicit Random(uint64_t seed) : state_(seed) {}

  // The state advances by a fixed constant on each call, and the new state is mixed by shifts and
  // multiplies; the output depends on the state alone.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n - 1; 0 for n below 2.
  int Below(int n) { return n < 2 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  // The top 53 bits are scaled by 2^-53, which gives a double in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // Because Unit stays below 1, a p of 1 always succeeds and a p of 0 never does.
  bool Chance(double p) { return Unit() < p; }
  template <typename T>
  void Shuffle(std::vector<T>& items) {
    // Walks from the back and swaps position i - 1 with a position drawn from 0 .. i - 1; vectors
    // of 0 or 1 items are left untouched.
    for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[Below(static_cast<int>(i))]);
  }

 private:
  uint64_t state_;
};

// Home must stay first: PlanRooms treats index 0 as the home kind and counts specialist kinds from
// index 1, and kRoomKindTexts follows this order.
enum class RoomKind { Home, Laboratory, Gymnasium, Computers, Music, Art, Workshop, Seminar };
// Sizes kRoomKindTexts and the per-kind demand, count and numbering arrays, so it must match the
// number of RoomKind values.
constexpr int kRoomKinds = 8;

// One catalogue subject, used only while the subject's index is below kCatalogueSize.
struct CatalogueSubject {
  const char* abbrev;
  const char* name;  // Windows-1252
  // Passed to AddSubjectName when the subject is written.
  int weight;
  // The kind of room its lines ask for first in AssignRooms.
  RoomKind room;
  // Weekly hours the year's slot starts from, before MakeCurricula caps or tops them up.
  int hours;
  bool core;       // in every year's curriculum
  bool divisible;  // may be split or taught in a connection
};

// Secondary-school subjects, the core ones first. VAL is the subject taught
// beside REL in a split class; it has no curriculum slot of its own.
constexpr CatalogueSubject kCatalogue[] = {
    {"MAT", "Matem\xE1ticas", 5, RoomKind::Home, 4, true, true},
    {"LEN", "Lengua castellana y literatura", 4, RoomKind::Home, 4, true, true},
    {"ING", "Ingl\xE9s", 3, RoomKind::Home, 3, true, true},
    {"GEH", "Geograf\xED""a e historia", 2, RoomKind::Home, 3, true, true},
    {"EF", "Educaci\xF3n f\xEDsica", 1, RoomKind::Gymnasium, 2, true, true},
    {"TUT", "Tutor\xED""a", 1, RoomKind::Home, 1, true, false},
    {"REL", "Religi\xF3n", 1, RoomKind::Home, 1, true, true},
    {"VAL", "Valores \xE9ticos", 1, RoomKind::Home, 1, false, true},
    {"BIO", "Biolog\xED""a y geolog\xED""a", 3, RoomKind::Laboratory, 3, false, true},
    {"FYQ", "F\xEDsica y qu\xEDmica", 4, RoomKind::Laboratory, 3, false, true},
    {"TEC", "Tecnolog\xED""a", 2, RoomKind::Workshop, 2, false, true},
    {"MUS", "M\xFAsica", 1, RoomKind::Music, 2, false, true},
    {"PLA", "Educaci\xF3n pl\xE1stica y visual", 1, RoomKind::Art, 2, false, true},
    {"FRA", "Franc\xE9s", 2, RoomKind::Home, 2, false, true},
    {"INF", "Inform\xE1tica", 2, RoomKind::Computers, 2, false, true},
    {"LAT", "Lat\xEDn", 3, RoomKind::Home, 3, false, true},
    {"FIL", "Filosof\xED""a", 3, RoomKind::Home, 3, false, true},
    {"ECO", "Econom\xED""a", 3, RoomKind::Home, 3, false, true},
    {"HMC", "Historia del mundo contempor\xE1neo", 2, RoomKind::Home, 3, false, true},
    {"DIB", "Dibujo t\xE9""cnico", 3, RoomKind::Art, 3, false, true},
    {"GRI", "Griego", 3, RoomKind::Home, 3, false, true},
    {"CUC", "Cultura cl\xE1sica", 2, RoomKind::Home, 2, false, true},
    {"LUN", "Literatura universal", 2, RoomKind::Home, 3, false, true},
    {"QUI", "Qu\xEDmica", 4, RoomKind::Laboratory, 4, false, true},
    {"FIS", "F\xEDsica", 4, RoomKind::Laboratory, 4, false, true},
    {"ALE", "Alem\xE1n", 2, RoomKind::Home, 2, false, true},
    {"PSI", "Psicolog\xED""a", 2, RoomKind::Home, 2, false, true},
    {"EMP", "Emprendimiento", 1, RoomKind::Home, 2, false, true},
};
// Subject i is catalogue entry i, so the constants below are also subject indices, valid only
// while Subjects is larger than them.
constexpr int kCatalogueSize = static_cast<int>(std::size(kCatalogue));
// Write makes the teacher of this subject's line the group's tutor.
constexpr int kTutoring = 5;
// In a split class PlanNormalConnections pairs this subject with kValues.
constexpr int kReligion = 6;
constexpr int kValues = 7;

struct PersonName {
  const char* abbrev;   // ASCII, for abbreviations
  const char* display;  // Windows-1252
};
// Write draws two surnames per teacher; the abbrev part of the first one builds the teacher's
// abbreviation.
constexpr PersonName kSurnames[] = {
    {"GARCIA", "Garc\xED""a"},   {"LOPEZ", "L\xF3pez"},     {"MARTIN", "Mart\xEDn"},   {"SANCHEZ", "S\xE1nchez"},
    {"PEREZ", "P\xE9rez"},     {"GOMEZ", "G\xF3mez"},     {"RUIZ", "Ruiz"},          {"DIAZ", "D\xED""az"},
    {"MORENO", "Moreno"},      {"MUNOZ", "Mu\xF1oz"},     {"ALONSO", "Alonso"},      {"ROMERO", "Romero"},
    {"NAVARRO", "Navarro"},    {"TORRES", "Torres"},      {"DOMINGUEZ", "Dom\xEDnguez"}, {"VAZQUEZ", "V\xE1zquez"},
    {"RAMOS", "Ramos"},        {"GIL", "Gil"},            {"SERRANO", "Serrano"},    {"BLANCO", "Blanco"},
    {"MOLINA", "Molina"},      {"CASTRO", "Castro"},      {"ORTIZ", "Ortiz"},        {"RUBIO", "Rubio"},
    {"NUNEZ", "N\xFA\xF1""ez"}, {"IBANEZ", "Ib\xE1\xF1""ez"}, {"ETXEBERRIA", "Etxeberria"}, {"VIDAL", "Vidal"},
};
constexpr const char* kFirstNames[] = {"Ana",    "Luis",   "Eva",     "Jos\xE9", "Mar\xED""a", "Pedro", "Luc\xED""a",
                                       "Javier", "Carmen", "Andr\xE9s", "Marta",  "Pablo",   "Elena", "Jorge",
                                       "Nuria",  "Ra\xFAl", "Sara",    "Iker",    "Laura",   "Tom\xE1s"};

// Colours (COLORREF, BBGGRR) of the subjects' cells, light enough for text.
constexpr int32_t kSubjectColours[] = {0xC0E0FF, 0xC0FFC0, 0xFFE0C0, 0xE0C0FF, 0xC0FFFF,
                                       0xFFC0E0, 0xE0E0E0, 0xD0F0F0, 0xF0D0D0, 0xD0D0F0};

// Name parts for rooms of one kind; students times the room's capacity digit gives its MAXALUM.
struct RoomKindText {
  const char* abbrev;
  const char* name;
  int students;
};
// Indexed by a RoomKind's value.
constexpr RoomKindText kRoomKindTexts[kRoomKinds] = {
    {"A", "Aula", 30},         {"LAB", "Laboratorio", 30},         {"GIM", "Gimnasio", 60},
    {"INF", "Aula de inform\xE1tica", 30}, {"MUS", "Aula de m\xFAsica", 30}, {"PLA", "Aula de pl\xE1stica", 30},
    {"TAL", "Taller", 25},     {"SEM", "Seminario", 15},
};

// One subject of a year's curriculum. sessions is a string of '2' and '1' digits whose sum is
// hours.
struct Slot {
  int subject;
  int hours;
  std::string sessions;
};

// A school year; groups holds group indices in ascending order, because MakeYears hands them out
// in order.
struct Year {
  std::string level;
  std::string course;
  std::string prefix;  // of the group abbreviations
  // Indices of the year's groups; the letter of a group is its position here.
  std::vector<int> groups;
  std::vector<Slot> slots;
};

// One subject line before it is written.
struct PlannedLine {
  // Index into the subject vectors; a split second line may hold a different subject from its
  // slot.
  int subject = 0;
  int group = 0;
  // Index into the year's slots; together with group and order it fixes the line's place in
  // Write's listing.
  int slot = 0;
  int order = 0;  // within the group's slot: 0 the slot's own line
  // Weekly hours; a flexible split divides the slot's hours between two lines.
  int hours = 0;
  std::string sessions;
  // The normal connection's number as written, or NoEntry.
  int ncon = NoEntry;
  // The flexible connection's number as written, or NoEntry.
  int nconflex = NoEntry;
  // One-based position of the group among a flexible connection's groups.
  int level = NoEntry;
  int connection = -1;  // index into connections_
  int column = 0;       // flexible: which of the level's two lines
  // Index into rows_ when a "*" row teaches the line; such a line gets no teacher of its own.
  int wildcardRow = -1;
  // Teacher index, -1 until AssignTeachers picks one.
  int teacher = -1;
  // The first room is the one written; any others are written as alternatives.
  std::vector<int> rooms;
};

// number is one more than the connection's index in connections_, and lines holds indices into
// lines_.
struct PlannedConnection {
  int number = 0;
  std::vector<int> lines;
};

// A "*" row: one year and slot whose lines share the listed teachers, each teacher covering a
// number of groups.
struct PlannedRow {
  int year;
  int slot;
  std::vector<int> lines;
  std::vector<ListedTeacher> teachers;
};

// Which part of a group's slot: plain, or already in a connection.
enum class SlotUse : uint8_t { Plain, Connected };

// Owns every planning vector. Make must call the steps in order, since each reads what the earlier
// ones filled.
class SchoolMaker {
 public:
  // Keeps a reference to the spec, which must outlive the maker; the random stream starts from
  // spec.Seed.
  explicit SchoolMaker(const SyntheticSchoolSpec& spec) : spec_(spec), random_(spec.Seed) {}

  SyntheticSchoolSummary Make();

 private:
  // Hours of the week, e.g. 5 days of 6 hours give 30.
  int WeekHours() const { return spec_.DaysPerWeek * spec_.HoursPerDay; }
  // Stores the message in the summary and returns false, so that a step can end with return
  // Fail(...).
  bool Fail(std::string message) {
    summary_.Error = std::move(message);
    return false;
  }

  bool CheckSpec();
  void MakeSubjects();
  void MakeYears();
  bool MakeCurricula();
  std::string SessionPattern(int hours);
  void PlanLines();
  void PlanFlexibleConnections();
  void PlanNormalConnections();
  void PlanWildcards();
  bool AssignTeachers();
  // Returns a teacher index with its load already charged, or -1.
  int PickTeacher(int subject, int hours, const std::vector<int>& excluded);
  void PlanRooms();
  bool AssignRooms();
  // Returns a room index with its load already charged, or -1.
  int PickRoom(const std::vector<RoomKind>& kinds, int hours, const std::vector<int>& excluded);
  // The hours a room may be given: its own hours of the week within the load
  // limit. A capacity digit above 1 leaves the generator room for parallel
  // classes but adds no hours, as the warning checks count a room's class
  // hours against the hours of its week.
  int RoomHours(int blocked = 0) const {
    // E.g. a 30-hour week, a limit of 0.9 and 2 blocked hours give floor(28 * 0.9) = 25 hours.
    return static_cast<int>(std::floor((WeekHours() - blocked) * spec_.RoomLoadLimit));
  }
  void PlanTeacherGrids();
  void PlanGroupAndRoomGrids();
  void Write();

  // The teachers or single rooms already held by the other lines of this line's connection; the
  // result is empty outside connections.
  std::vector<int> ConnectionMates(const PlannedLine& line, int self, bool teachers) const;
  bool Divisible(int subject) const {
    // Numbered subjects beyond the catalogue count as divisible.
    return subjectEntry_[subject] < 0 || kCatalogue[subjectEntry_[subject]].divisible;
  }

  const SyntheticSchoolSpec& spec_;
  Random random_;
  SyntheticSchoolSummary summary_;

  // Subjects: catalogue entries, or -1 for a numbered one.
  std::vector<int> subjectEntry_;
  // Each subject vector is indexed by subject and has Subjects entries.
  std::vector<std::string> subjectAbbrev_;
  std::vector<std::string> subjectName_;
  std::vector<RoomKind> subjectRoom_;

  std::vector<Year> years_;
  // Year index per group.
  std::vector<int> groupYear_;
  std::vector<std::string> groupAbbrev_;
  // Marks a slot Connected once a connection uses it, so a group's slot joins at most one
  // connection.
  std::vector<std::vector<SlotUse>> slotUse_;  // per group, per slot of its year

  std::vector<PlannedLine> lines_;
  std::vector<PlannedConnection> connections_;
  std::vector<PlannedRow> rows_;

  // Each teacher's own subject, which PickTeacher tries first.
  std::vector<int> teacherSubject_;
  // Planned at first; PlanTeacherGrids lowers it to the hours it could place.
  std::vector<int> teacherProhibited_;  // hours
  // floor of (week - prohibited) * TeacherLoadLimit.
  std::vector<int> teacherCapacity_;    // hours
  std::vector<int> teacherLoad_;        // hours

  std::vector<RoomKind> roomKind_;
  std::vector<int> roomDigit_;
  std::vector<int> roomBlocked_;  // "z" hours
  std::vector<int> roomLoad_;     // hours
  // Home room g for group g while home rooms last.
  std::vector<int> homeRoom_;     // per group, -1 when none

  // One char per hour of the week per teacher, day by day: '.' free, 'x' or 'z' prohibited, 'p'
  // unwanted.
  std::vector<std::vector<char>> teacherGrid_;
  // Becomes each teacher's MAXHDIA.
  std::vector<int> teacherMaxHours_;
  // Group's only "z" hour, always the last hour of some day.
  std::vector<int> groupBlockedHour_;  // per group: an hour of the week coded "z", -1 none
};

// Runs before anything is built, so on failure the model stays as Make reset it.
bool SchoolMaker::CheckSpec() {
  const SyntheticSchoolSpec& s = spec_;
  if (s.DaysPerWeek < 1 || s.DaysPerWeek > 7) return Fail("days per week must be 1 to 7");
  if (s.HoursPerDay < 1 || s.HoursPerDay > 20) return Fail("hours per day must be 1 to 20");
  if (s.Groups < 1 || s.Groups > GroupCapacity) return Fail("groups must be 1 to 1000");
  if (s.Teachers < 1 || s.Teachers > TeacherCapacity) return Fail("teachers must be 1 to 1000");
  if (s.Rooms < 1 || s.Rooms > RoomCapacity) return Fail("rooms must be 1 to 1000");
  if (s.Subjects < 1 || s.Subjects > 999) return Fail("subjects must be 1 to 999");
  if (s.Years < 1) return Fail("there must be at least one year");
  // WeekHours is only read here, after days and hours have passed their checks.
  if (s.HoursPerGroup < 1 || s.HoursPerGroup > WeekHours()) {
    return Fail("the hours of a group must be 1 to the hours of the week");
  }
  // A cut of 0 passes here but Make does not record it.
  for (int32_t cut : s.Cuts) {
    if (cut < 0 || cut >= s.HoursPerDay) return Fail("a break must fall inside the day");
  }
  const auto share = [](double value) { return value >= 0.0 && value <= 1.0; };
  if (!share(s.TwoHourBlockShare) || !share(s.NormalConnectionShare) || !share(s.WildcardTeacherShare) ||
      !share(s.ProhibitionDensity) || !share(s.AvoidDensity) || !share(s.AlternativeRoomShare) ||
      !share(s.TeacherLoadLimit) || !share(s.RoomLoadLimit)) {
    return Fail("shares, densities and load limits must lie between 0 and 1");
  }
  // E.g. densities 0.3 and 0.35 sum to 0.65 and are refused.
  if (s.ProhibitionDensity + s.AvoidDensity > 0.6) {
    return Fail("prohibited and unwanted hours must leave the week usable");
  }
  if (s.FlexibleConnections < 0) return Fail("flexible connections must not be negative");
  return true;
}

// Catalogue entries come first; beyond them each subject is numbered and takes a home room, e.g.
// with 30 subjects the 28 entries are followed by S29 and S30.
void SchoolMaker::MakeSubjects() {
  for (int i = 0; i < spec_.Subjects; ++i) {
    if (i < kCatalogueSize) {
      const CatalogueSubject& entry = kCatalogue[i];
      subjectEntry_.push_back(i);
      subjectAbbrev_.emplace_back(entry.abbrev);
      subjectName_.emplace_back(entry.name);
      subjectRoom_.push_back(entry.room);
    } else {
      subjectEntry_.push_back(-1);
      subjectAbbrev_.push_back("S" + std::to_string(i + 1));
      subjectName_.push_back("Asignatura " + std::to_string(i + 1));
      subjectRoom_.push_back(RoomKind::Home);
    }
  }
}

void SchoolMaker::MakeYears() {
  // There are never more years than groups, so each year gets at least one group.
  const int yearCount = std::min(spec_.Years, spec_.Groups);
  // Years 0 to 3 are ESO 1 to 4, years 4 and 5 are BACH 1 and 2, and any later years are CICLO 1,
  // 2 and so on.
  for (int y = 0; y < yearCount; ++y) {
    Year year;
    if (y < 4) {
      year.level = "ESO";
      year.course = std::to_string(y + 1);
      year.prefix = year.course;
    } else if (y < 6) {
      year.level = "BACH";
      year.course = std::to_string(y - 3);
      year.prefix = year.course + "B";
    } else {
      year.level = "CICLO";
      year.course = std::to_string(y - 5);
      year.prefix = year.course + "C";
    }
    years_.push_back(std::move(year));
  }
  for (int g = 0; g < spec_.Groups; ++g) {
    // Even spread, the earlier years taking the remainder.
    const int y = static_cast<int>(static_cast<long>(g) * yearCount / spec_.Groups);
    Year& year = years_[y];
    const int k = static_cast<int>(year.groups.size());
    std::string letters;
    // The first 26 groups of a year get A to Z; after that two letters, so position 26 gives AA
    // and 52 gives BA.
    if (k < 26) {
      letters = std::string(1, static_cast<char>('A' + k));
    } else {
      letters = {static_cast<char>('A' + k / 26 - 1), static_cast<char>('A' + k % 26)};
    }
    year.groups.push_back(g);
    groupYear_.push_back(y);
    groupAbbrev_.push_back(year.prefix + letters);
  }
}

// Splits a slot's hours into two-hour blocks and single hours.
std::string SchoolMaker::SessionPattern(int hours) {
  const int days = spec_.DaysPerWeek;
  // A single hour, or days of a single hour, leave only single sessions.
  if (hours <= 1 || spec_.HoursPerDay < 2) return std::string(hours, '1');
  // More sessions than days cannot all fall on different days: blocks then.
  int twos = 0;
  if (hours > days || random_.Chance(spec_.TwoHourBlockShare)) {
    // E.g. 5 days and 7 hours need at least 2 blocks and give "22111"; 4 hours drawn for blocks
    // give "211" or "22".
    twos = std::max(hours - days, 1 + (hours >= 4 && random_.Chance(0.5) ? 1 : 0));
    // No more blocks than hours can hold, e.g. 3 hours give at most one block.
    twos = std::min(twos, hours / 2);
  }
  return std::string(twos, '2') + std::string(hours - 2 * twos, '1');
}

bool SchoolMaker::MakeCurricula() {
  // When VAL exists it is kept out of every curriculum and serves only as REL's partner.
  const bool pairedValues = spec_.Subjects > kValues;
  // A subject's sessions on different days, two hours at most each.
  const int slotMaximum = std::min(6, std::min(2, spec_.HoursPerDay) * spec_.DaysPerWeek);
  for (std::size_t y = 0; y < years_.size(); ++y) {
    std::vector<int> core;
    std::vector<int> others;
    for (int s = 0; s < spec_.Subjects; ++s) {
      if (pairedValues && s == kValues) continue;
      const int entry = subjectEntry_[s];
      (entry >= 0 && kCatalogue[entry].core ? core : others).push_back(s);
    }
    if (!others.empty()) {
      // Each year starts its optional subjects 3 places further along, so different years pick
      // different optional subjects.
      std::rotate(others.begin(), others.begin() + (3 * y) % others.size(), others.end());
    }
    std::vector<int> order = core;
    order.insert(order.end(), others.begin(), others.end());

    std::vector<Slot>& slots = years_[y].slots;
    int remaining = spec_.HoursPerGroup;
    for (int s : order) {
      if (remaining == 0) break;
      const int entry = subjectEntry_[s];
      // Catalogue hours, or 2 for a numbered subject, capped by the hours left and by slotMaximum.
      const int hours = std::min({entry >= 0 ? kCatalogue[entry].hours : 2, remaining, slotMaximum});
      slots.push_back({s, hours, {}});
      remaining -= hours;
    }
    // Adds one hour per slot per round up to slotMaximum. E.g. 3 subjects with a maximum of 6
    // hours cannot fill 30 hours, so the step fails.
    while (remaining > 0) {
      bool grew = false;
      for (Slot& slot : slots) {
        if (remaining == 0) break;
        if (slot.hours >= slotMaximum) continue;
        ++slot.hours;
        --remaining;
        grew = true;
      }
      if (!grew) return Fail("too few subjects for the weekly hours of a group");
    }
    // Patterns are drawn only after the hours are final.
    for (Slot& slot : slots) slot.sessions = SessionPattern(slot.hours);
  }
  return true;
}

void SchoolMaker::PlanLines() {
  // One line per group and slot, all Plain; a group's lines sit together in slot order.
  slotUse_.resize(spec_.Groups);
  for (int g = 0; g < spec_.Groups; ++g) {
    const Year& year = years_[groupYear_[g]];
    slotUse_[g].assign(year.slots.size(), SlotUse::Plain);
    for (std::size_t j = 0; j < year.slots.size(); ++j) {
      PlannedLine line;
      line.subject = year.slots[j].subject;
      line.group = g;
      line.slot = static_cast<int>(j);
      line.hours = year.slots[j].hours;
      line.sessions = year.slots[j].sessions;
      lines_.push_back(std::move(line));
    }
  }
}

// The line of a group's slot (the slot's own line, order 0).
int FindSlotLine(const std::vector<PlannedLine>& lines, int group, int slot) {
  // A linear scan. Every group and slot has an order-0 line from PlanLines, so callers index with
  // the result directly.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].group == group && lines[i].slot == slot && lines[i].order == 0) return static_cast<int>(i);
  }
  return -1;
}

// Flexible connections: the groups of a year (two or three, one level each)
// take one slot as two optional subjects in turn, all levels at once.
void SchoolMaker::PlanFlexibleConnections() {
  // Both connection kinds share the 999-number limit; the spec only asks for a count.
  for (int c = 0; c < spec_.FlexibleConnections && static_cast<int>(connections_.size()) < 999; ++c) {
    bool made = false;
    // A request that finds no usable year and slot in 50 draws is dropped quietly.
    for (int attempt = 0; attempt < 50 && !made; ++attempt) {
      const int y = random_.Below(static_cast<int>(years_.size()));
      const Year& year = years_[y];
      if (year.groups.size() < 2 || year.slots.empty()) continue;
      const int j = random_.Below(static_cast<int>(year.slots.size()));
      const Slot& slot = year.slots[j];
      // Two hours are the least that can be shared between the two columns.
      if (slot.hours < 2 || !Divisible(slot.subject)) continue;
      std::vector<int> groups;
      for (int g : year.groups) {
        if (slotUse_[g][j] == SlotUse::Plain) groups.push_back(g);
      }
      // The connection needs two or three groups whose slot is still plain.
      if (groups.size() < 2) continue;
      random_.Shuffle(groups);
      groups.resize(std::min<std::size_t>(groups.size(), 3));
      // Sorting makes the levels follow the group order.
      std::sort(groups.begin(), groups.end());

      // The optional subject beside it: one the year does not take, when
      // there is one.
      std::vector<int> optional;
      for (int subject = 0; subject < spec_.Subjects; ++subject) {
        const bool taken = std::any_of(year.slots.begin(), year.slots.end(),
                                       [&](const Slot& other) { return other.subject == subject; });
        if (!taken && Divisible(subject)) optional.push_back(subject);
      }
      // With no optional subject the partner is any other subject; a school of one subject pairs
      // it with itself.
      int partner = slot.subject;
      if (!optional.empty()) {
        partner = optional[random_.Below(static_cast<int>(optional.size()))];
      } else if (spec_.Subjects > 1) {
        while (partner == slot.subject) partner = random_.Below(spec_.Subjects);
      }
      PlannedConnection connection;
      connection.number = static_cast<int>(connections_.size()) + 1;
      // The slot's own line keeps the larger half, e.g. 3 hours split 2 and 1, 4 hours split 2 and
      // 2.
      const int first = (slot.hours + 1) / 2;
      for (std::size_t level = 0; level < groups.size(); ++level) {
        const int g = groups[level];
        slotUse_[g][j] = SlotUse::Connected;
        PlannedLine& own = lines_[FindSlotLine(lines_, g, j)];
        // The copy keeps the group and slot but becomes order 1 in column 1.
        PlannedLine second = own;
        own.hours = first;
        second.hours = slot.hours - first;
        second.subject = partner;
        second.order = 1;
        second.column = 1;
        // Both halves are rewritten as single-hour sessions.
        own.sessions = std::string(own.hours, '1');
        second.sessions = std::string(second.hours, '1');
        for (PlannedLine* line : {&own, &second}) {
          line->nconflex = connection.number;
          line->level = static_cast<int>(level) + 1;
          line->connection = static_cast<int>(connections_.size());
        }
        // own's index must be taken before push_back, which may move lines_ and leave own
        // dangling.
        connection.lines.push_back(static_cast<int>(&own - lines_.data()));
        connection.lines.push_back(static_cast<int>(lines_.size()));
        lines_.push_back(std::move(second));
      }
      // Counts both halves of each level, e.g. 3 groups add 6 lines.
      summary_.FlexibleLines += static_cast<int>(connection.lines.size());
      ++summary_.FlexibleConnections;
      connections_.push_back(std::move(connection));
      made = true;
    }
  }
}

// Normal connections until their lines reach the share: a year's groups
// taught one slot at once by as many teachers, or one group split between
// two teachers (REL beside VAL, any other subject beside itself).
void SchoolMaker::PlanNormalConnections() {
  // E.g. a share of 0.1 of 300 lines gives a target of 30 connected lines; flexible second lines
  // are part of the count.
  const int target = static_cast<int>(std::lround(spec_.NormalConnectionShare * static_cast<double>(lines_.size())));
  int connected = 0;
  // The attempt limit ends the loop when too few plain, divisible slots are left to reach the
  // target.
  for (int attempt = 0; connected < target && attempt < 100 * (target + 1); ++attempt) {
    if (connections_.size() >= 999) break;
    const int y = random_.Below(static_cast<int>(years_.size()));
    const Year& year = years_[y];
    if (year.slots.empty()) continue;
    const int j = random_.Below(static_cast<int>(year.slots.size()));
    const Slot& slot = year.slots[j];
    if (!Divisible(slot.subject)) continue;
    std::vector<int> groups;
    for (int g : year.groups) {
      if (slotUse_[g][j] == SlotUse::Plain) groups.push_back(g);
    }
    if (groups.empty()) continue;
    random_.Shuffle(groups);

    PlannedConnection connection;
    connection.number = static_cast<int>(connections_.size()) + 1;
    const int index = static_cast<int>(connections_.size());
    // Across groups adds no lines: 2 or 3 groups' own lines of one slot join one connection.
    const bool acrossGroups = groups.size() >= 2 && random_.Chance(0.6);
    if (acrossGroups) {
      groups.resize(std::min<std::size_t>(groups.size(), 2 + random_.Below(2)));
      std::sort(groups.begin(), groups.end());
      for (int g : groups) connection.lines.push_back(FindSlotLine(lines_, g, j));
    } else {
      // Otherwise the first shuffled group is split: a copy of its line, order 1, runs beside it
      // with the same hours.
      const int g = groups.front();
      const int own = FindSlotLine(lines_, g, j);
      PlannedLine second = lines_[own];
      second.order = 1;
      // REL's second half becomes VAL when VAL exists; any other subject is taught beside itself.
      if (slot.subject == kReligion && spec_.Subjects > kValues) second.subject = kValues;
      connection.lines.push_back(own);
      connection.lines.push_back(static_cast<int>(lines_.size()));
      lines_.push_back(std::move(second));
      groups.resize(1);
    }
    // Only the groups actually used are marked, because the split case cut the list to one.
    for (int g : groups) slotUse_[g][j] = SlotUse::Connected;
    for (int l : connection.lines) {
      lines_[l].ncon = connection.number;
      lines_[l].connection = index;
    }
    // Counts every line in the connection, so the target can be passed by up to two lines.
    connected += static_cast<int>(connection.lines.size());
    connections_.push_back(std::move(connection));
    ++summary_.NormalConnections;
  }
  summary_.ConnectedLines = connected;
}

// "*" teachers for whole (year, slot) pairs whose lines are all plain, until
// their lines reach the share.
void SchoolMaker::PlanWildcards() {
  // Only a (year, slot) untouched by both kinds of connection can become a row.
  const int target = static_cast<int>(std::lround(spec_.WildcardTeacherShare * static_cast<double>(lines_.size())));
  std::vector<std::pair<int, int>> candidates;
  for (std::size_t y = 0; y < years_.size(); ++y) {
    // A row needs two groups or more in its year.
    if (years_[y].groups.size() < 2) continue;
    for (std::size_t j = 0; j < years_[y].slots.size(); ++j) {
      const bool plain = std::all_of(years_[y].groups.begin(), years_[y].groups.end(),
                                     [&](int g) { return slotUse_[g][j] == SlotUse::Plain; });
      if (plain) candidates.emplace_back(static_cast<int>(y), static_cast<int>(j));
    }
  }
  random_.Shuffle(candidates);
  int marked = 0;
  // Rows are whole, so the last one can pass the target by one row's lines.
  for (const auto& [y, j] : candidates) {
    if (marked >= target) break;
    // Teachers are added later by AssignTeachers.
    PlannedRow row{y, j, {}, {}};
    for (int g : years_[y].groups) {
      const int l = FindSlotLine(lines_, g, j);
      lines_[l].wildcardRow = static_cast<int>(rows_.size());
      row.lines.push_back(l);
    }
    marked += static_cast<int>(row.lines.size());
    rows_.push_back(std::move(row));
  }
}

// For teachers the rule is that every line of a connection gets a different teacher.
std::vector<int> SchoolMaker::ConnectionMates(const PlannedLine& line, int self, bool teachers) const {
  std::vector<int> taken;
  if (line.connection < 0) return taken;
  for (int l : connections_[line.connection].lines) {
    if (l == self) continue;
    const PlannedLine& mate = lines_[l];
    // Rooms: the two lines of one flexible level follow each other, so only
    // the lines taught at the same time must differ.
    if (!teachers && mate.nconflex != NoEntry && mate.column != line.column) continue;
    if (teachers && mate.teacher >= 0) taken.push_back(mate.teacher);
    // Lines with alternative rooms do not block anything, since they have no single room.
    if (!teachers && mate.rooms.size() == 1) taken.push_back(mate.rooms.front());
  }
  return taken;
}

// Pass 0 tries only teachers of the subject, and pass 1 tries anyone. The teacher with the most
// spare hours wins, ties going to the lower index, and the teacher must have at least the hours
// asked for.
int SchoolMaker::PickTeacher(int subject, int hours, const std::vector<int>& excluded) {
  int best = -1;
  int bestSpare = -1;
  for (int pass = 0; pass < 2 && best < 0; ++pass) {
    for (int t = 0; t < spec_.Teachers; ++t) {
      if (pass == 0 && teacherSubject_[t] != subject) continue;
      if (std::find(excluded.begin(), excluded.end(), t) != excluded.end()) continue;
      const int spare = teacherCapacity_[t] - teacherLoad_[t];
      if (spare >= hours && spare > bestSpare) {
        best = t;
        bestSpare = spare;
      }
    }
  }
  if (best >= 0) teacherLoad_[best] += hours;
  return best;
}

bool SchoolMaker::AssignTeachers() {
  const int week = WeekHours();
  teacherProhibited_.resize(spec_.Teachers);
  teacherCapacity_.resize(spec_.Teachers);
  teacherLoad_.assign(spec_.Teachers, 0);
  for (int t = 0; t < spec_.Teachers; ++t) {
    // E.g. a 30-hour week and a density of 0.1 give a mean of 3 and draws from 2 to 4, capped at
    // 15; with a limit of 0.9 and 3 prohibited hours, capacity is floor(27 * 0.9) = 24.
    const double mean = spec_.ProhibitionDensity * week;
    const int prohibited = std::min(week / 2, static_cast<int>(std::lround(mean * (0.5 + random_.Unit()))));
    teacherProhibited_[t] = prohibited;
    teacherCapacity_[t] = static_cast<int>(std::floor((week - prohibited) * spec_.TeacherLoadLimit));
  }

  // Each teacher's own subject, teachers shared out by the subjects' hours
  // (largest remainders).
  std::vector<long> demand(spec_.Subjects, 0);
  long total = 0;
  for (const PlannedLine& line : lines_) {
    // Demand counts every line, "*" rows and connection halves included.
    demand[line.subject] += line.hours;
    total += line.hours;
  }
  std::vector<int> share(spec_.Subjects, 0);
  std::vector<std::pair<double, int>> remainders;
  int given = 0;
  for (int s = 0; s < spec_.Subjects; ++s) {
    // A subject's exact share of teachers, by its hours.
    const double quota = total > 0 ? static_cast<double>(spec_.Teachers) * demand[s] / total : 0.0;
    share[s] = static_cast<int>(quota);
    given += share[s];
    // Negative remainders make the ascending sort put the largest first.
    remainders.emplace_back(-(quota - share[s]), s);
  }
  std::sort(remainders.begin(), remainders.end());
  // Hands the missing teachers to the largest remainders in turn. E.g. quotas of 3.4, 3.3 and 3.3
  // for 10 teachers give 3, 3, 3 plus one to the first.
  for (std::size_t i = 0; given < spec_.Teachers; i = (i + 1) % remainders.size(), ++given) {
    ++share[remainders[i].second];
  }
  teacherSubject_.clear();
  // Exactly Teachers entries, one for each teacher.
  for (int s = 0; s < spec_.Subjects; ++s) teacherSubject_.insert(teacherSubject_.end(), share[s], s);
  // Who gets which subject is not tied to the teachers' order.
  random_.Shuffle(teacherSubject_);

  // "*" rows first: two or three teachers, the year's groups shared out
  // among them; a row that finds no teachers becomes ordinary lines.
  for (PlannedRow& row : rows_) {
    const PlannedLine& first = lines_[row.lines.front()];
    const int count = static_cast<int>(row.lines.size());
    const int listed = std::min(3, count);
    std::vector<int> chosen;
    for (int k = 0; k < listed; ++k) {
      // E.g. 5 groups and 3 teachers give 2, 2 and 1 groups.
      const int groups = count / listed + (k < count % listed ? 1 : 0);
      // A teacher is charged for all of their groups' hours, and the teachers of one row must
      // differ.
      const int t = PickTeacher(first.subject, groups * first.hours, chosen);
      if (t < 0) break;
      chosen.push_back(t);
      row.teachers.push_back({.teacher = t, .groups = groups});
    }
    // Undoes the charged hours so a failed row costs nothing, and hands its lines back to ordinary
    // assignment.
    if (static_cast<int>(chosen.size()) < listed) {
      for (const ListedTeacher& listedTeacher : row.teachers) {
        teacherLoad_[listedTeacher.teacher] -= listedTeacher.groups * first.hours;
      }
      row.teachers.clear();
      for (int l : row.lines) lines_[l].wildcardRow = -1;
    }
  }
  std::erase_if(rows_, [](const PlannedRow& row) { return row.teachers.empty(); });
  // Erasing shifts the rows, so every surviving line's row index is set again.
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    for (int l : rows_[r].lines) lines_[l].wildcardRow = static_cast<int>(r);
  }

  // Connected lines next (their teachers must differ), then the longest.
  std::vector<int> order(lines_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Connected lines go first so their mates' teachers are known while capacity is ample; within
  // each group the longer lines come first.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const PlannedLine& x = lines_[a];
    const PlannedLine& y = lines_[b];
    if ((x.connection >= 0) != (y.connection >= 0)) return x.connection >= 0;
    return x.hours > y.hours;
  });
  for (int l : order) {
    PlannedLine& line = lines_[l];
    if (line.wildcardRow >= 0) continue;
    // Only the connection's teachers are excluded, and failure stops the whole school.
    line.teacher = PickTeacher(line.subject, line.hours, ConnectionMates(line, l, true));
    if (line.teacher < 0) return Fail("too few teacher hours for the lines: add teachers or raise the load limit");
  }
  summary_.WildcardLines = 0;
  for (const PlannedRow& row : rows_) summary_.WildcardLines += static_cast<int>(row.lines.size());
  summary_.TeacherSubjectRows = static_cast<int>(rows_.size());
  return true;
}

void SchoolMaker::PlanRooms() {
  std::array<long, kRoomKinds> demand{};
  for (const PlannedLine& line : lines_) {
    RoomKind kind = subjectRoom_[line.subject];
    // The second line of a split class needs a room beside the group's own.
    if (kind == RoomKind::Home && line.order == 1 && line.nconflex == NoEntry) kind = RoomKind::Seminar;
    demand[static_cast<int>(kind)] += line.hours;
  }
  const int specialistKinds =
      static_cast<int>(std::count_if(demand.begin() + 1, demand.end(), [](long d) { return d > 0; }));
  // E.g. 10 rooms and 6 groups give 6 home rooms; 5 rooms, 6 groups and 3 specialist kinds give 2;
  // too few rooms still leave one.
  const int homes = spec_.Rooms > spec_.Groups ? spec_.Groups : std::max(1, spec_.Rooms - specialistKinds);
  std::array<int, kRoomKinds> count{};
  count[0] = std::min(homes, spec_.Rooms);
  int specialists = spec_.Rooms - count[0];
  // One room for each kind in use while they last (largest demand first),
  // the rest by the demand still uncovered.
  std::vector<int> kinds;
  for (int k = 1; k < kRoomKinds; ++k) {
    if (demand[k] > 0) kinds.push_back(k);
  }
  std::stable_sort(kinds.begin(), kinds.end(), [&](int a, int b) { return demand[a] > demand[b]; });
  // The first pass gives one room to each kind in use, the most demanded first, until rooms run
  // out.
  for (int k : kinds) {
    if (specialists == 0) break;
    ++count[k];
    --specialists;
  }
  while (specialists > 0 && !kinds.empty()) {
    int neediest = kinds.front();
    for (int k : kinds) {
      // Compares demand per room by cross-multiplying, e.g. 40 hours in 1 room beat 60 hours in 2
      // because 40 * 2 > 60 * 1.
      if (demand[k] * count[neediest] > demand[neediest] * count[k]) neediest = k;
    }
    ++count[neediest];
    --specialists;
  }
  // Only when no kind is in use do leftover rooms become home rooms.
  count[0] += specialists;  // no specialist subjects at all

  // Rooms are numbered kind by kind, so home rooms take the lowest indices.
  for (int k = 0; k < kRoomKinds; ++k) {
    // A gymnasium takes two classes at once.
    const int digit = static_cast<RoomKind>(k) == RoomKind::Gymnasium ? 2 : 1;
    for (int i = 0; i < count[k]; ++i) {
      roomKind_.push_back(static_cast<RoomKind>(k));
      roomDigit_.push_back(digit);
    }
  }
  roomBlocked_.assign(spec_.Rooms, 0);
  roomLoad_.assign(spec_.Rooms, 0);
  homeRoom_.assign(spec_.Groups, -1);
  // Group g's home room is room g; groups beyond the home rooms get none.
  for (int g = 0; g < std::min(spec_.Groups, count[0]); ++g) homeRoom_[g] = g;
}

// Kinds are tried in order, and the first kind with a room that fits wins; within a kind the room
// with the most spare hours wins.
int SchoolMaker::PickRoom(const std::vector<RoomKind>& kinds, int hours, const std::vector<int>& excluded) {
  int best = -1;
  int bestSpare = -1;
  for (RoomKind kind : kinds) {
    for (int r = 0; r < spec_.Rooms; ++r) {
      if (roomKind_[r] != kind || std::find(excluded.begin(), excluded.end(), r) != excluded.end()) continue;
      const int spare = RoomHours() - roomLoad_[r];
      if (spare >= hours && spare > bestSpare) {
        best = r;
        bestSpare = spare;
      }
    }
    if (best >= 0) break;
  }
  if (best >= 0) roomLoad_[best] += hours;
  return best;
}

bool SchoolMaker::AssignRooms() {
  const auto spare = [&](int r) { return RoomHours() - roomLoad_[r]; };
  std::vector<int> order(lines_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Connected lines first, keeping the line order within each group; their mates' single rooms are
  // then excluded.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return (lines_[a].connection >= 0) > (lines_[b].connection >= 0);
  });
  for (int l : order) {
    PlannedLine& line = lines_[l];
    const std::vector<int> excluded = ConnectionMates(line, l, false);
    RoomKind kind = subjectRoom_[line.subject];
    const bool splitSecond = line.order == 1 && line.nconflex == NoEntry;
    // -1 when the group has no home room.
    const int home = homeRoom_[line.group];
    // The group's own room for its ordinary subjects, when it has room left.
    if (kind == RoomKind::Home && !splitSecond && home >= 0 &&
        std::find(excluded.begin(), excluded.end(), home) == excluded.end() && spare(home) >= line.hours) {
      // The home room is charged directly, without PickRoom.
      roomLoad_[home] += line.hours;
      line.rooms = {home};
      continue;
    }
    // The second line of a split class never shares the group's home room.
    if (splitSecond && kind == RoomKind::Home) kind = RoomKind::Seminar;

    // Alternative rooms: the rooms of the kind with room left, the one with
    // the most counted for the load.
    if (line.connection < 0 && kind != RoomKind::Home && random_.Chance(spec_.AlternativeRoomShare)) {
      // Up to five rooms of the kind that can still take the line.
      std::vector<int> rooms;
      for (int r = 0; r < spec_.Rooms && rooms.size() < 5; ++r) {
        if (roomKind_[r] == kind && spare(r) >= line.hours) rooms.push_back(r);
      }
      if (rooms.size() >= 2) {
        // Only the roomiest of the listed rooms is charged with the hours.
        const int charged =
            *std::max_element(rooms.begin(), rooms.end(), [&](int a, int b) { return spare(a) < spare(b); });
        roomLoad_[charged] += line.hours;
        line.rooms = rooms;
        continue;
      }
    }
    // Falls back to a seminar room, then to any home room.
    const int room = PickRoom({kind, RoomKind::Seminar, RoomKind::Home}, line.hours, excluded);
    if (room < 0) return Fail("too few rooms for the lines: add rooms or raise the load limit");
    line.rooms = {room};
  }
  return true;
}

void SchoolMaker::PlanTeacherGrids() {
  const int days = spec_.DaysPerWeek;
  const int hours = spec_.HoursPerDay;
  teacherGrid_.assign(spec_.Teachers, std::vector<char>(days * hours, '.'));
  teacherMaxHours_.resize(spec_.Teachers);
  for (int t = 0; t < spec_.Teachers; ++t) {
    std::vector<char>& grid = teacherGrid_[t];
    // Hours still to place, up to the planned count.
    int remaining = teacherProhibited_[t];
    int daysOff = 0;
    // Prohibitions come in runs at the start or the end of a day, now and
    // then a whole day.
    for (int guard = 0; remaining > 0 && guard < 200; ++guard) {
      // The guard bounds the draws when the free cells run out.
      const int day = random_.Below(days);
      int first = 0;
      int length = 0;
      // At most one whole day off per teacher, with chance 0.2 per draw.
      if (remaining >= hours && daysOff == 0 && random_.Chance(0.2)) {
        length = hours;
        ++daysOff;
      } else {
        // Otherwise a run of 1 to 3 hours at the start or the end of a day, e.g. 2 hours at the
        // end of a 6-hour day cover hours 4 and 5.
        length = 1 + random_.Below(std::min({3, remaining, hours}));
        first = random_.Chance(0.5) ? 0 : hours - length;
      }
      // Cells already marked are skipped and do not count.
      for (int h = first; h < first + length && remaining > 0; ++h) {
        char& cell = grid[day * hours + h];
        if (cell != '.') continue;
        cell = random_.Chance(0.25) ? 'z' : 'x';
        --remaining;
      }
    }
    // Keeps only the prohibited hours actually placed.
    teacherProhibited_[t] -= remaining;
    summary_.ProhibitedTeacherHours += teacherProhibited_[t];
    // E.g. a density of 0.05 in a 30-hour week gives 2 unwanted hours.
    const int avoided = static_cast<int>(std::lround(spec_.AvoidDensity * days * hours));
    for (int k = 0, guard = 0; k < avoided && guard < 200; ++guard) {
      char& cell = grid[random_.Below(days * hours)];
      if (cell != '.') continue;
      cell = 'p';
      ++k;
    }
    // Enough hours a day for the load on the days left, one to spare.
    int workingDays = 0;
    for (int d = 0; d < days; ++d) {
      const auto begin = grid.begin() + d * hours;
      // In char order '.' and 'p' fall below 'x' and 'z', so a day counts while it has one hour
      // that is not prohibited.
      if (std::any_of(begin, begin + hours, [](char c) { return c < 'x'; })) ++workingDays;
    }
    // The load spread over the working days, rounded up, plus one. E.g. 20 hours over 5 days give
    // 5, never fewer than the model's maximum and never more than the day's hours.
    const int daily = (teacherLoad_[t] + std::max(workingDays, 1) - 1) / std::max(workingDays, 1) + 1;
    teacherMaxHours_[t] = std::min(hours, std::max(daily, Model().Parameters.MaxTeacherHoursPerDay));
  }
}

void SchoolMaker::PlanGroupAndRoomGrids() {
  const int week = WeekHours();
  // A group with two spare hours or more may lose one hour of the week.
  groupBlockedHour_.assign(spec_.Groups, -1);
  // E.g. a 30-hour week with 28 hours per group leaves room for a blocked hour.
  if (week - spec_.HoursPerGroup >= 2) {
    for (int g = 0; g < spec_.Groups; ++g) {
      if (random_.Chance(0.4)) {
        // Always the last hour of a random day.
        groupBlockedHour_[g] = random_.Below(spec_.DaysPerWeek) * spec_.HoursPerDay + spec_.HoursPerDay - 1;
      }
    }
  }
  // A specialist room may be closed an hour or two where its load allows.
  for (int r = 0; r < spec_.Rooms; ++r) {
    if (roomKind_[r] == RoomKind::Home || !random_.Chance(0.5)) continue;
    const int blocked = 1 + random_.Below(2);
    // E.g. with 30 hours and a limit of 0.9, 2 blocked hours leave 25, so a room loaded with 26
    // hours stays open.
    if (roomLoad_[r] <= RoomHours(blocked)) roomBlocked_[r] = blocked;
  }
}

void SetHour(char (&grid)[GridCells], int hourOfWeek, char code) {
  // Each hour of the week takes two chars of the grid, and both get the code.
  const int cell = 2 * hourOfWeek;
  grid[cell] = grid[cell + 1] = code;
}

void SchoolMaker::Write() {
  TimetableModel& model = Model();
  const int days = spec_.DaysPerWeek;
  const int hours = spec_.HoursPerDay;

  for (int s = 0; s < spec_.Subjects; ++s) {
    const int entry = subjectEntry_[s];
    // Numbered subjects get weight 2.
    const int index = AddSubjectName(subjectAbbrev_[s], entry >= 0 ? kCatalogue[entry].weight : 2);
    SubjectNameRecord& name = model.SubjectNames[index];
    SetField(name.NOMBRE, subjectName_[s]);
    SetField(name.ABREV8, subjectAbbrev_[s]);
    // Colours repeat every ten subjects.
    name.COLORFONDO = kSubjectColours[s % std::size(kSubjectColours)];
    name.COLORFUENT = 0;
  }

  // Teachers' names: first name and surname, the abbreviation the initial
  // and the surname, numbered when taken.
  std::set<std::string> abbrevs;
  std::vector<std::string> teacherNames;
  for (int t = 0; t < spec_.Teachers; ++t) {
    const PersonName& surname = kSurnames[random_.Below(static_cast<int>(std::size(kSurnames)))];
    const PersonName& second = kSurnames[random_.Below(static_cast<int>(std::size(kSurnames)))];
    const char* first = kFirstNames[random_.Below(static_cast<int>(std::size(kFirstNames)))];
    // The initial and surname, cut to seven chars, e.g. "AGARCIA", or "EDOMING" for a longer
    // surname.
    const std::string stem = (std::string(1, first[0]) + surname.abbrev).substr(0, 7);
    std::string abbrev = stem;
    // A duplicate gets 2, 3 and so on, e.g. "AGARCIA2".
    for (int n = 2; abbrevs.count(abbrev); ++n) abbrev = stem + std::to_string(n);
    abbrevs.insert(abbrev);
    const int index = AddEntity(EntityTable::Teachers, abbrev);
    EntityRecord& teacher = model.Teachers[index];
    teacherNames.push_back(std::string(surname.display) + " " + second.display + ", " + first);
    SetField(teacher.NOMBRE, teacherNames.back());
    // The department is the name of the teacher's own subject.
    SetField(teacher.DEPART, subjectName_[teacherSubject_[t]]);
    teacher.MAXHDIA = teacherMaxHours_[t];
    // Keeps the daily minimum no higher than the maximum.
    teacher.MINHDIA = std::min(teacher.MAXHDIA, model.Parameters.MinTeacherHoursPerDay);
    for (int h = 0; h < days * hours; ++h) {
      // Free cells stay untouched in the record's grid.
      if (teacherGrid_[t][h] != '.') SetHour(teacher.CUAD, h, teacherGrid_[t][h]);
    }
  }

  for (int g = 0; g < spec_.Groups; ++g) {
    const Year& year = years_[groupYear_[g]];
    const int index = AddGroup(groupAbbrev_[g], year.level, year.course);
    EntityRecord& group = model.Groups[index];
    // The letters after the year's prefix, e.g. "B" of "2BB".
    const std::string letters = groupAbbrev_[g].substr(year.prefix.size());
    SetField(group.GRUPO, letters.substr(0, 1));
    SetField(group.DESCRIP, year.course + "\xBA " + year.level + " " + letters);
    group.MAXALUM = 30;
    if (groupBlockedHour_[g] >= 0) SetHour(group.CUAD, groupBlockedHour_[g], 'z');
  }
  // The tutor is the teacher of the group's tutoring hour.
  for (const PlannedLine& line : lines_) {
    // Lines taught by a "*" row have no teacher and set no tutor; if a group has more than one
    // such line, the last one written wins.
    if (line.subject == kTutoring && subjectEntry_[line.subject] >= 0 && line.teacher >= 0) {
      SetField(model.Groups[line.group].TUTOR, teacherNames[line.teacher]);
    }
  }

  std::array<int, kRoomKinds> numbers{};
  for (int r = 0; r < spec_.Rooms; ++r) {
    const int kind = static_cast<int>(roomKind_[r]);
    // Rooms are numbered from 1 within each kind.
    const int number = ++numbers[kind];
    char abbrev[16];
    char name[96];
    if (roomKind_[r] == RoomKind::Home) {
      // Home rooms become A01, A02 and so on; other kinds join the kind's abbreviation and number,
      // e.g. LAB1.
      std::snprintf(abbrev, sizeof abbrev, "A%02d", number);
      std::snprintf(name, sizeof name, "%s %02d", kRoomKindTexts[kind].name, number);
    } else {
      std::snprintf(abbrev, sizeof abbrev, "%s%d", kRoomKindTexts[kind].abbrev, number);
      std::snprintf(name, sizeof name, "%s %d", kRoomKindTexts[kind].name, number);
    }
    const int index = AddEntity(EntityTable::Rooms, abbrev);
    EntityRecord& room = model.Rooms[index];
    SetField(room.NOMBRE, name);
    // E.g. a gymnasium holds 60 * 2 = 120 students.
    room.MAXALUM = kRoomKindTexts[kind].students * roomDigit_[r];
    // The digit fills the whole grid before any "z" hour is written over it.
    if (roomDigit_[r] > 1) std::memset(room.CUAD, '0' + roomDigit_[r], GridCells);
    for (int k = 0; k < roomBlocked_[r]; ++k) {
      // The last hours of the week's days, from the last day back.
      SetHour(room.CUAD, (days - 1 - k % days) * hours + hours - 1 - k / days, 'z');
    }
  }

  // Lines in the order the data window would list them: group by group,
  // slot by slot.
  std::vector<int> order(lines_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const PlannedLine& x = lines_[a];
    const PlannedLine& y = lines_[b];
    // The order of planning is lost here: flexible and split second lines follow their slot's own
    // line.
    return std::tie(x.group, x.slot, x.order) < std::tie(y.group, y.slot, y.order);
  });
  for (int l : order) {
    const PlannedLine& line = lines_[l];
    const std::string hoursText = std::to_string(line.hours);
    const bool connected = line.ncon != NoEntry || line.nconflex != NoEntry;
    LineSpec spec{.subject = subjectAbbrev_[line.subject],
                  .group = groupAbbrev_[line.group],
                  .teacher = line.wildcardRow >= 0 ? std::string_view("*")
                                                   : FieldText(model.Teachers[line.teacher].ABREV),
                  .room = FieldText(model.Rooms[line.rooms.front()].ABREV),
                  .hours = hoursText,
                  .sessions = line.sessions,
                  .connected = connected ? std::string_view(line.sessions) : std::string_view(),
                  .ncon = line.ncon,
                  .nconflex = line.nconflex,
                  .level = line.level};
    for (std::size_t k = 1; k < line.rooms.size(); ++k) {
      // Alternatives follow the first room in their planned order.
      spec.otherRooms[k - 1] = FieldText(model.Rooms[line.rooms[k]].ABREV);
    }
    const int index = AddLine(spec);
    SubjectLineRecord& record = model.SubjectLines[index];
    record.TIPO = ' ';
    record.NALUM = static_cast<int16_t>(line.order == 1 && line.nconflex == NoEntry ? 15 : 25);
    summary_.SessionUnits += line.hours;
  }
  summary_.Lines = static_cast<int>(lines_.size());

  for (const PlannedRow& row : rows_) {
    const Year& year = years_[row.year];
    // Each surviving row becomes one teacher-subject record for its year's level and course.
    AddTeacherSubject(year.slots[row.slot].subject, year.level, year.course, row.teachers);
  }
}

SyntheticSchoolSummary SchoolMaker::Make() {
  TimetableModel& model = Model();
  // Allocation happens only once; later runs reuse the model.
  if (!model.Allocated() && model.AllocateModel() != 1) {
    summary_.Error = "the model could not be allocated";
    return summary_;
  }
  // Reset before the spec check, so a refused spec leaves an empty model.
  model.ResetModel();
  model.ClearSolution(1);
  if (!CheckSpec()) return summary_;

  GeneralParameters& parameters = model.Parameters;
  parameters = GeneralParameters{};
  parameters.DaysPerWeek = spec_.DaysPerWeek;
  parameters.HoursPerDay = spec_.HoursPerDay;
  // E.g. 6 hours a day give a maximum of 5 and a minimum of 2; a single hour a day gives 1 and 1.
  parameters.MaxTeacherHoursPerDay = std::max(1, spec_.HoursPerDay - 1);
  parameters.MinTeacherHoursPerDay = std::min(2, parameters.MaxTeacherHoursPerDay);
  int cuts = 0;
  for (int32_t cut : spec_.Cuts) {
    // Cuts of 0 are dropped and the others keep their order.
    if (cut > 0) parameters.Cuts[cuts++] = cut;
  }
  // Must follow the day parameters it reads.
  model.UpdateDayBands();

  // Each step reads what the steps before it filled, so this order must hold.
  MakeSubjects();
  MakeYears();
  if (!MakeCurricula()) return summary_;
  PlanLines();
  PlanFlexibleConnections();
  PlanNormalConnections();
  PlanWildcards();
  if (!AssignTeachers()) return summary_;
  PlanRooms();
  if (!AssignRooms()) return summary_;
  PlanTeacherGrids();
  PlanGroupAndRoomGrids();
  Write();
  // Marks the model as loaded, unmodified and unsolved.
  model.DataLoaded = true;
  model.KeysPending = true;
  model.SolutionPresent = false;
  model.DataModified = false;
  return summary_;
}

}  // namespace

// Each name here is one that SyntheticPreset accepts.
std::vector<std::string_view> SyntheticPresetNames() { return {"small", "secondary", "large", "tight"}; }

std::optional<SyntheticSchoolSpec> SyntheticPreset(std::string_view name) {
  // Fields a preset does not set keep the spec's defaults.
  SyntheticSchoolSpec spec;
  if (name == "small") {
    spec.HoursPerDay = 6;
    spec.Cuts = {3};
    spec.Years = 2;
    spec.Groups = 6;
    spec.Teachers = 14;
    spec.Rooms = 10;
    spec.Subjects = 16;
    spec.HoursPerGroup = 25;
    spec.FlexibleConnections = 1;
    spec.WildcardTeacherShare = 0.1;
    return spec;
  }
  if (name == "secondary") {
    spec.Cuts = {3};
    return spec;
  }
  if (name == "large") {
    spec.Cuts = {3};
    spec.Groups = 60;
    spec.Teachers = 120;
    spec.Rooms = 80;
    spec.Subjects = 26;
    spec.FlexibleConnections = 6;
    return spec;
  }
  if (name == "tight") {
    // Every hour of the week taught, teachers close to their limit.
    spec.HoursPerDay = 6;
    spec.Cuts = {3};
    spec.Teachers = 40;
    spec.Rooms = 34;
    spec.HoursPerGroup = 30;
    spec.TeacherLoadLimit = 0.95;
    spec.RoomLoadLimit = 1.0;
    return spec;
  }
  // Unknown names give no spec.
  return std::nullopt;
}

SyntheticSchoolSummary GenerateSyntheticSchool(const SyntheticSchoolSpec& spec) {
  SchoolMaker maker(spec);
  SyntheticSchoolSummary summary = maker.Make();
  // A failed step may leave a partly written model, so it is reset.
  if (!summary.Error.empty()) {
    Model().ResetModel();
    Model().ClearSolution(1);
  }
  return summary;
}
