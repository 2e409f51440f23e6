// Which rooms are free for the rest of a session's block, as the session
// panel lists them in its room reassignment box: the free rooms first, the
// busy ones marked "X" (stocup.dbf on its index OCUP).
#pragma once

#include <cstdint>
#include <vector>

class TDataMod;

// The rooms in use (0 to RoomCount - 1, each under the ID its abbreviation
// finds) in which every cell from `start` to start + span - 1 has a free
// layer within the room's capacity for the session's length. A session
// without a cell (start below 0) has nothing to be busy with: every room is
// listed. The list holds as many rooms as the table does.
std::vector<int32_t> ListFreeRooms(int32_t session, int start, int span);

// The cells the rest of a placed session's block covers from its own unit:
// (BlockCount - BlockPosition) time units.
int RemainingBlockCells(int32_t session);

// Fills stocup.dbf from the model for the session: closed, emptied, ordered
// by OCUP and opened again; then one row per room in use (N from 1, ID,
// OCUP "X" when the room is not free for the rest of the session's block,
// ABREV, NOMBRE), appended with the record hooks held and the table's
// controls disabled, and the cursor on its first row, a free room.
void FillRoomOccupation(TDataMod& data, int32_t session);
