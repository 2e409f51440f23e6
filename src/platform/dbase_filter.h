// Row filters of a table: built from parameters (Filter::Equal and the
// operators), so user text is never spliced into an expression, or parsed
// from the literal forms the program writes:
//
//   expr   := term {OR term}
//   term   := factor {AND factor}
//   factor := "(" expr ")" | FIELD ("=" | "<>") literal
//   literal := 'text' (a quote inside doubled: '') | number
//
// Keywords and field names are case-insensitive. On a text field the value is
// compared exactly and case-sensitively, both sides without trailing blanks,
// so '' matches a blank field and '*' matches only "*" (no wildcards). On a
// numeric field the literal is read as a number ('29998' matches 29998); ''
// matches a blank number. On a logical field the literal is T, Y, 1 (true) or
// F, N, 0 (false).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase_record.h"

namespace dbase {

class Filter {
 public:
  // No condition: every row passes.
  Filter() = default;

  // Parses an expression of the grammar above; an empty text is no
  // condition. Throws DbError naming the fault and its position.
  static Filter Parse(std::string_view text);

  // FIELD = value and FIELD <> value. Texts are Windows-1252.
  static Filter Equal(std::string_view field, std::string_view value);
  static Filter Equal(std::string_view field, double value);
  static Filter NotEqual(std::string_view field, std::string_view value);
  static Filter NotEqual(std::string_view field, double value);

  // Any other test of a row (for filter dialogs that match prefixes or
  // patterns).
  static Filter Where(std::function<bool(const RecordView&)> predicate);

  // Both conditions; either condition. No condition combines as "true".
  friend Filter operator&&(const Filter& a, const Filter& b);
  friend Filter operator||(const Filter& a, const Filter& b);

  bool IsEmpty() const { return root_ == nullptr; }

  struct Node;

 private:
  explicit Filter(std::shared_ptr<const Node> root) : root_(std::move(root)) {}
  friend class BoundFilter;
  std::shared_ptr<const Node> root_;
};

// A filter bound to one table's fields, ready to test rows.
class BoundFilter {
 public:
  BoundFilter() = default;
  // Resolves field names and reads the literals for their fields; throws
  // DbError for a missing field or a literal the field cannot hold.
  BoundFilter(const Filter& filter, const DbfFile& file);

  bool IsEmpty() const { return nodes_.empty(); }
  bool Matches(const RecordView& row) const { return nodes_.empty() || Evaluate(0, row); }

 private:
  struct Node {
    enum class Kind { And, Or, Text, Number, Bool, Blank, Predicate };
    Kind kind = Kind::And;
    bool negate = false;  // "<>" rather than "="
    int field = -1;
    std::string text;
    double number = 0;
    bool flag = false;
    std::vector<int> children;
    std::function<bool(const RecordView&)> predicate;
  };
  int Bind(const Filter::Node& node, const DbfFile& file);
  bool Evaluate(int index, const RecordView& row) const;

  std::vector<Node> nodes_;  // nodes_[0] is the root
};

}  // namespace dbase
