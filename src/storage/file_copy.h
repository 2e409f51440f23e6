// Byte copies of files, for the exports, the template creation and the
// department import.
#pragma once

#include <string>

// Writes an exact copy of `source` to `destination` (created, or replaced;
// an existing file whose name differs only in case is the one replaced).
// A table open in this process is first made durable, so the copy holds
// every row posted so far. The copy is written block by block (never held
// whole) to a temporary file and renamed into place: on any failure the destination is left as it was and
// the result is false.
[[nodiscard]] bool CopyFileBytes(const std::string& destination, const std::string& source);
