/*
 * Looks up the texts the program shows, by section and key, in the loaded language file, and falls
 * back to the Spanish text that each MessageKey carries. Every MessageKey adds itself to a shared
 * registry when it is constructed and leaves it when destroyed, so AllMessageKeys can list them
 * all. Looked-up texts are copied into caller buffers or returned in display form, with each
 * backslash-n turned into a blank and a line feed. FormatMessageArgs fills printf-style
 * placeholders only after checking that the translated text asks for the same kinds of argument as
 * the default.
 */
#include "engine/model/message_lookup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>

#include "engine/model/engine_state.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/number_text.h"
#include "platform/user_interface.h"

namespace {

// A function-local static built on first use, so keys defined as globals in any file can register
// during static initialisation whatever the order.
std::vector<const MessageKey*>& Registry() {
  static std::vector<const MessageKey*> keys;
  return keys;
}

std::unique_ptr<platform::LoadedIniFile>& CurrentLanguageFile() {
  static std::unique_ptr<platform::LoadedIniFile> file;
  return file;
}

const MessageKey SMemoriaInsuf("SMemoriaInsuf", "MEMORIA INSUFICIENTE ");
const MessageKey SAtencion("SAtencion", "Atenci\xF3n");
const MessageKey SAdvertencia("SAdvertencia", "Advertencia");
const MessageKey SInformacion("SInformacion", "Informaci\xF3n");

const MessageKey SLunes("SLunes", "Lunes");
const MessageKey SMartes("SMartes", "Martes");
const MessageKey SMiercoles("SMiercoles", "Miercoles");
const MessageKey SJueves("SJueves", "Jueves");
const MessageKey SViernes("SViernes", "Viernes");
const MessageKey SSabado("SSabado", "Sabado");
const MessageKey SDomingo("SDomingo", "Domingo");
const MessageKey* const kDayNameKeys[7] = {&SLunes, &SMartes, &SMiercoles, &SJueves, &SViernes, &SSabado, &SDomingo};

// The most characters a message buffer holds.
constexpr std::size_t kMessageLength = MessageBufferSize - 1;

// A backslash followed by "n" becomes a blank and a line feed, in place.
void ConvertLineBreaks(char* text, std::size_t length) {
  // The pair keeps its two characters, so the length never changes; e.g. the characters a,
  // backslash, n, b become a, blank, line feed, b.
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (text[i] == '\\' && text[i + 1] == 'n') {
      text[i] = ' ';
      text[i + 1] = '\n';
    }
  }
}

std::string DisplayForm(std::string_view text) {
  // Cut to the 499 characters a message buffer holds before the line breaks are converted, as a
  // buffered lookup would be.
  std::string shown(text.substr(0, std::min(text.size(), kMessageLength)));
  ConvertLineBreaks(shown.data(), shown.size());
  return shown;
}

// --- The checked formatter -----------------------------------------------

enum class Slot { Integer, Unsigned, Real, Character, Text };

// One printf-style conversion found in a text; its slot tells what kind of argument it takes.
struct Placeholder {
  std::size_t begin = 0;  // position of the "%"
  std::size_t end = 0;    // one past the conversion letter
  std::string flags;      // flags, width and precision, as written
  char conversion = 0;
  Slot slot = Slot::Integer;
};

// Width and precision above this are refused: a language text must not be
// able to ask for huge output.
constexpr int kMaxFieldSize = 99;

