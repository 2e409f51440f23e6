// Files of the oldest versions, written field by field from their record
// layouts: data-set files of the versions "2" to "G", legacy solution
// files with their free-text companions, and notes files (".KOM"). For the
// readers' tests and the fuzzers' seeds.
#pragma once

#include <string>
#include <vector>

#include "engine/model/model_records.h"
#include "storage/old_data_set_files.h"

namespace legacy_files {

using old_files::Image;

// A grid of `cells` codes: free, with one code at one cell.
inline std::string GridWith(std::size_t cells, std::size_t at, char code) {
  std::string grid(cells, '.');
  if (at < cells) grid[at] = code;
  return grid;
}

// The data set of one version "2" to "G" (5 days of 6 hours):
//   header: cuts packed as 86 (cut 1 = 2, cut 5 = 4), teachers at most 6
//   and at least 1 hour a day, one teachers'-subject row;
//   subject names MAT "Matematicas" (weight 3) and ESP "Espa\xA4ol" (the OEM
//   "ñ"; colours from "D": 0x112233, 2, 0x445566);
//   groups 1A (its text: turn "M", level "ESO", course "1", letter "A",
//   tutor "Tutora"; in "9" the text "ESO1A") and 2BCD (no text; in "9" a
//   text of 20 characters), row 7, most students 28; group 1A's grid holds
//   an unknown code "#" at cell 4;
//   teachers ANA ("Ana Lopez", department MATES, split 0x0205, preferences
//   "Bp24Cx00", prohibited on day 1 at hour 2) and LU\xA5S (an OEM "Ñ");
//   rooms A1 ("Aula uno", building B, taking two at once at hour 0) and GYM
//   (building "EDIFICIO");
//   lines MAT 1A ANA A1 (3 hours "111", 25 students, type "G", connection 7,
//   in "D" marked flexible; preferences "3x02"), ESP 2BCD LU\xA5S GYM (2
//   hours "2", connection 0, from "E" flexible connection 9; level 1 from
//   "D") and a line without a subject;
//   a teachers'-subject row MAT ESO 1 for ANA (2 groups, counter 4) and an
//   unknown teacher XX;
//   the comment "Comentario \xA4" (from "4"); connection 5's colours
//   0xABCDEF, 3, 0x010203 (from "D").
// `shortNames` writes a tag whose eleventh character is "0".
inline std::string DataSet(char v, bool shortNames = false) {
  const int days = 5, hours = 6;
  std::string header = std::string("ROZEDU-V") + v + (shortNames ? ".00D " : ".10D ");
  for (int n : {days, hours, 86, 0, 6, 1, 2, 2, 2, 2, 3, 0, 0, 0, 1}) header += std::to_string(n) + " ";
  std::string out = header;

  // Subject names, field after field.
  const std::size_t nameSize = v <= '4' || (v <= 'B' && shortNames) ? 21 : 41;
  const auto name = [&](const char* nombre, const char* abrev, const char* abrev8, int weight) {
    const std::size_t size = nameSize + 5 + (v >= 'C' ? 9 : 0) + (v >= '5' ? 1 : 0) + (v >= 'D' ? 12 : 0);
    Image record(size);
    record.Text(0, nombre).Text(nameSize, abrev);
    std::size_t at = nameSize + 5;
    if (v >= 'C') {
      record.Text(at, abrev8);
      at += 9;
    }
    if (v >= '5') record.Byte(at++, static_cast<char>(weight));
    if (v >= 'D') record.Int(at, 0x112233).Int(at + 4, 2).Int(at + 8, 0x445566);
    return record.Bytes();
  };
  out += name("Matematicas", "MAT", "MATEM", 3);
  out += name("Espa\xA4ol", "ESP", "ESPAN", 2);

  // Groups, teachers and rooms, each record followed by its grid.
  const std::size_t cells = std::size_t(days * hours) * (v <= '8' ? 1 : 2);
  const auto entity = [&](const std::string& text, const char* abrev, int16_t split, const std::string& text108,
                          const char* pref, const std::string& grid) {
    std::string record;
    if (v <= 'B') {
      const std::size_t textSize = v <= '9' ? 20 : 40;
      Image old(v <= '9' ? 37 : v == 'A' ? 98 : 100);
      old.Text(0, text.substr(0, textSize)).Text(textSize + 1, abrev).Short(textSize + 6, split);
      if (v >= 'A') old.Text(49, pref);
      record = old.Bytes();
    } else {
      record = Image(144).Short(0, 7).Text(2, text.substr(0, 40)).Text(43, abrev).Short(48, split)
                   .Text(50, text108).Text(92, pref).Bytes();
    }
    return record + grid;
  };
  // A group's text at offset 8: turn, level, course, letter and tutor.
  std::string groupText(14, '\0');
  groupText.replace(0, 1, "M").replace(2, 3, "ESO").replace(8, 1, "1").replace(12, 1, "A");
  groupText += "Tutora";
  out += entity(v == '9' ? "ESO1A" : groupText, "1A", 28, "Primero A", "Ax02", GridWith(cells, 4, '#'));
  out += entity(v == '9' ? "ABCDEFGHIJKLMNOPQRST" : "", "2BCD", 30, "", "", GridWith(cells, 0, '.'));
  std::string teacherGrid = GridWith(cells, v <= '8' ? 1 * hours + 2 : 1 * 2 * hours + 4, 'x');
  if (v >= '9') teacherGrid[1 * 2 * hours + 5] = 'x';
  out += entity("Ana Lopez", "ANA", 0x0205, "MATES", "Bp24Cx00", teacherGrid);
  out += entity("Luis", "LU\xA5S", 0x0104, "", "", GridWith(cells, 0, '.'));
  out += entity("Aula uno", "A1", 30, "B", "", GridWith(cells, 0, '2'));
  out += entity("Gimnasio", "GYM", 60, "EDIFICIO", "", GridWith(cells, 0, '.'));

  // Subject lines.
  struct Line {
    const char *asig, *grup, *prof, *aula;
    int hours;
    const char* sesi;
    int16_t nalum;
    char tipo;
    int16_t ncon, nconflex, level;
    char mark;
    const char* pref;
  };
  const Line lines[] = {
      {"MAT", "1A", "ANA", "A1", 3, "111", 25, 'G', 7, 9999, 0, 'F', "3x02"},
      {"ESP", "2BCD", "LU\xA5S", "GYM", 2, "2", 20, ' ', 0, 9, 1, ' ', ""},
      {"", "1A", "ANA", "A1", 1, "1", 0, ' ', 0, 0, 0, ' ', ""},
  };
  for (const Line& l : lines) {
    const std::string hoursText = std::to_string(l.hours);
    if (v <= '8') {
      out += Image(42).Text(0, l.asig).Text(5, l.grup).Text(10, l.prof).Text(15, l.aula)
                 .Byte(20, static_cast<char>(l.hours)).Text(21, l.sesi).Short(29, l.nalum).Byte(31, l.tipo)
                 .Short(32, l.ncon).Bytes();
    } else if (v >= 'E') {
      out += Image(136).Text(0, l.asig).Text(5, l.grup).Text(10, l.prof).Text(15, l.aula).Text(21, hoursText)
                 .Text(25, l.sesi).Short(54, l.nalum).Byte(56, l.tipo).Short(58, l.ncon).Short(60, l.nconflex)
                 .Byte(62, 0x55).Short(64, l.level).Text(95, l.pref).Bytes();
    } else {
      Image old(v <= 'A' ? 100 : v <= 'C' ? 102 : 106);
      old.Text(0, l.asig).Text(5, l.grup).Text(10, l.prof).Text(15, l.aula);
      std::size_t at = v >= 'C' ? 21 : 20;
      old.Text(at, hoursText).Text(at + 4, l.sesi);
      at += 19 + (v == 'B' ? 1 : 0);
      old.Short(at, l.nalum).Byte(at + 2, l.tipo);
      at += 3 + (v >= 'B' ? 1 : 0);
      old.Short(at, l.ncon);
      at += 2;
      if (v == 'D') {
        old.Byte(at, l.mark).Short(at + 2, l.level);
        at += 4;
      }
      old.Text(at + 15, l.pref);
      out += old.Bytes();
    }
  }

  // Teachers' subjects, from "A".
  if (v >= 'A') {
    out += Image(85).Text(0, "MAT").Text(5, "ESO").Text(11, "1").Text(15, "ANA").Text(20, "XX").Byte(65, 2)
               .Byte(66, 1).Byte(75, 4).Bytes();
  }
  if (v >= '4') out += Image(1200).Text(0, "Comentario \xA4").Bytes();
  if (v >= 'D') {
    for (int n = 0; n < 1000; ++n) {
      Image record(16);
      record.Int(0, -1);
      if (n == 5) record.Int(4, 0xABCDEF).Int(8, 3).Int(12, 0x010203);
      out += record.Bytes();
    }
  }
  return out;
}

// One session of a legacy solution file, in the current units (half-hour
// cells and lengths); the writer turns them into hours for "4" to "8".
struct Session {
  std::string subject{}, group{}, teacher{}, chosenTeacher{}, room{}, chosenRoom{};
  int16_t next = 0;
  uint8_t flags = 0;
  int16_t cell = -1;
  uint8_t length = 2;
  int16_t nalum = 0;
  char type = ' ';
  int16_t connection = 0;
  int16_t blockPosition = 0;
  int16_t blockLink = 0;
  char mark = ' ';
  int16_t level = 0;
  std::string groupOverride{}, teacherOverride{}, roomOverride{};
  int16_t offset = 0, blockCount = 1, flexible = NoEntry;
  uint8_t splitPart = 0, row = 255, column = 255;
};

inline std::string SessionRecordBytes(char v, const Session& s) {
  if (v >= 'E' && v != 'O') {
    Image r(132);
    const std::string* texts[] = {&s.subject, &s.group, &s.teacher, &s.chosenTeacher, &s.room,
                                  &s.chosenRoom, &s.groupOverride, &s.teacherOverride, &s.roomOverride};
    for (int k = 0; k < 9; ++k) r.Text(11 * std::size_t(k), *texts[k]);
    r.Short(100, s.next).Byte(102, static_cast<char>(s.flags)).Short(104, s.cell).Byte(106, static_cast<char>(s.length))
        .Short(108, s.nalum).Byte(110, s.type).Short(112, s.connection).Short(114, s.offset)
        .Short(116, s.blockPosition).Short(118, s.blockCount).Short(120, s.blockLink).Short(124, s.level)
        .Short(126, s.flexible).Byte(128, static_cast<char>(s.splitPart)).Byte(129, static_cast<char>(s.row))
        .Byte(130, static_cast<char>(s.column));
    return r.Bytes();
  }
  std::string out;
  const auto text = [&](const std::string& t, std::size_t size) { out += Image(size).Text(0, t.substr(0, size)).Bytes(); };
  const auto shortValue = [&](int16_t value) { out += Image(2).Short(0, value).Bytes(); };
  const auto byte = [&](uint8_t value) { out += static_cast<char>(value); };
  if (v <= 'A') {
    text(s.subject, 5);
    text(s.group, 5);
    text(s.teacher, 5);
    if (v == 'A') text(s.chosenTeacher, 5);
    text(s.room, 5);
    text(s.chosenRoom, 5);
    shortValue(s.next);
    byte(s.flags);
    if (v <= '8') {
      byte(s.cell < 0 ? 255 : static_cast<uint8_t>(s.cell / 2));
      byte(s.length / 2);
    } else {
      shortValue(s.cell);
      byte(s.length);
    }
    shortValue(s.nalum);
    byte(static_cast<uint8_t>(s.type));
    return out;
  }
  const std::size_t size = v == 'O' ? 11 : 5;
  for (const std::string* t : {&s.subject, &s.group, &s.teacher, &s.chosenTeacher, &s.room, &s.chosenRoom}) {
    text(*t, size);
  }
  const bool fromD = v >= 'D';
  if (fromD) {
    text(s.groupOverride, size);
    text(s.teacherOverride, size);
    text(s.roomOverride, size);
    byte(0);
  }
  shortValue(s.next);
  byte(0);
  byte(s.flags);
  shortValue(s.cell);
  byte(s.length);
  shortValue(s.nalum);
  if (fromD) byte(0);
  byte(static_cast<uint8_t>(s.type));
  if (fromD) byte(0);
  shortValue(s.connection);
  shortValue(s.blockPosition);
  shortValue(s.blockLink);
  if (fromD) {
    byte(0);
    byte(static_cast<uint8_t>(s.mark));
    shortValue(s.level);
  } else {
    byte(0);
    byte(0);
  }
  return out;
}

// Sessions in every layout: MAT 1A ANA A1 placed at cell 6 for 4 cells
// (hour 3 for 2 hours), fixed; a ring of two ESP 2BCD LU?S GYM at cells 12
// and 14, the second with ANA as its chosen teacher; an unplaced MAT session
// whose connection depends on the version.
inline std::vector<Session> SampleSessions(char v) {
  Session mat{.subject = "MAT", .group = "1A", .teacher = "ANA", .room = "A1", .next = 0, .flags = 1, .cell = 6,
              .length = 4, .nalum = 25, .type = 'G', .connection = 7, .blockLink = 3};
  Session esp1{.subject = "ESP", .group = "2BCD", .teacher = "LU\xA5S", .room = "GYM", .next = 2, .cell = 12};
  Session esp2 = esp1;
  esp2.next = 1;
  esp2.cell = 14;
  esp2.chosenTeacher = "ANA";
  esp2.blockPosition = 1;
  Session extra{.subject = "MAT", .group = "1A", .teacher = "ANA", .room = "A1", .next = 3};
  extra.roomOverride = "GYM";
  extra.connection = v == 'D' ? 12 : v == 'B' ? 1000 : 0;
  extra.mark = 'F';
  return {mat, esp1, esp2, extra};
}

// A legacy solution file of version `v`.
inline std::string Solution(char v, const std::vector<Session>& sessions, const std::string& comment) {
  std::string out = std::string("ROZEDU-V") + v + ".10D " + std::to_string(int(sessions.size()) - 1) + " ";
  for (const Session& s : sessions) out += SessionRecordBytes(v, s);
  return out + Image(1200).Text(0, comment).Bytes();
}

struct FreeText {
  int16_t cell = -1;
  std::string teacher{}, group{}, room{};
  std::string lines[5]{};
};

// A companion of version `v` holding the texts.
inline std::string Companion(char v, const std::vector<FreeText>& texts) {
  std::string out = std::string("ROZEDU-V") + v + ".10D " + std::to_string(texts.size()) + " ";
  for (const FreeText& t : texts) {
    std::size_t at = 0, size = 11;
    Image r(v <= '8' ? 164 : v == 'A' ? 165 : 148);
    if (v <= '8') {
      r.Byte(0, t.cell < 0 ? char(255) : static_cast<char>(t.cell));
      at = 1;
    } else {
      r.Short(0, t.cell);
      at = 2;
      if (v != 'A') size = 5;
    }
    r.Text(at, t.teacher).Text(at + size, t.group).Text(at + 2 * size, t.room);
    for (int k = 0; k < 5; ++k) r.Text(at + 3 * size + 26 * std::size_t(k), t.lines[k]);
    out += r.Bytes();
  }
  return out;
}

// A notes file: the header and one record per (kind, abbreviation, text).
struct Note {
  char kind;
  std::string abbrev, text;
};
inline std::string NotesFile(const std::vector<Note>& notes) {
  std::string out = Image(14).Text(0, "ZEDAVOZI-KOM").Bytes();
  for (const Note& n : notes) out += Image(316).Byte(0, n.kind).Text(1, n.abbrev).Text(6, n.text).Bytes();
  return out;
}

}  // namespace legacy_files
