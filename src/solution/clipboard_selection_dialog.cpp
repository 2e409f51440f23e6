/*
 * Builds a dialog that turns the user's choices into a ClipboardSelection. Run creates the dialog,
 * appends the page's caption suffix to the title and shows it modally. Only after OK does it call
 * Selection, which reads the widgets. Selection first converts the abbreviation list and gives up
 * with none if that fails; otherwise it reads the range texts with LeadingNumber and copies the
 * checkbox states. The department row is shown only for the two teacher pages. The markers and
 * identifier boxes are hidden in the table form.
 */
#include "solution/clipboard_selection_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "storage/data_module.h"
#include "widgets/data_lookup.h"
#include "widgets/field_input.h"
#include "widgets/typed_text.h"

namespace {

// These suffixes are appended to the "Selección" title by CaptionSuffix and Run.
const MessageKey SClipProfe("SClipProfe", " de profesores");
const MessageKey SClipGrupo("SClipGrupo", " de grupos");
const MessageKey SClipAula("SClipAula", " de horarios de aulas");
const MessageKey SClipProfes("SClipProfes", " de horarios de profesores");
const MessageKey SClipGrupos("SClipGrupos", " de horarios de grupos");
const MessageKey SClipAulas("SClipAulas", " de horarios de aulas");

// Both the single-teacher page and the all-teachers page count, so the department row shows on
// either.
bool TeacherPage(const QString& page) { return page == QLatin1String("TabProfe") || page == QLatin1String("TabProfes"); }

// The whole number at the start of a text; 0 without one.
int LeadingNumber(const QString& text) { return std::atoi(text.toLatin1().constData()); }

}  // namespace

