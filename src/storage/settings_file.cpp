#include "storage/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "engine/search/run_state.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "storage/byte_stream.h"
#include "storage/file_messages.h"
#include "storage/open_data_set.h"

namespace {

using storage::ByteReader;
using storage::ByteWriter;

constexpr std::size_t kTagSize = 20;
// A settings file is read when it opens with the data-set format's prefix
// and its current version letter.
constexpr std::size_t kCheckedTagBytes = 9;
constexpr std::size_t kFolderField = 81;
constexpr std::size_t kRecentFileField = 260;
constexpr double kLeastAutosaveMinutes = 1;
constexpr double kMostAutosaveMinutes = 100000;

ProgramSettings MakeInitialSettings() {
  ProgramSettings settings{};
  settings.MainFont = DefaultFont();
  settings.AutosaveMinutes = 10;
  SetField(settings.BackupFileName, "RESPALDO");
  return settings;
}

// Reads fields in order until the first one the file no longer holds
// whole; every field after it is absent too.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : in_(bytes) {}

  bool Read(void* target, std::size_t size) {
    if (ok_) ok_ = in_.Read(target, size);
    return ok_;
  }
  template <typename T>
  bool ReadValue(T& value) {
    return Read(&value, sizeof value);
  }
  // A 16-bit value, read as unsigned.
  bool ReadUInt16(int32_t& value) {
    uint16_t stored;
    if (!ReadValue(stored)) return false;
    value = stored;
    return true;
  }
  bool ReadFlag(uint8_t& flag) {
    int32_t value;
    if (!ReadUInt16(value)) return false;
    flag = (value & 0xFF) != 0 ? 1 : 0;
    return true;
  }
  // A text field: ended inside its width.
  template <std::size_t N>
  bool ReadText(char (&field)[N]) {
    char stored[N];
    if (!Read(stored, N)) return false;
    stored[N - 1] = 0;
    std::memcpy(field, stored, N);
    return true;
  }

 private:
  ByteReader in_;
  bool ok_ = true;
};

template <std::size_t N>
void WriteText(ByteWriter& out, const char (&field)[N]) {
  out.Write(field, N);
}

// A path as a fixed field holds it: Windows-1252, ended inside the field.
// None for a path that does not fit or that the code page cannot hold:
// cutting it would name another file.
std::optional<std::string> StoredPath(const std::string& path, std::size_t field) {
  std::string stored;
  if (!platform::Utf8ToCp1252(path, stored) || stored.size() >= field) return std::nullopt;
  return stored;
}

// A path that its field cannot hold is written as an empty field.
void WritePath(ByteWriter& out, const std::string& path, std::size_t field) {
  std::string stored = StoredPath(path, field).value_or(std::string());
  stored.resize(field, '\0');
  out.WriteText(stored);
}

// The recent files that ZEDAVOZI.CFG cannot hold (a character outside
// Windows-1252, a path too long for its field) are kept in the INI file,
// section "Historia", key "Archivo" and the slot's number, so that every
// data set opened stays in the list as it was.
constexpr const char* kHistorySection = "Historia";

const MessageKey SHistoriaNoValida("SHistoriaNoValida",
                                   "La secci\xF3n Historia de %s tiene entradas que no son rutas de archivo: se han "
                                   "quitado de la lista de archivos recientes.");

std::string HistoryKey(std::size_t slot) { return "Archivo" + std::to_string(slot); }

// The path's bytes in an INI value: every byte outside printable ASCII, and
// "%", as "%" and two hexadecimal digits, so that any name the file system
// allows reads back as it was.
std::string EscapedPath(std::string_view path) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string value;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F && byte != '%') {
      value += c;
    } else {
      value += '%';
      value += kDigits[byte >> 4];
      value += kDigits[byte & 15];
    }
  }
  return value;
}

// None for a value that is not an escaped path: an escape without two
// hexadecimal digits (of either case), or a NUL byte, which no path holds
// and which every system call would take for the path's end.
std::optional<std::string> UnescapedPath(std::string_view value) {
  const auto digit = [](char c) { return platform::HexDigitValue(c >= 'a' && c <= 'f' ? char(c - 'a' + 'A') : c); };
  std::string path;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char byte = value[i];
    if (byte == '%') {
      const int high = i + 2 < value.size() ? digit(value[i + 1]) : -1;
      const int low = high < 0 ? -1 : digit(value[i + 2]);
      if (low < 0) return std::nullopt;
      byte = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (byte == '\0') return std::nullopt;
    path += byte;
  }
  return path;
}