// The placeholders of a text; false when one is malformed or of a kind the
// formatter does not fill (%n, %p, "*" widths...).
bool ParsePlaceholders(std::string_view text, std::vector<Placeholder>& found) {
  found.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // A "%%" is a literal percent sign and makes no placeholder.
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    // E.g. "%-5.2f" gives flags "-5.2", conversion 'f' and slot Real, with begin at the "%" and
    // end just past the "f".
    Placeholder p;
    p.begin = i;
    std::size_t j = i + 1;
    while (j < text.size() && std::strchr("-+ #0", text[j]) && text[j] != 0) p.flags += text[j++];
    int width = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      width = width * 10 + (text[j] - '0');
      // Checked digit by digit, so a long run of digits is refused before the number can overflow.
      if (width > kMaxFieldSize) return false;
      p.flags += text[j++];
    }
    if (j < text.size() && text[j] == '.') {
      p.flags += text[j++];
      int precision = 0;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
        precision = precision * 10 + (text[j] - '0');
        if (precision > kMaxFieldSize) return false;
        p.flags += text[j++];
      }
    }
    while (j < text.size() && std::strchr("hlLqjzt", text[j]) && text[j] != 0) ++j;  // sizes are ours to choose
    // A "%" whose flags or sizes run to the end of the text has no conversion letter, and the
    // whole text is refused.
    if (j >= text.size()) return false;
    p.conversion = text[j];
    switch (p.conversion) {
      case 'd': case 'i': p.slot = Slot::Integer; break;
      case 'u': case 'x': case 'X': case 'o': p.slot = Slot::Unsigned; break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': p.slot = Slot::Real; break;
      case 'c': p.slot = Slot::Character; break;
      case 's': p.slot = Slot::Text; break;
      default: return false;
    }
    p.end = j + 1;
    found.push_back(p);
    i = j;
  }
  return true;
}

// Two texts match when they have as many placeholders and each position takes the same kind of
// argument; flags and widths may differ.
bool SameSlots(const std::vector<Placeholder>& a, const std::vector<Placeholder>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Signed and unsigned integers take the same arguments.
    const auto kind = [](Slot s) { return s == Slot::Unsigned ? Slot::Integer : s; };
    if (kind(a[i].slot) != kind(b[i].slot)) return false;
  }
  return true;
}

template <typename Value>
std::string Printf(const std::string& format, Value value) {
  // A first call with no buffer measures the output; a length of 0 or an error gives an empty
  // string.
  const int size = std::snprintf(nullptr, 0, format.c_str(), value);
  if (size <= 0) return {};
  // One byte more for the terminator snprintf writes, dropped again by the resize.
  std::string out(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), format.c_str(), value);
  out.resize(static_cast<std::size_t>(size));
  return out;
}

std::string ArgumentAsText(const FormatArg& arg) {
  switch (arg.kind()) {
    case FormatArg::Kind::Text: return std::string(arg.text());
    case FormatArg::Kind::Integer: return std::to_string(arg.integer());
    // A real argument for a %s placeholder is shown in %g form.
    case FormatArg::Kind::Real: return platform::FormatReal("%g", arg.real());
  }
  return {};
}

std::string Fill(const Placeholder& p, const FormatArg* arg) {
  // The flags, width and precision of the text are kept, while the length modifier and conversion
  // letter are chosen here to fit the argument.
  const std::string spec = "%" + p.flags;
  switch (p.slot) {
    case Slot::Integer:
    case Slot::Unsigned: {
      // A text argument in a numeric slot is printed as %s with the same flags rather than read as
      // a number.
      if (arg && arg->kind() == FormatArg::Kind::Text) return Printf(spec + "s", std::string(arg->text()).c_str());
      long long value = 0;
      // A missing argument prints 0; a real one is cut toward zero.
      if (arg) value = arg->kind() == FormatArg::Kind::Real ? static_cast<long long>(arg->real()) : arg->integer();
      // Unsigned conversions keep their letter, so %x still prints hexadecimal, taking the full
      // width through ll.
      if (p.slot == Slot::Unsigned) return Printf(spec + "ll" + p.conversion, static_cast<unsigned long long>(value));
      return Printf(spec + "lld", value);
    }
    case Slot::Real: {
      if (arg && arg->kind() == FormatArg::Kind::Text) return Printf(spec + "s", std::string(arg->text()).c_str());
      double value = 0;
      if (arg) value = arg->kind() == FormatArg::Kind::Integer ? static_cast<double>(arg->integer()) : arg->real();
      return platform::FormatReal(spec + p.conversion, value);
    }
    case Slot::Character: {
      if (arg && arg->kind() == FormatArg::Kind::Text) return Printf(spec + "s", std::string(arg->text()).c_str());
      // The low byte of the number is the character, e.g. 65 prints "A"; a missing argument prints
      // a blank.
      const int value = arg ? static_cast<unsigned char>(arg->kind() == FormatArg::Kind::Real
                                                             ? static_cast<long long>(arg->real())
                                                             : arg->integer())
                            : ' ';
      // A zero character would end the C string, so it prints nothing.
      if (value == 0) return {};
      return Printf(spec + "c", value);
    }
    // Any argument kind is turned into text first; a missing one prints as empty.
    case Slot::Text: return Printf(spec + "s", arg ? ArgumentAsText(*arg).c_str() : "");
  }
  return {};
}

}  // namespace

