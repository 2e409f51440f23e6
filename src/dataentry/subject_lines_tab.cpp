// The subject-lines page of the data window: the lines' grid with its lists
// and its key filter (shared by every line grid), the quick-filter bar, and
// the page's show, enter and exit. Its table work is DataWindowCycle's
// (rules/subject_lines_page.cpp).
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "dataentry/data_window.h"
#include "dataentry/rules/line_entry.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/preparation/data_entry_services.h"
#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "storage/data_module.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/flow_layout.h"
#include "widgets/screen_fit.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

namespace {

// Each key pairs a message name with its default text; these give the captions of the lookup lists
// and of the subject lookup's two user buttons.
const MessageKey SListaNomAsig("SListaNomAsig", "Lista de nombres de asignaturas");
const MessageKey SListaGrup("SListaGrup", "Lista de grupos");
const MessageKey SListaProf("SListaProf", "Lista de profesores");
const MessageKey SListaAulas("SListaAulas", "Lista de aulas");
const MessageKey SListaActiv("SListaActiv", "Lista de actividades");
const MessageKey STodo("STodo", "Todo");
const MessageKey SNivCur("SNivCur", "Niv<-->NivCur");

// The boxes of the quick filter, in the order of the bar.
struct FilterBox {
  const char* name;
  const char* label;
  const char* caption;
  // text points at the LineFilters member that takes the box's typed text, and items at the
  // QuickFilterItems member that fills its drop-down. CBFiltroChange and ShowQuickFilter walk both
  // of them by index.
  std::string DataEntryWorkspace::LineFilters::*text;
  std::vector<std::string> QuickFilterItems::*items;
};
// The loops run over cbFiltro_.size() and index this array with the same i: BuildSubjectLinesTab
// stores box i in cbFiltro_[i]. Reordering one array without the other would send each box's text
// to another filter.
const FilterBox kFilterBoxes[] = {
    {"CBAsigFiltro", "LAsigFiltro", "Asig:", &DataEntryWorkspace::LineFilters::CBAsigFiltro, &QuickFilterItems::Subjects},
    {"CBGrupFiltro", "LGrupFiltro", "Grupo:", &DataEntryWorkspace::LineFilters::CBGrupFiltro, &QuickFilterItems::Groups},
    {"CBProfFiltro", "LProfFiltro", "Prof:", &DataEntryWorkspace::LineFilters::CBProfFiltro, &QuickFilterItems::Teachers},
    {"CBAulaFiltro", "LAulaFiltro", "Aula:", &DataEntryWorkspace::LineFilters::CBAulaFiltro, &QuickFilterItems::Rooms},
    {"CBConexFiltro", "LConexFiltro", "Conex:", &DataEntryWorkspace::LineFilters::CBConexFiltro,
     &QuickFilterItems::Connections},
};

}  // namespace

