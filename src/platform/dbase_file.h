// dBase files on disk: field definitions, the layout of a record, and one
// open .dbf file (with its .dbt memo file) held in memory and written
// through row by row.
//
// Read: dBase III and IV (version bytes 0x03, 0x83, 0x8B and relatives) and
// level 7 (0x04, 0x8C; 48-byte field descriptors with 32-character names).
// Text is Windows-1252 whatever the language-driver byte says; the .mdx flag
// and any .mdx file are ignored. A header that cannot be right is refused; a
// record count larger than the file holds is cut to the rows really there,
// except in a table opened with limits (TableLimits), which refuses that
// and a header that disagrees with itself.
//
// Written: dBase III (0x03, 0x83 with memo), or level 7 (0x04) when a field
// name is longer than 10 characters or the caller asks for it. The language
// driver is Windows-1252, the .mdx flag 0, and the file ends with 0x1A.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dbase {

// The descriptor's type byte. Level-7 binary types (I, O, +, @) are read, and
// their bytes are kept untouched when other fields of a row are edited.
enum class FieldType : char {
  Character = 'C',
  Numeric = 'N',
  Float = 'F',  // dBase IV float: stored as text, like N
  Logical = 'L',
  Date = 'D',   // "YYYYMMDD"
  Memo = 'M',   // text in the .dbt file
  Long = 'I',   // level 7: 4 bytes, big-endian, sign bit flipped
  Double = 'O', // level 7: 8 bytes, big-endian, ordered like the values
  AutoIncrement = '+',  // level 7: as Long, the next value kept in the descriptor
  Timestamp = '@',      // level 7: kept as raw bytes only
};

struct FieldDef {
  std::string name;  // Windows-1252, as given (compared without regard to case)
  FieldType type = FieldType::Character;
  int width = 0;
  int decimals = 0;

  bool operator==(const FieldDef&) const = default;

  // The kinds the program asks for. Small integers, integers and floating
  // point numbers are numeric text fields wide enough for their whole range.
  static FieldDef Text(std::string name, int width) { return {std::move(name), FieldType::Character, width, 0}; }
  static FieldDef Number(std::string name, int width, int decimals = 0) {
    return {std::move(name), FieldType::Numeric, width, decimals};
  }
  static FieldDef SmallInt(std::string name) { return Number(std::move(name), 6); }   // -32768 .. 32767
  static FieldDef Integer(std::string name) { return Number(std::move(name), 11); }   // 32-bit
  static FieldDef Float(std::string name) { return Number(std::move(name), 20, 6); }  // N(20,6)
  static FieldDef Logical(std::string name) { return {std::move(name), FieldType::Logical, 1, 0}; }
  static FieldDef Date(std::string name) { return {std::move(name), FieldType::Date, 8, 0}; }
  static FieldDef Memo(std::string name) { return {std::move(name), FieldType::Memo, 10, 0}; }
};

// True for the types whose value is a number (N, F, I, O, +).
bool IsNumericType(FieldType type);

// True for the level-7 binary types (I, O, +, @), whose empty value is zero
// bytes rather than blanks.
bool IsBinaryType(FieldType type);

// The fields of a table and where each one lies in a record. Offsets count
// from the start of the record, whose first byte is the deletion flag.
class TableLayout {
 public:
  TableLayout() = default;
  explicit TableLayout(std::vector<FieldDef> fields);

