/*
 * A dialog that creates class groups from a template. The user picks a template and a level and
 * course, types shift, letter and abbreviation, moves optional subjects into the group's list, and
 * creates the group. A planning::GroupBuilder made on the data module does the table work. The
 * optional subjects sit in a fixed table, the group's subjects are edited on TablaAsigTemp through
 * a grid, and created groups show on groups_, a cursor on TablaGrup filtered to them. Changes
 * chain from template to levels to proposed abbreviation to subjects shown; every handler returns
 * early when builder_ was never made, and quiet_ stops moves the code makes on groups_ from
 * refilling the edits.
 */
#include "planning/add_group_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/model/text_utilities.h"
#include "planning/rules/group_builder.h"
#include "planning/rules/own_cursor.h"
#include "planning/rules/planning_texts.h"
#include "planning/rules/templates.h"
#include "platform/qt/qt_text.h"
#include "storage/data_module.h"
#include "storage/settings_file.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/field_input.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

namespace {

using planning::TitleText;

// Caption of the teachers' lookup list, looked up by key with its Spanish default.
const MessageKey SListaProf("SListaProf", "Lista de profesores");

// Texts here are CP1252 strings, turned into QString for the widgets.
QString Q(const std::string& cp1252) { return platform::ToQString(cp1252); }

// A fixed 32×28 arrow button between the optional table and the group's list; its text and hint
// are UTF-8.
QToolButton* MoveButton(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(QString::fromUtf8(text));
  button->setToolTip(QString::fromUtf8(hint));
  button->setFixedSize(32, 28);
  return button;
}

}  // namespace

