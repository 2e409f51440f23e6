#include "storage/field_rules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "platform/number_text.h"
#include "platform/user_interface.h"

namespace {

const MessageKey SMediaHora("SMediaHora",
                            "Las horas se escriben sin coma ni punto: para la media hora pulse la tecla \" "
                            "(comillas), que escribe \"\xBD\" (4\xBD son cuatro horas y media).");
const MessageKey SSesionesCifras("SSesionesCifras",
                                 "Las sesiones se escriben con una cifra por sesi\xF3n, sus horas (221 son dos sesiones "
                                 "de dos horas y una de una); para la media hora pulse la tecla \" (comillas).");
const MessageKey SNumeroFueraRango("SNumeroFueraRango",
                                   "El valor %s de \"%s\" no es v\xE1lido: debe ser un n\xFAmero entre %d y %d.");
const MessageKey STextoNoAdmitido("STextoNoAdmitido", "El campo \"%s\" no admite el texto \"%s\".");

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


enum class Verdict { Taken, Refused, HalfHour, OutOfBounds };

}  // namespace

std::optional<NumberBounds> RuledBounds(std::string_view field, bool numberField);

namespace {

// What the rule of `field` says of the whole text `text`, without a word.
Verdict JudgeText(std::string_view field, bool numberField, std::string_view text) {
  const std::string_view value = Trimmed(text);
  const KeyKind kind = KindOf(field);
  for (const char c : value) {
    const auto code = static_cast<unsigned char>(c);
    bool separator = false;
    // A line break or a tab between two values would run them together.
    if (code < 0x20 || code == 0x7F || KeyOf(kind, c, separator) != c) {
      return separator ? Verdict::HalfHour : Verdict::Refused;
    }
  }
  const std::optional<NumberBounds> bounds = RuledBounds(field, numberField);
  if (!bounds || value.empty()) return Verdict::Taken;
  double number = 0;
  if (platform::ParseNumber(value, number) && number == std::floor(number) && number >= bounds->Low &&
      number <= bounds->High) {
    return Verdict::Taken;
  }
  return Verdict::OutOfBounds;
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
  // The groups of a department line (NGRUPOS) and those each of its
  // teachers takes (NGR1 to NGR10), as the teachers' text holds them and
  // the department tool exchanges them: two digits.
  if (Is(field, "NGRUPOS") || (field.size() >= 4 && Is(field.substr(0, 3), "NGR") &&
                               field.find_first_not_of("0123456789", 3) == std::string_view::npos)) {
    return NumberBounds{0, 99};
  }
  return std::nullopt;
}

bool TakeRuledText(std::string_view field, bool numberField, std::string_view text, std::string_view title) {
  switch (JudgeText(field, numberField, text)) {
    case Verdict::Taken: return true;
    case Verdict::HalfHour: TellHalfHour(); return false;
    case Verdict::Refused: RefuseFieldText(title, text); return false;
    case Verdict::OutOfBounds: break;
  }
  const NumberBounds bounds = *RuledBounds(field, numberField);
  Tell(FormatMessage(SNumeroFueraRango, std::string(Trimmed(text)), std::string(title), bounds.Low, bounds.High));
  return false;
}

bool FieldTakes(std::string_view field, bool numberField, std::string_view text) {
  return JudgeText(field, numberField, text) == Verdict::Taken;
}

void RefuseFieldText(std::string_view title, std::string_view text) {
  // A long text is quoted by its beginning, so that the message keeps to
  // the screen.
  constexpr std::size_t kQuotedLength = 40;
  std::string quoted(text.substr(0, kQuotedLength));
  if (text.size() > kQuotedLength) quoted += "\x85";
  Tell(FormatMessage(STextoNoAdmitido, std::string(title), quoted));
}

namespace {

// The tables whose rows are records: the data set's working tables and their
// scratch copies, in the data set's folder, and the tables of the template
// in use, in its folder. Whoever opens them, through whatever cursor.
bool JudgedByPath(const dbase::Table& table);

bool JudgedTable(const dbase::Table& table) {
  // Every post asks: the answer is kept for the table's place and the
  // folders it is judged against, which seldom change.
  static std::unordered_map<std::string, bool> known;
  std::string key = table.DatabaseName() + '\n' + table.TableName() + '\n' + platform::StartFolder() + '\n' +
                    dbase::AliasFolder("Rozedu") + '\n' + dbase::AliasFolder("ZeduveVu");
  if (const auto found = known.find(key); found != known.end()) return found->second;
  const bool judged = JudgedByPath(table);
  if (known.size() > 1000) known.clear();
  known.emplace(std::move(key), judged);
  return judged;
}

bool JudgedByPath(const dbase::Table& table) {
  static constexpr const char* kWorking[] = {"nomasg", "prof", "grup", "aula", "asig", "asigprof", "asigdepart",
                                             "depart", "conex", "proftemp", "gruptemp", "aulatemp", "asigtemp"};
  static constexpr const char* kTemplate[] = {"nomasgpl", "nivcurpl", "asigcurpl"};
  const std::filesystem::path path(table.Path());
  if (!platform::EqualsNoCaseCp1252(path.extension().string(), ".dbf")) return false;
  const std::string stem = path.stem().string();
  const std::string folder = path.parent_path().string();
  const auto is = [&](const std::string& other) { return !other.empty() && platform::ResolvePath(other) == folder; };
  const auto named = [&](const auto& names) {
    return std::any_of(std::begin(names), std::end(names), [&](const char* name) { return Is(stem, name); });
  };
  // The data set's folder is StartFolder, which the module's alias names.
  if (named(kWorking)) return is(platform::StartFolder()) || is(dbase::AliasFolder("Rozedu"));
  return named(kTemplate) && is(dbase::AliasFolder("ZeduveVu"));
}

// The row the program carries into a table now, the innermost.
const CarriedRow* carried = nullptr;

// The fields of the pending row the edit changed (every filled field of a
// new row; of a carried one, those that differ from its source), for each
// its position.
template <typename Each>
void ForChangedFields(const dbase::Table& table, Each&& each) {
  const bool fresh = table.State() == dbase::TableState::Insert;
  if (!fresh && table.State() != dbase::TableState::Edit) return;
  const dbase::RecordView row = table.Current();
  const dbase::RecordView stored = table.BookmarkData(table.RecNo());
  const CarriedRow* source = fresh && carried && &carried->Table() == &table ? carried : nullptr;
  const std::vector<dbase::FieldDef>& fields = table.Fields();
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    const dbase::FieldDef& field = fields[static_cast<std::size_t>(i)];
    if (field.type != dbase::FieldType::Character && !dbase::IsNumericType(field.type)) continue;
    // What the row held before stays, as the file had it.
    if (source ? row.Raw(i) == source->Raw(i) : fresh ? row.IsBlank(i) : row.Raw(i) == stored.Raw(i)) continue;
    if (!each(field, row.Text(i))) return;
  }
}

}  // namespace

