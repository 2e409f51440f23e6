/*
 * Builds the template editor dialog: a combo of the listed templates with a create button, and two
 * pages. One page holds the subject-names grid with colour samples beside it; the other holds the
 * grid of one level-and-course's subjects with a navigator and the level and course edits. Every
 * grid and edit is bound to the data module's template views, and listeners on TablaNivCurPl and
 * TablaNomAsgPl refilter the course subjects and repaint the samples. current_ marks the view the
 * row commands and KeepRowNumber act on, and entering a page sets it and renumbers that view.
 * Switching templates and closing post pending edits first; the destructor closes the views and
 * keeps the splitter positions in the settings.
 */
#include "planning/template_editor_form.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <tuple>

#include "dataentry/rules/table_guards.h"
#include "engine/model/text_utilities.h"
#include "planning/rules/planning_texts.h"
#include "planning/rules/template_editing.h"
#include "planning/rules/templates.h"
#include "platform/code_page.h"
#include "platform/qt/qt_text.h"
#include "shell/colour_dialog.h"
#include "storage/data_module.h"
#include "storage/settings_file.h"
#include "widgets/colour_values.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/page_control.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

// Table name followed by field name of the last title clicked; being static, it outlives the
// dialog, so the red title shows again when the dialog is reopened.
std::string TMarcoPlanti::TemplateSortKey;

namespace {

using planning::TitleText;

// Below this a stored splitter position counts as unset.
constexpr int kLeastSplit = 200;

// Converts Windows-1252 text to a QString.
QString Q(const std::string& cp1252) { return platform::ToQString(cp1252); }

// N is the stored order: renumbering and insertion write it, not the
// user; it stays fixed at the left of its grid.
DataGridColumn NumberColumn() {
  DataGridColumn number("N", QString::fromUtf8("Nº"), 4);
  number.ReadOnly = true;
  return number;
}

// Blank or all-space text returns false and leaves `value` as it was. Otherwise strtol reads base
// 10, so "255abc" gives 255 and text that is not a number gives 0.
bool ReadColour(const std::string& text, int32_t& value) {
  if (text.find_first_not_of(' ') == std::string::npos) return false;
  value = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
  return true;
}

// A sample shape with its "Texto" on it.
BrushSample* MakeSample(QWidget* parent, const char* shapeName, const char* labelName, QLabel*& label) {
  auto* shape = Named<BrushSample>(parent, shapeName);
  shape->setFixedSize(120, 48);
  label = Named<QLabel>(shape, labelName, "Texto");
  label->setAlignment(Qt::AlignCenter);
  // A translucent label lets the shape's brush show behind the text.
  label->setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(shape);
  layout->addWidget(label);
  return shape;
}

}  // namespace

