// Each field of the data set's records, of the templates and of the block
// dialogs' copies of them has one rule: what a key typed into it becomes,
// and what its whole text may be. Every way a value comes into a field asks
// here (the keys, pastes and drops of every window that edits it), and the
// record layer asks again before a row is written, so that a value that came
// past every window is refused there with the same message. Texts are
// Windows-1252; fields are named without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbase {
class RecordView;
class Table;
}

struct NumberBounds {
  int Low;
  int High;
};

// The character a key typed into `field` gives, or 0 when the field drops
// it: the number fields of a line (NALUM, NCON, NCONFLEX) only digits; the
// hours (NHORAS) digits, "½", and the double quote as "½" (a comma or a
// point is dropped after a message that says how a half is typed); the
// sessions (SESI, the templates' SESIONES) also "."; the connected sessions
// (SESICON) also "(" and ")"; a key the sessions refuse is refused after
// the message that says how they are written; a template's common or
// optional mark
// (BLOQUE) only "C" and "O", a lower-case one as its capital. Every other
// field takes every key as typed.
char RuledKey(std::string_view field, char key);

// While one lives, the characters asked of RuledKey are those of a text
// pasted or replaced, which is judged whole by the message of the text
// refused: the sessions' message on a refused key is not given.
class PastedKeys {
 public:
  PastedKeys();
  ~PastedKeys();
  PastedKeys(const PastedKeys&) = delete;
  PastedKeys& operator=(const PastedKeys&) = delete;
};

// The whole numbers `field` takes: a number field's, or those of a text
// field that holds a number (a line's pupils and connections, the groups of
// a teachers'-subject row). None when the field has no bounds.
std::optional<NumberBounds> RuledBounds(std::string_view field, bool numberField);

// Whether `text` may be the whole text of `field` (blanks at its ends do not
// count): no control character (a line break between two values), in a
// field with a key rule only what its keys give, a number within its bounds.
// False after the message that says why, naming the field by `title`.
[[nodiscard]] bool TakeRuledText(std::string_view field, bool numberField, std::string_view text,
                                 std::string_view title);

// Whether `field` takes `text` whole, as TakeRuledText judges it, without a
// word: for the bulk writers that leave out a row and say so afterwards.
bool FieldTakes(std::string_view field, bool numberField, std::string_view text);

// The message of a whole text the field called `title` does not take.
void RefuseFieldText(std::string_view title, std::string_view text);

// The field as the data window labels it ("MAXHDIA": "Máx. horas al día"),
// or its name when it has no label.
std::string FieldLabel(std::string_view field);

// The record layer's check of `table`'s pending row before it is written,
// whichever cursor writes it: on the data set's working tables and their
// scratch copies (in the data set's folder) and on the template's tables
// (in the template's folder), each field the edit changed (every filled
// field of a new row) judged by its rule, named by its label. The first one
// refused throws dbase::Abort after its message; the edit stays pending as
// it was. Rows of any other table pass.
void JudgePendingRow(const dbase::Table& table);

// The names of the fields of `table`'s pending row that JudgePendingRow
// would refuse, without a word; empty when it would take the row.
std::vector<std::string> RefusedFields(const dbase::Table& table);

// While one lives, a new row of `table` that the program carries from the
// row `source` (brought back, pasted, duplicated or replicated: written by
// a command, not typed) is judged as an edit of `source` is, on the fields
// it holds otherwise than `source` only (its number, its record, the
// teacher or group written into it). A value the row came with, even one a
// file from elsewhere gave and the rule would refuse, goes with it as it
// came, as an edit of another field keeps it. `source` has `table`'s
// layout and stays valid while this lives.
class CarriedRow {
 public:
  CarriedRow(const dbase::Table& table, const dbase::RecordView& source);
  ~CarriedRow();
  CarriedRow(const CarriedRow&) = delete;
  CarriedRow& operator=(const CarriedRow&) = delete;

  const dbase::Table& Table() const { return table_; }
  // The stored bytes of the source's field at `position`.
  std::string_view Raw(int position) const;

 private:
  const dbase::Table& table_;
  std::vector<std::string> fields_;
  const CarriedRow* outer_;
};
