/*
 * Edits one session and its free text in a two-page dialog, with the boxes and layouts built by
 * SessionBoxes. The session page lists the rows of TablaAsigEditSes, narrowed to the session's
 * connection, with the connection grid under them. When the user scrolls that table, SessionTexts
 * is refilled from the row and the session is sought again. The text page stores the five lines
 * and three entities in a free-text record at the cell the dialog was opened on. quiet_ guards
 * every programmatic move of the table, and Run sets the opener before FormActivate fills either
 * page.
 */
#include "solution/session_editor_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <string>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/session_splitting.h"
#include "engine/model/text_utilities.h"
#include "engine/search/placement_transaction.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "solution/connection_grid.h"
#include "solution/rules/free_text_entry.h"
#include "solution/rules/session_texts.h"
#include "solution/session_boxes.h"
#include "solution/session_search_dialog.h"
#include "solution/solution_window.h"
#include "storage/data_module.h"
#include "widgets/colour_values.h"
#include "widgets/data_grid.h"
#include "widgets/model_change_hub.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

namespace {

// Put before the session's length in labses_; the second key is used when the session is a split
// part.
const MessageKey SSesAct("SSesAct", "Sesi\xF3n actual - Duraci\xF3n :");
const MessageKey SSesActDisg("SSesActDisg", "Sesi\xF3n actual disgregada - Duraci\xF3n :");
// The %d is filled with FreeTextCapacity when no new free-text record can be made.
const MessageKey SLimTextLib("SLimTextLib", "Se ha alcanzado el l\xEDmite de textos libres disponible (%d)");
// Words of the subject lines' titles that no other window looks up.
const MessageKey SConexion("SConexion", "Conexi\xF3n");
const MessageKey SFlex("SFlex", "Flex");
const MessageKey SCon("SCon", "Con");

// Converts model text for Qt through the platform converter.
QString Q(std::string_view text) { return platform::ToQString(text); }

// A title word: its key, with the text this grid gives it (other windows
// may give the key another).
std::string Word(const char* key, const char* spanish) {
  // The looked-up text becomes a std::string while buffer is still alive.
  char buffer[MessageBufferSize];
  return LookupMessage(key, spanish, buffer);
}

// Converts a label back into model text; gives an empty string when the label's text cannot be
// converted.
std::string ModelText(const QLabel* label) {
  std::string text;
  return platform::FromQString(label->text(), text) ? text : std::string();
}

// Opens the table only when it is closed; any failure reported by RunTableWork is dropped, and the
// caller goes on with the table closed.
void OpenQuietly(dbase::Table& table) {
  if (!table.Active()) (void)RunTableWork([&] { table.Open(); });
}

// A Stop message with one OK button, shown when NuevoTextoLibre gives no record.
void ShowNoFreeRecord() {
  platform::UI().ShowMessage(AttentionTitle, FormatMessage(SLimTextLib, FreeTextCapacity), platform::MessageIcon::Stop,
                             platform::MessageButtons::Ok);
}

// The columns of the subject lines' grid, in the order they are shown.
constexpr const char* kColumns[] = {"ASIG",   "GRUP", "PROF", "AULA0",   "EDIFICIO", "NALUM",   "NHORAS",
                                    "SESI",   "TIPO", "NCON", "SESICON", "NCONFLEX", "NIVELCON"};

// Empty or non-numeric text gives NoEntry; std::stoi reads leading digits, so "12" and "12a" both
// give 12 and "a1" gives NoEntry.
int16_t NumberOf(const std::string& text) {
  if (text.empty()) return NoEntry;
  try {
    return static_cast<int16_t>(std::stoi(text));
  } catch (const std::exception&) {
    return NoEntry;
  }
}

}  // namespace

// The editor's boxes take the "wwDBLookupComboDlgTexto" prefix and list rooms without their
// occupation.
TFormEditarSesion1::TFormEditarSesion1(QWidget* owner) : Form(owner, "FormEditarSesion1", "Editar") {
  boxes_ = new SessionBoxes(this, {"wwDBLookupComboDlgTexto", false});
  pages_ = Named<QTabWidget>(this, "PageControl");
  BuildSessionPage();
  BuildTextPage();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  resize(860, 500);

  if (DataMod) {
    dbase::Table& lines = DataMod->TablaAsigEditSes;
    listener_ = lines.AddListener([this](dbase::Table&, const dbase::Notification& notification) {
      // Only Scroll notifications count, and none while quiet_ is set, so the dialog's own moves
      // through the table never rewrite SessionTexts.
      if (notification.change == dbase::Change::Scroll && !quiet_) DataSourceAsigEditSesDataChange();
    });
  }
}

