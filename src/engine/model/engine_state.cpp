/*
 * Gives the shared edit state, message-box titles, day names and message buffers their starting
 * values, and keeps the engine's one pseudo-random generator behind a function-local static that
 * InjectRandomSeed, SeedRandom, RandomBelow and SkipRandom all reach.
 */
#include "engine/model/engine_state.h"

#include <ctime>
#include <random>

int32_t EditedSession = -1;
int32_t EditedFreeText = -1;
int32_t CurrentSession = -1;
int32_t CurrentFreeText = -1;

int32_t PlacingSession = -1;
// A Cell of FreeCell marks that no free text is being placed.
FreeTextRecord PlacingFreeText = {FreeCell, 0, NoEntry, NoEntry, NoEntry, {}, {}};

int32_t* LookupCountRef = nullptr;

int32_t WindowEventsEnabled = 1;

// Copies the constant tag into a zero-filled 20-byte array at compile time; the bytes after its
// characters stay NUL.
static constexpr std::array<char, DataFileTagSize> InitialDataFileTag() {
  std::array<char, DataFileTagSize> tag{};
  for (std::size_t i = 0; CurrentDataFileTag[i] != '\0'; ++i) tag[i] = CurrentDataFileTag[i];
  return tag;
}
std::array<char, DataFileTagSize> DataFileTag = InitialDataFileTag();

std::string AttentionTitle = "Atenci\xF3n";
std::string WarningTitle = "Advertencia";
std::string InformationTitle = "Informaci\xF3n";

bool AutoReorganise = true;

char DayNames[7][21] = {"LUNES", "MARTES", "MIERCOLES", "JUEVES", "VIERNES", "SABADO", "DOMINGO"};

char MessageBuffer[MessageBufferSize];
char MessageBuffer2[MessageBufferSize];

namespace {

struct RandomSource {
  std::mt19937 generator;
  std::optional<uint32_t> injectedSeed;
};

RandomSource& Random() {
  static RandomSource source;
  return source;
}

}  // namespace

void InjectRandomSeed(std::optional<uint32_t> seed) { Random().injectedSeed = seed; }

void SeedRandom() {
  RandomSource& random = Random();
  random.generator.seed(random.injectedSeed ? *random.injectedSeed : static_cast<uint32_t>(std::time(nullptr)));
}

int RandomBelow(int n) {
  // A bound of zero or less draws nothing, so the sequence is not moved on.
  if (n <= 0) return 0;
  // The shift keeps the top 31 bits of one draw; e.g. n of 10 gives that value modulo 10, so 0..9.
  return static_cast<int>((Random().generator() >> 1) % static_cast<uint32_t>(n));
}

void SkipRandom(int count) {
  if (count > 0) Random().generator.discard(static_cast<unsigned long long>(count));
}
