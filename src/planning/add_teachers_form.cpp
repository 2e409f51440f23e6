/*
 * Builds the teachers version of the block dialog. A department field, backed by a drop-down
 * lookup on the data module's departments table, joins the scheme. The grid shows the DEPART
 * column through a second lookup on the same table. Any change of department rewrites both
 * prefixes, and each block added carries that department. Run shows the dialog modally only once
 * Prepare has made the scratch copy.
 */
#include "planning/add_teachers_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "planning/rules/planning_texts.h"
#include "platform/qt/qt_text.h"
#include "storage/data_module.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/field_input.h"
#include "widgets/typed_text.h"

namespace {

const EntityBlockForm::Texts kTexts{
    "FormAnadirProfes",
    "Añadir profesores",
    "Se pueden añadir bloques de profesores utilizando el esquema de la izquierda o escribir los profesores uno a "
    "uno.",
    "Número de profesores:",
    "Pr",
    "DBGridProfes"};

}  // namespace

TFormAnadirProfes::TFormAnadirProfes(QWidget* owner, TDataMod* data)
    : EntityBlockForm(owner, data, ::EntityTable::Teachers, kTexts) {
  EdNombreEmpieza()->setText(platform::ToQString(MessageText(planning::SProfe)));
  // Without a data module both lookups get a null table, so the language file's copy can still be
  // built.
  dbase::Table* departmentTable = data ? &data->TablaDepart : nullptr;
  // Two lookups on the one table give the scheme's edit and the grid's DEPART column each their
  // own lookup object.
  const auto departmentList = [&](const char* name) {
    auto* lookup = new DataLookup(this, DataLookup::Style::DropDown);
    lookup->setObjectName(QString::fromLatin1(name));
    lookup->SetLookupTable(departmentTable);
    lookup->SetLookupField("DEP");
    return lookup;
  };
  departments_ = departmentList("wwDBLookupDepartProfList");
  gridDepartments_ = departmentList("wwDBLookupDepartProf2");
  department_ = new LookupEdit(departments_, this);
  department_->setObjectName(QStringLiteral("wwDBLookupDepartProf"));
  department_->setMaxLength(40);
  auto* label = Named<QLabel>(this, "LDepartProf", "Departamento:");
  label->setBuddy(department_);
  // The teachers' field it fills: what a teacher's department takes.
  HoldToFieldRule(department_, "DEPART", QStringLiteral("Departamento"));
  SchemeLayout()->addWidget(label, 1, 0);
  SchemeLayout()->addWidget(department_, 1, 1);
  // Every text change, typed or picked from the list, goes to wwDBLookupDepartProfChange, which
  // overwrites any prefixes the user had typed.
  connect(department_, &QLineEdit::textChanged, this, &TFormAnadirProfes::wwDBLookupDepartProfChange);

  DataGridColumn depart("DEPART", QStringLiteral("Departamento"), 24);
  depart.Lookup = gridDepartments_;
  Grid()->SetColumns({DataGridColumn("ABREV", QStringLiteral("Abrev."), 10),
                      DataGridColumn("NOMBRE", QStringLiteral("Nombre"), 36), depart,
                      DataGridColumn("MAXHDIA", QString::fromUtf8("Max~Horas Día"), 8),
                      DataGridColumn("MINHDIA", QString::fromUtf8("Min~Horas Día"), 8)});
  Prepare();
}

void TFormAnadirProfes::Run(QWidget* owner) {
  if (!DataMod) return;
  auto form = CreateForm<TFormAnadirProfes>(owner, DataMod);
  if (form->Prepared()) ShowModal(*form);
}

void TFormAnadirProfes::wwDBLookupDepartProfChange() {
  std::string department;
  // A text that FromQString cannot convert leaves both prefixes as they were.
  if (!platform::FromQString(department_->text(), department)) return;
  // Example: department "Historia" gives abbreviation prefix "Hi" and name prefix SProfe followed
  // by " Historia"; substr takes at most two bytes, so a one-character department gives a
  // one-character prefix.
  EdAbrevEmpieza()->setText(platform::ToQString(department.substr(0, 2)));
  EdNombreEmpieza()->setText(platform::ToQString(MessageText(planning::SProfe) + " " + department));
}

planning::BlockScheme TFormAnadirProfes::Scheme() const {
  planning::BlockScheme scheme;
  std::string department;
  // A refused department leaves Department unset; the count and prefixes are filled in afterwards
  // by BAnadirBloqueClick.
  if (TakeTypedText(department_->text(), department)) scheme.Department = department;
  return scheme;
}
