// The forms of the program and the components on them.
//
// A form is a window of the program (dialog, workspace, side panel, main
// window) derived from Form<QDialog>, Form<QWidget> or Form<QMainWindow>.
// Its constructor gives it the name the language files know it by and its
// Spanish caption; every component with a fixed text is made in one
// statement with its name and Spanish text:
//
//   TFormEjemplo::TFormEjemplo(QWidget* owner) : Form(owner, "FormEjemplo", "Ejemplo") {
//     auto* ok = Named<QPushButton>(this, "BOK", "&Aceptar");
//     auto* edit = Named<QLineEdit>(this, "EdNombre");  // no fixed text
//   }
//
// The helpers remember each Spanish text as the component's design text:
// the language-file generator writes it into Castellano.IDI, and a test
// checks that every translatable component of every form has one. Texts are
// written in the source as UTF-8; the language files hold them as
// Windows-1252.
//
// A creator then makes, translates, fills, shows and frees the form:
//
//   auto form = CreateForm<TFormEjemplo>(owner);   // made and translated
//   form->edit->setText(...);                        // filled
//   if (ShowModal(*form) == QDialog::Accepted) ...   // shown; freed with `form`
//
// A component made without a text (a label that shows data, the recent
// files of a menu) has its text set by the program at run time: a language
// file may still name it, but the generated file leaves it out.
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTabWidget;

// --- Components ------------------------------------------------------------

// The kinds of component whose text form translation replaces, in the order
// they are tested. Tool buttons are none of them.
enum class TextKind {
  None,
  Label,        // QLabel
  Button,       // QPushButton
  CheckBox,     // QCheckBox
  GroupBox,     // QGroupBox: its title
  MenuItem,     // QAction (a menu's own action is its QMenu's)
  Menu,         // QMenu: its title
  TabPage,      // a page of a QTabWidget: its tab's text
  RadioButton,  // QRadioButton
};

TextKind TranslatableKind(const QObject* component);

// The text a component of a translatable kind shows, and setting it.
QString ComponentText(const QObject* component);
void SetComponentText(QObject* component, const QString& text);

// Names the component and, with a text, sets it and remembers it as the
// design text. `spanish` is UTF-8.
void RegisterComponent(QObject* component, const char* name, const char* spanish);

// The design text of a component made through the helpers; none for a
// component made without a text, or not through them.
std::optional<QString> DesignText(const QObject* component);
bool IsRegistered(const QObject* component);

// Makes a component of type W owned by `parent`, named, with its Spanish
// text. For a QLabel, QPushButton, QCheckBox, QRadioButton, QGroupBox,
// QAction or QMenu the text is its caption; other types take no text.
template <class W, class Parent>
W* Named(Parent* parent, const char* name, const char* spanish = nullptr) {
  W* component = new W(parent);
  RegisterComponent(component, name, spanish);
  return component;
}

// Adds a named page with its Spanish tab text to a tab widget.
QWidget* NamedTab(QTabWidget* tabs, const char* name, const char* spanish);

// Leaves a component and everything inside it out of translation and of the
// language file (a Qt composite with texts of its own).
void ExcludeFromTranslation(QObject* component);
bool IsExcludedFromTranslation(const QObject* component);

// --- Forms -------------------------------------------------------------------

// Names a form, sets its Spanish caption (UTF-8) and remembers it. The Form
// base does this; a window that cannot derive from it calls it itself.
void StartForm(QWidget* form, const char* name, const char* caption);
bool IsForm(const QObject* object);

// The first existing form of that name (forms are made through Form), or
// nullptr: how a lower room learns that a window of a higher one is open.
QWidget* LiveForm(const QString& name);
std::vector<QWidget*> LiveForms();

namespace form_detail {
void RegisterLiveForm(QWidget* form);
void UnregisterLiveForm(QWidget* form);
}  // namespace form_detail

template <class QtBase>
class Form : public QtBase {
 protected:
  Form(QWidget* owner, const char* name, const char* caption) : QtBase(owner) {
    StartForm(this, name, caption);
    form_detail::RegisterLiveForm(this);
  }
  ~Form() override { form_detail::UnregisterLiveForm(this); }
};

// Translates a form from the current language file (form_translation.h).
void TranslateForm(QWidget& form);

// Makes a form and translates it, as every creator does before it fills
// and shows it.
template <class F, class... Args>
std::unique_ptr<F> CreateForm(Args&&... args) {
  auto form = std::make_unique<F>(std::forward<Args>(args)...);
  TranslateForm(*form);
  return form;
}

// Shows a dialog modally and gives its result.
int ShowModal(QDialog& dialog);