// The grid is detached before the table closes; the listener is removed only if one was added
// (listener_ >= 0).
TFormEditarSesion1::~TFormEditarSesion1() {
  dbGridAsig_->SetTable(nullptr);
  if (DataMod) {
    dbase::Table& lines = DataMod->TablaAsigEditSes;
    if (listener_ >= 0) lines.RemoveListener(listener_);
    lines.Close();
  }
}

void TFormEditarSesion1::BuildSessionPage() {
  tabSesion_ = NamedTab(pages_, "TabSesion", "Sesión");
  QWidget* page = tabSesion_;
  // Value labels are bold and at least 60 pixels wide.
  const auto value = [page](const char* name) {
    auto* label = Named<QLabel>(page, name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setMinimumWidth(60);
    return label;
  };
  labNomAsg_ = value("labNomAsg");
  labProf_ = value("labProf");
  labGrup_ = value("labGrup");
  labAula_ = value("labAula");
  labSesion_ = value("labSesion");
  labTipo_ = value("labTipo");
  labProfVar_ = Named<QLabel>(page, "labProfVar");
  labAulaVar_ = Named<QLabel>(page, "labAulaVar");
  labses_ = Named<QLabel>(page, "labses");
  labdh_ = Named<QLabel>(page, "labdh");

  // Only the teacher, group and room rows get a reassignment box; the group row has no hint label.
  QGridLayout* grid = boxes_->DescriptionGrid(
      page, {{"LAsig", "Asig:", labNomAsg_},
             {"LProf", "Prof:", labProf_, labProfVar_, boxes_->TeacherBox},
             {"LGrupo", "Grupo:", labGrup_, nullptr, boxes_->GroupBox},
             {"LAula", "Aula:", labAula_, labAulaVar_, boxes_->RoomBox},
             {"LSesion", "Sesión:", labSesion_},
             {"LTipo", "Tipo:", labTipo_}});
  // labses_ and labdh_ stack to the right of the description and take the spare width.
  auto* where = new QVBoxLayout;
  where->addWidget(labses_);
  where->addWidget(labdh_);
  where->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(grid);
  top->addLayout(where, 1);

  dbGridAsig_ = new DataGrid(page);
  dbGridAsig_->setObjectName("DBGridAsig");
  dbGridAsig_->SetReadOnly(true);
  dbGridAsig_->SetRowSelect(true);
  std::vector<DataGridColumn> columns;
  // starts_with matches both SESI and SESICON, so both columns get width 9; every other column
  // gets 0.
  for (const char* field : kColumns) {
    // The session strings hold up to 28 characters, seldom more than a few.
    columns.emplace_back(field, QString(), std::string_view(field).starts_with("SESI") ? 9 : 0);
  }
  dbGridAsig_->SetColumns(std::move(columns));
  dbGridAsig_->SetTable(DataMod ? &DataMod->TablaAsigEditSes : nullptr);
  // ASIG cells take their subject name's colours, and NCON and NCONFLEX cells take the colours of
  // the connection with that number. An unknown subject or number, or any other field, keeps the
  // default colours.
  dbGridAsig_->OnCalcCellColors = [](const std::string& field, const dbase::RecordView& row, bool, bool,
                                     QColor& background, QColor& text) {
    TimetableModel& model = Model();
    if (field == "ASIG") {
      const int32_t subject = FindSubjectNameByAbbrev(row.Text("ASIG"), -1);
      if (const SubjectNameRecord* name = subject != NoEntry ? model.GetSubjectName(subject) : nullptr) {
        background = ColourOf(name->COLORFONDO);
        text = ColourOf(name->COLORFUENT);
      }
    } else if (field == "NCON" || field == "NCONFLEX") {
      const int16_t number = NumberOf(row.Text(field));
      if (const ConnectionRecord* connection = number != NoEntry ? model.GetConnection(number) : nullptr) {
        background = ColourOf(connection->COLORFONDO);
        text = ColourOf(connection->COLORFUENT);
      }
    }
  };

  dgConex_ = new ConnectionGrid(page);
  dgConex_->setObjectName("DGConex");
  dgConex_->setFixedHeight(30);

  bOtraSesion_ = Named<QPushButton>(page, "BOtraSesion", "&Otra Sesión");
  bBuscaSesion_ = Named<QPushButton>(page, "BBuscaSesion", "&Buscar Sesión");
  bLimpiar_ = Named<QPushButton>(page, "BLimpiar", "&Limpiar Sesión");
  bDisgregar_ = Named<QPushButton>(page, "BDisgregar", "&Disgregar Sesiónes");
  bAyuda_ = Named<QPushButton>(page, "BAyuda", "&Ayuda");
  bCerrar_ = Named<QPushButton>(page, "BCerrar", "&Cerrar");
  // No help viewer on this platform.
  bAyuda_->setEnabled(false);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {bOtraSesion_, bBuscaSesion_, bLimpiar_, bDisgregar_}) buttons->addWidget(button);
  buttons->addStretch(1);
  buttons->addWidget(bAyuda_);
  buttons->addWidget(bCerrar_);

  auto* left = new QVBoxLayout;
  left->addLayout(top);
  left->addWidget(dbGridAsig_, 1);
  left->addWidget(dgConex_);
  auto* layout = new QHBoxLayout(page);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);

  connect(bOtraSesion_, &QPushButton::clicked, this, &TFormEditarSesion1::BOtraSesionClick);
  // "Buscar Sesión" runs BOtraAsigClick, the search dialog.
  connect(bBuscaSesion_, &QPushButton::clicked, this, &TFormEditarSesion1::BOtraAsigClick);
  connect(bLimpiar_, &QPushButton::clicked, this, &TFormEditarSesion1::BLimpiarClick);
  connect(bDisgregar_, &QPushButton::clicked, this, &TFormEditarSesion1::BDisgregarClick);
  connect(bCerrar_, &QPushButton::clicked, this, &TFormEditarSesion1::BCerrarClick);
}

