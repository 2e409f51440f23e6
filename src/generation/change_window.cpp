/*
 * Runs the change window, a modal dialog that shows what a proposed change of the timetable would
 * do before it is applied. Run makes a TFormVerCambios, and Load copies the content and shows the
 * components of its mode. Actualiza then fills the changes grid and valuation through
 * FillChangesGrid, and rebuilds the three MiniTimetableBox tabs. Each box holds one
 * MiniTimetableGrid per entity, and each grid paints itself from the model and the shown slot. The
 * navigation buttons move shown_ through Step and call Actualiza again, while the action buttons
 * end the dialog with a result that Answer maps back. The saved-state command is one function
 * object shared by every window: SetSaveStateCommand writes it, and Load and BSalvarEstadoClick
 * read it.
 */
#include "generation/change_window.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "generation/run_sounds.h"
#include "platform/qt/qt_text.h"
#include "storage/settings_file.h"

namespace {

// The colours of a cell the combination leaves, fills, or both.
const QColor kVacated(0x00, 0xFF, 0x00);  // lime
const QColor kFilled(0x00, 0xFF, 0xFF);   // aqua
const QColor kBoth(0xFF, 0xFF, 0x00);     // yellow
const QColor kFixedCell(0xF0, 0xF0, 0xF0);
const QColor kGridLine(0xA0, 0xA0, 0xA0);

// The mini timetables' metrics, in pixels.
constexpr int kCellWidth = 32;
constexpr int kHourColumnWidth = 18;
constexpr int kHeaderRowHeight = 16;
constexpr int kCaptionHeight = 16;
constexpr int kLine = 1;

// The changes grid: its designed rows below the header and its column widths.
constexpr int kChangeRows = 49;
constexpr int kChangeRowHeight = 18;
constexpr std::array<int, ChangeGridColumns> kChangeColumnWidths = {30, 63, 60, 59, 53, 25, 26, 25, 92, 87};

// A function-local static, so it is built on first use. Load enables the save button only when
// this holds a callable, and BSalvarEstadoClick calls it.
std::function<void()>& SaveStateCommand() {
  static std::function<void()> command;
  return command;
}

// A font of `points` as the window's design sized it on a 96 dpi screen.
QFont DesignFont(int points) {
  QFont font(QStringLiteral("Arial"));
  // Rounds points to pixels at 96 dpi, where adding 36 (half of 72) rounds to the nearest pixel.
  // For example, 8 points gives 804/72 = 11 pixels and 7 points gives 708/72 = 9.
  font.setPixelSize((points * 96 + 36) / 72);
  return font;
}

QColor MarksColour(int marks) {
  // The marks are bit flags. Both bits together give yellow, and no marks or any other value gives
  // a white cell.
  switch (marks) {
    case CellVacated | CellFilled: return kBoth;
    case CellVacated: return kVacated;
    case CellFilled: return kFilled;
    default: return Qt::white;
  }
}

// The caption above an entity's mini timetable.
QString EntityCaption(EntityTable table, int entity) {
  // An entity with no record gets an empty caption. A teacher's caption reads " (abbrev)-name",
  // and a group or room shows only " abbrev".
  const EntityRecord* record = EntityOf(table, entity);
  if (!record) return {};
  const std::string abbrev(FieldText(record->ABREV));
  if (table == EntityTable::Teachers) {
    return platform::ToQString(" (" + abbrev + ")-" + std::string(FieldText(record->NOMBRE)));
  }
  return platform::ToQString(" " + abbrev);
}

}  // namespace

// The mini timetables of one kind of entity, flowed into rows as wide as
// the tab allows, each under its caption; scrolled when they do not fit.
class MiniTimetableBox : public QScrollArea {
 public:
  // The content widget has no parent until setWidget hands it to the scroll area. The widget is
  // not resizable, so the size that Relayout gives it decides when the box scrolls.
  explicit MiniTimetableBox(QWidget* parent) : QScrollArea(parent), content_(new QWidget) {
    setWidget(content_);
    setWidgetResizable(false);
    // The captions show data, not texts of the window.
    ExcludeFromTranslation(content_);
  }

