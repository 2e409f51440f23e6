// The pages "Profes.", "Grupos" and "Aulas" of the data window: the edit
// panel of the entity's table with its navigator, "Ordenar por:" buttons
// and add button above the subject lines of the current entity.
#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dataentry/data_window.h"
#include "dataentry/rules/entity_pages.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "shell/hosted_windows.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/flow_layout.h"
#include "widgets/screen_fit.h"
#include "widgets/table_work.h"

namespace {

// The caption of the three teacher lookups built in BuildEntityPanels, and the tooltip of the
// teachers' search button when that panel keeps its navigator's own button names.
const MessageKey SListaProf("SListaProf", "Lista de profesores");

// One field of an edit panel: its edit and label, the label's text, the
// field and the edit's width in characters (0: as wide as there is room).
struct FieldSpec {
  const char* edit;
  const char* label;
  const char* caption;  // UTF-8
  // The table field the edit is bound to. "DEPART" and "TUTOR" get a lookup edit instead of a
  // plain one, and the panel keeps the "ABREV" and "N" edits as Abbrev and Number.
  const char* field;
  // Worked example: a width of 10 makes the edit ten advances of 'W' plus 16 pixels wide. A width
  // of 0 leaves the width free and gives the edit stretch 1 within its row.
  int width;
};

// Everything BuildEntityPanel needs for one entity page. SpecOf holds one constant instance for
// each kind.
struct PanelSpec {
  const char* panel;
  const char* navigator;
  const char* order;  // the "Ordenar por:" group
  const char* add;
  const char* addCaption;
  // The fields in panel order. The index firstRow starts the second row of fields.
  std::vector<FieldSpec> fields;
  // The fields of the first row of the panel; the others go below.
  std::size_t firstRow;
  // The "Ordenar por:" buttons, by Tag 1, 2 ...
  std::vector<std::pair<const char*, const char*>> orders;
  // The names of the navigator's buttons, when not its own (First, Prior
  // page, Prior, Next, Next page, Last, Insert, Delete).
  int firstButton;
  // Tooltips for the eight standard buttons, used only when firstButton is above 0. The teachers'
  // spec leaves them empty and has firstButton 0.
  const char* hints[8];
};

// The specs are static locals, built on the first call and returned by reference. Any kind other
// than Teachers or Groups gets the rooms' spec.
const PanelSpec& SpecOf(::EntityTable kind) {
  // ABREV, N and NOMBRE go on the first row, and the other three fields go below. A firstButton of
  // 0 keeps the navigator's own button names.
  static const PanelSpec kTeachers{"Draw3D1",
                                   "wwDBNavigator1",
                                   "OrdenarProf",
                                   "BAnadirProfes",
                                   "Añadir profesores (desde plantilla)",
                                   {{"wwDBEditAbrevProf", "LAbrevProf", "Abrev.", "ABREV", 10},
                                    {"wwDBEditNumProf", "LNumProf", "Número", "N", 5},
                                    {"wwDBEditNomProf", "LNomProf", "Nombre", "NOMBRE", 0},
                                    {"wwDBEditMaxHProf", "LMaxHProf", "Máx. horas al día", "MAXHDIA", 3},
                                    {"wwDBEditMinHProf", "LMinHProf", "Mín. horas al día", "MINHDIA", 3},
                                    {"wwDBLookupDepartProf", "LDepartProf", "Departamento", "DEPART", 24}},
                                   3,
                                   {{"BNumProf", "Número"},
                                    {"BAbrevProf", "Abrev."},
                                    {"BNombreProf", "Nombre"},
                                    {"BDepartProf", "Depart."}},
                                   0,
                                   {}};
  // Six fields go on the first row, and MAXALUM, DESCRIP and TUTOR go on the second. The eight
  // buttons become wwNavButton1 to wwNavButton8.
  static const PanelSpec kGroups{"Draw3D2",
                                 "wwDBNavigator2",
                                 "fcButtonGroup1",
                                 "BAnadirGrupo",
                                 "Añadir Grupo (desde plantilla)",
                                 {{"wwDBEditAbrevGrup", "LAbrevGrup", "Abrev.", "ABREV", 10},
                                  {"wwDBEditNumGrup", "LNumGrup", "Número", "N", 5},
                                  {"wwDBEditTurnoGrup", "LTurnoGrup", "Turno", "TURNO", 2},
                                  {"wwDBEditNivelGrup", "LNivelGrup", "Nivel", "NIVEL", 5},
                                  {"wwDBEditCursoGrup", "LCursoGrup", "Curso", "CURSO", 3},
                                  {"wwDBEditGrupoGrup", "LGrupoGrup", "Grupo", "GRUPO", 2},
                                  {"wwDBEditNumAlumGrup", "LNumAlumGrup", "Nº de alumnos", "MAXALUM", 4},
                                  {"wwDBEditDescripGrup", "LDescripGrup", "Descripción", "DESCRIP", 0},
                                  {"wwDBLookupComboDlgProfes4", "LTutorGrup", "Tutor", "TUTOR", 10}},
                                 6,
                                 {{"BNumGrup", "Número"}, {"BAbrevGrup", "Abrev."}, {"BGrupGrup", "Grupo"}},
                                 1,
                                 {"Primer grupo", "Retroceder una página", "Grupo anterior", "Grupo siguiente",
                                  "Avanzar una página", "Último grupo", "Insertar nuevo grupo", "Borrar grupo"}};
  // The buttons become wwNavButton15 (First) up to wwNavButton22 (Delete), that is, 15 plus 0 to
  // 7.
  static const PanelSpec kRooms{"Draw3D3",
                                "wwDBNavigator3",
                                "fcButtonGroup2",
                                "BAnadirAulas",
                                "Añadir aulas (desde plantilla)",
                                {{"wwDBEditAbrevAula", "LAbrevAula", "Abrev.", "ABREV", 10},
                                 {"wwDBEditNumAula", "LNumAula", "Número", "N", 5},
                                 {"wwDBEditNomAula", "LNomAula", "Nombre", "NOMBRE", 0},
                                 {"wwDBEditMaxAAula", "LMaxAAula", "Nº de alumnos", "MAXALUM", 4},
                                 {"wwDBEditEdif", "LEdifAula", "Edificio", "EDIFICIO", 2}},
                                3,
                                {{"BNumAula", "Número"},
                                 {"BNomAula", "Nombre"},
                                 {"BAbrevAula", "Abrev."},
                                 {"BEdifAula", "Edificio"}},
                                15,
                                {"Primer aula", "Retroceder una página", "Aula anterior", "Aula siguiente",
                                 "Avanzar una página", "Última aula", "Insertar nueva aula", "Borrar aula"}};
  switch (kind) {
    case ::EntityTable::Teachers: return kTeachers;
    case ::EntityTable::Groups: return kGroups;
    case ::EntityTable::Rooms: break;
  }
  // Reached for Rooms and for any value outside the three cases.
  return kRooms;
}

// The names of the windows the add button opens. ApplyEntityParameters and BAnadirClick look them
// up with FindWindowLauncher. A name with no launcher leaves the button disabled and makes a click
// do nothing.
const char* LauncherOf(::EntityTable kind) {
  switch (kind) {
    case ::EntityTable::Teachers: return "TFormAnadirProfes";
    case ::EntityTable::Groups: return "TFormAnadirGrupo";
    case ::EntityTable::Rooms: break;
  }
  return "TFormAnadirAulas";
}

// True only for the current row of an open, non-empty table whose ABREV is exactly "*". An
// inactive or empty table has no such row.
bool PseudoRow(const dbase::Table& table) {
  return table.Active() && !table.IsEmpty() && table.GetText("ABREV") == "*";
}

}  // namespace

