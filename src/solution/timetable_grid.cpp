/*
 * Paints a timetable as a DrawGrid and turns mouse and keyboard input into a current day, slot,
 * half, entity and session kept in the shared CellLayout. ConfigurarRejilla must run first. It
 * stores the layout, builds the screen fonts and sizes geometry_, which maps grid columns and rows
 * to cells; until then painting and input do nothing. DibujarCelda asks PlanCellPart what each
 * whole or half cell shows and draws its lines through DibujarSesion. Per-entity session lists and
 * cell codes are cached until ForgetCaches. Drags scroll the grid through a timer, and releases,
 * presses and popups are reported by signals.
 */
#include "solution/timetable_grid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "platform/qt/qt_text.h"
#include "solution/rules/grid_modes.h"
#include "solution/rules/permutation_marks.h"
#include "storage/cell_element_texts.h"
#include "storage/settings_file.h"
#include "widgets/colour_values.h"
#include "widgets/cut_text.h"
#include "widgets/font_faces.h"
#include "widgets/model_change_hub.h"

namespace {

// Header fill, then the backgrounds PlanCellPart can choose for a cell part, then the line between
// two halves.
const QColor kHeaderColour(255, 239, 205);
const QColor kOccupiedColour(224, 224, 224);
const QColor kFixedColour(146, 139, 167);
const QColor kMarkedColour(128, 128, 128);
const QColor kSeparatorColour(192, 192, 192);

// n points at the screen's pixels per inch, rounded as the layouts' fonts
// were sized.
int PointsToPixels(int points, int ppi) { return std::max(1, static_cast<int>(std::lround(points * ppi / 72.0))); }

// Each style bit of the record maps to one font flag. The size is set in pixels for the given ppi,
// so the fonts do not follow the screen's own scaling.
QFont ScreenFont(const FontRecord& record, int ppi) {
  InstallFontSubstitutions();
  QFont font(platform::ToQString(FieldText(record.FaceName)));
  font.setPixelSize(PointsToPixels(record.Size, ppi));
  font.setBold(record.Style & FontBold);
  font.setItalic(record.Style & FontItalic);
  font.setUnderline(record.Style & FontUnderline);
  font.setStrikeOut(record.Style & FontStrikeOut);
  return font;
}

// Text at a top-left corner, cut at the rectangle's edges: after a whole
// letter, with a mark that says so.
void DrawTextAt(QPainter& painter, const QRect& rect, const QString& text) {
  // Nothing is drawn for empty text or a rectangle with no area.
  if (text.isEmpty() || rect.isEmpty()) return;
  painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   WholeLettersWithin(painter.font(), text, rect.width()));
}

int32_t EntityCount(EntityTable table) { return Model().Count(table); }

// A drag this near an edge of the scrolled cells scrolls them, one column
// or row each interval, as item views do.
constexpr int kAutoScrollMargin = 16;
constexpr int kAutoScrollInterval = 150;

}  // namespace

// Model changes only repaint the cells. The caches are not cleared here, so a new timetable shows
// once SetCurrentEntity or ConfigurarRejilla runs ForgetCaches.
TimetableGrid::TimetableGrid(QWidget* parent) : DrawGrid(parent), autoScroll_(new QTimer(this)) {
  SetFixedColour(kHeaderColour);
  autoScroll_->setInterval(kAutoScrollInterval);
  connect(autoScroll_, &QTimer::timeout, this, [this] { AutoScrollStep(); });
  connect(&ChangeHub(), &ModelChangeHub::TimetableChanged, this, [this] { viewport()->update(); });
  connect(&ChangeHub(), &ModelChangeHub::DataCommitted, this, [this] { viewport()->update(); });
}