// Builds the page once. It makes the quick-filter bar, attaches the lookup lists to the
// abbreviation columns of the lines grid and of the three line views, and sets the fixed lists and
// the enter and exit handlers. Every grid it touches must already exist.
void TMarcoDatos::BuildSubjectLinesTab() {
  TDataMod& d = Data();
  QWidget* page = TabOf(DataPage::TabAsig);

  // The quick-filter bar above the grid.
  draw3D8_ = Named<QFrame>(page, "Draw3D8");
  draw3D8_->setFrameShape(QFrame::StyledPanel);
  // On a narrow page the filters go on over more lines.
  auto* bar = new FlowLayout(draw3D8_);
  bar->setContentsMargins(4, 2, 4, 2);
  bar->addWidget(Named<QLabel>(draw3D8_, "LFiltro", "Filtro-->"));
  for (std::size_t i = 0; i < cbFiltro_.size(); ++i) {
    const FilterBox& box = kFilterBoxes[i];
    auto* label = Named<QLabel>(draw3D8_, box.label, box.caption);
    QComboBox* combo = Named<QComboBox>(draw3D8_, box.name);
    combo->setEditable(true);
    // The box is editable but never inserts, so a typed text stays only the filter text and never
    // becomes a list item.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The connection box needs a width of 4 characters; the others are given 8.
    combo->setMinimumContentsLength(box.text == &DataEntryWorkspace::LineFilters::CBConexFiltro ? 4 : 8);
    label->setBuddy(combo);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(4);
    pair->addWidget(label);
    pair->addWidget(combo);
    bar->AddLayout(pair);
    // Picking an item and finishing the typed text both call CBFiltroChange. It returns early when
    // the texts are unchanged, so when both signals fire for one pick the lines are filtered only
    // once.
    connect(combo, &QComboBox::textActivated, this, [this] { CBFiltroChange(); });
    connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this] { CBFiltroChange(); });
    cbFiltro_[i] = combo;
  }
  // On a screen narrower still the bar scrolls sideways rather than widen
  // the window.
  if (auto* layout = qobject_cast<QVBoxLayout*>(page->layout())) {
    // The bar goes first in the page's vertical layout, above the grid. A page with another kind
    // of layout gets no bar placed.
    layout->insertWidget(0, ScreenFit::ScrollSideways(draw3D8_, page));
  }

  // The lists of the abbreviation columns.
  const std::vector<std::pair<const char*, const char*>> named = {{"ABREV", "Abrev."}, {"NOMBRE", "Nombre"}};
  DataLookup* subjects = MakeLookup("wwDBLookupComboDlgNomAsg", &d.TablaNomAsgList, "ABREV", named,
                                    MessageText(SListaNomAsig));
  subjects->OnEnter = [this](DataLookup& lookup) { wwDBLookupComboDlgNomAsgEnter(lookup); };
  subjects->OnUserButton = [this](DataLookup& lookup, int button) {
    if (button == 1) {
      wwDBLookupComboDlgNomAsgUserButton1Click(lookup);
    } else {
      wwDBLookupComboDlgNomAsgUserButton2Click(lookup);
    }
  };
  // The names list serves the other lists and the quick filter too: it is
  // whole again once a subject is chosen.
  subjects->OnCloseUp = [&d](DataLookup&, dbase::Table*, bool) {
    if (d.TablaNomAsgList.Active()) d.TablaNomAsgList.SetFiltered(false);
  };
  // The three line views take the same subject lookup as the lines grid, with its enter, button
  // and close-up handlers.
  for (DataGrid* grid : {gridAsigProf_, gridAsigGrup_, gridAsigAula_}) {
    grid->UpdateColumn("ASIG", [subjects](DataGridColumn& c) { c.Lookup = subjects; });
  }
  DataLookup* groups = MakeLookup("wwDBLookupComboDlgGrupos", &d.TablaGrupList, "ABREV",
                                  {{"ABREV", "Abrev."}, {"NIVEL", "Nivel"}, {"CURSO", "Curso"}, {"DESCRIP", "Descripción"}},
                                  MessageText(SListaGrup));
  DataLookup* teachers = MakeLookup("wwDBLookupComboDlgProfes", &d.TablaProfList, "ABREV", named, MessageText(SListaProf));
  // Only the names marked as activities, while the list is open.
  nomActivLookup_ = MakeLookup("wwDBLookupComboDlgNomActiv", &d.TablaNomAsgList, "ABREV", named, MessageText(SListaActiv));
  // ACTIV = 1 is set on entering and dropped on close-up. The names list is shared with the
  // subject lookup, so it is whole again once the activity list closes.
  nomActivLookup_->OnEnter = [](DataLookup& lookup) {
    dbase::Table* table = lookup.LookupTable();
    if (!table || !table->Active()) return;
    table->SetFilter(dbase::Filter::Equal("ACTIV", 1.0));
    table->SetFiltered(true);
  };
  nomActivLookup_->OnCloseUp = [](DataLookup& lookup, dbase::Table*, bool) {
    if (dbase::Table* table = lookup.LookupTable(); table && table->Active()) table->SetFiltered(false);
  };
  gridAsig_->UpdateColumn("ASIG", [subjects](DataGridColumn& c) { c.Lookup = subjects; });
  gridAsig_->UpdateColumn("GRUP", [groups](DataGridColumn& c) { c.Lookup = groups; });
  gridAsig_->UpdateColumn("PROF", [teachers](DataGridColumn& c) { c.Lookup = teachers; });
  gridAsig_->UpdateColumn("ACTIV", [this](DataGridColumn& c) { c.Lookup = nomActivLookup_; });
  // Five room columns, AULA0 to AULA4, each with its own lookup object (…Aulas00 to …Aulas04), all
  // over the rooms list.
  for (int k = 0; k < 5; ++k) {
    const std::string name = "wwDBLookupComboDlgAulas0" + std::to_string(k);
    DataLookup* rooms = MakeLookup(name.c_str(), &d.TablaAulaList, "ABREV", named, MessageText(SListaAulas));
    gridAsig_->UpdateColumn("AULA" + std::to_string(k), [rooms](DataGridColumn& c) { c.Lookup = rooms; });
  }

  // The fixed lists: the hour type and the level of a flexible connection.
  gridAsig_->UpdateColumn("TIPO", [](DataGridColumn& c) {
    // Only a blank, G or B can be chosen.
    c.Items = {" ", "G", "B"};
    c.ItemsOnly = true;
  });
  gridAsig_->UpdateColumn("NIVELCON", [](DataGridColumn& c) {
    // An empty first item clears the level; after it come 1 to 20, matching the 0 to 20 that
    // TypedNumberBounds allows for NIVELCON.
    c.Items = {""};
    for (int level = 1; level <= 20; ++level) c.Items.push_back(std::to_string(level));
    c.ItemsOnly = true;
  });

  // The filter dialog's button at the grid's corner, while it filters.
  dbGridAsigIButton_ = Named<QToolButton>(gridAsig_, "DBGridAsigIButton");
  dbGridAsigIButton_->setText(QStringLiteral("F"));
  dbGridAsigIButton_->setToolTip(platform::ToQString(LookupMessage("SFiltDesAct", "Filtro desactivado", MessageBuffer)));
  // The button starts disabled and hidden; nothing in this function shows it.
  dbGridAsigIButton_->setEnabled(false);
  dbGridAsigIButton_->hide();
  connect(dbGridAsigIButton_, &QToolButton::clicked, this, [this] { FilterLines(); });
  gridAsig_->OnEnter = [this] { DBGridAsigEnter(); };
  gridAsig_->OnExit = [this] { DBGridAsigExit(); };
  // The preference editor adds the line while a line view has the focus.
  for (DataGrid* grid : {gridAsigProf_, gridAsigGrup_, gridAsigAula_, gridConex_}) {
    grid->OnEnter = [this] { LineGridEnter(); };
    grid->OnExit = [this] { LineGridExit(); };
  }
}

