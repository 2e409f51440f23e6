/*
 * Side panel for the connection on the current row of conex.dbf. It shows how the connection's
 * sessions are laid out in a small grid and offers the commands that change that layout. The grid
 * keeps a reference to the panel's own distribution_ and draws every cell from it. The grid passes
 * mouse and key events back through the callbacks set in the constructor. ShowRow reads the row
 * and calls ShowConnection, which loads distribution_, shows or hides the bar and the grid, and
 * sizes the grid. Every command that changes the layout goes through LayoutEdited, which marks the
 * data set unsaved and repaints the grid.
 */
#include "dataentry/connection_panel_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dataentry/data_window.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/flexible_arrangement.h"
#include "engine/preparation/key_resolution.h"
#include "engine/preparation/session_regeneration.h"
#include "platform/dbase_table.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "shell/main_form.h"
#include "solution/connection_grid.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"
#include "widgets/colour_values.h"

namespace {

const MessageKey SColorConexHor("SColorConexHor", "Color de la conexi\xF3n en el horario");
const MessageKey SHaySesColocEnConex("SHaySesColocEnConex",
                                     "Hay sesiones colocadas en esta conexi\xF3n. Para efectuar esta acci\xF3n hay "
                                     "que quitarlas. \xBF" "Continuar?");

// The number of a conex.dbf row's ABREV; NoEntry for an empty one.
int ConnectionOfRow(const dbase::Table& conex) {
  // An inactive or empty table, or an ABREV that does not parse as a number, gives NoEntry.
  // Otherwise the number is truncated to an int, so "12.7" gives 12.
  if (!conex.Active() || conex.IsEmpty()) return NoEntry;
  double number = 0;
  return dbase::ParseNumber(conex.GetText("ABREV"), number) ? static_cast<int>(number) : NoEntry;
}

}  // namespace

// --- The grid ---------------------------------------------------------------------------

ConnectionDistributionGrid::ConnectionDistributionGrid(QWidget* parent, const ConnectionDistribution& distribution)
    : DrawGrid(parent), distribution_(distribution) {
  // The session panel's sizes: cells of 14 pixels, lines of 2.
  const int cell = ConnectionGridPlan::CellSizeOf(ConnectionGridForm::Panel);
  // The same width and sizes are set again in SizeGrid each time the counts change.
  Geometry().SetGridLineWidth(ConnectionGridPlan::GridLine);
  Geometry().SetDefaultSizes(cell, cell);
  QFont small = font();
  small.setPixelSize(9);
  setFont(small);
}

// Drawn column 0 is left out of the layout, so the layout columns start at drawn column 1. A press
// in drawn column 3 gives layout column 2; column 0 or a miss gives -1.
int ConnectionDistributionGrid::LayoutColumnAt(int x) const {
  const int column = Geometry().ColumnAt(x);
  return column <= 0 ? -1 : column - 1;
}

void ConnectionDistributionGrid::DrawCell(QPainter& painter, int column, int row, const QRect& rect) {
  // With no connection shown, every cell stays blank. The cell at the grid's current column and
  // row is drawn as selected.
  if (!distribution_.Shown()) return;
  const bool selected = column == Col() && row == Row();
  PaintConnectionGridCell(painter, rect, distribution_.CellLook(column, row, selected));
}

void ConnectionDistributionGrid::mousePressEvent(QMouseEvent* event) {
  // The grid handles the press itself first, then the panel gets the point in the grid's own
  // coordinates.
  DrawGrid::mousePressEvent(event);
  if (OnMouseDown) OnMouseDown(event->position().toPoint());
}

void ConnectionDistributionGrid::mouseReleaseEvent(QMouseEvent* event) {
  DrawGrid::mouseReleaseEvent(event);
  if (OnMouseUp) OnMouseUp(event->position().toPoint());
}

void ConnectionDistributionGrid::keyPressEvent(QKeyEvent* event) {
  // The panel's callback runs before the grid handles the key, so the row it records is the one
  // before the key moves the selection.
  if (OnKeyDown) OnKeyDown();
  DrawGrid::keyPressEvent(event);
}

