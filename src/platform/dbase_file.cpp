#include "platform/dbase_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/dbase_error.h"
#include "platform/dbase_record.h"
#include "platform/file_system.h"

namespace dbase {
namespace {

constexpr std::uint8_t kLanguageDriver1252 = 0x57;  // "ANSI", code page 1252
constexpr char kHeaderEnd = 0x0D;
constexpr char kFileEnd = 0x1A;
constexpr std::uint32_t kMainHeader = 32;
constexpr std::uint32_t kLevel7Prefix = 68;  // main header, language driver name, 4 reserved
constexpr std::uint32_t kDescriptor3 = 32;
constexpr std::uint32_t kDescriptor7 = 48;
constexpr std::uint32_t kMemoBlock3 = 512;
constexpr std::size_t kMaxMemo = 16u << 20;  // longer memos are damaged pointers

std::uint16_t GetU16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}

std::uint32_t GetU32(const char* p) {
  return static_cast<std::uint32_t>(GetU16(p)) | static_cast<std::uint32_t>(GetU16(p + 2)) << 16;
}

void PutU16(char* p, std::uint32_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>((v >> 8) & 0xFF);
}

void PutU32(char* p, std::uint32_t v) {
  PutU16(p, v & 0xFFFF);
  PutU16(p + 2, v >> 16);
}

// Year since 1900, month and day of today, as the header stores them.
void PutToday(char* p) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  p[0] = static_cast<char>(std::clamp(local.tm_year, 0, 255));
  p[1] = static_cast<char>(local.tm_mon + 1);
  p[2] = static_cast<char>(local.tm_mday);
}

std::string ErrnoText() { return platform::FileErrorText(errno); }

// Throws when a table of `rows` rows of `recordLength` bytes, `missing` of
// them counted but not there, is beyond `limits`.
void RefuseBeyond(const std::string& path, const TableLimits& limits, std::uint32_t rows, std::uint32_t recordLength,
                  std::uint32_t missing) {
  if (rows > limits.MostRows) throw TooManyRows(path, rows, limits.MostRows);
  if (recordLength > limits.MostRecordLength) {
    throw DbError(path, "sus filas miden " + std::to_string(recordLength) + " bytes y caben " +
                            std::to_string(limits.MostRecordLength) + " como máximo");
  }
  if (missing > 0) {
    throw DbError(path, "archivo dañado: tiene " + std::to_string(rows) + " filas de las " +
                            std::to_string(rows + missing) + " que dice su cabecera");
  }
}

// The levels whose fields the reader knows: dBase III and IV (and their
// relatives) and level 7.
bool IsKnownLevel(std::uint8_t version) { return (version & 0x07) == 3 || (version & 0x07) == 4; }

// Whether a table of this version byte (of a known level) may hold the
// field: the types of its level with the widths they are stored in, a memo
// only where the version announces a memo file (memos point into it by a
// 10-digit block number).
bool LevelAllows(std::uint8_t version, const FieldDef& f) {
  const bool level7 = (version & 0x07) == 4;
  switch (f.type) {
    case FieldType::Character: return f.width >= 1;
    case FieldType::Numeric:
    case FieldType::Float: return f.width >= 1 && f.width <= 20 && f.decimals < f.width;
    case FieldType::Logical: return f.width == 1;
    case FieldType::Date: return f.width == 8;
    case FieldType::Memo: return (version & 0x80) != 0 && f.width == 10;
    case FieldType::Long:
    case FieldType::AutoIncrement: return level7 && f.width == 4;
    case FieldType::Double:
    case FieldType::Timestamp: return level7 && f.width == 8;
  }
  return false;
}

bool IsWrittenType(FieldType type) {
  switch (type) {
    case FieldType::Character:
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Logical:
    case FieldType::Date:
    case FieldType::Memo:
      return true;
    default:
      return false;
  }
}

