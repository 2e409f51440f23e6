/*
 * Turns one record of an older data-set section into the current record. LayoutsOf gives, for a
 * version, how many bytes each section's record takes, so the reader can cut the section into
 * slices of that size. Each converter takes one such slice and either copies it whole, when the
 * version already has the current layout, or empties the target and takes each field from its
 * fixed offset in the old layout. The integer readers use memcpy, so unaligned offsets can be read
 * and the bytes are taken in the host's order.
 */
#include "storage/data_set_versions.h"

#include <algorithm>
#include <cstring>

namespace storage {

namespace {

// Byte images: the target record is filled at the offsets of its own layout
// from the offsets of the old one. A text taken from a shorter old field
// keeps the bytes it has and is ended by the zeros of the emptied target.
template <typename Record>
void CopyAt(Record& target, std::size_t targetOffset, std::string_view old, std::size_t oldOffset,
            std::size_t size) {
  // Unlike CopyText, the size is the caller's and is not bounded by any one field of the target.
  std::memcpy(reinterpret_cast<char*>(&target) + targetOffset, old.data() + oldOffset, size);
}

template <std::size_t N>
void CopyText(char (&field)[N], std::string_view old, std::size_t oldOffset, std::size_t size) {
  // Copies at most the field's size, so an old field wider than the current one is cut. A narrower
  // one keeps the zeros that Zero left after it.
  std::memcpy(field, old.data() + oldOffset, std::min(size, N));
}

int32_t Int32At(std::string_view old, std::size_t offset) {
  int32_t value;
  std::memcpy(&value, old.data() + offset, sizeof value);
  return value;
}

int16_t Int16At(std::string_view old, std::size_t offset) {
  int16_t value;
  std::memcpy(&value, old.data() + offset, sizeof value);
  return value;
}

template <typename Record>
void Zero(Record& record) {
  std::memset(static_cast<void*>(&record), 0, sizeof record);
}

template <typename Record>
void Whole(std::string_view old, Record& target) {
  std::memcpy(static_cast<void*>(&target), old.data(), sizeof target);
}

}  // namespace

SectionLayouts LayoutsOf(char version) {
  SectionLayouts layouts{};
  // Versions compare as letters. For example, "M" gives 76, 440, 188, 136 and 500 bytes, and "K"
  // gives a department-line size of 0, meaning the file has no such section.
  layouts.SubjectName = version <= 'J' ? 72 : version <= 'N' ? 76 : version == 'O' ? 124 : sizeof(SubjectNameRecord);
  layouts.Entity = version <= 'J' ? 432 : version <= 'N' ? 440 : sizeof(EntityRecord);
  layouts.SubjectLine = version <= 'J' ? 156 : version <= 'L' ? 168 : version <= 'N' ? 188 : sizeof(SubjectLineRecord);
  layouts.TeacherSubject = version <= 'N' ? 136 : sizeof(TeacherSubjectRecord);
  layouts.DepartmentLine = version <= 'K' ? 0 : version <= 'N' ? 500 : sizeof(DepartmentLineRecord);
  layouts.FreeText = sizeof(FreeTextRecord);
  layouts.HasConnectionLayouts = version >= 'K';
  layouts.FreeTextsByAbbreviation = version == 'H';
  return layouts;
}

void ConvertSubjectName(char version, std::string_view old, SubjectNameRecord& target) {
  // From "P" on the stored record is already the current layout.
  if (version >= 'P') return Whole(old, target);
  Zero(target);
  target.ID = Int32At(old, 0);
  if (version == 'O') {
    CopyText(target.NOMBRE, old, 4, 81);
    CopyText(target.ABREV, old, 85, 11);
    CopyText(target.ABREV8, old, 96, 11);
    target.POND = static_cast<uint8_t>(old[107]);
    target.COLORFONDO = Int32At(old, 108);
    target.ESTILOFOND = Int32At(old, 112);
    target.COLORFUENT = Int32At(old, 116);
    target.ACTIV = Int32At(old, 120);
    return;
  }
  // "H" to "N": the fields follow one another; "K" on adds ACTIV.
  CopyText(target.NOMBRE, old, 4, 41);
  CopyText(target.ABREV, old, 45, 5);
  CopyText(target.ABREV8, old, 50, 9);
  target.POND = static_cast<uint8_t>(old[59]);
  target.COLORFONDO = Int32At(old, 60);
  target.ESTILOFOND = Int32At(old, 64);
  target.COLORFUENT = Int32At(old, 68);
  // Records of "H" to "J" are only 72 bytes long, so reading ACTIV at offset 72 is limited to "K"
  // on.
  target.ACTIV = version >= 'K' ? Int32At(old, 72) : 0;
}

void ConvertEntity(char version, std::string_view old, EntityRecord& target) {
  // Both Whole and Zero overwrite the entire record, so the target's occupancy reference is saved
  // first and put back at the end.
  uint8_t occupancyRef[sizeof target.OccupancyRef];
  std::memcpy(occupancyRef, target.OccupancyRef, sizeof occupancyRef);
  if (version >= 'O') {
    Whole(old, target);
  } else {
    Zero(target);
    target.ID = Int32At(old, 0);
    target.N = Int32At(old, 4);
    CopyAt(target, offsetof(EntityRecord, NOMBRE), old, 8, 40);
    CopyText(target.ABREV, old, 49, 4);
    target.MAXHDIA = Int32At(old, 56);
    target.MINHDIA = Int32At(old, 60);
    CopyAt(target, offsetof(EntityRecord, DEPART), old, 64, 41);
    CopyText(target.PREF, old, 105, 41);
    CopyText(target.CUAD, old, 146, GridCells);
    if (version >= 'K') {
      // These are the 8 bytes by which a "K" to "N" record (440 bytes) outgrows an "H" to "J" one
      // (432).
      target.Reserved516 = Int32At(old, 432);
      target.Reserved520 = Int32At(old, 436);
    }
  }
  std::memcpy(target.OccupancyRef, occupancyRef, sizeof occupancyRef);
}

void ConvertSubjectLine(char version, std::string_view old, SubjectLineRecord& target) {
  if (version >= 'O') return Whole(old, target);
  Zero(target);
  // Old layouts lack these fields, so they get their empty values before the stored fields are
  // copied over them.
  target.ActivityIndex = NoEntry;
  std::memset(target.CUAD, '.', sizeof target.CUAD);
  target.ID = Int32At(old, 0);
  CopyText(target.ASIG, old, 4, 5);
  CopyText(target.GRUP, old, 9, 5);
  CopyText(target.PROF, old, 14, 5);
  CopyText(target.AULA[0], old, 19, 5);
  // Where the fields after the keys begin: "H" to "J" have one room and no
  // activity, "K" and "L" add the activity, "M" and "N" four more rooms.
  std::size_t at;
  // The tail after `at` is 116 bytes long in every case, so 40, 52 and 72 end the record at 156,
  // 168 and 188, the sizes LayoutsOf gives.
  if (version <= 'J') {
    at = 40;
  } else if (version <= 'L') {
    CopyText(target.ACTIV, old, 24, 5);
    at = 52;
  } else {
    // Rooms 2 to 5 follow the first at 24, 29, 34 and 39, which puts the activity at 44.
    for (int room = 1; room < 5; ++room) CopyText(target.AULA[room], old, 19 + 5 * room, 5);
    CopyText(target.ACTIV, old, 44, 5);
    at = 72;
  }
  target.EDIFICIO = old[at];
  CopyText(target.NHORAS, old, at + 1, 4);
  CopyText(target.SESI, old, at + 5, 29);
  target.NALUM = Int16At(old, at + 34);
  target.TIPO = old[at + 36];
  target.NCON = Int16At(old, at + 38);
  target.NCONFLEX = Int16At(old, at + 40);
  target.Spare166[0] = static_cast<uint8_t>(old[at + 42]);
  target.NIVELCON = Int16At(old, at + 44);
  CopyText(target.SESICON, old, at + 46, 29);
  CopyText(target.PREF, old, at + 75, 41);
}

void ConvertTeacherSubject(char version, std::string_view old, TeacherSubjectRecord& target) {
  if (version >= 'O') return Whole(old, target);
  Zero(target);
  target.ID = Int32At(old, 0);
  target.SubjectNameIndex = Int32At(old, 4);
  CopyText(target.ASIG, old, 8, 5);
  CopyText(target.NIVEL, old, 13, 6);
  CopyText(target.CURSO, old, 19, 4);
  // Ten teacher slots: indexes at 24 to 63, names at 64 to 113, group counts at 114 to 123 and
  // counters at 124 to 133, all within the 136-byte record.
  for (int k = 0; k < 10; ++k) {
    target.TeacherIndexes[k] = Int32At(old, 24 + 4 * k);
    CopyText(target.PR[k], old, 64 + 5 * k, 5);
    target.NGR[k] = static_cast<uint8_t>(old[114 + k]);
    target.ChoiceCounters[k] = static_cast<uint8_t>(old[124 + k]);
  }
}

void ConvertDepartmentLine(char version, std::string_view old, DepartmentLineRecord& target) {
  if (version >= 'O') return Whole(old, target);
  Zero(target);
  target.ID = Int32At(old, 0);
  target.MARCA = old[4];
  CopyText(target.DEPART, old, 5, 43);
  target.SubjectNameIndex = Int32At(old, 48);
  CopyText(target.ASIG, old, 52, 5);
  CopyText(target.NIVEL, old, 57, 6);
  CopyText(target.CURSO, old, 63, 4);
  CopyText(target.NHORAS, old, 67, 4);
  CopyText(target.SESI, old, 71, 29);
  target.TIPO = old[100];
  target.NGRUPOS = Int32At(old, 104);
  target.THORAS = Int32At(old, 108);
  CopyText(target.GRUPOS, old, 112, 41);
  target.PROFINDET = old[153];
  // The group texts have a stride of 21 bytes but only 11 are copied. The last one ends at 288 +
  // 189 + 11 = 488, within the 500-byte record.
  for (int k = 0; k < 10; ++k) {
    target.TeacherIndexes[k] = Int32At(old, 156 + 4 * k);
    CopyText(target.PR[k], old, 196 + 5 * k, 5);
    target.NGR[k] = Int32At(old, 248 + 4 * k);
    CopyText(target.GR[k], old, 288 + 21 * k, 11);
  }
}

AbbreviatedFreeText SplitAbbreviatedFreeText(std::string_view old) {
  const auto text = [&](std::size_t offset) {
    const std::string_view field = old.substr(offset, 5);
    // Cuts each 5-byte field at its first zero. When there is none, find gives npos and min keeps
    // all 5 bytes.
    return field.substr(0, std::min(field.find('\0'), field.size()));
  };
  // The cell is an int16 at offset 0, the abbreviations sit at 2, 7 and 12, and the text lines
  // fill bytes 17 to 146.
  return {Int16At(old, 0), text(2), text(7), text(12), old.substr(17, 130)};
}

}  // namespace storage
