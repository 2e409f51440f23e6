// Data-set files of the versions "H" to "Q", written field by field from
// the record layouts of each version (for the reader's tests and the
// fuzzer's seeds).
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "engine/model/model_records.h"

namespace old_files {

// One record of an old layout, filled at byte offsets.
class Image {
 public:
  // The record starts as all zero bytes, so every padding byte and every field left unwritten
  // reads as 0.
  explicit Image(std::size_t size) : bytes_(size, '\0') {}
  Image& Int(std::size_t at, int32_t value) { return Put(at, &value, 4); }
  Image& Short(std::size_t at, int16_t value) { return Put(at, &value, 2); }
  Image& Byte(std::size_t at, char value) { return Put(at, &value, 1); }
  // No terminator is written. A text shorter than its field ends at the zero fill.
  Image& Text(std::size_t at, std::string_view text) { return Put(at, text.data(), text.size()); }
  const std::string& Bytes() const { return bytes_; }

 private:
  // There is no bounds check: each offset plus width must stay within the size given to the
  // constructor.
  Image& Put(std::size_t at, const void* data, std::size_t size) {
    std::memcpy(bytes_.data() + at, data, size);
    return *this;
  }
  std::string bytes_;
};

// Gives cells copies of code, except cell 3, which is 'x'. Grid('.') starts with "...x".
inline std::string Grid(char code, std::size_t cells = 280) {
  std::string grid(cells, code);
  grid[3] = 'x';
  return grid;
}

// The file of one version: one subject name, group, teacher and room, one
// subject line, teachers'-subject row and (from "L") department line,
// connection 4 with a layout of one row and two used columns (stored from
// "K"), one placed session, one free text and the three notes.
inline std::string OldFile(char v) {
  // Letters compare as characters, so 'H' < 'K' < 'L' < 'M' < 'O' < 'P' < 'Q' decides which fields
  // each version carries.
  const bool fromK = v >= 'K', fromM = v >= 'M', fromO = v >= 'O', fromP = v >= 'P';
  std::string sections;

  // Subject names.
  if (fromP) {
    // The subject name record is 136 bytes from 'P' on and 124 bytes at 'O'. Before that it is 72
    // bytes, or 76 from 'K', with the extra int at offset 72.
    sections += Image(136).Int(0, 0).Text(4, "Matematicas").Text(85, "MAT").Text(96, "MATEMAT").Byte(107, 3)
                    .Text(108, "ESO").Text(114, "2").Int(120, 0x112233).Int(124, 2).Int(128, 0x445566).Int(132, 1)
                    .Bytes();
  } else if (v == 'O') {
    sections += Image(124).Int(0, 0).Text(4, "Matematicas").Text(85, "MAT").Text(96, "MATEMAT").Byte(107, 3)
                    .Int(108, 0x112233).Int(112, 2).Int(116, 0x445566).Int(120, 1).Bytes();
  } else {
    Image name(fromK ? 76 : 72);
    name.Int(0, 0).Text(4, "Matematicas").Text(45, "MAT").Text(50, "MATEMAT").Byte(59, 3).Int(60, 0x112233)
        .Int(64, 2).Int(68, 0x445566);
    if (fromK) name.Int(72, 1);
    sections += name.Bytes();
  }

  // Groups, teachers, rooms: the text at 8 is NOMBRE, or TURNO, NIVEL,
  // CURSO, GRUPO and TUTOR of a group at their own offsets.
  const auto entity = [&](const char* abbrev, std::string text, int max, const char* depart, const char* pref,
                          std::string grid) {
    // The entity record is 524 bytes from 'O' on. Before 'O' it is 432 bytes, or 440 from 'K',
    // where two extra ints sit at offsets 432 and 436.
    if (fromO) {
      return Image(524).Int(0, 0).Int(4, 10).Text(8, text).Text(89, abbrev).Int(100, max).Int(104, 1)
          .Text(108, depart).Text(189, pref).Text(230, grid).Int(512, 0x7F7F7F7F).Int(516, 11).Int(520, 12).Bytes();
    }
    Image old(fromK ? 440 : 432);
    old.Int(0, 0).Int(4, 10).Text(8, text).Text(49, abbrev).Int(56, max).Int(60, 1).Text(64, depart)
        .Text(105, pref).Text(146, grid);
    if (fromK) old.Int(432, 11).Int(436, 12);
    return old.Bytes();
  };
  std::string groupText(14, '\0');
  // Fills a 14-byte block at offsets 0, 2, 8 and 12. The zeros left between them end each field,
  // and "Tutora" follows at offset 14.
  groupText.replace(0, 1, "M").replace(2, 3, "ESO").replace(8, 1, "1").replace(12, 1, "A");
  groupText += "Tutora";
  sections += entity("1A", groupText, 28, "Primero A", "A.00", Grid('.'));
  sections += entity("ANA", "Ana Lopez", 5, "MATES", "", Grid('p'));
  sections += entity("A1", "Aula 1", 30, "B", "", Grid('2'));

  // The subject line.
  if (fromO) {
    sections += Image(520).Int(0, 0).Text(4, "MAT").Text(15, "1A").Text(26, "ANA").Text(37, "A1").Text(48, "GYM")
                    .Text(92, "ACT").Int(104, 0).Int(108, 0).Int(112, 0).Int(116, 0).Int(120, NoEntry).Byte(124, 'B')
                    .Text(125, "3").Text(129, "111").Short(158, 25).Byte(160, 'G').Short(162, 4).Short(164, NoEntry)
                    .Byte(166, 0x55).Short(168, NoEntry).Text(199, "B2").Text(240, Grid('.')).Bytes();
  } else {
    // The record is 156 bytes, 168 from 'K' and 188 from 'M'. at marks where the trailing fields
    // begin: 40, 52 or 72.
    Image line(fromM ? 188 : fromK ? 168 : 156);
    line.Int(0, 0).Text(4, "MAT").Text(9, "1A").Text(14, "ANA").Text(19, "A1");
    std::size_t at = 40;
    if (fromM) {
      line.Text(24, "GYM").Text(44, "ACT");
      at = 72;
    } else if (fromK) {
      line.Text(24, "ACT");
      at = 52;
    }
    line.Byte(at, 'B').Text(at + 1, "3").Text(at + 5, "111").Short(at + 34, 25).Byte(at + 36, 'G')
        .Short(at + 38, 4).Short(at + 40, NoEntry).Byte(at + 42, 0x55).Short(at + 44, NoEntry).Text(at + 75, "B2");
    sections += line.Bytes();
  }

  // The teachers'-subject row.
  Image subject(fromO ? 204 : 136);
  subject.Int(0, 0).Int(4, 0).Text(8, "MAT").Text(fromO ? 19 : 13, "ESO").Text(fromO ? 25 : 19, "1");
  // There are ten teacher slots, starting at offset 24, or 32 from 'O'. Slot 0 holds teacher 0 and
  // the rest hold NoEntry.
  for (int k = 0; k < 10; ++k) subject.Int((fromO ? 32 : 24) + 4 * k, k == 0 ? 0 : NoEntry);
  subject.Text(fromO ? 72 : 64, "ANA").Byte(fromO ? 182 : 114, 2).Byte(fromO ? 192 : 124, 1);
  sections += subject.Bytes();

  // The department line, from "L".
  if (v >= 'L') {
    Image department(fromO ? 564 : 500);
    department.Int(0, 0).Byte(4, 'X').Text(5, "MATES").Int(48, 0).Text(52, "MAT");
    if (fromO) {
      department.Text(63, "ESO").Text(69, "1").Text(73, "3").Text(77, "111").Byte(106, 'G').Int(108, 2)
          .Int(112, 6).Text(116, "1A,1B").Byte(157, 'N');
      for (int k = 0; k < 10; ++k) department.Int(160 + 4 * k, k == 0 ? 0 : NoEntry);
      department.Text(200, "ANA").Int(312, 2).Text(352, "1A");
    } else {
      department.Text(57, "ESO").Text(63, "1").Text(67, "3").Text(71, "111").Byte(100, 'G').Int(104, 2)
          .Int(108, 6).Text(112, "1A,1B").Byte(153, 'N');
      for (int k = 0; k < 10; ++k) department.Int(156 + 4 * k, k == 0 ? 0 : NoEntry);
      department.Text(196, "ANA").Int(248, 2).Text(288, "1A");
    }
    sections += department.Bytes();
  }

  // The connection table; the layout of connection 4 from "K".
  for (int n = 0; n < 1000; ++n) {
    Image record(32);
    record.Int(4, 0x00FF00).Int(8, 5);
    if (n == 4) record.Int(24, 1).Int(28, 2);
    sections += record.Bytes();
  }
  if (fromK) {
    // There are two rows of three 24-byte layout cells, written only from 'K' on. Row 0's first
    // two columns are used; the other four get NoEntry, 255 or -1.
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 3; ++column) {
        const bool used = row == 0 && column < 2;
        sections += Image(24).Int(0, used ? 0 : NoEntry).Byte(4, used ? 2 : char(255)).Short(6, used ? 0 : -1)
                        .Short(8, used ? 1 : -1).Short(12, used ? 4 : NoEntry).Short(14, NoEntry).Int(16, -1)
                        .Int(20, -1).Bytes();
      }
    }
  }

  // A 1200-byte data comment comes first, then one 100-byte session, then the timetable comment.
  sections += Image(1200).Text(0, "Comentario de datos").Bytes();
  Image session(100);
  session.Int(0, 0).Int(4, 0).Int(8, 0).Int(12, 0).Int(16, NoEntry).Int(20, NoEntry).Int(24, 0).Int(28, NoEntry)
      .Int(32, NoEntry).Int(36, NoEntry).Int(40, NoEntry).Int(44, NoEntry).Int(48, NoEntry).Int(52, 0).Byte(56, 1)
      .Int(60, 2).Byte(64, 2).Short(84, 4).Short(86, NoEntry).Short(88, NoEntry);
  sections += session.Bytes();
  sections += Image(1200).Text(0, "Comentario del horario").Bytes();
  // Version 'H' stores the free text's teacher and group as names. Later versions store indexes at
  // offsets 4, 8 and 12.
  if (v == 'H') {
    sections += Image(148).Short(0, 5).Text(2, "ANA").Text(7, "1A").Text(17, "Guardia").Bytes();
  } else {
    sections += Image(148).Short(0, 5).Int(4, 0).Int(8, 0).Int(12, NoEntry).Text(16, "Guardia").Bytes();
  }
  // Each note is a 308-byte record of kind G, P or A, naming entity 0.
  for (const char* kind : {"G", "P", "A"}) {
    sections += Image(308).Text(0, kind).Int(4, 0).Text(8, std::string("Nota ") + kind).Bytes();
  }

  std::string header = std::string("ROZEDU-V") + v + ".00D ";
  // The tag is followed by thirty counts in the reader's fixed order. Each count is followed by a
  // space, so the header ends with a space just before the first section.
  for (int n : {5, 6, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 5, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) {
    header += std::to_string(n) + " ";
  }
  return header + sections;
}

}  // namespace old_files