void TFormEditarSesion1::BuildTextPage() {
  tabTextoLibre_ = NamedTab(pages_, "TabTextoLibre", "Texto libre");
  QWidget* page = tabTextoLibre_;
  QGridLayout* grid = boxes_->TextGrid(page);
  // Column 2 of the text grid takes the spare width.
  grid->setColumnStretch(2, 1);
  for (SessionBox* box : boxes_->LineBoxes) {
    box->setMinimumWidth(220);
    // Leaving a line box adds its typed text to TablaTextosCelda, the table the line look-ups
    // list; when TakeTypedText gives nothing, nothing is added.
    box->OnExit = [box] {
      std::string text;
      if (DataMod && TakeTypedText(box->text(), text)) {
        (void)RunTableWork([&] { AddCellText(DataMod->TablaTextosCelda, text); });
      }
    };
  }
  bOKTextos_ = Named<QPushButton>(page, "BOKTextos", "&OK");
  bCancelarTextos_ = Named<QPushButton>(page, "BCancelarTextos", "&Cancelar");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(bOKTextos_);
  buttons->addWidget(bCancelarTextos_);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addLayout(buttons);
  connect(bOKTextos_, &QPushButton::clicked, this, &TFormEditarSesion1::BOKTextosClick);
  // Cancel closes without storing the lines.
  connect(bCancelarTextos_, &QPushButton::clicked, this, &QDialog::reject);
}

// SetOpener must come first, because FillTextPage passes table_ and entity_ to ShowFreeText. The
// modal result is ignored.
void TFormEditarSesion1::Run(QWidget* owner, EntityTable table, int32_t entity, int day, int slot) {
  auto dialog = CreateForm<TFormEditarSesion1>(owner);
  dialog->SetOpener(table, entity, day, slot);
  dialog->FormActivate();
  (void)ShowModal(*dialog);
}