TFormAnadirGrupo::TFormAnadirGrupo(QWidget* owner, TDataMod* data)
    : Form(owner, "FormAnadirGrupo", "Añadir grupo"), data_(data) {
  // The band of the template, the level and course and the group.
  auto* band = new QGridLayout;
  // Puts a captioned edit into the band, with the label at column and the edit at column + 1, and
  // makes the label the edit's buddy.
  const auto field = [&](int row, int column, const char* name, const char* caption, QWidget* edit) {
    auto* label = Named<QLabel>(this, name, caption);
    label->setBuddy(edit);
    band->addWidget(label, row, column);
    band->addWidget(edit, row, column + 1);
  };
  templates_ = Named<QComboBox>(this, "cbPlantillas");
  templates_->setMinimumContentsLength(18);
  levels_ = Named<QComboBox>(this, "wwDBLookupComboNivCur");
  levels_->setMinimumContentsLength(10);
  levelShown_ = Named<QLabel>(this, "lnivelcur");
  levelShown_->setText(QStringLiteral("----"));
  shift_ = Named<QLineEdit>(this, "EdTurno");
  letter_ = Named<QLineEdit>(this, "EdGrupo");
  abbrev_ = Named<QLineEdit>(this, "EdAbrev");
  shift_->setMaxLength(1);
  letter_->setMaxLength(1);
  abbrev_->setMaxLength(10);
  // The one-character edits get room for three wide letters, and the 10-character abbreviation
  // gets room for eleven.
  for (QLineEdit* edit : {shift_, letter_}) edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 3);
  abbrev_->setFixedWidth(abbrev_->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 11);
  field(0, 0, "LPlantilla", "Plantilla actual:", templates_);
  field(1, 0, "LNivCur", "Nivel/Curso:", levels_);
  band->addWidget(levelShown_, 1, 2);
  field(0, 3, "LTurno", "Turno:", shift_);
  field(1, 3, "LGrupo", "Grupo:", letter_);
  field(0, 5, "LAbrev", "Abreviatura:", abbrev_);
  HoldToFieldRule(shift_, "TURNO", QStringLiteral("Turno"));
  HoldToFieldRule(letter_, "GRUPO", QStringLiteral("Grupo"));
  HoldToFieldRule(abbrev_, "ABREV", QStringLiteral("Abreviatura"));
  create_ = Named<QPushButton>(this, "BCrearGrupo", "3 - Crear grupo");
  exit_ = Named<QPushButton>(this, "BSalir", "&Salir");
  band->addWidget(create_, 1, 6);
  band->setColumnStretch(7, 1);
  band->addWidget(exit_, 0, 8);
  auto* explanation = Named<QLabel>(this, "LExplica",
                                    "1-Seleccione plantilla y Nivel/Curso      2-Escriba turno(opcional) grupo y abrev. Se "
                                    "mostrarán las asig optativas a la izquierda y las comunes a la derecha. Ahora puede "
                                    "añadir las asig. optativas. 3-Pulse crear grupo");
  explanation->setWordWrap(true);

  // The optional subjects.
  optional_ = new QTableWidget(planning::OptionalRows, 2, this);
  optional_->setObjectName(QStringLiteral("SGOptativas"));
  optional_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  optional_->setSelectionMode(QAbstractItemView::SingleSelection);
  optional_->setSelectionBehavior(QAbstractItemView::SelectRows);
  optional_->horizontalHeader()->hide();
  optional_->verticalHeader()->hide();
  optional_->verticalHeader()->setDefaultSectionSize(optional_->fontMetrics().height() + 6);
  optional_->setColumnWidth(0, 40);
  optional_->setColumnWidth(1, 180);
  // Fixed to both column widths plus the vertical scroll bar and 4 pixels, so the optional column
  // never stretches.
  optional_->setFixedWidth(40 + 180 + optional_->verticalScrollBar()->sizeHint().width() + 4);
  right_ = MoveButton(this, "SBDer", "›", "Pasar la optativa al grupo");
  allRight_ = MoveButton(this, "SBDerTodo", "»", "Pasar todas las optativas al grupo");
  left_ = MoveButton(this, "SBIzq", "‹", "Devolver la asignatura a las optativas");
  allLeft_ = MoveButton(this, "SIzqTodo", "«", "Devolver todas las asignaturas a las optativas");

  // The group's list.
  subjects_ = new DataLookup(this);
  subjects_->setObjectName(QStringLiteral("wwDBLookupComboDlgNomAsg"));
  subjects_->SetLookupField("ABREV");
  subjects_->SetCaption(Q(MessageText(planning::SListaNomAsig)));
  subjects_->SetListColumns({DataGridColumn("ABREV", QStringLiteral("Abrev.")), DataGridColumn("NOMBRE", QStringLiteral("Nombre"))});
  teachers_ = new DataLookup(this);
  teachers_->setObjectName(QStringLiteral("wwDBLookupComboDlgProf"));
  teachers_->SetLookupField("ABREV");
  teachers_->SetCaption(Q(MessageText(SListaProf)));
  teachers_->SetListColumns({DataGridColumn("ABREV", QStringLiteral("Abrev.")), DataGridColumn("NOMBRE", QStringLiteral("Nombre"))});
  listGrid_ = new DataGrid(this);
  listGrid_->setObjectName(QStringLiteral("DBGridAsigGrup"));
  DataGridColumn subject("ASIG", QStringLiteral("Asig"), 8);
  // Subject and teacher cells offer a lookup list of abbreviations and names.
  subject.Lookup = subjects_;
  DataGridColumn teacher("PROF", QStringLiteral("Prof"), 8);
  teacher.Lookup = teachers_;
  DataGridColumn hours("NHORAS", QStringLiteral("nº Horas"), 5);
  DataGridColumn sessions("SESI", QStringLiteral("Sesiones"), 14);
  listGrid_->SetColumns({subject, teacher, hours, sessions});
  using B = DataNavigator::Button;
  listNavigator_ = new DataNavigator(QStringLiteral("wwDBNavigator1"), this,
                                     {B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete});
  listNavigator_->SetGrid(listGrid_);

  // The groups created.
  groupsGrid_ = new DataGrid(this);
  groupsGrid_->setObjectName(QStringLiteral("wwDBGridGrupos"));
  groupsGrid_->SetReadOnly(true);
  groupsGrid_->SetRowSelect(true);
  groupsGrid_->SetColumns({DataGridColumn("ABREV", QStringLiteral("Abrev"), 8),
                           DataGridColumn("TURNO", QStringLiteral("T"), 2),
                           DataGridColumn("NIVEL", QStringLiteral("Nivel"), 5),
                           DataGridColumn("CURSO", QStringLiteral("Curso"), 5),
                           DataGridColumn("GRUPO", QStringLiteral("Grupo"), 5)});
  // Delete on this navigator goes to DeleteCreatedGroup, which always answers false, so the
  // navigator never deletes by itself; every other button goes ahead.
  groupsNavigator_ = new DataNavigator(QStringLiteral("wwDBNavigator2"), this,
                                       {B::First, B::Prior, B::Next, B::Last, B::Delete});
  groupsNavigator_->SetGrid(groupsGrid_);
  // The navigator's own delete would pass the data module by.
  groupsNavigator_->BeforeAction = [this](B button) { return button != B::Delete || DeleteCreatedGroup(); };

  auto* moves = new QVBoxLayout;
  moves->addStretch(1);
  for (QToolButton* button : {right_, allRight_, left_, allLeft_}) moves->addWidget(button);
  moves->addStretch(1);
  const auto titled = [&](const char* name, const char* caption, std::initializer_list<QWidget*> widgets) {
    auto* column = new QVBoxLayout;
    column->addWidget(Named<QLabel>(this, name, caption));
    // Only the tables and grids stretch; titles and navigators keep their height.
    for (QWidget* widget : widgets) column->addWidget(widget, widget == optional_ || widget == listGrid_ || widget == groupsGrid_ ? 1 : 0);
    return column;
  };
  auto* lists = new QHBoxLayout;
  lists->addLayout(titled("LOptativas", "Optativas", {optional_}));
  lists->addLayout(moves);
  // The group's list takes three shares of width and the created groups two.
  lists->addLayout(titled("LAsigGrupo", "Asignaturas del grupo", {listNavigator_, listGrid_}), 3);
  lists->addLayout(titled("LGruposCreados", "Grupos creados", {groupsNavigator_, groupsGrid_}), 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(band);
  layout->addWidget(explanation);
  layout->addLayout(lists, 1);
  resize(1060, 620);

  // textEdited fires only on typing, so the setText calls in EdGrupoChange and CreatedGroupChosen
  // do not loop back; those methods call the next step themselves.
  connect(letter_, &QLineEdit::textEdited, this, &TFormAnadirGrupo::EdGrupoChange);
  connect(abbrev_, &QLineEdit::textEdited, this, &TFormAnadirGrupo::EdAbrevChange);
  connect(right_, &QToolButton::clicked, this, &TFormAnadirGrupo::SBDerClick);
  connect(allRight_, &QToolButton::clicked, this, &TFormAnadirGrupo::SBDerTodoClick);
  connect(left_, &QToolButton::clicked, this, &TFormAnadirGrupo::SBIzqClick);
  connect(allLeft_, &QToolButton::clicked, this, &TFormAnadirGrupo::SIzqTodoClick);
  connect(create_, &QPushButton::clicked, this, &TFormAnadirGrupo::BCrearGrupoClick);
  connect(exit_, &QPushButton::clicked, this, &QDialog::reject);

  TraducirTitulos();
  // Without a data module the form stays empty and builder_ stays null, so Run never shows it.
  if (!data_) return;
  subjects_->SetLookupTable(&data_->TablaNomAsgList);
  teachers_->SetLookupTable(&data_->TablaProfList);
  listed_ = planning::ListTemplates();
  // Picks among the listed templates using the template name kept in the settings.
  const std::string chosen = planning::ChooseTemplate(listed_, FieldText(Settings().CurrentTemplateName));
  {
    // Filling the combo opens no template; the chosen one is opened once, by OpenTemplate below.
    const QSignalBlocker quiet(templates_);
    for (const std::string& name : listed_) templates_->addItem(Q(name));
    templates_->setCurrentIndex(templates_->findText(Q(chosen)));
  }
  // Opens both lookup tables, makes the builder and filters the cursor of created groups; a
  // failure returns before the grids are bound and before the change handlers are connected.
  const bool opened = RunTableWork([&] {
    for (dbase::Table* table : {&data_->TablaNomAsgList, &data_->TablaProfList}) {
      if (!table->Active()) table->Open();
    }
    builder_ = std::make_unique<planning::GroupBuilder>(*data_);
    planning::OpenOwnCursor(groups_, data_->TablaGrup, "N");
    groups_.SetFilter(builder_->CreatedGroupsFilter());
    groups_.SetFiltered(true);
  });
  if (!opened) return;
  listGrid_->SetTable(&data_->TablaAsigTemp);
  listNavigator_->SetTable(&data_->TablaAsigTemp);
  groupsGrid_->SetTable(&groups_);
  groupsNavigator_->SetTable(&groups_);
  // Only scrolls outside quiet_, that is the user's own row moves, load a created group into the
  // edits.
  groupsListener_ = groups_.AddListener([this](dbase::Table&, const dbase::Notification& n) {
    if (n.change == dbase::Change::Scroll && !quiet_) CreatedGroupChosen();
  });
  // The combos are connected after the first template is open, so building the form runs the chain
  // only once.
  OpenTemplate(chosen);
  connect(templates_, &QComboBox::currentIndexChanged, this, &TFormAnadirGrupo::cbPlantillasChange);
  connect(levels_, &QComboBox::currentIndexChanged, this, &TFormAnadirGrupo::wwDBLookupComboNivCurChange);
}

