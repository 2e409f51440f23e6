/*
 * Reads a legacy solution file (a version from "4" to the current one) and, when one stands beside
 * it, its companion file of free texts into a model whose data set is already loaded.
 * ReadSolutionFile bounds each read by judging the file's text header, then LoadLegacySolution
 * parses both files into images of views and checks them whole before the model changes. It then
 * resolves the keys, empties the solution while keeping the lines' derived records, and turns each
 * old session record into a SessionRecord through SplitSession and ConvertSession. Every placed
 * session is then entered into the group, teacher and room grids. The record layouts and sizes are
 * chosen by the version character of the tag.
 */
#include "storage/legacy_solution_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/key_resolution.h"
#include "engine/preparation/session_regeneration.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/byte_stream.h"
#include "storage/data_set_file.h"
#include "storage/file_messages.h"
#include "storage/legacy_data_set.h"
#include "storage/text_header.h"

// Set to the path given to ReadSolutionFile before anything is read, so it holds that path even
// when the read fails.
std::string SolutionFilePath;

namespace {

using storage::ConnectionNumber;
using storage::SArchivNoCabe;
using storage::SArchivNoComp;
using storage::SImposibleAbrir;
using storage::ShowStop;

// Shown by CheckSolutionFileName when the stems of the two names differ.
const MessageKey SIgualNombre("SIgualNombre",
                              "El nombre del fichero 'soluci\xF3n', debe ser el mismo que el del fichero 'datos'.");
// Shown by CheckSolutionFileName when the extension is empty or does not begin with R or r.
const MessageKey SPriLetraR("SPriLetraR", "La primera letra de la extensi\xF3n debe ser 'R'");

// The oldest version of a solution file.
constexpr char kOldestSolutionVersion = '4';
// The version character follows the tag prefix; it is the newest version SolutionVersion accepts.
constexpr char kCurrentVersion = CurrentDataFileTag[storage::TagPrefixLength];
// The comment block after the sessions, copied whole into SolutionComment.
constexpr std::size_t kCommentSize = 1200;
// The text header of a file is judged within its first bytes.
constexpr std::uint64_t kHeaderReadSize = 64 * 1024;

// The nine abbreviations a session record may carry, in the order of the
// layouts that carry them all.
enum Abbreviation {
  kSubject,
  kGroup,
  kTeacher,
  kChosenTeacher,
  kRoom,
  kChosenRoom,
  // The layouts up to "C" end before this entry, so the three overrides stay empty there.
  kGroupOverride,
  kTeacherOverride,
  kRoomOverride,
  kAbbreviations
};

// For example, "5" gives 33: five 5-character texts, a 2-byte ring link, flags, an hour, a length,
// 2-byte NALUM and the type. "D" gives 68, which is nine 5-character texts plus the fields and the
// five skipped bytes traced in SplitSession.
std::size_t SessionRecordSize(char version) {
  if (version <= '8') return 33;
  if (version == '9') return 34;
  if (version == 'A') return 39;
  if (version <= 'C') return 48;
  if (version == 'D') return 68;
  if (version == 'O') return 122;
  return 132;
}

// "8" holds a 1-byte cell and "A" a 2-byte cell, each before three 11-character abbreviations; the
// other versions hold a 2-byte cell and three 5-character abbreviations.
std::size_t FreeTextRecordSize(char version) {
  if (version <= '8') return 164;
  if (version == 'A') return 165;
  return 148;
}

// memcpy reads the two bytes at any offset, odd ones too, in host byte order.
int16_t ShortAt(std::string_view record, std::size_t at) {
  int16_t value;
  std::memcpy(&value, record.data() + at, sizeof value);
  return value;
}

uint8_t ByteAt(std::string_view record, std::size_t at) { return static_cast<uint8_t>(record[at]); }

// A text field up to its first NUL, without the blanks at its right.
std::string TextAt(std::string_view record, std::size_t at, std::size_t size) {
  std::string_view field = record.substr(at, size);
  field = field.substr(0, std::min(field.find('\0'), field.size()));
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return std::string(field);
}

// The session a layout leaves where it carries no field: the empty session.
SessionRecord EmptySession() {
  SessionRecord s;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.Line = s.SubjectName = s.Group = s.Teacher = NoEntry;
  s.ChosenTeacher = s.SavedTeacher = s.Room = s.ChosenRoom = s.SavedRoom = NoEntry;
  s.GroupOverride = s.TeacherOverride = s.RoomOverride = NoEntry;
  s.Connection = s.FlexibleConnection = s.ConnectionLevel = s.BlockLink = NoEntry;
  s.LayoutRow = NoByte;
  s.LayoutColumn = NoByte;
  s.BlockPosition = 0;
  s.BlockCount = 1;
  return s;
}

// The fields of one old session record.
struct OldSession {
  std::array<std::string, kAbbreviations> Abbrevs;
  int16_t NextInRing = 0;
  uint8_t Flags = 0;
  int32_t PlacedCell = NotPlaced;
  int8_t Length = 0;
  int16_t Nalum = 0;
  char Type = 0;
  int16_t Connection = NoEntry;
  int16_t ConnectionOffset = 0;
  int16_t BlockPosition = 0;
  int16_t BlockCount = 1;
  int16_t BlockLink = NoEntry;
  int16_t ConnectionLevel = NoEntry;
  int16_t FlexibleConnection = NoEntry;
  uint8_t SplitPart = 0;
  uint8_t LayoutRow = NoByte;
  uint8_t LayoutColumn = NoByte;
  bool FlexibleMark = false;
};

OldSession SplitSession(char version, std::string_view r) {
  OldSession old;
  if (version >= 'E' && version != 'O') {
    // One fixed record.
    for (int k = 0; k < kAbbreviations; ++k) old.Abbrevs[k] = TextAt(r, 11 * std::size_t(k), 11);
    old.NextInRing = ShortAt(r, 100);
    old.Flags = ByteAt(r, 102);
    // PlacedCell is read from 16 bits here, so a negative stored value gives a negative cell,
    // which EnterSession treats as unplaced.
    old.PlacedCell = ShortAt(r, 104);
    old.Length = static_cast<int8_t>(ByteAt(r, 106));
    old.Nalum = ShortAt(r, 108);
    old.Type = r[110];
    old.Connection = ShortAt(r, 112);
    old.ConnectionOffset = ShortAt(r, 114);
    old.BlockPosition = ShortAt(r, 116);
    old.BlockCount = ShortAt(r, 118);
    old.BlockLink = ShortAt(r, 120);
    old.ConnectionLevel = ShortAt(r, 124);
    old.FlexibleConnection = ShortAt(r, 126);
    old.SplitPart = ByteAt(r, 128);
    old.LayoutRow = ByteAt(r, 129);
    old.LayoutColumn = ByteAt(r, 130);
    return old;
  }
  // The fields follow one another.
  std::size_t at = 0;
  const auto text = [&](Abbreviation which, std::size_t size) {
    old.Abbrevs[which] = TextAt(r, at, size);
    at += size;
  };
  const auto number = [&]() {
    const int16_t value = ShortAt(r, at);
    at += 2;
    return value;
  };
  const auto byte = [&]() { return ByteAt(r, at++); };
  if (version <= 'A') {
    text(kSubject, 5);
    text(kGroup, 5);
    text(kTeacher, 5);
    // Only "A" carries the chosen teacher; older layouts leave it empty.
    if (version == 'A') text(kChosenTeacher, 5);
    text(kRoom, 5);
    text(kChosenRoom, 5);
    old.NextInRing = number();
    old.Flags = byte();
    // For example, hour 3 gives cell 6 and a stored length of 2 gives 4 half-hour cells; an hour
    // of NoByte means unplaced.
    if (version <= '8') {
      // Hour cells and lengths in hours.
      const uint8_t hour = byte();
      old.PlacedCell = hour == NoByte ? NotPlaced : 2 * hour;
      old.Length = static_cast<int8_t>(2 * byte());
    } else {
      old.PlacedCell = number();
      old.Length = static_cast<int8_t>(byte());
    }
    old.Nalum = number();
    old.Type = static_cast<char>(byte());
    return old;
  }
  // "B" to "D" store 5-character texts and "O" 11-character ones.
  const std::size_t size = version == 'O' ? 11 : 5;
  const int abbreviations = version <= 'C' ? kGroupOverride : kAbbreviations;
  for (int k = 0; k < abbreviations; ++k) text(static_cast<Abbreviation>(k), size);
  const bool fromD = version >= 'D';
  // From "D" on, single bytes before several fields are skipped without being read.
  if (fromD) ++at;
  old.NextInRing = number();
  ++at;
  old.Flags = byte();
  old.PlacedCell = number();
  old.Length = static_cast<int8_t>(byte());
  old.Nalum = number();
  if (fromD) ++at;
  old.Type = static_cast<char>(byte());
  if (fromD) ++at;
  old.Connection = number();
  old.BlockPosition = number();
  old.BlockLink = number();
  if (fromD) {
    ++at;
    // Only "D" reads this mark; ConvertSession then moves the connection to the flexible one.
    old.FlexibleMark = byte() == 'F';
    old.ConnectionLevel = number();
  }
  return old;
}

// An empty abbreviation gives NoEntry without a search.
int32_t Lookup(EntityTable table, const std::string& abbrev) {
  return abbrev.empty() ? NoEntry : FindEntityByAbbrev(table, abbrev, -1);
}

void ConvertSession(SessionRecord& s, char version, OldSession old) {
  s = EmptySession();
  if (version < 'B') {
    // Only the six abbreviations these layouts carry are converted; the overrides are empty.
    for (int k = kSubject; k <= kChosenRoom; ++k) old.Abbrevs[k] = platform::Cp850ToCp1252(old.Abbrevs[k]);
  }
  // Out-of-range numbers (0 in these files) become NoEntry before the line is matched.
  const int16_t connection = ConnectionNumber(old.Connection);
  // Below "B" the record holds no connection, so the line is found by its names alone, and its
  // connection is taken from the line further down.
  s.Line = version < 'B' ? FindSubjectLineByNames(old.Abbrevs[kSubject], old.Abbrevs[kGroup], old.Abbrevs[kTeacher])
                         : FindSubjectLine(old.Abbrevs[kSubject], old.Abbrevs[kGroup], old.Abbrevs[kTeacher], connection);
  s.SubjectName = old.Abbrevs[kSubject].empty() ? NoEntry : FindSubjectNameByAbbrev(old.Abbrevs[kSubject], -1);
  s.Group = Lookup(EntityTable::Groups, old.Abbrevs[kGroup]);
  s.GroupOverride = Lookup(EntityTable::Groups, old.Abbrevs[kGroupOverride]);
  s.Teacher = Lookup(EntityTable::Teachers, old.Abbrevs[kTeacher]);
  s.TeacherOverride = Lookup(EntityTable::Teachers, old.Abbrevs[kTeacherOverride]);
  // The saved teacher and room start equal to the chosen ones.
  s.ChosenTeacher = s.SavedTeacher = Lookup(EntityTable::Teachers, old.Abbrevs[kChosenTeacher]);
  s.Room = Lookup(EntityTable::Rooms, old.Abbrevs[kRoom]);
  s.RoomOverride = Lookup(EntityTable::Rooms, old.Abbrevs[kRoomOverride]);
  s.ChosenRoom = s.SavedRoom = Lookup(EntityTable::Rooms, old.Abbrevs[kChosenRoom]);

  s.NextInRing = old.NextInRing;
  s.PlacedCell = old.PlacedCell;
  s.NALUM = old.Nalum;
  s.SessionFlags = old.Flags;
  s.Length = old.Length;
  s.Type = old.Type;
  s.SplitPart = old.SplitPart;
  s.LayoutRow = old.LayoutRow;
  s.LayoutColumn = old.LayoutColumn;
  s.Connection = connection;
  s.ConnectionOffset = old.ConnectionOffset;
  s.BlockPosition = old.BlockPosition;
  s.BlockCount = old.BlockCount;
  s.BlockLink = old.BlockLink;
  s.ConnectionLevel = old.ConnectionLevel;
  s.FlexibleConnection = ConnectionNumber(old.FlexibleConnection);
  if (version < 'B') {
    const SubjectLineRecord* line = Model().GetSubjectLine(s.Line);
    s.Connection = line ? ConnectionNumber(line->NCON) : static_cast<int16_t>(NoEntry);
  }
  // For example, a "D" record with connection 12 and mark 'F' ends with FlexibleConnection 12 and
  // no Connection.
  if (version == 'D' && old.FlexibleMark) {
    s.FlexibleConnection = s.Connection;
    s.Connection = NoEntry;
  }
}

// The parts of a legacy solution file, checked whole before any of it
// reaches the model.
struct SolutionImage {
  std::string_view Tag;
  char Version = 0;
  // -1 is a solution with no sessions.
  int32_t LastSessionIndex = -1;
  std::vector<std::string_view> Sessions;
  std::string_view Comment;
};

struct CompanionImage {
  std::string_view Tag;
  char Version = 0;
  std::vector<std::string_view> Texts;
};

// Any version outside "4" to the current one gives 0, which every caller treats as an incompatible
// file.
char SolutionVersion(std::string_view tag) {
  const char version = storage::TagVersion(tag);
  return version >= kOldestSolutionVersion && version <= kCurrentVersion ? version : 0;
}

LegacySolutionResult ParseSolution(std::string_view bytes, SolutionImage& image) {
  storage::TextHeaderReader header(bytes);
  if (!header.Tag(image.Tag) || (image.Version = SolutionVersion(image.Tag)) == 0) {
    return LegacySolutionResult::Incompatible;
  }
  if (!header.Number(image.LastSessionIndex)) return LegacySolutionResult::Incompatible;
  // A header over the session table's capacity is reported as too large rather than incompatible,
  // which selects the message ReadSolutionFile shows.
  if (image.LastSessionIndex >= SessionCapacity) return LegacySolutionResult::TooLarge;
  if (image.LastSessionIndex < -1) return LegacySolutionResult::Incompatible;
  storage::ByteReader in(bytes);
  in.Skip(header.End());
  const int count = image.LastSessionIndex + 1;
  const std::size_t size = SessionRecordSize(image.Version);
  // Dividing the remaining bytes avoids overflowing count times size.
  if (std::size_t(count) > in.Remaining() / size) return LegacySolutionResult::Incompatible;
  image.Sessions.resize(std::size_t(count));
  for (std::string_view& record : image.Sessions) {
    if (!in.Take(size, record)) return LegacySolutionResult::Incompatible;
  }
  // The comment block must be there in full even when there are no sessions.
  if (!in.Take(kCommentSize, image.Comment)) return LegacySolutionResult::Incompatible;

  // Every session belongs to exactly one ring: the links, over the sessions
  // of the file, are a permutation, so every walk comes back.
  std::vector<uint8_t> linked(std::size_t(count), 0);
  for (std::string_view record : image.Sessions) {
    const int next = SplitSession(image.Version, record).NextInRing;
    // count links that are all in range and never repeat hit every index once. For example, with 3
    // sessions, links 1, 2, 0 pass, while links 1, 1, 0 fail at the second record.
    if (next < 0 || next >= count || linked[std::size_t(next)]++) return LegacySolutionResult::Incompatible;
  }
  return LegacySolutionResult::Loaded;
}

LegacySolutionResult ParseCompanion(std::string_view bytes, CompanionImage& image) {
  storage::TextHeaderReader header(bytes);
  int32_t count = 0;
  if (!header.Tag(image.Tag) || (image.Version = SolutionVersion(image.Tag)) == 0 || !header.Number(count) ||
      count < 0) {
    return LegacySolutionResult::Incompatible;
  }
  storage::ByteReader in(bytes);
  in.Skip(header.End());
  const std::size_t size = FreeTextRecordSize(image.Version);
  // Records past the table's capacity are not read, so only the first FreeTextCapacity records
  // must be present.
  count = std::min(count, FreeTextCapacity);
  if (std::size_t(count) > in.Remaining() / size) return LegacySolutionResult::Incompatible;
  image.Texts.resize(std::size_t(count));
  for (std::string_view& record : image.Texts) {
    if (!in.Take(size, record)) return LegacySolutionResult::Incompatible;
  }
  return LegacySolutionResult::Loaded;
}

// The text lines are copied raw after the three abbreviations, and the last byte of each line is
// set to NUL so that every line ends inside its field.
void ConvertFreeText(FreeTextRecord& text, char version, std::string_view r) {
  std::memset(static_cast<void*>(&text), 0, sizeof text);
  std::size_t at = 0;
  std::size_t abbrevSize = 11;
  if (version <= '8') {
    const uint8_t cell = ByteAt(r, 0);
    // A cell of NoByte in the 1-byte layout becomes FreeCell.
    text.Cell = cell == NoByte ? static_cast<int16_t>(FreeCell) : cell;
    at = 1;
  } else {
    text.Cell = ShortAt(r, 0);
    at = 2;
    if (version != 'A') abbrevSize = 5;
  }
  text.TeacherId = Lookup(EntityTable::Teachers, TextAt(r, at, abbrevSize));
  text.GroupId = Lookup(EntityTable::Groups, TextAt(r, at + abbrevSize, abbrevSize));
  text.RoomId = Lookup(EntityTable::Rooms, TextAt(r, at + 2 * abbrevSize, abbrevSize));
  std::memcpy(text.TextLines, r.data() + at + 3 * abbrevSize, sizeof text.TextLines);
  for (char(&line)[26] : text.TextLines) {
    line[sizeof line - 1] = 0;
    if (version < 'B') OemToAnsiText(line);
  }
}

// Enters a placed session into the grids of its group, teacher and room:
// its units on its day; in the room the first free layer within the
// capacity of the cells (a layer held by another member of its ring is not
// shared). A session that finds none loses its placement with its whole
// ring.
void EnterSession(int i) {
  TimetableModel& model = Model();
  SessionRecord& s = model.Sessions[i];
  const GeneralParameters& p = model.Parameters;
  // The week in half-hour cells; for example, 5 days of 6 hours give 60.
  const int weekCells = p.DaysPerWeek * p.HoursPerDay * 2;
  // A session whose line the data set no longer has is a placeholder, which
  // no ring operation places or takes out: it holds no cell.
  if (s.PlacedCell < 0 || s.PlacedCell >= weekCells || !IsRealSession(s)) {
    s.PlacedCell = NotPlaced;
    return;
  }
  // An override below ToBeChosen wins; otherwise the session's own value does; an own value of
  // ToBeChosen falls back to the chosen one. Anything else gives -1, which enters no grid.
  const auto effective = [](int32_t override, int32_t own, int32_t chosen) {
    if (override < ToBeChosen) return override;
    if (own < ToBeChosen) return own;
    if (own == ToBeChosen && chosen < ToBeChosen) return chosen;
    return int32_t(-1);
  };
  const int group = effective(s.GroupOverride, s.Group, NoEntry);
  const int teacher = effective(s.TeacherOverride, s.Teacher, s.ChosenTeacher);
  const int room = effective(s.RoomOverride, s.Room, s.ChosenRoom);
  const int dayCells = 2 * p.HoursPerDay;
  // The end of the placed cell's day: with 6 hours a day has 12 cells, so cell 15 is on day 1 and
  // dayEnd is 24. A long session therefore never spills into the next day.
  const int dayEnd = (s.PlacedCell / dayCells + 1) * dayCells;
  const int layers =
      room >= 0 ? RoomCapacityOverRun(ConstCellGridRef(model.Rooms[room].CUAD), s.PlacedCell, s.Length) : 0;
  for (int c = s.PlacedCell; c < s.PlacedCell + s.Length && c < dayEnd; ++c) {
    if (group >= 0) model.Occupancy(EntityTable::Groups, group)[c] = i;
    if (teacher >= 0) model.Occupancy(EntityTable::Teachers, teacher)[c] = i;
    if (room < 0) continue;
    int32_t* occupancy = model.Occupancy(EntityTable::Rooms, room);
    int layer = 0;
    while (layer < layers && occupancy[layer * GridCells + c] != FreeCell) ++layer;
    if (layer == layers) {
      RemoveRing(i);
      return;
    }
    occupancy[layer * GridCells + c] = i;
  }
}

// The buffer is cleared first so that a shorter tag leaves no bytes of an earlier one. The
// companion's tag, set after the solution's, is the one that stays.
void SetTag(std::string_view tag) {
  DataFileTag.fill(0);
  tag.copy(DataFileTag.data(), tag.size());
  DataFileVersion() = storage::TagVersion(tag);
}

// The name of a path without its folder, split at the last point.
void SplitName(const std::string& path, std::string& stem, std::string& extension) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  stem = dot == std::string::npos ? name : name.substr(0, dot);
  extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// When either name cannot be converted to Windows-1252, the names must match byte for byte.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  std::string a1252, b1252;
  if (platform::Utf8ToCp1252(a, a1252) && platform::Utf8ToCp1252(b, b1252)) {
    return platform::EqualsNoCaseCp1252(a1252, b1252);
  }
  return a == b;
}

}  // namespace