// --- The panels ---------------------------------------------------------------------

void TMarcoDatos::BuildEntityPanels() {
  TDataMod& d = Data();
  // Fetched once and shared as the caption of all three teacher lists.
  const QString teachers = platform::ToQString(MessageText(SListaProf));
  // Each call builds a new lookup over TablaProfList. It returns ABREV and lists ABREV and NOMBRE.
  // The three lookups made here differ only in object name.
  const auto teacherList = [&](const char* name) {
    auto* lookup = new DataLookup(this);
    lookup->setObjectName(QString::fromLatin1(name));
    lookup->SetCaption(teachers);
    lookup->SetLookupTable(&d.TablaProfList);
    lookup->SetLookupField("ABREV");
    lookup->SetListColumns({DataGridColumn("ABREV"), DataGridColumn("NOMBRE")});
    return lookup;
  };
  searchProf_ = teacherList("wwSearchDialogProf");
  tutorLookup_ = teacherList("wwDBLookupComboDlgProfes4List");
  profesLookup_ = teacherList("wwDBLookupComboDlgProfes2");
  // A drop-down over TablaDepart keyed by DEP. No caption or list columns are set for it here.
  departLookup_ = new DataLookup(this, DataLookup::Style::DropDown);
  departLookup_->setObjectName(QStringLiteral("wwDBLookupDepartProfList"));
  departLookup_->SetLookupTable(&d.TablaDepart);
  departLookup_->SetLookupField("DEP");
  // The lookups must exist before the panels are built, because BuildEntityPanel hands
  // departLookup_ and tutorLookup_ to the DEPART and TUTOR edits.
  for (::EntityTable kind : {::EntityTable::Teachers, ::EntityTable::Groups, ::EntityTable::Rooms}) BuildEntityPanel(kind);
}

