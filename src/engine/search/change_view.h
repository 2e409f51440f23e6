// The change window: shows the user what a change of the timetable would do
// before it is applied, and asks whether to apply it. ShowChangeView opens
// it in one of two modes and answers as its callers expect:
//
// - Reasons (mode 1), after a placement diagnosis of a manual edit: the
//   reason lines, the moves of the working slot (200) of Combinations, the
//   current valuation; "&Poner" answers 200, "&No poner" (or closing the
//   window) 2, "Poner desplazadas (&Generar)" 6, after which the caller
//   places the listed DisplacedSessions with a "PonerDesplazadas" run.
// - Proposals (mode 2), from advanced generation with "Mostrar Cambios" on
//   (the run host's ChooseProposal): the combinations found, cheapest first,
//   to page through; "&Poner" answers minus the index of the combination
//   shown (0 for the first), "&No poner" 2, "&Alto" 3.
//
// The window itself is a ChangeView; the application installs its Qt one,
// tests and headless runs use a scripted one. The window draws only what
// the content it is given and the helpers below say; it changes nothing in
// the model. Texts are Windows-1252.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/model/model_records.h"
#include "engine/model/timetable_model.h"

struct PlacementDiagnosis;

enum class ChangeViewMode : int32_t { Reasons = 1, Proposals = 2 };

// The modal results of the window's buttons.
inline constexpr int ChangeViewPlace = 1;           // "&Poner" (BPoner)
inline constexpr int ChangeViewDoNotPlace = 2;      // "&No poner" (BNoPoner), or the window closed
inline constexpr int ChangeViewHalt = 3;            // "&Alto" (BAlto)
inline constexpr int ChangeViewPlaceDisplaced = 6;  // "Poner desplazadas (&Generar)" (BPonerDesplazadas)

// What the window shows.
struct ChangeViewContent {
  ChangeViewMode Mode = ChangeViewMode::Reasons;
  // Mode 1: the reasons, one line each (ListBox).
  std::vector<std::string> ReasonLines;
  bool PlacementImpossible = false;
  // The combinations to show: slots FirstCombination ..
  // FirstCombination + CombinationCount - 1 of Combinations (the working
  // slot alone in mode 1, the proposals in mode 2); the window opens on
  // FirstCombination. CostStatistics (slot 201) is the current state.
  int FirstCombination = 0;
  int CombinationCount = 0;
  // Which buttons the window offers ("&No poner" always, and "Salvar
  // &estado actual").
  bool OfferPlace = false;           // "&Poner"
  bool OfferPlaceDisplaced = false;  // "Poner desplazadas (&Generar)": mode 1, more than 2 moves, possible
  bool OfferHalt = false;            // "&Alto": mode 2
  bool OfferNavigation = false;      // "&Primera", "&Anterior", "&Siguiente", "&Última", the counts: mode 2
};

// What the user pressed, and on which combination.
struct ChangeViewAnswer {
  int Button = ChangeViewDoNotPlace;
  int ShownCombination = 0;
};

class ChangeView {
 public:
  virtual ~ChangeView() = default;
  // Shows the content modally (maximised; in mode 2 announced with the
  // "eureka" sound) and answers the button pressed.
  virtual ChangeViewAnswer Show(const ChangeViewContent& content) = 0;
};

// The window in use. Until one is installed a scripted one answers.
ChangeView& CurrentChangeView();

// Installs `view` (not owned); nullptr goes back to the built-in one.
void SetChangeView(ChangeView* view);

// The combination the window shows; 200 (the working slot) in mode 1.
extern int32_t CurrentCombinationIndex;

// Opens the window in the mode and answers as the callers expect: "&Poner"
// gives 200 in mode 1 (CurrentCombinationIndex) and minus the combination
// shown in mode 2; any other button its modal result (2, 3 or 6). A button
// the window did not offer counts as "&No poner". Mode 1 shows the
// diagnosis' reasons and runs CollectDisplacedSessions first. Shows the
// working status text while it is open; the cursor stays an arrow, since
// the user has to choose.
int ShowChangeView(ChangeViewMode mode, const PlacementDiagnosis* diagnosis = nullptr);