void ConnectionDistributionGrid::keyReleaseEvent(QKeyEvent* event) {
  DrawGrid::keyReleaseEvent(event);
  // Auto-repeated releases are skipped, so a held key reaches the panel only once, on its real
  // release.
  if (!event->isAutoRepeat() && OnKeyUp) OnKeyUp();
}

// --- The panel ---------------------------------------------------------------------------

TFormDistriConex::TFormDistriConex(QWidget* owner) : Form(owner, "FormDistriConex", "Conexión") {
  bar_ = Named<QFrame>(this, "Draw3D8");
  bar_->setFrameShape(QFrame::StyledPanel);
  bar_->setAutoFillBackground(true);
  QPalette shade = bar_->palette();
  shade.setColor(QPalette::Window, QColor(0xE4, 0xEC, 0xF6));
  bar_->setPalette(shade);
  auto* title = Named<QLabel>(bar_, "LDistribucion", "Distribución de las sesiones ");
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  dayHour_ = Named<QLabel>(bar_, "LDiaHora");
  redistribute_ = Named<QPushButton>(bar_, "BActDistribSes", "Actualizar/Primera/Quitar");
  other_ = Named<QPushButton>(bar_, "BOtra", "Otra combinación");
  otherLevel_ = Named<QPushButton>(bar_, "BOtra2", "Otra combinación por nivel");
  fixed_ = Named<QCheckBox>(bar_, "CBFijarConex", "Fijar");
  colour_ = Named<QPushButton>(bar_, "BColorConex", "Color");
  // The samples sit inside the bar, so hiding the bar also hides them.
  samples_ = std::make_unique<ColourSamples>(bar_, "ShapeMuestraConex", "ShapeMuestraSolidoConex", "LMuestraConex",
                                             "LMuestraSolidoConex");
  samples_->Frame()->setFixedHeight(44);
  // The grid is given the member distribution_, so everything the panel changes there shows at the
  // next repaint.
  grid_ = new ConnectionDistributionGrid(this, distribution_);
  grid_->setObjectName(QStringLiteral("DGConex"));

  // One command a row: the side panel is narrow.
  auto* heading = new QHBoxLayout;
  heading->addWidget(title);
  heading->addWidget(dayHour_, 1);
  auto* colours = new QHBoxLayout;
  colours->addWidget(fixed_);
  colours->addWidget(colour_);
  colours->addStretch(1);
  auto* inBar = new QVBoxLayout(bar_);
  inBar->setContentsMargins(6, 4, 6, 4);
  inBar->addLayout(heading);
  for (QPushButton* command : {redistribute_, other_, otherLevel_}) inBar->addWidget(command, 0, Qt::AlignLeft);
  inBar->addLayout(colours);
  inBar->addWidget(samples_->Frame());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(bar_);
  layout->addWidget(grid_, 1);

  connect(redistribute_, &QPushButton::clicked, this, [this] { BActDistribSesClick(); });
  connect(other_, &QPushButton::clicked, this, [this] { BOtraClick(); });
  connect(otherLevel_, &QPushButton::clicked, this, [this] { BOtra2Click(); });
  connect(fixed_, &QCheckBox::clicked, this, [this] { CBFijarConexClick(); });
  connect(colour_, &QPushButton::clicked, this, [this] { BColorConexClick(); });
  // These callbacks are the only route from the grid's mouse and keys to the panel's handlers.
  grid_->OnMouseDown = [this](QPoint point) { DGConexMouseDown(point); };
  grid_->OnMouseUp = [this](QPoint point) { DGConexMouseUp(point); };
  grid_->OnKeyDown = [this] { DGConexKeyDown(); };
  grid_->OnKeyUp = [this] { DGConexKeyUp(); };
}

dbase::Table& TFormDistriConex::Connections() const { return DataMod->TablaConex; }