void TMarcoDatos::BuildEntityPanel(::EntityTable kind) {
  const PanelSpec& spec = SpecOf(kind);
  TDataMod& d = Data();
  // The table that the navigator and every edit of this panel bind to.
  dbase::Table& table = EntityTableOf(d, kind);
  EntityPanel& panel = PanelOf(kind);
  QWidget* page = TabOf(kind == ::EntityTable::Teachers ? DataPage::TabProfes
                        : kind == ::EntityTable::Groups ? DataPage::TabGrupos
                                                      : DataPage::TabAulas);
  auto* frame = Named<QFrame>(page, spec.panel);
  frame->setFrameShape(QFrame::StyledPanel);
  // As tall as the strip that holds it lets it be (its fields go on over
  // as many lines as its width needs): the rest of the page is the lines'.
  frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  panel.Panel = frame;
  auto* rows = new QVBoxLayout(frame);
  rows->setContentsMargins(6, 4, 6, 4);
  rows->setSpacing(4);

  // Navigator, order and add button.
  using B = DataNavigator::Button;
  // The eight standard buttons come first, in the order the hints and the wwNavButton numbers
  // follow. The teachers' three extra buttons are appended after them.
  std::vector<B> buttons = {B::First, B::PriorPage, B::Prior, B::Next, B::NextPage, B::Last, B::Insert, B::Delete};
  if (kind == ::EntityTable::Teachers) {
    for (B extra : {B::SaveBookmark, B::RestoreBookmark, B::SearchDialog}) buttons.push_back(extra);
  }
  panel.Navigator = new DataNavigator(QString::fromLatin1(spec.navigator), frame, buttons);
  // With firstButton above 0, button b of the first eight is renamed wwNavButton plus (firstButton
  // + b) and gets spec.hints[b] as its tooltip. For example, groups with 1 get wwNavButton1 for
  // First.
  if (spec.firstButton > 0) {
    for (int b = 0; b < 8; ++b) {
      panel.Navigator->SetButtonName(buttons[static_cast<std::size_t>(b)],
                                     QStringLiteral("wwNavButton%1").arg(spec.firstButton + b));
      panel.Navigator->ButtonOf(buttons[static_cast<std::size_t>(b)])->setToolTip(QString::fromUtf8(spec.hints[b]));
    }
  } else {
    // Among the three specs, only the teachers' has firstButton 0, and only the teachers'
    // navigator has the SearchDialog button, so that button exists in this branch.
    panel.Navigator->ButtonOf(B::SearchDialog)->setToolTip(platform::ToQString(MessageText(SListaProf)));
  }
  panel.Navigator->SetTable(&table);
  // The clicked button arrives here cast to int. NavigatorClicked casts it back to the enum.
  panel.Navigator->OnClick = [this, kind](B button) { NavigatorClicked(kind, static_cast<int>(button)); };
  // On a narrow page each row of the panel goes on over more lines: every
  // field stays in view.
  auto* top = new FlowLayout;
  top->addWidget(panel.Navigator);
  auto* order = Named<QGroupBox>(frame, spec.order, "Ordenar por:");
  auto* orderRow = new QHBoxLayout(order);
  orderRow->setContentsMargins(6, 2, 6, 2);
  // The group is exclusive, and its ids run 1, 2 and so on in spec.orders order. That id is the
  // tag BOrdenarClick receives.
  panel.Order = new QButtonGroup(order);
  panel.Order->setExclusive(true);
  int tag = 0;
  for (const auto& [name, caption] : spec.orders) {
    auto* button = Named<QPushButton>(order, name, caption);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    panel.Order->addButton(button, ++tag);
    orderRow->addWidget(button);
  }
  // The first order button starts checked. Every spec lists at least one order, so button(1)
  // exists.
  panel.Order->button(1)->setChecked(true);
  connect(panel.Order, &QButtonGroup::idClicked, this, [this, kind](int id) { BOrdenarClick(kind, id); });
  top->addWidget(order);
  panel.Add = Named<QPushButton>(frame, spec.add, spec.addCaption);
  connect(panel.Add, &QPushButton::clicked, this, [this, kind] { BAnadirClick(kind); });
  top->addWidget(panel.Add);
  rows->addLayout(top);

  // The fields of the current row.
  // The teacher's subjects beside the fields, or below them where the page
  // is too narrow for both.
  auto* fields = new FlowLayout;
  auto* fieldRows = new QVBoxLayout;
  FlowLayout* row = nullptr;
  // A new flow row starts at field 0 and at firstRow. With the rooms' firstRow of 3, ABREV, N and
  // NOMBRE share the first row, and MAXALUM and EDIFICIO share the second.
  for (std::size_t f = 0; f < spec.fields.size(); ++f) {
    const FieldSpec& field = spec.fields[f];
    if (f == 0 || f == spec.firstRow) {
      row = new FlowLayout;
      fieldRows->addLayout(row);
    }
    auto* label = Named<QLabel>(frame, field.label, field.caption);
    QLineEdit* edit = nullptr;
    const std::string name(field.field);
    // DEPART and TUTOR edit through the shared lookups built earlier. departProf_ keeps the
    // department edit for RegisterDepartment.
    if (name == "DEPART" || name == "TUTOR") {
      DataLookup* lookup = name == "DEPART" ? departLookup_ : tutorLookup_;
      auto* combo = new DataLookupEdit(lookup, frame);
      combo->setObjectName(QString::fromLatin1(field.edit));
      combo->Bind(&table, name);
      if (name == "DEPART") departProf_ = combo;
      edit = combo;
    } else {
      auto* plain = new DataEdit(frame);
      plain->setObjectName(QString::fromLatin1(field.edit));
      plain->Bind(&table, name);
      // Kept for focus and locking. RefreshEntityPanel disables Abbrev when names are locked, and
      // NavigatorClicked and BOrdenarClick focus Number or Abbrev.
      if (name == "ABREV") panel.Abbrev = plain;
      if (name == "N") panel.Number = plain;
      edit = plain;
    }
    label->setBuddy(edit);
    if (field.width > 0) {
      // Worked example: a width of 5 gives five advances of 'W' plus 16 pixels.
      edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('W')) * field.width + 16);
    }
    panel.Edits.push_back(edit);
    // A field's label and edit stay on one line, the label no wider than
    // its text.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(4);
    pair->addWidget(label, 0);
    // A fixed-width edit gets stretch 0. An edit of width 0, such as NOMBRE or DESCRIP, gets
    // stretch 1 and takes the rest of its row.
    pair->addWidget(edit, field.width > 0 ? 0 : 1);
    row->AddLayout(pair);
  }
  fields->AddLayout(fieldRows);
  if (kind == ::EntityTable::Teachers) {
    lbAsigProf_ = new QListWidget(frame);
    lbAsigProf_->setObjectName(QStringLiteral("LBAsigProf"));
    // Three text lines high plus 8 pixels, and at least 22 advances of 'W' wide.
    lbAsigProf_->setFixedHeight(lbAsigProf_->fontMetrics().height() * 3 + 8);
    lbAsigProf_->setMinimumWidth(lbAsigProf_->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 22);
    lbAsigProf_->setFocusPolicy(Qt::NoFocus);
    fields->addWidget(lbAsigProf_);
  }
  rows->addLayout(fields);

  // Above the line grid of the page; on a narrow screen its fields scroll
  // sideways rather than widen the window.
  auto* layout = static_cast<QVBoxLayout*>(page->layout());
  // The page's layout must be a QVBoxLayout, since it is cast without a check. Inserting at index
  // 0 puts the panel above whatever the page already holds.
  layout->insertWidget(0, ScreenFit::ScrollSideways(frame, page), 0);
}

