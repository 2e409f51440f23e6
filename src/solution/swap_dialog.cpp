/*
 * Builds and runs the exchange dialog of the solution window. The constructor lays out both pages.
 * It binds each lookup edit to a data-module list table and presets the filters from the entity
 * being shown. Each OK button closes the dialog with its page's result. Run then reads back only
 * the page that was confirmed, through SlotRequest or TeacherSets, and reports 0 when that page's
 * texts cannot be taken. The destructor closes the list tables that OpenListTables opened.
 */
#include "solution/swap_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "platform/dbase_error.h"
#include "platform/qt/qt_text.h"
#include "storage/data_module.h"
#include "widgets/data_lookup.h"
#include "widgets/typed_text.h"

namespace {

// Captions of the lookup lists, shown by ApplyLookupCaptions for each kind of list.
const MessageKey SListaNomAsig("SListaNomAsig", "Lista de nombres de asignaturas");
const MessageKey SListaProf("SListaProf", "Lista de profesores");
const MessageKey SListaGrup("SListaGrup", "Lista de grupos");
const MessageKey SListaAulas("SListaAulas", "Lista de aulas");

// Width of the abbreviation fields: it caps what the edits accept, what Take passes on and the
// width of each edit.
constexpr int kTextLength = 10;
// Upper bound of the hour spin boxes, whatever the week's real hour count.
constexpr int kMostHours = 20;

QString Caption(const MessageKey& key) { return platform::ToQString(MessageText(key)); }

// The text of an edit, cut to the length of the field it fills.
bool Take(const LookupEdit* edit, std::string& out) {
  // Blanks are trimmed before the cut, so " ABC " gives "ABC". A false answer from TakeTypedText
  // ends the && chains in SlotRequest and TeacherSets, and the remaining fields stay as they were.
  return TakeTypedText(edit->text().trimmed().left(kTextLength), out);
}

// A page's OK and Cancel, at its right.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

// A spin box from 0 to most, where 0 stands for the whole band. Its width is that of digits+3
// zeros plus 24 pixels, so the hour boxes (2 digits) are as wide as "00000" plus 24.
QSpinBox* Spin(QWidget* parent, const char* name, int most, int digits) {
  auto* spin = Named<QSpinBox>(parent, name);
  spin->setRange(0, most);
  spin->setSingleStep(1);
  spin->setFixedWidth(spin->fontMetrics().horizontalAdvance(QString(digits + 3, QLatin1Char('0'))) + 24);
  return spin;
}

}  // namespace

