// The session search: the characteristics of a session to look for
// (subject, teacher, group and room abbreviations, and its length in
// hours), each abbreviation typed or picked from the list of its table.
// The session editor and the session panel open it and look the session up
// with what it gives.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "widgets/form_base.h"

class QLabel;
class QLineEdit;
class QPushButton;
class SessionLookupBox;

// What the user asked for, trimmed on both sides, Windows-1252: the four
// abbreviations (at most 10 characters each) and the length (at most 4,
// "½" for a half hour).
struct SessionSearch {
  std::string Subject;
  std::string Teacher;
  std::string Group;
  std::string Room;
  std::string Length;

  bool NamesEmpty() const { return Subject.empty() && Teacher.empty() && Group.empty() && Room.empty(); }
};

class TFormBuscarSesion : public Form<QDialog> {
  Q_OBJECT

 public:
  explicit TFormBuscarSesion(QWidget* owner = nullptr);

  // The boxes as they stand; nothing when a text cannot be held in
  // Windows-1252 (after the message).
  std::optional<SessionSearch> Search() const;

  // Made, translated, shown modally: what to look for after OK, nothing
  // after Cancel.
  static std::optional<SessionSearch> Run(QWidget* owner);
  // The search the session panel and the session editor offer: as Run, and
  // what is asked for also becomes the subject, teacher, group, room and
  // length of SessionTexts.
  static std::optional<SessionSearch> RunIntoSessionTexts(QWidget* owner);

 private:
  QLabel* LBuscar;
  SessionLookupBox* wwDBLookupComboDlgNomAsg;
  SessionLookupBox* wwDBLookupComboDlgProfes;
  SessionLookupBox* wwDBLookupComboDlgGrupos;
  SessionLookupBox* wwDBLookupComboDlgAulas;
  QLineEdit* EdSesion;
  QPushButton* BOK;
  QPushButton* BCancelar;
};
