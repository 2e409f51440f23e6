#include "storage/field_rules.h"

#include <cmath>
#include <string>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/dbase_table.h"
#include "platform/number_text.h"
#include "platform/user_interface.h"

namespace {

const MessageKey SMediaHora("SMediaHora",
                            "Las horas se escriben sin coma ni punto: para la media hora pulse la tecla \" "
                            "(comillas), que escribe \"\xBD\" (4\xBD son cuatro horas y media).");
const MessageKey SSesionesCifras("SSesionesCifras",
                                 "Las sesiones se escriben con una cifra por sesi\xF3n, sus horas (221 son dos sesiones "
                                 "de dos horas y una de una); para la media hora pulse la tecla \" (comillas).");
const MessageKey SNumeroFueraRango("SNumeroFueraRango", "El valor %s no es v\xE1lido: debe ser un n\xFAmero entre %d y %d.");
const MessageKey STextoNoAdmitido("STextoNoAdmitido", "La columna %s no admite el texto \"%s\".");

constexpr char kHalf = '\xBD';

// How many PastedKeys live.
int pastedKeys = 0;

bool Digit(char key) { return key >= '0' && key <= '9'; }

bool Is(std::string_view field, const char* name) { return platform::EqualsNoCaseCp1252(field, name); }

// The fields whose keys are ruled, by what they hold.
enum class KeyKind { Any, Number, Hours, Sessions, Connected, CommonOrOptional };

KeyKind KindOf(std::string_view field) {
  if (Is(field, "NALUM") || Is(field, "NCON") || Is(field, "NCONFLEX")) return KeyKind::Number;
  if (Is(field, "BLOQUE")) return KeyKind::CommonOrOptional;
  if (Is(field, "NHORAS")) return KeyKind::Hours;
  if (Is(field, "SESI") || Is(field, "SESIONES")) return KeyKind::Sessions;
  if (Is(field, "SESICON")) return KeyKind::Connected;
  return KeyKind::Any;
}

// RuledKey without its message: a decimal separator in the hours gives 0
// and sets `separator`.
char KeyOf(KeyKind kind, char key, bool& separator) {
  separator = false;
  // A template's subject is common (C) or optional (O); a lower-case letter
  // would be neither to the group built from it.
  if (kind == KeyKind::CommonOrOptional) {
    const char upper = key == 'c' ? 'C' : key == 'o' ? 'O' : key;
    return upper == 'C' || upper == 'O' ? upper : 0;
  }
  if (kind == KeyKind::Any || Digit(key)) return key;
  if (kind == KeyKind::Number) return 0;
  // The inch sign stands for the half hour, which keyboards lack.
  if (key == '"' || key == kHalf) return kHalf;
  // A decimal separator would leave the digits around it run together ("4,5"
  // as 45).
  if (kind == KeyKind::Hours && (key == ',' || key == '.')) {
    separator = true;
    return 0;
  }
  if (key == '.' && kind != KeyKind::Hours) return key;
  if ((key == '(' || key == ')') && kind == KeyKind::Connected) return key;
  return 0;
}

void Tell(const std::string& text) {
  platform::UI().ShowMessage(AttentionTitle, text, platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

void TellHalfHour() {
  platform::UI().ShowMessage(AttentionTitle, MessageText(SMediaHora), platform::MessageIcon::Information,
                             platform::MessageButtons::Ok);
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

char RuledKey(std::string_view field, char key) {
  bool separator = false;
  const KeyKind kind = KindOf(field);
  const char taken = KeyOf(kind, key, separator);
  if (separator) TellHalfHour();
  // The sessions run together with no mark between them: a key they refuse
  // is told how they are written rather than dropped in silence.
  if (taken == 0 && kind == KeyKind::Sessions && pastedKeys == 0) {
    platform::UI().ShowMessage(AttentionTitle, MessageText(SSesionesCifras), platform::MessageIcon::Information,
                               platform::MessageButtons::Ok);
  }
  return taken;
}

PastedKeys::PastedKeys() { ++pastedKeys; }

PastedKeys::~PastedKeys() { --pastedKeys; }

std::optional<NumberBounds> RuledBounds(std::string_view field, bool numberField) {
  struct Field {
    const char* name;
    NumberBounds bounds;
    bool text;  // also when the field holds the number as text
  };
  static constexpr Field kFields[] = {
      {"N", {0, 32767}, false},        // a display number, as the tables hold it
      {"POND", {1, 5}, false},         // the weight of a subject
      {"ACTIV", {0, 1}, false},        // whether the name is an activity (a line's is a name)
      {"MAXHDIA", {0, 20}, false},     // hours a day: at most 20
      {"MINHDIA", {0, 20}, false},
      {"MAXALUM", {0, 32767}, false},  // pupils
      {"NALUM", {0, 999}, true},
      {"NCON", {0, 999}, true},        // a connection number; 0 none
      {"NCONFLEX", {0, 999}, true},
      {"NIVELCON", {0, 20}, true},     // a level of a flexible connection; 0 none
  };
  for (const Field& f : kFields) {
    if (Is(field, f.name)) return numberField || f.text ? std::optional(f.bounds) : std::nullopt;
  }
  // The groups each teacher of a teachers'-subject row takes (NGR1 to
  // NGR10): two digits.
  if (field.size() >= 4 && Is(field.substr(0, 3), "NGR") &&
      field.find_first_not_of("0123456789", 3) == std::string_view::npos) {
    return NumberBounds{0, 99};
  }
  return std::nullopt;
}

bool TakeRuledText(std::string_view field, bool numberField, std::string_view text, std::string_view title) {
  const std::string_view value = Trimmed(text);
  const KeyKind kind = KindOf(field);
  for (const char c : value) {
    const auto code = static_cast<unsigned char>(c);
    bool separator = false;
    // A line break or a tab between two values would run them together.
    if (code < 0x20 || code == 0x7F || KeyOf(kind, c, separator) != c) {
      if (separator) TellHalfHour();
      else RefuseFieldText(title, text);
      return false;
    }
  }
  const std::optional<NumberBounds> bounds = RuledBounds(field, numberField);
  if (!bounds || value.empty()) return true;
  double number = 0;
  if (platform::ParseNumber(value, number) && number == std::floor(number) && number >= bounds->Low &&
      number <= bounds->High) {
    return true;
  }
  Tell(FormatMessage(SNumeroFueraRango, std::string(value), bounds->Low, bounds->High));
  return false;
}

void RefuseFieldText(std::string_view title, std::string_view text) {
  // A long text is quoted by its beginning, so that the message keeps to
  // the screen.
  constexpr std::size_t kQuotedLength = 40;
  std::string quoted(text.substr(0, kQuotedLength));
  if (text.size() > kQuotedLength) quoted += "\x85";
  Tell(FormatMessage(STextoNoAdmitido, std::string(title), quoted));
}

void JudgePendingRow(const dbase::Table& table) {
  const bool fresh = table.State() == dbase::TableState::Insert;
  if (!fresh && table.State() != dbase::TableState::Edit) return;
  const dbase::RecordView row = table.Current();
  const dbase::RecordView stored = table.BookmarkData(table.RecNo());
  const std::vector<dbase::FieldDef>& fields = table.Fields();
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    const dbase::FieldDef& field = fields[static_cast<std::size_t>(i)];
    if (field.type != dbase::FieldType::Character && !dbase::IsNumericType(field.type)) continue;
    // What the row held before stays, as the file had it.
    if (fresh ? row.IsBlank(i) : row.Raw(i) == stored.Raw(i)) continue;
    if (!TakeRuledText(field.name, dbase::IsNumericType(field.type), row.Text(i), field.name)) throw dbase::Abort();
  }
}