bool SaveLongRecentFiles() {
  std::vector<std::pair<std::string, std::string>> entries;
  const auto& slots = Settings().RecentFiles;
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    if (!slots[slot].empty() && !StoredPath(slots[slot], kRecentFileField)) {
      entries.emplace_back(HistoryKey(slot), EscapedPath(slots[slot]));
    }
  }
  platform::IniFile ini(platform::IniFilePath());
  if (entries.empty()) return !ini.SectionExists(kHistorySection) || ini.EraseSection(kHistorySection);
  return ini.EraseSection(kHistorySection) && ini.WriteStrings(kHistorySection, entries);
}

// Fills the slots ZEDAVOZI.CFG left empty from the INI file. A value that
// is not a path is left out of the list, said once, and is gone from the
// INI file with the next save of the list.
void LoadLongRecentFiles() {
  auto& slots = Settings().RecentFiles;
  const platform::IniFile ini(platform::IniFilePath());
  bool dropped = false;
  for (const auto& [key, value] : ini.ReadSection(kHistorySection)) {
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
      if (!platform::SameNameNoCase(key, HistoryKey(slot)) || !slots[slot].empty()) continue;
      const std::optional<std::string> path = UnescapedPath(value);
      if (!path) {
        dropped = true;
      } else if (!StoredPath(*path, kRecentFileField)) {
        slots[slot] = *path;
      }
    }
  }
  if (dropped) {
    const std::string text = FormatMessage(SHistoriaNoValida, storage::ShownPath(platform::IniFilePath()));
    platform::UI().ShowMessage(AttentionTitle, text, platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
  }
}

bool ReadPath(FieldReader& in, std::size_t field, std::string& path) {
  std::string stored(field, '\0');
  if (!in.Read(stored.data(), field)) return false;
  stored.resize(strnlen(stored.data(), field - 1));
  path = stored.empty() ? std::string() : platform::MapWindowsPath(platform::Cp1252ToUtf8(stored));
  return true;
}

void SanitiseHourRow(HourRow& row) {
  row.Number[sizeof row.Number - 1] = 0;
  row.RowText[sizeof row.RowText - 1] = 0;
  row.StartTime[sizeof row.StartTime - 1] = 0;
  row.Duration[sizeof row.Duration - 1] = 0;
  row.StartLength = std::min<uint8_t>(row.StartLength, sizeof row.StartTime - 1);
  row.DurationLength = std::min<uint8_t>(row.DurationLength, sizeof row.Duration - 1);
}

void SetTextLength(char* text, uint8_t& length) { length = static_cast<uint8_t>(std::strlen(text)); }

// One layout block: the record's image, then its 24 fonts. The image's
// run-time references are replaced: the fonts by the records that follow.
void WriteCellConfig(ByteWriter& out, const CellLayoutEntry& entry) {
  out.WriteRecord(entry.Layout);
  for (int n = 0; n < CellLayoutFontCount; ++n) out.WriteRecord(LayoutFont(entry.Fonts, n));
}

void ReadCellConfig(FieldReader& in, CellLayoutEntry& entry) {
  CellLayout layout;
  if (!in.ReadValue(layout)) return;
  entry.Layout = layout;
  // Every font starts again from the default; a stored font with a face
  // replaces it, whatever its colour (black is a colour like any other).
  for (int n = 0; n < CellLayoutFontCount; ++n) {
    FontRecord& font = LayoutFont(entry.Fonts, n);
    font = DefaultFont();
    FontRecord stored;
    if (!in.ReadValue(stored)) continue;
    SanitiseFont(stored);
    if (stored.FaceName[0] != 0) font = stored;
  }
  SanitiseCellLayout(entry);
}

bool TagAccepted(std::string_view bytes) {
  if (bytes.size() < kTagSize) return false;
  for (std::size_t i = 0; i < kCheckedTagBytes; ++i) {
    if (platform::ToUpperCp1252(static_cast<unsigned char>(bytes[i])) !=
        static_cast<unsigned char>(CurrentDataFileTag[i])) {
      return false;
    }
  }
  return true;
}

