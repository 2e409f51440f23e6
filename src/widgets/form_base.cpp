/*
 * Keeps each object's registration on the object itself as dynamic properties: that it was
 * registered, its Spanish design text, whether it is a form, and whether translation skips it. The
 * language-file generator and translation read these back. TranslatableKind decides which Qt types
 * carry a text, and ComponentText and SetComponentText dispatch on it. A form built on the Form
 * base also enters a process-wide list, which LiveForm searches by name, until its destructor
 * removes it.
 */
#include "widgets/form_base.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QVariant>
#include <algorithm>

#include "widgets/field_keys.h"
#include "widgets/screen_fit.h"

namespace {

// Dynamic properties that carry the registration with the object itself.
constexpr const char* kRegistered = "zedavozi_registered";
constexpr const char* kDesignText = "zedavozi_design_text";
constexpr const char* kIsForm = "zedavozi_form";
constexpr const char* kExcluded = "zedavozi_not_translated";

// A function-local static, so the list exists before the first form registers, whatever the order
// of static initialisation.
std::vector<QWidget*>& Live() {
  static std::vector<QWidget*> forms;
  return forms;
}

// The action a menu, tool bar or dock widget makes for itself: it belongs to
// its owner, whose own text stands for it.
bool IsOwnAction(const QAction* action) {
  const QObject* owner = action->parent();
  // Only the action the owner made for itself counts as its own. Other actions added to a menu are
  // menu items.
  if (const auto* menu = qobject_cast<const QMenu*>(owner)) return menu->menuAction() == action;
  if (const auto* bar = qobject_cast<const QToolBar*>(owner)) return bar->toggleViewAction() == action;
  if (const auto* dock = qobject_cast<const QDockWidget*>(owner)) return dock->toggleViewAction() == action;
  return false;
}

// The tab widget whose page `page` is, or nullptr.
QTabWidget* TabsOfPage(const QWidget* page) {
  // A tab page's parent is the tab widget's internal QStackedWidget, whose parent is the
  // QTabWidget. indexOf confirms the widget is one of its tabs and not some other widget in that
  // stack.
  const auto* stack = qobject_cast<const QStackedWidget*>(page->parentWidget());
  auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  return tabs && tabs->indexOf(const_cast<QWidget*>(page)) >= 0 ? tabs : nullptr;
}

}  // namespace

// The first test that matches decides. A QLabel used as a tab page stays a Label, while a radio
// button used as a page would be a TabPage.
TextKind TranslatableKind(const QObject* component) {
  if (!component) return TextKind::None;
  if (qobject_cast<const QLabel*>(component)) return TextKind::Label;
  if (qobject_cast<const QPushButton*>(component)) return TextKind::Button;
  if (qobject_cast<const QCheckBox*>(component)) return TextKind::CheckBox;
  if (qobject_cast<const QGroupBox*>(component)) return TextKind::GroupBox;
  if (const auto* action = qobject_cast<const QAction*>(component)) {
    // A separator has no text to translate.
    return IsOwnAction(action) || action->isSeparator() ? TextKind::None : TextKind::MenuItem;
  }
  if (qobject_cast<const QMenu*>(component)) return TextKind::Menu;
  if (const auto* widget = qobject_cast<const QWidget*>(component); widget && TabsOfPage(widget)) {
    return TextKind::TabPage;
  }
  if (qobject_cast<const QRadioButton*>(component)) return TextKind::RadioButton;
  return TextKind::None;
}

QString ComponentText(const QObject* component) {
  switch (TranslatableKind(component)) {
    case TextKind::None: break;
    // Each static_cast relies on TranslatableKind having matched that type.
    case TextKind::Label: return static_cast<const QLabel*>(component)->text();
    case TextKind::Button:
    case TextKind::CheckBox:
    case TextKind::RadioButton: return static_cast<const QAbstractButton*>(component)->text();
    case TextKind::GroupBox: return static_cast<const QGroupBox*>(component)->title();
    case TextKind::MenuItem: return static_cast<const QAction*>(component)->text();
    case TextKind::Menu: return static_cast<const QMenu*>(component)->title();
    // TabsOfPage is not null here, because TranslatableKind has just found it.
    case TextKind::TabPage: {
      const auto* page = static_cast<const QWidget*>(component);
      QTabWidget* tabs = TabsOfPage(page);
      return tabs->tabText(tabs->indexOf(const_cast<QWidget*>(page)));
    }
  }
  return {};
}