void CheckDefinitions(const std::string& path, const std::vector<FieldDef>& fields, bool level7) {
  const auto fail = [&](const std::string& message) { throw DbError(path, message); };
  if (fields.empty() || fields.size() > 255) fail("una tabla tiene de 1 a 255 campos");
  const std::size_t maxName = level7 ? 31 : 10;
  std::size_t recordLength = 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& f = fields[i];
    const std::string label = "campo \"" + platform::Cp1252ToUtf8(f.name) + "\": ";
    if (f.name.empty() || f.name.size() > maxName ||
        f.name.find_first_of(std::string_view(" \0", 2)) != std::string::npos) {
      fail(label + "nombre no válido");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (platform::EqualsNoCaseCp1252(fields[j].name, f.name)) fail(label + "nombre repetido");
    }
    bool ok = IsWrittenType(f.type);
    switch (f.type) {
      case FieldType::Character: ok = f.width >= 1 && f.width <= 254 && f.decimals == 0; break;
      case FieldType::Numeric:
      case FieldType::Float:
        ok = f.width >= 1 && f.width <= 20 && f.decimals >= 0 && (f.decimals == 0 || f.decimals <= f.width - 2);
        break;
      case FieldType::Logical: ok = f.width == 1 && f.decimals == 0; break;
      case FieldType::Date: ok = f.width == 8 && f.decimals == 0; break;
      case FieldType::Memo: ok = ok && !level7 && f.width == 10 && f.decimals == 0; break;
      default: break;
    }
    if (!ok) fail(label + "tipo, longitud o decimales no válidos");
    recordLength += static_cast<std::size_t>(f.width);
  }
  if (recordLength > 65535) fail("el registro es demasiado largo");
}

}  // namespace

bool IsNumericType(FieldType type) {
  return type == FieldType::Numeric || type == FieldType::Float || type == FieldType::Long ||
         type == FieldType::Double || type == FieldType::AutoIncrement;
}

bool IsBinaryType(FieldType type) {
  return type == FieldType::Long || type == FieldType::Double || type == FieldType::AutoIncrement ||
         type == FieldType::Timestamp;
}

TableLayout::TableLayout(std::vector<FieldDef> fields) : fields_(std::move(fields)) {
  int offset = 1;
  offsets_.reserve(fields_.size());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    offsets_.push_back(offset);
    offset += fields_[i].width;
    byUpperName_.emplace(platform::ToUpperCp1252(fields_[i].name), static_cast<int>(i));
  }
  recordLength_ = offset;
}

int TableLayout::FieldIndex(std::string_view name) const {
  const auto it = byUpperName_.find(platform::ToUpperCp1252(name));
  return it == byUpperName_.end() ? -1 : it->second;
}

void CreateDbfFile(const std::string& path, const std::vector<FieldDef>& fields, FileLevel requested) {
  bool level7 = requested == FileLevel::Level7;
  for (const FieldDef& f : fields) level7 = level7 || f.name.size() > 10;
  CheckDefinitions(path, fields, level7);
  const bool hasMemo = std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.type == FieldType::Memo; });

  const std::uint32_t descriptor = level7 ? kDescriptor7 : kDescriptor3;
  const std::uint32_t headerLength = (level7 ? kLevel7Prefix : kMainHeader) + descriptor * fields.size() + 1;
  const TableLayout layout(fields);
  std::string bytes(headerLength + 1, '\0');
  char* h = bytes.data();
  h[0] = static_cast<char>(level7 ? 0x04 : hasMemo ? 0x83 : 0x03);
  PutToday(h + 1);
  PutU32(h + 4, 0);
  PutU16(h + 8, headerLength);
  PutU16(h + 10, static_cast<std::uint32_t>(layout.RecordLength()));
  h[28] = 0;  // no .mdx
  h[29] = static_cast<char>(kLanguageDriver1252);
  std::uint32_t pos = kMainHeader;
  if (level7) {
    std::memcpy(h + pos, "DBWINUS0", 8);
    pos = kLevel7Prefix;
  }
  for (const FieldDef& f : fields) {
    char* d = h + pos;
    std::memcpy(d, f.name.data(), f.name.size());
    if (level7) {
      d[32] = static_cast<char>(f.type);
      d[33] = static_cast<char>(f.width);
      d[34] = static_cast<char>(f.decimals);
    } else {
      d[11] = static_cast<char>(f.type);
      d[16] = static_cast<char>(f.width);
      d[17] = static_cast<char>(f.decimals);
    }
    pos += descriptor;
  }
  h[pos] = kHeaderEnd;
  h[pos + 1] = kFileEnd;

  if (!platform::WriteFileAtomically(path, bytes)) {
    throw DbError(path, "no se puede crear el archivo: " + ErrnoText());
  }
  if (hasMemo) {
    std::string memo(kMemoBlock3, '\0');
    PutU32(memo.data(), 1);  // the next free block
    memo[16] = 0x03;
    if (!platform::WriteFileAtomically(MemoPathFor(path), memo)) {
      throw DbError(path, "no se puede crear el archivo de memos: " + ErrnoText());
    }
  }
}