// True only when a data set is loaded from a version from "2" to NewestLegacyVersion, whose
// timetable lives in a solution file.
bool DataSetHasLegacySolution() {
  const char version = DataFileVersion();
  return Model().DataLoaded && version >= '2' && version <= storage::NewestLegacyVersion;
}

// The first character of the extension becomes 't' if it was 'r' and 'T' otherwise. For example,
// "x.rsl" gives "x.tsl", and "x.RSL" gives "x.TSL". A dot inside a folder name, or a name ending
// in a dot, leaves the path unchanged.
std::string CompanionPath(const std::string& solutionPath) {
  std::string path = solutionPath;
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot + 1 < path.size()) {
    path[dot + 1] = path[dot + 1] == 'r' ? 't' : 'T';
  }
  return platform::ResolvePath(path);
}

// Returns 1 when the names fit and 0 after showing a stop message.
int CheckSolutionFileName(const std::string& solutionPath, const std::string& dataFilePath) {
  std::string stem, extension, dataStem, dataExtension;
  SplitName(solutionPath, stem, extension);
  SplitName(dataFilePath, dataStem, dataExtension);
  if (!SameNameIgnoringCase(stem, dataStem)) {
    ShowStop(SIgualNombre);
    return 0;
  }
  if (extension.empty() || storage::UpperAscii(extension[0]) != 'R') {
    ShowStop(SPriLetraR);
    return 0;
  }
  return 1;
}

