// Who made what the program leaves on disk while it works (a save's
// temporary file, a staging folder): the machine, its boot, the process and
// when that process started. What is left behind says so inside itself, so
// that a clean-up takes it for abandoned only when its maker is provably
// gone, and never takes a file of the user's or of a live copy.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// This process, as one line of text.
std::string OwnProcessText();

// True when the process the text names is provably gone: it ran on this
// machine, before its last boot, or under a number that no live process of
// its start holds now. False for a live process, for another machine's
// (which cannot be asked) and for a text that names none.
bool ProcessGone(std::string_view text);

}  // namespace platform
