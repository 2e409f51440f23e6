/*
 * Defines the fixed layout of every working table and re-creates all of them in one all-or-nothing
 * step. BuildDefinitions assembles the definitions once into the static list that WorkTableDefs
 * returns, and every lookup by name or path goes through that list. ResetWorkTables closes the
 * data module's tables and then runs a ResetTransaction. The transaction checks that no table is
 * open, renames the old files into a hidden folder, creates each table afresh, and adds any
 * missing files to the Import folder. Commit deletes the saved files; if an exception is thrown
 * instead, the destructor removes the new files and renames the old ones back.
 */
#include "storage/work_tables.h"

#include <exception>
#include <filesystem>
#include <utility>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/dbase_error.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"
#include "storage/file_messages.h"

namespace fs = std::filesystem;
using dbase::FieldDef;
using dbase::IndexDef;

namespace {

// The first %s receives the folder as ShownPath gives it, and the second receives the reason taken
// from the exception.
const MessageKey STablasTrabajo("STablasTrabajo",
                                "No se han podido crear las tablas de trabajo en la carpeta %s:\\n%s");

// The field kinds the tables are declared with: text of n characters, small
// integer, integer, floating-point number, logical.
FieldDef C(const char* name, int width) { return FieldDef::Text(name, width); }
FieldDef S(const char* name) { return FieldDef::SmallInt(name); }
FieldDef I(const char* name) { return FieldDef::Integer(name); }
FieldDef F(const char* name) { return FieldDef::Float(name); }
FieldDef L(const char* name) { return FieldDef::Logical(name); }

// Ascending indexes, each on the field it is named after.
std::vector<IndexDef> Ascending(std::initializer_list<const char*> names) {
  // Each index is built from the field name alone, so the index takes that name and has no
  // expression of its own.
  std::vector<IndexDef> indexes;
  for (const char* name : names) indexes.emplace_back(name);
  return indexes;
}

std::vector<IndexDef> Descending(std::initializer_list<const char*> names) {
  std::vector<IndexDef> indexes;
  // Uses the same form with an empty second argument and true as the third, the form
  // AvailabilityTable also uses for its descending hour indexes.
  for (const char* name : names) indexes.emplace_back(name, "", true);
  return indexes;
}

std::vector<IndexDef> Join(std::vector<IndexDef> first, const std::vector<IndexDef>& second) {
  // `first` is taken by value and `second` is appended after it, so the indexes of `first` keep
  // their places at the front.
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Ten numbered teacher columns: "PR1", "NGR1" (and "GR1" when `groups`) up
// to "PR10".
std::vector<FieldDef> TeacherColumns(bool groups) {
  // With `groups` false this gives 20 fields, PR1, NGR1, PR2 and so on; with `groups` true it
  // gives 30, as PR1, NGR1, GR1, PR2 and so on.
  std::vector<FieldDef> fields;
  for (int i = 1; i <= 10; ++i) {
    const std::string n = std::to_string(i);
    fields.push_back(FieldDef::Text("PR" + n, 10));
    fields.push_back(FieldDef::Text("NGR" + n, 2));
    if (groups) fields.push_back(FieldDef::Text("GR" + n, 20));
  }
  return fields;
}

std::vector<FieldDef> Concat(std::vector<FieldDef> first, const std::vector<FieldDef>& second) {
  // Keeps the leading fields in front, so the numbered teacher columns always come last.
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The availability reports: a number, the entity's abbreviation and name,
// then one character per day and hour ("L1" to "D20") whatever the data
// set's week is; descending indexes on the first eight hours of the first
// five days only.
WorkTableDef AvailabilityTable(const char* file, const char* abbrevField, const char* nameField) {
  // The table ends up with 3 + 7 × 20 = 143 fields and 3 + 5 × 8 = 43 indexes, each hour index
  // named after its column, from L1 to V8.
  WorkTableDef table{
      file, {S("NUM"), C(abbrevField, 10), C(nameField, 80)}, Ascending({"NUM", abbrevField, nameField})};
  for (int day = 0; day < 7; ++day) {
    for (int hour = 0; hour < 20; ++hour) table.Fields.push_back(FieldDef::Text(AvailabilityColumn(day, hour), 1));
  }
  for (int day = 0; day < 5; ++day) {
    for (int hour = 0; hour < 8; ++hour) table.Indexes.emplace_back(AvailabilityColumn(day, hour), "", true);
  }
  return table;
}

std::vector<WorkTableDef> BuildDefinitions() {
  // Shared by Asig and AsigTemp. Both take this vector and the index list below, so a change here
  // alters both tables.
  const std::vector<FieldDef> asig = {
      S("N"),           S("N2"),          S("ID"),          C("ASIG", 10),  C("GRUP", 10),  C("PROF", 10),
      C("AULA0", 10),   C("AULA1", 10),   C("AULA2", 10),   C("AULA3", 10), C("AULA4", 10), C("ACTIV", 10),
      C("NALUM", 4),    C("NHORAS", 3),   C("SESI", 28),    C("TIPO", 1),   C("NCON", 3),   C("SESICON", 28),
      C("NCONFLEX", 3), C("NIVELCON", 2), C("EDIFICIO", 1), C("PREF", 80),  S("PROFN"),     S("GRUPN"),
      S("AULAN"),       C("CUAD1", 200),  C("CUAD2", 200)};
  const std::vector<IndexDef> asigIndexes =
      Ascending({"N", "N2", "ID", "ASIG", "GRUP", "PROF", "AULA0", "AULA1", "AULA2", "AULA3", "AULA4", "ACTIV", "NCON",
                 "NCONFLEX", "NIVELCON", "EDIFICIO", "PROFN", "GRUPN", "AULAN"});

  const std::vector<FieldDef> prof = {S("N"),       S("ID"),         C("NOMBRE", 80), C("ABREV", 10),  S("MAXHDIA"),
                                      S("MINHDIA"), C("DEPART", 40), C("PREF", 80),   C("CUAD1", 200), C("CUAD2", 200)};
  const std::vector<IndexDef> profIndexes = Ascending({"N", "NOMBRE", "ABREV", "DEPART"});

  const std::vector<FieldDef> grup = {S("N"),        S("ID"),         C("ABREV", 10), C("TURNO", 1),    C("NIVEL", 5),
                                      C("CURSO", 3), C("GRUPO", 1),   S("MAXALUM"),   C("DESCRIP", 80), C("TUTOR", 10),
                                      C("PREF", 80), C("CUAD1", 200), C("CUAD2", 200)};
  // TNCG is the one index in these definitions that is built on an expression: it joins TURNO,
  // NIVEL, CURSO and GRUPO into a single key.
  const std::vector<IndexDef> grupIndexes = {{"N"}, {"ABREV"}, {"TNCG", "TURNO+NIVEL+CURSO+GRUPO"}};

  const std::vector<FieldDef> aula = {S("N"),           S("ID"),       C("ABREV", 10),  C("NOMBRE", 80), S("MAXALUM"),
                                      C("EDIFICIO", 1), C("PREF", 80), C("CUAD1", 200), C("CUAD2", 200)};
  const std::vector<IndexDef> aulaIndexes = Ascending({"N", "ABREV", "NOMBRE", "EDIFICIO"});

  const std::vector<FieldDef> report = {S("POSICION"),   S("NUM"),         C("ASIG", 10),   C("PROF", 10),
                                        C("PROFR", 10),  C("GRUP", 10),    C("GRUPR", 10),  C("AULA", 10),
                                        C("AULAR", 10),  C("SESION", 3),   C("TIPO", 1),    C("CON", 3),
                                        C("CONFLEX", 3), C("NIVELCON", 2), C("DIAHORA", 15)};
  // NIVELCON comes before CONFLEX here, unlike the fields.
  const std::vector<IndexDef> reportIndexes =
      Ascending({"POSICION", "NUM", "ASIG", "PROF", "PROFR", "GRUP", "GRUPR", "AULA", "AULAR", "SESION", "TIPO", "CON",
                 "NIVELCON", "CONFLEX", "DIAHORA"});

  // The fourteen tables listed here plus the twenty-two pushed below make the 29 that
  // WorkTableDefs returns, in creation order.
  std::vector<WorkTableDef> tables = {
      {"NomAsg.dbf",
       {S("N"), S("N2"), S("ID"), C("ABREV", 10), C("ABREV8", 10), C("NOMBRE", 80), S("POND"), S("ACTIV"),
        C("DENIVEL", 5), C("DECURSO", 3), C("COLORFUENT", 10), C("COLORFONDO", 10), S("ESTILOFOND")},
       Ascending({"N", "N2", "ABREV", "ABREV8", "NOMBRE", "DENIVEL", "DECURSO", "POND", "ACTIV"})},
      // The scratch copies have exactly the definitions of their originals.
      {"Asig.dbf", asig, asigIndexes},
      {"AsigTemp.dbf", asig, asigIndexes},
      {"Prof.dbf", prof, profIndexes},
      {"profTemp.dbf", prof, profIndexes},
      {"Grup.dbf", grup, grupIndexes},
      {"grupTemp.dbf", grup, grupIndexes},
      {"Aula.dbf", aula, aulaIndexes},
      {"aulaTemp.dbf", aula, aulaIndexes},
      {"stocup.dbf",
       {S("N"), S("ID"), C("OCUP", 4), C("ABREV", 10), C("NOMBRE", 80)},
       Ascending({"N", "ABREV", "NOMBRE", "OCUP"})},
      {"Conex.dbf", {C("ABREV", 4), C("COLORFUENT", 10), C("COLORFONDO", 10), S("ESTILOFOND")}, Ascending({"ABREV"})},
      {"Errores.dbf", {C("TEXTO", 100), C("TABLA", 20), S("LINEA"), S("ITEM")}, {}},
      {"Asigprof.dbf",
       Concat({S("N"), S("N2"), S("ID"), C("ASIG", 10), C("NIVEL", 5), C("CURSO", 3)}, TeacherColumns(false)),
       Ascending({"N", "N2", "ASIG", "NIVEL", "CURSO"})},
      {"Soluc.dbf",
       {C("ASIG", 10), C("PROF", 10), C("CODGRUPO", 10), C("TURNO", 1), C("NIVEL", 5), C("CURSO", 3), C("GRUPO", 1),
        C("AULA", 10), C("TAREA", 10), S("DIA"), F("HORA"), F("SESIONES"), C("NALUM", 4)},
       Ascending({"ASIG", "PROF"})},
  };
  // The eight session report tables share one field list and one index list.
  for (const char* file : {"SinColoc.dbf", "Coloc.dbf", "Fijas.dbf", "Marcadas.dbf", "Reasig.dbf", "noprohib.dbf",
                           "noprefer.dbf", "noalter.dbf"}) {
    tables.push_back({file, report, reportIndexes});
  }
  tables.push_back({"infoprof.dbf",
                    {S("NUM"), C("PROF", 10), C("NOMPROF", 80), F("PUESTAS"), F("SINPONER"), F("HUECOS"), F("PERMANEN"),
                     F("HDISPEXT"), C("MAXMIN", 10)},
                    Join(Ascending({"NUM", "PROF", "NOMPROF"}),
                         Descending({"PUESTAS", "SINPONER", "HUECOS", "PERMANEN", "HDISPEXT", "MAXMIN"}))});
  tables.push_back(AvailabilityTable("profdisp.dbf", "PROF", "NOMPROF"));
  tables.push_back(AvailabilityTable("aulasdisp.dbf", "AULA", "NOMAULA"));
  tables.push_back({"Textocel.dbf", {C("TEXTO", 25)}, Ascending({"TEXTO"})});
  tables.push_back({"Depart.dbf", {C("DEP", 40), S("NPROFES"), F("THORAS"), C("CLAVE", 20)}, Ascending({"DEP"})});
  tables.push_back(
      {"AsigDepart.dbf",
       Concat({S("N"), S("N2"), S("ID"), C("DEPART", 40), L("MARCA"), C("ASIG", 10), C("NIVEL", 5), C("CURSO", 3),
               C("NHORAS", 3), C("SESI", 28), C("TIPO", 1), S("NGRUPOS"), F("THORAS"), C("GRUPOS", 40), L("PROFINDET")},
              TeacherColumns(true)),
       Ascending({"N", "N2", "DEPART", "ASIG", "NIVEL", "CURSO"})});
  tables.push_back({"inciden.dbf", {I("NASIG"), C("TEXTO", 200)}, Ascending({"NASIG"})});
  return tables;
}

// Formats the folder for the failure message.
std::string FolderText(std::string_view folder) { return storage::ShownPath(folder); }

// One reset as a transaction. The old files of the working tables are first
// moved aside into a hidden folder beside them (renames, which need no
// space); the new tables are then created in their place. Commit drops the
// old files; without it, the destructor removes what was created and puts
// the old files back, so a failure half-way never leaves some tables of the
// previous data set among new ones.
class ResetTransaction {
 public:
  // The folder aside is a fixed hidden name inside the working folder, so every reset uses the
  // same one.
  explicit ResetTransaction(std::string folder)
      : folder_(std::move(folder)), aside_(platform::JoinPath(folder_, ".tablas-anteriores")) {}

  // Runs during stack unwinding when Run throws, so the old tables are back before any catch block
  // shows a message.
  ~ResetTransaction() {
    if (!committed_) RollBack();
  }

  // Copying is deleted because a copy would roll the same files back a second time.
  ResetTransaction(const ResetTransaction&) = delete;
  ResetTransaction& operator=(const ResetTransaction&) = delete;

  void Run() {
    // Every table is checked before anything is renamed, so an open table stops the reset with no
    // file moved.
    const std::vector<WorkTableDef>& tables = WorkTableDefs();
    // Nothing is touched while another window still has a table open.
    for (const WorkTableDef& table : tables) {
      const std::string path = WorkTablePath(table, folder_);
      if (dbase::IsTableOpen(path)) throw dbase::DbError(path, "la tabla está abierta");
    }
    MoveOldFilesAside(tables);
    for (const WorkTableDef& table : tables) Create(table, folder_);
    // Runs last, so new files in Import are recorded in created_ and are removed too when the
    // reset rolls back.
    SeedImportFolder();
  }

  void Commit() {
    // The flag is set before the folder is removed, so a failure here never triggers a rollback. A
    // folder that cannot be removed is cleared by the next reset.
    committed_ = true;
    std::error_code ec;
    fs::remove_all(aside_, ec);
  }

 private:
  void MoveOldFilesAside(const std::vector<WorkTableDef>& tables) {
    std::error_code ec;
    // A folder left by a reset that was cut short holds only the tables of a
    // data set long replaced.
    fs::remove_all(aside_, ec);
    // After the removal above, a false result means the folder could not be made. When no error
    // code is set, the message shows "?".
    if (!fs::create_directory(aside_, ec)) {
      throw dbase::DbError("", "no se puede escribir en la carpeta: " +
                                   (ec ? platform::FileErrorText(ec.value()) : std::string("?")));
    }
    for (const WorkTableDef& table : tables) {
      const std::string stem = fs::path(table.FileName).stem().string();
      for (const char* extension : {".dbf", ".mdx", ".dbt"}) {
        // ResolveFileName may give an existing file whose name differs in case, and that file is
        // the one moved.
        const std::string path = platform::ResolveFileName(folder_, stem + extension);
        // symlink_status makes a link count as present even when its target is missing, so the
        // link itself is moved aside.
        if (!fs::exists(fs::symlink_status(path, ec))) continue;
        const std::string saved = platform::JoinPath(aside_, fs::path(path).filename().string());
        fs::rename(path, saved, ec);
        if (ec) throw dbase::DbError(path, "no se puede sustituir: " + platform::FileErrorText(ec.value()));
        // A file is recorded only after its rename succeeds, so RollBack moves back exactly the
        // files that were moved. A throw on a later file leaves the earlier ones to the
        // destructor.
        moved_.emplace_back(path, saved);
      }
    }
  }

  void Create(const WorkTableDef& table, std::string_view folder) {
    // The path is recorded before the table is created, so anything the creation leaves behind
    // after a throw is removed on rollback. If no file was made, removing the path just fails
    // quietly.
    created_.push_back(WorkTablePath(table, folder));
    CreateWorkTable(table, folder);
  }

  // The previous edition's tables that the import of its data reads. A file
  // already there may be the user's own data and is never replaced.
  void SeedImportFolder() {
    const std::string import = platform::ResolveFileName(folder_, "Import");
    if (!platform::EnsureFolder(import)) throw dbase::DbError("", "no se puede crear la carpeta " + import);
    for (const char* name : {"NomAsg", "Prof", "Grup", "Aula"}) {
      // All four names are entries of WorkTableDefs, so the lookup never returns nullptr.
      const WorkTableDef& table = *FindWorkTable(name);
      if (!platform::FileExists(WorkTablePath(table, import))) Create(table, import);
    }
    // Import/Asig.dbf takes the previous edition's layout, not the current Asig definition.
    if (!platform::FileExists(WorkTablePath(PreviousEditionAsigTable(), import))) {
      Create(PreviousEditionAsigTable(), import);
    }
  }

  // Every step uses the error_code overloads, so nothing can throw from the destructor. Each call
  // sets or clears ec, so `restored` records whether every rename worked.
  void RollBack() noexcept {
    std::error_code ec;
    // The new files go first, so each old file's name is free when the old file is renamed back.
    for (const std::string& path : created_) fs::remove(path, ec);
    bool restored = true;
    for (const auto& [path, saved] : moved_) {
      fs::rename(saved, path, ec);
      restored = restored && !ec;
    }
    // Whatever could not be put back stays in the folder aside.
    if (restored) fs::remove_all(aside_, ec);
  }

  std::string folder_;
  std::string aside_;
  std::vector<std::pair<std::string, std::string>> moved_;  // original path, path aside
  std::vector<std::string> created_;
  bool committed_ = false;
};

}  // namespace

// Day and hour are both counted from 0, so AvailabilityColumn(2, 4) gives "X5".
std::string AvailabilityColumn(int day, int hour) {
  static constexpr const char* kDayLetters[] = {"L", "M", "X", "J", "V", "S", "D"};
  return kDayLetters[day] + std::to_string(hour + 1);
}

const std::vector<WorkTableDef>& WorkTableDefs() {
  // Built on first use and never changed afterwards, so pointers and references that FindWorkTable
  // and callers keep into it stay valid.
  static const std::vector<WorkTableDef> tables = BuildDefinitions();
  return tables;
}

const WorkTableDef* FindWorkTable(std::string_view name) {
  std::string file(name);
  // Adds ".dbf" only when the name has no extension, so "inciden" becomes "inciden.dbf". The
  // comparison then ignores case in code page 1252, so "errores" finds "Errores.dbf".
  if (fs::path(file).extension().empty()) file += ".dbf";
  for (const WorkTableDef& table : WorkTableDefs()) {
    if (platform::EqualsNoCaseCp1252(table.FileName, file)) return &table;
  }
  return nullptr;
}

const WorkTableDef& PreviousEditionAsigTable() {
  // Shares the file name of the current Asig definition. SeedImportFolder creates it only inside
  // Import, never in the working folder.
  static const WorkTableDef table{"Asig.dbf",
                                  {S("N"), C("ASIG", 10), C("GRUP", 10), C("PROF", 10), C("AULA", 10), C("NALUM", 4),
                                   C("NHORAS", 3), C("SESI", 28), C("TIPO", 1), C("NCON", 3), C("SESICON", 28),
                                   C("TIPOCON", 1), C("NIVELCON", 2), C("EDIFICIO", 1), C("PREF", 80)},
                                  Ascending({"N", "ASIG", "GRUP", "PROF", "AULA", "NCON", "EDIFICIO"})};
  return table;
}

std::string WorkTablePath(const WorkTableDef& table, std::string_view folder) {
  return platform::ResolveFileName(folder, table.FileName);
}

void CreateWorkTable(const WorkTableDef& table, std::string_view folder) {
  // The path is resolved first, so a table whose existing name differs only in case is replaced
  // under that name.
  dbase::CreateTable(WorkTablePath(table, folder), table.Fields, table.Indexes);
}

// Asig is in WorkTableDefs, so the dereference always finds a definition.
void CreateAsigTable() { CreateWorkTable(*FindWorkTable("Asig"), platform::StartFolder()); }

bool ResetWorkTables(bool sayFailure) {
  // The data module's tables are closed first because Run refuses to touch any table that is still
  // open.
  if (DataMod) DataMod->CloseTables();
  const std::string& folder = platform::StartFolder();
  try {
    ResetTransaction reset(folder);
    // If Run throws, Commit is skipped and the transaction's destructor restores the old files
    // before the handler below runs.
    reset.Run();
    reset.Commit();
    return true;
  } catch (const std::exception& error) {
    if (sayFailure) ShowWorkTablesFailure(error.what());
    return false;
  }
}

void ShowWorkTablesFailure(const std::string& reason) {
  // Formats the start folder with ShownPath and shows the message with a stop icon and a single OK
  // button.
  platform::UI().ShowMessage(AttentionTitle, FormatMessage(STablasTrabajo, FolderText(platform::StartFolder()), reason),
                             platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}
