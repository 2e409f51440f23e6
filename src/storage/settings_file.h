// The settings kept outside the data-set file: the program-wide settings
// file ZEDAVOZI.CFG in StartFolder (read at start-up, written at shut-down),
// the per-data-set settings file beside each data set (same format without
// the recent files; read before the data set is loaded, written after every
// write of it), and the two keys of the INI file Zedavozi.ini.
//
// A settings file is binary, little-endian, every field at a fixed offset:
// the 20-byte tag, the six cell layouts with their fonts, then the settings
// below in the order of ProgramSettings. A file of another tag (an earlier
// format) is ignored and left alone; the next save replaces it. Every value
// read is brought within its range and every text is ended inside its field.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/cell_layout.h"

// One half-hour row of the day as the printed timetables label it.
struct HourRow {
  char Number[4];   // "1", "1\xBD", ...
  char RowText[21];
  uint8_t StartLength;  // length of StartTime
  char StartTime[10];   // "08:00"; at most 9 characters
  uint8_t DurationLength;
  char Duration[10];  // minutes as text: "60", "30"
};
static_assert(sizeof(HourRow) == 47);

inline constexpr int HourRowCount = 40;
inline constexpr int RecentFileSlots = 6;

// The settings the settings files carry besides the cell layouts, the week
// of the current model and those the engine keeps (DayNames,
// AutoReorganise, the run's GenerationWeights). Texts are Windows-1252 in fixed
// fields, as stored; paths are the file system's own bytes.
struct ProgramSettings {
  char BackupFileName[256];  // name of the automatic copy, without ".DAT"
  double AutosaveMinutes;    // 1 to 100000
  std::string LastDataFolder;
  char TimetableHeaderWords[4][21];  // "HORARIO", "PROFESOR", "GRUPO", "AULA"
  char LanguageName[41];
  char CurrentTemplateName[41];
  HourRow HourRows[HourRowCount];
  char DayHourTexts[7][HourRowCount][21];
  FontRecord MainFont;  // the data and solution grids' font
  int32_t InfoPanelWidth;
  int32_t SolutionPanelHeight;
  int32_t SavedSolutionPanelHeight;  // restored when the errors pane closes
  int32_t SpareSetting;              // kept and written back, used by nothing
  int32_t TemplateNamesSplitPosition;
  int32_t TemplateCoursesSplitPosition;
  uint8_t SyncEnabled;
  // Kept as stored; slot 4 holds the newest data file. Only the
  // program-wide file has them.
  std::array<std::string, RecentFileSlots> RecentFiles;
};

ProgramSettings& Settings();

enum class SettingsMode {
  ProgramWide = 1,  // ZEDAVOZI.CFG in StartFolder
  DataSet = 2,      // the ".CFG" beside a data set
};

// Sizes of the two files.
inline constexpr std::size_t DataSetSettingsSize = 21986;
inline constexpr std::size_t ProgramSettingsSize = 23546;

// Where the settings of a mode live: ZEDAVOZI.CFG in StartFolder, or the
// data file's path with the extension ".CFG" (an existing file whose name
// differs only in case is the one meant).
std::string SettingsFilePath(SettingsMode mode, const std::string& dataFilePath);

// The start-up values of every setting: the six cell layouts with their
// defaults and small cell models, the print texts, the weights, the flags,
// no recent files, LastDataFolder = StartFolder; the current model's week
// values become 5 days of 6 hours, no cuts, teacher hours 5 and 2.
void SetDefaultSettings();

// Reads the settings of the mode. The program-wide file first sets every
// default; a per-data-set file changes only what it holds, and leaves
// LastDataFolder, LanguageName and the recent files alone. Week values are
// applied from the program-wide file only: a data set brings its own, and
// the data set open while its successor's settings are read must keep its
// week if that load is refused. A missing or foreign file changes nothing
// (the defaults stand in the program-wide mode). A short file gives the
// fields it holds. True when a file was read. A data set's settings file
// is noted as read (open_data_set.h NoteFile), or as absent.
bool LoadSettings(SettingsMode mode, const std::string& dataFilePath = {});

// Writes the settings of the mode (the per-data-set file without recent
// files), replacing the file only once the new one is complete. False when
// it could not be written, after "Imposible guardar archivo. (path)" and the
// reason, so that the user knows which layouts or recent files the next
// start will not find; the old file is then whole. A data set's settings
// file written is noted as written; whether to write over another's is the
// caller's to ask first.
[[nodiscard]] bool SaveSettings(SettingsMode mode, const std::string& dataFilePath = {});

// The byte images the two functions read and write.
std::string EncodeSettings(SettingsMode mode);
// False (and nothing changed) for a file of another tag.
[[nodiscard]] bool DecodeSettings(SettingsMode mode, std::string_view bytes);

// The panel sizes within a main window of the given size: a width of 0 or
// less, or not less than the window's, becomes the window's width minus
// 500; a height likewise becomes half the window's height (and so does its
// saved copy).
void FitPanelSizes(int windowWidth, int windowHeight);

// --- The INI file's keys -----------------------------------------------------

// Section "Path", key "Path": the folder of the last data file opened or
// saved (no trailing separator); StartFolder when missing.
std::string ReadIniDataFolder();
// False when the folder cannot be written (the INI file is left as it was,
// or the name has characters its code page lacks).
[[nodiscard]] bool WriteIniDataFolder(const std::string& folder);

// Section "Transformadores", key "Transformado": the converter hand-shake,
// 0 while a converter runs, 1 or more once it has finished; 0 when missing.
int ReadIniConverterState();
[[nodiscard]] bool WriteIniConverterState(int value);

// Section "Centro": the school the program is installed for. Key "Nombre"
// is its name (CentreName, shown in the about box and printed on the
// reports), "IdCentro" and "IdCentroTC" its identifiers in the cloud and in
// the attendance service. Read only; "" when missing.
std::string ReadIniCentre(std::string_view key);
