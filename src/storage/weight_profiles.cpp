#include "storage/weight_profiles.h"

#include <array>
#include <exception>
#include <string>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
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

std::array<int32_t*, 5> WeightsOf(GenerationWeights& w) {
  return {&w.HUECOS, &w.PROHIB, &w.PREFER, &w.PONDER, &w.ALTER};
}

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
  static const std::vector<WeightProfile> seeds = {kSettingsDefaults, kPrueba, kMedia1, kMedia2};
  return seeds;
}

const WeightProfile& WizardProfile(WizardPower power) {
  switch (power) {
    case WizardPower::Prueba: return kPrueba;
    case WizardPower::Media1: return kMedia1;
    case WizardPower::Media2: return kMedia2;
    case WizardPower::Alta: break;
  }
  return kAlta;
}

bool EnsureWeightProfileTable() {
  const std::string path = WeightProfileTablePath();
  if (platform::FileExists(path)) return true;
  try {
    dbase::CreateTable(path, {dbase::FieldDef::Text("DESCRIP", 254), dbase::FieldDef::Integer("HUECOS"),
                              dbase::FieldDef::Integer("PROHIB"), dbase::FieldDef::Integer("PREFER"),
                              dbase::FieldDef::Integer("ALTER"), dbase::FieldDef::Integer("PONDER")});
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
      dbase::DeleteTable(path);
    } catch (const std::exception&) {
    }
    platform::UI().ShowMessage(AttentionTitle, FormatMessage(SConfGenTabla, error.what()), platform::MessageIcon::Stop,
                               platform::MessageButtons::Ok);
    return false;
  }
}

GenerationWeights ProfileWeights(const dbase::Table& table) {
  if (!table.Active() || (table.IsEmpty() && table.PendingRow() < 0)) return GenerationWeights{0, 0, 0, 0, 0};
  return WeightsOfRow(table, table.Current());
}

bool FindWeightProfile(dbase::Table& table, const GenerationWeights& weights) {
  for (int row = 0; row < table.RowCount(); ++row) {
    if (WeightsOfRow(table, table.RowData(row)) == weights) return table.GoToRow(row);
  }
  return false;
}

void UseWeightProfile(dbase::Table& table, const WeightProfile& profile) {
  if (table.State() == dbase::TableState::Edit || table.State() == dbase::TableState::Insert) table.Post();
  if (FindWeightProfile(table, profile.Weights)) return;
  table.Append();
  table.SetText("DESCRIP", profile.DESCRIP);
  GenerationWeights weights = profile.Weights;
  const std::array<int32_t*, 5> values = WeightsOf(weights);
  for (std::size_t i = 0; i < kWeightFields.size(); ++i) {
    if (table.FindField(kWeightFields[i])) table.SetNumber(kWeightFields[i], *values[i]);
  }
  table.Post();
}
