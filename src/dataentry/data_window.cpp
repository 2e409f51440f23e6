// The data window's components: the page control of eleven pages above the
// error list, and the grid of each page with its columns.
#include "dataentry/data_window.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>
#include <vector>

#include "dataentry/connection_panel_form.h"
#include "dataentry/preference_editor.h"
#include "dataentry/subject_colour_panel_form.h"
#include "engine/model/timetable_model.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "widgets/data_grid.h"
#include "widgets/page_control.h"

namespace {

// The pages' captions, in their order.
constexpr const char* kCaptions[DataPageCount] = {
    "Nombres de asig", "Profes.", "Grupos",         "Aulas",  "Depart.",          "Pr/Gr/As",
    "Asignaturas",     "Asig. de prof.", "Conex.", "Resumen de pref.", "Coment.",
};

// Turns the UTF-8 literals (accented letters, "º", "ñ") into QString; every column title and
// caption in this file goes through it.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The columns of the subject lines: on their own page, and (with other
// titles for a few) in the line grids of the teachers, groups, rooms and
// connections pages.
std::vector<DataGridColumn> LineColumns(bool entityTitles) {
  // With entityTitles the line grids of the entity and connection pages get shorter or numbered
  // titles: "Nº" instead of "N", "Tip" instead of "Tipo~Hora", "Nº~Conex" instead of "Nº~Con"; the
  // field names are the same either way.
  std::vector<DataGridColumn> columns = {
      {"N", Utf8(entityTitles ? "Nº" : "N")},
      {"ASIG", Utf8(entityTitles ? "Asig" : "Asig.")},
      {"GRUP", Utf8("Grupo")},
      {"PROF", Utf8("Prof.")},
  };
  // Five room columns, numbered from zero in the field and from one in the title: k = 0 gives
  // field AULA0 titled "Aula1", and k = 4 gives AULA4 titled "Aula5".
  for (int k = 0; k < 5; ++k) columns.emplace_back("AULA" + std::to_string(k), QStringLiteral("Aula%1").arg(k + 1));
  columns.emplace_back("ACTIV", Utf8("Activ."));
  columns.emplace_back("EDIFICIO", Utf8("Edif"));
  columns.emplace_back("NALUM", Utf8("Nº~Alum"));
  columns.emplace_back("NHORAS", Utf8("Nº~Hor"));
  columns.emplace_back("SESI", Utf8("Sesiones"));
  columns.emplace_back("TIPO", Utf8(entityTitles ? "Tip" : "Tipo~Hora"));
  columns.emplace_back("NCON", Utf8(entityTitles ? "Nº~Conex" : "Nº~Con"));
  columns.emplace_back("SESICON", Utf8("Sesiones~Conexión"));
  columns.emplace_back("NCONFLEX", Utf8("Nº~CFlex"));
  columns.emplace_back("NIVELCON", Utf8("Nivel~CFlex"));
  return columns;
}

// Each call installs a new vertical layout on `page`, with 2-pixel margins and spacing, so it is
// called only once per page.
QVBoxLayout* PageLayout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  return layout;
}

}  // namespace

// The build steps keep this order because BuildGrids and the steps after it reach the pages
// through tabs_, which BuildComponents fills.
TMarcoDatos::TMarcoDatos(QWidget* owner, bool createTables)
    : Form(owner, "MarcoDatos", "Datos"), DataWindowCycle(*DataMod) {
  BuildComponents();
  BuildGrids();
  BuildEntityPanels();
  BuildConnectionPanel();
  BuildTeacherSubjectLookups();
  ConnectComment();
  gridErrores_->OnDblClick = [this] { gridErroresDblClick(); };
  BuildSubjectNamesTab();
  BuildSubjectLinesTab();
  BuildDepartmentTab();
  BuildPreferenceSummaryTab();
  BuildCrossTableTab();
  WatchFocus();
  ConnectGridHandlers();
  BuildPopupMenu();
  // The tables are set up only with createTables; afterImport is true only when a main window
  // exists and its Tag is nonzero.
  if (createTables) FormCreate(MainForm && MainForm->Tag != 0);
  ListenToTables();
  ApplyEntityParameters();
  CaptionsApplied = false;
}

