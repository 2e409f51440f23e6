// The summary of the timetable a solution window shows: the hours of the
// teacher, group or room placed and still to place, those reassigned away
// from it and, for a teacher, the gaps and the time at school. The session
// information panel shows it after every edit, selection and run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/model/timetable_model.h"

inline constexpr int SolutionSlotCount = 10;

// One solution window as the summary sees it.
struct SummarySlot {
  bool Open = false;    // the slot holds a window (SolutionSlotOpen)
  bool Active = false;  // the window is the active one
  // GridMode of the timetable page shown (1..6); 0 on any other page.
  int Page = 0;
  EntityTable Entities = EntityTable::Teachers;  // the window's entity table
  int32_t CurrentEntity = 0;
};

struct SummaryText {
  int Slot;          // the window that shows it: repaint its grid
  std::string Text;  // Windows-1252, lines ended by "\n"
};

// The window the summary follows: slot 0 while it is open, replaced by any
// open window of slots 1 to 9 that is active (the last such); -1 when none.
// A closed slot is never taken, slot 0 included.
int ChooseSummarySlot(std::span<const SummarySlot> slots);

// The summary of the chosen window's timetable: none when no window is
// chosen, its page is no timetable page or shows another kind than its
// entity table, the kind has no records, or its entity is no record in use.
std::optional<SummaryText> MostrarResumen(std::span<const SummarySlot> slots);

// The text for one page (GridMode 1..6) and entity; none as above.
std::optional<std::string> SummaryTextOf(int page, EntityTable entities, int entity);