TMarcoPlanti::TMarcoPlanti(QWidget* owner, TDataMod* data)
    : Form(owner, "MarcoPlanti", "Configuración de plantillas"), data_(data) {
  auto* top = new QHBoxLayout;
  auto* current = Named<QLabel>(this, "LPlantilla", "Plantilla actual:");
  templates_ = Named<QComboBox>(this, "cbPlantillas");
  // Editable without insertion: typed text switches only when it matches a listed name
  // (cbPlantillasChange) and never adds an item.
  templates_->setEditable(true);
  templates_->setInsertPolicy(QComboBox::NoInsert);
  templates_->setMinimumContentsLength(24);
  current->setBuddy(templates_);
  create_ = Named<QPushButton>(this, "BCrearPlantilla", "&Crear Plantilla");
  exit_ = Named<QPushButton>(this, "BSalir", "&Salir");
  top->addWidget(current);
  top->addWidget(templates_);
  top->addWidget(create_);
  top->addStretch(1);
  top->addWidget(exit_);

  pages_ = new PageControl(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  namesPage_ = NamedTab(pages_, "TabNomAsg", "Nombres de asignaturas");
  coursesPage_ = NamedTab(pages_, "TabCursos", "Cursos");

  popup_ = Named<QMenu>(this, "PopupMenu1");
  insert_ = Named<QAction>(popup_, "MInsertar", "&Insertar línea");
  // The keys act with the focus on a grid's rows, not in its cell editor.
  insert_->setShortcut(Qt::Key_Insert);
  insert_->setShortcutContext(Qt::WidgetShortcut);
  delete_ = Named<QAction>(popup_, "MSuprimirLinea", "&Suprimir línea");
  // Ctrl+S is the delete-line key, bound like Insert to the grids these actions are added to.
  delete_->setShortcut(Qt::CTRL | Qt::Key_S);
  delete_->setShortcutContext(Qt::WidgetShortcut);
  popup_->addAction(insert_);
  popup_->addAction(delete_);
  connect(insert_, &QAction::triggered, this, &TMarcoPlanti::MInsertarClick);
  connect(delete_, &QAction::triggered, this, &TMarcoPlanti::MSuprimirLineaClick);

  BuildNamesPage(namesPage_);
  BuildCoursesPage(coursesPage_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(pages_, 1);
  resize(940, 620);

  connect(create_, &QPushButton::clicked, this, &TMarcoPlanti::BCrearPlantillaClick);
  connect(exit_, &QPushButton::clicked, this, &QDialog::accept);
  // Each page change enters that page through PageShown.
  pages_->OnShow = [this](QWidget* page) { PageShown(page); };

  if (data_) {
    // Each listener's id is stored with its table so that the destructor can remove it.
    const auto listen = [this](dbase::Table& table, std::function<void(const dbase::Notification&)> heard) {
      listeners_.emplace_back(&table, table.AddListener([heard](dbase::Table&, const dbase::Notification& n) { heard(n); }));
    };
    listen(data_->TablaNivCurPl, [this](const dbase::Notification& n) {
      // Only cursor moves and row changes on the level-course view refilter the course subjects.
      if (n.change == dbase::Change::Scroll || n.change == dbase::Change::Rows) DatSourceNivCurPlDataChange();
    });
    listen(data_->TablaNomAsgPl, [this](const dbase::Notification& n) {
      // Any change on the names view except UpdateData repaints the colour samples.
      if (n.change != dbase::Change::UpdateData) DataSourceNomAsgPlDataChange();
    });
    // The template of the settings when it is listed, else the first.
    listed_ = planning::ListTemplates();
    const std::string chosen = planning::ChooseTemplate(listed_, FieldText(Settings().CurrentTemplateName));
    // The combo is filled before currentTextChanged is connected, so filling it does not trigger a
    // second switch.
    ShowTemplates(chosen);
    SwitchTo(chosen);
    connect(templates_, &QComboBox::currentTextChanged, this, &TMarcoPlanti::cbPlantillasChange);
  }

  // The names page first; the splitters where the user left them.
  const ProgramSettings& settings = Settings();
  // A stored position below 200 is replaced: 150 gives 450, while 500 stays 500.
  const int names = settings.TemplateNamesSplitPosition < kLeastSplit ? 450 : settings.TemplateNamesSplitPosition;
  const int courses = settings.TemplateCoursesSplitPosition < kLeastSplit ? 540 : settings.TemplateCoursesSplitPosition;
  namesSplit_->setSizes({names, 400});
  coursesSplit_->setSizes({courses, 400});
  pages_->setCurrentWidget(namesPage_);
  // Entering the names page directly sets current_, renumbers its view and paints its samples.
  PageShown(namesPage_);
}

TMarcoPlanti::~TMarcoPlanti() {
  ProgramSettings& settings = Settings();
  // QList::value gives 0 when the splitter has no sizes.
  settings.TemplateNamesSplitPosition = namesSplit_->sizes().value(0);
  settings.TemplateCoursesSplitPosition = coursesSplit_->sizes().value(0);
  // Listeners are removed first, so closing the views below calls none of this form's handlers.
  for (const auto& [table, id] : listeners_) table->RemoveListener(id);
  // Grids, navigator and edits are unbound before their views are closed.
  namesGrid_->SetTable(nullptr);
  coursesGrid_->SetTable(nullptr);
  navigator_->SetTable(nullptr);
  level_->Bind(nullptr, {});
  course_->Bind(nullptr, {});
  if (data_) {
    for (dbase::Table* view : {&data_->TablaNomAsgPl, &data_->TablaNomAsgPlList, &data_->TablaNivCurPl,
                               &data_->TablaNivCurPlList, &data_->TablaAsigCurPl}) {
      // All five template views are closed when the dialog goes.
      view->Close();
    }
  }
}

void TMarcoPlanti::Run(QWidget* owner) {
  // Without a data module there is no dialog.
  if (!DataMod) return;
  auto form = CreateForm<TMarcoPlanti>(owner, DataMod);
  ShowModal(*form);
}

// --- The pages ---------------------------------------------------------------------

void TMarcoPlanti::BuildNamesPage(QWidget* page) {
  namesSplit_ = Named<QSplitter>(page, "SplitNomAsgPl");
  namesGrid_ = new DataGrid(namesSplit_);
  namesGrid_->setObjectName(QStringLiteral("DBGridNomAsgPl"));
  DataGridColumn weight("POND", QStringLiteral("Pond."), 5);
  weight.Items = {"1", "2", "3", "4", "5"};
  // ItemsOnly limits the weight to the five listed values.
  weight.ItemsOnly = true;
  namesGrid_->SetColumns({NumberColumn(),
                          DataGridColumn("ABREV", QStringLiteral("Abrev."), 6),
                          DataGridColumn("ABREV8", QStringLiteral("Abrev. 2"), 8),
                          DataGridColumn("NOMBRE", QStringLiteral("Nombre"), 30), weight});
  auto* side = new QWidget(namesSplit_);
  auto* column = new QVBoxLayout(side);
  colour_ = Named<QPushButton>(side, "BColorAsig", "Color");
  shape_ = MakeSample(side, "ShapeMuestra", "LabelMuestra", label_);
  shapeSolid_ = MakeSample(side, "ShapeMuestraSolido", "LabelMuestraSolido", labelSolid_);
  column->addWidget(colour_, 0, Qt::AlignLeft);
  auto* samples = new QHBoxLayout;
  samples->addWidget(shape_);
  samples->addWidget(shapeSolid_);
  samples->addStretch(1);
  column->addLayout(samples);
  column->addStretch(1);
  namesSplit_->addWidget(namesGrid_);
  namesSplit_->addWidget(side);
  namesSplit_->setStretchFactor(0, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(namesSplit_);
  connect(colour_, &QPushButton::clicked, this, &TMarcoPlanti::BColorAsigClick);

  if (data_) namesGrid_->SetTable(&data_->TablaNomAsgPl);
}

void TMarcoPlanti::BuildCoursesPage(QWidget* page) {
  coursesSplit_ = Named<QSplitter>(page, "SplitCursos");
  coursesGrid_ = new DataGrid(coursesSplit_);
  coursesGrid_->setObjectName(QStringLiteral("DBGridAsigCurPl"));
  subjects_ = new DataLookup(this);
  subjects_->setObjectName(QStringLiteral("wwDBLookupComboDlgNomAsg"));
  subjects_->SetLookupField("ABREV");
  subjects_->SetListColumns({DataGridColumn("ABREV", QStringLiteral("Abrev")), DataGridColumn("NOMBRE", QStringLiteral("Nombre"))});
  DataGridColumn subject("ABREV", QStringLiteral("Asig."), 6);
  subject.Lookup = subjects_;
  DataGridColumn name("NOMBRE", QStringLiteral("Nombre"), 22);
  name.ReadOnly = true;
  dbase::Table* names = data_ ? &data_->TablaNomAsgPlList : nullptr;
  // Reads TablaNomAsgPlList row by row through RowData instead of moving its cursor, so the lookup
  // on that table keeps its place. The first matching abbreviation wins, and an unknown one, or a
  // closed list, gives "". Each cell scans the whole list.
  name.Calculated = [names](const dbase::RecordView& row) {
    if (!names || !names->Active()) return std::string();
    // The name of the same abbreviation, read without moving the list.
    const std::string abbrev = row.Text("ABREV");
    for (int r = 0; r < names->RowCount(); ++r) {
      const dbase::RecordView entry = names->RowData(r);
      if (entry.Text("ABREV") == abbrev) return entry.Text("NOMBRE");
    }
    return std::string();
  };
  DataGridColumn block("BLOQUE", QStringLiteral("Com~Opt"), 4);
  block.Items = {"C", "O"};  // the field's rule takes only these
  DataGridColumn hours("NHORAS", QString::fromUtf8("Nº~Hor"), 5);
  DataGridColumn sessions("SESIONES", QStringLiteral("Sesiones"), 14);
  coursesGrid_->SetColumns({NumberColumn(), subject, name, block, hours, sessions});

  auto* band = new QWidget(coursesSplit_);
  using B = DataNavigator::Button;
  navigator_ = new DataNavigator(QStringLiteral("wwDBNavigator1"), band,
                                 {B::First, B::PriorPage, B::Prior, B::Next, B::NextPage, B::Last, B::Insert,
                                  B::Delete, B::SaveBookmark, B::RestoreBookmark, B::SearchDialog});
  // Only these five buttons get hints.
  const std::pair<B, const char*> hints[] = {{B::PriorPage, "Retroceder 10 "}, {B::NextPage, "Avanzar 10 "},
                                             {B::SaveBookmark, "Marcar"},      {B::RestoreBookmark, "Ir a marca"},
                                             {B::SearchDialog, "Buscar"}};
  for (const auto& [button, hint] : hints) navigator_->ButtonOf(button)->setToolTip(QString::fromUtf8(hint));
  navigator_->OnClick = [this](B button) {
    // Only the search button is handled here; the other buttons act on the table themselves.
    if (button == B::SearchDialog) SearchLevelCourse();
  };
  search_ = new DataLookup(this);
  search_->setObjectName(QStringLiteral("wwSearchDialogNivCur"));
  search_->SetLookupField("NIVCUR");
  search_->SetListColumns({DataGridColumn("NIVCUR", QStringLiteral("Nivel/Curso")),
                           DataGridColumn("NIVEL", QStringLiteral("Nivel")),
                           DataGridColumn("CURSO", QStringLiteral("Curso"))});
  level_ = new DataEdit(band);
  level_->setObjectName(QStringLiteral("EditNivel"));
  // A level takes at most 5 characters and a course at most 3.
  level_->setMaxLength(5);
  course_ = new DataEdit(band);
  course_->setObjectName(QStringLiteral("EditCurso"));
  course_->setMaxLength(3);
  auto* fields = new QHBoxLayout;
  for (const auto& [edit, name, caption] : {std::tuple<DataEdit*, const char*, const char*>{level_, "LNivel", "Nivel:"},
                                           {course_, "LCurso", "Curso:"}}) {
    auto* label = Named<QLabel>(band, name, caption);
    label->setBuddy(edit);
    // Each edit is six 'W' widths plus 12 pixels wide.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 6 + 12);
    fields->addWidget(label);
    fields->addWidget(edit);
  }
  fields->addStretch(1);
  auto* bandLayout = new QVBoxLayout(band);
  bandLayout->addWidget(navigator_);
  bandLayout->addLayout(fields);
  bandLayout->addStretch(1);
  coursesSplit_->addWidget(coursesGrid_);
  coursesSplit_->addWidget(band);
  coursesSplit_->setStretchFactor(0, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(coursesSplit_);

  if (data_) {
    // Both lookups read the List views, which are separate from the views the grids and edits
    // write.
    subjects_->SetLookupTable(&data_->TablaNomAsgPlList);
    search_->SetLookupTable(&data_->TablaNivCurPlList);
    coursesGrid_->SetTable(&data_->TablaAsigCurPl);
    navigator_->SetTable(&data_->TablaNivCurPl);
    // The level and course edits write fields of the level-course row under the navigator's
    // cursor.
    level_->Bind(&data_->TablaNivCurPl, "NIVEL");
    course_->Bind(&data_->TablaNivCurPl, "CURSO");
  }

  for (DataGrid* grid : {namesGrid_, coursesGrid_}) {
    grid->SetFixedColumns(1);  // N
    grid->SetAllowDelete(false);  // "&Suprimir línea" deletes, without a question
    grid->addAction(insert_);
    grid->addAction(delete_);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& at) { popup_->exec(grid->viewport()->mapToGlobal(at)); });
    // Each cell change records the current row's N in NewRowN.
    grid->OnCellChanged = [this] { KeepRowNumber(); };
    grid->OnTitleButtonClick = [this, grid](const std::string& field) { TitleClicked(grid, field); };
    grid->OnCalcTitleAttributes = [grid](const std::string& field, QColor& color) {
      const dbase::Table* table = grid->Table();
      // The title is red when table name plus field equals TemplateSortKey without regard to case;
      // e.g. table "T" and field "ABREV" match "TABREV".
      const bool sorted = table && platform::EqualsNoCaseCp1252(table->Name() + field, TemplateSortKey);
      color = sorted ? QColor(Qt::red) : QColor(Qt::black);
    };
  }
  coursesGrid_->OnEnter = [this] { DBGridAsigCurPlEnter(); };
}

void TMarcoPlanti::PageShown(QWidget* page) {
  // Without data nothing is bound, so nothing is entered.
  if (!data_) return;
  // Titles are read again each time a page is shown.
  TraducirTitulos();
  if (page == namesPage_) TabNomAsgEnter();
  if (page == coursesPage_) TabCursosEnter();
}

void TMarcoPlanti::TraducirTitulos() {
  using namespace planning;
  search_->SetCaption(Q(TitleText("SCurso", "Ccurso")));
  subjects_->SetCaption(Q(MessageText(SListaNomAsig)));
  namesGrid_->SetColumnTitle("N", Q(MessageText(SNum)));
  namesGrid_->SetColumnTitle("ABREV", Q(MessageText(SAbrev)));
  namesGrid_->SetColumnTitle("ABREV8", Q(MessageText(SAbrevLarga)));
  namesGrid_->SetColumnTitle("NOMBRE", Q(MessageText(SNombre)));
  namesGrid_->SetColumnTitle("POND", Q(MessageText(SPond)));
  coursesGrid_->SetColumnTitle("NOMBRE", Q(MessageText(SNombre)));
  coursesGrid_->SetColumnTitle("ABREV", Q(TitleText("SAsig", "Asig.")));
  coursesGrid_->SetColumnTitle("NHORAS", Q(MessageText(SNHor)));
  coursesGrid_->SetColumnTitle("SESIONES", Q(MessageText(SSesiones)));
  // The lookup's list columns are rebuilt so they carry the translated titles.
  subjects_->SetListColumns({DataGridColumn("ABREV", Q(MessageText(SAbrev))),
                             DataGridColumn("NOMBRE", Q(MessageText(SNombre)))});
}

void TMarcoPlanti::TabNomAsgEnter() {
  current_ = &data_->TablaNomAsgPl;
  static_cast<void>(RunTableWork([&] { planning::RenumberTemplateView(*current_); }));
  // Runs after the renumbering, so NewRowN holds the row's new N.
  KeepRowNumber();
  namesGrid_->SetCurrentField("ABREV");
  DataSourceNomAsgPlDataChange();
}

void TMarcoPlanti::TabCursosEnter() {
  static_cast<void>(RunTableWork([&] {
    dbase::Table& names = data_->TablaNomAsgPl;
    // current_ follows the view being worked on, so handlers fired meanwhile act on that view.
    current_ = &names;
    planning::RenumberTemplateView(names);
    // Names added on the other page can be picked here.
    names.FlushBuffers();
    if (data_->TablaNomAsgPlList.Active()) data_->TablaNomAsgPlList.Refresh();
    current_ = &data_->TablaAsigCurPl;
    // The course subjects are filtered to the NIVCUR of the level-course row under the navigator's
    // cursor.
    planning::ShowCourseSubjects(*current_, data_->TablaNivCurPl.GetText("NIVCUR"));
  }));
  KeepRowNumber();
  coursesGrid_->SetCurrentField("ABREV");
}

void TMarcoPlanti::DatSourceNivCurPlDataChange() {
  // following_ keeps a nested call from starting while this one is filtering and renumbering.
  if (following_ || !data_->TablaNivCurPl.Active() || !data_->TablaAsigCurPl.Active()) return;
  following_ = true;
  static_cast<void>(RunTableWork([&] {
    dbase::Table& subjects = data_->TablaAsigCurPl;
    dataentry::EndPendingEdit(subjects);
    subjects.SetFilter(dbase::Filter::Equal("NIVCUR", data_->TablaNivCurPl.GetText("NIVCUR")));
    subjects.SetFiltered(true);
    // current_ may be the names view when the names page is shown, and that view is the one
    // renumbered.
    if (current_) planning::RenumberTemplateView(*current_);
  }));
  following_ = false;
}

void TMarcoPlanti::DataSourceNomAsgPlDataChange() {
  const dbase::Table& names = data_->TablaNomAsgPl;
  // Acts only while the names view is current and has a row.
  if (current_ != &names || !names.Active() || names.IsEmpty()) return;
  int32_t value = 0;
  if (ReadColour(names.GetText("COLORFONDO"), value)) {
    // The first sample uses the stored pattern (ESTILOFOND); the second shows the same colour
    // solid.
    shape_->SetBrush(ColourOf(value), BrushStyleOf(static_cast<int32_t>(names.GetInteger("ESTILOFOND"))));
    shapeSolid_->SetBrush(ColourOf(value), Qt::SolidPattern);
  }
  if (ReadColour(names.GetText("COLORFUENT"), value)) {
    // The text colour goes to both labels as a style sheet colour in QColor's "#rrggbb" form.
    const QString style = QStringLiteral("color: %1").arg(ColourOf(value).name());
    label_->setStyleSheet(style);
    labelSolid_->setStyleSheet(style);
  }
}

void TMarcoPlanti::DBGridAsigCurPlEnter() {
  // Focus goes to the first empty edit, and nothing is written while either edit is empty.
  if (level_->text().isEmpty()) {
    level_->setFocus();
    return;
  }
  if (course_->text().isEmpty()) {
    course_->setFocus();
    return;
  }
  dbase::Table& courses = data_->TablaNivCurPl;
  // In Browse the level-course row has nothing pending.
  if (courses.State() == dbase::TableState::Browse) return;
  // The course edit is written only when the level edit was written, and the row is posted
  // afterwards.
  static_cast<void>(level_->Link().Write() && course_->Link().Write());
  static_cast<void>(RunTableWork([&] { dataentry::EndPendingEdit(courses); }));
}

void TMarcoPlanti::KeepRowNumber() {
  // A row being inserted has its number already (and none while its hook
  // has not run yet).
  if (!data_ || !current_ || !current_->Active() || current_->State() == dbase::TableState::Insert) return;
  // On a row with N 7, NewRowN becomes 7; an empty view gives 1.
  data_->NewRowN = current_->IsEmpty() ? 1 : static_cast<int32_t>(current_->GetInteger("N"));
}

void TMarcoPlanti::TitleClicked(DataGrid* grid, const std::string& field) {
  dbase::Table* table = grid->Table();
  // A click on N changes neither the key nor the order, matching SortTemplateView's refusal.
  if (!table || platform::EqualsNoCaseCp1252(field, "N")) return;
  // The key is set even for a field without an index, since the view is renumbered in its present
  // order anyway.
  TemplateSortKey = table->Name() + field;
  static_cast<void>(planning::SortTemplateView(*table, field));
}

// --- The row commands ---------------------------------------------------------------

void TMarcoPlanti::MInsertarClick() {
  if (!current_ || !current_->Active()) return;
  static_cast<void>(RunTableWork([&] {
    // NewRowN is taken from the row under the cursor just before the new row is inserted.
    KeepRowNumber();
    current_->Insert();
  }));
}

void TMarcoPlanti::MSuprimirLineaClick() {
  // An empty view has nothing to delete, and the deletion asks no question.
  if (!current_ || !current_->Active() || current_->IsEmpty()) return;
  static_cast<void>(RunTableWork([&] { current_->Delete(); }));
}

void TMarcoPlanti::BColorAsigClick() {
  if (!data_) return;
  dbase::Table& names = data_->TablaNomAsgPl;
  if (!names.Active() || names.IsEmpty()) return;
  // These values stand when a field is blank, because ReadColour then leaves them as they are.
  int32_t background = 0x00FFFFFF;
  int32_t text = 0;
  static_cast<void>(ReadColour(names.GetText("COLORFONDO"), background));
  static_cast<void>(ReadColour(names.GetText("COLORFUENT"), text));
  int32_t style = static_cast<int32_t>(names.GetInteger("ESTILOFOND"));
  // A cancelled colour dialog writes nothing.
  if (!TFormColor::Run(this, Q(MessageText(planning::SColorAsigHor)), background, text, style)) return;
  static_cast<void>(RunTableWork([&] {
    // Edit is called only from Browse; a row already in Edit or Insert is written as it is.
    if (names.State() == dbase::TableState::Browse) names.Edit();
    // Colours are stored as decimal text, the form ReadColour reads back.
    names.SetText("COLORFONDO", std::to_string(background));
    names.SetNumber("ESTILOFOND", style);
    names.SetText("COLORFUENT", std::to_string(text));
    names.Post();
  }));
  // The samples are repainted from the values just stored.
  DataSourceNomAsgPlDataChange();
}

// --- The templates -------------------------------------------------------------------

void TMarcoPlanti::ShowTemplates(const std::string& current) {
  // The blocker keeps clearing and filling the combo from firing currentTextChanged.
  const QSignalBlocker quiet(templates_);
  templates_->clear();
  for (const std::string& name : listed_) templates_->addItem(Q(name));
  // The edit text shows `current` even when it is "" or not in the list.
  templates_->setEditText(Q(current));
}

void TMarcoPlanti::SwitchTo(const std::string& name) {
  // Pending edits are posted first; if any posting fails, the open template stays.
  if (!PostPendingRows()) return;
  // current_ is cleared so that nothing acts on a view being reopened until a page is entered.
  current_ = nullptr;
  // shown_ is set before the switch, so the same name is not switched to again by later text
  // changes, even when opening failed.
  shown_ = name;
  static_cast<void>(RunTableWork([&] { planning::SwitchTemplate(*data_, name); }));
}

void TMarcoPlanti::cbPlantillasChange() {
  if (!data_) return;
  std::string typed;
  // Typed text that cannot be written in Windows-1252 is ignored.
  if (!platform::FromQString(templates_->currentText(), typed)) return;
  // Text that matches no listed name, such as a name still being typed, does nothing.
  const std::string name = planning::ListedTemplate(listed_, typed);
  if (name.empty() || name == shown_) return;
  SwitchTo(name);
  // snprintf cuts the name to the settings field's size and always ends it with a terminating
  // null.
  std::snprintf(Settings().CurrentTemplateName, sizeof Settings().CurrentTemplateName, "%s", name.c_str());
  // After a switch the dialog always returns to the names page.
  pages_->setCurrentWidget(namesPage_);
  PageShown(namesPage_);
}

void TMarcoPlanti::BCrearPlantillaClick() {
  if (!data_) return;
  QInputDialog ask(this);
  ask.setWindowTitle(Q(MessageText(planning::SNombre)));
  ask.setLabelText(QString());
  ask.setTextValue(QString());
  ask.resize(420, ask.sizeHint().height());
  if (ask.exec() != QDialog::Accepted) return;
  const QString typed = ask.textValue();
  // An empty answer creates nothing.
  if (typed.isEmpty()) return;
  std::string name;
  // A failed conversion of the typed text, or a refused creation, ends the command; CreateTemplate
  // has already told the user why.
  if (!TakeTypedText(typed, name) || !planning::CreateTemplate(name)) return;
  // The list is read again so the new folder appears, and the name is taken in its listed
  // spelling.
  listed_ = planning::ListTemplates();
  const std::string created = planning::ListedTemplate(listed_, name);
  ShowTemplates(created);
  shown_.clear();  // opened again, even when it is the one open
  // The switch reads the combo text that ShowTemplates has just set.
  cbPlantillasChange();
}

void TMarcoPlanti::SearchLevelCourse() {
  dbase::Table& courses = data_->TablaNivCurPl;
  // The lookup opens on the current NIVCUR; a cancelled lookup returns nothing and leaves the
  // cursor where it was.
  const std::optional<std::string> chosen = search_->Choose(this, courses.GetText("NIVCUR"));
  if (!chosen) return;
  // The navigator's view is moved to the chosen level-course by its key.
  static_cast<void>(RunTableWork([&] { static_cast<void>(courses.FindKey(dbase::Key(*chosen))); }));
}

bool TMarcoPlanti::PostPendingRows() {
  if (!data_) return true;
  // Only the three views that are edited are posted; the List views are not.
  for (dbase::Table* table : {&data_->TablaNomAsgPl, &data_->TablaNivCurPl, &data_->TablaAsigCurPl}) {
    // Stops at the first view whose pending edit cannot be ended.
    if (!RunTableWork([&] { dataentry::EndPendingEdit(*table); })) return false;
  }
  return true;
}

void TMarcoPlanti::done(int result) {
  // The dialog stays open while a pending row cannot be posted, whether it was closed by "&Salir"
  // or any other way.
  if (!PostPendingRows()) return;
  QDialog::done(result);
}
