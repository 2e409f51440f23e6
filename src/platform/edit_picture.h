// Edit pictures: the patterns a data grid or an edit holds a field's typed
// text to ("#[#][#]" for one to three digits, "*3[#,½]" for up to three
// digits or "½", "{ ,G,B}" for a blank, "G" or "B"). Texts are Windows-1252.
//
// Picture characters: "#" a digit, "?" "&" "~" a letter, "@" "!" any
// character, ";x" the character x itself, "[...]" an optional part, "{...}"
// a group, "," between the alternatives of a group or an optional part,
// "*n" the next element n times ("*" alone: any number of times). Any other
// character stands for itself. The case conversions that "&", "~" and "!"
// imply elsewhere are not applied: the typed character is kept as typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class EditPicture {
 public:
  // No picture: every text is accepted.
  EditPicture() = default;
  // A picture that cannot be read (an unclosed "[" or "{", a ";" at the end)
  // is kept as none, and Valid() says so.
  explicit EditPicture(std::string_view picture);

  bool Empty() const { return states_.empty(); }
  bool Valid() const { return valid_; }
  const std::string& Text() const { return text_; }

  // True when typing can still make `text` a whole match: every character
  // so far fits. Checked at each key.
  bool AcceptsPrefix(std::string_view text) const;
  // True when `text` matches the whole picture; an empty text always does
  // (an empty field).
  bool Accepts(std::string_view text) const;

  // The picture as read (edit_picture.cpp).
  struct Node;

 private:
  // A state of the matching automaton: a character test followed by `next`,
  // a fork to `next` and `other`, or the end of the picture.
  struct State {
    enum Kind { Char, Fork, End } kind = End;
    char test = 0;     // '#', '?', '@' or 'l' (the literal `literal`)
    char literal = 0;
    int next = -1;
    int other = -1;
  };

  std::vector<int> Run(std::string_view text) const;
  void AddClosure(int state, std::vector<int>& set, std::vector<char>& seen) const;
  static bool Fits(const State& state, unsigned char c);

  std::string text_;
  bool valid_ = true;
  std::vector<State> states_;
  int start_ = -1;
};

}  // namespace platform
