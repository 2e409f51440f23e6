// The small grid that the session panel and the session editor draw under
// a session: its subject line unit by unit, or, for a session of a
// connection, the connection's layout, one row per layout row under a
// summary strip that numbers the column blocks.
//
// The plan says what each cell shows and how large the grid is; the
// widget (solution/connection_grid.h) only paints it. It reads the model
// and writes nothing: the layout's cells are taken with the places and
// blocks the sessions hold now.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/model_records.h"

// The panel's grid is larger, writes the subject's first letters in its
// cells and marks the units that are placed; the editor's is plain.
enum class ConnectionGridForm { Panel, Editor };

// Colour values as the records keep them (0x00BBGGRR).
inline constexpr int32_t GridWhite = 0xFFFFFF;
inline constexpr int32_t GridBlack = 0x000000;
inline constexpr int32_t SummaryGrey = 8421504;  // the summary strip
inline constexpr int32_t PlacedMarkRed = 255;    // the line under a placed unit's white top

struct ConnectionGridCell {
  int32_t Background = GridWhite;
  // Joined to the cell on its right: drawn over the grid line between them,
  // so that a block reads as one bar.
  bool Joined = false;
  // Panel: the first two characters of the subject's abbreviation, in its
  // text colour.
  std::string Letters;
  int32_t LetterColour = GridBlack;
  // Panel: the unit is placed (a white top with a red line under it).
  bool Placed = false;
};

class ConnectionGridPlan {
 public:
  // Sizes in pixels: cells of 14 in the panel and 9 in the editor, 2-pixel
  // grid lines, the summary strip 3 high; a joined cell reaches over the
  // line.
  static constexpr int GridLine = 2;
  static constexpr int SummaryHeight = 3;
  static constexpr int JoinWidth = 2;
  static int CellSizeOf(ConnectionGridForm form) { return form == ConnectionGridForm::Panel ? 14 : 9; }

  // Nothing to draw.
  ConnectionGridPlan() = default;

  // The plan for a session: the layout of its flexible connection when it
  // is in one, else of its connection, else its subject line's units. The
  // editor names the connections itself, as its subject-line row gives them
  // (NoEntry for none).
  static ConnectionGridPlan ForSession(int32_t session, ConnectionGridForm form);
  static ConnectionGridPlan ForSession(int32_t session, ConnectionGridForm form, int16_t flexible,
                                       int16_t connection);

  // The connection drawn; NoEntry for a session of no connection.
  int16_t ShownConnection() const { return shown_; }
  bool Connected() const { return connected_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  bool Empty() const { return columns_ == 0 || rows_ == 0; }
  int CellSize() const { return CellSizeOf(form_); }
  // Row 0: the summary strip of a connection, else a row of units.
  int RowHeight(int row) const { return row == 0 && connected_ ? SummaryHeight : CellSize(); }

  ConnectionGridCell Cell(int column, int row) const;
  // The session a click on the cell selects: the unit of the line in that
  // column, or the session in that place of the layout (on a line with a
  // subject); -1 on the summary strip, an empty cell or outside.
  int32_t SessionAt(int column, int row) const;

 private:
  struct Unit {
    int32_t Line = -1;
    int16_t BlockPosition = -1;
    int16_t BlockCount = -1;
    int32_t Session = -1;
    bool Placed = false;
    int BlockNumber = -1;  // summary strip: the column's block, -1 none
  };
  const Unit* UnitAt(int column, int row) const;

  ConnectionGridForm form_ = ConnectionGridForm::Panel;
  int16_t shown_ = static_cast<int16_t>(NoEntry);
  bool connected_ = false;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<Unit> units_;  // rows_ x columns_, row-major
};
