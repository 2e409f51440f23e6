// Teachers and rooms added in blocks: the dialogs work on a scratch copy of
// the data set's table (proftemp.dbf, aulatemp.dbf), to which a block adds
// numbered rows and in which rows are typed one by one; their OK merges the
// copy into the real table by abbreviation. The data window then commits the
// table into the model, each row at its ID.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/timetable_model.h"
#include "platform/dbase_table.h"

class TDataMod;

namespace planning {

// ABREV holds 10 characters; a prefix of at most 8 leaves room for the two
// digits of every number a block of up to 99 rows starts with.
inline constexpr int AbbrevWidth = 10;
inline constexpr int MaxBlockPrefix = 8;

// One row of a block: its abbreviation and its number.
struct BlockRow {
  std::string Abbrev;
  int Number = 0;
};

// The abbreviations of a block of `count` rows: the prefix (cut to
// MaxBlockPrefix characters) and a number of at least two digits, each at
// the lowest number that `taken` does not hold and no earlier row took, so
// numbers rise through the block and fill the gaps first. The block stops
// short at the first abbreviation longer than AbbrevWidth, whose text
// `tooLong` receives.
std::vector<BlockRow> NumberBlock(std::string_view prefix, int count,
                                  const std::function<bool(const std::string& abbrev)>& taken,
                                  std::string& tooLong);

// What "Añadir este bloque" generates. Texts are Windows-1252.
struct BlockScheme {
  int Count = 5;
  std::string AbbrevPrefix{};
  std::string NamePrefix{};
  std::string Department{};  // teachers
  std::string Building{};    // rooms
  int MaxStudents = 40;    // rooms
};

// What the merge did.
struct MergeResult {
  int Added = 0;
  int Updated = 0;
  // The table was full, or no model slot was left: the rows after that
  // point were not merged.
  bool Stopped = false;
};

// The scratch copy of the teachers or rooms for the life of one dialog.
class EntityBlockEntry {
 public:
  // Empties the scratch table and copies the real one into it, in the real
  // table's order, ID and the undetermined "*" row left out, at most the model's capacity of rows (the
  // teachers with their N, the rooms without). A table whose only row has
  // no name (the row a new data set starts with) keeps it, out of the copy:
  // it goes only when the merge adds a row. For teachers, every post to the
  // scratch table adds its department to Depart.dbf when it is new.
  EntityBlockEntry(TDataMod& data, ::EntityTable kind);
  ~EntityBlockEntry();
  EntityBlockEntry(const EntityBlockEntry&) = delete;
  EntityBlockEntry& operator=(const EntityBlockEntry&) = delete;

  ::EntityTable Kind() const { return kind_; }
  // TablaProfTemp or TablaAulaTemp, open.
  dbase::Table& Scratch() const;

  // Appends the rows of a block to the scratch table: abbreviations as
  // NumberBlock gives them (free in the real and in the scratch table),
  // names the name prefix, a blank and the number, every cell free, and the
  // teachers' department and day limits (the general parameters) or the
  // rooms' building and students. A row still being typed is posted first.
  // A block that reaches too long an abbreviation stops there with a
  // message. The rows added.
  int AddBlock(const BlockScheme& scheme);

  // Merges the scratch table, in its order, into the real table: a row
  // whose abbreviation the real table holds updates it (its N and ID stay),
  // any other row is appended with N (rows + 1) x 10 and the first model
  // slot that is free and not yet handed out as its ID; a "*" row is left
  // out. The data module's
  // hooks do not run for these rows. A full table or the want of a slot
  // stops the merge with a message that says how many rows were added.
  MergeResult Merge();

 private:
  void CopyRealTable();
  // Before a row is posted here: a row that had an abbreviation keeps it
  // when it is emptied (or left showing nothing) or given one another row
  // or record holds, with a message; a new row with such an abbreviation
  // is not posted (Abort), after the message, and stays as typed. The
  // merge finds records by abbreviation, so such a row would overwrite
  // another record, or make a new one without the lines, and the record
  // edited would stay as it was without a word.
  void KeepOwnAbbrev(dbase::Table& row);
  bool DeleteNamelessRow();

  TDataMod& data_;
  ::EntityTable kind_;
  bool namelessKept_ = false;
};

// Depart.dbf gains `department` when it is not empty and not there yet.
void RegisterDepartment(TDataMod& data, const std::string& department);

}  // namespace planning