TFormIntercambiar::TFormIntercambiar(QWidget* owner, EntityTable table, int32_t entity)
    : Form(owner, "FormIntercambiar", "Intercambiar") {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  PageControl = Named<QTabWidget>(this, "PageControl");

  // "Días y horas": the two slotGrid and who takes part.
  TabDiasHoras = NamedTab(PageControl, "TabDiasHoras", "Días y horas");
  // Clamped to at least 1 so that the day range never collapses to 0..0 when the parameters hold
  // no days.
  const int days = std::max(1, static_cast<int>(Model().Parameters.DaysPerWeek));
  EdDia1 = Spin(TabDiasHoras, "EdDia1", days, 1);
  EdHora1 = Spin(TabDiasHoras, "EdHora1", kMostHours, 2);
  EdDia2 = Spin(TabDiasHoras, "EdDia2", days, 1);
  EdHora2 = Spin(TabDiasHoras, "EdHora2", kMostHours, 2);
  auto* slotGrid = new QGridLayout;
  slotGrid->addWidget(Named<QLabel>(TabDiasHoras, "LDia", "Día"), 0, 0);
  slotGrid->addWidget(Named<QLabel>(TabDiasHoras, "LHora", "Hora"), 0, 1);
  slotGrid->addWidget(Named<QLabel>(TabDiasHoras, "LDia2", "Día"), 0, 3);
  slotGrid->addWidget(Named<QLabel>(TabDiasHoras, "LHora2", "Hora"), 0, 4);
  slotGrid->addWidget(EdDia1, 1, 0);
  slotGrid->addWidget(EdHora1, 1, 1);
  slotGrid->addWidget(Named<QLabel>(TabDiasHoras, "Lcon", "con"), 1, 2, Qt::AlignCenter);
  slotGrid->addWidget(EdDia2, 1, 3);
  slotGrid->addWidget(EdHora2, 1, 4);
  slotGrid->setColumnMinimumWidth(2, 40);
  slotGrid->setColumnStretch(5, 1);
  auto* texto = Named<QLabel>(TabDiasHoras, "LTexto",
                              "Poner 0 en días o en horas para que el cambio afecte a toda la banda");
  texto->setWordWrap(true);
  auto* filters = new QHBoxLayout;
  filters->addWidget(Named<QLabel>(TabDiasHoras, "LPara", "para:"));
  // Each MakeLookup call also fills its slot of teacherLists_, groupLists_ or roomList_.
  // OpenListTables and ApplyLookupCaptions dereference those slots, so every edit must be made
  // before they run.
  wwDBLookupComboDlgProfes = MakeLookup(TabDiasHoras, "wwDBLookupComboDlgProfes", teacherLists_[0]);
  wwDBLookupComboDlgGrupos = MakeLookup(TabDiasHoras, "wwDBLookupComboDlgGrupos", groupLists_[0]);
  wwDBLookupComboDlgAulas = MakeLookup(TabDiasHoras, "wwDBLookupComboDlgAulas", roomList_);
  for (LookupEdit* edit : {wwDBLookupComboDlgProfes, wwDBLookupComboDlgGrupos, wwDBLookupComboDlgAulas}) {
    filters->addWidget(edit);
  }
  filters->addStretch(1);
  BOKdh = Named<QPushButton>(TabDiasHoras, "BOKdh", "&OK");
  BCancelardh = Named<QPushButton>(TabDiasHoras, "BCancelardh", "&Cancelar");
  auto* dhLayout = new QVBoxLayout(TabDiasHoras);
  dhLayout->addLayout(slotGrid);
  dhLayout->addWidget(texto);
  dhLayout->addSpacing(6);
  dhLayout->addLayout(filters);
  dhLayout->addStretch(1);
  dhLayout->addLayout(ButtonRow(BOKdh, BCancelardh));

  // "Profesores": the two sets whose teachers are exchanged.
  TabTextoLibre = NamedTab(PageControl, "TabTextoLibre", "Profesores");
  wwDBLookupComboDlgNomAsg1 = MakeLookup(TabTextoLibre, "wwDBLookupComboDlgNomAsg1", subjectLists_[0]);
  wwDBLookupComboDlgGrupos1 = MakeLookup(TabTextoLibre, "wwDBLookupComboDlgGrupos1", groupLists_[1]);
  wwDBLookupComboDlgProfes1 = MakeLookup(TabTextoLibre, "wwDBLookupComboDlgProfes1", teacherLists_[1]);
  wwDBLookupComboDlgNomAsg2 = MakeLookup(TabTextoLibre, "wwDBLookupComboDlgNomAsg2", subjectLists_[1]);
  wwDBLookupComboDlgGrupos2 = MakeLookup(TabTextoLibre, "wwDBLookupComboDlgGrupos2", groupLists_[2]);
  wwDBLookupComboDlgProfes2 = MakeLookup(TabTextoLibre, "wwDBLookupComboDlgProfes2", teacherLists_[2]);
  auto* sets = new QGridLayout;
  const std::array<const char*, 6> labels = {"LAsignatura1", "LGrupo2", "LdeProfesor1",
                                              "LAsignatura2", "LGrupo",  "LdeProfesor2"};
  const std::array<const char*, 3> captions = {"Asignatura:", "Grupo:", "de profesor:"};
  const std::array<LookupEdit*, 6> edits = {wwDBLookupComboDlgNomAsg1, wwDBLookupComboDlgGrupos1,
                                            wwDBLookupComboDlgProfes1, wwDBLookupComboDlgNomAsg2,
                                            wwDBLookupComboDlgGrupos2, wwDBLookupComboDlgProfes2};
  // Entries 0 to 2 go in row 0 and entries 3 to 5 in row 2, each as a label/edit pair. For k=4
  // that is row 2 with the "Grupo:" label in column 2 and the edit in column 3.
  for (int k = 0; k < 6; ++k) {
    const int row = k < 3 ? 0 : 2;
    sets->addWidget(Named<QLabel>(TabTextoLibre, labels[k], captions[k % 3]), row, 2 * (k % 3));
    sets->addWidget(edits[k], row, 2 * (k % 3) + 1);
  }
  // The "con" between the two sets sits in row 1 and spans all six columns.
  sets->addWidget(Named<QLabel>(TabTextoLibre, "Lcon2", "con"), 1, 0, 1, 6, Qt::AlignCenter);
  BOKProfes = Named<QPushButton>(TabTextoLibre, "BOKProfes", "&OK");
  BCancelarProfes = Named<QPushButton>(TabTextoLibre, "BCancelarProfes", "&Cancelar");
  auto* profLayout = new QVBoxLayout(TabTextoLibre);
  profLayout->addLayout(sets);
  profLayout->addStretch(1);
  profLayout->addLayout(ButtonRow(BOKProfes, BCancelarProfes));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl);
  // The dialog takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Each page's OK closes with its own result, which Run uses to decide what to read back. Both
  // Cancel buttons give 2, which Run returns untouched.
  connect(BOKdh, &QPushButton::clicked, this, [this] { done(SlotsResult); });
  connect(BCancelardh, &QPushButton::clicked, this, [this] { done(2); });
  connect(BOKProfes, &QPushButton::clicked, this, [this] { done(TeachersResult); });
  connect(BCancelarProfes, &QPushButton::clicked, this, [this] { done(2); });
  // Entering a page reapplies the captions and makes that page's OK the default button, so Enter
  // confirms the page in view.
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
    if (PageControl->currentWidget() == TabDiasHoras) {
      TabDiasHorasEnter();
      BOKdh->setDefault(true);
    } else {
      TabTextoLibreEnter();
      BOKProfes->setDefault(true);
    }
  });
  // The first page is current on opening, so its OK is the default.
  BOKdh->setDefault(true);

  // The exchange of the timetable shown, by default: its abbreviation in
  // the filter of its kind, "*" in the others.
  OpenListTables();
  // Filters left at "*" take part whatever their value.
  for (LookupEdit* filter : {wwDBLookupComboDlgProfes, wwDBLookupComboDlgGrupos, wwDBLookupComboDlgAulas}) {
    filter->setText(QStringLiteral("*"));
  }
  // The filter matching the shown table gets its abbreviation: Teachers goes to the teacher
  // filter, Groups to the group filter and any other table to the room filter. When EntityOf
  // yields no record, all three filters stay "*".
  if (const EntityRecord* shown = EntityOf(table, entity)) {
    LookupEdit* filter = table == EntityTable::Teachers ? wwDBLookupComboDlgProfes
                         : table == EntityTable::Groups ? wwDBLookupComboDlgGrupos
                                                        : wwDBLookupComboDlgAulas;
    filter->setText(platform::ToQString(FieldText(shown->ABREV)));
  }
  ApplyLookupCaptions();
}

