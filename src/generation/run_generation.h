// The one entry through which every generation run starts, whatever starts
// it: the generation menu, the solution windows, the session panel and the
// generation wizard.
#pragma once

#include <string_view>

// Starts a run in the mode ("PonerTodas", "PonerNoColocadas", ...; the
// words of engine/search/run_state.h) in the generation window.
void RunGeneration(std::string_view mode);