  // Deletes the captions and grids directly. Any pointer handed out by Grids() dangles after this
  // call.
  void Clear() {
    for (const Entry& entry : entries_) {
      delete entry.caption;
      delete entry.grid;
    }
    entries_.clear();
  }

  // Only makes the caption and grid. They are not placed or shown until Relayout, and Actualiza
  // calls it after the last Add.
  void Add(EntityTable table, int entity, int slot) {
    Entry entry;
    entry.caption = new QLabel(content_);
    entry.caption->setTextFormat(Qt::PlainText);
    entry.caption->setText(EntityCaption(table, entity));
    entry.caption->setFont(DesignFont(8));
    entry.caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette palette = entry.caption->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    entry.caption->setPalette(palette);
    entry.grid = new MiniTimetableGrid(table, entity, slot, content_);
    entries_.push_back(entry);
  }

  std::vector<MiniTimetableGrid*> Grids() const {
    std::vector<MiniTimetableGrid*> grids;
    for (const Entry& entry : entries_) grids.push_back(entry.grid);
    return grids;
  }

  // Places mini timetable i in row i div n and column i mod n, n as many as
  // the width takes (at least one: a narrow tab scrolls sideways).
  void Relayout() {
    // Example: with 5 days and 8 hours, a grid is 188 by 125. On an 800-pixel viewport perRow is
    // (800 - 20) / 198 = 3, so entry 4 lands in row 1, column 1, at x = 198. Its grid sits at y =
    // 165 with its caption at y = 147.
    const int width = MiniTimetableGrid::GridWidth();
    const int height = MiniTimetableGrid::GridHeight();
    // The available width is at least one grid plus 30, so perRow is never below 1 and a narrow
    // viewport scrolls sideways instead.
    const int available = std::max(viewport()->width(), width + 30);
    const int perRow = std::max(1, (available - 20) / (width + 10));
    int rows = 0;
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
      const int row = i / perRow;
      const int column = i % perRow;
      const int left = column * (width + 5) + 5;
      entries_[i].grid->setGeometry(left, row * (height + 20) + 20, width, height);
      entries_[i].caption->setGeometry(left, row * (height + 20) + 2, width, kCaptionHeight);
      entries_[i].grid->show();
      entries_[i].caption->show();
      rows = row + 1;
    }
    // The content is as tall as the rows need, and never shorter than the viewport.
    content_->resize(available, std::max(viewport()->height(), rows * (height + 20) + 20));
  }

 protected:
  // Lays out again on every resize, so the number of grids per row follows the viewport's width.
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    Relayout();
  }

 private:
  struct Entry {
    QLabel* caption = nullptr;
    MiniTimetableGrid* grid = nullptr;
  };
  QWidget* content_;
  std::vector<Entry> entries_;
};

// --- MiniTimetableGrid -------------------------------------------------------------------

MiniTimetableGrid::MiniTimetableGrid(EntityTable table, int entity, int slot, QWidget* parent)
    : QWidget(parent), table_(table), entity_(entity), slot_(slot) {
  // The size is fixed once, from the model's week parameters when the grid is made.
  setFixedSize(GridWidth(), GridHeight());
}

// Example: 5 days give 5 × 32 + 28 = 188 pixels.
int MiniTimetableGrid::GridWidth() { return Model().Parameters.DaysPerWeek * kCellWidth + 28; }

int MiniTimetableGrid::GridHeight() {
  const int hours = Model().Parameters.HoursPerDay;
  // Each hour takes 13 pixels, or 25 in half-hour mode, plus 21 for the header. Eight hours give
  // 125, or 221 in half-hour mode.
  return 13 * hours + 21 + (Model().Parameters.HalfHourMode ? hours * 12 : 0);
}

// In half-hour mode an hour row is 24 pixels high, so DrawCell can split it into two 12-pixel
// parts.
int MiniTimetableGrid::RowHeight() { return Model().Parameters.HalfHourMode ? 24 : 12; }

