/*
 * Turns filter text or built-up conditions into a shared tree of Filter::Node, then binds that
 * tree to one table as a flat array of BoundFilter nodes that tests rows. Parser reads the grammar
 * by recursive descent, builds each comparison with Filter::Equal or NotEqual and joins them with
 * the && and || operators. Those operators flatten runs of one operator through Combine. Binding
 * resolves each field name to an index and converts each literal to its field's type once, so
 * Evaluate only reads the row.
 */
#include "platform/dbase_filter.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/dbase_error.h"

namespace dbase {

// A node of the parsed tree. And and Or use only children; Compare uses field, the literal as
// written and negate for "<>"; Predicate uses only the callback. Nodes are held as const, so
// combining filters shares child pointers and never edits a node.
struct Filter::Node {
  enum class Kind { And, Or, Compare, Predicate };
  Kind kind = Kind::Compare;
  std::string field;
  std::string value;
  bool negate = false;
  std::vector<std::shared_ptr<const Node>> children;
  std::function<bool(const RecordView&)> predicate;
};

namespace {

// Drops trailing blanks and NULs from both stored fields and literals, so 'AB  ' compares as 'AB'.
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Every byte from 0x80 up counts as a name character, so non-ASCII Windows-1252 letters may appear
// in field names.
bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Filter Parse() {
    SkipBlanks();
    if (pos_ == text_.size()) return Filter();
    Filter result = Expression();
    SkipBlanks();
    if (pos_ != text_.size()) Fail("sobra texto");
    return result;
  }

 private:
  // OR binds loosest: A = 1 AND B = 2 OR C = 3 parses as (A AND B) OR C, because each Term
  // consumes its ANDs first.
  Filter Expression() {
    Filter result = Term();
    while (Keyword("OR")) result = result || Term();
    return result;
  }

  Filter Term() {
    Filter result = Factor();
    while (Keyword("AND")) result = result && Factor();
    return result;
  }

  Filter Factor() {
    SkipBlanks();
    if (Accept("(")) {
      // Each level of parentheses is a level of recursion: far more than any
      // filter needs, far less than would exhaust the stack.
      if (++depth_ > kMaxDepth) Fail("demasiados paréntesis anidados");
      Filter inner = Expression();
      SkipBlanks();
      if (!Accept(")")) Fail("falta \")\"");
      --depth_;
      return inner;
    }
    const std::string field = Name();
    if (field.empty()) Fail("se esperaba un nombre de campo");
    SkipBlanks();
    bool negate = false;
    if (Accept("<>")) negate = true;
    else if (!Accept("=")) Fail("se esperaba \"=\" o \"<>\"");
    const std::string value = Literal();
    return negate ? Filter::NotEqual(field, value) : Filter::Equal(field, value);
  }

  // A quoted literal keeps everything up to the closing quote, blanks included, with '' read as
  // one quote: 'O''Hara' gives O'Hara. Otherwise only sign, point and digit characters are taken,
  // so 1e5 stops after 1 and Parse then rejects e5 as leftover text.
  std::string Literal() {
    SkipBlanks();
    std::string value;
    if (Accept("'")) {
      while (true) {
        if (pos_ == text_.size()) Fail("falta la comilla de cierre");
        const char c = text_[pos_++];
        if (c != '\'') {
          value += c;
        } else if (pos_ < text_.size() && text_[pos_] == '\'') {
          value += '\'';
          ++pos_;
        } else {
          return value;
        }
      }
    }
    while (pos_ < text_.size() && std::strchr("+-.0123456789", text_[pos_]) && text_[pos_] != '\0') value += text_[pos_++];
    if (value.empty()) Fail("se esperaba un valor entre comillas o un número");
    return value;
  }

  std::string Name() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  // Reads a whole name before comparing, so a field called ORDEN is not split into OR and DEN; on
  // no match pos_ returns to where the blanks ended.
  bool Keyword(std::string_view word) {
    SkipBlanks();
    const std::size_t start = pos_;
    if (platform::EqualsNoCaseCp1252(Name(), word)) return true;
    pos_ = start;
    return false;
  }