// A change window without a screen: records what it was shown and answers
// from a queue. Without a queued answer it presses "&Poner" on the
// combination it opens on when that is offered, else "&No poner". A queued
// answer may page to another combination first (ShownCombination).
class ScriptedChangeView : public ChangeView {
 public:
  struct Shown {
    ChangeViewContent Content;
    // The TotalValue of every combination shown, in order.
    std::vector<float> Values;
  };

  ChangeViewAnswer Show(const ChangeViewContent& content) override;

  void QueueAnswer(ChangeViewAnswer answer) { answers_.push_back(answer); }
  // Queues a button pressed on the combination the window opens on.
  void QueueButton(int button) { answers_.push_back({button, OpenedOn}); }
  const std::vector<Shown>& ShownContents() const { return shown_; }
  void Clear();

 private:
  static constexpr int OpenedOn = -1000;
  std::deque<ChangeViewAnswer> answers_;
  std::vector<Shown> shown_;
};

// --- What the window draws ------------------------------------------------------------
//
// Pure helpers over the model and one combination slot (0..199 a proposal,
// 200 the working slot). A move of a slot names a session of the ring it
// moves, its new anchor cell (-1: taken out) and its old one (-1: was not
// placed); the moves end at the slot's MoveCount, at 200 or at a session of
// -1; a FreeTextRemovalMove is passed over.

// Fills DisplacedSessions (-1 after the last) with the sessions of the
// working slot's moves that take a ring out and that no later move names
// again; then CurrentCombinationIndex becomes 200.
void CollectDisplacedSessions();

// The session a combination puts at the cell of the entity's timetable:
// the session of the first move that brings a member belonging to the
// entity there; -2 when a move takes one away and none brings one; -1 when
// no move touches the cell. A member belongs to a teacher by its Teacher or
// ChosenTeacher, to a group by its Group, to a room by its Room or
// ChosenRoom.
int FindCombinationSessionAt(int slot, EntityTable table, int entity, int cell);

// The colour of a cell of a mini timetable: CellVacated where a move takes
// a member of the entity away, CellFilled where one brings it, both
// (yellow), one (lime, aqua) or none.
inline constexpr int CellVacated = 1;
inline constexpr int CellFilled = 2;
int CombinationCellMarks(int slot, EntityTable table, int entity, int cell);

// The teachers, groups and rooms the combination concerns (each in index
// order, once): the effective ones of every member of every moved ring.
struct CombinationEntities {
  std::vector<int32_t> Teachers;
  std::vector<int32_t> Groups;
  std::vector<int32_t> Rooms;
};
CombinationEntities CollectCombinationEntities(int slot);

// One half-hour part of a cell of a mini timetable, as it would be after
// the combination.
struct MiniTimetablePart {
  int Cell = -1;
  int Session = -1;  // -1 when the part holds none
  int Marks = 0;     // CellVacated, CellFilled
  char Code = '.';   // the entity's availability code at the cell
  std::string Text;  // the subject's abbreviation, or the first line of a free text
};
// One cell (day, hour) of an entity's mini timetable: one part in
// whole-hour mode, two (upper and lower half) in half-hour mode, with a line
// across at the split when the lower part shows a session.
struct MiniTimetableCell {
  std::vector<MiniTimetablePart> Parts;
  bool SplitLine = false;
};
MiniTimetableCell MiniTimetableCellAt(int slot, EntityTable table, int entity, int day, int hour);

// The changes grid (StringGridCambios): its ten headers ("Nº", "Asig",
// "Grup", "Prof", "Aula", "Ses", "Tip", "Conex", "Origen", "Destino") and
// one row per member of each moved ring (real, head of its block): number,
// subject, group, teacher, room, length in hours, type, connection, old and
// new cell.
inline constexpr int ChangeGridColumns = 10;
using ChangeGridRow = std::array<std::string, ChangeGridColumns>;
ChangeGridRow ChangeGridHeaders();
std::vector<ChangeGridRow> CombinationChangeRows(int slot);

// The seven valuation figures of a combination (or of CostStatistics), as
// the labels show them: teachers' gaps, gaps per teacher, prohibited cells,
// unwanted cells, alternation failures, weighting failures, total value.
inline constexpr int ValuationFigures = 7;
std::array<std::string, ValuationFigures> ValuationTexts(const CombinationRecord& combination);

// The navigation buttons of mode 2: the combination they show, within
// 0 .. count - 1.
enum class CombinationStep { First, Previous, Next, Last };
int StepCombination(int current, int count, CombinationStep step);
