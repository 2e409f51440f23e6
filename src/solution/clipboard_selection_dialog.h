// The choice of timetables to copy to the clipboard: only the current one,
// a range of numbers, a list of abbreviations, and what frames them
// (markers, identifiers, day and hour headers). The caption says which
// timetables the window shows; the department is offered on the teacher
// pages only, and the copies do not read it.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "solution/rules/timetable_clipboard.h"
#include "widgets/form_base.h"

class DataLookup;
class LookupEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormSelecClip : public Form<QDialog> {
  Q_OBJECT

 public:
  // For the page of the solution window shown (TabProfe ... TabAulas); the
  // table form (`table`) has neither markers nor identifiers.
  explicit TFormSelecClip(QWidget* owner = nullptr, const QString& page = QString(), bool table = false);

  // The caption's end for a page (" de profesores", ...); empty for any
  // other page.
  static QString CaptionSuffix(const QString& page);

  // What the dialog asks for as it stands: the numbers at the start of the
  // range texts (0 without one); none after the message when the list of
  // abbreviations cannot be held in Windows-1252.
  std::optional<ClipboardSelection> Selection() const;

  // Made, translated, captioned, shown modally: the selection after OK,
  // none after Cancel.
  static std::optional<ClipboardSelection> Run(QWidget* owner, const QString& page, bool table);

  // Checking the markers unchecks the identifier and both headers.
  void CBMarcasClick();

 private:
  QCheckBox* CBHorActual;
  QLineEdit* EdDesde;
  QLineEdit* EdHasta;
  QLineEdit* EdAbrevHorarios;
  QLabel* LDepart;
  LookupEdit* EdDepart;
  QCheckBox* CBMarcas;
  QCheckBox* CBIdent;
  QCheckBox* CBDias;
  QCheckBox* CBHoras;
  QLabel* LTexto;
  QPushButton* BOK;
  QPushButton* BCancelar;
  DataLookup* departments_;
  QString page_;
};