void TFormDistriConex::ShowRow() {
  const dbase::Table& conex = Connections();
  // A row with no usable ABREV clears the panel through ShowConnection(NoEntry).
  const int connection = ConnectionOfRow(conex);
  if (connection == NoEntry) {
    ShowConnection(NoEntry);
    return;
  }
  const ConnectionRecord* record = Model().GetConnection(connection);
  // The extra commands and the Fijar box appear only when the model has the connection and its
  // ConnectionKind is not 0.
  const bool flexible = record && record->ConnectionKind != 0;
  for (QWidget* command : std::initializer_list<QWidget*>{other_, otherLevel_, fixed_}) command->setVisible(flexible);
  // The bar is shown before the samples are painted; ShowConnection then hides it again if the
  // layout is empty.
  bar_->show();
  samples_->Show(ColoursOfRow(conex));
  ShowConnection(connection);
}

void TFormDistriConex::ShowConnection(int connection) {
  distribution_.ShowConnection(connection);
  dayHour_->clear();
  if (!distribution_.Shown()) {
    // No connection: nothing to show or to act on.
    grid_->hide();
    bar_->hide();
    return;
  }
  // A connection with an empty layout keeps the panel but shows neither the bar nor the grid.
  bar_->setVisible(!distribution_.LayoutEmpty());
  {
    // The box's signals are held while its state is set from the model. It is checked only when
    // Kind() is 2.
    const QSignalBlocker quiet(fixed_);
    fixed_->setChecked(distribution_.Kind() == 2);
  }
  SizeGrid();
}

void TFormDistriConex::SizeGrid() {
  DrawGridGeometry& geometry = grid_->Geometry();
  geometry.SetCounts(distribution_.GridColumns(), distribution_.GridRows());
  const int cell = ConnectionGridPlan::CellSizeOf(ConnectionGridForm::Panel);
  // The default sizes are reset before row 1's height is set, so a summary height from an earlier
  // layout does not carry over to a grid that now has one row.
  geometry.SetDefaultSizes(cell, cell);
  if (geometry.RowCount() > 1) geometry.SetRowHeight(1, ConnectionGridPlan::SummaryHeight);
  grid_->GeometryChanged();
  grid_->setVisible(!distribution_.LayoutEmpty());
  grid_->viewport()->update();
}

void TFormDistriConex::LayoutEdited() {
  UnsavedEdits = true;
  grid_->viewport()->update();
}

// --- The commands -----------------------------------------------------------------------

void TFormDistriConex::BActDistribSesClick() {
  const dbase::Table& conex = Connections();
  // The command needs both a conex row and a connection that distribution_ is showing.
  if (!conex.Active() || conex.IsEmpty() || !distribution_.Shown()) return;
  const int connection = distribution_.Connection();
  const std::vector<int32_t> placed = distribution_.PlacedSessions();
  if (!placed.empty()) {
    const platform::MessageAnswer answer =
        platform::UI().ShowMessage(WarningTitle, MessageText(SHaySesColocEnConex), platform::MessageIcon::Exclamation,
                                   platform::MessageButtons::YesNo);
    // Any answer but Yes leaves everything as it was. With Yes, each placed session's ring is
    // removed before the layout is built again.
    if (answer != platform::MessageAnswer::Yes) return;
    for (int32_t session : placed) static_cast<void>(RemoveRing(session));
  }
  FlexibleArrangementCounters.fill(0);
  if (MainForm) {
    MainForm->ResetErrorsTable();
    MainForm->LayoutErrorsPanel();
  }
  // The connection's first arrangement, not the one kept from before.
  FreshLayoutConnection = connection;
  // KeysPending is raised so that ResolveKeys works the keys out again before the sessions are
  // regenerated.
  Model().KeysPending = true;
  static_cast<void>(ResolveKeys());
  static_cast<void>(RegenerateSessions());
  ShowConnection(connection);
  // FreshLayoutConnection is cleared only after ShowConnection, so the new layout is read while
  // the flag still names this connection.
  FreshLayoutConnection = NoEntry;
  if (MainForm) {
    MainForm->SetCommandAvailable("MFiltro", false);
    if (SolutionWorkspaceWindow* solution = MainForm->MarcoSoluc()) solution->MostrarResumen();
  }
  // The level state is dropped after the grid is rebuilt, so the next level command starts from
  // the new layout.
  distribution_.InvalidateLevelState();
  if (dataWindow_) dataWindow_->ConnectionRedistributed();
  LayoutEdited();
}