// The layout is kept by pointer and written to by the input handlers, so it must outlive its use
// here. A missing logical DPI falls back to 96.
void TimetableGrid::ConfigurarRejilla(int gridMode, CellLayoutEntry& layout) {
  layout_ = &layout;
  const int ppi = logicalDpiY() > 0 ? logicalDpiY() : 96;
  textFont_ = ScreenFont(layout.Fonts.OtherTexts, ppi);
  for (int i = 0; i < CellElementSlots; ++i) elementFonts_[i] = ScreenFont(layout.Fonts.Cell[i], ppi);
  // The header row is as high as the font's height scaled once more from
  // points to pixels, as the layouts were made to look.
  headerHeight_ = PointsToPixels(layout.Fonts.OtherTexts.Size, ppi) * ppi / 72;
  int widest = 0;
  const QFontMetrics metrics(textFont_);
  // Hour rows come in pairs, so only the first row of each hour (2*h) is measured. The clamp keeps
  // 2*h inside HourRowCount.
  const int hours = std::clamp(Model().Parameters.HoursPerDay, 0, HourRowCount / 2);
  for (int h = 0; h < hours; ++h) {
    widest = std::max(widest, metrics.horizontalAdvance(platform::ToQString(FieldText(Settings().HourRows[2 * h].RowText))));
  }
  geometry_.Configure(gridMode, layout.Layout, headerHeight_, widest);
  // Cached lists and codes may belong to the old layout, so they are dropped before the geometry
  // is announced.
  ForgetCaches();
  GeometryChanged();
}

void TimetableGrid::SetEntityRows(std::vector<int32_t> rows) {
  geometry_.SetEntityRows(std::move(rows));
  // The grid is reconfigured so that row headers and widths follow the new rows.
  if (layout_) ConfigurarRejilla(geometry_.GridMode(), *layout_);
}

// Used when the view itself moves to another entity: no signal is sent, and the caches are dropped
// and the grid repainted. MakeCurrentEntity below only records the change and emits it.
void TimetableGrid::SetCurrentEntity(int32_t entity) {
  geometry_.SetCurrentEntity(entity);
  ForgetCaches();
  viewport()->update();
}

void TimetableGrid::MakeCurrentEntity(int32_t entity) {
  if (entity == geometry_.CurrentEntity()) return;
  geometry_.SetCurrentEntity(entity);
  emit CurrentEntityChanged(entity);
}

void TimetableGrid::ForgetCaches() {
  // -1 never equals a real entity, so the next ListsOf or CodesOf call refills.
  listsEntity_ = -1;
  codesEntity_ = -1;
}

// One entity/day pair is kept, so cells of the same entity and day reuse it while painting. The
// reference returned changes on the next call with another pair.
const CellSessionLists& TimetableGrid::ListsOf(int32_t entity, int day) {
  if (entity != listsEntity_ || day != listsDay_) {
    FillCellSessionLists(geometry_.Table(), entity, day, lists_);
    listsEntity_ = entity;
    listsDay_ = day;
  }
  return lists_;
}

const std::array<char, GridCells>& TimetableGrid::CodesOf(int32_t entity) {
  if (entity != codesEntity_) {
    codes_ = EntityCellCodes(geometry_.Table(), entity);
    codesEntity_ = entity;
  }
  return codes_;
}

// In the all-entities view each row is one entity, so column 1 is enough to find it.
int32_t TimetableGrid::ShownEntity(int row) const { return geometry_.CellOf(1, row).Entity; }

void TimetableGrid::DrawCell(QPainter& painter, int column, int row, const QRect& rect) {
  DibujarCelda(painter, column, row, rect);
}

void TimetableGrid::DrawHeader(QPainter& painter, int column, int row, const QRect& rect) {
  painter.fillRect(rect, kHeaderColour);
  if (column == 0 && row == 0) return;
  TimetableModel& model = Model();
  const ProgramSettings& settings = Settings();
  std::string text;
  // Row 0 names the day. In the all-entities view each column is one slot of one day, so the hour
  // text is appended to the day name.
  if (row == 0) {
    const TimetableCell cell = geometry_.CellOf(column, 1);
    if (cell.Day < 0 || cell.Day >= 7) return;
    text = FieldText(DayNames[cell.Day]);
    if (geometry_.AllEntities() && cell.Slot >= 0 && cell.Slot < HourRowCount) {
      text += "-";
      text += FieldText(settings.HourRows[cell.Slot].RowText);
    }
  } else if (!geometry_.AllEntities()) {
    const TimetableCell cell = geometry_.CellOf(1, row);
    if (cell.Slot < 0 || cell.Slot >= HourRowCount) return;
    text = FieldText(settings.HourRows[cell.Slot].RowText);
  } else {
    // Teachers are headed by name and other tables by abbreviation.
    const EntityRecord* record = model.GetEntity(geometry_.Table(), ShownEntity(row));
    if (!record || ShownEntity(row) >= EntityCount(geometry_.Table())) return;
    text = geometry_.Table() == EntityTable::Teachers ? FieldText(record->NOMBRE) : FieldText(record->ABREV);
  }
  painter.setFont(textFont_);
  painter.setPen(Qt::black);
  DrawTextAt(painter, rect.adjusted(5, 0, 0, 0), platform::ToQString(text));
}

