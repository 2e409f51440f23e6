/*
 * Builds the lookup edit boxes of a session dialog and the grids that lay them out. There are
 * three boxes that reassign a session's teacher, group and room, a set of boxes for the lines of a
 * free text, and three boxes naming whose timetable the text goes into. Each box draws its choices
 * from a DataLookup over a data-module table. The constructor makes all lookups first, then the
 * boxes, then the captions. ShowOverrides and ShowFreeText fill the boxes from records,
 * Reassignment and Entry read them back, and DescriptionGrid and TextGrid move the boxes onto a
 * page.
 */
#include "solution/session_boxes.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <string>

#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/qt/qt_text.h"
#include "storage/data_module.h"
#include "widgets/form_base.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

namespace {

const MessageKey SListaProf("SListaProf", "Lista de profesores");
const MessageKey SListaGrup("SListaGrup", "Lista de grupos");
const MessageKey SListaAulas("SListaAulas", "Lista de aulas");
const MessageKey STexto("STexto", "Texto");

QString Q(const MessageKey& key) { return platform::ToQString(MessageText(key)); }

// Only indices up to LastOverrideValue are turned into an abbreviation; any greater value shows as
// an empty box.
QString AbbrevOf(EntityTable table, int32_t index) {
  return index <= LastOverrideValue ? platform::ToQString(EntityAbbrev(table, index)) : QString();
}

// The box is a child of the form, which owns it, and is registered under the given name.
SessionBox* MakeBox(QWidget* form, DataLookup* lookup, const std::string& name) {
  auto* box = new SessionBox(lookup, form);
  RegisterComponent(box, name.c_str(), nullptr);
  return box;
}

}  // namespace

SessionBox::SessionBox(DataLookup* lookup, QWidget* parent) : LookupEdit(lookup, parent) {}

void SessionBox::focusInEvent(QFocusEvent* event) {
  LookupEdit::focusInEvent(event);
  // Not when the focus only comes back from the box's own list.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  // OnEnter receives the box's own lookup and runs inside RunTableWork; whatever that returns is
  // dropped.
  if (Lookup() && Lookup()->OnEnter) (void)RunTableWork([this] { Lookup()->OnEnter(*Lookup()); });
}

void SessionBox::focusOutEvent(QFocusEvent* event) {
  LookupEdit::focusOutEvent(event);
  // The same focus reasons are skipped on leaving, so a trip to the drop-down list fires neither
  // OnEnter nor OnExit.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  if (OnExit) OnExit();
}

SessionBoxes::SessionBoxes(QWidget* form, const SessionBoxNames& names) : QObject(form) {
  TDataMod* data = DataMod;
  // Without a data module every lookup is given a null table.
  const auto table = [data](dbase::Table TDataMod::*member) { return data ? &(data->*member) : nullptr; };
  const std::vector<DataGridColumn> teacherColumns = {DataGridColumn("ABREV"), DataGridColumn("NOMBRE")};
  const std::vector<DataGridColumn> groupColumns = {DataGridColumn("ABREV"), DataGridColumn("NIVEL"),
                                                    DataGridColumn("CURSO"), DataGridColumn("GRUPO")};
  const std::vector<DataGridColumn> roomColumns = {DataGridColumn("ABREV"), DataGridColumn("NOMBRE")};

  // Each kind gets two separate lookups over the same table: index 0 serves the reassignment box,
  // index 1 the text box.
  teacherLookups_ = {MakeLookup(table(&TDataMod::TablaProfList), "ABREV", teacherColumns),
                     MakeLookup(table(&TDataMod::TablaProfList), "ABREV", teacherColumns)};
  groupLookups_ = {MakeLookup(table(&TDataMod::TablaGrupList), "ABREV", groupColumns),
                   MakeLookup(table(&TDataMod::TablaGrupList), "ABREV", groupColumns)};
  // With RoomOccupation set, the reassignment room box lists the occupation table with its OCUP
  // column instead of the room list; the text room box always uses the room list.
  roomLookups_ = {names.RoomOccupation
                      ? MakeLookup(table(&TDataMod::TablaSTOcup), "ABREV",
                                   {DataGridColumn("ABREV"), DataGridColumn("OCUP"), DataGridColumn("NOMBRE")})
                      : MakeLookup(table(&TDataMod::TablaAulaList), "ABREV", roomColumns),
                  MakeLookup(table(&TDataMod::TablaAulaList), "ABREV", roomColumns)};
  // This one lookup is shared by every line box.
  lineLookup_ = MakeLookup(table(&TDataMod::TablaTextosCelda), "TEXTO", {DataGridColumn("TEXTO")});

  TeacherBox = MakeBox(form, teacherLookups_[0], "wwDBLookupComboDlgProfesLib");
  GroupBox = MakeBox(form, groupLookups_[0], "wwDBLookupComboDlgGruposLib");
  RoomBox = MakeBox(form, roomLookups_[0], "wwDBLookupComboDlgAulasLib");
  // Abbreviation boxes take at most 10 characters; text line boxes take 25.
  for (SessionBox* box : {TeacherBox, GroupBox, RoomBox}) box->setMaxLength(10);
  for (std::size_t k = 0; k < LineBoxes.size(); ++k) {
    // Line boxes are named LinePrefix followed by their number counted from 1.
    LineBoxes[k] = MakeBox(form, lineLookup_, names.LinePrefix + std::to_string(k + 1));
    LineBoxes[k]->setMaxLength(25);
  }
  TeacherTextBox = MakeBox(form, teacherLookups_[1], "wwDBLookupComboDlgProfesTexto");
  GroupTextBox = MakeBox(form, groupLookups_[1], "wwDBLookupComboDlgGruposTexto");
  RoomTextBox = MakeBox(form, roomLookups_[1], "wwDBLookupComboDlgAulasTexto");
  for (SessionBox* box : {TeacherTextBox, GroupTextBox, RoomTextBox}) box->setMaxLength(10);
  // Captions need the lookups and the line boxes, so they are set last.
  TranslateCaptions();
}

