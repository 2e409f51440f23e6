/*
 * Writes a cell's free text into the model after checking the teacher, group and room named for
 * it, and keeps the list of offered cell texts in a dbase table. StoreFreeText resolves every
 * non-empty abbreviation first and returns before any change on an unknown one. Only after that
 * does it record, empty and refill the record inside one PlacementTransaction.
 */
#include "solution/rules/free_text_entry.h"

#include <algorithm>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/search/placement_transaction.h"
#include "platform/dbase_table.h"
#include "platform/user_interface.h"

namespace {

const MessageKey SProfDesc("SProfDesc", "Profesor desconocido.");
const MessageKey SGrupDesc("SGrupDesc", "Grupo desconocido");
const MessageKey SAulaDesc("SAulaDesc", "Aula desconocida.");

// The lines hold 25 characters.
constexpr std::size_t kLineLength = 25;

// Cuts the text to 10 characters before trimming spaces and tabs at both ends, so only what falls
// within the first 10 characters can survive.
std::string Trimmed(std::string_view text) {
  text = text.substr(0, 10);
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

bool StoreFreeText(int32_t record, int cell, const FreeTextEntry& entry) {
  TimetableModel& model = Model();
  FreeTextRecord* text = model.GetFreeText(record);
  if (!text) return false;
  struct Named {
    std::string abbrev;
    EntityTable table;
    const MessageKey& refusal;
    int32_t id = NoEntry;
  };
  Named named[] = {{Trimmed(entry.Teacher), EntityTable::Teachers, SProfDesc},
                   {Trimmed(entry.Group), EntityTable::Groups, SGrupDesc},
                   {Trimmed(entry.Room), EntityTable::Rooms, SAulaDesc}};
  bool anyone = false;
  for (Named& n : named) {
    if (n.abbrev.empty()) continue;
    LookupCountRef = &model.Count(n.table);
    n.id = FindEntityByAbbrev(n.table, n.abbrev, -1);
    // Any result at or above ToBeChosen is refused as unknown. The first unknown entity stops the
    // store before the record is touched.
    if (n.id >= ToBeChosen) {
      platform::UI().ShowMessage(AttentionTitle, MessageText(n.refusal), platform::MessageIcon::Stop,
                                 platform::MessageButtons::Ok);
      return false;
    }
    anyone = true;
  }

  PlacementTransaction store;
  RecordBytes(*text);
  // The record is emptied in every case. It is refilled below only when at least one entity was
  // named.
  EmptyFreeText(*text);
  if (anyone) {
    text->Cell = static_cast<int16_t>(cell);
    for (std::size_t k = 0; k < entry.Lines.size(); ++k) {
      const std::string& line = entry.Lines[k];
      // Longer lines are cut to 25 characters. A shorter line leaves the rest of its slot as
      // EmptyFreeText left it.
      std::copy_n(line.begin(), std::min(line.size(), kLineLength), text->TextLines[k]);
    }
    // An entity left blank keeps NoEntry from the Named default.
    text->TeacherId = named[0].id;
    text->GroupId = named[1].id;
    text->RoomId = named[2].id;
  }
  model.DataModified = true;
  store.Commit();
  return true;
}

void AddCellText(dbase::Table& texts, std::string_view text) {
  text = text.substr(0, kLineLength);
  if (text.empty() || !texts.Active()) return;
  // The key lookup below needs the table on its TEXTO index, so the index is switched only when it
  // differs.
  if (texts.IndexName() != "TEXTO") texts.SetIndexName("TEXTO");
  // A text already in the list is not added again.
  if (texts.FindKey(dbase::Key(text))) return;
  texts.Append();
  texts.SetText("TEXTO", text);
  texts.Post();
}