void ReadSolutionSession(SessionRecord& session, char version, std::string_view record) {
  ConvertSession(session, version, SplitSession(version, record));
}

// Both files are parsed and checked before the model changes; a refused file returns here with the
// model untouched.
LegacySolutionResult LoadLegacySolution(std::string_view solution, std::optional<std::string_view> companion) {
  SolutionImage image;
  if (const LegacySolutionResult parsed = ParseSolution(solution, image); parsed != LegacySolutionResult::Loaded) {
    return parsed;
  }
  CompanionImage texts;
  if (companion) {
    if (const LegacySolutionResult parsed = ParseCompanion(*companion, texts); parsed != LegacySolutionResult::Loaded) {
      return parsed;
    }
  }

  // The lines' indices and derived records must match the data set before
  // the sessions are matched to its lines; a refusal of the keys leaves the
  // timetable as it was. Then the solution is emptied, which would clear
  // the derived records again.
  TimetableModel& model = Model();
  model.KeysPending = true;
  if (!ResolveKeys()) return LegacySolutionResult::KeysFailed;
  // If the copy cannot be made, the function returns before the solution is cleared.
  std::vector<SubjectLineDerivedRecord> derived;
  try {
    derived = model.SubjectLineDerived;
  } catch (const std::bad_alloc&) {
    return LegacySolutionResult::TooLarge;
  }
  model.ClearSolution(1);
  model.SubjectLineDerived.swap(derived);

  SetTag(image.Tag);
  const int count = image.LastSessionIndex + 1;
  // All records are converted before any is entered, so a ring that EnterSession removes already
  // has every member's links.
  for (int i = 0; i < count; ++i) ReadSolutionSession(model.Sessions[i], image.Version, image.Sessions[i]);
  model.LastSessionIndex = image.LastSessionIndex;
  int shown = -1;
  for (int i = 0; i < count; ++i) {
    // A single half-hour cell is possible only in half-hour mode, so one session of length 1
    // switches the mode on.
    if (static_cast<uint8_t>(model.Sessions[i].Length) == 1) model.Parameters.HalfHourMode = 1;
    // The progress is shown at even percentages, each once. For example, with 300 sessions, i = 3
    // (1%) is skipped and i = 6 (2%) is shown.
    const int percent = int(int64_t(i) * 100 / count);
    if (percent % 2 == 0 && percent != shown) {
      platform::UI().SetProgress(percent);
      shown = percent;
    }
    EnterSession(i);
  }
  // The "*" teachers are counted over the placements that stand, once a
  // ring that found no room has taken its earlier members out.
  RecountWildcardTeachers();
  std::memcpy(model.SolutionComment.data(), image.Comment.data(), kCommentSize);
  // The last byte is set to NUL so that the comment ends inside its field.
  model.SolutionComment.back() = 0;
  if (image.Version < 'B') OemToAnsiText(model.SolutionComment);

  model.FreeTextCount = 0;
  if (companion) {
    SetTag(texts.Tag);
    // ParseCompanion has already capped the count at the table's capacity.
    model.FreeTextCount = static_cast<int32_t>(texts.Texts.size());
    for (std::size_t t = 0; t < texts.Texts.size(); ++t) ConvertFreeText(model.FreeTexts[t], texts.Version, texts.Texts[t]);
  }

  model.SolutionPresent = true;
  model.SessionsReorganised = false;
  model.DataModified = false;
  // The keys stay pending for the next preparation, as ResolveKeys ran before the sessions were
  // read.
  model.KeysPending = true;
  platform::UI().SetProgress(0);
  return LegacySolutionResult::Loaded;
}