void ApplyWeekValues(const std::array<int32_t, 10>& week) {
  GeneralParameters& p = Model().Parameters;
  p.DaysPerWeek = std::clamp(week[0], 1, 7);
  p.HoursPerDay = std::clamp(week[1], 1, 20);
  for (int k = 0; k < 6; ++k) p.Cuts[k] = std::clamp(week[2 + k], 0, p.HoursPerDay);
  p.MaxTeacherHoursPerDay = std::clamp(week[8], 0, 20);
  p.MinTeacherHoursPerDay = std::clamp(week[9], 0, 20);
  Model().UpdateDayBands();
}

void ClampBackupSettings(ProgramSettings& settings) {
  settings.BackupFileName[sizeof settings.BackupFileName - 1] = 0;
  if (settings.BackupFileName[0] == 0) SetField(settings.BackupFileName, "RESPALDO");
  // Not at least one minute, NaN included, is one minute.
  if (!(settings.AutosaveMinutes >= kLeastAutosaveMinutes)) settings.AutosaveMinutes = kLeastAutosaveMinutes;
  if (settings.AutosaveMinutes > kMostAutosaveMinutes) settings.AutosaveMinutes = kMostAutosaveMinutes;
}

}  // namespace

ProgramSettings& Settings() {
  static ProgramSettings settings = MakeInitialSettings();
  return settings;
}

std::string SettingsFilePath(SettingsMode mode, const std::string& dataFilePath) {
  if (mode == SettingsMode::ProgramWide) return platform::ResolveFileName(platform::StartFolder(), "ZEDAVOZI.CFG");
  if (dataFilePath.empty()) return {};
  std::filesystem::path path(dataFilePath);
  path.replace_extension(".CFG");
  return platform::ResolveFileName(path.parent_path().string(), path.filename().string());
}

void SetDefaultSettings() {
  // The week first: the default layouts show every hour of its day.
  ApplyWeekValues({5, 6, 0, 0, 0, 0, 0, 0, 5, 2});
  for (int i = 0; i < CellLayoutCount; ++i) {
    DefaultCellConfig(i, WholeLayout);
    SmallCellModel(i);
  }
  ProgramSettings& s = Settings();
  SetField(s.BackupFileName, "RESPALDO");
  s.AutosaveMinutes = 10;
  s.LastDataFolder = platform::StartFolder();
  const char* const words[] = {"HORARIO", "PROFESOR", "GRUPO", "AULA"};
  for (int i = 0; i < 4; ++i) SetField(s.TimetableHeaderWords[i], words[i]);
  SetField(s.LanguageName, "Castellano");
  const char* const days[] = {"LUNES", "MARTES", "MIERCOLES", "JUEVES", "VIERNES", "SABADO", "DOMINGO"};
  for (int d = 0; d < 7; ++d) SetField(DayNames[d], days[d]);

  char text[24];
  for (int r = 0; r < HourRowCount; ++r) {
    const int h = r / 2 + 1;
    const bool half = r % 2 == 1;
    HourRow& row = s.HourRows[r];
    row = HourRow{};
    std::snprintf(text, sizeof text, half ? "%d\xBD" : "%d", h);
    SetField(row.Number, text);
    SetField(row.RowText, text);
    std::snprintf(text, sizeof text, half ? "%02d:30" : "%02d:00", h);
    SetField(row.StartTime, text);
    SetTextLength(row.StartTime, row.StartLength);
    SetField(row.Duration, half ? "30" : "60");
    SetTextLength(row.Duration, row.DurationLength);
    for (int d = 0; d < 7; ++d) {
      std::snprintf(text, sizeof text, half ? "%d-%d\xBD" : "%d-%d", d + 1, h);
      SetField(s.DayHourTexts[d][r], text);
    }
  }
  AutoReorganise = true;
  s.SyncEnabled = 1;
  s.InfoPanelWidth = 5;
  s.SolutionPanelHeight = s.SavedSolutionPanelHeight = 5;
  s.SpareSetting = 0;
  s.TemplateNamesSplitPosition = 450;
  s.TemplateCoursesSplitPosition = 540;
  CurrentRun().Weights = GenerationWeights{};
  for (std::string& slot : s.RecentFiles) slot.clear();
}