// Returns at once when the lines grid is already active, so showing the page again neither refills
// the filter lists nor moves the cursor back to EDIFICIO. Otherwise it enables the commands, runs
// the table work, hides the unused columns, refills the boxes and puts the cursor on EDIFICIO.
void TMarcoDatos::TabAsigShow() {
  if (ActiveGrid == gridAsig_) return;
  ActiveGrid = gridAsig_;
  ActualizarMenus();
  for (const char* command :
       {"MBuscar", "MFiltro", "MSuprimirLinea", "MInsertar", "MDuplicarLinea", "MReplicarLinea"}) {
    SetCommand(command, true);
  }
  // The table work's result is dropped; the steps after it run either way.
  static_cast<void>(RunTableWork([&] { DataWindowCycle::TabAsigShow(); }));
  HideUnusedLineColumns();
  ShowQuickFilter(true);
  ShowFilterState();
  gridAsig_->SetCurrentField("EDIFICIO");
}

void TMarcoDatos::DBGridAsigEnter() {
  gridAsig_->SetCurrentField("EDIFICIO");
  ShowQuickFilterBar();
  // MFiltro, the filter dialog, is offered only while the lines have no errors and no quick filter
  // is in force.
  SetCommand("MFiltro", LineErrorsFlag == 0 && !QuickFilterOn());
  for (const char* command : {"MReplicarLinea", "MBuscar"}) SetCommand(command, true);
}

void TMarcoDatos::DBGridAsigExit() {
  // Leaving the grid withdraws filtering and replicating; MBuscar stays on.
  for (const char* command : {"MFiltro", "MReplicarLinea"}) SetCommand(command, false);
}


// Reads every box before changing anything. If any text cannot be taken, all boxes return to the
// filter in force and nothing else happens. When every text equals QuickFilter, it returns without
// filtering again.
void TMarcoDatos::CBFiltroChange() {
  LineFilters texts;
  for (std::size_t i = 0; i < cbFiltro_.size(); ++i) {
    std::string text;
    // A text that TakeTypedText refuses makes each box show QuickFilter's text again, without
    // refilling the lists.
    if (!TakeTypedText(cbFiltro_[i]->currentText(), text)) {
      ShowQuickFilter(false);
      return;
    }
    texts.*kFilterBoxes[i].text = std::move(text);
  }
  const auto same = [&](const LineFilters& a) {
    for (const FilterBox& box : kFilterBoxes) {
      if (a.*box.text != texts.*box.text) return false;
    }
    return true;
  };
  if (same(QuickFilter)) return;
  QuickFilter = texts;
  static_cast<void>(RunTableWork([&] { DataWindowCycle::CBFiltroChange(); }));
  // A quick filter took the place of the dialog's criteria, and the dialog
  // waits until it is gone.
  SetCommand("MFiltro", LineErrorsFlag == 0 && !QuickFilterOn());
  ShowFilterState();
}