// Header cells go to DrawHeader. Cells outside the entity count or outside the week's days and
// hours stay unpainted.
void TimetableGrid::DibujarCelda(QPainter& painter, int column, int row, const QRect& rect) {
  if (!layout_) return;
  const EntityTable table = geometry_.Table();
  const int32_t count = EntityCount(table);
  if (count <= 0) return;
  if (row == 0 || column == 0) {
    DrawHeader(painter, column, row, rect);
    return;
  }
  TimetableModel& model = Model();
  const GeneralParameters& week = model.Parameters;
  const CellLayout& layout = layout_->Layout;
  const TimetableCell cell = geometry_.CellOf(column, row);
  if (cell.Entity < 0 || cell.Entity >= count) return;
  if (cell.Day < 0 || cell.Day >= week.DaysPerWeek || cell.Hour < 0 || cell.Hour >= week.HoursPerDay) return;

  const bool halfHourMode = week.HalfHourMode != 0;
  const CellSessionLists& lists = ListsOf(cell.Entity, cell.Day);
  CellPartRequest request;
  request.Table = table;
  request.Entity = cell.Entity;
  request.AllEntities = geometry_.AllEntities();
  request.Day = cell.Day;
  request.Slot = cell.Slot;
  request.HalfHourMode = halfHourMode;
  request.FirstHourShown = cell.Hour == geometry_.FirstHour();
  request.EveryCell = layout.RepeatInEveryCell != 0;
  request.AccumulateGroups = layout.AccumulateGroups != 0;
  request.SelectedSession = layout.CellSession;
  request.SelectedEntity = geometry_.CurrentEntity();

  // One pass in whole-hour mode, or two in half-hour mode, where the second pass is the lower half
  // and uses slot cell.Slot+1.
  for (int half = 0; half <= (halfHourMode ? 1 : 0); ++half) {
    const QRect part = geometry_.PartRect(rect, half);
    request.Half = half;
    request.Lines = geometry_.PartLines(half);
    const CellPartPlan plan = PlanCellPart(request, lists);
    QColor background = Qt::white;
    QColor textColour = Qt::black;
    // A marked or selected part turns its text white to stand out on the dark fill.
    switch (plan.Background) {
      case PartBackground::Free: break;
      case PartBackground::Occupied: background = kOccupiedColour; break;
      case PartBackground::Fixed: background = kFixedColour; break;
      case PartBackground::Marked:
        background = kMarkedColour;
        textColour = Qt::white;
        break;
      case PartBackground::Selected:
        background = Qt::black;
        textColour = Qt::white;
        break;
    }
    painter.fillRect(part, background);
    if (half == 1 && !plan.Merged) {
      painter.setPen(kSeparatorColour);
      painter.drawLine(part.left(), part.top(), part.right(), part.top());
    }

    const int slot = cell.Slot + half;
    if (plan.Merged) {
      // One session over several units reads as one cell.
      if (half == 0) painter.fillRect(QRect(rect.left(), rect.top() - 1, rect.width(), 1), kOccupiedColour);
      // Session -1 draws only the cell's "Pref" code, as for an empty cell.
      DibujarSesion(painter, geometry_.LineRect(part, 0), row, 0, slot, cell.Day, -1);
    } else {
      int line = 0;
      for (int32_t session : plan.Lines) {
        DibujarSesion(painter, geometry_.LineRect(part, line), row, line, slot, cell.Day, session);
        ++line;
      }
      if (const FreeTextRecord* freeText = model.GetFreeText(plan.FreeText)) {
        painter.setFont(textFont_);
        painter.setPen(textColour);
        for (const FreeTextLine& text : plan.TextLines) {
          // Free text starts 20 pixels in on the first half and 10 on the second.
          const QRect lineRect = geometry_.LineRect(part, text.Line).adjusted(half == 0 ? 20 : 10, 0, 0, 0);
          DrawTextAt(painter, lineRect, platform::ToQString(FieldText(freeText->TextLines[text.Text])));
        }
      }
      if (plan.Lines.empty()) DibujarSesion(painter, geometry_.LineRect(part, 0), row, 0, slot, cell.Day, -1);
      // What the lines could not take is said at the end of the last one.
      if (const std::string mark = OverflowMark(plan); !mark.empty()) {
        painter.setFont(textFont_);
        const QString text = platform::ToQString(mark);
        // The overflow mark is right-aligned in the last line and clipped to the part. Its own
        // background is filled first so that it covers text already drawn there.
        const QRect last = geometry_.LineRect(part, request.Lines - 1);
        const int width = painter.fontMetrics().horizontalAdvance(text) + 4;
        const QRect box = QRect(last.right() + 1 - width, last.top(), width, last.height()).intersected(part);
        painter.fillRect(box, background);
        painter.setPen(textColour);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
      }
    }

    // A positive permutation mark shows as a white digit on a black box at the part's top-left
    // corner.
    if (const int mark = PermutationMarkOf(plan.Session); mark > 0) {
      painter.setFont(textFont_);
      const QString digit = QString::number(mark);
      const QRect box(part.topLeft() + QPoint(1, 1), QSize(painter.fontMetrics().horizontalAdvance(digit),
                                                           painter.fontMetrics().height()));
      painter.fillRect(box.intersected(part), Qt::black);
      painter.setPen(Qt::white);
      DrawTextAt(painter, box.intersected(part), digit);
    }
  }

  // Cut lines: a break after this hour.
  if (layout.DrawLines) {
    // Slots count half-hour units and cut k falls after hour k, so cut 3 matches slot 4, the first
    // slot of the third hour. Cuts of 0 or less are ignored.
    const bool cut = std::any_of(std::begin(week.Cuts), std::end(week.Cuts),
                                 [&](int32_t k) { return k > 0 && cell.Slot + 2 == 2 * k; });
    if (cut) {
      painter.setPen(Qt::black);
      // Hours run across the columns in the all-entities view, so the break is a vertical line.
      // Otherwise it is horizontal.
      if (geometry_.AllEntities()) {
        painter.drawLine(rect.right() + 1, rect.top() - 1, rect.right() + 1, rect.bottom() + 1);
      } else {
        painter.drawLine(rect.left() - 1, rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1);
      }
    }
  }

  // The view's current cell.
  const bool current = layout.CurrentDay == cell.Day && layout.CurrentRow == cell.Slot &&
                       (!geometry_.AllEntities() || layout.CurrentEntity == cell.Entity);
  // In the all-entities view the entity must also match, since every row repeats the same days and
  // slots.
  if (current) {
    QRect focus = rect;
    if (halfHourMode) focus = geometry_.PartRect(rect, layout.CurrentHalf == 1 ? 1 : 0);
    focus.adjust(2, 2, -3, -3);
    painter.setBrush(Qt::NoBrush);
    // A white solid rectangle under a black dotted one keeps the focus frame visible on both dark
    // and light fills.
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(focus);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(focus);
  }
}