// day and slot give the cell that BOKTextosClick writes to; table and entity pick the entity box
// that ShowFreeText fills.
void TFormEditarSesion1::SetOpener(EntityTable table, int32_t entity, int day, int slot) {
  table_ = table;
  entity_ = entity;
  day_ = day;
  slot_ = slot;
}

void TFormEditarSesion1::FormActivate() {
  ShowCurrentSession();
  TranslateCaptions();
}

void TFormEditarSesion1::TranslateCaptions() {
  boxes_->TranslateCaptions();
  SetColumnTitles();
}

// Titles come from message keys. With UseFlexibleConnections zero, NCONFLEX and NIVELCON get empty
// titles and are hidden. NIVELCON's title joins SCon and SFlex with no separator.
void TFormEditarSesion1::SetColumnTitles() {
  const bool flexible = Model().Parameters.UseFlexibleConnections != 0;
  const std::pair<const char*, std::string> titles[] = {
      {"ASIG", Word("SAsig", "Asig.")},
      {"GRUP", Word("SGrupo", "Grupo")},
      {"PROF", Word("SProf", "Prof.")},
      {"AULA0", Word("SAula", "Aula")},
      {"NALUM", Word("SNalum", "N\xBA~" "Alum")},
      {"NHORAS", Word("SNHor", "N\xBA~Hor")},
      {"SESI", Word("SSesiones", "Sesiones")},
      {"TIPO", Word("STipo", "Tipo")},
      {"NCON", Word("SConex", "Conex")},
      {"SESICON", Word("SSesiones", "Sesiones") + "~" + MessageText(SConexion)},
      {"NCONFLEX", flexible ? Word("SConex", "Conex") + "~" + MessageText(SFlex) : std::string()},
      {"NIVELCON", flexible ? Word("SNivel", "Nivel") + "~" + MessageText(SCon) + MessageText(SFlex) : std::string()},
      {"EDIFICIO", Word("SEdif", "Edif")},
  };
  for (const auto& [field, title] : titles) dbGridAsig_->SetColumnTitle(field, Q(title));
  for (const char* field : {"NCONFLEX", "NIVELCON"}) dbGridAsig_->SetColumnVisible(field, flexible);
}

// --- Showing ---------------------------------------------------------------

void TFormEditarSesion1::ShowConnectionGrid(bool shown) {
  dbGridAsig_->setVisible(shown);
  dgConex_->setVisible(shown);
}

// Opens the list tables the boxes read. TablaAsigEditSes is opened under quiet_, so any scroll
// notification from opening it leaves SessionTexts alone.
void TFormEditarSesion1::ShowCurrentSession() {
  if (DataMod) {
    for (dbase::Table* table : {&DataMod->TablaNomAsgList, &DataMod->TablaProfList, &DataMod->TablaGrupList,
                                &DataMod->TablaAulaList, &DataMod->TablaTextosCelda}) {
      OpenQuietly(*table);
    }
    quiet_ = true;
    OpenQuietly(DataMod->TablaAsigEditSes);
    quiet_ = false;
  }
  SetColumnTitles();
  shown_ = EditedSession;
  // The text page is filled first when a free text is current or being edited.
  if (CurrentFreeText >= 0 || EditedFreeText >= 0) FillTextPage();
  if (shown_ >= 0) {
    // With a session to show, SessionTexts starts again from an empty set.
    SessionTexts = SessionTextSet{};
    ShownPosition = 255;
  }
  FillSessionPage();
  // For example, no session with EditedFreeText 3 opens on the text page, and no session with no
  // text opens on the session page.
  pages_->setCurrentWidget(shown_ >= 0 || (CurrentFreeText < 0 && EditedFreeText < 0) ? tabSesion_ : tabTextoLibre_);
  if (shown_ < 0) {
    // Nothing to show: no subject lines, the text to write.
    quiet_ = true;
    // A range on ID -1 to -1 leaves the grid only rows whose ID is -1.
    if (DataMod && DataMod->TablaAsigEditSes.Active()) {
      (void)RunTableWork([] {
        dbase::Table& lines = DataMod->TablaAsigEditSes;
        lines.SetIndexName("ID");
        lines.SetRange(dbase::Key(-1), dbase::Key(-1));
      });
    }
    quiet_ = false;
    ShowConnectionGrid(false);
    pages_->setCurrentWidget(tabTextoLibre_);
    FillTextPage();
    boxes_->LineBoxes[0]->setFocus(Qt::OtherFocusReason);
    return;
  }
  ShowSessionOnGrid(shown_);
}