TFormAnadirGrupo::~TFormAnadirGrupo() {
  // Unbinds the grids and navigators so none keeps a pointer to a table or cursor as the form
  // goes.
  if (groupsListener_ >= 0) groups_.RemoveListener(groupsListener_);
  listGrid_->SetTable(nullptr);
  listNavigator_->SetTable(nullptr);
  groupsGrid_->SetTable(nullptr);
  groupsNavigator_->SetTable(nullptr);
}

void TFormAnadirGrupo::Run(QWidget* owner) {
  if (!DataMod) return;
  auto form = CreateForm<TFormAnadirGrupo>(owner, DataMod);
  // A builder exists only when the constructor's table work went through; otherwise the dialog is
  // discarded unseen.
  if (form->Builder()) ShowModal(*form);
}

void TFormAnadirGrupo::TraducirTitulos() {
  using namespace planning;
  listGrid_->SetColumnTitle("ASIG", Q(TitleText("SAsig", "Asig.")));
  listGrid_->SetColumnTitle("PROF", Q(TitleText("SProf", "Prof.")));
  listGrid_->SetColumnTitle("NHORAS", Q(MessageText(SNHor)));
  listGrid_->SetColumnTitle("SESI", Q(MessageText(SSesiones)));
  groupsGrid_->SetColumnTitle("ABREV", Q(MessageText(SAbrev)));
  groupsGrid_->SetColumnTitle("NIVEL", Q(MessageText(SNivel)));
  groupsGrid_->SetColumnTitle("CURSO", Q(TitleText("SCurso", "Curso")));
  groupsGrid_->SetColumnTitle("GRUPO", Q(MessageText(SGrupo)));
}