TFormSelecClip::TFormSelecClip(QWidget* owner, const QString& page, bool table)
    : Form(owner, "FormSelecClip", "Selección"), page_(page) {
  CBHorActual = Named<QCheckBox>(this, "CBHorActual", "Solo horario actual");
  EdDesde = Named<QLineEdit>(this, "EdDesde");
  EdHasta = Named<QLineEdit>(this, "EdHasta");
  for (QLineEdit* edit : {EdDesde, EdHasta}) {
    // Five digits limit a timetable number to 99999. The width fits six zeros plus a 12-pixel
    // margin.
    edit->setMaxLength(5);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
  }
  EdAbrevHorarios = Named<QLineEdit>(this, "EdAbrevHorarios");
  EdAbrevHorarios->setMinimumWidth(540);
  // The department drop-down looks values up in the DEP field.
  departments_ = new DataLookup(this, DataLookup::Style::DropDown);
  departments_->SetLookupField("DEP");
  // Without DataMod the lookup is given no table.
  if (DataMod) departments_->SetLookupTable(&DataMod->TablaDepart);
  LDepart = Named<QLabel>(this, "LDepart", "Departamento:");
  EdDepart = new LookupEdit(departments_, this);
  // The LookupEdit is not made through Named, so it is registered here under its name.
  RegisterComponent(EdDepart, "EdDepart", nullptr);
  EdDepart->setMaxLength(40);
  LDepart->setBuddy(EdDepart);
  CBMarcas = Named<QCheckBox>(this, "CBMarcas",
                              "Añadir marcas de principio y fin de horario (para la macro de tablas del procesador de "
                              "textos)");
  CBIdent = Named<QCheckBox>(this, "CBIdent", "Incluir identificador de cada horario");
  CBDias = Named<QCheckBox>(this, "CBDias", "Poner encabezamiento de días");
  CBHoras = Named<QCheckBox>(this, "CBHoras", "Poner encabezamiento de horas");
  LTexto = Named<QLabel>(this, "LTexto",
                         "Se copiarán los horarios en el portapapeles de Windows. Para convertir en tabla, pegar en "
                         "un documento.        Las celdas se separan mediante tabuladores.");
  LTexto->setWordWrap(true);
  BOK = Named<QPushButton>(this, "BOK", "OK");
  BCancelar = Named<QPushButton>(this, "BCancelar", "Cancelar");
  BOK->setDefault(true);
  // Markers start checked, and the identifier and both headers start unchecked, which matches the
  // rule CBMarcasClick enforces.
  CBMarcas->setChecked(true);

  auto* range = new QHBoxLayout;
  auto* LDesde = Named<QLabel>(this, "LDesde", "Desde horario nº");
  auto* LHasta = Named<QLabel>(this, "LHasta", "hasta horario nº");
  // Timetable numbers.
  TakeDigitsOnly(EdDesde, LDesde->text());
  TakeDigitsOnly(EdHasta, LHasta->text());
  range->addWidget(LDesde);
  range->addWidget(EdDesde);
  range->addSpacing(8);
  range->addWidget(LHasta);
  range->addWidget(EdHasta);
  range->addStretch(1);
  auto* department = new QHBoxLayout;
  department->addWidget(LDepart);
  department->addWidget(EdDepart, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BOK);
  buttons->addWidget(BCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CBHorActual);
  layout->addLayout(range);
  layout->addWidget(Named<QLabel>(this, "LAbrevHorarios",
                                  "Solo los siguientes horarios (abreviaturas separadas por comas)"));
  layout->addWidget(EdAbrevHorarios);
  layout->addLayout(department);
  layout->addSpacing(6);
  for (QCheckBox* box : {CBMarcas, CBIdent, CBDias, CBHoras}) layout->addWidget(box);
  layout->addSpacing(6);
  layout->addWidget(LTexto);
  layout->addLayout(buttons);
  // The fixed size makes the window shrink to fit when the department row or the two checkboxes
  // are hidden.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  const bool teachers = TeacherPage(page);
  LDepart->setVisible(teachers);
  EdDepart->setVisible(teachers);
  // The table has no markers and no identifier rows.
  CBMarcas->setVisible(!table);
  CBIdent->setVisible(!table);
  // `clicked` fires only on user clicks, not on setChecked, so setting the state in code never
  // clears the other boxes.
  connect(CBMarcas, &QCheckBox::clicked, this, &TFormSelecClip::CBMarcasClick);
  connect(BOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFormSelecClip::CaptionSuffix(const QString& page) {
  struct Suffix {
    const char* Page;
    const MessageKey& Text;
  };
  // Static table built on first call. Each entry refers to a namespace-scope MessageKey, so no key
  // is copied.
  static const Suffix kSuffixes[] = {
      {"TabProfe", SClipProfe},   {"TabGrupo", SClipGrupo},   {"TabAula", SClipAula},
      {"TabProfes", SClipProfes}, {"TabGrupos", SClipGrupos}, {"TabAulas", SClipAulas},
  };
  for (const Suffix& suffix : kSuffixes) {
    // The first matching page wins, and each page name appears once.
    if (page == QLatin1String(suffix.Page)) return platform::ToQString(MessageText(suffix.Text));
  }
  return {};
}

void TFormSelecClip::CBMarcasClick() {
  // Unchecking the markers leaves the other boxes as they are. Only checking them clears the
  // identifier and both headers.
  if (!CBMarcas->isChecked()) return;
  for (QCheckBox* box : {CBIdent, CBDias, CBHoras}) box->setChecked(false);
}

std::optional<ClipboardSelection> TFormSelecClip::Selection() const {
  ClipboardSelection selection;
  // The abbreviations are converted first. On failure none is returned, and no other widget is
  // read.
  if (!TakeTypedText(EdAbrevHorarios->text(), selection.Abbreviations)) return std::nullopt;
  selection.CurrentOnly = CBHorActual->isChecked();
  // "12abc" gives 12, while "" and "abc" give 0. The digits-only input makes the trailing-text
  // case rare.
  selection.From = LeadingNumber(EdDesde->text());
  selection.To = LeadingNumber(EdHasta->text());
  selection.Markers = CBMarcas->isChecked();
  selection.Identifier = CBIdent->isChecked();
  selection.DayHeader = CBDias->isChecked();
  selection.HourHeader = CBHoras->isChecked();
  return selection;
}

std::optional<ClipboardSelection> TFormSelecClip::Run(QWidget* owner, const QString& page, bool table) {
  auto dialog = CreateForm<TFormSelecClip>(owner, page, table);
  dialog->setWindowTitle(dialog->windowTitle() + CaptionSuffix(page));
  // Cancel, Escape and closing the window all return none without calling Selection.
  if (ShowModal(*dialog) != QDialog::Accepted) return std::nullopt;
  // This can still be none after OK when the abbreviations fail to convert, and the dialog is
  // already closed by then.
  return dialog->Selection();
}