// Finds the session's line by ID and narrows the table to the lines that share its NCONFLEX, or
// else its NCON, or else to that line alone. It then walks to the row that matches SessionTexts,
// or the first row when none does. quiet_ keeps the walk from firing
// DataSourceAsigEditSesDataChange.
void TFormEditarSesion1::ShowSessionOnGrid(int32_t session) {
  const SessionRecord* s = Model().GetSession(session);
  if (!s) return;
  ShowConnectionGrid(true);
  int16_t flexible = NoEntry;
  int16_t connection = NoEntry;
  quiet_ = true;
  if (DataMod && DataMod->TablaAsigEditSes.Active()) {
    (void)RunTableWork([&] {
      dbase::Table& lines = DataMod->TablaAsigEditSes;
      lines.CancelRange();
      lines.SetIndexName("ID");
      // With the line missing, the range stays cancelled and both numbers stay NoEntry.
      if (!lines.FindKey(dbase::Key(s->Line))) return;
      const long long id = lines.GetInteger("ID");
      const std::string ncon = lines.GetText("NCON");
      const std::string nconflex = lines.GetText("NCONFLEX");
      // The line and the lines of its connection.
      if (!nconflex.empty()) {
        flexible = NumberOf(nconflex);
        lines.SetIndexName("NCONFLEX");
        lines.SetRange(dbase::Key(nconflex), dbase::Key(nconflex));
      } else if (!ncon.empty()) {
        connection = NumberOf(ncon);
        lines.SetIndexName("NCON");
        lines.SetRange(dbase::Key(ncon), dbase::Key(ncon));
      } else {
        lines.SetRange(dbase::Key(id), dbase::Key(id));
      }
      // The row of the session: its subject and group, its teacher and
      // room or the pattern that chose them.
      lines.DisableControls();
      // Controls are disabled while the rows are walked and enabled again after.
      lines.First();
      const auto matches = [](const std::string& field, const std::string& text) {
        // A '*' anywhere in the field matches any text, so "P*" matches "ANA"; otherwise the texts
        // must be equal.
        return field.find('*') != std::string::npos || field == text;
      };
      while (!lines.Eof() &&
             !(lines.GetText("ASIG") == SessionTexts.Subject && lines.GetText("GRUP") == SessionTexts.Group &&
               matches(lines.GetText("PROF"), SessionTexts.Teacher) &&
               matches(lines.GetText("AULA0"), SessionTexts.Room))) {
        lines.Next();
      }
      if (lines.Eof()) lines.First();
      lines.EnableControls();
    });
  }
  // Both numbers stay NoEntry when the line has no connection.
  dgConex_->SetPlan(ConnectionGridPlan::ForSession(session, ConnectionGridForm::Editor, flexible, connection));
  // Every row of the connection shows, and a scroll bar under a long line.
  dgConex_->setFixedHeight(std::min(dgConex_->ContentHeight() + 16, 200));
  quiet_ = false;
}

// Status texts come from the session when one is edited or no free text is, and otherwise from the
// free text. Reassignment is offered only for an unplaced session. Disgregar needs at least two
// blocks and CanDisaggregate.
void TFormEditarSesion1::FillSessionPage() {
  const SessionStatusTexts texts =
      EditedSession >= 0 || EditedFreeText < 0 ? TextosSesionActual(EditedSession) : TextosTextoLibre(EditedFreeText);
  TMarcoSoluc::ShowSessionTexts(texts.StatusLine, texts.PanelLine);
  labNomAsg_->setText(Q(SessionTexts.Subject));
  labProf_->setText(Q(SessionTexts.Teacher));
  labGrup_->setText(Q(SessionTexts.Group));
  labAula_->setText(Q(SessionTexts.Room));
  labSesion_->setText(Q(SessionTexts.Length));
  labTipo_->setText(Q(SessionTexts.Type));
  labdh_->setText(Q(SessionTexts.Position));
  labProfVar_->setText(Q(SessionTexts.TeacherHint));
  labAulaVar_->setText(Q(SessionTexts.RoomHint));

  // s is null when shown_ is negative or past LastReadableSession; ShowOverrides then shows no
  // overrides.
  const SessionRecord* s = shown_ >= 0 && shown_ <= LastReadableSession() ? Model().GetSession(shown_) : nullptr;
  boxes_->ShowOverrides(s);
  boxes_->EnableReassignment(s && s->PlacedCell == NotPlaced);
  if (s) {
    // Example: SSesAct followed by " 2" when the length is "2".
    labses_->setText(Q(MessageText(s->SplitPart ? SSesActDisg : SSesAct) + " " + SessionTexts.Length));
  } else {
    labses_->clear();
    labdh_->clear();
  }
  bDisgregar_->setEnabled(s && s->BlockCount > 1 && CanDisaggregate(shown_));
}