// --- The template and the level and course ------------------------------------------

void TFormAnadirGrupo::OpenTemplate(const std::string& name) {
  // A table that cannot be opened is told; the template's others serve.
  static_cast<void>(RunTableWork([&] { planning::SwitchTemplate(*data_, name); }));
  // FillLevels blocks its signals, so the level is applied by the explicit call next, which also
  // proposes the abbreviation and shows that group's subjects; after that the builder's lists are
  // cleared and the optional table is redrawn.
  FillLevels();
  wwDBLookupComboNivCurChange();
  static_cast<void>(RunTableWork([&] { builder_->ClearLists(); }));
  ShowOptional();
}

void TFormAnadirGrupo::FillLevels() {
  // Each item carries its course row's record number as data and the level and course as tooltip;
  // item index equals row index, so setItemData(r) reaches the item just added.
  const QSignalBlocker quiet(levels_);
  levels_->clear();
  const dbase::Table& courses = data_->TablaNivCurPl;
  for (int r = 0; r < courses.RowCount(); ++r) {
    const dbase::RecordView row = courses.RowData(r);
    levels_->addItem(Q(row.Text("NIVCUR")), static_cast<qulonglong>(courses.RowRecNo(r)));
    levels_->setItemData(r, Q(row.Text("NIVEL") + " " + row.Text("CURSO")), Qt::ToolTipRole);
  }
  // Selects the first course, or none (-1) for an empty table, which the level handler shows as
  // ----.
  levels_->setCurrentIndex(courses.IsEmpty() ? -1 : 0);
}