// The subject-line grid under each panel. TabEntityShow compares it with ActiveGrid to tell
// whether the page is being shown again.
DataGrid* TMarcoDatos::LineGridOf(::EntityTable kind) const {
  switch (kind) {
    case ::EntityTable::Teachers: return gridAsigProf_;
    case ::EntityTable::Groups: return gridAsigGrup_;
    case ::EntityTable::Rooms: break;
  }
  return gridAsigAula_;
}

void TMarcoDatos::ApplyEntityParameters() {
  const GeneralParameters& p = Model().Parameters;
  // Any non-zero LockEntityNames counts as locked.
  const bool locked = p.LockEntityNames != 0;
  using B = DataNavigator::Button;
  for (::EntityTable kind : {::EntityTable::Teachers, ::EntityTable::Groups, ::EntityTable::Rooms}) {
    EntityPanel& panel = PanelOf(kind);
    // Names that other files rely on: none added, taken away or renamed.
    for (B button : {B::Insert, B::Delete}) panel.Navigator->ButtonOf(button)->setVisible(!locked);
    // Enabled only while names are unlocked and a launcher with the kind's name is registered.
    panel.Add->setEnabled(!locked && FindWindowLauncher(LauncherOf(kind)) != nullptr);
    // Refreshed here so the ABREV lock takes effect on the current row at once.
    RefreshEntityPanel(kind);
  }
  // The teacher's subject list is visible only while UseUndeterminedTeacher is non-zero.
  lbAsigProf_->setVisible(p.UseUndeterminedTeacher != 0);
}

