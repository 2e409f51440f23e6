#include "generation/run_generation.h"

// The generation window comes next; until then a run cannot be started.
void RunGeneration(std::string_view /*mode*/) {}
