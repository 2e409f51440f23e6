/*
 * Converts between a record's raw bytes and typed values, one field at a time. Every access first
 * resolves a FieldRef to an index, then slices the field out of the buffer by the layout's offset
 * and width. Reading picks a conversion by field type and falls back to a leading number or 0.
 * RecordWriter checks and formats a value before storing it where a check applies, and throws
 * DbError through FailField. Level-7 binary numbers pass through the big-endian helpers with the
 * sign bit flipped.
 */
#include "platform/dbase_record.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/code_page.h"
#include "platform/dbase_error.h"

namespace dbase {
namespace {

// Blank and NUL both count as padding, both for trimming and for telling whether a field is blank.
bool IsPad(char c) { return c == ' ' || c == '\0'; }

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsPad(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimRight(s);
  while (!s.empty() && IsPad(s.front())) s.remove_prefix(1);
  return s;
}

// True when every byte is padding: only NUL counts for binary fields, blank or NUL for the rest.
// An empty view counts as all padding.
bool AllBytes(std::string_view s, bool binary) {
  for (char c : s) {
    if (binary ? c != '\0' : !IsPad(c)) return false;
  }
  return true;
}

std::string FieldName(const DbfFile& file, int index) { return platform::Cp1252ToUtf8(file.Layout().Field(index).name); }

[[noreturn]] void FailField(const DbfFile& file, int index, const std::string& what) {
  throw DbError(file.Path(), "campo \"" + FieldName(file, index) + "\": " + what);
}

// Reads size bytes most significant first: the bytes 01 02 give 0x0102.
std::uint64_t GetBigEndian(const char* bytes, int size) {
  std::uint64_t v = 0;
  for (int i = 0; i < size; ++i) v = v << 8 | static_cast<unsigned char>(bytes[i]);
  return v;
}

// Writes the low size bytes of v, most significant first; any higher bits are dropped.
void PutBigEndian(char* bytes, int size, std::uint64_t v) {
  for (int i = size - 1; i >= 0; --i) {
    bytes[i] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
}

constexpr std::uint64_t kSign64 = std::uint64_t(1) << 63;

}  // namespace

// A FieldRef made from a position leaves name_ default-constructed, with a null data pointer,
// which is what marks a reference by position. Positions are range-checked here; names are looked
// up through the layout.
int FieldRef::Resolve(const DbfFile& file) const {
  const TableLayout& layout = file.Layout();
  if (name_.data() == nullptr) {
    if (index_ < 0 || index_ >= layout.FieldCount()) {
      throw DbError(file.Path(), "no existe el campo número " + std::to_string(index_));
    }
    return index_;
  }
  const int index = layout.FieldIndex(name_);
  if (index < 0) throw DbError(file.Path(), "no existe el campo \"" + platform::Cp1252ToUtf8(name_) + "\"");
  return index;
}

std::string_view RecordView::Raw(FieldRef field) const {
  const int i = field.Resolve(*file_);
  return {bytes_ + Layout().Offset(i), static_cast<std::size_t>(Layout().Field(i).width)};
}

// Numeric and Float text is parsed and reformatted, so a stored ' 5.00' reads as "5"; text that
// does not parse is returned trimmed, as stored.
std::string RecordView::Text(FieldRef field) const {
  const int i = field.Resolve(*file_);
  const FieldDef& f = Layout().Field(i);
  const std::string_view raw(bytes_ + Layout().Offset(i), static_cast<std::size_t>(f.width));
  switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
      const std::string_view text = Trim(raw);
      double value = 0;
      return text.empty() || !ParseNumber(text, value) ? std::string(text) : FormatNumber(value);
    }
    case FieldType::Logical:
      // Only the first byte decides. The NUL test is needed because strchr also finds the
      // terminator and would otherwise read a NUL byte as T.
      if (std::strchr("TtYy", raw[0]) && raw[0] != '\0') return "T";
      if (std::strchr("FfNn", raw[0]) && raw[0] != '\0') return "F";
      return {};
    case FieldType::Memo:
      return file_->ReadMemo(raw.data(), f.width);
    case FieldType::Long:
    case FieldType::AutoIncrement:
    case FieldType::Double:
      // Binary numbers are blank only when every byte is NUL; a stored 0 has its top bit set, so
      // it is not blank.
      return AllBytes(raw, true) ? std::string() : FormatNumber(Number(i));
    case FieldType::Timestamp:
      return {};
    default:
      return std::string(TrimRight(raw));
  }
}

