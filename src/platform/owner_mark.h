// Who made what the program leaves on disk while it works (a save's
// temporary file, a staging folder): the machine, its boot, the process and
// when that process started. What is left behind says so in its mark, so
// that a clean-up takes it for abandoned only when its maker is provably
// gone, and never takes a file of the user's or of a live copy.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// This process, as one line of text.
std::string OwnProcessText();

// True when the process the text names is provably gone: it ran on this
// machine, and no process holds its number now, or the one that holds it is
// of a later boot or a later start. False for a live process, for another
// machine's (which cannot be asked), for a text that names none, and where
// what would tell cannot be read (no boot id, a /proc mounted to hide other
// users' processes): a leftover then stays rather than a live copy's file
// being taken.
bool ProcessGone(std::string_view text);

}  // namespace platform