// After the shared check, an error resets the boxes to the filter in force and lets
// ShowQuickFilterBar decide from LineErrorsFlag and the dialog criteria whether the bar stays
// visible.
void TMarcoDatos::LinesChecked(bool lineErrors) {
  DataWindowCycle::LinesChecked(lineErrors);
  if (!lineErrors) return;
  ShowQuickFilter(false);
  ShowQuickFilterBar();
}

// With refill set, gathers the lists from the tables and rebuilds each box as an empty item
// followed by them. Either way, each box's text is set from QuickFilter. The signal blocker keeps
// these changes from calling CBFiltroChange.
void TMarcoDatos::ShowQuickFilter(bool refill) {
  QuickFilterItems items;
  if (refill) static_cast<void>(RunTableWork([&] { items = QuickFilterLists(); }));
  for (std::size_t i = 0; i < cbFiltro_.size(); ++i) {
    QComboBox* combo = cbFiltro_[i];
    const QSignalBlocker quiet(combo);
    if (refill) {
      combo->clear();
      combo->addItem(QString());
      for (const std::string& value : items.*kFilterBoxes[i].items) combo->addItem(platform::ToQString(value));
    }
    combo->setCurrentText(platform::ToQString(QuickFilter.*kFilterBoxes[i].text));
  }
}

// --- The subject lookups ------------------------------------------------------------------

bool TMarcoDatos::CatalogueReady(DataLookup& lookup) {
  // True only when an exchange folder is known, it holds MatIB.dbf, and MatIBTable is open and has
  // rows. Once the file exists, the names list is unfiltered and made the lookup's table before
  // the open check, so a later false still leaves the plain names listed.
  const std::string exchange = platform::ExchangeFolder();
  if (exchange.empty() || !platform::FileExists(dbase::TablePath(exchange, "MatIB.dbf"))) return false;
  Data().TablaNomAsgList.SetFiltered(false);
  ListSubjectsFrom(lookup, &Data().TablaNomAsgList);
  if (!MatIBTable || !MatIBTable->Active()) return false;
  MatIBTable->SetFiltered(false);
  return !MatIBTable->IsEmpty();
}

// With an empty level or course, the names list is narrowed to activities and the lookup keeps its
// table. Otherwise the catalogue is filtered to that level and course and becomes the lookup's
// table.
void TMarcoDatos::OfferSubjectsOf(DataLookup& lookup, const std::string& level, const std::string& course) {
  if (level.empty() || course.empty()) {
    // Without a level and a course, only the activities.
    Data().TablaNomAsgList.SetFilter(dbase::Filter::Equal("ACTIV", 1.0));
    Data().TablaNomAsgList.SetFiltered(true);
    return;
  }
  MatIBTable->SetFilter(LevelCourseFilter("NIVEL", "CURSO", level, course, false));
  MatIBTable->SetFiltered(true);
  ListSubjectsFrom(lookup, MatIBTable.get());
}

// namesColumns_ keeps, for each lookup, the columns it had before the catalogue first replaced
// them, and puts them back when the lookup moves to any other table. A lookup that never showed
// the catalogue keeps its own columns.
void TMarcoDatos::ListSubjectsFrom(DataLookup& lookup, dbase::Table* table) {
  // The catalogue has no names; it shows its levels and courses, and the
  // names their designed columns again.
  const bool catalogue = MatIBTable && table == MatIBTable.get();
  const bool wasCatalogue = MatIBTable && lookup.LookupTable() == MatIBTable.get();
  if (catalogue && !wasCatalogue) {
    // Saved only on the switch into the catalogue, so a second catalogue call cannot overwrite the
    // designed columns with the catalogue's.
    namesColumns_[&lookup] = lookup.ListColumns();
    lookup.SetListColumns({DataGridColumn("ABREV", QStringLiteral("Abrev.")),
                           DataGridColumn("NIVEL", QStringLiteral("Nivel")),
                           DataGridColumn("CURSO", QStringLiteral("Curso"))});
  } else if (!catalogue && wasCatalogue) {
    if (const auto designed = namesColumns_.find(&lookup); designed != namesColumns_.end()) {
      lookup.SetListColumns(designed->second);
    }
  }
  lookup.SetLookupTable(table);
}