double RecordView::Number(FieldRef field) const {
  const int i = field.Resolve(*file_);
  const FieldDef& f = Layout().Field(i);
  const std::string_view raw(bytes_ + Layout().Offset(i), static_cast<std::size_t>(f.width));
  switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
      double value = 0;
      // When the whole field does not parse, as with '12abc', its leading number 12 is used
      // instead.
      return ParseNumber(raw, value) ? value : LeadingNumber(raw);
    }
    case FieldType::Logical:
      return Bool(i) ? 1 : 0;
    case FieldType::Long:
    case FieldType::AutoIncrement:
      // A width other than 4 reads as 0.
      return f.width == 4 && !AllBytes(raw, true) ? DecodeLong(raw.data()) : 0;
    case FieldType::Double: {
      // Not-a-number bytes read as 0: a value unequal to itself would break
      // the order of every index on the field.
      const double value = f.width == 8 && !AllBytes(raw, true) ? DecodeDouble(raw.data()) : 0;
      return std::isnan(value) ? 0 : value;
    }
    case FieldType::Timestamp:
      return 0;
    case FieldType::Memo:
      return LeadingNumber(Text(i));
    default:
      return LeadingNumber(raw);
  }
}

// The clamp keeps the value inside the range of long long (about 9.22e18), beyond which llround
// gives no usable result; NaN and infinities are returned as 0 first.
long long RecordView::Integer(FieldRef field) const {
  const double value = Number(field);
  if (!std::isfinite(value)) return 0;
  constexpr double kLimit = 9.2e18;
  return std::llround(std::clamp(value, -kLimit, kLimit));
}

// Numeric types are true when not 0. Other types look at their first non-blank byte, so ' yes' is
// true and 'OK' is false.
bool RecordView::Bool(FieldRef field) const {
  const int i = field.Resolve(*file_);
  const FieldDef& f = Layout().Field(i);
  if (IsNumericType(f.type)) return Number(i) != 0;
  const std::string_view text = Trim(Raw(i));
  return !text.empty() && std::strchr("TtYy", text[0]) != nullptr;
}

bool RecordView::IsBlank(FieldRef field) const {
  const int i = field.Resolve(*file_);
  return AllBytes(Raw(i), IsBinaryType(Layout().Field(i).type));
}

// Binary fields blank to NUL bytes and all others to blanks, which is what IsBlank treats as
// empty.
void RecordWriter::SetBlank(FieldRef field) {
  const int i = field.Resolve(*file_);
  const FieldDef& f = file_->Layout().Field(i);
  std::memset(bytes_ + file_->Layout().Offset(i), IsBinaryType(f.type) ? '\0' : ' ', static_cast<std::size_t>(f.width));
}

void RecordWriter::SetText(FieldRef field, std::string_view text) {
  const int i = field.Resolve(*file_);
  const FieldDef& f = file_->Layout().Field(i);
  char* p = bytes_ + file_->Layout().Offset(i);
  const std::size_t width = static_cast<std::size_t>(f.width);
  switch (f.type) {
    // Text longer than the field is cut: 'ABCDE' stored in a width of 3 becomes ABC. Shorter text
    // is padded with blanks.
    case FieldType::Character: {
      const std::size_t n = std::min(width, text.size());
      std::copy_n(text.data(), n, p);  // an empty view's data() may be null
      std::memset(p + n, ' ', width - n);
      return;
    }
    case FieldType::Memo:
      file_->WriteMemo(p, f.width, text);
      return;
    case FieldType::Date: {
      // After trimming, the text must be empty, which stores a blank date, or exactly eight
      // digits. The digits are not checked as a calendar date.
      const std::string_view date = Trim(text);
      const bool digits = date.size() == 8 && date.find_first_not_of("0123456789") == std::string_view::npos;
      if (!date.empty() && !digits) FailField(*file_, i, "\"" + platform::Cp1252ToUtf8(text) + "\" no es una fecha AAAAMMDD");
      std::memset(p, ' ', width);
      std::copy_n(date.data(), date.size(), p);
      return;
    }
    case FieldType::Logical: {
      // Only the first character is read: 'yes' is true and '0' is false.
      const std::string_view value = Trim(text);
      if (value.empty()) return SetBlank(i);
      if (std::strchr("TtYy1", value[0])) return SetBool(i, true);
      if (std::strchr("FfNn0", value[0])) return SetBool(i, false);
      FailField(*file_, i, "\"" + platform::Cp1252ToUtf8(text) + "\" no es un valor lógico");
    }
    default: {
      // All remaining types store blank text as a blank field. Any other text must be accepted by
      // ParseNumber and is then written through SetNumber.
      if (Trim(text).empty()) return SetBlank(i);
      double value = 0;
      if (!ParseNumber(text, value)) FailField(*file_, i, "\"" + platform::Cp1252ToUtf8(text) + "\" no es un número");
      SetNumber(i, value);
    }
  }
}