QRect MiniTimetableGrid::CellRect(int column, int row) const {
  // Every cell after the first is offset by one grid line. Column 2 starts at 18 + 1 + 33 = 52 and
  // is 32 wide, and row 3 outside half-hour mode starts at 16 + 1 + 2 × 13 = 43 and is 12 high.
  const int x = column == 0 ? 0 : kHourColumnWidth + kLine + (column - 1) * (kCellWidth + kLine);
  const int y = row == 0 ? 0 : kHeaderRowHeight + kLine + (row - 1) * (RowHeight() + kLine);
  return QRect(x, y, column == 0 ? kHourColumnWidth : kCellWidth, row == 0 ? kHeaderRowHeight : RowHeight());
}

// Draws every cell, header row and hour column included, and only then the grid lines, so the
// fills do not cover the lines.
void MiniTimetableGrid::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setFont(DesignFont(7));
  const int days = Model().Parameters.DaysPerWeek;
  const int hours = Model().Parameters.HoursPerDay;
  for (int row = 0; row <= hours; ++row) {
    for (int column = 0; column <= days; ++column) DrawCell(painter, column, row);
  }
  // The grid lines: a frame, and a line after every column and every row.
  painter.setPen(kGridLine);
  // The bottom-right cell gives the extent of every line. Since QRect::right() is the last pixel
  // inside the cell, right() + 1 falls on the one-pixel gap that CellRect leaves.
  const QRect last = CellRect(days, hours);
  painter.drawLine(0, 0, last.right() + 1, 0);
  painter.drawLine(0, 0, 0, last.bottom() + 1);
  for (int column = 0; column <= days; ++column) {
    const int x = CellRect(column, 0).right() + 1;
    painter.drawLine(x, 0, x, last.bottom() + 1);
  }
  for (int row = 0; row <= hours; ++row) {
    const int y = CellRect(0, row).bottom() + 1;
    painter.drawLine(0, y, last.right() + 1, y);
  }
}

