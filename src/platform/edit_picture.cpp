/*
 * Reads an edit picture into a tree of nodes with a recursive-descent parser. It then compiles
 * that tree, back to front, into a flat list of automaton states. Matching steps a set of live
 * states forward one typed character at a time. Forks are expanded eagerly by a closure step, so a
 * set only ever holds character tests and the end state 0. Parsing and compiling happen once, in
 * the constructor; AcceptsPrefix and Accepts only run the states.
 */
#include "platform/edit_picture.h"

#include <algorithm>

#include "platform/code_page.h"

namespace platform {

// The picture as read: a character test, a sequence, a group of
// alternatives, an optional group, or a repeated element.
struct EditPicture::Node {
  enum Kind { Char, Seq, Alt, Opt, Repeat } kind = Seq;
  char test = 0;
  char literal = 0;
  int count = 0;  // Repeat: how many times; -1 any number
  std::vector<Node> items;
};

namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool Parse(EditPicture::Node& root) {
    root = Sequence("");
    return ok_ && at_ == text_.size();
  }

 private:
  using Node = EditPicture::Node;

  Node Sequence(std::string_view stops) {
    Node seq;
    seq.kind = Node::Seq;
    while (ok_ && at_ < text_.size() && stops.find(text_[at_]) == std::string_view::npos) {
      if (text_[at_] == '*') {
        ++at_;
        Node repeat;
        repeat.kind = Node::Repeat;
        repeat.count = -1;
        // Digits right after the star give a fixed count, capped at 255: "*12#" builds 1, then 12,
        // and "*999#" stops at 255.
        if (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
          repeat.count = 0;
          while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            repeat.count = std::min(repeat.count * 10 + (text_[at_++] - '0'), 255);
          }
        }
        // A star, with or without digits, at the end of the picture has no element to repeat, so
        // the picture cannot be read.
        if (at_ >= text_.size()) {
          ok_ = false;
          break;
        }
        repeat.items.push_back(Element());
        seq.items.push_back(std::move(repeat));
      } else {
        seq.items.push_back(Element());
      }
    }
    return seq;
  }

  Node Element() {
    Node node;
    const char c = text_[at_++];
    switch (c) {
      case '[':
      case '{': {
        // Both brackets share one routine, told which closer ends the group and which one is
        // stray. "[" then wraps the group in Opt, so "[#]" becomes Opt(Alt(Seq(#))).
        node = Alternatives(c == '[' ? '}' : ']', c == '[' ? ']' : '}');
        if (c == '[') {
          Node optional;
          optional.kind = Node::Opt;
          optional.items.push_back(std::move(node));
          return optional;
        }
        return node;
      }
      // A ";" with nothing after it makes the picture unreadable. Otherwise the next character is
      // taken as a literal, even a picture character: ";#" matches only "#".
      case ';':
        if (at_ >= text_.size()) {
          ok_ = false;
          return node;
        }
        return Literal(text_[at_++]);
      case '#':
        return Test('#');
      // Several picture characters collapse to one test, so the typed character is checked but
      // never case-converted.
      case '?':
      case '&':
      case '~':
        return Test('?');
      case '@':
      case '!':
        return Test('@');
      default:
        return Literal(c);
    }
  }

  // The alternatives up to `close`; a stray `other` closer inside is an
  // error.
  Node Alternatives(char other, char close) {
    Node alt;
    alt.kind = Node::Alt;
    const char stops[] = {',', close, other, 0};
    for (;;) {
      alt.items.push_back(Sequence(stops));
      // Running out of text before the closer fails, and so does the other closer: "{#]" is
      // unreadable.
      if (!ok_ || at_ >= text_.size() || text_[at_] == other) {
        ok_ = false;
        return alt;
      }
      if (text_[at_++] == close) return alt;
    }
  }

  static Node Test(char test) {
    Node node;
    node.kind = Node::Char;
    node.test = test;
    return node;
  }

  static Node Literal(char c) {
    Node node;
    node.kind = Node::Char;
    node.test = 'l';
    node.literal = c;
    return node;
  }

  // at_ is the read cursor. ok_ is a sticky failure flag that every loop checks, so one error
  // unwinds the whole parse.
  std::string_view text_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// A byte counts as a letter when its lower and upper Windows-1252 forms differ; 0xDF is also
// counted as a letter.
bool IsLetter(unsigned char c) { return ToLowerCp1252(c) != ToUpperCp1252(c) || c == 0xDF; }

}  // namespace