void RecordWriter::SetNumber(FieldRef field, double value) {
  const int i = field.Resolve(*file_);
  const FieldDef& f = file_->Layout().Field(i);
  char* p = bytes_ + file_->Layout().Offset(i);
  // NaN and infinities are refused for every field type.
  if (!std::isfinite(value)) FailField(*file_, i, "el valor no es un número");
  switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
      // The text is built for the field's width and decimals; text longer than the width means the
      // value does not fit.
      const std::string text = platform::FixedNumber(value, f.width, f.decimals);
      if (static_cast<int>(text.size()) > f.width) {
        FailField(*file_, i, "el valor " + FormatNumber(value) + " no cabe en el campo");
      }
      std::memcpy(p, text.data(), static_cast<std::size_t>(f.width));
      return;
    }
    case FieldType::Long:
    case FieldType::AutoIncrement: {
      // Rounds before the range check, so 2.5 stores 3 and 2147483647.4 still fits.
      const double rounded = std::round(value);
      if (f.width != 4 || rounded < std::numeric_limits<std::int32_t>::min() ||
          rounded > std::numeric_limits<std::int32_t>::max()) {
        FailField(*file_, i, "el valor " + FormatNumber(value) + " no cabe en el campo");
      }
      EncodeLong(p, static_cast<std::int32_t>(rounded));
      return;
    }
    case FieldType::Double:
      if (f.width != 8) FailField(*file_, i, "el campo no admite escritura");
      EncodeDouble(p, value);
      return;
    case FieldType::Logical:
      return SetBool(i, value != 0);
    // A number written to a text field is stored in its shortest form, so 1.5 becomes "1.5".
    case FieldType::Character:
      return SetText(i, FormatNumber(value));
    default:
      FailField(*file_, i, "el campo no admite un número");
  }
}

void RecordWriter::SetBool(FieldRef field, bool value) {
  const int i = field.Resolve(*file_);
  const FieldDef& f = file_->Layout().Field(i);
  if (f.type == FieldType::Logical) {
    bytes_[file_->Layout().Offset(i)] = value ? 'T' : 'F';
  } else if (IsNumericType(f.type)) {
    SetNumber(i, value ? 1 : 0);
  } else {
    SetText(i, value ? "T" : "F");
  }
}

// Flipping the top bit maps INT32_MIN..INT32_MAX onto 0..0xFFFFFFFF in the same order: 0 is stored
// as 80 00 00 00 and -1 as 7F FF FF FF.
std::int32_t DecodeLong(const char* bytes) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetBigEndian(bytes, 4)) ^ 0x80000000u);
}

void EncodeLong(char* bytes, std::int32_t value) {
  PutBigEndian(bytes, 4, static_cast<std::uint32_t>(value) ^ 0x80000000u);
}

double DecodeDouble(const char* bytes) {
  std::uint64_t bits = GetBigEndian(bytes, 8);
  // Stored bits with the top bit set are non-negative values that only had their sign bit set. All
  // other stored bits are negative values with every bit inverted, and inverting them again
  // restores the value.
  bits = (bits & kSign64) ? bits & ~kSign64 : ~bits;
  return std::bit_cast<double>(bits);
}

void EncodeDouble(char* bytes, double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  // Non-negative values get the sign bit set, so they sort above every negative. Negatives are
  // inverted whole, so a larger magnitude gives smaller bytes: 1.0 is stored as BF F0 00 ..., and
  // -1.0 as 40 0F FF ....
  bits = (bits & kSign64) ? ~bits : bits | kSign64;
  PutBigEndian(bytes, 8, bits);
}

}  // namespace dbase