  bool Accept(std::string_view token) {
    if (text_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw DbError("", "filtro no válido (" + what + ", posición " + std::to_string(pos_ + 1) + "): " +
                          platform::Cp1252ToUtf8(text_));
  }

  static constexpr int kMaxDepth = 100;
  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

// Example: (A AND B) AND C becomes one And node with children A, B and C, not an And nested inside
// another.
std::shared_ptr<const Filter::Node> Combine(Filter::Node::Kind kind, const std::shared_ptr<const Filter::Node>& a,
                                            const std::shared_ptr<const Filter::Node>& b) {
  auto node = std::make_shared<Filter::Node>();
  node->kind = kind;
  for (const auto& side : {a, b}) {
    // Runs of one operator become one node, so long chains stay shallow.
    if (side->kind == kind) node->children.insert(node->children.end(), side->children.begin(), side->children.end());
    else node->children.push_back(side);
  }
  return node;
}

}  // namespace

Filter Filter::Parse(std::string_view text) { return Parser(text).Parse(); }

Filter Filter::Equal(std::string_view field, std::string_view value) {
  auto node = std::make_shared<Node>();
  node->field = field;
  node->value = value;
  return Filter(std::move(node));
}

Filter Filter::Equal(std::string_view field, double value) { return Equal(field, FormatNumber(value)); }

Filter Filter::NotEqual(std::string_view field, std::string_view value) {
  auto node = std::make_shared<Node>();
  node->field = field;
  node->value = value;
  node->negate = true;
  return Filter(std::move(node));
}

Filter Filter::NotEqual(std::string_view field, double value) { return NotEqual(field, FormatNumber(value)); }

Filter Filter::Where(std::function<bool(const RecordView&)> predicate) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Predicate;
  node->predicate = std::move(predicate);
  return Filter(std::move(node));
}

// The empty filter passes every row, so it is the identity of AND: Equal(...) && Filter() is just
// Equal(...).
Filter operator&&(const Filter& a, const Filter& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Filter(Combine(Filter::Node::Kind::And, a.root_, b.root_));
}

// Anything OR every row passes every row, so an empty side makes the whole result empty.
Filter operator||(const Filter& a, const Filter& b) {
  if (a.IsEmpty() || b.IsEmpty()) return Filter();
  return Filter(Combine(Filter::Node::Kind::Or, a.root_, b.root_));
}

BoundFilter::BoundFilter(const Filter& filter, const DbfFile& file) {
  if (filter.root_) Bind(*filter.root_, file);
}

// Reserves the node's slot before binding its children, so the root lands in nodes_[0] and every
// parent's index is below its children's. The node is built in a local and moved in last, because
// binding children grows nodes_ and would invalidate a reference into it.
int BoundFilter::Bind(const Filter::Node& source, const DbfFile& file) {
  const int index = static_cast<int>(nodes_.size());
  nodes_.emplace_back();
  Node node;
  node.negate = source.negate;
  switch (source.kind) {
    case Filter::Node::Kind::And:
    case Filter::Node::Kind::Or:
      node.kind = source.kind == Filter::Node::Kind::And ? Node::Kind::And : Node::Kind::Or;
      for (const auto& child : source.children) node.children.push_back(Bind(*child, file));
      break;
    case Filter::Node::Kind::Predicate:
      node.kind = Node::Kind::Predicate;
      node.predicate = source.predicate;
      break;
    case Filter::Node::Kind::Compare: {
      node.field = file.Layout().FieldIndex(source.field);
      const std::string fieldName = platform::Cp1252ToUtf8(source.field);
      if (node.field < 0) throw DbError(file.Path(), "filtro: no existe el campo \"" + fieldName + "\"");
      const FieldType type = file.Layout().Field(node.field).type;
      const std::string_view value = TrimRight(source.value);
      const auto unfit = [&] {
        throw DbError(file.Path(), "filtro: el campo \"" + fieldName + "\" no admite el valor '" +
                                       platform::Cp1252ToUtf8(source.value) + "'");
      };
      // A literal of only blanks, such as '', means that the field is blank, whatever its type;
      // for a number field this differs from 0.
      if (value.find_first_not_of(' ') == std::string_view::npos) {
        node.kind = Node::Kind::Blank;
      } else if (IsNumericType(type)) {
        node.kind = Node::Kind::Number;
        if (!ParseNumber(value, node.number)) unfit();
      } else if (type == FieldType::Logical) {
        node.kind = Node::Kind::Bool;
        // Only the first non-blank byte counts: 'Yes' is true, 'No' false, and 'X' is rejected.
        const char first = value[value.find_first_not_of(' ')];
        if (std::strchr("TtYy1", first)) node.flag = true;
        else if (!std::strchr("FfNn0", first)) unfit();
      } else {
        node.kind = Node::Kind::Text;
        node.text = std::string(value);
      }
      break;
    }
  }
  nodes_[index] = std::move(node);
  return index;
}

// And and Or stop at the first child that decides them. negate flips the final answer, so <> on a
// blank field against a non-blank literal is true.
bool BoundFilter::Evaluate(int index, const RecordView& row) const {
  const Node& node = nodes_[index];
  bool result = false;
  switch (node.kind) {
    case Node::Kind::And:
      result = true;
      for (int child : node.children) {
        if (!Evaluate(child, row)) {
          result = false;
          break;
        }
      }
      break;
    case Node::Kind::Or:
      for (int child : node.children) {
        if (Evaluate(child, row)) {
          result = true;
          break;
        }
      }
      break;
    case Node::Kind::Predicate:
      result = node.predicate && node.predicate(row);
      break;
    case Node::Kind::Blank:
      result = row.IsBlank(node.field);
      break;
    case Node::Kind::Number:
      // A blank numeric field reads as 0, so the blank test keeps = 0 from matching blank rows.
      result = !row.IsBlank(node.field) && row.Number(node.field) == node.number;
      break;
    case Node::Kind::Bool:
      result = !row.IsBlank(node.field) && row.Bool(node.field) == node.flag;
      break;
    case Node::Kind::Text:
      // Character fields compare their raw bytes trimmed on the right, keeping leading blanks and
      // case; other types compare their Text form, such as a date as YYYYMMDD.
      result = row.Layout().Field(node.field).type == FieldType::Character
                   ? TrimRight(row.Raw(node.field)) == node.text
                   : row.Text(node.field) == node.text;
      break;
  }
  return result != node.negate;
}

}  // namespace dbase