// The save, clip and restore keep each cell's text inside its rectangle and stop the pen and clip
// reaching the next cell. The header branch must therefore restore before its early return.
void MiniTimetableGrid::DrawCell(QPainter& painter, int column, int row) const {
  const QRect cell = CellRect(column, row);
  painter.save();
  painter.setClipRect(cell);
  painter.setPen(Qt::black);
  if (row == 0 || column == 0) {
    painter.fillRect(cell, kFixedCell);
    std::string text;
    if (row == 0 && column > 0) {
      // Day names are cut to their first four characters. substr also accepts names that are
      // shorter.
      text = std::string(FieldText(DayNames[column - 1]).substr(0, 4));
    } else if (column == 0 && row > 0) {
      // Hour row r reads entry 2 × (r - 1) of HourRows: row 1 reads entry 0 and row 3 reads entry
      // 4.
      text = std::string(FieldText(Settings().HourRows[2 * (row - 1)].RowText));
    }
    painter.drawText(cell.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, platform::ToQString(text));
    painter.restore();
    return;
  }

  // The model is indexed by day and hour from 0, one less than the grid's column and row. A single
  // part fills the whole cell. With several parts the first takes the top half and every later
  // part the lower half; in a 24-pixel row the split is at 12.
  const MiniTimetableCell shown = MiniTimetableCellAt(slot_, table_, entity_, column - 1, row - 1);
  const int split = cell.height() / 2;
  for (std::size_t n = 0; n < shown.Parts.size(); ++n) {
    const MiniTimetablePart& part = shown.Parts[n];
    QRect area = cell;
    if (shown.Parts.size() > 1) {
      area = n == 0 ? QRect(cell.left(), cell.top(), cell.width(), split)
                    : QRect(cell.left(), cell.top() + split, cell.width(), cell.height() - split);
    }
    painter.fillRect(area, MarksColour(part.Marks));
    // The part's one-character code goes in a 6-pixel strip starting 2 pixels in, and its text
    // starts at 9 pixels so the two do not overlap.
    painter.drawText(QRect(area.left() + 2, area.top(), 6, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     platform::ToQString(std::string(1, part.Code)));
    painter.drawText(area.adjusted(9, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, platform::ToQString(part.Text));
  }
  // The dividing line depends only on SplitLine, not on how many parts were drawn.
  if (shown.SplitLine) {
    const int y = cell.top() + split;
    painter.drawLine(cell.left(), y, cell.right(), y);
  }
  painter.restore();
}

// --- TFormVerCambios -----------------------------------------------------------------------

TFormVerCambios::TFormVerCambios(QWidget* owner) : Form(owner, "FormVerCambios", "Cambios") {
  salvarEstado_ = Named<QPushButton>(this, "BSalvarEstado", "Salvar &estado actual");
  poner_ = Named<QPushButton>(this, "BPoner", "&Poner");
  noPoner_ = Named<QPushButton>(this, "BNoPoner", "&No poner");
  alto_ = Named<QPushButton>(this, "BAlto", "&Alto");
  ponerDesplazadas_ = Named<QPushButton>(this, "BPonerDesplazadas", "Poner desplazadas (&Generar)");
  navigation_ = {Named<QPushButton>(this, "BPrimera", "&Primera"), Named<QPushButton>(this, "BAnterior", "&Anterior"),
                 Named<QPushButton>(this, "BSiguiente", "&Siguiente"),
                 Named<QPushButton>(this, "BUltima", "&Última")};
  combinaciones_ = Named<QLabel>(this, "LCombinaciones", "Combinaciones: ");
  actual_ = Named<QLabel>(this, "LActual", "Actual: ");
  // Enter refuses: placing is a choice the user makes on purpose.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  // Enter therefore presses "&No poner" and never places anything by accident.
  noPoner_->setDefault(true);

  // Each action ends the modal loop with its own result code, which Answer turns back into a
  // button. Navigation and saving leave the window open.
  connect(poner_, &QPushButton::clicked, this, [this] { done(ChangeViewPlace); });
  connect(noPoner_, &QPushButton::clicked, this, [this] { done(ChangeViewDoNotPlace); });
  connect(alto_, &QPushButton::clicked, this, [this] { done(ChangeViewHalt); });
  connect(ponerDesplazadas_, &QPushButton::clicked, this, [this] { done(ChangeViewPlaceDisplaced); });
  connect(navigation_[0], &QPushButton::clicked, this, &TFormVerCambios::BPrimeraClick);
  connect(navigation_[1], &QPushButton::clicked, this, &TFormVerCambios::BAnteriorClick);
  connect(navigation_[2], &QPushButton::clicked, this, &TFormVerCambios::BSiguienteClick);
  connect(navigation_[3], &QPushButton::clicked, this, &TFormVerCambios::BUltimaClick);
  connect(salvarEstado_, &QPushButton::clicked, this, &TFormVerCambios::BSalvarEstadoClick);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {salvarEstado_, poner_, noPoner_, ponerDesplazadas_, alto_}) buttons->addWidget(button);
  buttons->addSpacing(20);
  buttons->addWidget(combinaciones_);
  buttons->addWidget(navigation_[0]);
  buttons->addWidget(navigation_[1]);
  buttons->addWidget(actual_);
  buttons->addWidget(navigation_[2]);
  buttons->addWidget(navigation_[3]);
  buttons->addStretch();

  // The reasons (reasons mode) or the rows of the changes (proposals mode).
  listBox_ = Named<QListWidget>(this, "ListBox");
  changesGrid_ = Named<QTableWidget>(this, "StringGridCambios");
  // The grid starts with the designed 49 rows. FillChangesGrid adds rows when a combination lists
  // more changes.
  changesGrid_->setColumnCount(ChangeGridColumns);
  changesGrid_->setRowCount(kChangeRows);
  changesGrid_->verticalHeader()->hide();
  changesGrid_->verticalHeader()->setDefaultSectionSize(kChangeRowHeight);
  changesGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  changesGrid_->setSelectionMode(QAbstractItemView::NoSelection);
  for (int column = 0; column < ChangeGridColumns; ++column) {
    changesGrid_->setColumnWidth(column, kChangeColumnWidths[column]);
  }

  // The valuation: the current timetable and the combination shown.
  auto* valuation = new QGridLayout;
  valuation->setHorizontalSpacing(12);
  valuation->addWidget(Named<QLabel>(this, "LHuecosProfesores", "Huecos en Profesores"), 0, 1, 1, 2, Qt::AlignCenter);
  // These four arrays run in parallel, indexed by figure. Figure i has its caption in row 1 and
  // its current and proposed values in rows 2 and 3, all in column i + 1, because column 0 holds
  // the row captions.
  static const char* const kCaptionNames[ValuationFigures] = {"LTotal",    "LMedia",       "LX",         "LP",
                                                              "LAlternas", "LPonderacion", "LValoracion"};
  static const char* const kCaptions[ValuationFigures] = {
      "Total", "Media", "'x'", "'p'", "Alternas:", "Ponderación:", "Valoración "};
  static const char* const kCurrentNames[ValuationFigures] = {"labHuecosp0", "labHuecospm0", "labxp0",   "labpp0",
                                                              "labAlter0",   "labPonder0",   "labValor0"};
  static const char* const kProposalNames[ValuationFigures] = {"labHuecosp", "labHuecospm", "labxp",   "labpp",
                                                               "labAlter",   "labPonder",   "labValor"};
  valuation->addWidget(Named<QLabel>(this, "LEstadoActual", "Estado actual"), 2, 0);
  propuesta_ = Named<QLabel>(this, "LPropuesta", "Propuesta");
  valuation->addWidget(propuesta_, 3, 0);
  for (int figure = 0; figure < ValuationFigures; ++figure) {
    valuation->addWidget(Named<QLabel>(this, kCaptionNames[figure], kCaptions[figure]), 1, figure + 1,
                         Qt::AlignRight);
    current_[figure] = Named<QLabel>(this, kCurrentNames[figure]);
    proposal_[figure] = Named<QLabel>(this, kProposalNames[figure]);
    valuation->addWidget(current_[figure], 2, figure + 1, Qt::AlignRight);
    valuation->addWidget(proposal_[figure], 3, figure + 1, Qt::AlignRight);
  }

  // The legend of the colours.
  auto* legend = new QHBoxLayout;
  const struct {
    const char* shape;
    const char* label;
    const char* text;
    // The swatches use the same colour constants as MarksColour, so the legend matches the cells.
    QColor colour;
  } kLegend[] = {{"ShapeDestino", "LDestino", "Destino", kFilled},
                 {"ShapeOrigen", "LOrigen", "Origen", kVacated},
                 {"ShapeOrigenDestino", "LOrigenDestino", "Origen y destino", kBoth}};
  for (const auto& entry : kLegend) {
    auto* shape = Named<QFrame>(this, entry.shape);
    shape->setFixedSize(16, 16);
    shape->setFrameStyle(QFrame::Box | QFrame::Plain);
    shape->setAutoFillBackground(true);
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, entry.colour);
    shape->setPalette(palette);
    legend->addWidget(shape);
    legend->addWidget(Named<QLabel>(this, entry.label, entry.text));
    legend->addSpacing(12);
  }
  legend->addStretch();

  auto* figures = new QVBoxLayout;
  figures->addLayout(valuation);
  figures->addSpacing(8);
  figures->addLayout(legend);
  figures->addStretch();

  auto* panel = new QWidget;
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(listBox_, 1);
  panelLayout->addWidget(changesGrid_, 1);
  panelLayout->addLayout(figures);

  // The mini timetables, one tab for each kind of entity.
  pageControl_ = Named<QTabWidget>(this, "PageControl1");
  // The tab order of teachers, groups and rooms fixes the indexes of scrollBoxes_ that Actualiza
  // and MiniTimetables rely on.
  static const char* const kTabNames[3] = {"TabProfes", "TabGrupos", "TabAulas"};
  static const char* const kTabTexts[3] = {"Profesores", "Grupos", "Aulas"};
  static const char* const kBoxNames[3] = {"ScrollBoxProfes", "ScrollBoxGrupos", "ScrollBoxAulas"};
  for (int tab = 0; tab < 3; ++tab) {
    QWidget* page = NamedTab(pageControl_, kTabNames[tab], kTabTexts[tab]);
    scrollBoxes_[tab] = new MiniTimetableBox(page);
    RegisterComponent(scrollBoxes_[tab], kBoxNames[tab], nullptr);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scrollBoxes_[tab]);
  }

  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->addWidget(panel);
  splitter->addWidget(pageControl_);
  // Extra height goes to the tabs, below an initial 220-pixel top panel.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({220, 480});

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(splitter, 1);
  resize(1000, 720);
}

