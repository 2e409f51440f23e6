/*
 * Builds the result lists of a solution: which tabs exist, the table each fills, their columns and
 * titles, and which columns show. kTabs, the enum ReportTab and the table array of ReportTable
 * list the tabs in one order, so a tab indexes all three alike. Column titles come from the
 * language file through MessageKey pairs, with a default text each, and use "~" to split a title
 * over two lines. RefillReportTable rebuilds a table through a caller's append step and reopens it
 * in the order of the last title click, which ReportSortKey holds.
 */
#include "solution/rules/report_tables.h"

#include <algorithm>

#include "engine/model/message_lookup.h"
#include "engine/model/timetable_model.h"
#include "platform/code_page.h"
#include "storage/data_module.h"
#include "storage/work_tables.h"

int ReportFilling = 0;
// The last title click, as a table's name followed by a field name, compared without regard to
// case; empty means no click and the NUM order.
std::string ReportSortKey;

namespace {

// Each key pairs the name looked up in the language file with the text used when the file lacks
// it.
const MessageKey SNum("SNum", "N\xBA");
const MessageKey SNombre("SNombre", "Nombre");
const MessageKey SReasig("SReasig", "Reasig");
const MessageKey SAula("SAula", "Aula");
const MessageKey SSesiones("SSesiones", "Sesiones");
const MessageKey STipo("STipo", "Tipo");
const MessageKey SConexion("SConexion", "Conexi\xF3n");
const MessageKey SConex("SConex", "Conex");
const MessageKey SFlexible("SFlexible", "Flexible");
const MessageKey SNivel("SNivel", "Nivel");
const MessageKey SDia("SDia", "D\xED" "a");
const MessageKey SHora("SHora", "Hora");
const MessageKey SPuestas("SPuestas", "Puestas");
const MessageKey SSinPoner("SSinPoner", "Sin poner");
const MessageKey SHuecos("SHuecos", "Huecos");
const MessageKey SPermanencia("SPermanencia", "Permanencia");
const MessageKey SHDispExt("SHDispExt", "H.Disp.Exteriores");
const MessageKey SMinSesProf("SMinSesProf", "Cumple Max/Min.Ses.Prof");
// The words of the titles of every grid and list, with their point: the
// language file holds these. The status lines and the change window, which
// write them in running text, look the same keys up with their own words.
const MessageKey SAsig("SAsig", "Asig.");
const MessageKey SProf("SProf", "Prof.");
const MessageKey SGrup("SGrup", "Grup.");

// The order must match ReportTab: InfoOf indexes this array by the enum's value and ListsSessions
// compares values. The Reasignadas tab's kind and page are "libres" and TabLibres, so lookups by
// those names give Reasignadas.
constexpr std::array<ReportTabInfo, ReportTabCount> kTabs = {{
    {ReportTab::SinColocar, "sincolocar", "TabSinColocar", "DBGridSinColocar"},
    {ReportTab::Colocadas, "colocadas", "TabColocadas", "DBGridColocadas"},
    {ReportTab::Fijas, "fijas", "TabFijas", "DBGridFijas"},
    {ReportTab::Marcadas, "marcadas", "TabMarcadas", "DBGridMarcadas"},
    {ReportTab::Reasignadas, "libres", "TabLibres", "DBGridReasig"},
    {ReportTab::NoProhib, "noprohib", "TabNoProhib", "DBGridNoProhib"},
    {ReportTab::NoPref, "nopref", "TabNoPrefer", "DBGridNoPref"},
    {ReportTab::NoAlter, "noalter", "TabNoAlter", "DBGridNoAlter"},
    {ReportTab::InfoProf, "infoprof", "TabInfHorProf", "DBGridInfoProf"},
    {ReportTab::ProfDisp, "profdisp", "TabProfDisp", "DBGridProfDisp"},
    {ReportTab::AulasDisp, "aulasdisp", "TabAulasDisp", "DBGridAulasDisp"},
}};

std::string Text(const MessageKey& key) { return MessageText(key); }
std::string Asig() { return Text(SAsig); }
std::string Prof() { return Text(SProf); }
std::string Grup() { return Text(SGrup); }

// Two lines of a title.
std::string Lines(const std::string& first, const MessageKey& second) { return first + "~" + Text(second); }

// The session columns with the widths of one grid: number, the seven
// abbreviations, length, type, connection, flexible connection, its level,
// position.
struct SessionWidths {
  // Widths in the order SessionColumns reads them; Abbrevs serves all six teacher, group and room
  // columns.
  int Num, Asig, Abbrevs, Sesion, Tipo, Con, ConFlex, NivelCon;
};

std::vector<ReportColumn> SessionColumns(const SessionWidths& w) {
  // The level's second line is spelt without its accent unless the
  // language file says otherwise.
  const std::string connectionLevel = Text(SNivel) + "~" + MessageText(SConexion.Key, "Conexion");
  return {
      {"NUM", w.Num, Text(SNum)},
      {"ASIG", w.Asig, Asig()},
      {"PROF", w.Abbrevs, Prof()},
      {"PROFR", w.Abbrevs, Lines(Prof(), SReasig)},
      {"GRUP", w.Abbrevs, Grup()},
      {"GRUPR", w.Abbrevs, Lines(Grup(), SReasig)},
      {"AULA", w.Abbrevs, Text(SAula)},
      {"AULAR", w.Abbrevs, Lines(Text(SAula), SReasig)},
      {"SESION", w.Sesion, Text(SSesiones)},
      {"TIPO", w.Tipo, Text(STipo)},
      {"CON", w.Con, Text(SConexion)},
      {"CONFLEX", w.ConFlex, Lines(Text(SConex), SFlexible)},
      {"NIVELCON", w.NivelCon, connectionLevel},
      {"DIAHORA", 15, Text(SDia) + " (" + Text(SHora) + ")"},
  };
}

// Number, abbreviation and name, then an hour column (two characters wide,
// "L~1") for every day and hour.
std::vector<ReportColumn> AvailabilityColumns(ReportColumn number, ReportColumn abbrev, ReportColumn name) {
  // Three leading columns then 7 days × 20 hours, 143 columns in all, whatever the week's size;
  // ReportColumnHidden hides the ones beyond it.
  std::vector<ReportColumn> columns = {std::move(number), std::move(abbrev), std::move(name)};
  for (int day = 0; day < 7; ++day) {
    for (int hour = 0; hour < 20; ++hour) {
      const std::string field = AvailabilityColumn(day, hour);
      // The title splits the field name after its first character, so the day letter and the hour
      // stand on two lines.
      columns.push_back({field, 2, field.substr(0, 1) + "~" + field.substr(1)});
    }
  }
  return columns;
}

// The day (0-based) and hour (0-based) of an hour column; false for any
// other field.
bool HourColumn(std::string_view field, int& day, int& hour) {
  // An hour field is one letter and one or two digits. The letter is compared in upper case with
  // the first letter of each day's column; if two days share a letter the later day wins.
  if (field.size() < 2 || field.size() > 3) return false;
  const std::string letter = platform::ToUpperCp1252(field.substr(0, 1));
  day = -1;
  for (int d = 0; d < 7; ++d) {
    if (AvailabilityColumn(d, 0).substr(0, 1) == letter) day = d;
  }
  if (day < 0) return false;
  hour = 0;
  for (char c : field.substr(1)) {
    if (c < '0' || c > '9') return false;
    hour = hour * 10 + (c - '0');
  }
  // The digits count hours from 1: a field ending in "12" gives hour 11, one ending in "0" gives
  // -1 and one ending in "21" gives 20, and both of those fail.
  --hour;
  return hour >= 0 && hour < 20;
}

}  // namespace

