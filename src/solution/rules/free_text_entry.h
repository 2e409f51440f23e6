// The free text of a cell as the session panel and the session editor
// write it: five lines of up to 25 characters, and the teacher, group and
// room whose timetables show it. Every line typed joins the list of texts
// the line boxes offer (textocel.dbf), once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dbase {
class Table;
}

// What the text page's boxes hold, Windows-1252: the five lines, and the
// abbreviations of the entities under "Poner estos textos en:".
struct FreeTextEntry {
  std::array<std::string, 5> Lines;
  std::string Teacher;
  std::string Group;
  std::string Room;
};

// Writes the boxes into the free-text record at the cell. The entity texts
// are cut to 10 characters and trimmed; each one given must be the
// abbreviation of an existing teacher, group or room, else "SProfDesc"
// ("SGrupDesc", "SAulaDesc") is shown with a stop icon and nothing is
// stored. With all three empty the record is emptied instead (it belongs
// to no timetable). The lines are cut to 25 characters. Runs as one
// PlacementTransaction and sets DataModified. False after a refusal or for
// a record outside the table.
bool StoreFreeText(int32_t record, int cell, const FreeTextEntry& entry);

// Adds a typed line to the texts offered (the table on its index TEXTO),
// unless it is empty or there already. Texts are cut to 25 characters.
void AddCellText(dbase::Table& texts, std::string_view text);
