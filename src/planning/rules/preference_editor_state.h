// The preference editor without its widgets: the week grids and texts of
// the subject line, teacher, group and room the data window feeds
// (PreferenceSlots), what each grid shows, what a key typed into a cell
// stores, the text committed, the counts of the labels, the editor's own
// clipboard and the hand-over to and from the wizard. Every edit goes
// straight into the model's records (CUAD and PREF); the data window's
// tables take them from there when it reloads them. A change of a record
// sets UnsavedEdits, so that closing asks to save it.
//
// Grid positions are counted from 0: row r is hour r, column c is day
// c / 2 and half c % 2. Without half hours only the first half of each day
// is shown and a stored cell fills both halves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dataentry/rules/preference_feed.h"
#include "engine/model/model_records.h"

namespace planning {

// The four panels, by the letter the data window feeds as the mode.
enum class PrefPanel : char { Line = 's', Teacher = 'p', Group = 'g', Room = 'a' };
inline constexpr std::array<PrefPanel, 4> AllPrefPanels = {PrefPanel::Line, PrefPanel::Teacher, PrefPanel::Group,
                                                          PrefPanel::Room};
// 0 line, 1 teacher, 2 group, 3 room.
int PanelNumber(PrefPanel panel);

// The codes a panel's cells take: rooms also the capacities 1 to 9.
std::string_view PanelCodes(PrefPanel panel);

// The colours (colour values) a cell of that code is painted in; cells
// outside the week are painted as an unknown code.
struct PrefCellColours {
  int32_t Background;
  int32_t Text;
};
PrefCellColours PrefCellColoursOf(char code);

// The legend: one box per code in this order; its first LegendLetterWidth
// pixels hold the letter codes, all LegendFullWidth the capacities too.
inline constexpr std::string_view LegendCodes = ".pxzado123456789";
inline constexpr int LegendLetterWidth = 82;
inline constexpr int LegendFullWidth = 186;

// What the name and count labels show (Windows-1252), by PanelNumber, and
// how much of the legend is shown.
struct PrefCounts {
  std::array<std::string, 4> Names;
  std::array<std::string, 4> Counts;
  int LegendWidth = 0;
};

// "Tot:%3.1f Real:%3.1f Disp:%3.1f " with the looked-up words and the
// half-hour counts shown in hours.
std::string CountLine(int total, int real, int usable);

class PrefEditorState {
 public:
  // The week's shape is taken now and kept: a new shape needs a new editor.
  explicit PrefEditorState(PreferenceSlots& fed);

  int Days() const { return days_; }
  int Hours() const { return hours_; }
  bool HalfHours() const { return halfHours_; }
  // Grid columns in use (2 x Days) and whether one is shown.
  int Columns() const { return 2 * days_; }
  bool ColumnShown(int column) const;
  // The cell index of a grid position.
  int IndiceCeldaPref(int row, int column) const;

  // --- Loading and showing.
  // Rebuilds what the four grids show from the fed state.
  void LoadGrids();
  // 1 when the last load showed at least one panel.
  int GridsLoaded() const { return gridsLoaded_; }
  // Whether the panel has something to show: an abbreviation, for a
  // teacher or room not the undetermined "*".
  bool Shown(PrefPanel panel) const;
  // The code a grid cell shows.
  char Cell(PrefPanel panel, int row, int column) const;
  // The panel's text as the model holds it, its abbreviation.
  const std::string& Text(PrefPanel panel) const;
  const std::string& Abbrev(PrefPanel panel) const;
  // The name and count labels.
  PrefCounts Recuento() const;

  // --- Focus.
  std::optional<PrefPanel> Active() const;
  void Activate(PrefPanel panel);

  // --- Typing into a cell.
  struct Typed {
    bool Stored = false;  // a code was written into the cell
    bool MoveOn = false;  // the cursor moves to the next cell
  };
  // A key typed on the cell: a blank steps the cell's code on through the
  // panel's codes (on the line panel from what was typed there since the
  // load), P X Z A D O are taken in lower case, Enter moves on, and any
  // other key stores '.'.
  Typed TypeKey(PrefPanel panel, int row, int column, char key);
  // Stores a code into the cell and from there into the record; false,
  // and nothing changed, when the code is not one of the panel's. A cell
  // the panel's text fixes keeps the text's code.
  bool StoreCell(PrefPanel panel, int row, int column, char code);
  // Where the cursor goes after a typed code: the next shown column, then
  // the first of the next row; none past the last row.
  std::optional<std::pair<int, int>> NextCell(int row, int column) const;

  // --- Texts.
  // The active panel's text as typed, committed: for a teacher, group or
  // room "Alt" items dropped (rooms also their capacity items), read and
  // written again in display form, stored into the record, the grids
  // reloaded. Nothing without an active panel.
  void CommitText(std::string_view typed);

  // --- The editor's clipboard: one grid and its text.
  bool ClipboardFull() const { return clipboardFull_; }
  // "Pegar en" is offered: something copied, and a teacher, group or room
  // panel active.
  bool PasteOntoOffered() const;
  void Copy();
  void Cut();
  void Paste();
  // Writes the clipboard into every teacher, group or room (the active
  // panel's kind) named; names that are patterns, or find no record
  // exactly, are passed over. The number of records written.
  int PasteOnto(const std::vector<std::string>& abbrevs);
  const std::string& ClipText() const { return clipText_; }

  // --- The wizard.
  // What the wizard starts from: the active panel's text, or nothing.
  std::string WizardSample() const;
  // The wizard's OK: its sample (at most 99 characters) becomes the active
  // panel's text and is committed; dropped without an active panel.
  void TakeWizardSample(std::string_view sample);

 private:
  struct Grids {
    std::string Shown;
    std::string Code;
  };
  PreferenceSlot& Slot(PrefPanel panel);
  const PreferenceSlot& Slot(PrefPanel panel) const;
  Grids& GridsOf(PrefPanel panel) { return grids_[static_cast<std::size_t>(PanelNumber(panel))]; }
  const Grids& GridsOf(PrefPanel panel) const { return grids_[static_cast<std::size_t>(PanelNumber(panel))]; }
  SubjectLineRecord* CurrentLine() const;
  // The record of the teacher, group or room panel found exactly by its
  // abbreviation; none otherwise.
  EntityRecord* Record(PrefPanel panel) const;
  // The line grid shows its mask again.
  void RefreshLine();
  // The normalised text into the panel's record; the own grid's week into
  // its CUAD. True when the record changed.
  bool StoreText(PrefPanel panel);
  bool StoreGrid(PrefPanel panel);
  // The clipboard's grid and text made the panel's own, committed.
  void Replace(PrefPanel panel, const std::string& grid, std::string_view text);

  PreferenceSlots& fed_;
  int days_;
  int hours_;
  bool halfHours_;
  std::array<Grids, 4> grids_;
  std::string lineTyped_;
  int gridsLoaded_ = 0;
  bool clipboardFull_ = false;
  std::string clipGrid_;
  std::string clipText_;
};

// Whether a preference text, as the model keeps it, says what its code
// will hold: every day it names is a day, every hour within the day, and
// no more items than a code holds; a text `taken` (committed, not being
// typed) also every hour of its ranges given. Else false after the message
// that says what is wrong.
[[nodiscard]] bool TakePreferenceItems(std::string_view text, bool taken = false);

// True while the message of a refused preference text is shown: the focus
// it takes does not leave the text.
bool PreferenceRefusalShown();

}  // namespace planning
