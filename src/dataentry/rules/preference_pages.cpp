// The preference editor fed from the data window's pages.
#include <array>

#include "dataentry/rules/data_window_cycle.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "storage/data_module.h"

namespace {

// The room fields of a line, with AULA0 first. CargarPrefLinea shows the room of whichever of
// these is selected.
const std::array<const char*, 5> kRoomFields = {"AULA0", "AULA1", "AULA2", "AULA3", "AULA4"};

}  // namespace

DataWindowCycle::PreferenceFeed DataWindowCycle::CargarPref(PreferenceSlots& slots) {
  PreferenceFeed feed;
  // On the departments page the feed is default and the slots keep what they held. Every other
  // page starts from empty slots with the editor Kept.
  if (EntityTable == &data_.TablaDepart) return feed;
  slots = PreferenceSlots{};
  feed.EditorState = PreferenceFeed::Editor::Kept;
  if (page_ == DataPage::TabAsig) {
    if (!ActiveDataSet) return feed;
    feed.LineCommands = Model().Parameters.LockEntityNames != 0;
    CargarPrefLinea(slots);
    return feed;
  }
  if (page_ == DataPage::TabPGA) {
    // The line of the cell the panel shows, with its group, teacher and
    // first room.
    const int32_t line = Pga.GetPgaCellLine(Pga.PgaRememberedCell.Row, Pga.PgaRememberedCell.Column);
    // If the remembered cell has no real line, or no line has that ID, the editor stays Kept and
    // the slots stay empty.
    if (!IsRealLine(line) || !FillLineSlot(line, slots)) return feed;
    const SubjectLineRecord& record = Model().SubjectLines[static_cast<std::size_t>(line)];
    FillEntitySlot(::EntityTable::Groups, FieldText(record.GRUP), slots.Group);
    FillEntitySlot(::EntityTable::Teachers, FieldText(record.PROF), slots.Teacher);
    FillEntitySlot(::EntityTable::Rooms, FieldText(record.AULA[0]), slots.Room);
    return feed;
  }
  ::EntityTable kind;
  switch (page_) {
    case DataPage::TabProfes: kind = ::EntityTable::Teachers; break;
    case DataPage::TabGrupos: kind = ::EntityTable::Groups; break;
    case DataPage::TabAulas: kind = ::EntityTable::Rooms; break;
    default: return feed;
  }
  // A missing data set or an empty table also leaves the editor Kept.
  if (!ActiveDataSet || !EntityTable || !EntityTable->Active() || EntityTable->IsEmpty()) return feed;
  const std::string abbrev = EntityTable->GetText("ABREV");
  // The undetermined teacher or room has no preferences of its own.
  if (kind != ::EntityTable::Groups && abbrev == "*") {
    feed.EditorState = PreferenceFeed::Editor::Hidden;
    return feed;
  }
  feed.EditorState = PreferenceFeed::Editor::Shown;
  // A blank ID passes NoEntry, so the slot is found by abbreviation alone.
  const int32_t row = EntityTable->IsBlank("ID") ? NoEntry : static_cast<int32_t>(EntityTable->GetInteger("ID"));
  // The line panel is added only when the entity panel was filled and the line grid has focus.
  if (FillEntitySlot(kind, abbrev, slots.Of(kind), row) && LineGridFocused != 0) CargarPrefLinea(slots);
  return feed;
}

void DataWindowCycle::CargarPrefLinea(PreferenceSlots& slots) {
  dbase::Table* lines = ActiveDataSet;
  if (!lines || !lines->Active() || lines->IsEmpty()) return;
  // A row whose ID matches no line fills no panel at all.
  if (!FillLineSlot(static_cast<int32_t>(lines->GetInteger("ID")), slots)) return;
  FillEntitySlot(::EntityTable::Groups, lines->GetText("GRUP"), slots.Group);
  FillEntitySlot(::EntityTable::Teachers, lines->GetText("PROF"), slots.Teacher);
  std::string room = kRoomFields[0];
  // With alternative rooms, a selected column among AULA0 to AULA4 picks that field, for example
  // AULA2. Any other selection keeps AULA0.
  if (Model().Parameters.UseAlternativeRooms != 0) {
    const std::string selected = SelectedField();
    for (const char* field : kRoomFields) {
      if (selected == field) room = field;
    }
  }
  FillEntitySlot(::EntityTable::Rooms, lines->GetText(room), slots.Room);
}