void TMarcoDatos::RefreshEntityPanel(::EntityTable kind) {
  EntityPanel& panel = PanelOf(kind);
  const dbase::Table& table = EntityTableOf(Data(), kind);
  // The undetermined teacher or room is no record to edit.
  const bool editable = !PseudoRow(table);
  // All edits follow the pseudo row first. The lock below can then only take ABREV away; it never
  // turns it back on.
  for (QWidget* edit : panel.Edits) edit->setEnabled(editable);
  if (Model().Parameters.LockEntityNames != 0) panel.Abbrev->setEnabled(false);
  // Teachers also rebuild the subject list of the current teacher.
  if (kind == ::EntityTable::Teachers) ListarAsigProf();
}

void TMarcoDatos::EntityRowShown(::EntityTable kind) {
  RefreshEntityPanel(kind);
  // Nor has it preferences.
  if (prefWidget_ && kind != ::EntityTable::Groups) prefWidget_->setVisible(!PseudoRow(EntityTableOf(Data(), kind)));
  RefreshPrefPanel();
  PanelOf(kind).Navigator->update();
}

void TMarcoDatos::FollowInSolutionWindow(::EntityTable kind, const std::string& abbrev) {
  if (MainForm) MainForm->FollowInSolutionWindow(kind, abbrev);
}

void TMarcoDatos::ListarAsigProf() {
  // Cleared first, so an inactive or empty teacher table leaves the list empty.
  lbAsigProf_->clear();
  const dbase::Table& teachers = Data().TablaProf;
  if (!teachers.Active() || teachers.IsEmpty()) return;
  // One item for each text that TeacherSubjectList gives for the current teacher's ABREV.
  for (const std::string& text : TeacherSubjectList(teachers.GetText("ABREV"))) {
    lbAsigProf_->addItem(platform::ToQString(text));
  }
}

// --- The page and its rows --------------------------------------------------------

void TMarcoDatos::TabEntityShow(::EntityTable kind) {
  DataGrid* grid = LineGridOf(kind);
  if (ActiveGrid == grid) {
    // Shown again (the window comes back): the page's tables are its own
    // again, its lines as they are.
    ActiveDataSet = &Data().TablaAsigEstruct;
    EntityTable = &EntityTableOf(Data(), kind);
    EntityRecords = &Model().Table(kind);
    return;
  }
  // On a first show, the commands are turned off and the lines of the current entity are loaded
  // before the grid becomes ActiveGrid.
  ActualizarMenus();
  HideUnusedLineColumns();
  static_cast<void>(RunTableWork([&] { ShowEntityLines(kind); }));
  ActiveGrid = grid;
  // The teachers' and groups' line grids open on the EDIFICIO column. The rooms' grid keeps its
  // current column.
  if (kind != ::EntityTable::Rooms) grid->SetCurrentField("EDIFICIO");
}