ChangeViewAnswer TFormVerCambios::Run(QWidget* owner, const ChangeViewContent& content) {
  // Owned by a unique_ptr, so the form is destroyed when Run returns, after Answer has been read.
  const std::unique_ptr<TFormVerCambios> form = CreateForm<TFormVerCambios>(owner);
  form->Load(content);
  form->setWindowState(form->windowState() | Qt::WindowMaximized);
  // Proposals to choose from are announced as a finished run is.
  if (content.Mode == ChangeViewMode::Proposals) PlayRunSound(RunSound::Finished);
  // The user has to choose: an arrow, whatever the caller was showing.
  const bool busy = QApplication::overrideCursor() != nullptr;
  // The arrow is pushed only when the caller already has an override cursor. restoreOverrideCursor
  // pops it again, which gives back the caller's cursor.
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  ShowModal(*form);
  if (busy) QApplication::restoreOverrideCursor();
  return form->Answer();
}

void TFormVerCambios::Load(const ChangeViewContent& content) {
  content_ = content;
  shown_ = content.FirstCombination;
  // The captions as translated, the counts appended to them.
  if (combinationsCaption_.isNull()) {
    combinationsCaption_ = combinaciones_->text();
    currentCaption_ = actual_->text();
  }
  const bool proposals = content.Mode == ChangeViewMode::Proposals;
  if (proposals) {
    // The combination count follows the caption after a space.
    combinaciones_->setText(combinationsCaption_ + " " + QString::number(content.CombinationCount));
    QStringList headers;
    for (const std::string& header : ChangeGridHeaders()) headers << platform::ToQString(header);
    changesGrid_->setHorizontalHeaderLabels(headers);
  } else {
    listBox_->clear();
    for (const std::string& line : content.ReasonLines) listBox_->addItem(platform::ToQString(line));
  }
  listBox_->setVisible(!proposals);
  changesGrid_->setVisible(proposals);
  propuesta_->setVisible(proposals);
  for (QLabel* label : proposal_) label->setVisible(proposals);

  poner_->setVisible(content.OfferPlace);
  ponerDesplazadas_->setVisible(content.OfferPlaceDisplaced);
  alto_->setVisible(content.OfferHalt);
  for (QPushButton* button : navigation_) button->setVisible(content.OfferNavigation);
  combinaciones_->setVisible(content.OfferNavigation);
  actual_->setVisible(content.OfferNavigation);
  // Without an installed save-state command the button stays disabled.
  salvarEstado_->setEnabled(static_cast<bool>(SaveStateCommand()));
  Actualiza();
}