EditPicture::EditPicture(std::string_view picture) : text_(picture) {
  // An empty picture leaves states_ empty, so Empty() holds and every text passes.
  if (picture.empty()) return;
  Node root;
  if (!Parser(picture).Parse(root)) {
    valid_ = false;
    return;
  }
  // Built back to front: each element is compiled with the state that
  // follows it already in place.
  states_.push_back(State{});  // 0: the end
  struct Compiler {
    std::vector<State>& states;
    int Add(State state) {
      states.push_back(state);
      return static_cast<int>(states.size()) - 1;
    }
    int Compile(const Node& node, int next) {
      switch (node.kind) {
        case Node::Char:
          return Add({State::Char, node.test, node.literal, next, -1});
        case Node::Seq:
          for (auto it = node.items.rbegin(); it != node.items.rend(); ++it) next = Compile(*it, next);
          return next;
        case Node::Alt: {
          if (node.items.empty()) return next;
          int fork = Compile(node.items.back(), next);
          // Alternatives become a chain of forks, each branch continuing to the same next. For
          // "{a,b,c}", c is compiled first, then fork(b, c), then fork(a, fork(b, c)).
          for (std::size_t i = node.items.size() - 1; i-- > 0;) fork = Add({State::Fork, 0, 0, Compile(node.items[i], next), fork});
          return fork;
        }
        case Node::Opt:
          return Add({State::Fork, 0, 0, Compile(node.items.front(), next), next});
        case Node::Repeat:
          if (node.count >= 0) {
            // A fixed count copies the body that many times: "*3#" chains three digit tests.
            for (int i = 0; i < node.count; ++i) next = Compile(node.items.front(), next);
            return next;
          } else {
            // The fork is added with a placeholder because the body needs the fork as its next. It
            // is patched afterwards, so the loop allows zero or more passes.
            const int loop = Add({State::Fork, 0, 0, -1, next});
            const int body = Compile(node.items.front(), loop);
            states[static_cast<std::size_t>(loop)].next = body;
            return loop;
          }
      }
      return next;
    }
  } compiler{states_};
  start_ = compiler.Compile(root, 0);
}

bool EditPicture::Fits(const State& state, unsigned char c) {
  switch (state.test) {
    case '#':
      return c >= '0' && c <= '9';
    case '?':
      return IsLetter(c);
    case '@':
      return true;
    default:
      return c == static_cast<unsigned char>(state.literal);
  }
}

void EditPicture::AddClosure(int state, std::vector<int>& set, std::vector<char>& seen) const {
  // seen stops endless recursion through forks whose body can match nothing, as in "*[#]", and
  // keeps duplicates out of the set.
  if (state < 0 || seen[static_cast<std::size_t>(state)]) return;
  seen[static_cast<std::size_t>(state)] = 1;
  const State& s = states_[static_cast<std::size_t>(state)];
  if (s.kind == State::Fork) {
    AddClosure(s.next, set, seen);
    AddClosure(s.other, set, seen);
  } else {
    set.push_back(state);
  }
}

// The character and end states reached after `text`; empty when some
// character does not fit.
std::vector<int> EditPicture::Run(std::string_view text) const {
  std::vector<int> set;
  std::vector<char> seen(states_.size(), 0);
  AddClosure(start_, set, seen);
  for (const char ch : text) {
    std::vector<int> next;
    // seen is cleared for each character, since every step builds a fresh set.
    std::fill(seen.begin(), seen.end(), 0);
    for (int state : set) {
      const State& s = states_[static_cast<std::size_t>(state)];
      if (s.kind == State::Char && Fits(s, static_cast<unsigned char>(ch))) AddClosure(s.next, next, seen);
    }
    if (next.empty()) return next;
    set = std::move(next);
  }
  return set;
}

bool EditPicture::AcceptsPrefix(std::string_view text) const {
  if (Empty()) return true;
  const std::vector<int> reached = Run(text);
  // Reaching only the end is fine, as long as nothing was refused.
  return !reached.empty();
}

bool EditPicture::Accepts(std::string_view text) const {
  if (Empty() || text.empty()) return true;
  const std::vector<int> reached = Run(text);
  // The text is a whole match only if end state 0 was reached. With "#[#]", "5" reaches both the
  // second digit test and the end, so it is accepted.
  return std::find(reached.begin(), reached.end(), 0) != reached.end();
}

}  // namespace platform