void TMarcoDatos::EntityTableHeard(::EntityTable kind, const dbase::Notification& notification) {
  switch (notification.change) {
    // UpdateData leads to registering the typed department, and only on the teachers' page while
    // it is shown. No other kind acts on it.
    case dbase::Change::UpdateData:
      if (kind == ::EntityTable::Teachers && EntityPageShown(kind)) RegisterDepartment();
      return;
    // A move or a change of rows reloads the lines of the new current entity, but only while that
    // page is shown.
    case dbase::Change::Scroll:
    case dbase::Change::Rows: break;
    // A field typed is the row's once it is posted.
    case dbase::Change::Field:
    case dbase::Change::State: return;
  }
  if (!EntityPageShown(kind)) return;
  static_cast<void>(RunTableWork([&] { EntityRowChanged(kind); }));
}

void TMarcoDatos::RegisterDepartment() {
  TDataMod& d = Data();
  dbase::Table& teachers = d.TablaProf;
  if (!teachers.Active() || PseudoRow(teachers)) return;
  // The department edit writes its text to the field first, so the read that follows sees what the
  // edit holds.
  static_cast<void>(departProf_->Link().Write());
  const std::string typed = teachers.GetText("DEPART");
  // A teacher without a department belongs to "-".
  const bool none = typed.find_first_not_of(' ') == std::string::npos;
  const std::string department = none ? std::string(1, '-') : typed;
  if (none && typed != department) teachers.SetText("DEPART", department);
  static_cast<void>(RunTableWork([&] {
    dbase::Table& departments = d.TablaDepart;
    // The departments table is opened on demand and ordered by DEP, so FindKey searches on that
    // field.
    if (!departments.Active()) departments.Open();
    OrderTableBy(departments, "DEP");
    // A department already listed is not appended again.
    if (departments.FindKey(dbase::Key(department))) return;
    departments.Append();
    departments.SetText("DEP", department);
    departments.Post();
  }));
}

void TMarcoDatos::NavigatorClicked(::EntityTable kind, int button) {
  using B = DataNavigator::Button;
  EntityPanel& panel = PanelOf(kind);
  const dbase::Table& table = EntityTableOf(Data(), kind);
  const bool locked = Model().Parameters.LockEntityNames != 0;
  switch (static_cast<B>(button)) {
    case B::SearchDialog: SearchTeacher(); return;
    case B::Insert:
      // The new row's hook filled and posted it: its lines (none yet) are
      // the ones shown.
      static_cast<void>(RunTableWork([&] { EntityRowChanged(kind); }));
      // Groups always focus Number. Teachers and rooms focus it unless the new row's ABREV shows
      // "*".
      if (kind == ::EntityTable::Groups || panel.Abbrev->text() != QLatin1String("*")) panel.Number->setFocus();
      return;
    // Delete and the bookmark buttons return without touching focus.
    case B::Delete:
    case B::SaveBookmark:
    case B::RestoreBookmark: return;
    default: break;
  }
  // On the pseudo row, a move leaves focus alone. Otherwise focus goes to Number when names are
  // locked, and to Abbrev when they are not.
  if (PseudoRow(table)) return;
  (locked ? panel.Number : panel.Abbrev)->setFocus();
}

void TMarcoDatos::SearchTeacher() {
  TDataMod& d = Data();
  dbase::Table& list = d.TablaProfList;
  if (!list.Active()) return;
  // An empty result means nothing was chosen. The ID is then read from TablaProfList's current
  // row.
  const std::optional<std::string> chosen = searchProf_->Choose(this, {});
  if (!chosen || list.IsEmpty()) return;
  const long long id = list.GetInteger("ID");
  dbase::Table& teachers = d.TablaProf;
  static_cast<void>(RunTableWork([&] {
    // A linear scan of TablaProf by ID. The first match becomes current; with no match, the row
    // stays where it was.
    for (int r = 0; r < teachers.RowCount(); ++r) {
      if (teachers.RowData(r).Integer("ID") == id) {
        static_cast<void>(teachers.GoToRow(r));
        return;
      }
    }
  }));
}

void TMarcoDatos::BOrdenarClick(::EntityTable kind, int tag) {
  static_cast<void>(RunTableWork([&] { OrderEntities(kind, tag); }));
  MostrarPref();
  EntityPanel& panel = PanelOf(kind);
  // The button of the tag is checked again; a tag without a button is skipped.
  if (QAbstractButton* button = panel.Order->button(tag)) button->setChecked(true);
  // Without a page's EntityTable, focus is left alone.
  if (!EntityTable) return;
  // Groups always focus Number. Teachers and rooms do so only when not on the pseudo row of
  // EntityTable.
  if (kind == ::EntityTable::Groups || !PseudoRow(*EntityTable)) panel.Number->setFocus();
}

