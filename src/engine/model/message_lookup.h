// Every message, status text and fixed word shown outside form captions:
// looked up by key in the current language file, with the Spanish text
// compiled in as the fallback, so the program is complete without any
// language file. Texts are Windows-1252.
#pragma once

#include <concepts>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class LoadedIniFile;
}

// One message key with its Spanish text. Define each as a static object next
// to the code that shows it; it registers itself so that the complete list of
// texts (for a full language file) can be produced from the program.
class MessageKey {
 public:
  // A message of section "Otros".
  MessageKey(const char* key, const char* spanish);
  MessageKey(const char* section, const char* key, const char* spanish);
  ~MessageKey();
  MessageKey(const MessageKey&) = delete;
  MessageKey& operator=(const MessageKey&) = delete;

  const char* const Section;
  const char* const Key;
  const char* const Spanish;
};

// " - Trabajando . . .": the status text shown while the engine works
// through the data.
extern const MessageKey STrabajando;

// "Proceso terminado": the end of a piece of work that has nothing more to
// say.
extern const MessageKey SProcesoFin;

// Every registered key once, ordered by section and key (the first
// registration of a section and key wins).
std::vector<const MessageKey*> AllMessageKeys();

// The section of the messages in a language file.
inline constexpr std::string_view MessageSection = "Otros";

// The current language file, read once here and held: the program reads it
// again only when it writes it (through this call again). An empty path
// means none (Spanish texts).
void SetLanguageFile(const std::string& path);
const platform::LoadedIniFile* LanguageFile();

// Looks the key up in section "Otros" (or the given section) of the language
// file; an empty or missing entry, or no language file, gives defaultText.
// The buffer receives the text cut to its size (at most 499 characters) and
// NUL-terminated, with every backslash-"n" pair turned into a blank and a
// line feed; the returned text is whole and unconverted.
std::string LookupMessage(std::string_view key, std::string_view defaultText, std::span<char> buffer);
std::string LookupMessageInSection(std::string_view section, std::string_view key, std::string_view defaultText,
                                   std::span<char> buffer);
std::string LookupMessage(const MessageKey& key, std::span<char> buffer);

// The text of a key as it is shown: looked up, cut to 499 characters, line
// breaks converted.
std::string MessageText(const MessageKey& key);
// The same for a key registered elsewhere, shown with this caller's own
// Spanish text where the language file has none.
std::string MessageText(std::string_view key, std::string_view spanish);

// One argument of a formatted message.
class FormatArg {
 public:
  enum class Kind { Integer, Real, Text };
  template <std::integral T>
  FormatArg(T value) : kind_(Kind::Integer), integer_(static_cast<long long>(value)) {}
  template <std::floating_point T>
  FormatArg(T value) : kind_(Kind::Real), real_(static_cast<double>(value)) {}
  FormatArg(const char* value) : kind_(Kind::Text), text_(value ? value : "") {}
  FormatArg(const std::string& value) : kind_(Kind::Text), text_(value) {}
  FormatArg(std::string_view value) : kind_(Kind::Text), text_(value) {}

  Kind kind() const { return kind_; }
  long long integer() const { return integer_; }
  double real() const { return real_; }
  std::string_view text() const { return text_; }

 private:
  Kind kind_;
  long long integer_ = 0;
  double real_ = 0;
  std::string_view text_;
};

// Fills the printf-style placeholders of a looked-up text (%d, %s, %c, %f
// and the like, with flags, width and precision; %% for a percent sign).
// A looked-up text is data, never a format: when its placeholders differ in
// number or kind from those of the Spanish default, or it holds one this
// formatter does not accept, the default is used instead. An argument of
// another kind than its placeholder is converted, never misread. Line breaks
// are converted as in the lookup.
std::string FormatMessageArgs(std::string_view text, std::string_view defaultText,
                              std::initializer_list<FormatArg> args);

template <typename... Args>
std::string FormatMessage(std::string_view text, std::string_view defaultText, const Args&... args) {
  return FormatMessageArgs(text, defaultText, {FormatArg(args)...});
}

template <typename... Args>
std::string FormatMessage(const MessageKey& key, const Args&... args) {
  return FormatMessageArgs(MessageText(key), key.Spanish, {FormatArg(args)...});
}

// A copy of the text (at most 99 characters) in which accented vowels, "ñ",
// "Ñ", "ç" and "Ç" become plain letters and a fixed set of punctuation and
// symbols becomes "-", for names that travel outside the program.
std::string StripAccents(std::string_view text);

// Looks the shared message-box titles up again (AttentionTitle, WarningTitle,
// InformationTitle; at most 49 characters each).
void ReloadSharedTitles();

// The keys of the seven day names, Monday first: "SLunes" "Lunes" to
// "SDomingo" "Domingo".
const MessageKey& DayNameKey(int day);

// Looks the day names up again into DayNames (at most 20 characters each).
void ReloadDayNames();

// Out of model capacity or memory: "MEMORIA INSUFICIENTE " and the tag of the
// step in a message box titled AttentionTitle. The caller then fails.
void ShowLowMemory(std::string_view detail);