void TFormAnadirGrupo::cbPlantillasChange() {
  if (!builder_) return;
  std::string name;
  if (!platform::FromQString(templates_->currentText(), name)) return;
  // The combo text is matched back to a listed template name; no match opens nothing.
  name = planning::ListedTemplate(listed_, name);
  if (!name.empty()) OpenTemplate(name);
}

void TFormAnadirGrupo::wwDBLookupComboNivCurChange() {
  if (!builder_) return;
  dbase::Table& courses = data_->TablaNivCurPl;
  const QVariant row = levels_->currentData();
  // Moves the course table to the chosen record before the builder's Level and Course are read;
  // with no item the table stays where it was.
  if (row.isValid()) static_cast<void>(RunTableWork([&] { static_cast<void>(courses.GotoBookmark(row.toULongLong())); }));
  levelShown_->setText(row.isValid() ? Q(builder_->Level() + " " + builder_->Course()) : QStringLiteral("----"));
  EdGrupoChange();
}

void TFormAnadirGrupo::EdGrupoChange() {
  if (!builder_) return;
  std::string shift;
  std::string letter;
  if (!platform::FromQString(shift_->text(), shift) || !platform::FromQString(letter_->text(), letter)) return;
  // Proposed from shift, level, course and letter; a text that fails to convert leaves the
  // abbreviation as it was.
  abbrev_->setText(Q(planning::ProposedGroupAbbrev(shift, builder_->Level(), builder_->Course(), letter)));
  // setText raises no textEdited, so the subjects are refreshed by this direct call.
  EdAbrevChange();
}

void TFormAnadirGrupo::EdAbrevChange() {
  if (!builder_) return;
  std::string abbrev;
  if (!TakeTypedText(abbrev_->text(), abbrev)) return;
  // A failure is reported by RunTableWork, and the optional table is still redrawn.
  static_cast<void>(RunTableWork([&] { builder_->ShowSubjects(abbrev); }));
  ShowOptional();
}

// --- The lists ----------------------------------------------------------------------------

void TFormAnadirGrupo::ShowOptional() {
  // Keeps the user's selected row across a redraw, or takes row 0 when none is selected.
  const int selected = optional_->currentRow();
  const std::vector<planning::OptionalSubject>& rows =
      builder_ ? builder_->Optional() : std::vector<planning::OptionalSubject>();
  for (int r = 0; r < planning::OptionalRows; ++r) {
    // Rows past the end of the list get an empty OptionalSubject, which clears what a longer list
    // left there; with no builder every row is blank.
    const planning::OptionalSubject row = r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)]
                                                                           : planning::OptionalSubject{};
    for (int c = 0; c < 2; ++c) {
      const QString text = Q(c == 0 ? row.Abbrev : row.Name);
      // Existing items are rewritten in place; new ones are made only on the first fill.
      if (QTableWidgetItem* item = optional_->item(r, c)) {
        item->setText(text);
      } else {
        optional_->setItem(r, c, new QTableWidgetItem(text));
      }
    }
  }
  optional_->setCurrentCell(selected < 0 ? 0 : selected, 0);
}

