// The data window's texts that belong to no single component: the captions
// of its lists and search dialogs, the titles of its grids' columns and the
// labels of the subject lines' fields, all looked up in the language file on
// every run (a language changed meanwhile shows at once), and the general
// parameters that hide optional pages and columns or lock the names.
#include <QTabBar>

#include "dataentry/data_window.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "storage/data_module.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/page_control.h"

namespace {

const MessageKey SListaNomAsig("SListaNomAsig", "Lista de nombres de asignaturas");
const MessageKey SListaGrup("SListaGrup", "Lista de grupos");
const MessageKey SListaProf("SListaProf", "Lista de profesores");
const MessageKey SListaAulas("SListaAulas", "Lista de aulas");
const MessageKey SListaNivCur("SListaNivCur", "Lista de Niveles y Cursos");
const MessageKey SConexiones("SConexiones", "Conexiones");
const MessageKey SListaActiv("SListaActiv", "Lista de actividades");

const MessageKey SNum("SNum", "N\xBA");
const MessageKey SAbrev("SAbrev", "Abrev");
const MessageKey SAbrevLarga("SAbrevLarga", "Abrev.larga");
const MessageKey SNombre("SNombre", "Nombre");
const MessageKey SPond("SPond", "Pond.");
const MessageKey SDeNivel("SDeNivel", "de Nivel");
const MessageKey SActiv("SActiv", "Activ.");
const MessageKey SDeCurso("SDeCurso", "de Curso");

const MessageKey SGrupo("SGrupo", "Grupo");
const MessageKey SAula("SAula", "Aula");
const MessageKey SNalum("SNalum", "N\xBA~" "Alum");
const MessageKey SNHor("SNHor", "N\xBA~Hor");
const MessageKey SSesiones("SSesiones", "Sesiones");
const MessageKey STipo("STipo", "Tipo");
const MessageKey SConex("SConex", "Conex");
const MessageKey SConexion("SConexion", "Conexi\xF3n");
const MessageKey SFlex("SFlex", "Flex");
const MessageKey SNivel("SNivel", "Nivel");
const MessageKey SEdif("SEdif", "Edif");

const MessageKey SCurso("SCurso", "Curso");
const MessageKey SActiva("SActiva", "Act~iva");
const MessageKey SNumGrup("SNumGrup", "Num~grupos");
const MessageKey SGruposSepComas("SGruposSepComas", "Grupos~(separados por comas)");
const MessageKey SProfIndet("SProfIndet", "Prof~indet");
const MessageKey SGrupos("SGrupos", "Grupos");
const MessageKey SProfe("SProfe", "Profesor");

// The captions of the lists and search dialogs, by component.
struct DialogCaption {
  const MessageKey& Key;
  std::vector<const char*> Names;
};
const DialogCaption kDialogCaptions[] = {
    {SListaNomAsig, {"wwDBLookupComboDlgNomAsg", "wwDBLookupComboDlgNomAsg1", "wwDBLookupComboDlgAsig2"}},
    {SListaGrup, {"wwDBLookupComboDlgGrupos", "wwSearchDialogGrup", "wwDBLookupComboDlgGrupos1", "wwDBLookupComboDlgGrup2"}},
    {SListaProf,
     {"wwDBLookupComboDlgProfes", "wwSearchDialogProf", "wwDBLookupComboDlgProfes1", "wwDBLookupComboDlgProf2",
      "wwDBLookupComboDlgProfes2", "wwDBLookupComboDlgProfes3", "wwDBLookupComboDlgProfes4",
      "wwDBLookupComboDlgProfes4List"}},
    {SListaAulas,
     {"wwDBLookupComboDlgAulas00", "wwDBLookupComboDlgAulas01", "wwDBLookupComboDlgAulas02", "wwDBLookupComboDlgAulas03",
      "wwDBLookupComboDlgAulas04", "wwSearchDialogAula", "wwDBLookupComboDlgAulas1", "wwDBLookupComboDlgAulas2"}},
    {SListaNivCur,
     {"wwDBLookupComboDlgNivCurNiv", "wwDBLookupComboDlgNivCurCur", "wwDBLookupComboDlgNivCurNiv2",
      "wwDBLookupComboDlgNivCurCur2"}},
    {SConexiones, {"wwSearchDialogConex"}},
    {SListaActiv, {"wwDBLookupComboDlgNomActiv", "wwDBLookupComboDlgNomActiv2"}},
};

QString Text(const MessageKey& key) { return platform::ToQString(MessageText(key)); }

// A title whose key other windows share with another Spanish text of
// theirs: looked up with the data window's own.
std::string Shared(std::string_view key, std::string_view spanish) { return LookupMessage(key, spanish, MessageBuffer); }
QString SharedText(std::string_view key, std::string_view spanish) { return platform::ToQString(Shared(key, spanish)); }

}  // namespace

