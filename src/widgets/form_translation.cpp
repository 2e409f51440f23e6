/*
 * Translates a form: its translatable components are collected recursively, and each one's text is
 * replaced from the form's section of the current language file. Collect skips nested forms,
 * dialogs and excluded parts together with their children. It leaves out Qt's internal objects but
 * still descends into them.
 */
#include "widgets/form_translation.h"

#include <QDialog>
#include <QWidget>
#include <map>
#include <string>

#include "engine/model/message_lookup.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/qt/qt_text.h"
#include "storage/language_files.h"
#include "widgets/form_base.h"

namespace {

// Qt names its internal children with these prefixes.
bool QtOwnPart(const QObject* object) {
  const QString& name = object->objectName();
  return name.startsWith(QLatin1String("qt_")) || name.startsWith(QLatin1String("_q_")) ||
         name.startsWith(QLatin1String("__qt__"));
}

void Collect(const QObject* parent, std::vector<QObject*>& found) {
  for (QObject* child : parent->children()) {
    if (IsForm(child) || qobject_cast<QDialog*>(child) || IsExcludedFromTranslation(child)) continue;
    if (!QtOwnPart(child) && TranslatableKind(child) != TextKind::None) found.push_back(child);
    Collect(child, found);
  }
}

}  // namespace

std::vector<QObject*> TranslatableComponents(const QWidget& form) {
  std::vector<QObject*> found;
  Collect(&form, found);
  return found;
}

void TranslateForm(QWidget& form) {
  const std::string name = form.objectName().toStdString();
  const std::string section = FormSection(name);
  if (section.empty()) return;
  // One read of the section, keys matched without regard to case.
  std::map<std::string, std::string> texts;
  const platform::LoadedIniFile* file = LanguageFile();
  if (!file) return;
  // Keys are upper-cased in Windows-1252 both here and in `find`. Of two keys that differ only in
  // case, emplace keeps the first read.
  for (auto& [key, value] : file->ReadSection(section)) texts.emplace(platform::ToUpperCp1252(key), std::move(value));
  // A missing or empty section leaves every text as made.
  if (texts.empty()) return;
  const auto find = [&](const QString& key) -> const std::string* {
    const auto at = texts.find(platform::ToUpperCp1252(key.toStdString()));
    return at == texts.end() ? nullptr : &at->second;
  };
  // The key of the form's caption is the form's own name.
  if (const std::string* caption = find(form.objectName())) form.setWindowTitle(platform::ToQString(*caption));
  const std::vector<QObject*> components = TranslatableComponents(form);
  // Components are walked from the last made to the first.
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    // An unnamed component has no key to look up.
    if ((*it)->objectName().isEmpty()) continue;
    if (const std::string* text = find((*it)->objectName())) SetComponentText(*it, platform::ToQString(*text));
  }
}