void SetComponentText(QObject* component, const QString& text) {
  switch (TranslatableKind(component)) {
    case TextKind::None: break;
    case TextKind::Label: static_cast<QLabel*>(component)->setText(text); break;
    case TextKind::Button:
    case TextKind::CheckBox:
    case TextKind::RadioButton: static_cast<QAbstractButton*>(component)->setText(text); break;
    case TextKind::GroupBox: static_cast<QGroupBox*>(component)->setTitle(text); break;
    case TextKind::MenuItem: static_cast<QAction*>(component)->setText(text); break;
    case TextKind::Menu: static_cast<QMenu*>(component)->setTitle(text); break;
    case TextKind::TabPage: {
      auto* page = static_cast<QWidget*>(component);
      QTabWidget* tabs = TabsOfPage(page);
      tabs->setTabText(tabs->indexOf(page), text);
      break;
    }
  }
}

void RegisterComponent(QObject* component, const char* name, const char* spanish) {
  // A label shows names and texts from files and servers as they are:
  // "<b>" in a name is not markup.
  if (auto* label = qobject_cast<QLabel*>(component)) label->setTextFormat(Qt::PlainText);
  // The object name is the key in the language file.
  component->setObjectName(QString::fromLatin1(name));
  // Marked as registered even without a text, so IsRegistered reports that the component came
  // through the helpers.
  component->setProperty(kRegistered, true);
  // Without a text no design text property is set, so DesignText reports none and the generator
  // leaves the component out.
  if (!spanish) return;
  const QString text = QString::fromUtf8(spanish);
  SetComponentText(component, text);
  component->setProperty(kDesignText, text);
}

std::optional<QString> DesignText(const QObject* component) {
  const QVariant text = component->property(kDesignText);
  // An unset property reads as an invalid QVariant. An empty design text is still valid and is
  // returned.
  if (!text.isValid()) return std::nullopt;
  return text.toString();
}

bool IsRegistered(const QObject* component) { return component->property(kRegistered).toBool(); }

QWidget* NamedTab(QTabWidget* tabs, const char* name, const char* spanish) {
  // The page is added with an empty tab text first, so that TabsOfPage finds it when
  // RegisterComponent sets the text.
  auto* page = new QWidget(tabs);
  tabs->addTab(page, QString());
  RegisterComponent(page, name, spanish);
  return page;
}

void ExcludeFromTranslation(QObject* component) { component->setProperty(kExcluded, true); }

bool IsExcludedFromTranslation(const QObject* component) { return component->property(kExcluded).toBool(); }

void StartForm(QWidget* form, const char* name, const char* caption) {
  InstallFieldKeys();
  ScreenFit::Install();
  form->setObjectName(QString::fromLatin1(name));
  // The form flag lets translation's Collect stop at a form nested in another; the registered flag
  // matches what RegisterComponent sets.
  form->setProperty(kIsForm, true);
  form->setProperty(kRegistered, true);
  if (!caption) return;
  const QString text = QString::fromUtf8(caption);
  form->setWindowTitle(text);
  form->setProperty(kDesignText, text);
}

bool IsForm(const QObject* object) { return object && object->property(kIsForm).toBool(); }

// A linear search: of two forms with the same name, the one registered first is returned.
QWidget* LiveForm(const QString& name) {
  for (QWidget* form : Live()) {
    if (form->objectName() == name) return form;
  }
  return nullptr;
}

// Returns a copy, so forms closing while a caller walks the result do not change it.
std::vector<QWidget*> LiveForms() { return Live(); }

namespace form_detail {

void RegisterLiveForm(QWidget* form) { Live().push_back(form); }

// std::erase removes every entry for this form.
void UnregisterLiveForm(QWidget* form) { std::erase(Live(), form); }

}  // namespace form_detail

int ShowModal(QDialog& dialog) { return dialog.exec(); }
