// The boxes the session panel and the session editor share: the three
// "Reasignar a:" boxes of the session page, and the five lines of a free
// text with the three entities under "Poner estos textos en:" on the text
// page. Each box takes what is typed, or a row chosen from the list of its
// table (the working tables' teachers, groups and rooms; the lines typed
// before, textocel.dbf).
#pragma once

#include <QObject>
#include <array>
#include <initializer_list>
#include <functional>
#include <optional>

#include "engine/model/model_records.h"
#include "engine/model/timetable_model.h"
#include "solution/rules/free_text_entry.h"
#include "solution/rules/session_reassignment.h"
#include "widgets/data_lookup.h"

class QGridLayout;
class QLabel;
class QWidget;

// A line of the session page's description: caption, value (with its hint)
// and, for teacher, group and room, the box that reassigns it.
struct DescriptionRow {
  const char* Name;
  const char* Caption;
  QLabel* Value;
  QLabel* Hint = nullptr;
  QWidget* Box = nullptr;
};

// A box: coming into it runs its look-up's OnEnter, leaving it OnExit.
class SessionBox : public LookupEdit {
  Q_OBJECT

 public:
  SessionBox(DataLookup* lookup, QWidget* parent);

  std::function<void()> OnExit;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

// The names the two forms give their boxes: the panel's line boxes are
// "DBLookupComboDlgTexto1".., the editor's "wwDBLookupComboDlgTexto1"..; the
// panel lists its rooms for a reassignment with their occupation.
struct SessionBoxNames {
  const char* LinePrefix;
  bool RoomOccupation;
};

class SessionBoxes : public QObject {
  Q_OBJECT

 public:
  // Made on `form`, over the data module's lists.
  SessionBoxes(QWidget* form, const SessionBoxNames& names);

  // --- The session page: wwDBLookupComboDlgProfesLib, ...GruposLib, ...AulasLib.
  SessionBox* TeacherBox;
  SessionBox* GroupBox;
  SessionBox* RoomBox;
  // What they hold, Windows-1252; nothing after the message that refuses a
  // character.
  std::optional<ReassignmentTexts> Reassignment() const;
  // The session's overrides (empty for none), or nothing at all.
  void ShowOverrides(const SessionRecord* session);
  void EnableReassignment(bool enabled);

  // --- The text page: the five lines, and wwDBLookupComboDlgProfesTexto,
  // ...GruposTexto, ...AulasTexto.
  std::array<SessionBox*, 5> LineBoxes;
  SessionBox* TeacherTextBox;
  SessionBox* GroupTextBox;
  SessionBox* RoomTextBox;
  std::optional<FreeTextEntry> Entry() const;
  // The record's lines and entities; an entity box of `clicked`'s table
  // then shows the clicked entity (when it names one).
  void ShowFreeText(const FreeTextRecord* text, EntityTable table, int32_t clicked);
  // The box of a table's entity.
  SessionBox* TextBoxOf(EntityTable table) const;

  // The captions of the lists ("Lista de profesores", ...) and "Texto" in
  // the empty line boxes, in the current language.
  void TranslateCaptions();

  // The layouts both forms give their pages: the description of the
  // session with the reassignment boxes under "Reasignar a:", and the five
  // lines of the text with its entities under "Poner estos textos en:".
  // The components are made on `page`, which takes the boxes.
  QGridLayout* DescriptionGrid(QWidget* page, std::initializer_list<DescriptionRow> rows);
  QGridLayout* TextGrid(QWidget* page);

 private:
  DataLookup* MakeLookup(dbase::Table* table, const char* field, std::vector<DataGridColumn> columns);

  std::vector<DataLookup*> teacherLookups_;
  std::vector<DataLookup*> groupLookups_;
  std::vector<DataLookup*> roomLookups_;
  DataLookup* lineLookup_ = nullptr;
};
