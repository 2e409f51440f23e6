// The subject-names page of the data window: the names' grid with the
// lists of levels and courses, and the page's show and exit. Its table work
// is DataWindowCycle's (rules/subject_names_page.cpp).
#include "dataentry/data_window.h"

#include "dataentry/rules/level_courses.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "storage/data_module.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/table_work.h"

namespace {

// The caption shared by all four level-and-course lists.
const MessageKey SListaNivCur("SListaNivCur", "Lista de Niveles y Cursos");

}  // namespace

// Creates a lookup owned by the data window and named for finding it by object name. It lists the
// given columns of table and takes field as its value. Column titles are read as UTF-8, so
// accented titles such as Descripción keep their letters.
DataLookup* TMarcoDatos::MakeLookup(const char* name, dbase::Table* table, const char* field,
                                    std::vector<std::pair<const char*, const char*>> columns,
                                    const std::string& caption) {
  auto* lookup = new DataLookup(this);
  lookup->setObjectName(QString::fromLatin1(name));
  lookup->SetLookupTable(table);
  lookup->SetLookupField(field);
  std::vector<DataGridColumn> shown;
  for (const auto& [column, title] : columns) shown.emplace_back(column, QString::fromUtf8(title));
  lookup->SetListColumns(std::move(shown));
  lookup->SetCaption(platform::ToQString(caption));
  return lookup;
}

void TMarcoDatos::BuildSubjectNamesTab() {
  TDataMod& d = Data();
  const std::string caption = MessageText(SListaNivCur);
  const std::vector<std::pair<const char*, const char*>> columns = {{"NIVEL", "Nivel"}, {"CURSO", "Curso"}};
  // The list is ordered by the half it fills.
  const auto orderBy = [](const char* index) {
    return [index](DataLookup& lookup) {
      if (dbase::Table* table = lookup.LookupTable(); table && table->Active()) table->SetIndexName(index);
    };
  };
  // One half of a level-and-course pair: the lookup's name, the field it takes, and the close-up
  // member that fills the other half.
  struct Half {
    const char* name;
    const char* field;
    void (TMarcoDatos::*closeUp)(dbase::Table*, bool);
  };
  const Half names[] = {{"wwDBLookupComboDlgNivCurNiv", "NIVEL", &TMarcoDatos::wwDBLookupComboDlgNivCurNivCloseUp},
                        {"wwDBLookupComboDlgNivCurCur", "CURSO", &TMarcoDatos::wwDBLookupComboDlgNivCurCurCloseUp}};
  const Half teacherSubjects[] = {
      {"wwDBLookupComboDlgNivCurNiv2", "NIVEL", &TMarcoDatos::wwDBLookupComboDlgNivCurNiv2CloseUp},
      {"wwDBLookupComboDlgNivCurCur2", "CURSO", &TMarcoDatos::wwDBLookupComboDlgNivCurCur2CloseUp}};
  // Every lookup lists TablaNivCur. The member pointer is captured by value, because the Half
  // arrays are gone once this function returns.
  const auto attach = [&](DataGrid* grid, const Half& half, const char* column) {
    DataLookup* lookup = MakeLookup(half.name, &d.TablaNivCur, half.field, columns, caption);
    lookup->OnEnter = orderBy(half.field);
    lookup->OnCloseUp = [this, closeUp = half.closeUp](DataLookup&, dbase::Table* fill, bool chosen) {
      (this->*closeUp)(fill, chosen);
    };
    grid->UpdateColumn(column, [lookup](DataGridColumn& c) { c.Lookup = lookup; });
  };
  // The names grid keeps level and course in DENIVEL and DECURSO; the teachers'-subject grid keeps
  // them in NIVEL and CURSO.
  attach(gridNomAsg_, names[0], "DENIVEL");
  attach(gridNomAsg_, names[1], "DECURSO");
  attach(gridAsigDeProf_, teacherSubjects[0], "NIVEL");
  attach(gridAsigDeProf_, teacherSubjects[1], "CURSO");

  gridNomAsg_->OnFieldChanged = [this](const std::string& field) {
    static_cast<void>(DBGridNomAsgFieldChanged(field));
  };
  // Leaving the names grid runs the page's exit work, the same as TabNomAsgExit.
  gridNomAsg_->OnExit = [this] { TabNomAsgExit(); };
}

void TMarcoDatos::TabNomAsgShow() {
  ActiveGrid = gridNomAsg_;
  ActualizarMenus();
  SetCommand("MBuscar", true);
  // Deleting and inserting names are offered only while entity names are not locked.
  if (Model().Parameters.LockEntityNames == 0) {
    SetCommand("MSuprimirLinea", true);
    SetCommand("MInsertar", true);
  }
  static_cast<void>(RunTableWork([&] { DataWindowCycle::TabNomAsgShow(); }));
}

void TMarcoDatos::TabNomAsgExit() {
  static_cast<void>(RunTableWork([&] { DataWindowCycle::TabNomAsgExit(); }));
}

// Hands TablaNivCur's CURSO and the target DECURSO to FillOtherHalf, with whether a row was
// chosen; the course handler below does the reverse for the level.
void TMarcoDatos::wwDBLookupComboDlgNivCurNivCloseUp(dbase::Table* fillTable, bool chosen) {
  FillOtherHalf(Data().TablaNivCur, "CURSO", fillTable, "DECURSO", chosen);
}

void TMarcoDatos::wwDBLookupComboDlgNivCurCurCloseUp(dbase::Table* fillTable, bool chosen) {
  FillOtherHalf(Data().TablaNivCur, "NIVEL", fillTable, "DENIVEL", chosen);
}

// The teachers'-subject pair, whose target fields have the same names as the source fields.
void TMarcoDatos::wwDBLookupComboDlgNivCurNiv2CloseUp(dbase::Table* fillTable, bool chosen) {
  FillOtherHalf(Data().TablaNivCur, "CURSO", fillTable, "CURSO", chosen);
}

void TMarcoDatos::wwDBLookupComboDlgNivCurCur2CloseUp(dbase::Table* fillTable, bool chosen) {
  FillOtherHalf(Data().TablaNivCur, "NIVEL", fillTable, "NIVEL", chosen);
}