// Makes a new free-text record when none is being edited; when none is left, it shows the limit
// message and leaves the page as it was.
void TFormEditarSesion1::FillTextPage() {
  if (EditedFreeText < 0) {
    EditedFreeText = NuevoTextoLibre();
    if (EditedFreeText < 0) {
      ShowNoFreeRecord();
      return;
    }
  }
  const SessionStatusTexts texts = TextosTextoLibre(EditedFreeText);
  // The status line is the free text's only when no session is being edited, so a shown session
  // keeps its own line.
  if (EditedSession < 0) TMarcoSoluc::ShowSessionTexts(texts.StatusLine, texts.PanelLine);
  boxes_->ShowFreeText(Model().GetFreeText(EditedFreeText), table_, entity_);
}

// Writes the boxes' teacher, group or room into an unplaced session, with the old values read back
// from the labels. Reassignment() gives nothing after a refused character, and then nothing is
// written.
void TFormEditarSesion1::ApplyReassignment() {
  const SessionRecord* s = shown_ >= 0 && shown_ <= LastReadableSession() ? Model().GetSession(shown_) : nullptr;
  if (s && s->PlacedCell == NotPlaced) {
    if (const std::optional<ReassignmentTexts> boxes = boxes_->Reassignment()) {
      PlacementTransaction edit;
      const ReassignmentOutcome outcome =
          ReassignSession(shown_, *boxes, {ModelText(labProf_), ModelText(labGrup_), ModelText(labAula_)},
                          ReassignmentForm::Editor);
      // The transaction is committed whatever the outcome; only a Written outcome notifies the
      // hub.
      edit.Commit();
      // The grids and the lists show the session's new teacher, group or room.
      if (outcome == ReassignmentOutcome::Written) ChangeHub().NotifyTimetableChanged();
    }
  }
  // Type keeps up to four characters, trimmed at both ends: " TE X" gives "TE".
  std::string type = ModelText(labTipo_).substr(0, 4);
  while (!type.empty() && type.back() == ' ') type.pop_back();
  while (!type.empty() && type.front() == ' ') type.erase(type.begin());
  SessionTexts.Type = type;
}

// --- Handlers -----------------------------------------------------------------

void TFormEditarSesion1::DataSourceAsigEditSesDataChange() {
  // Ignored while quiet_ is set, and when the table is closed or empty.
  if (quiet_ || !DataMod) return;
  dbase::Table& lines = DataMod->TablaAsigEditSes;
  if (!lines.Active() || lines.IsEmpty()) return;
  SessionTexts.Subject = lines.GetText("ASIG");
  SessionTexts.Teacher = lines.GetText("PROF");
  SessionTexts.Group = lines.GetText("GRUP");
  SessionTexts.Room = lines.GetText("AULA0");
  SessionTexts.Type = lines.GetText("TIPO");
  // Only the first character of SESI is kept: "21" gives "2".
  SessionTexts.Length = lines.GetText("SESI").substr(0, 1);
  shown_ = BuscarSesion(0);
  // EditedSession follows only a session that was found, so a failed search keeps the session
  // being edited.
  if (shown_ >= 0) EditedSession = shown_;
  FillSessionPage();
  dgConex_->update();
}

