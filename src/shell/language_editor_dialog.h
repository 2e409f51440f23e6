// The language-text editor ("Cambio de idioma"): the program's language
// chosen among the language files of the start folder, and the texts of any
// section of the current file edited while the program runs. Every change of
// section or language, and "Salir", writes the open section back (in one
// save of the INI writer) and translates the open windows again, so that the
// change shows at once.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "widgets/form_base.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TFormCambioIdioma2 : public Form<QDialog> {
  Q_OBJECT

 public:
  explicit TFormCambioIdioma2(QWidget* owner = nullptr);

  // Made, translated and shown modally.
  static void Run(QWidget* owner);

  // The section chosen: the open one written, then the chosen one's rows
  // shown.
  void ComboBoxSeccionesChange();
  // The language chosen: the open section written to the file left, then
  // the chosen language's file opened and every window translated from it.
  // A name longer than the settings keep is refused with a message.
  void ComboBoxIdiomasChange();
  // The current row's text as the file holds it (empty for a key it lacks).
  void BRecuperarClick();
  // The section written, the settings saved, the dialog closed.
  void BSalirClick();
  // Every row with a key written into the open section; then this dialog,
  // the main window, the data window and the active solution window
  // translated again, and the shared titles, day names and header words
  // reloaded. False after a message when the file could not be written.
  bool GuardarSeccion();

  // The section whose rows the editor shows; empty until one is chosen.
  std::string CurrentSection;
  // The current language file's path, from LanguageName.
  static std::string LanguageEditorPath();

  QComboBox* ComboBoxIdiomas() const { return idiomas_; }
  QComboBox* ComboBoxSecciones() const { return secciones_; }
  QTableWidget* ValueListEditor1() const { return editor_; }
  QLabel* LabIdioma() const { return labIdioma_; }

 private:
  void FormCreate();
  void SetColumnTitles();
  void ListSections();
  // The language shown in the combo: the current one, matched without
  // regard to case.
  void ShowCurrentLanguage();

  QLabel* labIdioma_;
  QComboBox* idiomas_;
  QComboBox* secciones_;
  QTableWidget* editor_;
  QPushButton* recuperar_;
  QPushButton* salir_;
  // The combos are being filled, not chosen from.
  bool filling_ = false;
};
