// A group created from a level and course of the current template, with its
// subject lines: the template's common subjects of that level and course go
// straight into the group's list (asigtemp.dbf), its optional ones into a
// list of 100 rows from which the user moves them across. "3 - Crear grupo"
// writes the group, its lines and the subject names the data set lacks into
// grup.DBF, asig.dbf and Nomasg.dbf, each new row on a model slot that is
// free and that this opening has not handed out; the data window commits
// the three tables into the model when the dialog closes. An abbreviation
// that names a group of the data set takes that group instead: its lines
// are shown, and replaced on creation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "planning/rules/slot_claims.h"
#include "platform/dbase_filter.h"

class TDataMod;

namespace planning {

inline constexpr int OptionalRows = 100;

// The abbreviation proposed for a group: the first character of its shift,
// level, course and group letter, an empty one giving nothing ("M", "ESO",
// "1", "A" give "ME1A").
std::string ProposedGroupAbbrev(std::string_view shift, std::string_view level, std::string_view course,
                                std::string_view letter);

// A row of the optional list; an empty abbreviation is a free row.
struct OptionalSubject {
  std::string Abbrev;
  std::string Name;
};

// What the user typed for the group to create. Texts are Windows-1252.
struct GroupTexts {
  std::string Abbrev;
  std::string Shift;
  std::string Letter;
};

// How "3 - Crear grupo" ended: done, refused for want of an abbreviation,
// or stopped for want of a model slot of a group, line or subject name.
enum class CreateResult { Done, NoAbbrev, GroupSlot, LineSlot, NameSlot };

class GroupBuilder {
 public:
  // Over the data module's tables: the template views as ZeduveVu points
  // now (the level and course chosen is TablaNivCurPl's current row), the
  // group's list TablaAsigTemp, and TablaGrup, TablaAsig and TablaNomAsg,
  // each opened when closed. Both lists start empty, no slot handed out.
  explicit GroupBuilder(TDataMod& data);

  // NIVCUR, NIVEL and CURSO of the level and course chosen ("" without one).
  std::string LevelCourse() const;
  std::string Level() const;
  std::string Course() const;

  // Both lists emptied.
  void ClearLists();
  // The lists for the group `abbrev` (nothing for an empty one): a new
  // group takes the common subjects (BLOQUE exactly "C") of the level and
  // course chosen, with their hours and sessions, and offers the others; a
  // group of the data set shows its lines, in subject order, and offers
  // the subjects of the level and course it lacks, common ones included.
  void ShowSubjects(const std::string& abbrev);

  const std::vector<OptionalSubject>& Optional() const { return optional_; }

  // Moves the optional row `row` into the group's list with the template's
  // hours and sessions; the rows below move up. False (nothing moved) for a
  // free row or a subject the level and course does not have.
  bool MoveRight(int row);
  // Moves row 0 across until the list is empty or a move fails.
  void MoveAllRight();
  // Moves the current row of the group's list back into the first free
  // optional row, named from the template, else from the data set; its
  // values go with it. False (nothing moved) on an empty list or when the
  // optional list is full.
  bool MoveLeft();
  void MoveAllLeft();

  // "3 - Crear grupo". A new abbreviation gets a group row (N the rows
  // before it + 1, x 10; the level and course chosen; every cell free) on a
  // claimed slot, and the lone default group "10" of a new data set goes
  // first; an abbreviation of the data set keeps its row and loses its
  // lines. Then each row of the group's list, in its order, becomes a line
  // of the group on a claimed slot, and each subject that the data set does
  // not name but the template does becomes a subject name (the template's
  // texts and weight, the colours of its slot) on a claimed slot; the
  // names are renumbered in abbreviation order. The data module's
  // new-record hooks are off and the group table's display frozen
  // meanwhile, both restored however the command ends. A missing
  // abbreviation, and a stop for want of a slot (the rows written before it
  // stay), are told with a message. A row the record layer refuses (a
  // template's value the rule does not take) stops it after the rule's
  // message: no row stays half written, a group made by the call goes again
  // with its lines, and the dbase::Abort reaches the caller.
  CreateResult CreateGroup(const GroupTexts& texts);

  // The groups created in this opening, by ID, and a filter that shows
  // them alone.
  const std::vector<int>& CreatedGroups() const { return created_; }
  dbase::Filter CreatedGroupsFilter() const;
  // Deletes a group created in this opening: its lines and its row go
  // through the data module (whose hooks free their records) and its slot
  // may be handed out again. False for any other group.
  bool DeleteCreatedGroup(int id);

 private:
  CreateResult WriteGroup(const GroupTexts& texts);
  void DeleteGroupLines(const std::string& abbrev);
  void DeleteDefaultGroup();
  std::string TemplateName(const std::string& abbrev) const;
  std::string DataSetName(const std::string& abbrev) const;
  bool PutOptional(const std::string& abbrev, const std::string& name);

  TDataMod& data_;
  std::vector<OptionalSubject> optional_;
  SlotClaims groupSlots_;
  SlotClaims lineSlots_;
  SlotClaims nameSlots_;
  std::vector<int> created_;
};

}  // namespace planning