const MessageKey STrabajando("STrabajando", " - Trabajando . . .");
const MessageKey SProcesoFin("SProcesoFin", "Proceso terminado");

MessageKey::MessageKey(const char* key, const char* spanish) : MessageKey("Otros", key, spanish) {}

MessageKey::MessageKey(const char* section, const char* key, const char* spanish)
    : Section(section), Key(key), Spanish(spanish) {
  // The destructor removes the key again, so the registry never points at a key that no longer
  // exists.
  Registry().push_back(this);
}

MessageKey::~MessageKey() {
  std::vector<const MessageKey*>& keys = Registry();
  keys.erase(std::remove(keys.begin(), keys.end(), this), keys.end());
}

std::vector<const MessageKey*> AllMessageKeys() {
  std::vector<const MessageKey*> keys = Registry();
  const auto lower = [](const MessageKey* k) {
    return std::make_tuple(platform::ToLowerCp1252(k->Section), platform::ToLowerCp1252(k->Key));
  };
  // Sorted by section and then key, ignoring case; the stable sort keeps equal keys in
  // registration order, so unique keeps the first registered of each.
  std::stable_sort(keys.begin(), keys.end(), [&](const MessageKey* a, const MessageKey* b) { return lower(a) < lower(b); });
  keys.erase(std::unique(keys.begin(), keys.end(),
                         [&](const MessageKey* a, const MessageKey* b) { return lower(a) == lower(b); }),
             keys.end());
  return keys;
}

void SetLanguageFile(const std::string& path) {
  // An empty path drops the language file, so every lookup answers with its Spanish default.
  CurrentLanguageFile() = path.empty() ? nullptr : std::make_unique<platform::LoadedIniFile>(path);
}

const platform::LoadedIniFile* LanguageFile() { return CurrentLanguageFile().get(); }

std::string LookupMessageInSection(std::string_view section, std::string_view key, std::string_view defaultText,
                                   std::span<char> buffer) {
  std::string message;
  if (const platform::LoadedIniFile* file = LanguageFile()) {
    if (const std::optional<std::string_view> text = file->Find(section, key)) message = *text;
  }
  // A key the file lacks, or gives an empty value, falls back to the default.
  if (message.empty()) message = std::string(defaultText);
  if (!buffer.empty()) {
    // The copy is cut to the buffer less its terminator and to 499 characters; only the copy has
    // its line breaks converted, while the returned string stays whole and unconverted.
    const std::size_t length = std::min({message.size(), buffer.size() - 1, kMessageLength});
    std::memcpy(buffer.data(), message.data(), length);
    buffer[length] = '\0';
    ConvertLineBreaks(buffer.data(), length);
  }
  return message;
}

std::string LookupMessage(std::string_view key, std::string_view defaultText, std::span<char> buffer) {
  return LookupMessageInSection(MessageSection, key, defaultText, buffer);
}

std::string LookupMessage(const MessageKey& key, std::span<char> buffer) {
  return LookupMessageInSection(key.Section, key.Key, key.Spanish, buffer);
}

std::string MessageText(const MessageKey& key) {
  return DisplayForm(LookupMessageInSection(key.Section, key.Key, key.Spanish, {}));
}