std::string MemoPathFor(const std::string& dbfPath) {
  const std::filesystem::path p(dbfPath);
  const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string();
  return platform::ResolveFileName(folder, p.stem().string() + ".dbt");
}

// The memo file: dBase III (512-byte blocks, each memo ended by 0x1A) or
// dBase IV and level 7 (blocks of the size in its header, each memo starting
// with FF FF 08 00 and its length).
struct DbfFile::Memo {
  std::string path;
  // Why no memo can be read from it, naming it ("" when they can); with
  // `missing`, because nothing stands at its name.
  std::string fault;
  bool missing = false;
  int fd = -1;
  bool writable = false;
  bool dbase3 = true;
  std::uint32_t blockSize = kMemoBlock3;
  std::uint32_t nextBlock = 0;
  std::uint64_t size = 0;

  // What a message says of it: "su archivo de memos "notas.dbt" " + `what`.
  std::string Says(std::string_view what) const {
    return "su archivo de memos \"" + std::filesystem::path(path).filename().string() + "\" " + std::string(what);
  }

  ~Memo() {
    if (fd >= 0) ::close(fd);
  }

  std::string ReadAt(std::uint64_t offset, std::size_t size) const {
    std::string out(size, '\0');
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return out;
  }
};

DbfFile::DbfFile(std::string path, const std::optional<TableLimits>& limits) : path_(std::move(path)) {
  Load(limits);
}

DbfFile::~DbfFile() {
  if (fd_ >= 0) ::close(fd_);
}

void DbfFile::Fail(std::string_view message) const { throw DbError(path_, message); }

