/*
 * Builds the text of the Spanish language file from two sources: the design texts of each form a
 * factory makes, which FormTexts collects under the form's section, and every message key with its
 * Spanish text. Both feed one SectionList. It keeps sections and keys in the order they are first
 * seen, matches names without regard to case, and rejects a key given two different texts. Compose
 * then writes the sections with CRLF line ends. Any text that cannot be stored stops the whole
 * run, with a problem naming its section and key.
 */
#include "widgets/fixed_texts.h"

#include <utility>

#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/qt/qt_text.h"
#include "storage/language_files.h"
#include "widgets/form_base.h"
#include "widgets/form_translation.h"

namespace {

// A line break is refused because a value in the file ends at its line. `where` arrives as
// "[Section] Key" and starts the problem text.
bool ToFileText(const QString& text, const std::string& where, std::string& out, std::string& problem) {
  if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
    problem = where + ": a line break cannot stand in a language file";
    return false;
  }
  if (!platform::FromQString(text, out)) {
    problem = where + ": a character that Windows-1252 lacks";
    return false;
  }
  return true;
}

// The file's sections in order, each with its keys in order; a key given
// twice must have the same text.
class SectionList {
 public:
  // Keys are compared upper-cased in Windows-1252. A repeat is accepted only with byte-identical
  // text: "BOK" and then "bok", both "&Aceptar", keep one entry under the first spelling.
  bool Add(const FixedText& text, std::string& problem) {
    auto& section = Section(text.Section);
    const std::string upper = platform::ToUpperCp1252(text.Key);
    for (const FixedText& known : section) {
      if (platform::ToUpperCp1252(known.Key) != upper) continue;
      if (known.Text == text.Text) return true;
      problem = "[" + text.Section + "] " + text.Key + ": two different texts";
      return false;
    }
    section.push_back(text);
    return true;
  }

  // The CRLF between sections is added before each section after the first, so the file neither
  // starts nor ends with a blank line.
  std::string Compose() const {
    std::string file;
    for (const auto& [name, texts] : sections_) {
      if (!file.empty()) file += "\r\n";
      file += "[" + name + "]\r\n";
      for (const FixedText& text : texts) file += text.Key + "=" + platform::StoredIniValue(text.Text) + "\r\n";
    }
    return file;
  }

 private:
  // A section is found without regard to case and keeps its first spelling. A new name is
  // appended, so sections follow the order of their first key.
  std::vector<FixedText>& Section(const std::string& name) {
    for (auto& [known, texts] : sections_) {
      if (platform::EqualsNoCaseCp1252(known, name)) return texts;
    }
    return sections_.emplace_back(name, std::vector<FixedText>{}).second;
  }

  std::vector<std::pair<std::string, std::vector<FixedText>>> sections_;
};

}  // namespace

bool FormTexts(const QWidget& form, std::vector<FixedText>& texts, std::string& problem) {
  const std::string name = form.objectName().toStdString();
  const std::string section = FormSection(name);
  // Only components with a design text are written. One made without a text is passed over and is
  // not an error.
  const auto add = [&](const QObject& component) {
    const std::optional<QString> design = DesignText(&component);
    if (!design) return true;
    const std::string key = component.objectName().toStdString();
    FixedText text{section, key, {}};
    if (!ToFileText(*design, "[" + section + "] " + key, text.Text, problem)) return false;
    texts.push_back(std::move(text));
    return true;
  };
  // A form whose name gives no section yields no texts and still succeeds.
  if (section.empty()) return true;
  if (!add(form)) return false;
  for (const QObject* component : TranslatableComponents(form)) {
    // An unnamed component has no key to be written under.
    if (!component->objectName().isEmpty() && !add(*component)) return false;
  }
  return true;
}

bool ComposeLanguageFile(const std::vector<FormFactory>& forms, std::string& file, std::string& problem) {
  SectionList sections;
  for (const FormFactory& make : forms) {
    // Each form lives only for its own loop pass; the unique_ptr frees it once its texts are
    // copied out.
    const std::unique_ptr<QWidget> form = make();
    std::vector<FixedText> texts;
    if (!FormTexts(*form, texts, problem)) return false;
    for (const FixedText& text : texts) {
      if (!sections.Add(text, problem)) return false;
    }
  }
  for (const MessageKey* key : AllMessageKeys()) {
    // A message's line feed is written as the two characters the lookup
    // turns back into one.
    std::string text;
    // A text "Hola", line feed, "mundo" becomes "Hola", backslash, "n", "mundo". A carriage return
    // has no such escape and is refused.
    for (const char* c = key->Spanish; *c; ++c) {
      if (*c == '\r') {
        problem = std::string("[") + key->Section + "] " + key->Key + ": a carriage return in a message";
        return false;
      }
      text += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    }
    // Message keys go into the same SectionList as form texts, so a key that clashes with a form's
    // key must carry the same text.
    if (!sections.Add({key->Section, key->Key, text}, problem)) return false;
  }
  file = sections.Compose();
  return true;
}
