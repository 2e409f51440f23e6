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
#pragma once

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