void DbfFile::Load(const std::optional<TableLimits>& limits) {
  // The table is judged by its main header before its rows are read: it
  // holds no more than the rows its header counts, one row appended whose
  // count was not yet written (as an append cut short leaves it) and the end
  // mark. Those are read, so that a whole row past the count is seen, and
  // none when the counted rows are more, or longer, than the limits allow.
  std::uint32_t declaredCount = 0, recordLength = 0;
  const auto judge = [&](std::string_view start) -> std::optional<platform::FileLimits> {
    if (start.size() < kMainHeader) return std::nullopt;
    declaredCount = GetU32(start.data() + 4);
    recordLength = GetU16(start.data() + 10);
    if (limits && (declaredCount > limits->MostRows || recordLength > limits->MostRecordLength)) return std::nullopt;
    const std::uint64_t rows = GetU16(start.data() + 8) + std::uint64_t(declaredCount) * recordLength;
    return platform::FileLimits{rows + recordLength + 1, rows + recordLength + 1};
  };
  std::string bytes;
  switch (platform::ReadJudgedFile(path_, kMainHeader, judge, bytes)) {
    case platform::JudgedRead::Read: break;
    case platform::JudgedRead::CannotRead: {
      const std::string reason = ErrnoText();
      if (const std::string notAFile = platform::NotAFileText(path_); !notAFile.empty()) Fail(notAFile);
      Fail(platform::FileExists(path_) ? "no se puede leer el archivo: " + reason : "la tabla no existe");
    }
    case platform::JudgedRead::Refused:
      if (limits) RefuseBeyond(path_, *limits, declaredCount, recordLength, 0);
      Fail("archivo dañado: la cabecera está incompleta");
    case platform::JudgedRead::TooLarge: Fail("archivo dañado: es mayor de lo que su cabecera permite");
  }
  const char* h = bytes.data();
  version_ = static_cast<std::uint8_t>(h[0]);
  level7_ = (version_ & 0x07) == 4;
  if (version_ == 0x00 || version_ == 0x02) Fail("no es una tabla dBase");
  headerLength_ = GetU16(h + 8);
  const std::uint32_t descriptor = level7_ ? kDescriptor7 : kDescriptor3;
  const std::uint32_t first = level7_ ? kLevel7Prefix : kMainHeader;
  if (headerLength_ < first + descriptor + 1 || headerLength_ > bytes.size() || recordLength < 2) {
    Fail("archivo dañado: la cabecera no es válida");
  }

  // The program's own reader reads past what it can make sense of; a reader
  // with limits refuses the first such damage (CheckLimits).
  const auto noteDamage = [&](std::string text) {
    if (damage_.empty()) damage_ = std::move(text);
  };
  if (!IsKnownLevel(version_)) {
    noteDamage("la versión de la tabla (" + std::to_string(version_) + ") no es de dBase III, IV ni 7");
  }
  std::vector<FieldDef> fields;
  std::uint32_t pos = first;
  for (; pos + descriptor <= headerLength_ && h[pos] != kHeaderEnd; pos += descriptor) {
    const char* d = h + pos;
    const std::size_t nameSize = level7_ ? 32 : 11;
    const std::string_view raw(d, nameSize);
    const std::size_t nameEnd = raw.find('\0');
    FieldDef f;
    f.name = std::string(raw.substr(0, nameEnd));
    // A name not ended within its bytes runs into what follows, and bytes
    // after its end tell a descriptor that is not what it seems: either way
    // the name looked up is not the one read.
    const bool nameEnded = nameEnd != std::string_view::npos && raw.find_first_not_of('\0', nameEnd) == std::string_view::npos;
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    if (!nameEnded) noteDamage("el nombre del campo \"" + platform::Cp1252ToUtf8(f.name) + "\" no acaba donde debe");
    const char* t = d + (level7_ ? 32 : 11);
    f.type = static_cast<FieldType>(t[0]);
    f.width = static_cast<unsigned char>(t[level7_ ? 1 : 5]);
    f.decimals = static_cast<unsigned char>(t[level7_ ? 2 : 6]);
    if (f.type == FieldType::Character) {
      // Character fields longer than 255 keep the high byte in the decimals.
      f.width += f.decimals * 256;
      f.decimals = 0;
    }
    if (f.width == 0 || f.name.empty()) Fail("archivo dañado: un campo no es válido");
    if (!LevelAllows(version_, f)) {
      noteDamage("el campo \"" + platform::Cp1252ToUtf8(f.name) + "\" es de un tipo o una longitud que la tabla no admite");
    }
    if (f.type == FieldType::AutoIncrement && level7_) {
      autoIncrements_.push_back({static_cast<int>(fields.size()), pos + 40, GetU32(d + 40)});
    }
    fields.push_back(std::move(f));
  }
  if (fields.empty()) Fail("archivo dañado: la tabla no tiene campos");
  // The rows start right after the descriptors' end mark; a header length
  // that says otherwise would shift every field.
  if (pos + 1 != headerLength_ || h[pos] != kHeaderEnd) {
    noteDamage("la longitud de la cabecera no coincide con los campos");
  }
  layout_ = TableLayout(std::move(fields));
  if (static_cast<std::uint32_t>(layout_.RecordLength()) != recordLength) {
    Fail("archivo dañado: la longitud del registro no coincide con los campos");
  }

  // A count larger than the file holds is cut to the complete rows there;
  // a reader with limits hears of it (CheckLimits).
  const std::uint64_t available = (bytes.size() - headerLength_) / recordLength;
  count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(declaredCount, available));
  missingRows_ = declaredCount - count_;
  // A whole row past the count is what an append cut short leaves of our
  // own tables, which skip it (and write over it with the next append); from
  // outside it is a row the header hides, and bytes there that begin with a
  // row's flag are a row it hides cut short. The end mark followed by zeros
  // alone is how some writers pad a whole table.
  const std::string_view after = std::string_view(bytes).substr(
      std::min<std::size_t>(bytes.size(), headerLength_ + std::size_t(count_) * recordLength));
  const bool padded =
      !after.empty() && after[0] == kFileEnd && after.find_first_not_of('\0', 1) == std::string_view::npos;
  rowPastCount_ = count_ == declaredCount && !padded && after.size() >= recordLength;
  if (count_ == declaredCount && !padded && !rowPastCount_ && !after.empty() && (after[0] == ' ' || after[0] == '*')) {
    noteDamage("tras sus " + std::to_string(count_) + " filas hay parte de otra que su cabecera no cuenta");
  }
  for (std::uint32_t r = 0; r < count_; ++r) {
    const char flag = h[headerLength_ + std::size_t(r) * recordLength];
    if (flag != ' ' && flag != '*') {
      noteDamage("la fila " + std::to_string(r + 1) + " no está marcada ni como válida ni como borrada");
      break;
    }
  }
  // The rows stay where they were read, without the header before them.
  bytes.erase(0, headerLength_);
  bytes.resize(std::size_t(count_) * recordLength);
  rows_ = std::move(bytes);

  // Every memo pointer of every row is judged against the memo file, which
  // is judged itself when anything stands at its name.
  for (int field = 0; field < layout_.FieldCount() && memoFault_.empty(); ++field) {
    if (layout_.Field(field).type != FieldType::Memo) continue;
    for (std::uint32_t r = 1; r <= count_ && memoFault_.empty(); ++r) {
      memoFault_ = MemoFault(Record(r) + layout_.Offset(field), layout_.Field(field).width, nullptr);
    }
    if (memoFault_.empty() && !MemoFile().missing) memoFault_ = MemoFile().fault;
  }
  if (limits) CheckLimits(*limits);
}