// Only the tables this dialog opened are closed. Tables that were already active are left as they
// were.
TFormIntercambiar::~TFormIntercambiar() {
  for (dbase::Table* table : opened_) {
    try {
      table->Close();
    } catch (const dbase::DbError&) {
      // Closing a list the dialog opened for itself loses nothing.
    }
  }
}

// The DataLookup is made with the dialog as its parent and stored through `lookup`. The edit is
// sized to kTextLength+2 "M"s so that a full abbreviation fits.
LookupEdit* TFormIntercambiar::MakeLookup(QWidget* page, const char* name, DataLookup*& lookup) {
  lookup = new DataLookup(this, DataLookup::Style::Dialog);
  lookup->SetLookupField("ABREV");
  auto* edit = new LookupEdit(lookup, page);
  RegisterComponent(edit, name, nullptr);
  edit->setMaxLength(kTextLength);
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(kTextLength + 2, QLatin1Char('M'))));
  return edit;
}

// Without a data module no lookup gets a table, and every abbreviation has to be typed.
void TFormIntercambiar::OpenListTables() {
  if (!DataMod) return;
  struct List {
    dbase::Table* Table;
    std::vector<DataLookup*> Lookups;
  };
  const List lists[] = {
      {&DataMod->TablaNomAsgList, {subjectLists_[0], subjectLists_[1]}},
      {&DataMod->TablaProfList, {teacherLists_[0], teacherLists_[1], teacherLists_[2]}},
      {&DataMod->TablaGrupList, {groupLists_[0], groupLists_[1], groupLists_[2]}},
      {&DataMod->TablaAulaList, {roomList_}},
  };
  for (const List& list : lists) {
    // A table that is already active is bound but not recorded in opened_, so the destructor
    // leaves it open.
    if (!list.Table->Active()) {
      try {
        // opened_ is appended only after Open succeeds. A failed open skips the binding of every
        // lookup for that list.
        list.Table->Open();
        opened_.push_back(list.Table);
      } catch (const dbase::DbError&) {
        // No working table yet: the abbreviations are typed.
        continue;
      }
    }
    for (DataLookup* lookup : list.Lookups) {
      lookup->SetLookupTable(list.Table);
      lookup->SetListColumns({DataGridColumn("ABREV", QStringLiteral("Abrev."), 10),
                              DataGridColumn("NOMBRE", QStringLiteral("Nombre"), 30)});
    }
  }
}

