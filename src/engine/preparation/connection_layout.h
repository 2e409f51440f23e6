// Connection layouts: the lines of one connection number laid out as a
// matrix of member rows by time units of the week, with a summary row of
// block numbers. A normal connection has one row per member line; a
// flexible connection one row per level (NIVELCON), its members side by side.
// The session builder turns the columns into rings; the connection panel
// shows and rearranges them; the data-set file stores them.
#pragma once

#include <cstdint>
#include <span>

#include "engine/model/model_records.h"

// The levels (NIVELCON) a flexible connection lays out, 0 to 20: one layout
// row for each level that has lines.
inline constexpr int HighestConnectionLevel = 20;
inline constexpr int MaxFlexibleRows = HighestConnectionLevel + 1;

// The connection whose layout the next key resolution builds afresh instead
// of keeping its stored or hand-made arrangement; NoEntry when none. The
// connection panel and the line editors set it around their resolutions.
extern int32_t FreshLayoutConnection;

// The running link number of multi-unit blocks: -1 at the start of every
// LayoutConnection, one up for each new block; the session builder goes on
// counting from the value the last layout left.
extern int32_t BlockLinkCounter;

// What LayoutConnection did. Nothing to lay out is no failure: most
// connection numbers have no members.
enum class LayoutResult {
  Built,        // the layout stands (built afresh or the previous one kept)
  Empty,        // no members, or a flexible connection without a level 1..20
  OutOfMemory,  // reported through ShowLowMemory; the connection has no layout
};

// Builds the layout of one connection number from its member list and the
// lines' derived session lengths (both made by ResolveKeys). A previous
// arrangement left in ConnectionBackup is kept when the connection is not
// FreshLayoutConnection, the new layout has its size, it has no teacher or
// room clash and every row holds the same cells.
[[nodiscard]] LayoutResult LayoutConnection(int connection);

// Computes ConnectionOffset of every cell and the block numbers of the
// summary row: columns that a block or a gap joins form one group, numbered
// 1, 2, ... from the left.
void NumberConnectionBlocks(int connection);

// The byte a block number is stored in (the summary row's Length, where 255
// means none): numbers past 254 start again at 1, which keeps neighbouring
// column groups apart.
uint8_t BlockNumberByte(int number);

// Empties a layout cell.
void InitConnectionCell(ConnectionCell& cell);

// 1 when the line would share a teacher or a room with a line already in
// that column of the connection's layout, else 0. Lines of one normal
// connection are taught together and are compared through the members of
// that connection.
int ConnectionColumnConflict(int connection, int line, int column);

// Entries of the connection's member list before its -1, at most 100; 0
// when the connection has no list.
float ConnectionMemberCount(int connection);

// The member lines of a connection, in the order of its list (empty when the
// list is not built).
std::span<const int32_t> ConnectionMembers(int connection);

// The normal connection number (NCON) of a line when it names one of
// 0..999; NoEntry otherwise.
int32_t NormalConnectionOf(const SubjectLineRecord& line);
// The same for the flexible connection (NCONFLEX).
int32_t FlexibleConnectionOf(const SubjectLineRecord& line);

// The entries of a derived session-length list (SessionLengths or
// ConnectedLengths) before its terminator.
std::span<const uint8_t> LengthEntries(const uint8_t (&lengths)[15]);