CarriedRow::CarriedRow(const dbase::Table& table, const dbase::RecordView& source) : table_(table), outer_(carried) {
  const int count = static_cast<int>(table.Fields().size());
  fields_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) fields_.emplace_back(source.Raw(i));
  carried = this;
}

CarriedRow::~CarriedRow() { carried = outer_; }

std::string_view CarriedRow::Raw(int position) const {
  return position >= 0 && position < static_cast<int>(fields_.size()) ? std::string_view(fields_[static_cast<std::size_t>(position)])
                                                                       : std::string_view();
}

std::string FieldLabel(std::string_view field) {
  struct Label {
    const char* field;
    const char* label;
  };
  // As the data window labels them (its forms, then its line grids).
  static constexpr Label kLabels[] = {
      {"N", "N\xBA"},           {"ABREV", "Abrev."},        {"NOMBRE", "Nombre"},
      {"MAXHDIA", "M\xE1x. horas al d\xED" "a"},              {"MINHDIA", "M\xEDn. horas al d\xED" "a"},
      {"DEPART", "Departamento"}, {"DEP", "Departamento"}, {"TURNO", "Turno"},
      {"NIVEL", "Nivel"},        {"CURSO", "Curso"},         {"GRUPO", "Grupo"},
      {"MAXALUM", "N\xBA de alumnos"},                     {"DESCRIP", "Descripci\xF3n"},
      {"TUTOR", "Tutor"},        {"ASIG", "Asig."},          {"GRUP", "Grupo"},
      {"PROF", "Prof."},         {"ACTIV", "Activ."},        {"EDIFICIO", "Edif"},
      {"NALUM", "N\xBA Alum"},   {"NHORAS", "N\xBA Hor"},     {"SESI", "Sesiones"},
      {"SESIONES", "Sesiones"},  {"TIPO", "Tipo Hora"},      {"NCON", "N\xBA Con"},
      {"SESICON", "Sesiones Conexi\xF3n"},                  {"NCONFLEX", "N\xBA CFlex"},
      {"NIVELCON", "Nivel CFlex"}, {"POND", "Pond."},       {"ABREV8", "Abrev. 8"},
      {"NGRUPOS", "Num grupos"},
  };
  for (const Label& l : kLabels) {
    if (Is(field, l.field)) return l.label;
  }
  // AULA0 to AULA4 are the rooms 1 to 5; PRn and NGRn the teachers of a
  // row and their groups.
  if (field.size() == 5 && Is(field.substr(0, 4), "AULA") && field[4] >= '0' && field[4] <= '4') {
    return "Aula" + std::string(1, static_cast<char>(field[4] + 1));
  }
  return std::string(field);
}

std::vector<std::string> RefusedFields(const dbase::Table& table) {
  std::vector<std::string> refused;
  if (!JudgedTable(table)) return refused;
  ForChangedFields(table, [&](const dbase::FieldDef& field, const std::string& text) {
    if (!FieldTakes(field.name, dbase::IsNumericType(field.type), text)) refused.push_back(field.name);
    return true;
  });
  return refused;
}

void JudgePendingRow(const dbase::Table& table) {
  if (!JudgedTable(table)) return;
  ForChangedFields(table, [&](const dbase::FieldDef& field, const std::string& text) {
    if (!TakeRuledText(field.name, dbase::IsNumericType(field.type), text, FieldLabel(field.name))) {
      throw dbase::Abort();
    }
    return true;
  });
}
