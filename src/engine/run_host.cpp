/*
 * Keeps the installed run host as a pointer it does not own, and falls back to a file-local
 * headless host while none is installed.
 */
#include "engine/run_host.h"

#include "engine/message_lookup.h"

namespace {

RunHost headlessHost;
RunHost* installedHost = nullptr;

}  // namespace

void RunHost::OutOfMemory(std::string_view tag) { ShowLowMemory(tag); }

RunHost& CurrentRunHost() { return installedHost ? *installedHost : headlessHost; }

void SetRunHost(RunHost* host) { installedHost = host; }
