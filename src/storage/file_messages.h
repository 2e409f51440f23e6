// What the readers and writers of the data-set and solution files tell the
// user: the messages of a file that could not be used, each shown as a
// stop, and the status bar's " - Trabajando . . .: file" while one is read
// or written.
#pragma once

#include <string>
#include <string_view>

#include "engine/model/message_lookup.h"
#include "platform/user_interface.h"

namespace storage {

extern const MessageKey SImposibleAbrir;    // the file cannot be opened or read
extern const MessageKey SImposibleGuardar;  // the file cannot be written
extern const MessageKey SArchivNoComp;    // the file is not one this program reads
extern const MessageKey SArchivDanado;    // a data set of this program damaged or cut short
extern const MessageKey SArchivNoCabe;    // the file holds more than the model's tables

// A message under AttentionTitle with the stop icon and OK.
void ShowStop(std::string_view text);
void ShowStop(const MessageKey& key);

// A path (the file system's bytes, UTF-8 as a rule) as the messages show
// it: Windows-1252, each character the code page lacks as "?", a byte that
// is not UTF-8 or a character that shows nothing named as the file dialog
// names it ("<0xE9>", "<U+000A>"). Never empty for a path that is not.
std::string ShownPath(std::string_view path);

// Why a file could not be written or read (its errno), as the messages show
// it after their own words: a line of its own with the system's reason.
std::string FailureReason(int error);

// "Imposible abrir archivo. (path)", and as a stop.
std::string CannotOpenText(const std::string& path);
void ShowCannotOpen(const std::string& path);

// "Imposible guardar archivo. (path)" and the reason, as a stop.
void ShowCannotWrite(const std::string& path, int error);

// " - Trabajando . . .: path" in the status bar, and the busy cursor, for
// the life of the object.
class WorkingStatus {
 public:
  explicit WorkingStatus(const std::string& path);
  ~WorkingStatus();
  WorkingStatus(const WorkingStatus&) = delete;
  WorkingStatus& operator=(const WorkingStatus&) = delete;

 private:
  platform::BusyCursor busy_;
};

}  // namespace storage