void TMarcoDatos::BAnadirClick(::EntityTable kind) {
  const WindowLauncher* launcher = FindWindowLauncher(LauncherOf(kind));
  if (!launcher) return;
  TDataMod& d = Data();
  dbase::Table& table = EntityTableOf(d, kind);
  // Kept so it can be put back once the dialog and the saves are done.
  dbase::Table* const active = ActiveDataSet;
  // Bound controls stay quiet while the dialog runs. EnableControls follows the launcher call
  // whatever the dialog did.
  table.DisableControls();
  // Teachers are saved into the model before the dialog as well as after it.
  if (kind == ::EntityTable::Teachers) static_cast<void>(RunTableWork([&] { GuardarProf(); }));
  (*launcher)(this, 0);
  table.EnableControls();
  // The data count as edited, whatever the dialog did.
  UnsavedEdits = true;
  LinesChangedFlag = 1;
  DataChangedFlag = 1;
  // What the dialog appended to the tables goes into the model: a group
  // may bring subject names and lines from its template.
  static_cast<void>(RunTableWork([&] {
    switch (kind) {
      case ::EntityTable::Teachers: GuardarProf(); break;
      case ::EntityTable::Rooms: GuardarAula(); break;
      case ::EntityTable::Groups:
        GuardarNomAsg();
        // The lines are put in N order before GuardarAsig saves them.
        if (d.TablaAsig.Active()) d.TablaAsig.SetIndexName("N");
        GuardarAsig();
        GuardarGrup();
        break;
    }
  }));
  ActiveDataSet = active;
  // The lines shown then follow whichever entity row the table is on now.
  static_cast<void>(RunTableWork([&] { EntityRowChanged(kind); }));
  RefreshEntityPanel(kind);
}

// --- The tables the pages follow ------------------------------------------------

void TMarcoDatos::ListenToTables() {
  TDataMod& d = Data();
  // Each listener's id is stored with its table so StopListening can remove every one of them.
  const auto listen = [this](dbase::Table& table, std::function<void(const dbase::Notification&)> heard) {
    const int id = table.AddListener([heard](dbase::Table&, const dbase::Notification& n) { heard(n); });
    listeners_.emplace_back(&table, id);
  };
  for (::EntityTable kind : {::EntityTable::Teachers, ::EntityTable::Groups, ::EntityTable::Rooms}) {
    listen(EntityTableOf(d, kind), [this, kind](const dbase::Notification& n) { EntityTableHeard(kind, n); });
  }
  listen(d.TablaDepart, [this](const dbase::Notification& n) {
    // Only moves and row changes are acted on; every other notification is ignored.
    if (n.change != dbase::Change::Scroll && n.change != dbase::Change::Rows) return;
    static_cast<void>(RunTableWork([this] { DepartmentRowChanged(); }));
  });
  listen(d.TablaConex, [this](const dbase::Notification& n) {
    if (n.change != dbase::Change::Scroll && n.change != dbase::Change::Rows) return;
    static_cast<void>(RunTableWork([this] { ConnectionRowChanged(); }));
    if (ActiveGrid == gridConex_) ShowConnectionKind();
    if (Page() == DataPage::TabConex) MostrarDistriConex();
  });
  listen(d.TablaNomAsg, [this](const dbase::Notification& n) {
    if (n.change != dbase::Change::Scroll && n.change != dbase::Change::Rows) return;
    if (Page() == DataPage::TabNomAsg) MostrarColorNomAsg();
  });
  // The preference editor follows the row of the page, whatever moved it
  // (a check, a replace, a reload).
  for (dbase::Table* table : {&d.TablaProf, &d.TablaGrup, &d.TablaAula, &d.TablaAsig, &d.TablaAsigEstruct}) {
    // Every table in this list gets its own listener here, in addition to any that the lines above
    // gave it.
    listen(*table, [this](const dbase::Notification& n) {
      if (n.change == dbase::Change::Scroll || n.change == dbase::Change::Rows) FollowCurrentRow();
    });
  }
}

void TMarcoDatos::StopListening() {
  // Every listener recorded by ListenToTables is removed and the record emptied, so a second call
  // removes nothing.
  for (const auto& [table, id] : listeners_) table->RemoveListener(id);
  listeners_.clear();
}