// Tag is button 2's toggle and is reset to 0 here. The buttons keep their captions only when
// SubjectLookupGroup gives a group; without one they are blanked and the names stay whole. With a
// group and a ready catalogue, the group's level and course choose what is offered.
void TMarcoDatos::wwDBLookupComboDlgNomAsgEnter(DataLookup& lookup) {
  lookup.Tag = 0;
  if (dbase::Table* table = lookup.LookupTable(); table && table->Active()) {
    table->SetFiltered(false);
    table->First();
  }
  lookup.SetUserButtonCaption(1, platform::ToQString(MessageText(STodo)));
  lookup.SetUserButtonCaption(2, platform::ToQString(MessageText(SNivCur)));
  lookupGroup_ = SubjectLookupGroup();
  lookupLevel_.clear();
  lookupCourse_.clear();
  if (lookupGroup_.empty()) {
    lookup.SetUserButtonCaption(1, QString());
    lookup.SetUserButtonCaption(2, QString());
    return;
  }
  if (!CatalogueReady(lookup)) return;
  // Its result is ignored: whatever level and course it leaves decide the offer, and an empty
  // level or course falls back to activities.
  static_cast<void>(GroupLevelCourse(lookupGroup_, lookupLevel_, lookupCourse_));
  OfferSubjectsOf(lookup, lookupLevel_, lookupCourse_);
}

void TMarcoDatos::wwDBLookupComboDlgNomAsgUserButton1Click(DataLookup& lookup) {
  if (dbase::Table* table = lookup.LookupTable(); table && table->Active()) table->SetFiltered(false);
  lookup.Tag = 0;
  lookup.SetLookupTable(lookup.LookupTable());
}

// Each click filters by the stored level and course and then flips Tag. With Tag 0 it passes true
// and Tag becomes 1; the next click passes false and Tag returns to 0. Any other Tag value, or no
// open table, does nothing.
void TMarcoDatos::wwDBLookupComboDlgNomAsgUserButton2Click(DataLookup& lookup) {
  dbase::Table* table = lookup.LookupTable();
  if ((lookup.Tag != 0 && lookup.Tag != 1) || !table || !table->Active()) return;
  // They are fetched again only when the enter handler left them empty.
  if (lookupLevel_.empty() || lookupCourse_.empty()) {
    static_cast<void>(GroupLevelCourse(lookupGroup_, lookupLevel_, lookupCourse_));
  }
  // The names say for which level and course they are; the catalogue,
  // which has no such fields, filters its own level and course alike.
  const bool catalogue = table == MatIBTable.get();
  const char* level = catalogue ? "NIVEL" : "DENIVEL";
  const char* course = catalogue ? "CURSO" : "DECURSO";
  table->SetFiltered(false);
  table->SetFilter(LevelCourseFilter(level, course, lookupLevel_, lookupCourse_, lookup.Tag == 0));
  table->SetFiltered(true);
  lookup.Tag = lookup.Tag == 0 ? 1 : 0;
  lookup.SetLookupTable(table);
}

// The same offer for another lookup, but the level and course come from the current row of
// TablaAsigDepart. An empty table that is not inserting has no row, so only activities are
// offered.
void TMarcoDatos::wwDBLookupComboDlgNomAsg2Enter(DataLookup& lookup) {
  if (dbase::Table* table = lookup.LookupTable(); table && table->Active()) table->SetFiltered(false);
  if (!CatalogueReady(lookup)) return;
  const dbase::Table& lines = Data().TablaAsigDepart;
  const bool row = lines.Active() && (!lines.IsEmpty() || lines.State() == dbase::TableState::Insert);
  OfferSubjectsOf(lookup, row ? lines.GetText("NIVEL") : std::string(), row ? lines.GetText("CURSO") : std::string());
}

// The bar shows only with no line errors and no dialog criteria, so criteria set from the dialog
// hide it even when quick-filter texts remain.
void TMarcoDatos::ShowQuickFilterBar() { draw3D8_->setVisible(LineErrorsFlag == 0 && FilterCriteria.empty()); }
