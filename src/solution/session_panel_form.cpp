/*
 * Side panel that shows the session or free text selected last in a solution window and cuts,
 * copies, puts, reassigns, splits and searches sessions and writes cell free texts. The
 * constructor builds a session page and a free-text page above a held-session strip.
 * ShowCurrentSession picks what to show from the shared edit state (CurrentSession, EditedSession,
 * CurrentFreeText, EditedFreeText), fills both pages and draws the connection grid. Handlers
 * change that state or the model, wrap the record writes made here in a PlacementTransaction, and
 * refill the pages; TimetableEdited repaints. The session put and both cuts need the window's
 * current cell, while the text put uses the cell given by SetClickedCell.
 */
#include "solution/session_panel_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/session_splitting.h"
#include "engine/model/text_utilities.h"
#include "engine/search/placement_transaction.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "shell/hosted_windows.h"
#include "solution/connection_grid.h"
#include "solution/rules/free_text_entry.h"
#include "solution/rules/manual_editing.h"
#include "solution/rules/room_occupation.h"
#include "solution/rules/session_reassignment.h"
#include "solution/rules/session_texts.h"
#include "solution/session_boxes.h"
#include "solution/session_search_dialog.h"
#include "solution/solution_window.h"
#include "storage/data_module.h"
#include "widgets/model_change_hub.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

namespace {

// Each message is looked up by its key, with a default text: the length caption for a plain or a
// split session, and the warning shown when no free-text record is left, whose %d takes
// FreeTextCapacity.
const MessageKey SSesAct("SSesAct", "Sesi\xF3n actual - Duraci\xF3n :");
const MessageKey SSesActDisg("SSesActDisg", "Sesi\xF3n actual disgregada - Duraci\xF3n :");
const MessageKey SLimTextLib("SLimTextLib", "Se ha alcanzado el l\xEDmite de textos libres disponible (%d)");

QString Q(std::string_view text) { return platform::ToQString(text); }

// A label of the session page beside its caption; shows data only.
QLabel* DataText(QWidget* parent, const char* name) {
  auto* label = Named<QLabel>(parent, name);
  // Kept at least 40 wide, so a cleared label still holds its place in the grid.
  label->setMinimumWidth(40);
  return label;
}

void OpenQuietly(dbase::Table& table) {
  // Opens the table only while it is closed; the result of the work is ignored here.
  if (!table.Active()) (void)RunTableWork([&] { table.Open(); });
}

void ShowNoFreeRecord() {
  // Shown when NuevoTextoLibre returns a negative record; the message's number is
  // FreeTextCapacity.
  platform::UI().ShowMessage(AttentionTitle, FormatMessage(SLimTextLib, FreeTextCapacity), platform::MessageIcon::Stop,
                             platform::MessageButtons::Ok);
}

// A teacher (room) shown for a session: its own, or for one to be chosen
// the chosen one when that names a record in use.
QString ShownEntity(EntityTable table, int32_t own, int32_t chosen) {
  if (own != ToBeChosen) return Q(EntityAbbrev(table, own));
  // For a session whose teacher or room is ToBeChosen, a chosen index with no record, or with a
  // record whose ID is NoEntry, leaves the label blank.
  const EntityRecord* record = EntityOf(table, chosen);
  return record && record->ID != NoEntry ? Q(EntityAbbrev(table, chosen)) : QString();
}

// A label's text as the model holds it: the labels show model texts only.
std::string ModelText(const QLabel* label) {
  std::string text;
  // A text that FromQString cannot convert gives an empty string rather than whatever it left in
  // text.
  return platform::FromQString(label->text(), text) ? text : std::string();
}

QString NumberText(int16_t number) {
  // Numbers outside 0 to ConnectionCapacity-1 show as blank: 3 shows "3", -1 shows nothing.
  return number >= 0 && number < ConnectionCapacity ? QString::number(number) : QString();
}

}  // namespace

