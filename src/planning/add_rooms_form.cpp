/*
 * Builds the rooms version of the block dialog. On top of the shared scheme it adds a
 * one-character building field and a spin box for students per room, which runs from 0 to 500 and
 * starts at 40. It gives the grid the room table's columns and turns those two fields into the
 * building and maximum students of every block added. Run makes the dialog over the global data
 * module and shows it modally only when the scratch copy was prepared.
 */
#include "planning/add_rooms_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "planning/rules/planning_texts.h"
#include "platform/qt/qt_text.h"
#include "storage/data_module.h"
#include "widgets/data_grid.h"
#include "widgets/field_input.h"
#include "widgets/typed_text.h"

namespace {

const EntityBlockForm::Texts kTexts{
    "FormAnadirAulas",
    "Añadir aulas",
    "Se pueden añadir bloques de aulas utilizando el esquema de la izquierda o escribir las aulas una a una.",
    "Número de aulas:",
    "Au",
    "DBGridAulas"};

}  // namespace

TFormAnadirAulas::TFormAnadirAulas(QWidget* owner, TDataMod* data)
    : EntityBlockForm(owner, data, ::EntityTable::Rooms, kTexts) {
  // Block names begin with the translated room word; the abbreviation prefix was already set from
  // kTexts by the base constructor.
  EdNombreEmpieza()->setText(platform::ToQString(MessageText(planning::SAula)));
  QWidget* frame = EdNumProf()->parentWidget();
  building_ = Named<QLineEdit>(frame, "EdEdificio");
  building_->setMaxLength(1);
  students_ = Named<QSpinBox>(frame, "EdMaxAlumAula");
  students_->setRange(0, 500);
  students_->setValue(40);
  students_->setFixedWidth(EdNumProf()->width());
  // Rows 1 and 2 of the scheme layout sit between the count at row 0 and the prefixes at rows 10
  // and 11, which the base class laid out.
  const auto row = [&](int at, const char* name, const char* caption, QWidget* field) {
    auto* label = Named<QLabel>(frame, name, caption);
    label->setBuddy(field);
    SchemeLayout()->addWidget(label, at, 0);
    SchemeLayout()->addWidget(field, at, 1, Qt::AlignLeft);
  };
  row(1, "LEdificio", "Edificio:", building_);
  HoldToFieldRule(building_, "EDIFICIO", QStringLiteral("Edificio"));
  row(2, "LMaxAlumAula", "Máximo de alumnos por aula: ", students_);
  // Three widths of 'W' leave room for the single character that setMaxLength allows.
  building_->setFixedWidth(building_->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 3);

  Grid()->SetColumns({DataGridColumn("ABREV", QStringLiteral("Abrev."), 10),
                      DataGridColumn("NOMBRE", QStringLiteral("Nombre"), 40),
                      DataGridColumn("MAXALUM", QStringLiteral("Max~Alumnos"), 10),
                      DataGridColumn("EDIFICIO", QStringLiteral("Edif"), 1)});
  // The copy holds every room (it stops only at the capacity): the titles
  // of the language in use.
  if (Prepare() && entry_->Scratch().RowCount() < TimetableModel::Capacity(::EntityTable::Rooms)) SetGridTitles();
}

void TFormAnadirAulas::Run(QWidget* owner) {
  if (!DataMod) return;
  auto form = CreateForm<TFormAnadirAulas>(owner, DataMod);
  if (form->Prepared()) ShowModal(*form);
}

void TFormAnadirAulas::SetGridTitles() {
  using namespace planning;
  Grid()->SetColumnTitle("ABREV", platform::ToQString(MessageText(SAbrev)));
  Grid()->SetColumnTitle("NOMBRE", platform::ToQString(MessageText(SNombre)));
  Grid()->SetColumnTitle("MAXALUM", platform::ToQString(MessageText(SNalum)));
  Grid()->SetColumnTitle("EDIFICIO", platform::ToQString(MessageText(SEdif)));
}

planning::BlockScheme TFormAnadirAulas::Scheme() const {
  planning::BlockScheme scheme;
  std::string building;
  // When TakeTypedText refuses the building text, Building keeps its default, while the student
  // count is always taken from the spin box.
  if (TakeTypedText(building_->text(), building)) scheme.Building = building;
  scheme.MaxStudents = students_->value();
  return scheme;
}
