/*
 * Maps each GridMode number to the cell layout, entity table and single-or-all flag its view uses.
 * Numbers outside 1..6 give no view.
 */
#include "solution/rules/grid_modes.h"

std::optional<GridModeView> ViewOfGridMode(int gridMode) {
  switch (gridMode) {
    case SingleTeacherMode: return GridModeView{SingleTeacherLayout, EntityTable::Teachers, false};
    case SingleGroupMode: return GridModeView{SingleGroupLayout, EntityTable::Groups, false};
    case SingleRoomMode: return GridModeView{SingleRoomLayout, EntityTable::Rooms, false};
    case AllTeachersMode: return GridModeView{AllTeachersLayout, EntityTable::Teachers, true};
    case AllGroupsMode: return GridModeView{AllGroupsLayout, EntityTable::Groups, true};
    case AllRoomsMode: return GridModeView{AllRoomsLayout, EntityTable::Rooms, true};
    default: return std::nullopt;
  }
}