  const std::vector<FieldDef>& Fields() const { return fields_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const FieldDef& Field(int index) const { return fields_[index]; }
  int Offset(int index) const { return offsets_[index]; }
  int RecordLength() const { return recordLength_; }

  // The field with this name, without regard to case; -1 when there is none.
  int FieldIndex(std::string_view name) const;

 private:
  std::vector<FieldDef> fields_;
  std::vector<int> offsets_;
  std::unordered_map<std::string, int> byUpperName_;
  int recordLength_ = 0;
};

enum class FileLevel {
  DBase3,  // version 0x03 (0x83 with memo); becomes Level7 when a name is longer than 10
  Level7,  // version 0x04
};

// Writes a new, empty table file at `path` (replacing whatever is there, as
// one atomic rename) and, when a field is a memo, an empty .dbt beside it.
// Field definitions are checked first: names 1-10 characters (1-31 on level
// 7) and unique, types C N F L D M, sensible widths. Throws DbError.
void CreateDbfFile(const std::string& path, const std::vector<FieldDef>& fields, FileLevel level = FileLevel::DBase3);

// What a reader takes of a table that comes from outside the program: at
// most `MostRows` rows, as its header counts them, of at most
// `MostRecordLength` bytes each, and every row its header counts. A table
// that claims more is refused by its header, before its rows are read (with
// TooManyRows when it counts too many rows). Refused as damaged: one shorter
// or longer by whole rows than its header says, one whose header length is
// not what its field descriptors make, a field name not ended by zeros
// within its descriptor, a field of a type or width its level (the version
// byte) does not allow (a memo where the version announces no memo file, or
// not 10 wide), and a row whose flag is neither ' ' (live) nor '*'
// (deleted). A table with memos is refused, naming its memo file, when that
// is not a regular file or its header is cut short, or when a row's memo
// pointer is no number or points past its end (a memo file a row points
// into must be there).
struct TableLimits {
  std::uint32_t MostRows = 0;
  std::uint32_t MostRecordLength = 0;
};

// The path of the memo file that belongs to a .dbf (same name, extension
// .dbt, letter case resolved against the folder).
std::string MemoPathFor(const std::string& dbfPath);

// One table file, read whole into memory when opened. Records are numbered
// from 1 in file order; deleted rows keep their number. Every change is
// written to the file at once (the row, and the header when the count
// changes), never by rewriting the file.
class DbfFile {
 public:
  // Reads the file; throws DbError when it is missing, unreadable or damaged,
  // or beyond the limits when there are some.
  explicit DbfFile(std::string path, const std::optional<TableLimits>& limits = std::nullopt);
  ~DbfFile();
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  const std::string& Path() const { return path_; }
  const TableLayout& Layout() const { return layout_; }
  std::uint8_t Version() const { return version_; }
  bool IsLevel7() const { return level7_; }

  std::uint32_t RecordCount() const { return count_; }
  // Throws as the constructor would have, had it been given these limits.
  void CheckLimits(const TableLimits& limits) const;
  // The bytes of record `recno` (1..RecordCount()), flag byte first. Valid
  // until the next change of the file.
  const char* Record(std::uint32_t recno) const { return rows_.data() + std::size_t(recno - 1) * layout_.RecordLength(); }
  bool IsDeleted(std::uint32_t recno) const { return Record(recno)[0] == '*'; }

  // A record of blanks (flag ' ', every field empty) in this file's layout.
  std::string BlankRecord() const;

  // Overwrites record `recno` with `bytes` (RecordLength() bytes).
  void WriteRecord(std::uint32_t recno, const char* bytes);
  // Adds a record at the end; returns its number. Auto-increment fields of
  // level-7 files receive their next value here.
  std::uint32_t AppendRecord(std::string bytes);
  // Sets the deletion flag of `recno`.
  void DeleteRecord(std::uint32_t recno);
  // Removes every row; the structure stays.
  void Empty();
  // Makes what was written durable (fdatasync) when something was written
  // since the last flush.
  void Flush();

  // Memo text of the memo field whose record bytes start at `fieldBytes`.
  // Throws DbError, naming the memo file, when the memo cannot be read.
  std::string ReadMemo(const char* fieldBytes, int width) const;
  // Stores `text` as a new memo and writes its block number into
  // `fieldBytes` (blank for an empty text). Only dBase III memo files are
  // written.
  void WriteMemo(char* fieldBytes, int width, std::string_view text);

 private:
  void Load(const std::optional<TableLimits>& limits);
  void EnsureWritable();
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  void WriteCountAndDate();
  [[noreturn]] void Fail(std::string_view message) const;

  std::string path_;
  TableLayout layout_;
  std::uint8_t version_ = 0;
  bool level7_ = false;
  std::uint32_t headerLength_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t missingRows_ = 0;  // counted by the header but not in the file when read
  bool rowPastCount_ = false;      // a whole row in the file past those counted
  // The first place where the file, as read, disagrees with itself: a
  // header length or a field its level does not make, a field name not
  // ended where it should be, a row flagged neither live nor deleted. Empty
  // for a sound file.
  std::string damage_;
  // Why a memo of the rows as read cannot be read (naming the memo file);
  // empty when every one can, or the table has no memo field.
  std::string memoFault_;
  std::string rows_;  // the records, one after the other
  // Level 7: the auto-increment fields, with the header offset and the value
  // of their next number.
  struct AutoIncrement {
    int field;
    std::uint32_t headerOffset;
    std::uint32_t next;
  };
  std::vector<AutoIncrement> autoIncrements_;
  int fd_ = -1;
  bool readOnly_ = false;
  bool dirty_ = false;
  bool dateWritten_ = false;

  // The memo file, opened on first use.
  struct Memo;
  mutable std::unique_ptr<Memo> memo_;
  Memo& MemoFile() const;
  // Why the memo a field points at cannot be read, "" when it can (or the
  // field is blank); with `text`, the memo is read into it.
  std::string MemoFault(const char* fieldBytes, int width, std::string* text) const;
};

}  // namespace dbase