// Returns -2 when nothing is drawn for this line, 1 after drawing a session, and otherwise
// SessionLineVerdict's own answer.
int TimetableGrid::DibujarSesion(QPainter& painter, const QRect& line, int row, int lineNumber, int slot, int day,
                                 int32_t session) {
  if (!layout_) return -2;
  TimetableModel& model = Model();
  const CellLayout& layout = layout_->Layout;
  const EntityTable table = geometry_.Table();
  const bool accumulate = layout.AccumulateGroups != 0;
  // Teachers with accumulated groups use only the first line.
  if (table == EntityTable::Teachers && accumulate && lineNumber > 0) return -2;

  const int32_t entity = ShownEntity(row);
  const int cellIndex = day * CellsPerDay() + slot;
  // Cells outside the grid read as '.'.
  const char code = cellIndex >= 0 && cellIndex < GridCells ? CodesOf(entity)[cellIndex] : '.';
  const int pref = CellElementTag("Pref");
  // Element boxes start 20 pixels into the line, past the colour stripes. Their right edge stops 2
  // pixels inside the line.
  const auto elementRect = [&](int i) {
    const ElementBox& box = layout.CellBoxes[i];
    const int left = line.left() + box.Left + 20;
    const int top = line.top() + box.Top;
    const int right = std::min(line.left() + box.Right + 20, line.right() + 1 - 2);
    return QRect(QPoint(left, top), QPoint(right - 1, top + box.Bottom - box.Top - 1));
  };

  // Without a session only the first line shows anything: the cell's code, placed in each element
  // slot whose code is "Pref".
  if (session < 0) {
    if (lineNumber != 0) return -2;
    painter.setPen(Qt::black);
    for (int i = 0; i < CellElementSlots; ++i) {
      if (CellElementTag(FieldText(layout.CellCodes[i])) != pref) continue;
      painter.setFont(elementFonts_[i]);
      DrawTextAt(painter, elementRect(i), platform::ToQString(std::string_view(&code, 1)));
    }
    return -2;
  }
  const int verdict = SessionLineVerdict(table, accumulate, lineNumber, session, entity);
  if (verdict != 1) return verdict;
  const SessionRecord& s = model.Sessions[session];

  if (layout.InColour) {
    // Each connection that exists paints a 10-pixel stripe in its colour: the flexible connection
    // at 0 and the other at 10.
    const auto stripe = [&](int16_t connection, int offset) {
      if (connection < 0 || connection >= ConnectionCapacity) return;
      if (const ConnectionRecord* record = model.GetConnection(connection)) {
        painter.fillRect(QRect(line.left() + offset, line.top(), 10, line.height()), ColourOf(record->COLORFONDO));
      }
    };
    stripe(s.FlexibleConnection, 0);
    stripe(s.Connection, 10);
  }

  QColor background = Qt::white;
  QColor foreground = Qt::black;
  const SubjectNameRecord* subject =
      s.SubjectName >= 0 && s.SubjectName < model.SubjectNameCount ? model.GetSubjectName(s.SubjectName) : nullptr;
  if (layout.InColour && subject) {
    background = ColourOf(subject->COLORFONDO);
    foreground = ColourOf(subject->COLORFUENT);
  }
  CellLineContext where;
  where.Table = table;
  where.Entity = entity;
  where.Day = day;
  where.Row = slot;
  where.AccumulateGroups = accumulate;
  where.PrefCode = code;
  // Unused slots are skipped, as are first-line-only elements on later lines and empty texts or
  // boxes. Each element drawn gets the subject's colours and its own font.
  for (int i = 0; i < CellElementSlots; ++i) {
    if (!IsSlotInUse(layout.CellCodes[i])) continue;
    const std::string_view elementCode = FieldText(layout.CellCodes[i]);
    if (lineNumber > 0 && FirstLineOnly(CellElementTag(elementCode))) continue;
    const std::string text = CellElementText(elementCode, session, where);
    if (text.empty()) continue;
    const QRect box = elementRect(i);
    if (box.isEmpty()) continue;
    painter.fillRect(box, background);
    painter.setPen(foreground);
    painter.setFont(elementFonts_[i]);
    DrawTextAt(painter, box, platform::ToQString(text));
  }
  return 1;
}