void DbfFile::CheckLimits(const TableLimits& limits) const {
  RefuseBeyond(path_, limits, count_, static_cast<std::uint32_t>(layout_.RecordLength()), missingRows_);
  if (!damage_.empty()) Fail("archivo dañado: " + damage_);
  if (rowPastCount_) {
    Fail("archivo dañado: tiene " + std::to_string(count_ + 1) + " filas y su cabecera dice " + std::to_string(count_));
  }
  if (!memoFault_.empty()) Fail(memoFault_);
}

// Blanks, except in level-7 binary fields, where blanks would read as a
// number: those are zero bytes, the empty value there.
std::string DbfFile::BlankRecord() const {
  std::string record(static_cast<std::size_t>(layout_.RecordLength()), ' ');
  for (int i = 0; i < layout_.FieldCount(); ++i) {
    if (IsBinaryType(layout_.Field(i).type)) {
      std::fill_n(record.begin() + layout_.Offset(i), layout_.Field(i).width, '\0');
    }
  }
  return record;
}

void DbfFile::EnsureWritable() {
  if (fd_ >= 0) return;
  if (readOnly_) Fail("la tabla es de solo lectura");
  fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) {
    readOnly_ = true;
    Fail("no se puede escribir en la tabla: " + ErrnoText());
  }
}

void DbfFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  EnsureWritable();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, static_cast<const char*>(data) + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("no se puede escribir en la tabla: " + ErrnoText());
    done += static_cast<std::size_t>(n);
  }
  dirty_ = true;
}

void DbfFile::WriteCountAndDate() {
  char bytes[7];
  PutToday(bytes);
  PutU32(bytes + 3, count_);
  WriteAt(1, bytes, sizeof bytes);
  dateWritten_ = true;
}

void DbfFile::WriteRecord(std::uint32_t recno, const char* bytes) {
  const std::size_t length = static_cast<std::size_t>(layout_.RecordLength());
  WriteAt(headerLength_ + std::uint64_t(recno - 1) * length, bytes, length);
  std::memcpy(rows_.data() + std::size_t(recno - 1) * length, bytes, length);
  if (!dateWritten_) WriteCountAndDate();
}

std::uint32_t DbfFile::AppendRecord(std::string bytes) {
  EnsureWritable();
  const std::size_t length = static_cast<std::size_t>(layout_.RecordLength());
  bytes.resize(length, ' ');
  for (AutoIncrement& a : autoIncrements_) {
    EncodeLong(bytes.data() + layout_.Offset(a.field), static_cast<std::int32_t>(a.next));
    ++a.next;
    char next[4];
    PutU32(next, a.next);
    WriteAt(a.headerOffset, next, sizeof next);
  }
  bytes.push_back(kFileEnd);
  WriteAt(headerLength_ + std::uint64_t(count_) * length, bytes.data(), bytes.size());
  rows_.append(bytes, 0, length);
  ++count_;
  rowPastCount_ = false;
  WriteCountAndDate();
  return count_;
}

void DbfFile::DeleteRecord(std::uint32_t recno) {
  const std::size_t length = static_cast<std::size_t>(layout_.RecordLength());
  WriteAt(headerLength_ + std::uint64_t(recno - 1) * length, "*", 1);
  rows_[std::size_t(recno - 1) * length] = '*';
  if (!dateWritten_) WriteCountAndDate();
}

