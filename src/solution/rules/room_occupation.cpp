/*
 * Works out which rooms have a free layer over every cell a session's block still covers, and
 * writes every room into the stocup table marked by that result. FillRoomOccupation takes the
 * session's placed cell and RemainingBlockCells as the window, and ListFreeRooms checks each
 * room's occupancy layers across it. The table is then closed, emptied, given the OCUP index and
 * reopened before any row is appended. Quiet keeps the data module's hooks and the table's
 * controls silent for the whole append and restores them on every way out.
 */
#include "solution/rules/room_occupation.h"

#include <algorithm>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "storage/data_module.h"

std::vector<int32_t> ListFreeRooms(int32_t session, int start, int span) {
  TimetableModel& model = Model();
  // An out-of-range session gives no record, and then no room is checked, so every room is listed.
  const SessionRecord* s = session >= 0 && session <= LastReadableSession() ? &model.Sessions[session] : nullptr;
  // Bounded by both the count and the vector's size, so indexing Rooms cannot run past either.
  const int rooms = std::min<int>(model.RoomCount, static_cast<int>(model.Rooms.size()));
  LookupCountRef = &model.RoomCount;
  std::vector<int32_t> free;
  for (int r = 0; r < rooms; ++r) {
    if (model.Rooms[r].ID == NoEntry) continue;
    // The room is taken under the index its abbreviation finds, not under r; a lookup outside 0 to
    // rooms - 1 drops it.
    const int32_t room = FindEntityByAbbrev(EntityTable::Rooms, FieldText(model.Rooms[r].ABREV), -1);
    if (room < 0 || room >= rooms) continue;
    if (s && start >= 0) {
      const int layers = RoomCapacityOverRun(model.Rooms[room].CUAD, start, s->Length);
      const int32_t* occupancy = model.Occupancy(EntityTable::Rooms, room);
      bool busy = false;
      for (int cell = start; cell < start + span && !busy; ++cell) {
        bool layerFree = false;
        // The occupancy is laid out layer by layer, GridCells cells each: layer 1 of cell 5 is
        // occupancy[GridCells + 5]. A cell at or past GridCells, or a layer count of 0 or less,
        // finds no free layer, so the room counts as busy.
        for (int layer = 0; layer < std::min(layers, RoomLayerCount) && !layerFree && cell < GridCells; ++layer) {
          layerFree = occupancy[layer * GridCells + cell] == FreeCell;
        }
        busy = !layerFree;
      }
      if (busy) continue;
    }
    free.push_back(room);
  }
  return free;
}

// Example: BlockCount 3, BlockPosition 1 and 2 cells per unit give 4 cells; an unknown session
// gives 0.
int RemainingBlockCells(int32_t session) {
  const SessionRecord* s = Model().GetSession(session);
  return s ? (s->BlockCount - s->BlockPosition) * TimeUnitCells() : 0;
}

void FillRoomOccupation(TDataMod& data, int32_t session) {
  TimetableModel& model = Model();
  const SessionRecord* s = Model().GetSession(session);
  const std::vector<int32_t> free =
      ListFreeRooms(session, s ? s->PlacedCell : NotPlaced, RemainingBlockCells(session));
  dbase::Table& table = data.TablaSTOcup;
  table.Close();
  data.VaciarTabla(table);
  table.SetIndexName("OCUP");
  table.Open();
  // The rows are the program's own, not the user's: no hook and no control
  // hears them one by one, whatever a failing row throws.
  class Quiet {
   public:
    // Saves SuppressHooks before setting it to 1; the destructor puts that value back and
    // re-enables the controls, even when a row throws.
    Quiet(TDataMod& data, dbase::Table& table) : data_(data), table_(table), hooks_(data.SuppressHooks) {
      data_.SuppressHooks = 1;
      table_.DisableControls();
    }
    ~Quiet() {
      data_.SuppressHooks = hooks_;
      table_.EnableControls();
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

   private:
    TDataMod& data_;
    dbase::Table& table_;
    int32_t hooks_;
  };
  const Quiet quiet(data, table);
  int n = 1;
  const int rooms = std::min<int>(model.RoomCount, static_cast<int>(model.Rooms.size()));
  for (int r = 0; r < rooms; ++r) {
    const EntityRecord& room = model.Rooms[r];
    // Rooms whose ID is outside the table's capacity get no row, and N counts only the rows
    // written.
    if (room.ID < 0 || room.ID >= TimetableModel::Capacity(EntityTable::Rooms)) continue;
    table.Append();
    table.SetNumber("N", n++);
    table.SetNumber("ID", room.ID);
    // "X" when r is not among the indices ListFreeRooms returned.
    table.SetText("OCUP", std::find(free.begin(), free.end(), r) == free.end() ? "X" : "");
    table.SetText("ABREV", FieldText(room.ABREV));
    table.SetText("NOMBRE", FieldText(room.NOMBRE));
    table.Post();
  }
  // Under the OCUP order the empty marks sort before "X", so the first row is a free room whenever
  // there is one.
  table.First();
}
