// Splitting a multiple session into single units ("Disgregar"): the units of
// a block, or of every block of a connection, become rings of their own that
// keep their cells, so that each can later be moved alone. The session
// panel and the session editor split on the user's command; the week
// structure splits a block that an inserted hour would cut.
#pragma once

// Splits the session's block into single units. Without a connection every
// member of the session's ring becomes a ring of one. In a normal connection
// every session of that connection is split: the members of each layout
// column (the units taught together) form one ring, linked in index order,
// and the layout cells of the real members say single unit. Every split unit
// gets BlockPosition 0, BlockCount 1, BlockLink NoEntry, ConnectionOffset 0
// and SplitPart 1; PlacedCell, flags and the occupancy grids stay as they
// are. Sets DataModified.
//
// 1 when split; 0, with nothing changed, for an index outside the table, a
// placeholder, a session of a flexible connection (or of a connection that
// has one in it: its units are laid out with other lines) or a connection
// member without a layout column.
[[nodiscard]] int DisaggregateSession(int session);

// Whether DisaggregateSession would split the session: a real session of no
// flexible connection whose normal connection, when it has one, has no
// member in a flexible connection and a layout column for every member.
// The windows offer the split only then.
[[nodiscard]] bool CanDisaggregate(int session);