ChangeViewAnswer TFormVerCambios::Answer() const {
  ChangeViewAnswer answer;
  // Any other result counts as "&No poner", including the rejection when the window is closed.
  switch (result()) {
    case ChangeViewPlace:
    case ChangeViewHalt:
    case ChangeViewPlaceDisplaced: answer.Button = result(); break;
    default: answer.Button = ChangeViewDoNotPlace;  // "&No poner", or closed
  }
  answer.ShownCombination = shown_;
  return answer;
}

int TFormVerCambios::ShownSlot() const {
  // Without combinations there is nothing to show, whatever an unused slot holds.
  return content_.CombinationCount > 0 ? shown_ : -1;
}

void TFormVerCambios::Actualiza() {
  // The grid and figures are refreshed first, and then every box is cleared and refilled. Mini
  // timetables taken earlier from MiniTimetables are deleted at this point.
  FillChangesGrid();
  const int slot = ShownSlot();
  const CombinationEntities entities = CollectCombinationEntities(slot);
  // Pairs each entity table with its list, in the same order as scrollBoxes_.
  const std::pair<EntityTable, const std::vector<int32_t>*> kinds[3] = {{EntityTable::Teachers, &entities.Teachers},
                                                                        {EntityTable::Groups, &entities.Groups},
                                                                        {EntityTable::Rooms, &entities.Rooms}};
  for (int kind = 0; kind < 3; ++kind) {
    MiniTimetableBox* box = scrollBoxes_[kind];
    box->Clear();
    for (const int32_t entity : *kinds[kind].second) box->Add(kinds[kind].first, entity, slot);
    box->Relayout();
  }
}