DataLookup* SessionBoxes::MakeLookup(dbase::Table* table, const char* field, std::vector<DataGridColumn> columns) {
  // The lookup is a child of this object and is destroyed with it; the table it is given may be
  // null.
  auto* lookup = new DataLookup(this);
  lookup->SetLookupTable(table);
  lookup->SetLookupField(field);
  lookup->SetListColumns(std::move(columns));
  return lookup;
}

void SessionBoxes::TranslateCaptions() {
  for (DataLookup* lookup : teacherLookups_) lookup->SetCaption(Q(SListaProf));
  for (DataLookup* lookup : groupLookups_) lookup->SetCaption(Q(SListaGrup));
  for (DataLookup* lookup : roomLookups_) lookup->SetCaption(Q(SListaAulas));
  lineLookup_->SetCaption(Q(STexto));
  for (SessionBox* box : LineBoxes) box->setPlaceholderText(Q(STexto));
}

std::optional<ReassignmentTexts> SessionBoxes::Reassignment() const {
  ReassignmentTexts texts;
  // Reassignment texts are trimmed, unlike the free-text lines. The first text TakeTypedText
  // refuses makes the result none, and the boxes after it are not read.
  if (!TakeTypedText(TeacherBox->text().trimmed(), texts.Teacher) ||
      !TakeTypedText(GroupBox->text().trimmed(), texts.Group) ||
      !TakeTypedText(RoomBox->text().trimmed(), texts.Room)) {
    return std::nullopt;
  }
  return texts;
}

void SessionBoxes::ShowOverrides(const SessionRecord* session) {
  // A null session empties all three boxes.
  TeacherBox->setText(session ? AbbrevOf(EntityTable::Teachers, session->TeacherOverride) : QString());
  GroupBox->setText(session ? AbbrevOf(EntityTable::Groups, session->GroupOverride) : QString());
  RoomBox->setText(session ? AbbrevOf(EntityTable::Rooms, session->RoomOverride) : QString());
}

void SessionBoxes::EnableReassignment(bool enabled) {
  for (SessionBox* box : {TeacherBox, GroupBox, RoomBox}) box->setEnabled(enabled);
}

std::optional<FreeTextEntry> SessionBoxes::Entry() const {
  FreeTextEntry entry;
  for (std::size_t k = 0; k < LineBoxes.size(); ++k) {
    if (!TakeTypedText(LineBoxes[k]->text(), entry.Lines[k])) return std::nullopt;
  }
  // Lines are read before the entity boxes; a refusal anywhere makes the whole entry none.
  if (!TakeTypedText(TeacherTextBox->text(), entry.Teacher) || !TakeTypedText(GroupTextBox->text(), entry.Group) ||
      !TakeTypedText(RoomTextBox->text(), entry.Room)) {
    return std::nullopt;
  }
  return entry;
}