TMarcoDatos::~TMarcoDatos() {
  // The table listeners are dropped before anything is freed, so no notification reaches a
  // half-destroyed window.
  StopListening();
  // FormDestroy: the side panels it feeds and the find dialog go with the
  // window (unless the main window has freed them already).
  delete prefWidget_.data();
  delete colourPanel_.data();
  delete connectionPanel_.data();
  delete formBuscar_;
  if (MatIBTable) MatIBTable->Close();
}

void TMarcoDatos::BuildComponents() {
  resize(900, 600);
  splitErrores_ = Named<QSplitter>(this, "SplitErrores");
  splitErrores_->setOrientation(Qt::Vertical);
  splitErrores_->setChildrenCollapsible(true);
  pageControl_ = new PageControl(splitErrores_);
  pageControl_->setObjectName(QStringLiteral("PageControl"));
  // The tabs are made in DataPage order and take kCaptions[i], so the captions array must follow
  // the enum's order.
  for (int i = 0; i < DataPageCount; ++i) {
    tabs_[static_cast<std::size_t>(i)] = NamedTab(pageControl_, DataPageName(static_cast<DataPage>(i)), kCaptions[i]);
  }
  gridErrores_ = Named<DataGrid>(splitErrores_, "gridErrores");
  // The pages go in first and the error list second, so the list sits below; 414 + 186 = 600
  // splits the 600-pixel height.
  splitErrores_->addWidget(pageControl_);
  splitErrores_->addWidget(gridErrores_);
  splitErrores_->setSizes({414, 186});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitErrores_);

  // The page control's leave, show and change events are routed through PageChanging, PageShown
  // and PageChanged.
  pageControl_->OnChanging = [this](QWidget* leaving) { PageChanging(leaving); };
  pageControl_->OnShow = [this](QWidget* page) { PageShown(page); };
  pageControl_->OnChange = [this](QWidget* page) { PageChanged(page); };
}