// Returns false and changes nothing when there is no layout or the point hits no cell. Otherwise
// the layout's current fields, including the session hit, follow the point.
bool TimetableGrid::CeldaDePunto(QPoint point) {
  if (!layout_) return false;
  const std::optional<TimetableHit> hit = geometry_.HitTest(point);
  if (!hit) return false;
  CellLayout& layout = layout_->Layout;
  layout.CurrentDay = hit->Cell.Day;
  layout.CurrentRow = hit->Cell.Slot;
  layout.CurrentEntity = hit->Cell.Entity;
  if (geometry_.AllEntities()) MakeCurrentEntity(hit->Cell.Entity);
  layout.CurrentHalf = hit->Half;
  layout.CellSession = hit->Session;
  return true;
}

bool TimetableGrid::CeldaActual(int& day, int& slot, int& entity) const {
  if (!layout_) return false;
  const std::optional<TimetableCell> cell = geometry_.CellAt(Col(), Row());
  if (!cell) return false;
  day = cell->Day;
  slot = cell->Slot;
  // In half-hour mode the lower half counts as the next slot, so slot 6 with CurrentHalf 1 gives
  // 7.
  if (Model().Parameters.HalfHourMode) slot += layout_->Layout.CurrentHalf == 1 ? 1 : 0;
  entity = cell->Entity;
  return true;
}

