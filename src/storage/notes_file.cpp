/*
 * Reads the notes file that older versions kept beside a data set and enters its records into the
 * model's entity notes. NotesFilePath derives the file's path from the data file's, ReadNotesFile
 * takes its bytes only when their size fits the notes table, and DecodeNotesFile walks the
 * 316-byte records after the 14-byte header, looking each entity up by abbreviation. MoveNotesFile
 * carries the file along when the data set is saved under another name.
 */
#include "storage/notes_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/file_system.h"

namespace {

constexpr std::size_t kHeaderSize = 14;
constexpr std::size_t kRecordSize = 316;
constexpr std::size_t kAbbrevAt = 1;
constexpr std::size_t kAbbrevSize = 4;
constexpr std::size_t kTextAt = 6;

// The field runs from `at` to the first NUL, the record's end or `most` characters, whichever
// comes first; a field with no NUL is cut by the other two.
std::string_view TextAt(std::string_view record, std::size_t at, std::size_t most) {
  const std::string_view field = record.substr(at);
  return field.substr(0, std::min({field.find('\0'), field.size(), most}));
}

}  // namespace

std::string NotesFilePath(const std::string& dataFilePath) {
  const std::size_t slash = dataFilePath.rfind('/');
  const std::size_t dot = dataFilePath.rfind('.');
  // Only a dot after the last "/" starts an extension: for "/a.b/data" the dot (index 2) lies
  // before the slash (index 4), so the stem is the whole path and the result is "/a.b/data.KOM".
  const std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dataFilePath.substr(0, dot) : dataFilePath;
  return platform::ResolvePath(stem + ".KOM");
}

bool MoveNotesFile(const std::string& fromDataPath, const std::string& toDataPath) {
  const std::string from = NotesFilePath(fromDataPath);
  // With no notes file beside the old data set there is nothing to carry, which counts as success.
  if (!platform::FileExists(from)) return true;
  const std::string to = NotesFilePath(toDataPath);
  // Renaming a file onto itself is skipped: the two data paths share one notes file.
  if (to == from) return true;
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return !error;
}

bool ReadNotesFile(const std::string& path, std::string& bytes) {
  // The size ceiling is the header plus one record for each note slot; computed in 64 bits so the
  // product cannot wrap.
  const std::uint64_t largest = kHeaderSize + std::uint64_t(Model().EntityNotes.size()) * kRecordSize;
  const auto judge = [largest](std::string_view) { return std::optional(platform::FileLimits{largest, largest}); };
  switch (platform::ReadJudgedFile(path, 0, judge, bytes)) {
    case platform::JudgedRead::Read: return true;
    case platform::JudgedRead::TooLarge: return false;
    case platform::JudgedRead::CannotRead:
    case platform::JudgedRead::Refused: break;
  }
  // A file that cannot be read, or one the judge refuses, is treated as no notes file at all.
  bytes.clear();
  return true;
}

void DecodeNotesFile(std::string_view bytes) {
  TimetableModel& model = Model();
  if (bytes.size() < kHeaderSize) return;
  bytes.remove_prefix(kHeaderSize);
  // Stops at whichever ends first, the note slots or the whole records left; with 14 + 2 × 316 +
  // 100 bytes, two records are decoded and the last 100 bytes are ignored.
  for (std::size_t n = 0; n < model.EntityNotes.size() && bytes.size() >= kRecordSize; ++n) {
    const std::string_view record = bytes.substr(0, kRecordSize);
    bytes.remove_prefix(kRecordSize);
    const unsigned char kind = static_cast<unsigned char>(record[0]);
    EntityNoteRecord& note = model.EntityNotes[n];
    switch (kind) {
      case 'P':
        note.EntityId = FindEntityByAbbrev(EntityTable::Teachers, TextAt(record, kAbbrevAt, kAbbrevSize), -1);
        break;
      case 'G':
        note.EntityId = FindEntityByAbbrev(EntityTable::Groups, TextAt(record, kAbbrevAt, kAbbrevSize), -1);
        break;
      case 'A':
        note.EntityId = FindEntityByAbbrev(EntityTable::Rooms, TextAt(record, kAbbrevAt, kAbbrevSize), -1);
        break;
      case NoByte:
        break;
      default:
        // Any other kind byte ends the decoding; notes already entered stay.
        return;
    }
    note.NoteKind = static_cast<char>(kind);
    // One character of the field is kept back, so the text is cut to the field's size minus one.
    SetField(note.Text, TextAt(record, kTextAt, sizeof note.Text - 1));
  }
}