void TMarcoDatos::BuildGrids() {
  TDataMod& d = Data();

  // The error list: the messages only, whole rows, bold blue titles.
  gridErrores_->SetColumns({{"TEXTO", {}, 150}});
  gridErrores_->SetReadOnly(true);
  gridErrores_->SetRowSelect(true);
  gridErrores_->SetAlternateRowColor(QColor(0xF0, 0xF4, 0xFF));
  gridErrores_->SetTitleColor(QColor(0xE8, 0xEE, 0xF8));
  QFont titles = gridErrores_->font();
  titles.setBold(true);
  gridErrores_->SetTitleFont(titles);
  // Every title is painted blue, whatever its field.
  gridErrores_->OnCalcTitleAttributes = [](const std::string&, QColor& color) { color = Qt::blue; };
  gridErrores_->SetTable(&d.TablaErrores);

  QWidget* names = TabOf(DataPage::TabNomAsg);
  gridNomAsg_ = Named<DataGrid>(names, "DBGridNomAsg");
  gridNomAsg_->SetColumns({{"N", Utf8("Nº"), 4},
                           {"ABREV", Utf8("Abrev.")},
                           {"ABREV8", Utf8("Abrev. 2")},
                           {"NOMBRE", Utf8("Nombre")},
                           {"POND", Utf8("Pond.")},
                           {"ACTIV", Utf8("Activ.")},
                           {"DENIVEL", Utf8("de Nivel")},
                           {"DECURSO", Utf8("de Curso")}});
  // Keeps the first column (N) fixed while the rest scroll.
  gridNomAsg_->SetFixedColumns(1);
  gridNomAsg_->SetTable(&d.TablaNomAsg);
  PageLayout(names)->addWidget(gridNomAsg_);

  // The entity pages show the lines of the entity (its own fields come with
  // the page's edit panel).
  gridAsigProf_ = AddLineGrid(TabOf(DataPage::TabProfes), "DBGridAsigProf", true);
  gridAsigGrup_ = AddLineGrid(TabOf(DataPage::TabGrupos), "DBGridAsigGrup", true);
  gridAsigAula_ = AddLineGrid(TabOf(DataPage::TabAulas), "DBGridAsigAula", true);

  QWidget* departments = TabOf(DataPage::TabDepart);
  gridAsigDepart_ = Named<DataGrid>(departments, "DBGridAsigDepart");
  gridAsigDepart_->SetTable(&d.TablaAsigDepart);
  PageLayout(departments)->addWidget(gridAsigDepart_);

  // Only the layout is installed on the cross-table page here; no widget is added to it.
  PageLayout(TabOf(DataPage::TabPGA));

  QWidget* lines = TabOf(DataPage::TabAsig);
  gridAsig_ = Named<DataGrid>(lines, "DBGridAsig");
  gridAsig_->SetColumns(LineColumns(false));
  gridAsig_->SetFixedColumns(1);
  gridAsig_->SetTable(&d.TablaAsig);
  PageLayout(lines)->addWidget(gridAsig_);

  QWidget* teacherSubjects = TabOf(DataPage::TabAsigProf);
  gridAsigDeProf_ = Named<DataGrid>(teacherSubjects, "DBGridAsigDeProf");
  std::vector<DataGridColumn> columns = {
      {"N", Utf8("Nº")}, {"ASIG", Utf8("Asig")}, {"NIVEL", Utf8("Nivel")}, {"CURSO", Utf8("Cur")}};
  // Each k from 1 to 10 adds a PRk/NGRk pair, giving 20 columns after the four leading ones (24 in
  // all); the titles repeat as "Prof" and "NGr".
  for (int k = 1; k <= 10; ++k) {
    columns.emplace_back("PR" + std::to_string(k), Utf8("Prof"));
    columns.emplace_back("NGR" + std::to_string(k), Utf8("NGr"));
  }
  gridAsigDeProf_->SetColumns(std::move(columns));
  gridAsigDeProf_->SetFixedColumns(1);
  gridAsigDeProf_->SetTable(&d.TablaAsigProf);
  PageLayout(teacherSubjects)->addWidget(gridAsigDeProf_);

  gridConex_ = AddLineGrid(TabOf(DataPage::TabConex), "DBGridConex", true);

  QWidget* comment = TabOf(DataPage::TabComent);
  QVBoxLayout* commentLayout = PageLayout(comment);
  comentarios_ = Named<QLabel>(comment, "LComentarios", "Comentarios generales privados a este archivo de datos");
  memoComent_ = Named<QPlainTextEdit>(comment, "MemoComent");
  // With false, Tab types a tab character into the memo instead of moving the focus.
  memoComent_->setTabChangesFocus(false);
  commentLayout->addWidget(comentarios_);
  commentLayout->addWidget(memoComent_);
}

DataGrid* TMarcoDatos::AddLineGrid(QWidget* page, const char* name, bool entityTitles) {
  auto* grid = Named<DataGrid>(page, name);
  grid->SetColumns(LineColumns(entityTitles));
  grid->SetFixedColumns(1);
  // Every grid made here shows TablaAsigEstruct, whatever page it sits on.
  grid->SetTable(&Data().TablaAsigEstruct);
  PageLayout(page)->addWidget(grid);
  return grid;
}

DataPage TMarcoDatos::PageOf(const QWidget* tab) const {
  for (int i = 0; i < DataPageCount; ++i) {
    if (tabs_[static_cast<std::size_t>(i)] == tab) return static_cast<DataPage>(i);
  }
  // A widget that is not one of tabs_ maps to TabResPref, so an unknown tab cannot be told apart
  // from that page.
  return DataPage::TabResPref;
}

// AULA0 always stays visible, while AULA1 to AULA4 (titled Aula2 to Aula5) follow
// UseAlternativeRooms. NCONFLEX and NIVELCON follow UseFlexibleConnections. Only the five
// subject-line grids are touched; the names grid and the teachers' subjects grid are not.
void TMarcoDatos::HideUnusedLineColumns() {
  const GeneralParameters& p = Model().Parameters;
  for (DataGrid* grid : {gridAsig_, gridAsigProf_, gridAsigGrup_, gridAsigAula_, gridConex_}) {
    for (const char* field : {"NCONFLEX", "NIVELCON"}) grid->SetColumnVisible(field, p.UseFlexibleConnections != 0);
    for (const char* field : {"AULA1", "AULA2", "AULA3", "AULA4"}) {
      grid->SetColumnVisible(field, p.UseAlternativeRooms != 0);
    }
  }
}