void TFormAnadirGrupo::SBDerClick() {
  if (!builder_) return;
  // With no selection, row 0 is moved.
  const int row = std::max(optional_->currentRow(), 0);
  static_cast<void>(RunTableWork([&] { static_cast<void>(builder_->MoveRight(row)); }));
  ShowOptional();
}

void TFormAnadirGrupo::SBDerTodoClick() {
  if (!builder_) return;
  static_cast<void>(RunTableWork([&] { builder_->MoveAllRight(); }));
  ShowOptional();
}

void TFormAnadirGrupo::SBIzqClick() {
  if (!builder_) return;
  static_cast<void>(RunTableWork([&] { static_cast<void>(builder_->MoveLeft()); }));
  ShowOptional();
}

void TFormAnadirGrupo::SIzqTodoClick() {
  if (!builder_) return;
  static_cast<void>(RunTableWork([&] { builder_->MoveAllLeft(); }));
  ShowOptional();
}

// --- The groups -------------------------------------------------------------------------

void TFormAnadirGrupo::BCrearGrupoClick() {
  if (!builder_) return;
  planning::GroupTexts texts;
  // All three texts must convert, and any one failing creates nothing.
  if (!TakeTypedText(abbrev_->text(), texts.Abbrev) || !TakeTypedText(shift_->text(), texts.Shift) ||
      !TakeTypedText(letter_->text(), texts.Letter)) {
    return;
  }
  static_cast<void>(RunTableWork([&] { static_cast<void>(builder_->CreateGroup(texts)); }));
  const std::vector<int>& created = builder_->CreatedGroups();
  // Selects the last created group's id, or -1 when there is none, which matches no row.
  ShowCreatedGroups(created.empty() ? -1 : created.back());
}

void TFormAnadirGrupo::ShowCreatedGroups(int current) {
  // quiet_ stops the scroll listener from loading groups into the edits while the cursor is
  // refiltered and moved.
  quiet_ = true;
  static_cast<void>(RunTableWork([&] {
    groups_.SetFilter(builder_->CreatedGroupsFilter());
    groups_.Refresh();
    for (int r = 0; r < groups_.RowCount(); ++r) {
      // Every row is checked, and the row whose ID matches becomes current.
      if (groups_.RowData(r).Integer("ID") == current) static_cast<void>(groups_.GoToRow(r));
    }
  }));
  quiet_ = false;
}

void TFormAnadirGrupo::CreatedGroupChosen() {
  if (groups_.IsEmpty()) return;
  const dbase::RecordView row = groups_.Current();
  // Shift and letter go first so EdGrupoChange proposes an abbreviation; the stored abbreviation
  // then replaces it, and its subjects are shown.
  shift_->setText(Q(row.Text("TURNO")));
  letter_->setText(Q(row.Text("GRUPO")));
  EdGrupoChange();
  abbrev_->setText(Q(row.Text("ABREV")));
  EdAbrevChange();
}

bool TFormAnadirGrupo::DeleteCreatedGroup() {
  // Nothing happens without a builder, a current row and the user's confirmation.
  if (!builder_ || groups_.IsEmpty() || !ConfirmRecordDelete()) return false;
  const int id = static_cast<int>(groups_.GetInteger("ID"));
  quiet_ = true;
  static_cast<void>(RunTableWork([&] { static_cast<void>(builder_->DeleteCreatedGroup(id)); }));
  quiet_ = false;
  ShowCreatedGroups(-1);
  // Always false: the builder has done the deleting, so the navigator must not delete again.
  return false;
}