SessionBox* SessionBoxes::TextBoxOf(EntityTable table) const {
  switch (table) {
    case EntityTable::Teachers: return TeacherTextBox;
    case EntityTable::Groups: return GroupTextBox;
    // Rooms, and any value outside the three kinds, give the room text box.
    case EntityTable::Rooms: break;
  }
  return RoomTextBox;
}

void SessionBoxes::ShowFreeText(const FreeTextRecord* text, EntityTable table, int32_t clicked) {
  for (std::size_t k = 0; k < LineBoxes.size(); ++k) {
    LineBoxes[k]->setText(text ? platform::ToQString(FieldText(text->TextLines[k])) : QString());
  }
  TeacherTextBox->setText(text ? AbbrevOf(EntityTable::Teachers, text->TeacherId) : QString());
  GroupTextBox->setText(text ? AbbrevOf(EntityTable::Groups, text->GroupId) : QString());
  RoomTextBox->setText(text ? AbbrevOf(EntityTable::Rooms, text->RoomId) : QString());
  // A clicked entity, 0 to LastOverrideValue, overwrites what the record put in the box of that
  // table's kind. For example, with the groups' table and clicked 4, the group box shows group 4's
  // abbreviation whatever group the record names.
  if (clicked >= 0 && clicked <= LastOverrideValue) TextBoxOf(table)->setText(AbbrevOf(table, clicked));
}

QGridLayout* SessionBoxes::DescriptionGrid(QWidget* page, std::initializer_list<DescriptionRow> rows) {
  // The grid is returned without a parent, so the caller must set it on a widget or add it to
  // another layout.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
  // Row 0 holds only the heading above the box column. Description rows start at 1: a label, then
  // the value with its optional hint, then the optional box.
  grid->addWidget(Named<QLabel>(page, "LReasignar", "Reasignar a:"), 0, 2);
  int row = 1;
  for (const DescriptionRow& r : rows) {
    grid->addWidget(Named<QLabel>(page, r.Name, r.Caption), row, 0);
    auto* value = new QHBoxLayout;
    value->setSpacing(2);
    value->addWidget(r.Value);
    if (r.Hint) value->addWidget(r.Hint);
    value->addStretch(1);
    grid->addLayout(value, row, 1);
    if (r.Box) {
      // The box is moved onto the page so that it shows there and the page owns it.
      r.Box->setParent(page);
      grid->addWidget(r.Box, row, 2);
    }
    ++row;
  }
  // The value and box columns share the spare width equally, while the label column keeps its own
  // width.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  return grid;
}

QGridLayout* SessionBoxes::TextGrid(QWidget* page) {
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  for (std::size_t k = 0; k < LineBoxes.size(); ++k) {
    const std::string name = "LTexto" + std::to_string(k + 1);
    const std::string caption = std::to_string(k + 1);
    // Line rows start at row 0 and are labelled 1, 2 and so on.
    grid->addWidget(Named<QLabel>(page, name.c_str(), caption.c_str()), static_cast<int>(k), 0);
    LineBoxes[k]->setParent(page);
    grid->addWidget(LineBoxes[k], static_cast<int>(k), 1);
  }
  // The heading takes row 5 across both columns, and the entity boxes take rows 6 to 8, after the
  // line rows.
  grid->addWidget(Named<QLabel>(page, "LPonerTextos", "Poner estos textos en:"), 5, 0, 1, 2);
  const std::pair<const char*, const char*> captions[] = {
      {"LProfTexto", "Profesor:"}, {"LGrupoTexto", "Grupo:"}, {"LAulaTexto", "Aula:"}};
  SessionBox* const entities[] = {TeacherTextBox, GroupTextBox, RoomTextBox};
  for (int k = 0; k < 3; ++k) {
    grid->addWidget(Named<QLabel>(page, captions[k].first, captions[k].second), 6 + k, 0);
    entities[k]->setParent(page);
    grid->addWidget(entities[k], 6 + k, 1);
  }
  return grid;
}
