#include "exchange/rules/importers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "exchange/rules/import_tables.h"
#include "platform/code_page.h"
#include "platform/dbase_error.h"
#include "platform/file_system.h"
#include "storage/field_rules.h"
#include "storage/file_messages.h"
#include "storage/settings_file.h"

namespace exchange {
namespace {

const MessageKey SImportNoCabe("SImportNoCabe",
                               "La tabla %s tiene m\xE1s filas de las que caben en un horario (%d como m\xE1ximo). "
                               "No se ha importado nada.");

const MessageKey SImportFilasFuera("SImportFilasFuera",
                                   "No se han importado estas filas, con valores que el programa no admite:\n%s");

// The rows of this import left out, one line each: the table, the row and
// the fields whose values the rule refused.
std::vector<std::string>& LeftOutRows() {
  static std::vector<std::string> rows;
  return rows;
}

// What the row being written holds that no window would take, besides
// what the record layer judges: the labels of its fields.
std::vector<std::string>& RowRefusals() {
  static std::vector<std::string> refusals;
  return refusals;
}

// The row's preference text, judged as the preference editor judges a
// text: one it would refuse is not taken from another program either.
void SetPreferenceText(dbase::Table& target, const std::string& text) {
  target.SetText("PREF", text);
  if (!PreferenceTextRefusal(text, true).empty()) RowRefusals().push_back("Preferencias");
}

// A value of the source into `field` of the row being written: one the
// field cannot hold whole is refused, never cut.
void SetWhole(dbase::Table& target, std::string_view field, const std::string& text) {
  target.SetText(field, text);
  std::string_view wanted(text);
  while (!wanted.empty() && wanted.back() == ' ') wanted.remove_suffix(1);
  if (target.GetText(field) != wanted) RowRefusals().push_back(FieldLabel(field));
}

// A line's hours and sessions, refused when the grids take no such hours.
void SetLineHours(dbase::Table& target, const LineHours& hours) {
  SetWhole(target, "NHORAS", hours.Hours);
  SetWhole(target, "SESI", hours.Sessions);
  if (!hours.Taken) RowRefusals().push_back(FieldLabel("NHORAS"));
}

// The row being written into `target`, judged as the record layer judges a
// typed one: posted when the rule takes every field, else cancelled and
// noted as row `k` (from 0) of `source`.
void PostJudged(dbase::Table& target, std::string_view source, int k) {
  std::vector<std::string> refused = RefusedFields(target);
  for (std::string& field : refused) field = FieldLabel(field);
  refused.insert(refused.end(), RowRefusals().begin(), RowRefusals().end());
  RowRefusals().clear();
  if (refused.empty()) {
    target.Post();
    return;
  }
  target.Cancel();
  std::string line = std::string(source) + ", fila " + std::to_string(k + 1) + ":";
  for (std::size_t i = 0; i < refused.size(); ++i) line += (i == 0 ? " " : ", ") + refused[i];
  LeftOutRows().push_back(std::move(line));
}

// A grid of 200 free cells: CUAD1 or CUAD2 of a new row.
const std::string kFreeGrid(200, '.');

// Each run of equal sessions the groups organiser's hours give is at most
// 14 long.
constexpr std::size_t kPatternRun = 14;

// One import block: the rows of table `sourceName` of `folder` in place of
// those of the working table `targetName`, N counting by `step` from `step`,
// ID from 0, the other fields as `fill` (source, row, target, k) writes
// them. Nothing when the folder lacks the table.
template <typename Fill>
void ImportBlock(const std::string& folder, std::string_view sourceName, std::string_view targetName, int capacity,
                 int step, Fill fill) {
  const auto source = OpenIfPresent(folder, sourceName, capacity);
  if (!source) return;
  const auto target = OpenEmptiedWorkTable(targetName);
  for (int k = 0; k < source->RowCount(); ++k) {
    RowRefusals().clear();
    target->Append();
    target->SetNumber("N", step * (k + 1));
    target->SetNumber("ID", k);
    fill(*source, source->RowData(k), *target, k);
    PostJudged(*target, TableFileName(*source), k);
  }
}

void CopyIfPresent(const dbase::Table& source, const dbase::RecordView& row, dbase::Table& target,
                   std::string_view field, bool number = false) {
  const int index = OptionalField(source, field);
  if (index < 0) return;
  if (number) {
    target.SetNumber(field, static_cast<double>(row.Integer(index)));
  } else {
    target.SetText(field, row.Text(index));
  }
}

void CopyTexts(const dbase::RecordView& row, dbase::Table& target, std::initializer_list<const char*> fields) {
  for (const char* field : fields) target.SetText(field, row.Text(field));
}

// A new subject name's colours: the palette's, repeating every 23 names.
void SetNameColours(dbase::Table& target, int k) {
  target.SetText("COLORFONDO", std::to_string(Model().GetConnectionColour(k)));
  target.SetText("COLORFUENT", "0");
  target.SetNumber("ESTILOFOND", 5);
  target.SetNumber("POND", 1);
}

void SetFreeGrids(dbase::Table& target) {
  target.SetText("CUAD1", kFreeGrid);
  target.SetText("CUAD2", kFreeGrid);
}

// --- Subject lines and labels of the exchange tables ------------------------------

void ImportLines(const std::string& folder) {
  ImportBlock(folder, "ASIGT", "Asig", SubjectLineCapacity, 1,
              [](const dbase::Table& source, const dbase::RecordView& row, dbase::Table& target, int) {
                const int task = OptionalField(source, "CTAREA");
                const int connection = OptionalField(source, "NCONEX");
                target.SetText("ASIG", row.Text("CASIG"));
                // "*" keeps its meaning: a teacher to be chosen.
                target.SetText("PROF", row.Text("CPROF"));
                target.SetText("GRUP", row.Text("CGRUP"));
                target.SetText("AULA0", row.Text("CAULA"));
                target.SetText("ACTIV", task >= 0 ? row.Text(task) : std::string());
                target.SetText("NALUM", "0");
                SetLineHours(target, ImportedLineHours(HoursValue(row, "HORAS"), row.Text("SESIONES")));
                target.SetText("NCON", connection >= 0 ? row.Text(connection) : std::string());
                // A connected line repeats its sessions as its connection's.
                if (!target.GetText("NCON").empty()) target.SetText("SESICON", target.GetText("SESI"));
              });
}

// A counted text of an hour row: cut to its field, its length beside it.
template <std::size_t N>
void SetCounted(char (&field)[N], uint8_t& length, std::string_view text) {
  SetField(field, text);
  length = static_cast<uint8_t>(std::strlen(field));
}

void ImportDayAndHourLabels(const std::string& folder) {
  const auto source = OpenIfPresent(folder, "DIASHORAST", MostLabelRows);
  if (!source) return;
  const GeneralParameters& week = Model().Parameters;
  // Rows count in the data set's unit: hours (two half-hour rows) or half hours.
  const int unit = week.HalfHourMode ? 1 : 2;
  const int hourText = OptionalField(*source, "TEXTOHOR");
  HourRow* rows = Settings().HourRows;
  for (int r = 0; r < source->RowCount(); ++r) {
    const dbase::RecordView row = source->RowData(r);
    long long day = 0;
    const std::string dayText = row.Text("DIA");
    if (dayText.find_first_not_of(' ') != std::string::npos && (!WholeNumber(dayText, day) || day < 0)) continue;
    const std::string dayName = row.Text("TEXTODIA");
    if (day >= 1 && day <= 7 && !dayName.empty()) SetField(DayNames[day - 1], dayName);

    long long hour = 0;
    if (!WholeNumber(row.Text("HORA"), hour) || hour <= 0) continue;
    const long long position = (hour - 1) * unit;
    if (position >= 2LL * week.HoursPerDay) continue;
    HourRow& label = rows[position];
    if (hourText >= 0 && !row.Text(hourText).empty()) SetField(label.RowText, row.Text(hourText));
    if (const std::string start = row.Text("HORADESDE"); !start.empty()) {
      SetCounted(label.StartTime, label.StartLength, start);
    }
    if (const std::string minutes = row.Text("MINUTOS"); !minutes.empty()) {
      SetCounted(label.Duration, label.DurationLength, minutes);
    }
  }
}

// --- The groups organiser ------------------------------------------------------

std::unique_ptr<dbase::Table> OpenRequired(const std::string& folder, std::string_view name, int mostRows) {
  auto table = OpenIfPresent(folder, name, mostRows);
  if (!table) throw dbase::DbError(std::string(name) + ".DBF", "la tabla no está en la carpeta " + folder);
  return table;
}

// Connection numbers 1, 2, 3... to the distinct TNCCON codes in their
// order, written into CONEX; past 999 the rows keep what they hold. The
// codes with their numbers.
std::unordered_map<std::string, int> NumberConnections(dbase::Table& connections) {
  connections.SetIndexName("TNCCON");
  std::unordered_map<std::string, int> numbers;
  std::string previous;
  int n = 0;
  for (int r = 0; r < connections.RowCount(); ++r) {
    const std::string code = connections.RowData(r).Text("TNCCON");
    if (r == 0 || code != previous) ++n;
    previous = code;
    if (n <= 999 && connections.GoToRow(r)) {
      connections.Edit();
      connections.SetNumber("NCON", n);
      connections.Post();
    }
    numbers.emplace(code, static_cast<int>(connections.RowData(r).Integer("NCON")));
  }
  return numbers;
}

struct OrganiserGroup {
  std::string Key;  // TURNO, NIVEL, CURSO and GRUPO joined
  std::string Abbrev;
  std::string Level;
  std::string Course;
};

std::string LevelCourseSubject(std::string_view level, std::string_view course, std::string_view subject) {
  std::string key(level);
  key += '\0';
  key += course;
  key += '\0';
  key += subject;
  return key;
}

}  // namespace

// --- The rules of hours and patterns --------------------------------------------

std::string HoursText(double hours) {
  const double whole = std::trunc(hours);
  const bool half = std::fabs(hours - whole) == 0.5;
  if (whole == 0 && half) return std::string(1, HalfSign);
  std::string text = std::to_string(static_cast<long long>(whole));
  if (half) text += HalfSign;
  return text;
}

LineHours ImportedLineHours(double hours, std::string_view sessions) {
  if (!(hours > 0)) return {"1", "1"};
  // A number past any week is kept a number the text can hold; the field
  // then refuses it.
  const double bounded = std::min(hours, 1e6);
  const double whole = std::trunc(bounded);
  const double fraction = bounded - whole;
  return {HoursText(bounded), std::string(sessions), fraction == 0 || fraction == 0.5};
}

std::string GroupSessionPattern(double hours, int days) {
  const long long whole = static_cast<long long>(std::trunc(hours));
  const auto run = [](long long count, char session) {
    return std::string(static_cast<std::size_t>(std::clamp<long long>(count, 0, kPatternRun)), session);
  };
  std::string pattern = days >= hours ? run(whole, '1') : run(whole / 2, '2') + run(whole % 2, '1');
  if (hours - static_cast<double>(whole) == 0.5) {
    if (pattern.empty()) pattern = "0";
    pattern += HalfSign;
  }
  return pattern;
}

// --- The importers -------------------------------------------------------------

void ImportStagingNames() {
  const std::string folder = platform::ExchangeFolder();
  ImportBlock(folder, "AsigNomt", "NomAsg", SubjectNameCapacity, 1,
              [](const dbase::Table& source, const dbase::RecordView& row, dbase::Table& target, int k) {
                target.SetText("NOMBRE", row.Text("NOMBRE"));
                target.SetText("ABREV", row.Text("COD"));
                target.SetText("ABREV8", row.Text("CODLARGO"));
                SetNameColours(target, k);
                CopyIfPresent(source, row, target, "DENIVEL");
                CopyIfPresent(source, row, target, "DECURSO");
                const int task = OptionalField(source, "ESTAREA");
                target.SetNumber("ACTIV", task >= 0 && row.Bool(task) ? 1 : 0);
              });
  ImportBlock(folder, "GRUPOST", "Grup", GroupCapacity, 10,
              [](const dbase::Table& source, const dbase::RecordView& row, dbase::Table& target, int) {
                CopyTexts(row, target, {"ABREV", "TURNO", "NIVEL", "CURSO", "GRUPO"});
                CopyIfPresent(source, row, target, "MAXALUM", true);
                SetFreeGrids(target);
                CopyIfPresent(source, row, target, "DESCRIP");
                CopyIfPresent(source, row, target, "TUTOR");
              });
  ImportBlock(folder, "proft", "Prof", TeacherCapacity, 10,
              [](const dbase::Table&, const dbase::RecordView& row, dbase::Table& target, int) {
                CopyTexts(row, target, {"ABREV", "NOMBRE", "DEPART"});
                target.SetNumber("MAXHDIA", 5);
                target.SetNumber("MINHDIA", 2);
                SetFreeGrids(target);
              });
  ImportBlock(folder, "AULAT", "Aula", RoomCapacity, 10,
              [](const dbase::Table& source, const dbase::RecordView& row, dbase::Table& target, int) {
                CopyTexts(row, target, {"ABREV", "NOMBRE", "EDIFICIO"});
                CopyIfPresent(source, row, target, "MAXALUM", true);
                SetFreeGrids(target);
              });
}

void ImportardatosGestion() {
  ImportStagingNames();
  const std::string folder = platform::ExchangeFolder();
  ImportLines(folder);
  ImportDayAndHourLabels(folder);
}

void ImportarDatosGrupos() {
  ImportStagingNames();
  const std::string folder = platform::ExchangeFolder();
  // The organiser's group types, connections and hours of subjects each
  // lead to subject lines: none holds more rows than the lines can be.
  const auto subjectsOfGroups = OpenIfPresent(folder, "TIPGRUP", SubjectLineCapacity);
  if (!subjectsOfGroups) return;
  const auto connections = OpenRequired(folder, "CONEX", SubjectLineCapacity);
  const auto groupTable = OpenRequired(folder, "GRUPOST", GroupCapacity);
  const auto hourTable = OpenRequired(folder, "ASIGCURT", SubjectLineCapacity);

  const std::unordered_map<std::string, int> connectionNumbers = NumberConnections(*connections);
  std::vector<OrganiserGroup> groups;
  for (int g = 0; g < groupTable->RowCount(); ++g) {
    const dbase::RecordView row = groupTable->RowData(g);
    groups.push_back({row.Text("TURNO") + row.Text("NIVEL") + row.Text("CURSO") + row.Text("GRUPO"), row.Text("ABREV"),
                      row.Text("NIVEL"), row.Text("CURSO")});
  }
  // The weekly hours of each subject of a level and course: its first row.
  std::unordered_map<std::string, double> hoursOf;
  for (int h = 0; h < hourTable->RowCount(); ++h) {
    const dbase::RecordView row = hourTable->RowData(h);
    hoursOf.emplace(LevelCourseSubject(row.Text("NIVEL"), row.Text("CURSO"), row.Text("ASIG")),
                    HoursValue(row, "HORAS"));
  }

  const auto lines = OpenEmptiedWorkTable("Asig");
  const int days = Model().Parameters.DaysPerWeek;
  // Group, subject and division already given a line, without regard to case.
  std::unordered_set<std::string> made;
  int c = 0;
  for (int t = 0; t < subjectsOfGroups->RowCount(); ++t) {
    const dbase::RecordView slots = subjectsOfGroups->RowData(t);
    const std::string key = slots.Text("TNCG");
    const std::string prefix = slots.Text("TNC");
    for (const OrganiserGroup& group : groups) {
      if (group.Key != key) continue;
      for (int s = 1; s <= 20; ++s) {
        const std::string n = std::to_string(s);
        const std::string subject = slots.Text("ASIG" + n);
        const std::string code = slots.Text("CON" + n);
        const std::string division = slots.Text("DIV" + n);
        if (subject.empty() || !made.insert(platform::ToUpperCp1252(key + subject + division)).second) continue;
        if (c >= SubjectLineCapacity) throw ImportTooLarge{TableFileName(*subjectsOfGroups), SubjectLineCapacity};
        lines->Append();
        lines->SetNumber("N", c + 1);
        lines->SetNumber("ID", c);
        lines->SetText("ASIG", subject);
        lines->SetText("GRUP", group.Abbrev);
        lines->SetText("NALUM", "0");
        if (const auto hours = hoursOf.find(LevelCourseSubject(group.Level, group.Course, subject));
            hours != hoursOf.end()) {
          const std::string pattern = GroupSessionPattern(hours->second, days);
          lines->SetText("NHORAS", HoursText(hours->second));
          lines->SetText("SESI", pattern);
          if (const auto number = connectionNumbers.find(prefix + code);
              !code.empty() && number != connectionNumbers.end()) {
            lines->SetText("NCON", std::to_string(number->second));
            lines->SetText("SESICON", pattern);
          }
        }
        PostJudged(*lines, TableFileName(*subjectsOfGroups), t);
        ++c;
      }
    }
  }
}

void ImportarDatosGestionV10() {
  const std::string folder = platform::ResolveFileName(platform::StartFolder(), "Import");
  // An empty grid of the old tables, or one they lack, is a free one.
  const auto copyGrids = [](const dbase::Table& source, const dbase::RecordView& row, dbase::Table& target) {
    for (const char* grid : {"CUAD1", "CUAD2"}) {
      const int index = OptionalField(source, grid);
      const std::string cells = index >= 0 ? row.Text(index) : std::string();
      target.SetText(grid, cells.empty() ? kFreeGrid : cells);
    }
  };
  ImportBlock(folder, "ASIG", "Asig", SubjectLineCapacity, 1,
              [&](const dbase::Table& source, const dbase::RecordView& row, dbase::Table& target, int) {
                CopyTexts(row, target, {"ASIG", "PROF", "GRUP"});
                target.SetText("AULA0", row.Text("AULA"));
                target.SetText("NALUM", "0");
                SetLineHours(target, ImportedLineHours(HoursValue(row, "NHORAS"), row.Text("SESI")));
                CopyTexts(row, target, {"TIPO", "NCON"});
                SetWhole(target, "SESICON", row.Text("SESICON"));
                CopyIfPresent(source, row, target, "NCONFLEX");
                CopyTexts(row, target, {"EDIFICIO"});
                SetPreferenceText(target, row.Text("PREF"));
                copyGrids(source, row, target);
              });
  ImportBlock(folder, "NOMASG", "NomAsg", SubjectNameCapacity, 1,
              [](const dbase::Table&, const dbase::RecordView& row, dbase::Table& target, int k) {
                CopyTexts(row, target, {"NOMBRE", "ABREV", "ABREV8"});
                SetNameColours(target, k);
              });
  ImportBlock(folder, "GRUP", "Grup", GroupCapacity, 10,
              [&](const dbase::Table& source, const dbase::RecordView& row, dbase::Table& target, int) {
                CopyTexts(row, target, {"ABREV", "TURNO", "NIVEL", "CURSO", "GRUPO"});
                target.SetNumber("MAXALUM", static_cast<double>(row.Integer("MAXALUM")));
                SetPreferenceText(target, row.Text("PREF"));
                copyGrids(source, row, target);
                CopyIfPresent(source, row, target, "DESCRIP");
              });
  ImportBlock(folder, "PROF", "Prof", TeacherCapacity, 10,
              [&](const dbase::Table& source, const dbase::RecordView& row, dbase::Table& target, int) {
                CopyTexts(row, target, {"ABREV", "NOMBRE", "DEPART"});
                const long long most = row.Integer("MAXHDIA");
                const long long fewest = row.Integer("MINHDIA");
                target.SetNumber("MAXHDIA", static_cast<double>(most == 0 ? 5 : most));
                target.SetNumber("MINHDIA", static_cast<double>(fewest == 0 ? 2 : fewest));
                SetPreferenceText(target, row.Text("PREF"));
                copyGrids(source, row, target);
              });
  ImportBlock(folder, "aula", "Aula", RoomCapacity, 10,
              [&](const dbase::Table& source, const dbase::RecordView& row, dbase::Table& target, int) {
                CopyTexts(row, target, {"ABREV", "NOMBRE", "EDIFICIO"});
                target.SetNumber("MAXALUM", static_cast<double>(row.Integer("MAXALUM")));
                SetPreferenceText(target, row.Text("PREF"));
                copyGrids(source, row, target);
              });
}

bool RunImporter(ImporterKind kind) {
  LeftOutRows().clear();
  try {
    switch (kind) {
      case ImporterKind::Management: ImportardatosGestion(); break;
      case ImporterKind::PreviousEdition: ImportarDatosGestionV10(); break;
      case ImporterKind::Groups: ImportarDatosGrupos(); break;
    }
    if (!LeftOutRows().empty()) {
      // A long list is cut, so that the message keeps to the screen.
      constexpr std::size_t kShown = 20;
      std::string rows;
      for (std::size_t i = 0; i < LeftOutRows().size() && i < kShown; ++i) rows += LeftOutRows()[i] + "\n";
      if (LeftOutRows().size() > kShown) rows += "\x85 (" + std::to_string(LeftOutRows().size()) + " filas)\n";
      storage::ShowStop(FormatMessage(SImportFilasFuera, rows));
    }
    return true;
  } catch (const ImportTooLarge& refused) {
    storage::ShowStop(FormatMessage(SImportNoCabe, storage::ShownPath(refused.Table), refused.Capacity));
  } catch (const dbase::TooManyRows& refused) {
    storage::ShowStop(FormatMessage(SImportNoCabe, storage::ShownPath(std::filesystem::path(refused.Table()).filename().string()),
                                    static_cast<int>(refused.MostRows())));
  } catch (const dbase::DbError& error) {
    storage::ShowStop(error.what());
  }
  return false;
}

}  // namespace exchange