void TFormDistriConex::BOtraClick() {
  if (!distribution_.Shown()) return;
  // The data set counts as edited only when another arrangement was found; the grid is repainted
  // either way.
  if (distribution_.NextArrangement()) LayoutEdited();
  grid_->viewport()->update();
}

void TFormDistriConex::BOtra2Click() {
  // The current row chooses the level. SizeGrid reads the grid's counts again after a change.
  if (distribution_.NextLevelPair(grid_->Row())) {
    SizeGrid();
    LayoutEdited();
  }
}

void TFormDistriConex::CBFijarConexClick() {
  // A connection that is not flexible stores nothing from the box.
  if (!distribution_.Flexible()) return;
  distribution_.SetFixed(fixed_->isChecked());
  LayoutEdited();
}

void TFormDistriConex::BColorConexClick() {
  dbase::Table& conex = Connections();
  if (!conex.Active() || conex.IsEmpty()) return;
  // The data set counts as edited only when the dialog was accepted and the row was posted.
  if (ChooseRowColours(this, platform::ToQString(MessageText(SColorConexHor)), conex, *samples_)) UnsavedEdits = true;
  // The model's connection takes the row's colours, whatever the choice.
  const int connection = distribution_.Connection();
  // Only numbers from 1 to ConnectionCapacity − 1 index the model's connections. An empty colour
  // field keeps the model's colour, while the style is always copied.
  if (connection >= 1 && connection < ConnectionCapacity) {
    ConnectionRecord& record = Model().Connections[static_cast<std::size_t>(connection)];
    const RowColours colours = ColoursOfRow(conex);
    record.COLORFONDO = colours.Background.value_or(record.COLORFONDO);
    record.ESTILOFOND = colours.Style;
    record.COLORFUENT = colours.Text.value_or(record.COLORFUENT);
  }
  // The data window's connection lines are repainted even after a cancel, since the model's
  // colours were copied from the row anyway.
  if (dataWindow_) dataWindow_->RepaintConnectionLines();
}

// --- The grid's mouse and keys ------------------------------------------------------------

void TFormDistriConex::DGConexMouseDown(QPoint point) {
  if (!distribution_.Shown()) return;
  // The level row is recorded even for a connection that cannot be dragged.
  distribution_.SetCurrentLevelRow(grid_->Row());
  if (!distribution_.Flexible()) return;
  grid_->setCursor(Qt::DragMoveCursor);
  // The drag starts from the layout column under the press; a press in drawn column 0 passes -1.
  static_cast<void>(distribution_.StartDrag(grid_->LayoutColumnAt(point.x())));
}

void TFormDistriConex::DGConexMouseUp(QPoint point) {
  // The cursor is reset first, so it returns to normal even when no connection is shown.
  grid_->unsetCursor();
  if (!distribution_.Shown()) return;
  ShowCellDayHour();
  // A drop counts as an edit only on a flexible connection with a drag in progress and a drop the
  // distribution accepts.
  if (distribution_.Flexible() && distribution_.Dragging() && distribution_.Drop(grid_->LayoutColumnAt(point.x()))) {
    UnsavedEdits = true;
  }
  // The grid is resized after every release, since a drop may change the layout's size.
  SizeGrid();
  distribution_.InvalidateLevelState();
}

// Runs before the grid moves its selection, so this is the row the key leaves.
void TFormDistriConex::DGConexKeyDown() { distribution_.SetCurrentLevelRow(grid_->Row()); }

void TFormDistriConex::DGConexKeyUp() {
  // Runs after the move, so the level row, the day and hour shown and the repaint follow the row
  // the key reached.
  distribution_.SetCurrentLevelRow(grid_->Row());
  ShowCellDayHour();
  grid_->viewport()->update();
}

void TFormDistriConex::ShowCellDayHour() {
  // The label shows the day and hour the distribution gives for the grid's current cell.
  dayHour_->setText(platform::ToQString(distribution_.CellDayHour(grid_->Col(), grid_->Row())));
}
