// State the engine shares with the windows around it: the edit state of the
// solution windows, the shared message-box titles and message buffers, and
// the count the entity lookup is pointed at. Plain globals on purpose: one
// user-interface thread reads and writes them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/model/model_records.h"

// Edit state of the solution windows: a session or free-text index, -1 for
// none. ClearSolution sets the first four to -1.
extern int32_t EditedSession;
extern int32_t EditedFreeText;
extern int32_t CurrentSession;
extern int32_t CurrentFreeText;

// Set by the manual placing commands before they ask for a placement
// diagnosis; PlacingFreeText.Cell is FreeCell when none.
extern int32_t PlacingSession;
extern FreeTextRecord PlacingFreeText;

// Points at GroupCount, TeacherCount or RoomCount of the current model: the
// count of the entity table a caller is about to search or show. The entity
// lookup itself always bounds its search by the count of the table it is
// given.
extern int32_t* LookupCountRef;

// A flag of the shell: cleared while the workspaces are being closed or
// their tables filled, so that the data checks and the workspace's change
// handlers do nothing meanwhile; set otherwise (also where no shell runs).
extern int32_t WindowEventsEnabled;

// The tag of the data-set format this program writes: "ROZEDU-V", the
// version letter, ".00D". Versions compare by character code, so every digit
// version is older than every letter version.
inline constexpr char CurrentDataFileTag[] = "ROZEDU-VQ.00D";
inline constexpr int DataFileTagSize = 20;
// The tag of the data set last read or created. Its ninth character, the
// version, tells where data of older versions need other rules.
extern std::array<char, DataFileTagSize> DataFileTag;
inline char& DataFileVersion() { return DataFileTag[8]; }

// The shared message-box titles ("Atención", "Advertencia", "Información"),
// reloaded from the language file by ReloadSharedTitles (message_lookup.h).
extern std::string AttentionTitle;
extern std::string WarningTitle;
extern std::string InformationTitle;

// The session table is rebuilt from the data, carrying its placements over,
// whenever a solution window is entered after the data changed; a setting
// the settings files keep.
extern bool AutoReorganise;

// The names of the days, Monday first, as the settings files keep them;
// messages that name a day show these.
extern char DayNames[7][21];

// Buffers that receive looked-up texts (at most 499 characters).
inline constexpr int MessageBufferSize = 500;
extern char MessageBuffer[MessageBufferSize];
extern char MessageBuffer2[MessageBufferSize];

// The pseudo-random numbers of the generator. SeedRandom seeds them at the
// start of every run from the clock, or from the injected seed when one is
// set, so that a run can be repeated exactly.
void InjectRandomSeed(std::optional<uint32_t> seed);
void SeedRandom();
// A 31-bit pseudo-random number modulo n; 0 when n is 0 or less.
int RandomBelow(int n);
// Moves the numbers on as `count` calls of RandomBelow with n above 0 do.
void SkipRandom(int count);