std::string EncodeSettings(SettingsMode mode) {
  const ProgramSettings& s = Settings();
  const GeneralParameters& p = Model().Parameters;
  std::string bytes;
  ByteWriter out(bytes);
  std::string tag(CurrentDataFileTag);
  tag.resize(kTagSize, '\0');
  out.WriteText(tag);
  for (const CellLayoutEntry& entry : CellLayouts) WriteCellConfig(out, entry);
  WriteText(out, s.BackupFileName);
  out.WriteRecord(s.AutosaveMinutes);
  for (int32_t value : {p.DaysPerWeek, p.HoursPerDay, p.Cuts[0], p.Cuts[1], p.Cuts[2], p.Cuts[3], p.Cuts[4],
                        p.Cuts[5], p.MaxTeacherHoursPerDay, p.MinTeacherHoursPerDay}) {
    out.WriteUInt16(value);
  }
  WritePath(out, s.LastDataFolder, kFolderField);
  out.Write(s.TimetableHeaderWords, sizeof s.TimetableHeaderWords);
  WriteText(out, s.LanguageName);
  WriteText(out, s.CurrentTemplateName);
  out.Write(DayNames, sizeof DayNames);
  out.Write(s.HourRows, sizeof s.HourRows);
  out.Write(s.DayHourTexts, sizeof s.DayHourTexts);
  out.WriteRecord(s.MainFont);
  out.WriteUInt16(AutoReorganise ? 1 : 0);
  const GenerationWeights& w = CurrentRun().Weights;
  for (int32_t value : {s.InfoPanelWidth, s.SolutionPanelHeight, s.SpareSetting, s.TemplateNamesSplitPosition,
                        s.TemplateCoursesSplitPosition, w.HUECOS, w.PROHIB, w.PREFER, w.PONDER, w.ALTER}) {
    out.WriteUInt16(value);
  }
  out.WriteUInt16(s.SyncEnabled ? 1 : 0);
  if (mode == SettingsMode::ProgramWide) {
    for (const std::string& slot : s.RecentFiles) WritePath(out, slot, kRecentFileField);
  }
  return bytes;
}

bool DecodeSettings(SettingsMode mode, std::string_view bytes) {
  if (!TagAccepted(bytes)) return false;
  const bool programWide = mode == SettingsMode::ProgramWide;
  ProgramSettings& s = Settings();
  FieldReader in(bytes.substr(kTagSize));
  for (CellLayoutEntry& entry : CellLayouts) ReadCellConfig(in, entry);
  in.ReadText(s.BackupFileName);
  in.ReadValue(s.AutosaveMinutes);

  std::array<int32_t, 10> week;
  bool weekRead = true;
  for (int32_t& value : week) weekRead = in.ReadUInt16(value) && weekRead;
  if (weekRead && programWide) ApplyWeekValues(week);

  std::string folder;
  if (ReadPath(in, kFolderField, folder) && programWide) s.LastDataFolder = folder;
  for (char(&word)[21] : s.TimetableHeaderWords) in.ReadText(word);
  char language[sizeof s.LanguageName];
  if (in.ReadText(language) && programWide) std::memcpy(s.LanguageName, language, sizeof language);
  in.ReadText(s.CurrentTemplateName);
  for (char(&day)[21] : DayNames) in.ReadText(day);
  for (HourRow& row : s.HourRows) {
    HourRow stored;
    if (!in.ReadValue(stored)) break;
    SanitiseHourRow(stored);
    row = stored;
  }
  for (auto& day : s.DayHourTexts) {
    for (char(&text)[21] : day) in.ReadText(text);
  }
  FontRecord mainFont;
  if (in.ReadValue(mainFont)) {
    SanitiseFont(mainFont);
    if (mainFont.FaceName[0] == 0) std::memcpy(mainFont.FaceName, s.MainFont.FaceName, sizeof mainFont.FaceName);
    s.MainFont = mainFont;
  }
  if (uint8_t reorganise; in.ReadFlag(reorganise)) AutoReorganise = reorganise != 0;
  if (in.ReadUInt16(s.InfoPanelWidth) && in.ReadUInt16(s.SolutionPanelHeight)) {
    s.SavedSolutionPanelHeight = s.SolutionPanelHeight;
  }
  in.ReadUInt16(s.SpareSetting);
  in.ReadUInt16(s.TemplateNamesSplitPosition);
  in.ReadUInt16(s.TemplateCoursesSplitPosition);
  GenerationWeights& w = CurrentRun().Weights;
  for (int32_t* weight : {&w.HUECOS, &w.PROHIB, &w.PREFER, &w.PONDER, &w.ALTER}) in.ReadUInt16(*weight);
  in.ReadFlag(s.SyncEnabled);
  if (programWide) {
    for (std::string& slot : s.RecentFiles) ReadPath(in, kRecentFileField, slot);
  }
  ClampBackupSettings(s);
  return true;
}