void TMarcoDatos::PonerTextos() {
  // Changing columns and fields moves no record and refreshes no panel.
  dataentry::HooksOff quiet(Data());
  TDataMod& d = Data();
  const GeneralParameters& p = Model().Parameters;

  for (const DialogCaption& dialog : kDialogCaptions) {
    const QString caption = Text(dialog.Key);
    for (const char* name : dialog.Names) {
      if (auto* lookup = findChild<DataLookup*>(QString::fromLatin1(name))) lookup->SetCaption(caption);
    }
  }

  // The subject names' grid, and the labels of the lists' abbreviations and
  // names: the columns of every list over them.
  gridNomAsg_->SetColumnTitle("N", Text(SNum));
  gridNomAsg_->SetColumnWidth("N", 4);
  gridNomAsg_->SetColumnTitle("ABREV", Text(SAbrev));
  gridNomAsg_->SetColumnTitle("ABREV8", Text(SAbrevLarga));
  gridNomAsg_->SetColumnTitle("NOMBRE", Text(SNombre));
  gridNomAsg_->SetColumnTitle("POND", Text(SPond));
  gridNomAsg_->SetColumnTitle("DENIVEL", Text(SDeNivel));
  gridNomAsg_->SetColumnTitle("ACTIV", Text(SActiv));
  gridNomAsg_->SetColumnTitle("DECURSO", Text(SDeCurso));
  const dbase::Table* lists[] = {&d.TablaNomAsgList, &d.TablaGrupList, &d.TablaProfList, &d.TablaAulaList};
  for (DataLookup* lookup : findChildren<DataLookup*>()) {
    if (std::find(std::begin(lists), std::end(lists), lookup->LookupTable()) == std::end(lists)) continue;
    std::vector<DataGridColumn> columns = lookup->ListColumns();
    for (DataGridColumn& column : columns) {
      if (column.Field == "ABREV") column.Title = Text(SAbrev);
      // The groups' list shows no name of theirs.
      if (column.Field == "NOMBRE" && lookup->LookupTable() != &d.TablaGrupList) column.Title = Text(SNombre);
    }
    lookup->SetListColumns(std::move(columns));
  }

  // The subject lines: their grids' titles and their fields' labels.
  const std::string rooms = MessageText(SAula);
  const auto joined = [](std::initializer_list<const MessageKey*> keys, const char* between) {
    std::string text;
    for (const MessageKey* key : keys) {
      if (!text.empty() && between) text += between;
      text += MessageText(*key);
    }
    return platform::ToQString(text);
  };
  const std::pair<const char*, QString> lineTitles[] = {
      {"N", Text(SNum)},
      {"ASIG", SharedText("SAsig", "Asig.")},
      {"GRUP", Text(SGrupo)},
      {"PROF", SharedText("SProf", "Prof.")},
      {"ACTIV", Text(SActiv)},
      {"NALUM", Text(SNalum)},
      {"NHORAS", Text(SNHor)},
      {"SESI", Text(SSesiones)},
      {"TIPO", Text(STipo)},
      {"NCON", Text(SConex)},
      {"SESICON", joined({&SSesiones, &SConexion}, "~")},
      {"NCONFLEX", joined({&SConex, &SFlex}, "~")},
      {"NIVELCON", platform::ToQString(MessageText(SNivel) + "~" + Shared("SCon", "C") + MessageText(SFlex))},
      {"EDIFICIO", Text(SEdif)},
  };
  lineFieldLabels_.clear();
  for (DataGrid* grid : {gridAsig_, gridAsigProf_, gridAsigGrup_, gridAsigAula_, gridConex_}) {
    for (const auto& [field, title] : lineTitles) grid->SetColumnTitle(field, title);
    for (int k = 0; k < 5; ++k) {
      grid->SetColumnTitle("AULA" + std::to_string(k), platform::ToQString(rooms + std::to_string(k + 1)));
    }
    for (const char* field : {"NCONFLEX", "NIVELCON"}) grid->SetColumnVisible(field, true);
  }
  for (const auto& [field, title] : lineTitles) lineFieldLabels_[field] = title;
  for (int k = 1; k < 5; ++k) lineFieldLabels_["AULA" + std::to_string(k)] = platform::ToQString(rooms + std::to_string(k + 1));
  lineFieldLabels_["AULA0"] = platform::ToQString(p.UseAlternativeRooms != 0 ? rooms + "1" : rooms);
  gridAsigDeProf_->SetColumnTitle("N", Text(SNum));
  gridAsigDeProf_->SetColumnTitle("ASIG", SharedText("SAsig", "Asig."));
  gridAsigDeProf_->SetColumnTitle("NIVEL", Text(SNivel));
  gridAsigDeProf_->SetColumnTitle("CURSO", Text(SCurso));
  for (int k = 1; k <= 10; ++k) {
    gridAsigDeProf_->SetColumnTitle("PR" + std::to_string(k), SharedText("SProf", "Prof."));
    gridAsigDeProf_->SetColumnTitle("GR" + std::to_string(k), Text(SGrupos));
  }
  const std::pair<const char*, QString> departmentTitles[] = {
      {"N", Text(SNum)},          {"ASIG", SharedText("SAsig", "Asig.")},        {"NHORAS", Text(SNHor)},
      {"SESI", Text(SSesiones)},  {"TIPO", Text(STipo)},        {"NIVEL", Text(SNivel)},
      {"CURSO", Text(SCurso)},    {"MARCA", Text(SActiva)},     {"NGRUPOS", Text(SNumGrup)},
      {"GRUPOS", Text(SGruposSepComas)}, {"PROFINDET", Text(SProfIndet)},
  };
  for (const auto& [field, title] : departmentTitles) gridAsigDepart_->SetColumnTitle(field, title);
  for (int k = 1; k <= 10; ++k) {
    gridAsigDepart_->SetColumnTitle("PR" + std::to_string(k), SharedText("SProf", "Prof."));
    gridAsigDepart_->SetColumnTitle("GR" + std::to_string(k), Text(SGrupos));
  }
  if (auto* teachers = findChild<DataGrid*>(QStringLiteral("DBGridProfesDepart"))) {
    teachers->SetColumnTitle("NOMBRE", Text(SProfe));
  }

  // The general parameters: optional pages shown, then hidden without
  // their option; the optional line columns likewise.
  for (const auto& [page, shown] : {std::pair{DataPage::TabPGA, p.UseTeacherGroupRoomView != 0},
                                    std::pair{DataPage::TabAsigProf, p.UseUndeterminedTeacher != 0}}) {
    pageControl_->setTabVisible(pageControl_->indexOf(TabOf(page)), shown);
  }
  HideUnusedLineColumns();
  if (p.LockEntityNames != 0) {
    // Names that other files rely on: none added or taken away here.
    gridNomAsg_->SetAllowInsert(false);
    gridNomAsg_->SetAllowDelete(false);
    gridNomAsg_->SetFixedColumns(2);
    ActualizarMenus();
  }
  ApplyEntityParameters();
  // The line titles that show the order keep saying it.
  SortTitles(Page());
}

QString TMarcoDatos::LineFieldLabel(std::string_view field) const {
  const auto at = lineFieldLabels_.find(field);
  return at == lineFieldLabels_.end() ? QString() : at->second;
}
