// What may be typed into the subject-line grids, and the quick filter of the
// subject-lines page. Texts are Windows-1252.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase_filter.h"
#include "storage/data_entry_workspace.h"

// The session pattern a line takes when only its weekly hours are typed:
// up to 14 hours, sessions of one hour (a half hour joins the last one as
// "1½"); from 14½ to 28 hours, sessions of two hours and the rest as
// "½", "1" or "1½"; nothing for no hours or for more than 28.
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