// Any pending reassignment is written before moving; with all four names empty, there is nothing
// to seek.
void TFormEditarSesion1::BOtraSesionClick() {
  ApplyReassignment();
  if (SessionTexts.Subject.empty() && SessionTexts.Group.empty() && SessionTexts.Teacher.empty() &&
      SessionTexts.Room.empty()) {
    return;
  }
  const int found = BuscarSesion(shown_ >= 0 ? shown_ : 0);
  // A search that fails keeps the current shown_.
  if (found >= 0) shown_ = found;
  // The next block of the same subject, group and teacher, round to the
  // first after the last.
  const int next = TextoPosicion(shown_);
  // With no next block, shown_ stays where the search left it.
  if (next >= 0) shown_ = next;
  EditedSession = shown_;
  FillSessionPage();
}

void TFormEditarSesion1::BOtraAsigClick() {
  // A cancelled search applies nothing; otherwise the reassignment is written before the names are
  // checked.
  const std::optional<SessionSearch> search = TFormBuscarSesion::RunIntoSessionTexts(this);
  if (!search) return;
  ApplyReassignment();
  if (search->NamesEmpty()) return;
  shown_ = SearchedSession(shown_);
  FillSessionPage();
  EditedSession = shown_;
  // ShowCurrentSession reloads the grid and the tab for the session just found.
  ShowCurrentSession();
}

void TFormEditarSesion1::BLimpiarClick() {
  // Nothing shown and nothing held: the page is empty.
  PlacingSession = shown_ = EditedSession = -1;
  // With shown_ at -1, FillSessionPage empties labses_ and labdh_ and disables the reassignment
  // boxes and Disgregar.
  ClearSessionNames();
  FillSessionPage();
  ShowConnectionGrid(false);
}

void TFormEditarSesion1::BDisgregarClick() {
  if (shown_ < 0) return;
  (void)DisaggregateSession(shown_);
  FillSessionPage();
  ShowSessionOnGrid(shown_);
}

// Writes any reassignment and seeks the session again. It then settles each real member of its
// ring in one transaction and accepts the dialog.
void TFormEditarSesion1::BCerrarClick() {
  ApplyReassignment();
  // With nothing shown nothing is sought: there is nothing to close on.
  if (!SessionTexts.Subject.empty()) {
    const int found = BuscarSesion(shown_ >= 0 ? shown_ : 0);
    if (found >= 0) shown_ = found;
  }
  if (shown_ >= 0 && shown_ <= LastReadableSession()) {
    TimetableModel& model = Model();
    PlacementTransaction choose;
    // The callback returns true for every member.
    WalkRing(shown_, [&](int index) {
      SessionRecord& member = model.Sessions[index];
      if (!IsRealSession(member)) return true;
      // A negative ChosenTeacher is set back to NoEntry through SetLogged.
      if (member.ChosenTeacher < 0) SetLogged(member.ChosenTeacher, NoEntry);
      // A "*" teacher still to be chosen is chosen now.
      if (member.Teacher == ToBeChosen && member.ChosenTeacher > LastOverrideValue &&
          member.TeacherOverride > LastOverrideValue) {
        (void)ChooseWildcardTeachers(index, 0);
      }
      return true;
    });
    choose.Commit();
  }
  accept();
}

// Makes the record if needed; when no record is left, the message shows and the dialog still
// closes.
void TFormEditarSesion1::BOKTextosClick() {
  if (EditedFreeText < 0) {
    EditedFreeText = NuevoTextoLibre();
    if (EditedFreeText < 0) {
      ShowNoFreeRecord();
      accept();
      return;
    }
  }
  // For example, day 2 and slot 3 with 10 cells per day give cell 23. The value is used only after
  // the checks below.
  const int cell = day_ * CellsPerDay() + slot_;
  // The entry is stored only when the boxes give one and the day, slot and cell are in range;
  // otherwise the dialog closes without storing.
  if (const std::optional<FreeTextEntry> entry = boxes_->Entry();
      entry && day_ >= 0 && slot_ >= 0 && slot_ < CellsPerDay() && cell < WeekCellCount()) {
    (void)StoreFreeText(EditedFreeText, cell, *entry);
  }
  // Refreshes the status line and the boxes from the stored record.
  FillTextPage();
  accept();
}