// Returns 1 when the solution is loaded and 0 after a failure.
int ReadSolutionFile(const std::string& path) {
  SolutionFilePath = path;
  // Each file is judged by its header before its body is read: the
  // solution file holds no more than its sessions and comment; of the
  // companion only the texts the table takes are read.
  LegacySolutionResult judged = LegacySolutionResult::Incompatible;
  // Both limits are the exact size the header announces: the header, the sessions and the comment.
  // A header over capacity records TooLarge so that the right message is shown.
  const auto judgeSolution = [&](std::string_view start) -> std::optional<platform::FileLimits> {
    SolutionImage image;
    storage::TextHeaderReader header(start);
    if (!header.Tag(image.Tag) || (image.Version = SolutionVersion(image.Tag)) == 0 ||
        !header.Number(image.LastSessionIndex) || image.LastSessionIndex < -1) {
      return std::nullopt;
    }
    if (image.LastSessionIndex >= SessionCapacity) {
      judged = LegacySolutionResult::TooLarge;
      return std::nullopt;
    }
    const std::uint64_t largest = header.End() + std::uint64_t(image.LastSessionIndex + 1) *
                                                     SessionRecordSize(image.Version) + kCommentSize;
    return platform::FileLimits{largest, largest};
  };
  // The first limit is the whole file the header announces, and the second stops at the records
  // the table takes.
  const auto judgeCompanion = [](std::string_view start) -> std::optional<platform::FileLimits> {
    storage::TextHeaderReader header(start);
    std::string_view tag;
    int32_t count = 0;
    char version = 0;
    if (!header.Tag(tag) || (version = SolutionVersion(tag)) == 0 || !header.Number(count) || count < 0) {
      return std::nullopt;
    }
    const std::uint64_t size = FreeTextRecordSize(version);
    return platform::FileLimits{header.End() + std::uint64_t(count) * size,
                                header.End() + std::uint64_t(std::min(count, FreeTextCapacity)) * size};
  };
  const auto read = [&](const std::string& file, const platform::FileJudge& judge, std::string& bytes) {
    // Reset for each file, so a TooLarge from the solution's judge does not pick the message for
    // the companion.
    judged = LegacySolutionResult::Incompatible;
    switch (platform::ReadJudgedFile(file, kHeaderReadSize, judge, bytes)) {
      case platform::JudgedRead::Read: return true;
      case platform::JudgedRead::CannotRead: ShowStop(SImposibleAbrir); return false;
      case platform::JudgedRead::Refused:
      case platform::JudgedRead::TooLarge: break;
    }
    // Only a judge that found the session count over capacity leads to the "too large" message;
    // any other refusal is reported as incompatible.
    ShowStop(judged == LegacySolutionResult::TooLarge ? SArchivNoCabe : SArchivNoComp);
    return false;
  };
  std::string solution;
  if (!read(platform::ResolvePath(path), judgeSolution, solution)) return 0;
  std::optional<std::string> companion;
  // Whatever stands under the companion's name must be readable.
  if (const std::string companionPath = CompanionPath(path);
      platform::FileExists(companionPath) || platform::FolderExists(companionPath)) {
    companion.emplace();
    if (!read(companionPath, judgeCompanion, *companion)) return 0;
  }
  LegacySolutionResult result;
  {
    platform::UI().SetStatusText(MessageText(STrabajando));
    platform::BusyCursor busy;
    result = LoadLegacySolution(solution, companion ? std::optional<std::string_view>(*companion) : std::nullopt);
    platform::UI().SetStatusText("");
  }
  switch (result) {
    case LegacySolutionResult::Loaded:
      // The work tables are filled only after a successful load.
      FillDataSetWorkTables();
      return 1;
    case LegacySolutionResult::Incompatible:
      ShowStop(SArchivNoComp);
      return 0;
    case LegacySolutionResult::TooLarge:
      ShowStop(SArchivNoCabe);
      return 0;
    // A refusal of the keys returns 0 without a message from this function.
    case LegacySolutionResult::KeysFailed:
      break;
  }
  return 0;
}
