#include "exchange/rules/exports.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "exchange/rules/import_tables.h"
#include "platform/dbase_error.h"
#include "platform/dbase_file.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "platform/staged_files.h"
#include "platform/user_interface.h"
#include "storage/file_copy.h"
#include "storage/file_messages.h"
#include "storage/settings_file.h"
#include "storage/work_tables.h"

namespace exchange {
namespace {

// The working tables the Export folder receives besides the timetable.
constexpr const char* kCopiedTables[] = {"NomAsg", "Prof", "Grup", "Aula", "Asig"};

std::string MakeFolder(const std::string& folder) {
  if (folder.empty() || !platform::EnsureFolder(folder)) {
    throw dbase::DbError("", "no se puede crear la carpeta " + folder);
  }
  return folder;
}

std::string ExportFolder() {
  return MakeFolder(platform::ResolveFileName(platform::StartFolder(), platform::kExportFolderName));
}

std::string ExchangeFolderMade() {
  const std::string folder = platform::ExchangeFolder();
  if (folder.empty()) throw dbase::DbError("", "no se puede crear la carpeta de intercambio");
  return folder;
}

// The teacher or room "*" (the one to be chosen) goes: the systems know
// only real ones.
void DeleteWildcardRows(const std::string& path) {
  dbase::Table table(std::filesystem::path(path).filename().string());
  table.SetTableName(path);
  table.Open();
  for (int r = table.RowCount() - 1; r >= 0; --r) {
    if (table.RowData(r).Text("ABREV") != "*" || !table.GoToRow(r)) continue;
    table.Delete();
  }
}

// Why a file operation failed, after what failed.
std::string WithReason(std::string what, int error) { return what + ": " + platform::FileErrorText(error); }

// The path of a table staged for the folder, its name and its memo file's
// listed in the staging folder first.
std::string StagedTable(platform::StagedFiles& staged, const std::string& fileName) {
  const std::string stem = std::filesystem::path(fileName).stem().string();
  for (const std::string& name : {fileName, stem + ".dbt"}) {
    if (staged.File(name).empty()) {
      throw dbase::DbError("", WithReason("no se puede escribir en la carpeta " + staged.Folder(), errno));
    }
  }
  return platform::JoinPath(staged.Folder(), fileName);
}

// The timetable table made anew in the staging folder, one row per unit of
// the model; with `forConverter` the rows of the exchange folder (the
// activity, the blocks of a data set in half hours cut at the clock hours).
void WriteTimetable(platform::StagedFiles& staged, bool forConverter) {
  const WorkTableDef& layout = *FindWorkTable("Soluc");
  StagedTable(staged, layout.FileName);
  CreateWorkTable(layout, staged.Folder());
  dbase::Table rows("Soluc");
  rows.SetTableName(WorkTablePath(layout, staged.Folder()));
  rows.Open();
  TimetableModel& model = Model();
  const bool split = forConverter && model.Parameters.HalfHourMode;
  const int last = std::min<int>(model.LastSessionIndex, SessionCapacity - 1);
  for (int i = 0; i <= last; ++i) {
    const SessionRecord* unit = model.GetSession(i);
    if (!unit || unit->Line == NoEntry) continue;
    const SolucTime time = SolucTimeOf(*unit, model.Parameters.HoursPerDay, split);
    // The converters count sessions in whole hours: a row that comes to none
    // (0, or 0.5 rounded half to even) is left out of theirs, the second
    // half of an hour travelling with the row of its first half.
    if (forConverter && time.Sessions < 1) continue;
    rows.Append();
    const SubjectNameRecord* subject = model.GetSubjectName(unit->SubjectName);
    rows.SetText("ASIG", subject ? FieldText(subject->ABREV) : std::string_view());
    rows.SetText("PROF", EntityAbbrev(EntityTable::Teachers, EffectiveTeacher(*unit)));
    if (const EntityRecord* group = model.GetEntity(EntityTable::Groups, EffectiveGroup(*unit))) {
      rows.SetText("CODGRUPO", FieldText(group->ABREV));
      rows.SetText("TURNO", FieldText(group->TURNO));
      rows.SetText("NIVEL", FieldText(group->NIVEL));
      rows.SetText("CURSO", FieldText(group->CURSO));
      rows.SetText("GRUPO", FieldText(group->GRUPO));
    }
    rows.SetText("AULA", EntityAbbrev(EntityTable::Rooms, EffectiveRoom(*unit)));
    if (forConverter) {
      const SubjectLineRecord* line = model.GetSubjectLine(unit->Line);
      rows.SetText("TAREA", line ? FieldText(line->ACTIV) : std::string_view());
    }
    rows.SetNumber("DIA", time.Day);
    rows.SetNumber("HORA", time.Hour);
    rows.SetNumber("SESIONES", time.Sessions);
    rows.SetText("NALUM", std::to_string(unit->NALUM));
    rows.Post();
  }
}

// A copy of a table (with its memo file) that the export changes, made in
// the staging folder; false when the folder holds no such table.
bool StageCopy(const std::string& folder, platform::StagedFiles& staged, std::string_view name) {
  const std::string table = dbase::TablePath(folder, name);
  if (!platform::NameTaken(table)) return false;
  const std::string copy = StagedTable(staged, std::filesystem::path(table).filename().string());
  if (!CopyFileBytes(copy, table)) throw dbase::DbError(table, WithReason("no se ha podido copiar", errno));
  if (const std::string memo = dbase::MemoPathFor(table); platform::NameTaken(memo)) {
    if (!CopyFileBytes(dbase::MemoPathFor(copy), memo)) {
      throw dbase::DbError(memo, WithReason("no se ha podido copiar", errno));
    }
  }
  return true;
}

// The rows of a working table whose abbreviation the exchange table's key
// field lacks, appended to its copy in the staging folder with the fields
// named (working table's field, exchange table's field); the exchange table
// is read when it holds no more than `mostRows`, as the import would, and
// copied only when it gains a row.
void CompleteNames(const std::string& folder, platform::StagedFiles& staged, std::string_view exchangeName,
                   std::string_view workName, std::string_view key,
                   std::initializer_list<std::pair<const char*, const char*>> fields, bool skipWildcard,
                   int mostRows) {
  std::vector<int> missing;
  {
    const auto names = OpenIfPresent(folder, exchangeName, mostRows);
    if (!names) return;
    std::unordered_set<std::string> present;
    for (int r = 0; r < names->RowCount(); ++r) present.insert(names->RowData(r).Text(key));
    const auto work = OpenWorkTable(workName);
    for (int r = 0; r < work->RowCount(); ++r) {
      const std::string abbrev = work->RowData(r).Text("ABREV");
      if ((!skipWildcard || abbrev != "*") && present.insert(abbrev).second) missing.push_back(r);
    }
  }
  if (missing.empty() || !StageCopy(folder, staged, exchangeName)) return;
  const auto names = OpenIfPresent(staged.Folder(), exchangeName, mostRows);
  const auto work = OpenWorkTable(workName);
  for (const int r : missing) {
    const dbase::RecordView row = work->RowData(r);
    names->Append();
    for (const auto& [from, to] : fields) names->SetText(to, row.Text(from));
    names->Post();
  }
}

// A staging folder for the tables of an export to `folder`.
void CheckStaged(const platform::StagedFiles& staged, const std::string& folder) {
  if (!staged.Ready()) {
    throw dbase::DbError("", WithReason("no se puede escribir en la carpeta " + folder, errno));
  }
}

std::string Trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The counted texts of an hour row.
std::string StartOf(const HourRow& row) { return std::string(row.StartTime, std::min<std::size_t>(row.StartLength, sizeof row.StartTime - 1)); }
std::string DurationOf(const HourRow& row) {
  return std::string(row.Duration, std::min<std::size_t>(row.DurationLength, sizeof row.Duration - 1));
}

// The labels of one day and row written into DiasHorast, the end only after
// a start other than 00:00 and with a duration in whole minutes. A row the
// converter wrote gets its times as "HH:MM"; a row appended keeps the start
// as the hour row holds it ("8:00") and has its end without a leading zero.
void WriteLabels(dbase::Table& labels, const HourRow& hour, std::string_view dayName, bool withRowText,
                 bool appended) {
  labels.SetText("TEXTODIA", dayName);
  if (withRowText) labels.SetText("TEXTOHOR", FieldText(hour.RowText));
  const std::string start = StartOf(hour);
  const std::optional<int> from = ClockMinutes(start);
  labels.SetText("HORADESDE", from && !appended ? ClockText(*from) : start);
  long long minutes = 0;
  if (from && *from != 0 && WholeNumber(DurationOf(hour), minutes) && minutes >= 0) {
    labels.SetText("HORAHASTA", ClockText(static_cast<int>((*from + minutes) % (24 * 60)), !appended));
  }
  labels.SetText("MINUTOS", DurationOf(hour));
}

// The labels written into a copy of DiasHorast in the staging folder.
void ExportDayAndHourLabels(const std::string& folder, platform::StagedFiles& staged) {
  if (!StageCopy(folder, staged, "DiasHorast")) return;
  const auto labels = OpenIfPresent(staged.Folder(), "DiasHorast", MostLabelRows);
  const GeneralParameters& week = Model().Parameters;
  const int unit = week.HalfHourMode ? 1 : 2;
  const bool withRowText = OptionalField(*labels, "TEXTOHOR") >= 0;
  const HourRow* hours = Settings().HourRows;
  for (int d = 0; d < week.DaysPerWeek; ++d) {
    for (int p = 0; p < 2 * week.HoursPerDay; p += unit) {
      const std::string day = std::to_string(d + 1);
      const std::string row = std::to_string(p / unit + 1);
      bool found = false;
      for (int r = 0; r < labels->RowCount(); ++r) {
        const dbase::RecordView values = labels->RowData(r);
        if (Trimmed(values.Text("DIA")) != day || Trimmed(values.Text("HORA")) != row || !labels->GoToRow(r)) continue;
        found = true;
        labels->Edit();
        WriteLabels(*labels, hours[p], FieldText(DayNames[d]), withRowText, false);
        labels->Post();
      }
      if (found) continue;
      labels->Append();
      labels->SetText("DIA", day);
      labels->SetText("HORA", row);
      labels->SetText("DIHO", day + row);
      WriteLabels(*labels, hours[p], FieldText(DayNames[d]), false, true);
      labels->Post();
    }
  }
}

}  // namespace

SolucTime SolucTimeOf(const SessionRecord& unit, int hoursPerDay, bool splitAtHours) {
  const int width = 2 * hoursPerDay;
  SolucTime time{0, 0, unit.Length * 0.5};
  int start = 0;  // the unit's half-hour row of the day plus 2: 2 is 1.0, 3 is 1.5
  if (unit.PlacedCell >= 0 && width > 0) {
    time.Day = unit.PlacedCell / width + 1;
    start = unit.PlacedCell % width + 2;
    time.Hour = start * 0.5;
  }
  if (splitAtHours) {
    const bool halfPast = start % 2 == 1;
    const int p = unit.BlockPosition;
    const int n = unit.BlockCount;
    if (n == 1 || (p == 0 && halfPast) || (p == n - 1 && !halfPast)) {
      time.Sessions = 1;
    } else {
      time.Sessions = halfPast ? 0 : 2;
    }
  }
  return time;
}

std::optional<int> ClockMinutes(std::string_view text) {
  const std::string clock = Trimmed(std::string(text));
  const std::size_t colon = clock.find(':');
  long long hours = 0;
  long long minutes = 0;
  if (!WholeNumber(clock.substr(0, colon), hours) || hours < 0 || hours > 23) return std::nullopt;
  if (colon != std::string::npos) {
    const std::string after = clock.substr(colon + 1);
    if (after.size() != 2 || !WholeNumber(after, minutes) || minutes < 0 || minutes > 59) return std::nullopt;
  }
  return static_cast<int>(hours * 60 + minutes);
}

std::string ClockText(int minutes, bool leadingZero) {
  minutes = ((minutes % (24 * 60)) + 24 * 60) % (24 * 60);
  char text[8];
  std::snprintf(text, sizeof text, leadingZero ? "%02d:%02d" : "%d:%02d", minutes / 60, minutes % 60);
  return text;
}

namespace {

// The copies of the working tables and the timetable, staged for the
// Export folder.
void Exportar(platform::StagedFiles& staged) {
  for (const char* name : kCopiedTables) {
    const std::string source = WorkTablePath(*FindWorkTable(name), platform::StartFolder());
    const std::string copy = StagedTable(staged, std::filesystem::path(source).filename().string());
    if (!CopyFileBytes(copy, source)) {
      throw dbase::DbError(source, WithReason("no se ha podido copiar en la carpeta Export", errno));
    }
  }
  DeleteWildcardRows(WorkTablePath(*FindWorkTable("Prof"), staged.Folder()));
  DeleteWildcardRows(WorkTablePath(*FindWorkTable("Aula"), staged.Folder()));
  WriteTimetable(staged, false);
}

// The exchange tables completed, the converter's timetable and the day and
// hour labels, staged for the exchange folder.
void Exportar2(platform::StagedFiles& staged, const std::string& folder) {
  CompleteNames(folder, staged, "AsigNomt", "NomAsg", "COD",
                {{"NOMBRE", "NOMBRE"}, {"ABREV", "COD"}, {"ABREV8", "CODLARGO"}}, false, SubjectNameCapacity);
  CompleteNames(folder, staged, "GRUPOST", "Grup", "ABREV",
                {{"ABREV", "ABREV"}, {"TURNO", "TURNO"}, {"NIVEL", "NIVEL"}, {"CURSO", "CURSO"}, {"GRUPO", "GRUPO"}},
                false, GroupCapacity);
  CompleteNames(folder, staged, "proft", "Prof", "ABREV",
                {{"ABREV", "ABREV"}, {"NOMBRE", "NOMBRE"}, {"DEPART", "DEPART"}}, true, TeacherCapacity);
  CompleteNames(folder, staged, "AULAT", "Aula", "ABREV",
                {{"ABREV", "ABREV"}, {"NOMBRE", "NOMBRE"}, {"EDIFICIO", "EDIFICIO"}}, true, RoomCapacity);
  WriteTimetable(staged, true);
  ExportDayAndHourLabels(folder, staged);
}

}  // namespace

// Both folders' tables are built in staging folders and committed as one: a
// kill or a failure leaves both with the previous export, or both with the
// new one, never one of each.
void ExportBoth() {
  const std::string exportFolder = ExportFolder();
  platform::StagedFiles exported(exportFolder);
  CheckStaged(exported, exportFolder);
  const std::string exchangeFolder = ExchangeFolderMade();
  platform::StagedFiles exchanged(exchangeFolder);
  CheckStaged(exchanged, exchangeFolder);
  Exportar(exported);
  Exportar2(exchanged, exchangeFolder);
  if (!platform::CommitTogether({&exported, &exchanged})) {
    throw dbase::DbError("", WithReason("no se ha podido guardar la exportación en las carpetas " + exportFolder +
                                            " y " + exchangeFolder,
                                        errno));
  }
}

bool RunExports() {
  platform::BusyCursor busy;
  try {
    ExportBoth();
    return true;
  } catch (const dbase::DbError& error) {
    storage::ShowStop(error.what());
    return false;
  }
}

}  // namespace exchange
