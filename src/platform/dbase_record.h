// Typed reading and writing of the fields of one record, converting across
// types the way the program reads them: a number from a text field, a text
// from a number, a blank number as 0. Reading never throws for a value (a
// text that is not a number reads as its leading number, or 0); writing a
// value that the field cannot hold throws DbError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dbase_file.h"
#include "platform/number_text.h"

namespace dbase {

// A field named by its position or by its name (without regard to case).
// Names are looked up when used; a missing field throws DbError.
class FieldRef {
 public:
  FieldRef(int index) : index_(index) {}
  FieldRef(std::string_view name) : name_(name) {}
  FieldRef(const char* name) : name_(name) {}
  FieldRef(const std::string& name) : name_(name) {}

  int Resolve(const DbfFile& file) const;

 private:
  int index_ = -1;
  std::string_view name_;
};

// Read access to one record's bytes. Valid as long as the bytes are (for a
// row of a table: until the table next changes).
class RecordView {
 public:
  RecordView(const DbfFile& file, const char* bytes) : file_(&file), bytes_(bytes) {}

  const TableLayout& Layout() const { return file_->Layout(); }

  // Character fields without their trailing blanks; numbers in their
  // shortest form ("5", "1.5"; "" when blank); logicals "T", "F" or "";
  // dates "YYYYMMDD"; memos their text.
  std::string Text(FieldRef field) const;
  // Numbers; a text field's leading number ("2½" gives 2, "" and "abc" 0); a
  // logical 1 or 0; blank gives 0, and so does a level-7 double that is not a
  // number.
  double Number(FieldRef field) const;
  // Number() rounded to the nearest whole number.
  long long Integer(FieldRef field) const;
  // Logicals T, t, Y, y; a text starting with one of them; a number not 0.
  bool Bool(FieldRef field) const;
  // Nothing stored (all blanks): a blank number reads 0 but is blank.
  bool IsBlank(FieldRef field) const;
  // The field's bytes as stored.
  std::string_view Raw(FieldRef field) const;

 private:
  const DbfFile* file_;
  const char* bytes_;
};

// Write access to a record buffer of `file`'s layout. Text is cut to the
// field's width; a number too wide for its field, a text that is not a
// number for a numeric field, or a value for a field type that is only ever
// read, throws DbError.
class RecordWriter {
 public:
  RecordWriter(DbfFile& file, char* bytes) : file_(&file), bytes_(bytes) {}

  void SetText(FieldRef field, std::string_view text);
  void SetNumber(FieldRef field, double value);
  void SetBool(FieldRef field, bool value);
  void SetBlank(FieldRef field);

 private:
  DbfFile* file_;
  char* bytes_;
};

// Numbers as text, in one form whatever the system's language
// (platform/number_text.h).
using platform::FormatNumber;
using platform::LeadingNumber;
using platform::ParseNumber;

// Level-7 binary numbers: big-endian with the sign bit flipped, so that the
// bytes sort as the values do.
std::int32_t DecodeLong(const char* bytes);
void EncodeLong(char* bytes, std::int32_t value);
double DecodeDouble(const char* bytes);
void EncodeDouble(char* bytes, double value);

}  // namespace dbase