void DbfFile::Empty() {
  EnsureWritable();
  if (::ftruncate(fd_, headerLength_) != 0) Fail("no se puede vaciar la tabla: " + ErrnoText());
  WriteAt(headerLength_, &kFileEnd, 1);
  rows_.clear();
  count_ = 0;
  rowPastCount_ = false;
  WriteCountAndDate();
  // Our own memo files start again too; others keep their blocks, which no
  // row points at any more.
  const bool hasMemo = std::any_of(layout_.Fields().begin(), layout_.Fields().end(),
                                   [](const FieldDef& f) { return f.type == FieldType::Memo; });
  if (hasMemo && version_ == 0x83 && platform::FileExists(MemoPathFor(path_))) {
    Memo& memo = MemoFile();
    char header[4];
    PutU32(header, 1);
    if (memo.fd < 0 || !memo.writable || ::ftruncate(memo.fd, kMemoBlock3) != 0 ||
        ::pwrite(memo.fd, header, sizeof header, 0) != sizeof header) {
      Fail("no se puede vaciar el archivo de memos: " + ErrnoText());
    }
    memo.nextBlock = 1;
    memo.size = kMemoBlock3;
    memo.fault.clear();  // a header cut short is whole again
  }
  memoFault_.clear();
}

void DbfFile::Flush() {
  if (!dirty_) return;
  if (fd_ >= 0 && ::fdatasync(fd_) != 0) Fail("no se puede guardar la tabla: " + ErrnoText());
  if (memo_ && memo_->fd >= 0 && memo_->writable) ::fdatasync(memo_->fd);
  dirty_ = false;
}

