// The page "Depart.": the lines of one department at a time, with the
// department's name, its number of teachers and its total hours, its
// teachers in a list beside them, and the commands that turn its lines into
// subject lines, gather them from the subject lines and exchange them with
// the department-planning tool. Its table work is DataWindowCycle's
// (rules/department_page.cpp).
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "dataentry/data_window.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "storage/settings_file.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/file_dialog.h"
#include "widgets/screen_fit.h"
#include "widgets/table_work.h"

namespace {

const MessageKey SBuscarDepart("SBuscarDepart", "Buscar departamento");
const MessageKey SListaNomAsig("SListaNomAsig", "Lista de nombres de asignaturas");
const MessageKey SListaProf("SListaProf", "Lista de profesores");

// The chooser is shared by every data window and stays empty until SetFolderChooser sets it;
// ChooseFolder uses it in place of the dialog.
FolderChooser& TestChooser() {
  static FolderChooser chooser;
  return chooser;
}

// Captions go through UTF-8 because some hold non-ASCII text such as "Nº".
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The grid's columns, as the page shows them: the line, then the ten
// teacher slots (teacher, groups taken, groups named).
std::vector<DataGridColumn> DepartmentColumns() {
  // A "~" in a caption splits the title over two lines; the find dialog reads it as a space.
  std::vector<DataGridColumn> columns = {
      {"N", Utf8("Nº"), 4},
      {"MARCA", Utf8("Ac~tiva"), 5},
      {"ASIG", Utf8("Asig.")},
      {"NIVEL", Utf8("Nivel"), 7},
      {"CURSO", Utf8("Cur")},
      {"NHORAS", Utf8("Num~Horas"), 5},
      {"SESI", Utf8("Sesiones"), 10},
      {"TIPO", Utf8("Tip"), 3},
      {"NGRUPOS", Utf8("Num~grupos"), 6},
      {"THORAS", Utf8("Total~horas"), 6},
      {"GRUPOS", Utf8("Grupos~(separados por comas)"), 16},
      {"PROFINDET", Utf8("Prof~indet"), 5},
  };
  // Ten teacher slots of three columns each, e.g. k = 1 gives PR1, NGR1 and GR1, so the grid has
  // 12 + 30 = 42 columns.
  for (int k = 1; k <= 10; ++k) {
    const std::string n = std::to_string(k);
    columns.emplace_back("PR" + n, Utf8("Prof."), 12);
    columns.emplace_back("NGR" + n, Utf8("NGr"), 3);
    columns.emplace_back("GR" + n, Utf8("Grupos"), 10);
  }
  return columns;
}

// A label whose text the page sets, bold as a value.
QLabel* ValueLabel(QWidget* parent, const char* name) {
  // The caption text is set by the page later, through ShowDepartmentTotals.
  auto* label = Named<QLabel>(parent, name);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

void TMarcoDatos::BuildDepartmentTab() {
  TDataMod& d = Data();
  QWidget* page = TabOf(DataPage::TabDepart);

  // The grid of the lines.
  gridAsigDepart_->SetColumns(DepartmentColumns());
  // The line number column stays fixed while the wide teacher slots scroll.
  gridAsigDepart_->SetFixedColumns(1);
  gridAsigDepart_->UpdateColumn("THORAS", [](DataGridColumn& c) { c.ReadOnly = true; });
  // The type column accepts only the three listed values, the first being a blank.
  gridAsigDepart_->UpdateColumn("TIPO", [](DataGridColumn& c) {
    c.Items = {" ", "G", "B"};
    c.ItemsOnly = true;
  });
  DataLookup* subjects = MakeLookup("wwDBLookupComboDlgNomAsg2", &d.TablaNomAsgList, "ABREV",
                                    {{"ABREV", "Abrev."}, {"ABREV8", "Abrev. 2"}, {"NOMBRE", "Nombre"}},
                                    MessageText(SListaNomAsig));
  subjects->OnEnter = [this](DataLookup& lookup) { wwDBLookupComboDlgNomAsg2Enter(lookup); };
  // The lookup pointer is captured by value, so the column holds it after this function returns.
  gridAsigDepart_->UpdateColumn("ASIG", [subjects](DataGridColumn& c) { c.Lookup = subjects; });
  // The department's teachers: the list view is filtered by the page.
  DataLookup* teachers = MakeLookup("wwDBLookupComboDlgProfes3", &d.TablaProfList, "ABREV",
                                    {{"ABREV", "Abrev."}, {"NOMBRE", "Nombre"}}, MessageText(SListaProf));
  // All ten teacher columns share the one teacher lookup, whose list the page filters to the
  // department.
  for (int k = 1; k <= 10; ++k) {
    gridAsigDepart_->UpdateColumn("PR" + std::to_string(k), [teachers](DataGridColumn& c) { c.Lookup = teachers; });
  }
  gridAsigDepart_->OnEnter = [this] { DBGridAsigDepartEnter(); };
  gridAsigDepart_->OnExit = [this] { DBGridAsigDepartExit(); };

  // Above the grid: the department, its navigator and the page's commands,
  // and the department's teachers.
  auto* panel = Named<QFrame>(page, "PanelDepart");
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(6, 4, 6, 4);
  row->setSpacing(10);

  auto* left = new QVBoxLayout;
  left->setSpacing(6);
  auto* values = new QGridLayout;
  values->setHorizontalSpacing(8);
  values->addWidget(Named<QLabel>(panel, "LDepartamento", "Departamento:"), 0, 0);
  departName_ = ValueLabel(panel, "LNomDepartamento");
  values->addWidget(departName_, 0, 1);
  values->addWidget(Named<QLabel>(panel, "LNumProfesores", "Nº de profesores:"), 1, 0);
  departTeachers_ = ValueLabel(panel, "LNumProfesoresDepart");
  values->addWidget(departTeachers_, 1, 1);
  values->addWidget(Named<QLabel>(panel, "LTotalHoras", "Total horas:"), 2, 0);
  departHours_ = ValueLabel(panel, "LTotalHorasDepart");
  values->addWidget(departHours_, 2, 1);
  // Only the value column stretches, so the captions keep their width.
  values->setColumnStretch(1, 1);

  using B = DataNavigator::Button;
  // The navigator moves over the department table; only its search button is handled below.
  departNavigator_ = new DataNavigator(QStringLiteral("wwDBNavigatorDepart"), panel,
                                       {B::First, B::Prior, B::Next, B::Last, B::SearchDialog});
  departNavigator_->ButtonOf(B::SearchDialog)->setToolTip(platform::ToQString(MessageText(SBuscarDepart)));
  departNavigator_->SetTable(&d.TablaDepart);
  searchDepart_ = new DataLookup(this);
  searchDepart_->setObjectName(QStringLiteral("wwSearchDialogDepart"));
  searchDepart_->SetCaption(platform::ToQString(MessageText(SBuscarDepart)));
  searchDepart_->SetLookupTable(&d.TablaDepart);
  // The search picks a department by its DEP field; MEnviaraDepartClick reuses this dialog.
  searchDepart_->SetLookupField("DEP");
  searchDepart_->SetListColumns({DataGridColumn("DEP", Utf8("Departamento"))});
  departNavigator_->OnClick = [this](B button) {
    if (button != B::SearchDialog) return;
    // The search opens on the department shown, and its result is not needed here.
    static_cast<void>(searchDepart_->Choose(this, ShownDepartment()));
  };
  auto* top = new QHBoxLayout;
  top->addWidget(departNavigator_, 0);
  top->addLayout(values, 1);
  left->addLayout(top);

  auto* buttons = new QGridLayout;
  buttons->setSpacing(4);
  // Each button calls its member function through the pointer and sits at row r, column c of a
  // two-by-three grid.
  const auto button = [&](const char* name, const char* caption, int r, int c, void (TMarcoDatos::*click)()) {
    auto* b = Named<QPushButton>(panel, name, caption);
    connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
    buttons->addWidget(b, r, c);
  };
  button("BMarcarDepart", "Activar todas", 0, 0, &TMarcoDatos::BMarcarDepartClick);
  button("BDesmarcarDepart", "Desactivar todas", 1, 0, &TMarcoDatos::BDesmarcarDepartClick);
  button("BCrearAsignaturas", "Crear Asignaturas desde aquí", 0, 1, &TMarcoDatos::BCrearAsignaturasClick);
  button("BReconstruirDepart", "Reconstruir líneas desde Asignaturas", 1, 1, &TMarcoDatos::BReconstruirDepartClick);
  button("BExportarDepart", "Exportar hacia DizuzeZid", 0, 2, &TMarcoDatos::BExportarDepartClick);
  button("BImportarDepart", "Importar desde DizuzeZid", 1, 2, &TMarcoDatos::BImportarDepartClick);
  left->addLayout(buttons);
  row->addLayout(left, 1);

  gridProfesDepart_ = Named<DataGrid>(panel, "DBGridProfesDepart");
  // Narrower than the name field, so the list keeps its title in view.
  gridProfesDepart_->SetColumns({{"NOMBRE", Utf8("Profesor"), 20}});
  gridProfesDepart_->SetReadOnly(true);
  gridProfesDepart_->SetRowSelect(true);
  gridProfesDepart_->SetTable(&d.TablaProfList);
  gridProfesDepart_->setFocusPolicy(Qt::NoFocus);
  // The list is sized from the current font: seven text lines high and twenty-two 'W' widths wide.
  gridProfesDepart_->setFixedHeight(gridProfesDepart_->fontMetrics().height() * 7);
  gridProfesDepart_->setFixedWidth(gridProfesDepart_->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 22);
  gridProfesDepart_->horizontalHeader()->setStretchLastSection(true);
  row->addWidget(gridProfesDepart_, 0);

  // On a narrow screen the panel scrolls sideways rather than widen the
  // window.
  auto* layout = static_cast<QVBoxLayout*>(page->layout());
  // The panel goes in at index 0, above the line grid.
  layout->insertWidget(0, ScreenFit::ScrollSideways(panel, page), 0);
  // The grid takes all the height the panel leaves.
  layout->setStretchFactor(gridAsigDepart_, 1);
}

// --- The page and its rows --------------------------------------------------------

void TMarcoDatos::TabDepartShow() {
  TDataMod& d = Data();
  // A page shown again only re-points the active tables; the cycle's load is skipped, keeping the
  // current row.
  if (ActiveGrid == gridAsigDepart_) {
    // Shown again (the window comes back): the page's tables are its own.
    ActiveDataSet = &d.TablaAsigDepart;
    EntityTable = &d.TablaDepart;
    return;
  }
  // The grid becomes active before the cycle's load.
  ActiveGrid = gridAsigDepart_;
  static_cast<void>(RunTableWork([&] { DataWindowCycle::TabDepartShow(); }));
  // The cursor starts on the hours column.
  gridAsigDepart_->SetCurrentField("NHORAS");
}

void TMarcoDatos::ShowDepartmentTotals(const DepartmentTotals& totals) {
  departName_->setText(platform::ToQString(totals.Department));
  departTeachers_->setText(QString::number(totals.Teachers));
  // Up to 15 significant digits, with no trailing zeros, e.g. 12.5 shows as "12.5" and 20 as "20".
  departHours_->setText(QString::number(totals.Hours, 'g', 15));
}

void TMarcoDatos::DBGridAsigDepartCellChanged() {
  // Changes are ignored unless the department grid is the active one.
  if (ActiveGrid == gridAsigDepart_) static_cast<void>(RunTableWork([this] { DepartmentCellChanged(); }));
}

void TMarcoDatos::DBGridAsigDepartEnter() {
  dbase::Table& lines = Data().TablaAsigDepart;
  // A department without lines offers one to type in.
  if (lines.Active() && lines.IsEmpty() && lines.State() == dbase::TableState::Browse) {
    static_cast<void>(RunTableWork([&] { lines.Append(); }));
  }
}

void TMarcoDatos::DBGridAsigDepartExit() {
  // Leaving the grid drops its selection and repaints it, so the send command, switched off here,
  // cannot act on rows no longer shown.
  gridAsigDepart_->UnselectAll();
  gridAsigDepart_->viewport()->update();
  if (MainForm) MainForm->SetCommandAvailable("MEnviaraDepart", false);
}

// --- The commands ----------------------------------------------------------------

void TMarcoDatos::BMarcarDepartClick() {
  static_cast<void>(RunTableWork([&] { MarcarDepart(true); }));
}

void TMarcoDatos::BDesmarcarDepartClick() {
  static_cast<void>(RunTableWork([&] { MarcarDepart(false); }));
}

void TMarcoDatos::BCrearAsignaturasClick() {
  static_cast<void>(RunTableWork([&] { static_cast<void>(CrearAsignaturas()); }));
}

void TMarcoDatos::BReconstruirDepartClick() {
  // No target department and no selected lines are passed, unlike the send command, which passes
  // both.
  static_cast<void>(RunTableWork([&] { ReconstruirDepart({}, {}); }));
}

void TMarcoDatos::BExportarDepartClick() {
  static_cast<void>(RunTableWork([&] {
    static_cast<void>(ExportarDepart([this](const std::string& caption) { return ChooseFolder(caption); }));
  }));
}

void TMarcoDatos::BImportarDepartClick() {
  static_cast<void>(RunTableWork([&] {
    static_cast<void>(ImportarDepart([this](const std::string& caption) { return ChooseFolder(caption); }));
  }));
}

// A chooser that tests false brings back the folder dialog.
void TMarcoDatos::SetFolderChooser(FolderChooser chooser) { TestChooser() = std::move(chooser); }

std::optional<std::string> TMarcoDatos::ChooseFolder(const std::string& caption) {
  // A chooser set by SetFolderChooser answers in place of the dialog.
  if (TestChooser()) return TestChooser()(caption);
  FileDialog::Options options;
  options.Kind = FileDialog::Purpose::Folder;
  options.Title = platform::ToQString(caption);
  // Beside the data set, where a school keeps its other folders.
  options.Folder = Settings().LastDataFolder;
  return FileDialog::Run(this, std::move(options));
}

// --- Sending subject lines to a department ------------------------------------------

bool TMarcoDatos::IsLineGrid(const DataGrid* grid) const {
  // The four grids whose rows are subject lines; a null grid is not one of them.
  return grid && (grid == gridAsig_ || grid == gridAsigProf_ || grid == gridAsigGrup_ || grid == gridAsigAula_);
}

void TMarcoDatos::UpdateSendCommand() {
  if (!MainForm) return;
  MainForm->SetCommandAvailable("MEnviaraDepart", IsLineGrid(ActiveGrid) && !ActiveGrid->SelectedList().empty());
}

void TMarcoDatos::MEnviaraDepartClick() {
  // The command is checked again, since it may be invoked when the selection no longer allows it.
  if (!IsLineGrid(ActiveGrid) || ActiveGrid->SelectedList().empty()) return;
  dbase::Table& departments = Data().TablaDepart;
  if (!RunTableWork([&] {
        if (!departments.Active()) departments.Open();
        // The departments are opened if needed and ordered by DEP before the search lists them.
        OrderTableBy(departments, "DEP");
      })) {
    return;
  }
  // A cancelled search or an empty department table ends the command with nothing sent.
  if (!searchDepart_->Choose(this, {}) || departments.IsEmpty()) return;
  // The chosen department is the current row of the department table once the search returns.
  const std::string target = departments.GetText("DEP");
  dbase::Table* lines = ActiveGrid->Table();
  std::vector<int32_t> selected;
  for (const DataGrid::Bookmark bookmark : ActiveGrid->SelectedList()) {
    const dbase::RecordView row = lines->BookmarkData(bookmark);
    // Rows with a blank ID are skipped, e.g. three selected rows with one blank ID send two IDs.
    if (!row.IsBlank("ID")) selected.push_back(static_cast<int32_t>(row.Integer("ID")));
  }
  static_cast<void>(RunTableWork([&] { ReconstruirDepart(target, selected); }));
}