TFormInfoSesion::TFormInfoSesion(QWidget* owner) : Form(owner, "FormInfoSesion", "Informaci\xC3\xB3n de la sesi\xC3\xB3n") {
  // Made before the pages, because both build methods lay out its boxes.
  boxes_ = new SessionBoxes(this, {"DBLookupComboDlgTexto", true});
  pages_ = Named<QTabWidget>(this, "PageControl");
  tabSesion_ = BuildSessionPage();
  tabTextoLibre_ = BuildTextPage();

  // The held-session strip under the pages: its caption, the Editar button and the status text,
  // then the timetable summary label.
  lSesEditada_ = Named<QLabel>(this, "LSesEditada");
  lSesEditada_->setWordWrap(true);
  lSesEditada_->setFrameShape(QFrame::StyledPanel);
  lSesEditada_->setMinimumHeight(34);
  bEditar_ = Named<QPushButton>(this, "BEditar", "&Editar");
  bEditar_->setToolTip(QString::fromUtf8("Copiar a sesión editada"));
  labHoras_ = Named<QLabel>(this, "labHoras");
  labHoras_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  labHoras_->setFrameShape(QFrame::StyledPanel);
  labHoras_->setMinimumHeight(70);

  auto* held = new QHBoxLayout;
  held->addWidget(Named<QLabel>(this, "LTitSesEditada", "Sesión almacenada"), 1);
  held->addWidget(bEditar_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(3);
  layout->addWidget(pages_, 1);
  layout->addLayout(held);
  layout->addWidget(lSesEditada_);
  layout->addWidget(labHoras_);

  // A tab change made by the user refills the page brought forward. While filling_ is above zero
  // the change comes from SetPage or a fill, which has already filled that page, so the handler
  // returns.
  connect(pages_, &QTabWidget::currentChanged, this, [this] {
    if (filling_ > 0) return;
    if (pages_->currentWidget() == tabSesion_) {
      FillSessionPage();
    } else {
      FillTextPage();
    }
  });
  connect(bEditar_, &QPushButton::clicked, this, &TFormInfoSesion::BEditarClick);
  // The panel shows the shared edit state as soon as it is made.
  FillSessionPage();
}

TFormInfoSesion::~TFormInfoSesion() {
  // Of the tables ShowCurrentSession opens, only TablaSTOcup is closed here; without a data module
  // nothing is closed.
  if (DataMod) DataMod->TablaSTOcup.Close();
}

QWidget* TFormInfoSesion::BuildSessionPage() {
  QWidget* page = NamedTab(pages_, "TabSesion", "Sesión");
  labNomAsg_ = DataText(page, "labNomAsg");
  labProf_ = DataText(page, "labProf");
  labGrup_ = DataText(page, "labGrup");
  labAula_ = DataText(page, "labAula");
  labConex_ = DataText(page, "labConex");
  labConexFlex_ = DataText(page, "labConexFlex");
  labProfVar_ = DataText(page, "labProfVar");
  labAulaVar_ = DataText(page, "labAulaVar");
  labses_ = DataText(page, "labses");
  labdh_ = DataText(page, "labdh");
  // Only the four main names are bold; the variant labels keep the normal font.
  for (QLabel* value : {labNomAsg_, labProf_, labGrup_, labAula_}) {
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
  }

  // Each row gives a caption, its data label, an optional variant label and the box used to
  // reassign; the group row has no variant label, and the subject and connection rows have
  // neither.
  QGridLayout* grid = boxes_->DescriptionGrid(
      page, {{"LAsig", "Asig:", labNomAsg_},
             {"LProf", "Prof:", labProf_, labProfVar_, boxes_->TeacherBox},
             {"LGrupo", "Grupo:", labGrup_, nullptr, boxes_->GroupBox},
             {"LAula", "Aula:", labAula_, labAulaVar_, boxes_->RoomBox},
             {"LConex", "Conex:", labConex_},
             {"LConexFlex", "Conex. flex:", labConexFlex_}});

  bLimpiar_ = Named<QPushButton>(page, "BLimpiar", "&Limpiar");
  bBuscaSesion_ = Named<QPushButton>(page, "BBuscaSesion", "&Buscar");
  bDisgregar_ = Named<QPushButton>(page, "BDisgregar", "&Disgregar");
  bCopiar_ = Named<QPushButton>(page, "BCopiar", "&Copiar");
  bQuitar_ = Named<QPushButton>(page, "BQuitar", "&Quitar");
  bPoner_ = Named<QPushButton>(page, "BPoner", "&Poner");
  bLimpiar_->setToolTip(QString::fromUtf8("Limpiar  sesiones actual y editada"));
  bBuscaSesion_->setToolTip(QString::fromUtf8("Buscar sesión"));
  bDisgregar_->setToolTip(QString::fromUtf8("Disgregar sesión  múltiple"));
  bCopiar_->setToolTip(QString::fromUtf8("Copiar sesión"));
  bQuitar_->setToolTip(QString::fromUtf8("Quitar/Cortar sesión actual"));
  bPoner_->setToolTip(QString::fromUtf8("Poner/Pegar sesión actual"));
  auto* buttons = new QGridLayout;
  buttons->setSpacing(2);
  const QPushButton* order[] = {bLimpiar_, bBuscaSesion_, bDisgregar_, bCopiar_, bQuitar_, bPoner_};
  // Six buttons in two rows of three: k / 3 gives the row and k % 3 the column, so k = 4
  // (bQuitar_) lands in row 1, column 1.
  for (int k = 0; k < 6; ++k) buttons->addWidget(const_cast<QPushButton*>(order[k]), k / 3, k % 3);

  lDistribucion_ = Named<QLabel>(page, "LDistribucion", "Distribución de las sesiones");
  dgConex_ = new ConnectionGrid(page);
  dgConex_->setObjectName("DGConex");
  dgConex_->setMinimumHeight(40);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(3);
  layout->addLayout(grid);
  layout->addWidget(labses_);
  layout->addWidget(labdh_);
  layout->addLayout(buttons);
  layout->addWidget(lDistribucion_);
  layout->addWidget(dgConex_, 1);

  connect(bPoner_, &QPushButton::clicked, this, &TFormInfoSesion::BPonerClick);
  connect(bQuitar_, &QPushButton::clicked, this, &TFormInfoSesion::BQuitarClick);
  connect(bCopiar_, &QPushButton::clicked, this, &TFormInfoSesion::BCopiarClick);
  connect(bLimpiar_, &QPushButton::clicked, this, &TFormInfoSesion::BLimpiarClick);
  connect(bDisgregar_, &QPushButton::clicked, this, &TFormInfoSesion::BDisgregarClick);
  connect(bBuscaSesion_, &QPushButton::clicked, this, &TFormInfoSesion::BBuscaSesionClick);
  connect(dgConex_, &ConnectionGrid::CellClicked, this, &TFormInfoSesion::DGConexSelectCell);
  connect(dgConex_, &ConnectionGrid::DoubleClicked, this, &TFormInfoSesion::DGConexDblClick);
  // Typing or choosing in any of the three reassignment boxes makes the current session the held
  // one, so a later put carries it.
  for (SessionBox* box : {boxes_->TeacherBox, boxes_->GroupBox, boxes_->RoomBox}) {
    connect(box, &QLineEdit::textEdited, this, &TFormInfoSesion::wwDBLookupComboDlgLibChange);
    connect(box, &LookupEdit::Chosen, this, &TFormInfoSesion::wwDBLookupComboDlgLibChange);
  }
  boxes_->RoomBox->Lookup()->OnEnter = [this](DataLookup&) { wwDBLookupComboDlgAulasLibEnter(); };
  return page;
}

QWidget* TFormInfoSesion::BuildTextPage() {
  QWidget* page = NamedTab(pages_, "TabTextoLibre", "Texto libre");
  QGridLayout* lines = boxes_->TextGrid(page);
  // The lambda captures k, so each of the five line boxes stores its own line on exit; only the
  // first line's drop-down runs DBLookupComboDlgTextoDropDown.
  for (int k = 0; k < 5; ++k) boxes_->LineBoxes[k]->OnExit = [this, k] { DBLookupComboDlgTextoExit(k); };
  boxes_->LineBoxes[0]->Lookup()->OnDropDown = [this](DataLookup&) { DBLookupComboDlgTextoDropDown(); };

  bCopiarTexto_ = Named<QPushButton>(page, "BCopiarTexto", "&Copiar");
  bQuitarTexto_ = Named<QPushButton>(page, "BQuitarTexto", "&Quitar");
  bPonerTexto_ = Named<QPushButton>(page, "BPonerTexto", "&Poner");
  bLimpiarTexto_ = Named<QPushButton>(page, "BLimpiarTexto", "&Limpiar");
  bCopiarTexto_->setToolTip(QString::fromUtf8("Copiar sesión"));
  bQuitarTexto_->setToolTip(QString::fromUtf8("Quitar texto actual"));
  bPonerTexto_->setToolTip(QString::fromUtf8("Poner/Pegar texto"));
  bLimpiarTexto_->setToolTip(QString::fromUtf8("Limpiar textos actual y editado"));
  auto* buttons = new QGridLayout;
  buttons->setSpacing(2);
  buttons->addWidget(bCopiarTexto_, 0, 0);
  buttons->addWidget(bQuitarTexto_, 0, 1);
  buttons->addWidget(bPonerTexto_, 1, 0);
  buttons->addWidget(bLimpiarTexto_, 1, 1);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->addLayout(lines);
  layout->addLayout(buttons);
  layout->addStretch(1);

  connect(bCopiarTexto_, &QPushButton::clicked, this, &TFormInfoSesion::BCopiarTextoClick);
  connect(bQuitarTexto_, &QPushButton::clicked, this, &TFormInfoSesion::BQuitarTextoClick);
  connect(bPonerTexto_, &QPushButton::clicked, this, &TFormInfoSesion::BPonerTextoClick);
  connect(bLimpiarTexto_, &QPushButton::clicked, this, &TFormInfoSesion::BLimpiarTextoClick);
  return page;
}

void TFormInfoSesion::TranslateCaptions() { boxes_->TranslateCaptions(); }

ReassignmentTexts TFormInfoSesion::ShownLabels() const {
  // Read back from the labels, so it holds what FillSessionPage showed last; blank labels give
  // empty texts.
  return {ModelText(labProf_), ModelText(labGrup_), ModelText(labAula_)};
}

void TFormInfoSesion::SetWindow(TMarcoSoluc* window) {
  window_ = window;
  // A null window leaves entities_ as it was. window_ is a QPointer, so Window() turns null once
  // the window is destroyed.
  if (window) entities_ = window->Entities();
}

void TFormInfoSesion::SetClickedCell(int32_t entity, int day, int slot) {
  clickedEntity_ = entity;
  clickedDay_ = day;
  clickedSlot_ = slot;
}

bool TFormInfoSesion::WindowCell(int& day, int& slot, int& entity) const {
  // False with no window as well as with a window that has no current cell.
  return Window() && Window()->CeldaActual(day, slot, entity);
}

void TFormInfoSesion::TimetableEdited() {
  ChangeHub().NotifyTimetableChanged();
  // Every window is told to repaint first; the summary is refreshed only while a window is still
  // attached.
  if (Window()) Window()->MostrarResumen();
}

void TFormInfoSesion::SetPage(QWidget* page) {
  // The counter is raised around the switch, so the tab-change handler does not fill again a page
  // that was just filled.
  ++filling_;
  pages_->setCurrentWidget(page);
  --filling_;
}

// --- Showing ---------------------------------------------------------------

void TFormInfoSesion::ShowCurrentSession() {
  if (DataMod) {
    // The lookup lists and the cell-text and occupation tables are opened before any page reads
    // them.
    for (dbase::Table* table : {&DataMod->TablaNomAsgList, &DataMod->TablaProfList, &DataMod->TablaGrupList,
                                &DataMod->TablaAulaList, &DataMod->TablaTextosCelda, &DataMod->TablaSTOcup}) {
      OpenQuietly(*table);
    }
  }
  // The current session wins; else the held one, but only when no free text is current; else
  // nothing. With CurrentSession -1, EditedSession 7 and CurrentFreeText 2, shown_ is -1 and the
  // text page comes forward.
  shown_ = CurrentSession >= 0                              ? CurrentSession
           : EditedSession >= 0 && CurrentFreeText < 0 ? EditedSession
                                                            : -1;
  // The text page is filled only when a free text is current or held.
  if (CurrentFreeText >= 0 || EditedFreeText >= 0) FillTextPage();
  if (shown_ >= 0) {
    // Showing a session resets the search texts and the shown position.
    SessionTexts = SessionTextSet{};
    ShownPosition = 255;
  }
  // The page always says what is current now, never what was.
  FillSessionPage();
  // The session page comes forward when a session is shown or when no free text is current or
  // held; otherwise the text page does.
  SetPage(shown_ >= 0 || (CurrentFreeText < 0 && EditedFreeText < 0) ? tabSesion_ : tabTextoLibre_);
  ConnectionGridPlan plan;
  // The plan comes from CurrentSession only: a session that is only held leaves the plan empty,
  // and the grid and its caption hidden.
  if (CurrentSession >= 0) plan = ConnectionGridPlan::ForSession(CurrentSession, ConnectionGridForm::Panel);
  dgConex_->setVisible(!plan.Empty());
  lDistribucion_->setVisible(!plan.Empty());
  dgConex_->SetPlan(std::move(plan));
}

void TFormInfoSesion::FillSessionPage() {
  ++filling_;
  // The status line tells the held session, else the held free text.
  const SessionStatusTexts held = TextosSesionActual(EditedSession);
  // When only a free text is held, the status line is left to FillTextPage, which writes it
  // whenever EditedSession is negative.
  if (EditedSession >= 0 || EditedFreeText < 0) TMarcoSoluc::ShowSessionTexts(held.StatusLine, held.PanelLine);
  // Every label, box and button is reset first, so each fill starts empty and enables only what
  // applies below.
  for (QLabel* label : {labNomAsg_, labProf_, labGrup_, labAula_, labConex_, labConexFlex_, labProfVar_, labAulaVar_,
                        labses_, labdh_}) {
    label->clear();
  }
  boxes_->ShowOverrides(nullptr);
  boxes_->EnableReassignment(false);
  for (QPushButton* button : {bLimpiar_, bDisgregar_, bCopiar_, bQuitar_, bPoner_, bEditar_}) button->setEnabled(false);

  const TimetableModel& model = Model();
  // The current session is read only when it lies within LastReadableSession and IsRealSession
  // accepts it; otherwise the page stays empty.
  const SessionRecord* s =
      CurrentSession >= 0 && CurrentSession <= LastReadableSession() ? &model.Sessions[CurrentSession] : nullptr;
  if (s && !IsRealSession(*s)) s = nullptr;
  if (s) {
    labNomAsg_->setText(Q(SubjectAbbrev(s->SubjectName)));
    labProf_->setText(ShownEntity(EntityTable::Teachers, s->Teacher, s->ChosenTeacher));
    labGrup_->setText(Q(EntityAbbrev(EntityTable::Groups, s->Group)));
    labAula_->setText(ShownEntity(EntityTable::Rooms, s->Room, s->ChosenRoom));
    labConex_->setText(NumberText(s->Connection));
    labConexFlex_->setText(NumberText(s->FlexibleConnection));
    boxes_->ShowOverrides(s);
    labdh_->setText(Q(PositionText(s->PlacedCell)));
    // The length is BlockCount times TimeUnitCells: 3 blocks of 2 cells pass 6 to LengthText.
    labses_->setText(Q(MessageText(s->SplitPart ? SSesActDisg : SSesAct) + " " +
                       LengthText(s->BlockCount * TimeUnitCells())));
    // A teacher to be chosen is marked with "*". For a room to be chosen, the room patterns of the
    // subject line are listed, each followed by a space.
    if (s->Teacher == ToBeChosen) labProfVar_->setText("*");
    if (s->Room == ToBeChosen) {
      if (const SubjectLineRecord* line = Model().GetSubjectLine(s->Line)) {
        std::string patterns;
        for (const auto& room : line->AULA) patterns += std::string(FieldText(room)) + " ";
        labAulaVar_->setText(Q(patterns));
      }
    }
  }

  // On a report page only what needs no timetable cell.
  const bool timetable = Window() && Window()->ShownGridMode() != 0;
  // The text tab is open on a timetable page or with no window; a report page has no cell for a
  // text.
  pages_->setTabEnabled(pages_->indexOf(tabTextoLibre_), timetable || !Window());
  const bool edited = EditedSession >= 0;
  // Limpiar and Copiar follow the current session, Editar and Limpiar the held one. Put,
  // reassignment, cut and split need a timetable: cut only when the session is placed, split only
  // for more than one block when CanDisaggregate allows it. A held session alone also enables put.
  if (s) {
    bLimpiar_->setEnabled(true);
    bCopiar_->setEnabled(true);
  }
  if (edited) {
    bEditar_->setEnabled(true);
    bLimpiar_->setEnabled(true);
  }
  if (timetable) {
    if (s) {
      bPoner_->setEnabled(true);
      boxes_->EnableReassignment(true);
      bQuitar_->setEnabled(s->PlacedCell != NotPlaced);
      bDisgregar_->setEnabled(s->BlockCount > 1 && CanDisaggregate(CurrentSession));
    }
    if (edited) bPoner_->setEnabled(true);
  }
  --filling_;
}

void TFormInfoSesion::FillTextPage() {
  ++filling_;
  TimetableModel& model = Model();
  const SessionStatusTexts held = TextosTextoLibre(EditedFreeText);
  if (EditedSession < 0) TMarcoSoluc::ShowSessionTexts(held.StatusLine, held.PanelLine);
  boxes_->ShowFreeText(nullptr, entities_, clickedEntity_);
  for (QPushButton* button : {bLimpiarTexto_, bCopiarTexto_, bQuitarTexto_}) button->setEnabled(false);

  // The current free text, else the held one. With neither, a new record is taken and made
  // current; when none is left the warning is shown, and the boxes stay as cleared unless
  // GetFreeText finds the record.
  int32_t record = CurrentFreeText >= 0 ? CurrentFreeText : EditedFreeText;
  if (record < 0) {
    record = CurrentFreeText = NuevoTextoLibre();
    if (record < 0) ShowNoFreeRecord();
  }
  // Every record of the table is shown, the whole table up; and all three
  // entities it belongs to, so that a put keeps them.
  if (const FreeTextRecord* text = model.GetFreeText(record)) boxes_->ShowFreeText(text, entities_, clickedEntity_);
  // The buttons follow the current free text only; its cut also needs a Cell of 0 or more.
  if (const FreeTextRecord* text = model.GetFreeText(CurrentFreeText)) {
    bLimpiarTexto_->setEnabled(true);
    bCopiarTexto_->setEnabled(true);
    bQuitarTexto_->setEnabled(text->Cell >= 0);
  }
  if (EditedFreeText >= 0) {
    bEditar_->setEnabled(true);
    bLimpiarTexto_->setEnabled(true);
  }
  --filling_;
}

// --- The session page ---------------------------------------------------------

void TFormInfoSesion::ApplyReassignment() {
  TimetableModel& model = Model();
  // A shown session outside the readable range changes nothing.
  if (shown_ < 0 || shown_ > LastReadableSession()) return;
  bool placed = false;
  // placed is the state of the last member visited, and the callback returns false once it sees a
  // placed member.
  WalkRing(shown_, [&](int member) {
    placed = model.Sessions[member].PlacedCell != NotPlaced;
    return !placed;
  });
  // A placed ring changes its teacher, group or room only by being put
  // again ("&Poner"): the timetable it stands in says who it is taught by.
  if (placed) return;
  // With no reassignment in the boxes nothing changes. Otherwise ReassignSession runs inside one
  // transaction, and its result is ignored.
  const std::optional<ReassignmentTexts> boxes = boxes_->Reassignment();
  if (!boxes) return;
  PlacementTransaction edit;
  (void)ReassignSession(shown_, *boxes, ShownLabels(), ReassignmentForm::Panel);
  edit.Commit();
}

void TFormInfoSesion::BPonerClick() {
  int day = 0, slot = 0, entity = 0;
  // Without a window cell nothing happens. That cell is kept as the clicked cell for later text
  // puts.
  if (!WindowCell(day, slot, entity)) return;
  SetClickedCell(entity, day, slot);
  // With no current session, the held one becomes current and is shown before the put.
  if (CurrentSession < 0 && EditedSession >= 0) {
    CurrentSession = EditedSession;
    ShowCurrentSession();
  }
  const std::optional<ReassignmentTexts> boxes = boxes_->Reassignment();
  if (!boxes) return;
  const int32_t s = CurrentSession;
  if (s >= 0) {
    // When the boxes name what the session already has, it is applied (a no-op for a placed ring)
    // and the window makes a plain put.
    if (OverridesAre(s, LookUpReassignment(*boxes))) {
      shown_ = s;
      ApplyReassignment();
      Window()->MPonerClick();
    } else {
      // The ring taken out, reassigned and put back at its own cell; a
      // refusal leaves everything as it was.
      shown_ = s;
      const int outcome = PutReassignedSession(s, *boxes, ShownLabels(), Window()->Entities(), entity);
      if (outcome == PutRefused) {
        FillSessionPage();
        return;
      }
      // PutAndGenerateDisplaced also starts a generation run named "PonerDesplazadas"; after any
      // accepted put the free texts are cleaned and the windows repaint.
      if (outcome == PutAndGenerateDisplaced) StartGenerationRun("PonerDesplazadas");
      Model().DepurarTextosLibres();
      TimetableEdited();
    }
  }
  ShowCurrentSession();
}

void TFormInfoSesion::BQuitarClick() {
  int day = 0, slot = 0, entity = 0;
  if (!WindowCell(day, slot, entity)) return;
  const EntityTable table = Window()->Entities();
  // The session and free text at the window's cell become the held ones before the cut.
  EditedSession = SessionAtCell(table, entity, day, slot);
  EditedFreeText = Model().BuscarTextoLibre(day, slot, table, entity);
  if (CurrentSession >= 0) {
    // Cut as the window cuts: the ring keeps its fixed or marked state and
    // its "*" teacher's counters are counted again.
    EditedSession = CurrentSession;
    (void)TakeOutSession(CurrentSession);
  } else if (EditedSession >= 0) {
    (void)QuitarSesion(table, entity, day, slot);
  }
  // Runs after either branch, and also when no session was current or at the cell.
  Window()->ShowHeldTexts();
  ShowCurrentSession();
  TimetableEdited();
}

void TFormInfoSesion::BCopiarClick() {
  // The current session becomes held and shown, and the boxes are applied if its ring is out of
  // the timetable.
  EditedSession = shown_ = CurrentSession;
  ApplyReassignment();
  ShowCurrentSession();
}

void TFormInfoSesion::BLimpiarClick() {
  // All session state is cleared, including PlacingSession; the free-text state is left alone. The
  // grid is hidden because no session remains.
  PlacingSession = shown_ = EditedSession = CurrentSession = -1;
  ClearSessionNames();
  FillSessionPage();
  dgConex_->hide();
  lDistribucion_->hide();
}

void TFormInfoSesion::DisaggregateSession(int32_t session) {
  // Only a result of 1 leads to a repaint.
  if (::DisaggregateSession(session) != 1) return;
  // The blocks are drawn unit by unit now.
  TimetableEdited();
}

void TFormInfoSesion::BDisgregarClick() {
  shown_ = CurrentSession;
  DisaggregateSession(shown_);
  FillSessionPage();
  // The plan is rebuilt from CurrentSession, because the split session's blocks are now separate
  // units.
  dgConex_->SetPlan(ConnectionGridPlan::ForSession(CurrentSession, ConnectionGridForm::Panel));
}

void TFormInfoSesion::BBuscaSesionClick() {
  // The search dialog writes into SessionTexts. A cancel changes nothing; the boxes are applied to
  // the old shown session before the search moves shown_.
  const std::optional<SessionSearch> search = TFormBuscarSesion::RunIntoSessionTexts(this);
  if (!search) return;
  ApplyReassignment();
  // Empty search names search nothing. A session found becomes both current and held.
  if (search->NamesEmpty()) return;
  shown_ = SearchedSession(shown_);
  if (shown_ >= 0) CurrentSession = EditedSession = shown_;
  ShowCurrentSession();
}

void TFormInfoSesion::BEditarClick() {
  // The held session and held text become current; either may be -1, which clears the current one.
  CurrentSession = EditedSession;
  CurrentFreeText = EditedFreeText;
  ShowCurrentSession();
}

void TFormInfoSesion::DGConexSelectCell(int column, int row) {
  const SessionRecord* s = shown_ >= 0 ? Model().GetSession(shown_) : nullptr;
  // A grid cell is taken only while the shown session belongs to a subject line, and a cell with
  // no session is ignored.
  if (!s || s->Line == NoEntry) return;
  const int32_t session = dgConex_->Plan().SessionAt(column, row);
  if (session < 0) return;
  CurrentSession = EditedSession = session;
  ShowCurrentSession();
}

void TFormInfoSesion::DGConexDblClick() {
  // A double click does what Copiar does.
  EditedSession = shown_ = CurrentSession;
  ApplyReassignment();
  ShowCurrentSession();
}

void TFormInfoSesion::wwDBLookupComboDlgLibChange() {
  // With no current session, an edit in a box changes nothing.
  if (CurrentSession >= 0) EditedSession = CurrentSession;
}

void TFormInfoSesion::wwDBLookupComboDlgAulasLibEnter() {
  // Does nothing without a data module or a current session.
  if (!DataMod || CurrentSession < 0) return;
  (void)RunTableWork([&] { FillRoomOccupation(*DataMod, CurrentSession); });
}

// --- The text page ---------------------------------------------------------------

void TFormInfoSesion::DBLookupComboDlgTextoExit(int line) {
  std::string text;
  // A line that TakeTypedText refuses, or an empty one, is ignored. Any other line is added to the
  // cell-text list, then written into the current free text only when it differs, with the
  // record's bytes recorded in the transaction first.
  if (!TakeTypedText(boxes_->LineBoxes[line]->text(), text) || text.empty()) return;
  if (DataMod) (void)RunTableWork([&] { AddCellText(DataMod->TablaTextosCelda, text); });
  if (FreeTextRecord* record = Model().GetFreeText(CurrentFreeText)) {
    if (FieldText(record->TextLines[line]) == text) return;
    PlacementTransaction edit;
    RecordBytes(*record);
    SetField(record->TextLines[line], text);
    Model().DataModified = true;
    edit.Commit();
  }
}

void TFormInfoSesion::StoreCellTexts() {
  const std::optional<FreeTextEntry> entry = boxes_->Entry();
  // Nothing is stored when the boxes hold no entry.
  if (!entry) return;
  TimetableModel& model = Model();
  for (std::size_t k = 0; k < entry->Lines.size(); ++k) {
    const std::string& text = entry->Lines[k];
    // Empty lines are skipped, so clearing a box keeps the stored line.
    if (text.empty()) continue;
    if (const FreeTextRecord* edited = model.GetFreeText(EditedFreeText);
        edited && FieldText(edited->TextLines[k]) != text) {
      // A held text whose line now differs is no longer the copy, so it is dropped as held.
      EditedFreeText = -1;
    }
    if (FreeTextRecord* current = model.GetFreeText(CurrentFreeText);
        current && FieldText(current->TextLines[k]) != text) {
      PlacementTransaction edit;
      RecordBytes(*current);
      SetField(current->TextLines[k], text);
      model.DataModified = true;
      edit.Commit();
    }
    if (DataMod) (void)RunTableWork([&] { AddCellText(DataMod->TablaTextosCelda, text); });
  }
}

void TFormInfoSesion::DBLookupComboDlgTextoDropDown() {
  // The held text is dropped and the page refilled before the typed lines are stored.
  EditedFreeText = -1;
  FillTextPage();
  StoreCellTexts();
}

void TFormInfoSesion::BCopiarTextoClick() {
  StoreCellTexts();
  // The typed lines are stored first, so the held text is the current one as edited.
  EditedFreeText = CurrentFreeText;
  ShowCurrentSession();
}

void TFormInfoSesion::BQuitarTextoClick() {
  int day = 0, slot = 0, entity = 0;
  if (!WindowCell(day, slot, entity)) return;
  const EntityTable table = Window()->Entities();
  EditedSession = SessionAtCell(table, entity, day, slot);
  EditedFreeText = Model().BuscarTextoLibre(day, slot, table, entity);
  if (FreeTextRecord* text = Model().GetFreeText(EditedFreeText)) {
    // Held as it was, so that a put places it elsewhere.
    HoldFreeText(EditedFreeText, true);
    PlacementTransaction cut;
    RecordBytes(*text);
    EmptyFreeText(*text);
    Model().DataModified = true;
    cut.Commit();
  }
  Window()->ShowHeldTexts();
  ShowCurrentSession();
  TimetableEdited();
}

void TFormInfoSesion::BPonerTextoClick() {
  StoreCellTexts();
  // The cell is day times CellsPerDay plus slot: day 2, slot 3 with 8 cells a day gives 19. A cell
  // out of range puts nothing, although the typed lines were stored just above.
  const int cell = clickedDay_ * CellsPerDay() + clickedSlot_;
  if (clickedDay_ < 0 || clickedSlot_ < 0 || clickedSlot_ >= CellsPerDay() || cell >= WeekCellCount()) return;
  if (CurrentFreeText < 0 && EditedFreeText >= 0) {
    CurrentFreeText = EditedFreeText;
    ShowCurrentSession();
  }
  const std::optional<FreeTextEntry> entry = boxes_->Entry();
  if (!entry) return;
  const FreeTextRecord* current = Model().GetFreeText(CurrentFreeText);
  // A current text on another cell is not moved: a new record is taken for this cell, and with
  // none left the warning is shown and nothing is put.
  if (!current || current->Cell != cell) {
    CurrentFreeText = NuevoTextoLibre();
    if (CurrentFreeText < 0) {
      ShowNoFreeRecord();
      return;
    }
  }
  EditedFreeText = CurrentFreeText;
  // The page is refilled and the windows repaint only when StoreFreeText succeeds.
  if (StoreFreeText(CurrentFreeText, cell, *entry)) {
    FillTextPage();
    TimetableEdited();
  }
}

void TFormInfoSesion::BLimpiarTextoClick() {
  for (SessionBox* box : boxes_->LineBoxes) box->clear();
  // With both text states cleared, FillTextPage takes a new record and makes it current.
  EditedFreeText = CurrentFreeText = -1;
  FillTextPage();
}
