#include "dataentry/rules/department_exchange.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "platform/code_page.h"
#include "platform/dbase_error.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "platform/staged_files.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"
#include "storage/field_rules.h"
#include "storage/open_data_set.h"
#include "storage/file_copy.h"
#include "storage/file_messages.h"
#include "storage/settings_file.h"

namespace fs = std::filesystem;

namespace {

const MessageKey SSelecDestino("SSelecDestino", "Seleccione un destino");
const MessageKey SSelecOrigen("SSelecOrigen", "Seleccione un origen");
const MessageKey SNoExpCarpeta("SNoExpCarpeta", "No se puede exportar a esta carpeta.");
const MessageKey SNoDatosImport("SNoDatosImport", "No hay datos para importar");
const MessageKey SNoDatosDepart("SNoDatosDepart", "No hay datos de este departamento.");
// What goes wrong on the way: the staging folder chosen as the origin, a
// file that cannot be written, copied or found, files of another in the
// chosen folder, an availability that the week cannot take.
const MessageKey SNoImpCarpeta("SNoImpCarpeta", "No se puede importar desde esta carpeta.");
const MessageKey SNoEscribeDepart("SNoEscribeDepart", "No se ha podido escribir %s:\\n%s");
const MessageKey SNoCopiaDepart("SNoCopiaDepart", "No se ha podido copiar %s en la carpeta %s.");
const MessageKey SDepartAjeno("SDepartAjeno",
                              "La carpeta %s tiene archivos que esta exportaci\xF3n no ha escrito o que otro "
                              "programa ha cambiado despu\xE9s: %s.\\n\xBF"
                              "Escribir encima? Se perder\xE1 lo que el otro ha guardado en ellos.");
const MessageKey SNoTablaDepart("SNoTablaDepart", "No se encuentra la tabla %s en la carpeta %s.");
const MessageKey SDepartGrande("SDepartGrande",
                               "El archivo %s mide m\xE1s de %d MB y no se ha importado nada.");
const MessageKey SGruposDepart("SGruposDepart",
                               "No se han tomado estos n\xFAmeros de grupos, que una l\xEDnea no admite (de 0 a 99): %s");
const MessageKey SCuadDepart("SCuadDepart",
                             "La disponibilidad de estos profesores no cabe en la semana o tiene c\xF3"
                             "digos desconocidos, y no se ha tomado: %s");

constexpr const char* kDepart = "Depart.dbf";
constexpr const char* kProfe = "Profe.dbf";
constexpr const char* kAsigDepart = "asigdepart.dbf";
constexpr const char* kAsigDeProf = "asigdeprof.dbf";

// The cells of a teacher's availability: what CUAD1 and CUAD2 may hold.
constexpr std::string_view kTeacherCellCodes = ".pxzoad";

using dbase::FieldDef;

std::string StagingTable(const char* name) { return dbase::TablePath(DatabaseDudezeZazivo, name); }

// Opens a staged table through the staging folder's database.
void OpenStaged(dbase::Table& table, const char* name) {
  table.SetDatabaseName(DatabaseDudezeZazivo);
  table.SetTableName(name);
  table.Open();
}

// A path as messages show it (file names are UTF-8, messages Windows-1252).
std::string Shown(std::string_view path) { return storage::ShownPath(path); }

void Tell(const MessageKey& key, platform::MessageIcon icon, const std::string& title) {
  platform::UI().ShowMessage(title, MessageText(key), icon, platform::MessageButtons::Ok);
}

void TellText(const std::string& text) {
  platform::UI().ShowMessage(AttentionTitle, text, platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
}

double SmallInt(long long value) {
  return static_cast<double>(
      std::clamp<long long>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

std::string LowerName(const std::string& name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The plain files of a folder, by name.
std::vector<std::string> FilesOf(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::error_code kind;
    if (entry.is_regular_file(kind)) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Copies `source` into `folder` under its lower-case name; false when it
// did not get there.
bool CopyLowerCase(const std::string& source, const std::string& folder, const std::string& name) {
  const std::string target = platform::JoinPath(folder, LowerName(name));
  if (!CopyFileBytes(target, source)) return false;
  // A file of that name in another case was the one replaced: it takes
  // the lower-case name.
  const std::string written = platform::ResolvePath(target);
  std::error_code ignored;
  if (written != target) fs::rename(written, target, ignored);
  return true;
}

// The subject, level and course as the tool lists them.
std::string SubjectText(std::string_view subject, std::string_view level, std::string_view course) {
  const TimetableModel& model = Model();
  const int32_t name = FindSubjectNameByAbbrev(subject, -1);
  std::string text(name >= 0 && name < SubjectNameCapacity
                       ? FieldText(model.SubjectNames[static_cast<std::size_t>(name)].NOMBRE)
                       : subject);
  text += " (";
  text += level;
  text += " - ";
  text += course;
  text += " )";
  return text;
}

struct ExchangeLine {
  std::string Subject, Level, Course, Text;
  int Groups = 0;
  double Hours = 0;
};

struct ExchangeTeacher {
  std::string Name, Abbrev;
  // CUAD1 and CUAD2 as the tool gets them.
  std::string FirstCells, SecondCells;
};

// A teacher's availability as the model holds it, the week's cells in CUAD1
// (every other cell free) and, past 200 cells, in CUAD2: the tool shows the
// prohibitions already set, and a file taken back untouched keeps them.
// An all-free text would have cleared them on the way back.
void SetAvailability(ExchangeTeacher& teacher) {
  teacher.FirstCells.assign(200, '.');
  teacher.SecondCells.clear();
  const TimetableModel& model = Model();
  const int32_t index = FindEntityByAbbrev(EntityTable::Teachers, teacher.Abbrev, -1);
  if (index < 0 || index >= std::min(model.TeacherCount, TeacherCapacity)) return;
  const char* grid = model.Teachers[static_cast<std::size_t>(index)].CUAD;
  const GeneralParameters& p = model.Parameters;
  const int cells = std::clamp(p.DaysPerWeek * p.HoursPerDay * 2, 0, GridCells);
  std::copy_n(grid, std::min(cells, 200), teacher.FirstCells.begin());
  if (cells > 200) teacher.SecondCells.assign(grid + 200, grid + cells);
}

// The tables written afresh into the staging folder. Throws dbase::DbError.
void WriteStagingTables(std::string_view department, const std::vector<ExchangeLine>& lines,
                        const std::vector<ExchangeTeacher>& teachers) {
  std::vector<FieldDef> week = {FieldDef::Text("DEPART", 40), FieldDef::SmallInt("NDIAS"),
                                FieldDef::SmallInt("NHORAS"), FieldDef::SmallInt("USARMH")};
  for (int k = 1; k <= 20; ++k) week.push_back(FieldDef::Text("HORA" + std::to_string(k), 20));
  dbase::CreateTable(StagingTable(kDepart), week);
  dbase::CreateTable(StagingTable(kProfe),
                     {FieldDef::Text("NOMBRE", 40), FieldDef::Text("ABREV", 10), FieldDef::Float("THORAS"),
                      FieldDef::Text("DEPART", 40), FieldDef::Text("CUAD1", 200), FieldDef::Text("CUAD2", 200)},
                     {dbase::IndexDef("NOMBRE"), dbase::IndexDef("ABREV")});
  dbase::CreateTable(StagingTable(kAsigDepart),
                     {FieldDef::Text("ASIG", 10), FieldDef::Text("ASIGTEXT", 100), FieldDef::Text("NIVEL", 5),
                      FieldDef::Text("CURSO", 3), FieldDef::SmallInt("NGRUPOS"), FieldDef::Float("NHORAS"),
                      FieldDef::SmallInt("NGRUPOSUSADOS"), FieldDef::Float("THORAS")},
                     {dbase::IndexDef("ASIGTEXT")});
  dbase::CreateTable(StagingTable(kAsigDeProf),
                     {FieldDef::Text("PROF", 10), FieldDef::Text("ASIG", 10), FieldDef::Text("ASIGTEXT", 100),
                      FieldDef::Text("NIVEL", 5), FieldDef::Text("CURSO", 3), FieldDef::SmallInt("NGRUPOSPROF"),
                      FieldDef::Float("THORASPROF"), FieldDef::SmallInt("NGRUPOSSIN")},
                     {dbase::IndexDef("PROF"), dbase::IndexDef("ASIGTEXT")});


  const GeneralParameters& p = Model().Parameters;
  dbase::Table depart("DepartTable");
  OpenStaged(depart, kDepart);
  depart.Append();
  depart.SetText("DEPART", department);
  depart.SetNumber("NDIAS", p.DaysPerWeek);
  depart.SetNumber("NHORAS", p.HoursPerDay);
  depart.SetNumber("USARMH", p.HalfHourMode != 0 ? 1 : 0);
  for (int k = 1; k <= 20; ++k) {
    depart.SetText("HORA" + std::to_string(k), FieldText(Settings().HourRows[2 * (k - 1)].RowText));
  }
  depart.Post();
  depart.Close();

  dbase::Table subjects("AsigDepartTable");
  OpenStaged(subjects, kAsigDepart);
  for (const ExchangeLine& line : lines) {
    subjects.Append();
    subjects.SetText("ASIG", line.Subject);
    subjects.SetText("ASIGTEXT", line.Text);
    subjects.SetText("NIVEL", line.Level);
    subjects.SetText("CURSO", line.Course);
    subjects.SetNumber("NGRUPOS", SmallInt(line.Groups));
    subjects.SetNumber("NHORAS", line.Hours);
    subjects.SetNumber("NGRUPOSUSADOS", 0);
    subjects.SetNumber("THORAS", line.Groups * line.Hours);
    subjects.Post();
  }
  subjects.Close();

  dbase::Table profe("ProfeTable");
  dbase::Table pairs("AsigDeProfTable");
  OpenStaged(profe, kProfe);
  OpenStaged(pairs, kAsigDeProf);
  for (const ExchangeTeacher& teacher : teachers) {
    profe.Append();
    profe.SetText("NOMBRE", teacher.Name);
    profe.SetText("ABREV", teacher.Abbrev);
    profe.SetNumber("THORAS", 0);
    profe.SetText("DEPART", department);
    profe.SetText("CUAD1", teacher.FirstCells);
    profe.SetText("CUAD2", teacher.SecondCells);
    profe.Post();
    for (const ExchangeLine& line : lines) {
      pairs.Append();
      pairs.SetText("PROF", teacher.Abbrev);
      pairs.SetText("ASIG", line.Subject);
      pairs.SetText("ASIGTEXT", line.Text);
      pairs.SetText("NIVEL", line.Level);
      pairs.SetText("CURSO", line.Course);
      pairs.SetNumber("NGRUPOSPROF", 0);
      pairs.SetNumber("THORASPROF", 0);
      pairs.SetNumber("NGRUPOSSIN", 0);
      pairs.Post();
    }
  }
  profe.Close();
  pairs.Close();
}

// --- Import -----------------------------------------------------------------------

// What the import takes of the tool's tables, each of them judged as a table
// from outside the program (dbase::TableLimits): rows no longer than the
// widest the export writes allows for (Profe.dbf's 511 bytes), no more rows
// than the plan can use, and every row its header counts.
constexpr std::uint32_t kMostToolRecordLength = 1024;
// asigdeprof.dbf pairs each teacher of the department with each line: a
// department of a hundred teachers with the most lines there can be.
constexpr std::uint32_t kMostToolPairs = 100 * DepartmentLineCapacity;

struct ToolTable {
  const char* Name;
  std::uint32_t MostRows;
  bool Required;  // read by the import; the others are the tool's alone
};
constexpr ToolTable kToolTables[] = {
    {kAsigDeProf, kMostToolPairs, true},
    {kProfe, TeacherCapacity, true},
    {kDepart, TeacherCapacity, false},
    {kAsigDepart, DepartmentLineCapacity, false},
};

// Any other file of the tool's folder is copied when it is no larger than
// the largest of its tables may be.
constexpr std::uintmax_t kMostToolFileBytes = std::uintmax_t(kMostToolPairs) * kMostToolRecordLength;

// A row of asigdeprof.dbf the import uses: groups a teacher takes in a line.
struct ToolPair {
  std::string Teacher, Subject, Level, Course;
  long long Groups = 0;
};

// A row of Profe.dbf: a teacher's availability.
struct ToolTeacher {
  std::string Department, Abbrev, FirstCells, SecondCells;
};

struct ToolRows {
  std::vector<ToolPair> Pairs;
  std::vector<ToolTeacher> Teachers;
};

// Where a tool's table is read: in the chosen folder, or, when nothing there
// has its name or none was chosen, in the staging folder (which keeps what
// the last export or import left there). A folder, pipe or broken link of
// that name in the chosen folder is the table, refused when read, never a
// reason to take the staging folder's older copy.
std::string ToolTablePath(const std::optional<std::string>& chosen, const char* name) {
  if (chosen) {
    const std::string path = platform::ResolveFileName(*chosen, name);
    if (platform::NameTaken(path)) return path;
  }
  return StagingTable(name);
}

// Every table of the tool read and checked before anything of the plan
// changes: the two the import uses into memory, the two others opened and
// closed. Throws dbase::DbError naming the table that is damaged or larger
// than the import takes.
ToolRows ReadToolTables(const std::optional<std::string>& chosen) {
  ToolRows rows;
  for (const ToolTable& tool : kToolTables) {
    const std::string path = ToolTablePath(chosen, tool.Name);
    if (!tool.Required && !platform::NameTaken(path)) continue;
    dbase::Table table("ToolTable");
    table.SetTableName(path);
    table.SetLimits(dbase::TableLimits{tool.MostRows, kMostToolRecordLength});
    table.Open();
    for (int r = 0; r < table.RowCount(); ++r) {
      const dbase::RecordView row = table.RowData(r);
      const std::string_view name = tool.Name;
      if (name == kAsigDeProf) {
        rows.Pairs.push_back(
            {row.Text("PROF"), row.Text("ASIG"), row.Text("NIVEL"), row.Text("CURSO"), row.Integer("NGRUPOSPROF")});
      } else if (name == kProfe) {
        rows.Teachers.push_back({row.Text("DEPART"), row.Text("ABREV"), row.Text("CUAD1"), row.Text("CUAD2")});
      }
    }
  }
  return rows;
}

// The teachers' group counts written into the department's active lines,
// each line posted with the hooks live, as a typed row is; the count of
// rows that met a line.
int TakeGroupCounts(TDataMod& data, std::string_view department, const std::vector<ToolPair>& pairs,
                    std::string& refused) {
  dbase::Table& lines = data.TablaAsigDepart;
  std::vector<dbase::Table::Bookmark> order;
  for (int r = 0; r < lines.RowCount(); ++r) order.push_back(lines.RowRecNo(r));
  int matched = 0;
  for (const ToolPair& pair : pairs) {
    if (pair.Teacher.empty() || pair.Groups <= 0) continue;
    const std::string count = std::to_string(pair.Groups);
    // A count the line's field does not take is left out and named, never
    // cut to one it takes.
    if (!FieldTakes("NGR1", false, count)) {
      if (!refused.empty()) refused += ", ";
      refused += pair.Teacher + " " + pair.Subject + " (" + count + ")";
      continue;
    }
    for (const dbase::Table::Bookmark bookmark : order) {
      const dbase::RecordView line = lines.BookmarkData(bookmark);
      if (!line.Bool("MARCA") || line.Text("DEPART") != department || line.Text("ASIG") != pair.Subject ||
          line.Text("NIVEL") != pair.Level || line.Text("CURSO") != pair.Course) {
        continue;
      }
      ++matched;
      int slot = -1;
      for (int n = 1; n <= 10 && slot < 0; ++n) {
        if (line.Text("PR" + std::to_string(n)) == pair.Teacher) slot = n;
      }
      const bool newTeacher = slot < 0;
      for (int n = 1; n <= 10 && slot < 0; ++n) {
        if (line.Text("PR" + std::to_string(n)).empty()) slot = n;
      }
      if (slot < 0) continue;
      if (!lines.GotoBookmark(bookmark)) continue;
      lines.Edit();
      if (newTeacher) lines.SetText("PR" + std::to_string(slot), pair.Teacher);
      lines.SetText("NGR" + std::to_string(slot), count);
      lines.Post();
      break;
    }
  }
  return matched;
}

// An availability the week can take: cell codes in the cells of the week,
// and only free cells past them (the export writes 200 free cells whatever
// the week, and the tool may keep them).
bool FitsTheWeek(std::string_view first, std::string_view second, int cells) {
  const auto fits = [](std::string_view text, int used) {
    const std::size_t inWeek = std::min(text.size(), static_cast<std::size_t>(std::max(used, 0)));
    return text.substr(0, inWeek).find_first_not_of(kTeacherCellCodes) == std::string_view::npos &&
           text.substr(inWeek).find_first_not_of('.') == std::string_view::npos;
  };
  return fits(first, std::min(cells, 200)) && fits(second, cells - 200);
}

// The availability of Profe.dbf written into prof.dbf and the model; the
// count of the department's teachers found, and the abbreviations of those
// whose availability was refused.
int TakeAvailability(TDataMod& data, std::string_view department, const std::vector<ToolTeacher>& rows,
                     std::string& refused) {
  const int32_t before = data.SuppressHooks;
  data.SuppressHooks = 1;
  dbase::Table& teachers = data.TablaProf;
  if (!teachers.Active()) teachers.Open();
  const dbase::Table::Bookmark shown = teachers.GetBookmark();
  TimetableModel& model = Model();
  const GeneralParameters& p = model.Parameters;
  const int cells = std::clamp(p.DaysPerWeek * p.HoursPerDay * 2, 0, GridCells);
  int found = 0;
  try {
    for (const ToolTeacher& row : rows) {
      if (row.Department != department) continue;
      int at = -1;
      for (int t = 0; t < teachers.RowCount() && at < 0; ++t) {
        if (teachers.RowData(t).Text("ABREV") == row.Abbrev) at = t;
      }
      if (at < 0) continue;
      ++found;
      if (!FitsTheWeek(row.FirstCells, row.SecondCells, cells)) {
        if (!refused.empty()) refused += ", ";
        refused += row.Abbrev;
        continue;
      }
      if (teachers.GoToRow(at)) {
        teachers.Edit();
        teachers.SetText("CUAD1", row.FirstCells);
        teachers.SetText("CUAD2", row.SecondCells);
        teachers.Post();
      }
      const int32_t index = FindEntityByAbbrev(EntityTable::Teachers, row.Abbrev, -1);
      if (index < 0 || index >= std::min(model.TeacherCount, TeacherCapacity)) continue;
      char (&grid)[GridCells] = model.Teachers[static_cast<std::size_t>(index)].CUAD;
      std::fill(grid, grid + cells, '.');
      const std::string& first = row.FirstCells;
      const std::string& second = row.SecondCells;
      std::copy_n(first.begin(), std::min<std::size_t>(first.size(), std::min(cells, 200)), grid);
      if (cells > 200) std::copy_n(second.begin(), std::min<std::size_t>(second.size(), cells - 200), grid + 200);
      UnsavedEdits = true;
    }
    if (shown != 0) static_cast<void>(teachers.GotoBookmark(shown));
  } catch (...) {
    data.SuppressHooks = before;
    throw;
  }
  data.SuppressHooks = before;
  return found;
}

// The staging folder's files handed to the chosen folder under their
// lower-case names. They are staged in it and take their places together,
// as the tables of "Exportar" do: a kill or a failure leaves the folder
// with the previous export whole, never a mix of two (two copies of the
// program exporting into one shared folder). Files of those names that
// this program did not write there, or that another has written since (the
// tool, another copy), are written over only when the user agrees.
bool HandOver(const std::string& staging, const std::string& chosen) {
  platform::StagedFiles staged(chosen);
  if (!staged.Ready()) {
    TellText(FormatMessage(SNoEscribeDepart, Shown(chosen), Shown(platform::FileErrorText(errno))));
    return false;
  }
  std::vector<std::pair<std::string, std::optional<platform::FileIdentity>>> written;
  std::string others;
  for (const std::string& name : FilesOf(staging)) {
    const std::string lower = LowerName(name);
    const std::string copy = staged.File(lower);
    if (copy.empty() || !CopyFileBytes(copy, platform::JoinPath(staging, name))) {
      TellText(FormatMessage(SNoCopiaDepart, Shown(name), Shown(chosen)));
      return false;
    }
    const std::string target = platform::ResolveFileName(chosen, lower);
    if (platform::NameTaken(target) && (!FileNoted(target) || FileWrittenByAnother(target))) {
      others += (others.empty() ? "" : ", ") + Shown(fs::path(target).filename().string());
    }
    written.emplace_back(lower, platform::ReadFileIdentity(copy));
  }
  if (!others.empty() &&
      platform::UI().ShowMessage(WarningTitle, FormatMessage(SDepartAjeno, Shown(chosen), others),
                                 platform::MessageIcon::Question, platform::MessageButtons::YesNo,
                                 platform::MessageAnswer::No) != platform::MessageAnswer::Yes) {
    return false;
  }
  if (!staged.Commit()) {
    TellText(FormatMessage(SNoEscribeDepart, Shown(chosen), Shown(platform::FileErrorText(errno))));
    return false;
  }
  for (const auto& [name, identity] : written) NoteFile(platform::ResolveFileName(chosen, name), identity);
  Tell(SProcesoFin, platform::MessageIcon::Information, InformationTitle);
  return true;
}

}  // namespace

std::string DepartmentStagingFolder() {
  const std::string folder = dbase::AliasFolder(DatabaseDudezeZazivo);
  return folder.empty() ? platform::JoinPath(platform::StartFolder(), "Departamentos") : folder;
}

bool SameFolder(const std::string& a, const std::string& b) {
  return platform::SameFile(platform::ResolvePath(a), platform::ResolvePath(b));
}

bool ExportDepartment(TDataMod& data, std::string_view department, const FolderChooser& choose) {
  const std::string staging = DepartmentStagingFolder();
  if (!platform::EnsureFolder(staging)) {
    TellText(FormatMessage(SNoEscribeDepart, Shown(staging), Shown(platform::FileErrorText(errno))));
    return false;
  }

  std::vector<ExchangeLine> lines;
  const dbase::Table& rows = data.TablaAsigDepart;
  for (int r = 0; rows.Active() && r < rows.RowCount(); ++r) {
    const dbase::RecordView row = rows.RowData(r);
    if (!row.Bool("MARCA")) continue;
    ExchangeLine line{row.Text("ASIG"), row.Text("NIVEL"), row.Text("CURSO"), {}};
    line.Text = SubjectText(line.Subject, line.Level, line.Course);
    line.Groups = static_cast<int>(row.Integer("NGRUPOS"));
    line.Hours = HoursTextToHalfHours(row.Text("NHORAS")) * 0.5;
    lines.push_back(std::move(line));
  }
  std::vector<ExchangeTeacher> teachers;
  const dbase::Table& list = data.TablaProfList;
  for (int r = 0; list.Active() && r < list.RowCount(); ++r) {
    const dbase::RecordView row = list.RowData(r);
    if (row.Text("DEPART") != department) continue;
    teachers.push_back({row.Text("NOMBRE"), row.Text("ABREV"), {}, {}});
    SetAvailability(teachers.back());
  }
  try {
    WriteStagingTables(department, lines, teachers);
  } catch (const dbase::DbError& error) {
    TellText(FormatMessage(SNoEscribeDepart, Shown(error.Table().empty() ? staging : error.Table()), error.what()));
    return false;
  }

  const std::optional<std::string> chosen = choose(MessageText(SSelecDestino));
  if (!chosen) return false;
  if (SameFolder(*chosen, staging)) {
    Tell(SNoExpCarpeta, platform::MessageIcon::Exclamation, AttentionTitle);
    return false;
  }
  return HandOver(staging, *chosen);
}

bool ImportDepartment(TDataMod& data, std::string_view department, const FolderChooser& choose) {
  const std::string staging = DepartmentStagingFolder();
  const std::optional<std::string> chosen = choose(MessageText(SSelecOrigen));
  // The files the chosen folder hands over: its dBase tables with their
  // indexes and memo files, so that a table read again from the staging
  // folder is whole.
  std::vector<std::string> handed;
  if (chosen) {
    if (SameFolder(*chosen, staging)) {
      Tell(SNoImpCarpeta, platform::MessageIcon::Exclamation, AttentionTitle);
      return false;
    }
    if (!platform::NameTaken(platform::ResolveFileName(*chosen, "AsigDeProf.dbf"))) {
      Tell(SNoDatosImport, platform::MessageIcon::Exclamation, AttentionTitle);
      return false;
    }
    for (const std::string& name : FilesOf(*chosen)) {
      const std::string extension = LowerName(fs::path(name).extension().string());
      if (extension == ".dbf" || extension == ".mdx" || extension == ".dbt") handed.push_back(name);
    }
  }
  for (const ToolTable& tool : kToolTables) {
    if (tool.Required && !platform::NameTaken(ToolTablePath(chosen, tool.Name))) {
      TellText(FormatMessage(SNoTablaDepart, tool.Name, Shown(staging)));
      return false;
    }
  }
  // Everything is read and checked before anything is copied or changed:
  // a damaged or huge file leaves the plan and the staging folder as they
  // were.
  ToolRows rows;
  try {
    rows = ReadToolTables(chosen);
  } catch (const dbase::DbError& error) {
    TellText(error.what());
    return false;
  }
  for (const std::string& name : handed) {
    std::error_code error;
    if (fs::file_size(platform::JoinPath(*chosen, name), error) > kMostToolFileBytes && !error) {
      TellText(FormatMessage(SDepartGrande, Shown(name), static_cast<int>(kMostToolFileBytes >> 20)));
      return false;
    }
  }
  if (chosen) {
    if (!platform::EnsureFolder(staging)) {
      TellText(FormatMessage(SNoEscribeDepart, Shown(staging), Shown(platform::FileErrorText(errno))));
      return false;
    }
    for (const std::string& name : handed) {
      if (!CopyLowerCase(platform::JoinPath(*chosen, name), staging, name)) {
        TellText(FormatMessage(SNoCopiaDepart, Shown(name), Shown(staging)));
        return false;
      }
    }
  }

  int matched = 0;
  std::string refused;
  std::string refusedCounts;
  try {
    matched += TakeGroupCounts(data, department, rows.Pairs, refusedCounts);
    matched += TakeAvailability(data, department, rows.Teachers, refused);
  } catch (const dbase::DbError& error) {
    TellText(error.what());
    return false;
  }
  if (!refusedCounts.empty()) TellText(FormatMessage(SGruposDepart, refusedCounts));
  if (!refused.empty()) TellText(FormatMessage(SCuadDepart, refused));
  if (matched == 0) {
    Tell(SNoDatosDepart, platform::MessageIcon::Exclamation, AttentionTitle);
    return false;
  }
  Tell(SProcesoFin, platform::MessageIcon::Information, InformationTitle);
  return true;
}
