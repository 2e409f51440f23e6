/*
 * Keeps the weight profiles of advanced generation in a dBase table and works out what the
 * generation wizard presets. The fixed profiles are constants. SeedWeightProfiles lists the rows
 * that EnsureWeightProfileTable writes into a new table, and WizardProfile and WizardRunChoiceFor
 * map a power choice to its profile and its run-window options. Weights move between a
 * GenerationWeights value and a table row through WeightsOf and kWeightFields, which pair each
 * weight with its field name by position, so rows are read and written by field name and never by
 * column order. UseWeightProfile reuses the row that FindWeightProfile finds with the same weights
 * before it appends a new one.
 */
#include "storage/weight_profiles.h"

#include <array>
#include <exception>
#include <string>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"

namespace {

const MessageKey SConfGenTabla("SConfGenTabla", "No se ha podido crear la tabla de configuraciones:\\n%s");

// The numbers in a description follow the editor's fields: HUECOS, PROHIB,
// PREFER, ALTER, PONDER.
const WeightProfile kSettingsDefaults{"Configuraci\xF3n inicial (50,20,10,50,5)", GenerationWeights{}};
const WeightProfile kPrueba{"M\xEDnimo de huecos (100,0,0,0,0)", {100, 0, 0, 0, 0}};
const WeightProfile kMedia1{"M\xEDnimo de huecos y prohibiciones (100,100,0,0,0)", {100, 100, 0, 0, 0}};
// The weights are in GenerationWeights order, with PONDER before ALTER, while the description uses
// the editor's order, so the 50 and 100 here appear in the text as ALTER 100 and PONDER 50.
const WeightProfile kMedia2{
    "M\xEDnimo de huecos intentando respetar las prohibiciones y teniendo en cuenta las preferencias con "
    "alternancia y ponderaci\xF3n (100,80,50,100,50)",
    {100, 80, 50, 50, 100}};
// The strongest choice has a description of its own that gives its values.
const WeightProfile kAlta{
    "M\xEDnimo de huecos respetando las prohibiciones y teniendo en cuenta las preferencias con "
    "alternancia y ponderaci\xF3n (100,100,25,100,25)",
    {100, 100, 25, 25, 100}};

// The weight fields in the order of GenerationWeights.
constexpr std::array<const char*, 5> kWeightFields = {"HUECOS", "PROHIB", "PREFER", "PONDER", "ALTER"};

// Returns pointers into `w` in kWeightFields order, so index i pairs a field name with its weight.
// They are valid only while `w` lives, and because `w` is taken by non-const reference, callers
// copy a const profile's weights into a local first.
std::array<int32_t*, 5> WeightsOf(GenerationWeights& w) {
  return {&w.HUECOS, &w.PROHIB, &w.PREFER, &w.PONDER, &w.ALTER};
}

// Reads `row` without moving the table's cursor, which lets FindWeightProfile test every row this
// way.
GenerationWeights WeightsOfRow(const dbase::Table& table, const dbase::RecordView& row) {
  GenerationWeights weights{0, 0, 0, 0, 0};
  const std::array<int32_t*, 5> fields = WeightsOf(weights);
  for (std::size_t i = 0; i < kWeightFields.size(); ++i) {
    // An installed table is reached by its field names; one it lacks weighs 0.
    if (table.FindField(kWeightFields[i])) *fields[i] = static_cast<int32_t>(row.Integer(kWeightFields[i]));
  }
  return weights;
}

}  // namespace

std::string WeightProfileTablePath() {
  const std::string folder = dbase::AliasFolder(DatabaseRozedu);
  return dbase::TablePath(folder.empty() ? platform::StartFolder() : folder, WeightProfileTableName);
}

const std::vector<WeightProfile>& SeedWeightProfiles() {
  // kAlta is not among the seeds, so a new table has no row with its weights until one is
  // appended.
  static const std::vector<WeightProfile> seeds = {kSettingsDefaults, kPrueba, kMedia1, kMedia2};
  return seeds;
}

