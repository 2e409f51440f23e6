/*
 * A dialog that asks for a subject abbreviation and, on OK, prints that subject's timetable.
 * BOKClick resolves the text to a subject name and writes the table through WriteSubjectTimetable.
 * It then fills a SubjectTimetableJob with the title, centre, logo and time stamp, and previews
 * the document that BuildSubjectTimetable makes from it. The time stamp comes from a replaceable
 * clock held in a function-local static, which SetReportClock sets. Any failure before the preview
 * returns false and leaves the dialog open.
 */
#include "reports/subject_timetable_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "platform/dbase_error.h"
#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "reports/print_command.h"
#include "reports/report_fonts.h"
#include "reports/report_preview.h"
#include "reports/rules/entity_timetable_report.h"
#include "reports/rules/subject_timetable_report.h"
#include "shell/hosted_windows.h"
#include "storage/data_module.h"
#include "widgets/data_grid_model.h"
#include "widgets/data_lookup.h"
#include "widgets/typed_text.h"

namespace {

const MessageKey SNombresAsignaturas("SNombresAsignaturas", "Nombres de asignaturas");

// The clock is a function-local static, so it exists before first use; it stays empty until
// SetReportClock stores one.
std::function<QDateTime()>& ReportClock() {
  static std::function<QDateTime()> clock;
  return clock;
}

std::string Trimmed(std::string text) {
  // find_last_not_of gives npos for an empty or all-space text, and npos + 1 wraps to 0, so the
  // whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

TFormSelecAsig::TFormSelecAsig(QWidget* owner, TDataMod* data)
    : Form(owner, "FormSelecAsig", "Imprimir horario de asignatura") {
  LSelecAsig = Named<QLabel>(this, "LSelecAsig", "Seleccionar una asignatura para imprimir su horario:");
  subjects_ = new DataLookup(this);
  // Without a data module, the lookup has no table to list.
  subjects_->SetLookupTable(data ? &data->TablaNomAsgList : nullptr);
  subjects_->SetLookupField("ABREV");
  subjects_->SetCaption(platform::ToQString(MessageText(SNombresAsignaturas)));
  subjects_->SetListColumns({DataGridColumn("ABREV", QStringLiteral("Abrev.")),
                             DataGridColumn("NOMBRE", QStringLiteral("Nombre"))});
  subject_ = new LookupEdit(subjects_, this);
  subject_->setObjectName(QStringLiteral("wwDBLookupComboDlgNomAsg"));
  LSelecAsig->setBuddy(subject_);
  BOK = Named<QPushButton>(this, "BOK", "OK");
  BCancel = Named<QPushButton>(this, "BCancel", "Cancelar");
  BOK->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BOK);
  buttons->addWidget(BCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LSelecAsig);
  layout->addWidget(subject_);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Wide enough for its caption.
  subject_->setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 120);

  // A subject that prints nothing is said and the dialog stays on it: the
  // keys typed next go to the subject's box, not to the window below.
  connect(BOK, &QPushButton::clicked, this, [this] {
    if (BOKClick()) {
      accept();
      return;
    }
    subject_->setFocus();
    subject_->selectAll();
  });
  connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSelecAsig::Run(QWidget* owner) {
  // Run passes DataMod, so the list shows that module's subject names.
  auto dialog = CreateForm<TFormSelecAsig>(owner, DataMod);
  ShowModal(*dialog);
}

bool TFormSelecAsig::BOKClick() {
  std::string abbrev;
  // Text that TakeTypedText refuses ends the click with no message.
  if (!TakeTypedText(subject_->text(), abbrev)) return false;
  abbrev = Trimmed(std::move(abbrev));
  const int32_t subject = FindSubjectNameByAbbrev(abbrev, -1);
  const SubjectNameRecord* name =
      abbrev.empty() || subject < 0 || subject >= Model().SubjectNameCount ? nullptr : Model().GetSubjectName(subject);
  // No subject, none to print: said as every print says it.
  if (!name) {
    report::SayNothingToPrint(report::SubjectTimetableTitle);
    return false;
  }
  subjectTitle_ = Trimmed(std::string(FieldText(name->NOMBRE)));

  report::SubjectTimetableJob job;
  // The table has a fixed name in the start folder, so each print rewrites the same file.
  job.TablePath = platform::JoinPath(platform::StartFolder(), report::SubjectTimetableTable);
  try {
    // A table error is shown with its own text and nothing is previewed; maxCellEntries_ then
    // keeps its previous value.
    maxCellEntries_ = report::WriteSubjectTimetable(job.TablePath, subject);
  } catch (const dbase::DbError& error) {
    platform::UI().ShowMessage(AttentionTitle, error.what(), platform::MessageIcon::Stop,
                               platform::MessageButtons::Ok);
    return false;
  }
  job.SubjectTitle = subjectTitle_;
  job.CentreName = report::CentreName();
  job.LogoPath = report::FindReportLogo();
  const QDateTime now = ReportClock() ? ReportClock()() : QDateTime::currentDateTime();
  (void)platform::FromQString(now.toString(QStringLiteral("dd/MM/yyyy HH:mm")), job.PrintedAt);
  report::QtTextMeasurer measurer;
  // The preview is modal, so the click returns only after it closes.
  report::PreviewModal(report::BuildSubjectTimetable(job, measurer), this);
  return true;
}

// The next BOKClick reads the clock stored here.
void SetReportClock(std::function<QDateTime()> clock) { ReportClock() = std::move(clock); }

void InstallSubjectTimetableCommand() {
  // The launcher's int argument is not used.
  SetWindowLauncher("TFormSelecAsig", [](QWidget* owner, int) { TFormSelecAsig::Run(owner); });
}