// Returns true when the key is used up here. Up from the lower half moves to the upper half, and
// Down from the upper half to the lower one. Otherwise the base grid moves the row, landing in the
// nearer half.
bool TimetableGrid::DrawGridKeyDown(QKeyEvent* event) {
  if (!layout_ || !Model().Parameters.HalfHourMode) return false;
  const int key = event->key();
  if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
  int& half = layout_->Layout.CurrentHalf;
  const bool up = key == Qt::Key_Up;
  // Within the row: from the lower half up, or from the upper half down.
  if ((up && half == 1) || (!up && half == 0)) {
    half = up ? 0 : 1;
    viewport()->update();
    return true;
  }
  // To the next row, at its nearer half; at the edge of the grid the half
  // stays where it is.
  const bool atEdge = up ? Row() <= Geometry().FixedRows() : Row() >= Geometry().RowCount() - 1;
  // At the grid's edge the key is used up so that nothing moves.
  if (atEdge) return true;
  half = up ? 1 : 0;
  return false;
}

void TimetableGrid::DrawGridKeyUp() {
  if (!layout_) return;
  // Header rows and columns are skipped so that a cell is always read.
  const int column = std::max(Col(), 1);
  const int row = std::max(Row(), 1);
  if (column >= Geometry().ColumnCount() || row >= Geometry().RowCount()) return;
  const TimetableCell cell = geometry_.CellOf(column, row);
  CellLayout& layout = layout_->Layout;
  layout.CurrentDay = cell.Day;
  layout.CurrentRow = cell.Slot;
  layout.CurrentEntity = cell.Entity;
  if (geometry_.AllEntities() && cell.Entity >= 0) MakeCurrentEntity(cell.Entity);
  const EntityRecord* record = Model().GetEntity(geometry_.Table(), cell.Entity);
  if (cell.Entity < 0 || cell.Entity >= EntityCount(geometry_.Table()) || !record || record->ID == NoEntry) return;
  // The current session becomes the one occupying the selected half of the cell, found through
  // CellIndex.
  layout.CellSession = Occupant(GridOf(geometry_.Table(), cell.Entity),
                                TimetableGridGeometry::CellIndex(cell.Day, cell.Slot, layout.CurrentHalf == 1 ? 1 : 0));
  viewport()->update();
  emit CurrentCellChanged();
}

void TimetableGrid::keyPressEvent(QKeyEvent* event) {
  if (DrawGridKeyDown(event)) {
    event->accept();
    return;
  }
  DrawGrid::keyPressEvent(event);
}

void TimetableGrid::keyReleaseEvent(QKeyEvent* event) {
  // Auto-repeats are ignored, so a held key syncs the layout only once, on its final release.
  if (!event->isAutoRepeat()) DrawGridKeyUp();
  DrawGrid::keyReleaseEvent(event);
}

void TimetableGrid::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint point = event->position().toPoint();
  const std::optional<TimetableHit> hit = geometry_.HitTest(point);
  // Only presses on a cell select it. Only the left button starts a drag.
  if (hit && CeldaDePunto(point)) {
    // The selection follows without scrolling: the cell is shown whole.
    SelectCell(hit->Col, hit->Row);
    viewport()->update();
    dragging_ = event->button() == Qt::LeftButton;
    emit CellPressed(event->button() == Qt::LeftButton);
  }
  event->accept();
}

void TimetableGrid::FollowDrag(QPoint point) {
  const std::optional<TimetableHit> hit = geometry_.HitTest(point);
  // The grid is left as it is while the pointer stays in the same cell and half.
  if (!hit || (hit->Col == Col() && hit->Row == Row() && hit->Half == layout_->Layout.CurrentHalf)) return;
  // The cell the mouse is over is the one a drop would reach; the session
  // shown as current stays the one pressed.
  CellLayout& layout = layout_->Layout;
  layout.CurrentDay = hit->Cell.Day;
  layout.CurrentRow = hit->Cell.Slot;
  layout.CurrentEntity = hit->Cell.Entity;
  layout.CurrentHalf = hit->Half;
  SelectCell(hit->Col, hit->Row);
  viewport()->update();
}

