/*
 * Copies a file by flushing any open table on the resolved source path, then streaming the file in
 * 1 MiB reads into an atomic write of the resolved destination.
 */
#include "storage/file_copy.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dbase_error.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"

bool CopyFileBytes(const std::string& destination, const std::string& source) {
  const std::string from = platform::ResolvePath(source);
  try {
    dbase::FlushTable(from);
  } catch (const dbase::DbError&) {
    return false;
  }
  // Block by block: a copy never holds the file whole.
  platform::FileReader file(from);
  if (!file.Opened()) return false;
  constexpr std::uint64_t kBlock = std::uint64_t(1) << 20;
  std::string buffer;
  return platform::WriteFileAtomically(platform::ResolvePath(destination), [&](std::string_view& block) {
    // Each call refills the one buffer and points block into it, so a block stays valid only until
    // the next call.
    buffer.clear();
    const bool read = file.Read(kBlock, buffer);
    block = buffer;
    return read;
  });
}
