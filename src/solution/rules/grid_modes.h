// The six timetable views of a solution window, numbered as GridMode: one
// teacher, one group, one room, all teachers, all groups, all rooms; the
// layout of CellLayouts each one draws with and the entity table it shows.
#pragma once

#include <optional>

#include "engine/model/timetable_model.h"
#include "storage/cell_layout.h"

inline constexpr int SingleTeacherMode = 1;
inline constexpr int SingleGroupMode = 2;
inline constexpr int SingleRoomMode = 3;
inline constexpr int AllTeachersMode = 4;
inline constexpr int AllGroupsMode = 5;
inline constexpr int AllRoomsMode = 6;

struct GridModeView {
  int Layout;          // index into CellLayouts (CellLayoutKind)
  EntityTable Table;   // the teachers, groups or rooms shown
  bool AllEntities;    // a row per entity rather than one entity's week
};

// The view of a GridMode; none outside 1..6.
std::optional<GridModeView> ViewOfGridMode(int gridMode);

inline bool IsAllEntitiesMode(int gridMode) { return gridMode >= AllTeachersMode && gridMode <= AllRoomsMode; }