const std::array<ReportTabInfo, ReportTabCount>& ReportTabs() { return kTabs; }

const ReportTabInfo& InfoOf(ReportTab tab) { return kTabs[static_cast<std::size_t>(tab)]; }

std::optional<ReportTab> ReportTabOfKind(std::string_view kind) {
  for (const ReportTabInfo& info : kTabs) {
    if (kind == info.Kind) return info.Tab;
  }
  return std::nullopt;
}

std::optional<ReportTab> ReportTabOfPage(std::string_view page) {
  for (const ReportTabInfo& info : kTabs) {
    if (page == info.Page) return info.Tab;
  }
  return std::nullopt;
}

// Every tab up to NoAlter in the enum lists sessions; the three after it list teachers or rooms.
bool ListsSessions(ReportTab tab) { return static_cast<int>(tab) <= static_cast<int>(ReportTab::NoAlter); }

dbase::Table* ReportTable(ReportTab tab) {
  // Null until the data module exists; callers get no table then.
  if (!DataMod) return nullptr;
  TDataMod& d = *DataMod;
  dbase::Table* const tables[ReportTabCount] = {
      &d.TablaSinColocar, &d.TablaColocadas, &d.TablaFijas,     &d.TablaMarcadas,  &d.TablaReasig,    &d.TablaNoProhib,
      &d.TablaNoPref,     &d.TablaNoAlter,   &d.TablaInfoProf,  &d.TablaProfDisp, &d.TablaAulasDisp,
  };
  // The array follows kTabs's order, so the enum value picks the matching table.
  return tables[static_cast<int>(tab)];
}