void TFormVerCambios::FillChangesGrid() {
  // Shows shown_ plus one, so slot 0 reads "1".
  actual_->setText(currentCaption_ + " " + QString::number(shown_ + 1));
  const TimetableModel& model = Model();
  // The current timetable's figures always come from CostStatisticsSlot, so Combinations must
  // reach that slot. A proposal slot outside Combinations gets empty strings.
  const std::array<std::string, ValuationFigures> now = ValuationTexts(model.Combinations[CostStatisticsSlot]);
  const int slot = ShownSlot();
  const bool inRange = slot >= 0 && slot < static_cast<int>(model.Combinations.size());
  const std::array<std::string, ValuationFigures> then =
      inRange ? ValuationTexts(model.Combinations[slot]) : std::array<std::string, ValuationFigures>{};
  for (int figure = 0; figure < ValuationFigures; ++figure) {
    current_[figure]->setText(platform::ToQString(now[figure]));
    proposal_[figure]->setText(platform::ToQString(then[figure]));
  }

  // Every change is listed: the grid grows past its designed rows when a
  // combination moves more.
  const std::vector<ChangeGridRow> rows = CombinationChangeRows(slot);
  changesGrid_->clearContents();
  // clearContents removes the items but keeps the header labels. Ten changes leave 49 rows with 39
  // empty, and 60 changes give 60 rows.
  changesGrid_->setRowCount(std::max(kChangeRows, static_cast<int>(rows.size())));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    for (int column = 0; column < ChangeGridColumns; ++column) {
      changesGrid_->setItem(row, column, new QTableWidgetItem(platform::ToQString(rows[row][column])));
    }
  }
  // The designed widths, widened where this screen's font needs more.
  for (int column = 0; column < ChangeGridColumns; ++column) {
    changesGrid_->resizeColumnToContents(column);
    // A column is never narrower than its design. For a column designed at 63 pixels, contents
    // needing 80 widen it to 80, and contents needing 40 leave it at 63.
    changesGrid_->setColumnWidth(column, std::max(kChangeColumnWidths[column], changesGrid_->columnWidth(column)));
  }
}

std::vector<MiniTimetableGrid*> TFormVerCambios::MiniTimetables(EntityTable table) const {
  switch (table) {
    // Returns a copy of the box's pointers, which stays valid only until the next Actualiza.
    case EntityTable::Teachers: return scrollBoxes_[0]->Grids();
    case EntityTable::Groups: return scrollBoxes_[1]->Grids();
    case EntityTable::Rooms: return scrollBoxes_[2]->Grids();
  }
  // Reached only for a value outside the three tables.
  return {};
}

void TFormVerCambios::Step(CombinationStep step) {
  const int first = content_.FirstCombination;
  // StepCombination works on the offset from the first combination. If FirstCombination is 2 and
  // shown_ is 4, it gets offset 2, and a returned 3 makes shown_ 5.
  shown_ = first + StepCombination(shown_ - first, content_.CombinationCount, step);
  Actualiza();
}

void TFormVerCambios::BPrimeraClick() { Step(CombinationStep::First); }
void TFormVerCambios::BAnteriorClick() { Step(CombinationStep::Previous); }
void TFormVerCambios::BSiguienteClick() { Step(CombinationStep::Next); }
void TFormVerCambios::BUltimaClick() { Step(CombinationStep::Last); }

void TFormVerCambios::BSalvarEstadoClick() {
  // Binds a reference to the shared command and calls it only when it is set.
  if (const std::function<void()>& command = SaveStateCommand()) command();
}

// --- Installation ---------------------------------------------------------------------------

ChangeViewAnswer QtChangeView::Show(const ChangeViewContent& content) {
  // The owner is whatever window is active at the time, and QApplication::activeWindow() returns
  // null when no window is active.
  return TFormVerCambios::Run(QApplication::activeWindow(), content);
}

void InstallChangeWindow() {
  // The view is static, so the pointer handed to SetChangeView stays valid for the rest of the
  // program. Calling this again installs the same object.
  static QtChangeView view;
  SetChangeView(&view);
}

// Replaces the shared command. An empty function disables the save button from the next Load on.
void SetSaveStateCommand(std::function<void()> command) { SaveStateCommand() = std::move(command); }
