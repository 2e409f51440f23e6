// The cross table of the "Pr/Gr/As" page: the subject lines of the model
// laid out with one entity kind on the rows and another on the columns
// (teachers 'P', groups 'G', subject names 'A'), each cell holding at most
// one line of its row and column entities and showing the line's third
// entity. The axes, the cell map and every edit of the model's lines the
// page makes live here; the window only draws and routes the user's hand.
// The cross-table report reads the same axes and map.
//
// Rows and columns count from 1 (row 0 and column 0 are the headings). The
// map is sized from the axes, so any number of entities up to the axes'
// bound fits, and a cell outside the table is never read or written.
#pragma once

#include <functional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/timetable_model.h"

// A cell of the table.
struct PgaCell {
  int Row = 0;
  int Column = 0;
  bool operator==(const PgaCell&) const = default;
};

// A cell's colours, as COLORREF values; PgaCellLook::WindowColour stands for
// the view's own background.
struct PgaCellLook {
  static constexpr int32_t WindowColour = -1;
  int32_t Background = WindowColour;
  int32_t Text = 0;
  bool operator==(const PgaCellLook&) const = default;
};

// The values the panel above the table shows and writes: every field of the
// cell's line but its three entities.
struct PgaPanelValues {
  std::string Subject, Teacher, Group;  // ASIG, PROF, GRUP
  std::string Room, Activity;           // AULA0, ACTIV
  std::string Students, Hours, Sessions, Building, Type;
  std::string Connection, FlexibleConnection, ConnectionLevel, ConnectedSessions;
};

class PgaCrossTable {
 public:
  // An axis holds entities whose ID is below this bound only.
  static constexpr int AxisBound = TeacherCapacity;
  static constexpr char Teachers = 'P';
  static constexpr char Groups = 'G';
  static constexpr char Subjects = 'A';

  explicit PgaCrossTable(TimetableModel& model) : model_(model) {}

  char PgaRowKind = Teachers;
  char PgaColumnKind = Groups;
  // The record IDs along each axis, in the order of their tables.
  std::vector<int32_t> PgaTeacherAxis;
  std::vector<int32_t> PgaGroupAxis;
  std::vector<int32_t> PgaSubjectAxis;
  // The cell the panel and the buttons act on.
  PgaCell PgaRememberedCell{1, 1};
  // Cut and copy keep a line here; it holds one when its ASIG is not empty.
  SubjectLineRecord PgaClipboardLine{};

  // An axis from the IDs of its table's rows in their order: those at or
  // past AxisBound are left out.
  static std::vector<int32_t> AxisFrom(const std::vector<int32_t>& ids);
  const std::vector<int32_t>& AxisOf(char kind) const;
  int RowCount() const { return static_cast<int>(AxisOf(PgaRowKind).size()); }
  int ColumnCount() const { return static_cast<int>(AxisOf(PgaColumnKind).size()); }
  // The kind on neither axis: its entity is what a cell shows.
  char ThirdKind() const;
  // Another kind for the rows (columns); refused, and false, when it is
  // the columns' (rows') kind or no kind at all.
  bool ChooseRowKind(char kind);
  bool ChooseColumnKind(char kind);

  // The map rebuilt for the axes: every line in use in the cell of its
  // entities on the two axes (a line whose entity is on no axis gets none);
  // of lines falling on one cell the highest index stays.
  void FillPgaCellMap();
  // The line of a cell; NoEntry for an empty cell or one outside the table.
  int32_t GetPgaCellLine(int row, int column) const;
  // Nothing for a cell outside the table.
  void SetPgaCellLine(int32_t line, int row, int column);
  bool InTable(int row, int column) const;

  // The abbreviation of the entity at an axis position (from 1), empty
  // outside the axis.
  std::string AxisAbbrev(char kind, int position) const;
  // What the cell shows: the row heading in column 0, the line's third
  // entity in a data cell.
  std::string CellText(int row, int column) const;
  // The cell's colours while `active` is the table's active cell: the
  // active cell's line and every line of its connection white on black;
  // else the connection's or the subject's colours; the remembered cell
  // grey with yellow text while "Otra Asig." has another line to show.
  PgaCellLook CellLook(int row, int column, PgaCell active) const;
  // The lines in use of the cell's two entities.
  int CountCellLines(int row, int column) const;

  // The next line of the cell's two entities after the one it shows, in
  // cyclic order, into the cell (NoEntry when there is none but its own).
  void OtraLineaPGA(int row, int column);
  // The cell emptied; its line stays in the model ("Nueva Asig.").
  void NuevaAsig(int row, int column);

  // The first slot no line uses (ID NoEntry); -1 when every slot is used.
  int32_t FreeLineSlot() const;
  // A new line in an empty cell: a free slot, cleared, with the cell's two
  // entities and `third` as the third; SubjectLineCount grows to cover it.
  // NoEntry when there is no free slot (or the cell is outside).
  int32_t NewLine(int row, int column, std::string_view third);
  // The panel's values of the cell's line (the entities of an empty cell's
  // axes alone).
  PgaPanelValues PanelValues(int row, int column) const;
  // The panel's values written into the cell's line (not its entities),
  // each judged first by its field's rule (storage/field_rules.h), the one
  // place the panel's values are judged whole: a value refused leaves the
  // whole line as it was, after the rule's message naming the field by
  // `title` (by its label in the data window when none), and gives false.
  bool WritePanel(int row, int column, const PgaPanelValues& values,
                  const std::function<std::string(std::string_view field)>& title = {});
  // The cell line's third entity set.
  void SetThirdEntity(int row, int column, std::string_view abbrev);

  // A line dragged from one cell to another: it keeps its slot (so its
  // sessions, preferences and rooms stay its own) and takes the target's
  // two entities; the start cell shows its next line, the target the moved
  // one. A line the target held stays in the model. False when nothing
  // moved (the same cell, a cell outside, an empty start).
  bool MoveLine(PgaCell from, PgaCell to);

  // The clipboard commands on a cell: cut frees the line and shows the
  // cell's next; copy only keeps it; paste makes a copy in a free slot with
  // the cell's entities (false without a line kept, a cell or a free slot);
  // delete frees the line and leaves the cell empty. Cut, copy and delete
  // empty the clipboard first.
  bool CutLine(int row, int column);
  bool CopyLine(int row, int column);
  bool PasteLine(int row, int column);
  bool DeleteLine(int row, int column);
  bool ClipboardHoldsLine() const { return PgaClipboardLine.ASIG[0] != 0; }

 private:
  // The line field of an entity kind (PROF, GRUP, ASIG).
  using EntityField = char[11];
  static EntityField& FieldOf(SubjectLineRecord& line, char kind);
  static std::string_view FieldOf(const SubjectLineRecord& line, char kind);
  // Whether the line's two axis fields are the cell's entities.
  bool LineOfCell(const SubjectLineRecord& line, std::string_view rowAbbrev, std::string_view columnAbbrev) const;
  // The cell's two entities: those of its line, else those of its axes.
  void CellEntities(int row, int column, std::string& rowAbbrev, std::string& columnAbbrev) const;
  std::size_t EntryOf(int row, int column) const;
  void FreeLine(int32_t line);
  int32_t StoreCopy(const SubjectLineRecord& source, int row, int column);

  TimetableModel& model_;
  std::vector<int32_t> map_;
  int mapRows_ = 0;
  int mapColumns_ = 0;
};