// Alta breaks out to the return after the switch, and that return also serves any value outside
// the four named ones.
const WeightProfile& WizardProfile(WizardPower power) {
  switch (power) {
    case WizardPower::Prueba: return kPrueba;
    case WizardPower::Media1: return kMedia1;
    case WizardPower::Media2: return kMedia2;
    case WizardPower::Alta: break;
  }
  return kAlta;
}

WizardRunChoice WizardRunChoiceFor(WizardPower power, bool showChanges) {
  WizardRunChoice choice;
  // Every condition starts as KeptOption, so any condition this function never sets keeps what the
  // window shows. The five set below apply to every power choice.
  choice.Options.fill(KeptOption);
  const auto set = [&](Condition condition, int option) { choice.Options[static_cast<int>(condition)] = option; };
  set(Condition::ShowChanges, showChanges ? 1 : 0);
  set(Condition::HeavySubjects, 0);
  set(Condition::MidHourSessions, 0);
  set(Condition::BuildingChangeAtCuts, 0);
  set(Condition::TeacherMinimum, 1);
  // Only Prueba turns off advanced generation and the five weight-related conditions. Media2 and
  // Alta leave MinutesPerSession at 0, and no choice sets StopSeconds. Power already defaults to
  // 6, so the Alta case restates it.
  switch (power) {
    case WizardPower::Prueba:
      choice.AdvancedGeneration = false;
      for (Condition condition : {Condition::Weighting, Condition::Alternation, Condition::Contiguity,
                                  Condition::Preferences, Condition::Prohibitions}) {
        set(condition, 0);
      }
      choice.MinutesPerSession = 1;
      choice.Power = 2;
      break;
    case WizardPower::Media1:
      choice.MinutesPerSession = 1;
      choice.Power = 3;
      break;
    case WizardPower::Media2: choice.Power = 4; break;
    case WizardPower::Alta: choice.Power = 6; break;
  }
  // Points at a namespace-scope constant, so the pointer outlives the returned value.
  choice.Profile = &WizardProfile(power);
  return choice;
}

WizardModePage WizardModePageOf(int32_t currentSession, int32_t editedSession) {
  WizardModePage page;
  int placed = 0;
  int unplaced = 0;
  int marked = 0;
  const TimetableModel& model = Model();
  // Scans indexes up to LastReadableSession inclusive and skips records that are not real
  // sessions. The conditional expression picks which counter to increment, so a negative
  // PlacedCell counts as unplaced.
  for (int i = 0; i <= LastReadableSession(); ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (!IsRealSession(s)) continue;
    ++(s.PlacedCell >= 0 ? placed : unplaced);
    if (s.SessionFlags & SessionMarked) ++marked;
  }
  // All modes are enabled before the early return, so a page that is passed over still reports
  // every mode as enabled.
  page.Enabled.fill(true);
  if (placed == 0) {
    page.PassedOver = true;
    return page;
  }
  // Gives nullptr for an index out of range, such as -1, or for a record that is not a real
  // session, and either one disables the modes that act on that session.
  const auto real = [&](int32_t index) -> const SessionRecord* {
    if (index < 0 || index > LastReadableSession()) return nullptr;
    return IsRealSession(model.Sessions[index]) ? &model.Sessions[index] : nullptr;
  };
  // Detail is kept only for enabled modes. PonerTodas and MoverNoCondic are never passed here, so
  // they stay enabled with empty detail. For example, 3 unplaced sessions give PonerNoColocadas
  // the detail "3".
  const auto offer = [&](WizardMode mode, bool enabled, std::string detail) {
    page.Enabled[static_cast<int>(mode)] = enabled;
    if (enabled) page.Detail[static_cast<int>(mode)] = std::move(detail);
  };
  const SessionRecord* current = real(currentSession);
  const SessionRecord* edited = real(editedSession);
  const auto describe = [](const SessionRecord* s) { return s ? DescribeSession(*s) : std::string(); };
  offer(WizardMode::PonerNoColocadas, unplaced > 0, std::to_string(unplaced));
  // The edited session, like the current one, enables exactly one of placing or moving, depending
  // on whether it has a cell.
  offer(WizardMode::PonerEditada, edited && edited->PlacedCell < 0, describe(edited));
  offer(WizardMode::PonerActual, current && current->PlacedCell < 0, describe(current));
  offer(WizardMode::MoverMarcadas, marked > 0, std::to_string(marked));
  offer(WizardMode::MoverEditada, edited && edited->PlacedCell >= 0, describe(edited));
  offer(WizardMode::MoverActual, current && current->PlacedCell >= 0, describe(current));
  return page;
}