DbfFile::Memo& DbfFile::MemoFile() const {
  if (memo_) return *memo_;
  memo_ = std::make_unique<Memo>();
  Memo& m = *memo_;
  m.path = MemoPathFor(path_);
  m.dbase3 = version_ == 0x83;
  // Judged as a table is: only a regular file is opened (a pipe or a device
  // is never opened, so nothing blocks or reads without end).
  struct stat status;
  if (::stat(m.path.c_str(), &status) != 0) {
    const int error = errno;
    m.missing = error == ENOENT && !platform::NameTaken(m.path);
    m.fault = m.missing ? m.Says("no existe")
              : error == ENOENT ? m.Says(platform::NotAFileText(m.path))
                                : m.Says("no se puede leer: " + platform::FileErrorText(error));
    return m;
  }
  if (!S_ISREG(status.st_mode)) {
    m.fault = m.Says(S_ISDIR(status.st_mode) ? platform::NotAFileText(m.path)
                                             : platform::FileErrorText(platform::NotRegularFileError));
    return m;
  }
  m.fd = ::open(m.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  m.writable = m.fd >= 0;
  if (m.fd < 0) m.fd = ::open(m.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (m.fd < 0) {
    m.fault = m.Says("no se puede leer: " + ErrnoText());
    return m;
  }
  if (::fstat(m.fd, &status) != 0 || !S_ISREG(status.st_mode)) {  // replaced meanwhile
    ::close(m.fd);
    m.fd = -1;
    m.fault = m.Says(platform::FileErrorText(platform::NotRegularFileError));
    return m;
  }
  m.size = static_cast<std::uint64_t>(status.st_size);
  // The header: the next free block, and in dBase IV the block size.
  const std::string header = m.ReadAt(0, 24);
  if (header.size() < 24 || (m.dbase3 && m.size < kMemoBlock3)) {
    m.fault = m.Says("está dañado: la cabecera está incompleta");
  }
  if (header.size() >= 4) m.nextBlock = GetU32(header.data());
  if (!m.dbase3 && header.size() >= 22) {
    const std::uint32_t size = GetU16(header.data() + 20);
    if (size >= 32) m.blockSize = size;
  }
  return m;
}

namespace {

// The block number stored in a memo field: 4 bytes little-endian, or the
// decimal text of the usual 10-character field, blanks or zero bytes about
// its digits; 0 for a blank field (no memo), none for anything else.
std::optional<std::uint64_t> MemoBlock(const char* fieldBytes, int width) {
  if (width == 4) return GetU32(fieldBytes);
  const std::string_view text(fieldBytes, static_cast<std::size_t>(width));
  const std::size_t first = text.find_first_not_of(std::string_view(" \0", 2));
  if (first == std::string_view::npos) return 0;
  // Held below 2^40, far past the end of any memo file, so that the offset
  // it makes cannot overflow.
  constexpr std::uint64_t kFarBlock = std::uint64_t(1) << 40;
  std::size_t end = first;
  std::uint64_t block = 0;
  for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end) {
    block = std::min(block * 10 + static_cast<std::uint64_t>(text[end] - '0'), kFarBlock);
  }
  if (end == first || text.find_first_not_of(std::string_view(" \0", 2), end) != std::string_view::npos) {
    return std::nullopt;
  }
  return block;
}

}  // namespace

std::string DbfFile::MemoFault(const char* fieldBytes, int width, std::string* text) const {
  const std::optional<std::uint64_t> block = MemoBlock(fieldBytes, width);
  if (block == 0) return {};
  const Memo& m = MemoFile();
  if (!block) return m.Says("no se puede leer: un campo memo no guarda un número de bloque");
  if (!m.fault.empty()) return m.fault;
  const std::uint64_t start = *block * m.blockSize;
  if (start >= m.size) return m.Says("está dañado: un memo empieza más allá de su final");
  if (!m.dbase3) {
    const std::string head = m.ReadAt(start, 8);
    if (head.size() == 8 && static_cast<unsigned char>(head[0]) == 0xFF && static_cast<unsigned char>(head[1]) == 0xFF &&
        head[2] == 0x08 && head[3] == 0x00) {
      const std::uint32_t length = GetU32(head.data() + 4);
      if (length < 8 || start + length > m.size) return m.Says("está dañado: un memo acaba más allá de su final");
      if (text) {
        *text = m.ReadAt(start + 8, std::min<std::size_t>(length - 8, kMaxMemo));
        if (const std::size_t end = text->find_first_of("\x1A\x1F"); end != std::string::npos) text->resize(end);
      }
      return {};
    }
  }
  // dBase III: up to the end mark; a memo that reaches the end of the file
  // without it was cut short.
  std::string read;
  std::string& memo = text ? *text : read;
  memo.clear();
  for (std::uint64_t at = start; memo.size() < kMaxMemo; at += kMemoBlock3) {
    const std::string chunk = m.ReadAt(at, kMemoBlock3);
    const std::size_t end = chunk.find(kFileEnd);
    memo.append(chunk, 0, end);
    if (end != std::string::npos) break;
    if (chunk.size() < kMemoBlock3) return m.Says("está dañado: un memo acaba sin su marca de final");
  }
  return {};
}

std::string DbfFile::ReadMemo(const char* fieldBytes, int width) const {
  std::string text;
  if (const std::string fault = MemoFault(fieldBytes, width, &text); !fault.empty()) Fail(fault);
  return text;
}

void DbfFile::WriteMemo(char* fieldBytes, int width, std::string_view text) {
  if (text.empty()) {
    std::memset(fieldBytes, ' ', static_cast<std::size_t>(width));
    return;
  }
  Memo& m = MemoFile();
  if (m.fd < 0 || !m.writable || !m.fault.empty() || !m.dbase3 || m.nextBlock == 0) {
    Fail("no se puede escribir en el archivo de memos");
  }
  std::string data(text);
  data += "\x1A\x1A";
  const std::uint32_t blocks = static_cast<std::uint32_t>((data.size() + kMemoBlock3 - 1) / kMemoBlock3);
  data.resize(std::size_t(blocks) * kMemoBlock3, '\0');
  const std::uint32_t block = m.nextBlock;
  const std::string number = std::to_string(block);
  if (number.size() > static_cast<std::size_t>(width)) Fail("el archivo de memos está lleno");
  char header[4];
  PutU32(header, block + blocks);
  if (::pwrite(m.fd, data.data(), data.size(), static_cast<off_t>(std::uint64_t(block) * kMemoBlock3)) !=
          static_cast<ssize_t>(data.size()) ||
      ::pwrite(m.fd, header, sizeof header, 0) != sizeof header) {
    Fail("no se puede escribir en el archivo de memos: " + ErrnoText());
  }
  m.nextBlock = block + blocks;
  m.size = std::max(m.size, std::uint64_t(block + blocks) * kMemoBlock3);
  dirty_ = true;
  std::memset(fieldBytes, ' ', static_cast<std::size_t>(width));
  std::memcpy(fieldBytes + width - number.size(), number.data(), number.size());
}

}  // namespace dbase