std::string MessageText(std::string_view key, std::string_view spanish) {
  return DisplayForm(LookupMessageInSection(MessageSection, key, spanish, {}));
}

std::string FormatMessageArgs(std::string_view text, std::string_view defaultText,
                              std::initializer_list<FormatArg> args) {
  // Placeholders are read from the texts as shown, so a text cut in the
  // middle of one falls back to the default.
  const std::string shownDefault = DisplayForm(defaultText);
  std::vector<Placeholder> expected;
  // A default the parser refuses is returned as it stands, with no placeholder filled.
  if (!ParsePlaceholders(shownDefault, expected)) return shownDefault;  // nothing it could fill safely
  std::string format = DisplayForm(text);
  std::vector<Placeholder> placeholders;
  // A translation with malformed placeholders, or with placeholders that take other kinds of
  // argument than the default's, is replaced by the default.
  if (!ParsePlaceholders(format, placeholders) || !SameSlots(placeholders, expected)) {
    format = shownDefault;
    placeholders = expected;
  }

  std::string out;
  std::size_t at = 0;
  // Copies the format from the last placeholder up to end, writing each "%%" as one "%".
  const auto literal = [&](std::size_t end) {
    for (std::size_t i = at; i < end; ++i) {
      out += format[i];
      if (format[i] == '%' && i + 1 < end && format[i + 1] == '%') ++i;
    }
  };
  for (std::size_t n = 0; n < placeholders.size(); ++n) {
    const Placeholder& p = placeholders[n];
    literal(p.begin);
    // Arguments beyond the placeholders are ignored; placeholders beyond the arguments are filled
    // as for a missing argument.
    out += Fill(p, n < args.size() ? args.begin() + n : nullptr);
    at = p.end;
  }
  literal(format.size());
  return out;
}

std::string StripAccents(std::string_view text) {
  // Built once, on the first call, and lined up with target character by character: the 40
  // accented vowels and ñ, Ñ, ç, Ç map to plain letters, and the 31 marks after them to "-".
  static const std::string source = [] {
    std::string cp1252;
    // Every character of the literal is in Windows-1252.
    (void)platform::Utf8ToCp1252("áéíóúÁÉÍÓÚäëïöüÄËÏÖÜâêîôûÂÊÎÔÛàèìòùÀÈÌÒÙñÑçÇªº!¡|@#$~%&¬/')(=?¿][+*}{,;><:€", cp1252);
    return cp1252;
  }();
  static const std::string target = "aeiouAEIOUaeiouAEIOUaeiouAEIOUaeiouAEIOUnNcC" + std::string(31, '-');
  // Only the first 99 characters are kept; e.g. "Año ¿1?" becomes "Ano -1-".
  std::string out(text.substr(0, std::min<std::size_t>(text.size(), 99)));
  for (char& c : out) {
    const std::size_t at = source.find(c);
    if (at != std::string::npos) c = target[at];
  }
  return out;
}

void ReloadSharedTitles() {
  // A title longer than 49 characters is cut to fit this buffer.
  char title[50];
  LookupMessage(SAtencion, title);
  AttentionTitle = title;
  LookupMessage(SAdvertencia, title);
  WarningTitle = title;
  LookupMessage(SInformacion, title);
  InformationTitle = title;
}

// Day indices outside 0..6 are clamped to Monday or Sunday.
const MessageKey& DayNameKey(int day) { return *kDayNameKeys[std::clamp(day, 0, 6)]; }

void ReloadDayNames() {
  // Each name is cut to the 20 characters a DayNames entry holds.
  for (int day = 0; day < 7; ++day) LookupMessage(DayNameKey(day), DayNames[day]);
}

void ShowLowMemory(std::string_view detail) {
  // The detail is appended straight after the looked-up text, whose Spanish default ends in a
  // blank.
  const std::string text = MessageText(SMemoriaInsuf) + std::string(detail);
  platform::UI().ShowMessage(AttentionTitle, text, platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
}