bool EnsureWeightProfileTable() {
  const std::string path = WeightProfileTablePath();
  // Checks only that the file exists; the fields of an existing table are never checked.
  if (platform::FileExists(path)) return true;
  try {
    dbase::CreateTable(path, {dbase::FieldDef::Text("DESCRIP", 254), dbase::FieldDef::Integer("HUECOS"),
                              dbase::FieldDef::Integer("PROHIB"), dbase::FieldDef::Integer("PREFER"),
                              dbase::FieldDef::Integer("ALTER"), dbase::FieldDef::Integer("PONDER")});
    // Fields are written by name, so the order of ALTER and PONDER in the definition above does
    // not matter.
    dbase::Table table("confgen");
    table.SetTableName(path);
    table.Open();
    for (const WeightProfile& profile : SeedWeightProfiles()) {
      table.Append();
      table.SetText("DESCRIP", profile.DESCRIP);
      GenerationWeights weights = profile.Weights;
      const std::array<int32_t*, 5> values = WeightsOf(weights);
      for (std::size_t i = 0; i < kWeightFields.size(); ++i) table.SetNumber(kWeightFields[i], *values[i]);
      table.Post();
    }
    table.Close();
    return true;
  } catch (const std::exception& error) {
    // A half-made table would be taken for the user's: none is better.
    try {
      // An error while deleting is swallowed, so the message reports the error from creating the
      // table.
      dbase::DeleteTable(path);
    } catch (const std::exception&) {
    }
    platform::UI().ShowMessage(AttentionTitle, FormatMessage(SConfGenTabla, error.what()), platform::MessageIcon::Stop,
                               platform::MessageButtons::Ok);
    return false;
  }
}

GenerationWeights ProfileWeights(const dbase::Table& table) {
  // Returns zeros when the table is closed, or when it is empty and has no pending row. A row that
  // was appended but not yet posted to an empty table still gives its weights.
  if (!table.Active() || (table.IsEmpty() && table.PendingRow() < 0)) return GenerationWeights{0, 0, 0, 0, 0};
  return WeightsOfRow(table, table.Current());
}

bool FindWeightProfile(dbase::Table& table, const GenerationWeights& weights) {
  for (int row = 0; row < table.RowCount(); ++row) {
    // Returns GoToRow's result for the first match, so a later row with the same weights is never
    // reached.
    if (WeightsOfRow(table, table.RowData(row)) == weights) return table.GoToRow(row);
  }
  return false;
}

void UseWeightProfile(dbase::Table& table, const WeightProfile& profile) {
  // A pending edit or insert is posted first, so the scan reads stored rows and Append does not
  // start while another row is still being edited.
  if (table.State() == dbase::TableState::Edit || table.State() == dbase::TableState::Insert) table.Post();
  if (FindWeightProfile(table, profile.Weights)) return;
  table.Append();
  table.SetText("DESCRIP", profile.DESCRIP);
  GenerationWeights weights = profile.Weights;
  const std::array<int32_t*, 5> values = WeightsOf(weights);
  for (std::size_t i = 0; i < kWeightFields.size(); ++i) {
    // Unlike EnsureWeightProfileTable, this writes weights only into fields the table has, because
    // an existing table may lack some of them.
    if (table.FindField(kWeightFields[i])) table.SetNumber(kWeightFields[i], *values[i]);
  }
  table.Post();
}
