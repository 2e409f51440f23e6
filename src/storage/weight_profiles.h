// The weight profiles of advanced generation: confgen.DBF in StartFolder
// (alias Rozedu, the data module's TablaConfGen), one row per profile with
// its description DESCRIP and the five weights HUECOS, PROHIB, PREFER,
// ALTER and PONDER. The run window works on the table's current row; the
// profile editor edits the rows, and the generation wizard finds its own
// profiles or appends them.
//
// The program makes the table itself when it is missing, with a first row
// that holds the weights of a new settings file (so that a run window, which
// opens on the first row, changes nothing) and the profiles of the wizard.
//
// Beside them stand the rules of the generation wizard: what each of its
// power choices sets in the run window, and what its first page offers.
// The wizard and the run window only show them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/search/run_state.h"
#include "platform/dbase_table.h"

// The file's name as the data module knows it.
inline constexpr const char* WeightProfileTableName = "confgen.DBF";

// Where the table is: in the folder of Rozedu, StartFolder when the alias
// is not set.
std::string WeightProfileTablePath();

// The rows of a new table, in their order.
const std::vector<WeightProfile>& SeedWeightProfiles();

// The generation wizard's power choices, each with a profile of its own.
enum class WizardPower { Prueba, Media1, Media2, Alta };
const WeightProfile& WizardProfile(WizardPower power);

// What a power choice of the wizard sets in the run window before it shows.
struct WizardRunChoice {
  bool AdvancedGeneration = true;
  // The option each condition takes (by Condition); KeptOption where the
  // window keeps the one it shows.
  std::array<int, ConditionCount> Options{};
  int MinutesPerSession = 0;
  int StopSeconds = 0;
  int Power = 6;
  const WeightProfile* Profile = nullptr;
};
inline constexpr int KeptOption = -1;
// The quick trial: every condition off, no advanced generation, power 2
// and a minute per session; the medium choices power 3 with a minute per
// session, and power 4; the high one power 6. "Mostrar Cambios",
// the heavy subjects, the mid-hour sessions and the building changes "No"
// (with "Mostrar Cambios" "Si" when the wizard's box is checked), the
// teachers' minimum "Si", no stop time; the choice's own weight profile.
WizardRunChoice WizardRunChoiceFor(WizardPower power, bool showChanges);

// The run modes of the wizard's first page, in the order of its buttons.
enum class WizardMode {
  PonerTodas, PonerNoColocadas, PonerEditada, PonerActual,
  MoverNoCondic, MoverMarcadas, MoverEditada, MoverActual,
};
inline constexpr int WizardModeCount = 8;

// What the first page offers from the timetable in the model and the
// edit state: with nothing placed it is passed over, "Poner todas" chosen.
// Otherwise each mode is enabled or not, and some captions name what the
// mode would act on: the unplaced and the marked sessions by their number,
// the current and the edited session as DescribeSession gives it (placing
// wants it unplaced, moving placed). "Poner todas" and "Mover las sesiones
// que no cumplen las condiciones" are always offered as they are.
struct WizardModePage {
  bool PassedOver = false;
  std::array<bool, WizardModeCount> Enabled{};
  // Added to a caption as " (text)"; empty for none.
  std::array<std::string, WizardModeCount> Detail;
};
WizardModePage WizardModePageOf(int32_t currentSession, int32_t editedSession);

// Creates confgen.DBF in the folder of Rozedu (StartFolder when the alias
// is not set) with the seed rows, unless a table of that name (any case)
// is there. False after a message when it cannot be created.
[[nodiscard]] bool EnsureWeightProfileTable();

// The weights of the table's current row; all 0 on an empty table.
GenerationWeights ProfileWeights(const dbase::Table& table);

// Moves the table to the first row, from the first, whose weights are
// `weights`; false, with the cursor where it was, when there is none.
[[nodiscard]] bool FindWeightProfile(dbase::Table& table, const GenerationWeights& weights);

// Makes the profile the table's current row: the first row with its
// weights, or else a new row with its description and weights, posted.
// Throws dbase::DbError.
void UseWeightProfile(dbase::Table& table, const WeightProfile& profile);