bool IsReportSortField(const dbase::Table& table, std::string_view field) {
  return !ReportSortKey.empty() && platform::EqualsNoCaseCp1252(table.Name() + std::string(field), ReportSortKey);
}

// The refill runs with the grid controls disabled, and the guard enables them again even if append
// throws.
void RefillReportTable(dbase::Table& table, const std::function<void(dbase::Table&)>& append) {
  struct ControlsDisabled {
    dbase::Table& table;
    explicit ControlsDisabled(dbase::Table& t) : table(t) { table.DisableControls(); }
    ~ControlsDisabled() { table.EnableControls(); }
  };
  {
    const ControlsDisabled quiet(table);
    // The table must be closed to be emptied on disk through its path, then opened on the NUM
    // index for append to write into.
    table.Close();
    dbase::EmptyTable(table.Path());
    table.SetIndexName("NUM");
    table.Open();
    append(table);
    table.Close();
  }
  // The order of the last title click on this table, when there was one.
  std::string order = "NUM";
  const std::string& name = table.Name();
  // Only a key that starts with this table's name and goes on past it applies; its rest is the
  // field. The order changes only when that field names one of the table's indexes, and the
  // index's own spelling is used; otherwise NUM stays.
  if (ReportSortKey.size() > name.size() && platform::EqualsNoCaseCp1252(ReportSortKey.substr(0, name.size()), name)) {
    const std::string field = ReportSortKey.substr(name.size());
    for (const dbase::IndexDef& index : dbase::IndexDefinitions(table.Path())) {
      if (platform::EqualsNoCaseCp1252(index.name, field)) order = index.name;
    }
  }
  table.SetIndexName(order);
  table.Open();
}

std::vector<ReportColumn> ReportColumns(ReportTab tab) {
  switch (tab) {
    // Widths in SessionWidths's order: number, subject, abbreviations, length, type, connection,
    // flexible connection, level.
    case ReportTab::SinColocar: return SessionColumns({5, 12, 12, 5, 1, 5, 5, 3});
    case ReportTab::Colocadas: return SessionColumns({6, 10, 12, 6, 4, 3, 8, 9});
    case ReportTab::InfoProf:
      return {
          {"NUM", 5, Text(SNum)},
          {"PROF", 14, Prof()},
          {"NOMPROF", 50, Text(SNombre)},
          {"PUESTAS", 8, Text(SPuestas)},
          {"SINPONER", 9, Text(SSinPoner)},
          {"HUECOS", 8, Text(SHuecos)},
          {"PERMANEN", 13, Text(SPermanencia)},
          {"HDISPEXT", 10, Text(SHDispExt)},
          {"MAXMIN", 14, Text(SMinSesProf)},
      };
    case ReportTab::ProfDisp:
      return AvailabilityColumns({"NUM", 4, Text(SNum)}, {"PROF", 14, Prof()}, {"NOMPROF", 50, Text(SNombre)});
    case ReportTab::AulasDisp:
      // Its number keeps the designed title.
      return AvailabilityColumns({"NUM", 4, "N\xBA"}, {"AULA", 14, Text(SAula)}, {"NOMAULA", 30, Text(SNombre)});
    // Fijas, Marcadas, Reasignadas, NoProhib, NoPref and NoAlter share one set of widths.
    default: return SessionColumns({5, 12, 12, 6, 6, 7, 7, 7});
  }
}

bool ReportColumnHidden(ReportTab tab, std::string_view field) {
  const GeneralParameters& week = Model().Parameters;
  // Session lists hide only the flexible-connection column and its level, and only when flexible
  // connections are off.
  if (ListsSessions(tab)) {
    return week.UseFlexibleConnections == 0 &&
           (platform::EqualsNoCaseCp1252(field, "CONFLEX") || platform::EqualsNoCaseCp1252(field, "NIVELCON"));
  }
  int day = 0, hour = 0;
  if ((tab == ReportTab::ProfDisp || tab == ReportTab::AulasDisp) && HourColumn(field, day, hour)) {
    // An hour column past the week is hidden: with DaysPerWeek 5 the columns of days 5 and 6 go,
    // and with HoursPerDay 8 hours 8 to 19 of every day.
    return day >= week.DaysPerWeek || hour >= week.HoursPerDay;
  }
  return false;
}