void TFormIntercambiar::ApplyLookupCaptions() {
  for (DataLookup* lookup : subjectLists_) lookup->SetCaption(Caption(SListaNomAsig));
  for (DataLookup* lookup : groupLists_) lookup->SetCaption(Caption(SListaGrup));
  for (DataLookup* lookup : teacherLists_) lookup->SetCaption(Caption(SListaProf));
  roomList_->SetCaption(Caption(SListaAulas));
}

void TFormIntercambiar::TabDiasHorasEnter() { ApplyLookupCaptions(); }

void TFormIntercambiar::TabTextoLibreEnter() { ApplyLookupCaptions(); }

// The spin values run from 1 and are shifted to run from 0, so day 3 gives 2 and 0 gives -1 for a
// whole band. The spins are always copied, even when a filter text then fails.
bool TFormIntercambiar::SlotRequest(SlotSwapRequest& request) const {
  request.Day1 = EdDia1->value() - 1;
  request.Hour1 = EdHora1->value() - 1;
  request.Day2 = EdDia2->value() - 1;
  request.Hour2 = EdHora2->value() - 1;
  return Take(wwDBLookupComboDlgProfes, request.TeacherFilter) && Take(wwDBLookupComboDlgGrupos, request.GroupFilter) &&
         Take(wwDBLookupComboDlgAulas, request.RoomFilter);
}

// Fields are filled in order until the first text that cannot be taken.
bool TFormIntercambiar::TeacherSets(TeacherSwapSets& sets) const {
  return Take(wwDBLookupComboDlgNomAsg1, sets.Subject1) && Take(wwDBLookupComboDlgGrupos1, sets.Group1) &&
         Take(wwDBLookupComboDlgProfes1, sets.Teacher1) && Take(wwDBLookupComboDlgNomAsg2, sets.Subject2) &&
         Take(wwDBLookupComboDlgGrupos2, sets.Group2) && Take(wwDBLookupComboDlgProfes2, sets.Teacher2);
}

// When the confirmed page's texts fail, 0 is returned so the caller acts on neither page. Any
// other result, such as the Cancel buttons' 2, comes back with request and sets untouched.
int TFormIntercambiar::Run(QWidget* owner, EntityTable table, int32_t entity, SlotSwapRequest& request,
                           TeacherSwapSets& sets) {
  auto dialog = CreateForm<TFormIntercambiar>(owner, table, entity);
  const int result = ShowModal(*dialog);
  if (result == SlotsResult && !dialog->SlotRequest(request)) return 0;
  if (result == TeachersResult && !dialog->TeacherSets(sets)) return 0;
  return result;
}
