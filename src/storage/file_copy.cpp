#include "storage/file_copy.h"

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
  std::string bytes;
  if (!platform::FileExists(from) || !platform::ReadWholeFile(from, bytes)) return false;
  return platform::WriteFileAtomically(platform::ResolvePath(destination), bytes);
}