bool LoadSettings(SettingsMode mode, const std::string& dataFilePath) {
  if (mode == SettingsMode::ProgramWide) SetDefaultSettings();
  const std::string path = SettingsFilePath(mode, dataFilePath);
  if (path.empty()) return false;
  std::string bytes;
  platform::FileIdentity identity;
  // Nothing past the fields is held: a huge file costs no more than a settings file.
  const bool read =
      platform::ReadFileStart(path, ProgramSettingsSize, bytes, mode == SettingsMode::DataSet ? &identity : nullptr);
  // A data set's settings file may be another copy's of the program too.
  if (mode == SettingsMode::DataSet) {
    if (read) {
      NoteFile(path, identity);
    } else if (platform::NameTaken(path)) {
      ForgetFile(path);
    } else {
      NoteFile(path, std::nullopt);
    }
  }
  if (!read || !DecodeSettings(mode, bytes)) return false;
  if (mode == SettingsMode::ProgramWide) LoadLongRecentFiles();
  return true;
}

bool SaveSettings(SettingsMode mode, const std::string& dataFilePath) {
  const std::string path = SettingsFilePath(mode, dataFilePath);
  if (path.empty()) return false;
  const std::string bytes = EncodeSettings(mode);
  // A data set's new settings file is shared as its data set is.
  if (!platform::WriteFileAtomically(path, bytes, platform::FileAccess::AsBefore,
                                     mode == SettingsMode::DataSet ? dataFilePath : std::string())) {
    storage::ShowCannotWrite(path, errno);
    return false;
  }
  if (mode == SettingsMode::DataSet) NoteFile(path, platform::IdentityOf(bytes));
  if (mode == SettingsMode::ProgramWide && !SaveLongRecentFiles()) {
    storage::ShowCannotWrite(platform::IniFilePath(), errno);
    return false;
  }
  return true;
}

void FitPanelSizes(int windowWidth, int windowHeight) {
  ProgramSettings& s = Settings();
  if (s.InfoPanelWidth <= 0 || s.InfoPanelWidth >= windowWidth) s.InfoPanelWidth = windowWidth - 500;
  if (s.SolutionPanelHeight <= 0 || s.SolutionPanelHeight >= windowHeight) {
    s.SolutionPanelHeight = s.SavedSolutionPanelHeight = windowHeight / 2;
  }
}

// --- INI keys ------------------------------------------------------------------

std::string ReadIniDataFolder() {
  const platform::IniFile ini(platform::IniFilePath());
  const std::string value = ini.ReadString("Path", "Path", "");
  if (value.empty()) return platform::StartFolder();
  std::string folder = platform::MapWindowsPath(platform::Cp1252ToUtf8(value));
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool WriteIniDataFolder(const std::string& folder) {
  std::string value = folder;
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  std::string stored;
  if (!platform::Utf8ToCp1252(value, stored)) return false;
  platform::IniFile ini(platform::IniFilePath());
  return ini.WriteString("Path", "Path", stored);
}

int ReadIniConverterState() {
  const platform::IniFile ini(platform::IniFilePath());
  return ini.ReadInteger("Transformadores", "Transformado", 0);
}

bool WriteIniConverterState(int value) {
  platform::IniFile ini(platform::IniFilePath());
  return ini.WriteInteger("Transformadores", "Transformado", value);
}

std::string ReadIniCentre(std::string_view key) {
  const platform::IniFile ini(platform::IniFilePath());
  return ini.ReadString("Centro", key, "");
}
