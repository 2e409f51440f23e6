/*
 * Defines engine globals: edited, current and placing session and free-text slots, with the
 * indices starting at -1, a null lookup-count pointer, three titles and two message buffers.
 */
#include "engine/engine_state.h"

int32_t EditedSession = -1;
int32_t EditedFreeText = -1;
int32_t CurrentSession = -1;
int32_t CurrentFreeText = -1;

int32_t PlacingSession = -1;
FreeTextRecord PlacingFreeText = {FreeCell, 0, NoEntry, NoEntry, NoEntry, {}, {}};

int32_t* LookupCountRef = nullptr;

std::string AttentionTitle = "Atenci\xF3n";
std::string WarningTitle = "Advertencia";
std::string InformationTitle = "Informaci\xF3n";

char MessageBuffer[MessageBufferSize];
char MessageBuffer2[MessageBufferSize];