// Gives -1, 0 or 1 per axis. For example y within 16 pixels below the fixed rows, with TopRow
// above FixedRows, gives -1 (scroll up), and near the far edge it gives 1 while scrolling can
// still go further.
QPoint TimetableGrid::EdgeScroll(QPoint point) const {
  const DrawGridGeometry& g = Geometry();
  const auto step = [](int at, int low, int high, int first, int fixed, int last) {
    if (at < low + kAutoScrollMargin && first > fixed) return -1;
    if (at >= high - kAutoScrollMargin && first < last) return 1;
    return 0;
  };
  return {step(point.x(), g.FixedWidth(), g.ClientWidth(), g.LeftCol(), g.FixedColumns(), g.MaxLeftCol()),
          step(point.y(), g.FixedHeight(), g.ClientHeight(), g.TopRow(), g.FixedRows(), g.MaxTopRow())};
}

void TimetableGrid::AutoScrollStep() {
  // The timer stops itself once the drag ends or the pointer leaves the edge margins.
  const QPoint step = dragging_ && layout_ ? EdgeScroll(dragPoint_) : QPoint();
  if (step.isNull()) {
    autoScroll_->stop();
    return;
  }
  SetTopLeft(Geometry().LeftCol() + step.x(), Geometry().TopRow() + step.y());
  FollowDrag(dragPoint_);
}

void TimetableGrid::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!layout_ || !(event->buttons() & Qt::LeftButton)) return;
  dragPoint_ = event->position().toPoint();
  // The highlighted cell follows the pointer even outside a drag. The timer runs only while a drag
  // is under way.
  FollowDrag(dragPoint_);
  if (!dragging_) return;
  if (EdgeScroll(dragPoint_).isNull()) {
    autoScroll_->stop();
  } else if (!autoScroll_->isActive()) {
    autoScroll_->start();
  }
}

// A point over a cut-off scrollable cell scrolls that cell into view and moves the point by as
// much as the cell moved. A cell moving from x=300 to x=200 takes the point 100 pixels left. Other
// points come back unchanged.
QPoint TimetableGrid::DropPoint(QPoint point) {
  const DrawGridGeometry& g = Geometry();
  const GridCell under = g.CellAt(point);
  const QRect before = g.CellRect(under.Col, under.Row);
  if (geometry_.HitTest(point) || under.Col < g.FixedColumns() || under.Row < g.FixedRows() || before.isEmpty()) {
    return point;
  }
  DrawGridGeometry scrolled = g;
  scrolled.ScrollInView(under.Col, under.Row);
  SetTopLeft(scrolled.LeftCol(), scrolled.TopRow());
  return point + Geometry().CellRect(under.Col, under.Row).topLeft() - before.topLeft();
}

void TimetableGrid::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  autoScroll_->stop();
  QPoint point = event->position().toPoint();
  // A drag lands on the cell under the pointer, cut off or not; a click on
  // a cut-off cell selects nothing.
  if (std::exchange(dragging_, false) && layout_) point = DropPoint(point);
  const std::optional<TimetableHit> hit = geometry_.HitTest(point);
  const bool onCell = hit && CeldaDePunto(point);
  if (onCell) {
    SelectCell(hit->Col, hit->Row);
    viewport()->update();
  }
  // Sent on every left release, with whether the point reached a cell.
  emit CellReleased(point, onCell);
}

void TimetableGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  emit CellDoubleClicked();
  event->accept();
}

void TimetableGrid::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (event->reason() != QContextMenuEvent::Keyboard) {
    emit PopupWanted(event->globalPos());
    return;
  }
  // From the keyboard: at the selected cell.
  const QRect cell = Geometry().CellRect(Col(), Row());
  // A keyboard popup opens at the centre of the selected cell, or at the viewport's corner when
  // that cell is hidden.
  const QPoint at = cell.isEmpty() ? QPoint(0, 0) : cell.center();
  emit PopupWanted(viewport()->mapToGlobal(at));
}
