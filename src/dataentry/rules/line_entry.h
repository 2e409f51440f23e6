// What may be typed into the subject-line grids, and the quick filter of the
// subject-lines page. Texts are Windows-1252.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase_filter.h"
#include "storage/data_entry_workspace.h"

// The character typed into `field` of a line grid as the field takes it:
// the number fields (NALUM, NCON, NCONFLEX) only digits; the hours (NHORAS)
// digits, and the double quote as "½"; the sessions (SESI) also "."; the
// connected sessions (SESICON) also "(" and ")". 0 when the key is dropped;
// any other field takes every key as typed. Characters above 127 are
// dropped in the fields listed, so a "½" comes only from the double quote.
char LineGridKey(std::string_view field, char key);

// The sessions a line of `hours` (its NHORAS text, read as half hours)
// gets when none were typed: one-hour sessions up to 14 hours, a half hour
// joining the last ("1½"); two-hour sessions up to 28 hours, the rest a
// longer last session ("2½") or one more ("1", "1½"). Empty for no hours
// and for more than 28.
std::string SesionesPorDefecto(std::string_view hours);

// Whether connection `number` (1 to 999) is flexible.
using FlexibleConnectionTest = std::function<bool(int number)>;

// The quick filter of the lines: one condition per filled box, all of them
// together. ASIG, PROF, GRUP and AULA0 equal to the text as typed (a box
// with nothing but blanks adds nothing); the connection box, read as a
// whole number from 1 to 999, NCONFLEX (a flexible connection) or NCON equal
// to its text. No condition when nothing is filled. The texts are values
// of the conditions, never parts of an expression.
dbase::Filter QuickLineFilter(const DataEntryWorkspace::LineFilters& texts, const FlexibleConnectionTest& flexible);

// The items of the quick-filter boxes: an empty item, then the values.
struct QuickFilterItems {
  std::vector<std::string> Subjects;
  std::vector<std::string> Groups;
  std::vector<std::string> Teachers;
  std::vector<std::string> Rooms;
  std::vector<std::string> Connections;
};
