/*
 * Runs a three-page modal wizard that picks two timetable files, lets the user set where each
 * starts in a combined day, and then merges them. A QStackedWidget holds the pages, and `page_` (1
 * to 3) selects one through ShowMergePage. Reaching page 2 probes both files and fills in their
 * hour counts and default start hours. Reaching page 3 runs the merge and sets `tag_`. Close ends
 * the dialog as accepted only when `tag_` is 1, and Run reports that same tag to the caller.
 */
#include "shell/merge_wizard.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <string>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "storage/settings_file.h"
#include "widgets/file_dialog.h"

namespace {

const MessageKey SSeleccionarArchivo("SSeleccionarArchivo", "Seleccionar archivo");
const MessageKey SArchivosRozedu("SArchivosRozedu", "Archivos Rozedu");

// One chooser per process, shared by every wizard instance; it starts as an empty std::function,
// which makes BHorario1Click fall back to the file dialog.
TFormAsistenteFundirHorarios::FileChooser& Chooser() {
  static TFormAsistenteFundirHorarios::FileChooser chooser;
  return chooser;
}

// Returns the chosen path, or an empty string when the dialog is cancelled; BHorario1Click treats
// empty as "nothing chosen".
std::string ChooseWithFileDialog(QWidget* parent) {
  FileDialog::Options options;
  options.Title = platform::ToQString(MessageText(SSeleccionarArchivo));
  options.Folder = Settings().LastDataFolder;
  options.FilterText = platform::ToQString(MessageText(SArchivosRozedu)) + QStringLiteral(" (*.dat)");
  options.Pattern = "*.dat";
  options.DefaultExtension = "dat";
  return FileDialog::Run(parent, std::move(options)).value_or(std::string());
}

QPushButton* WizardButton(QWidget* owner, const char* name, const char* spanish) {
  auto* button = Named<QPushButton>(owner, name, spanish);
  // Enter in a start-hour box must not start the merge.
  button->setAutoDefault(false);
  return button;
}

QLabel* WrappedLabel(QWidget* owner, const char* name, const char* spanish) {
  auto* label = Named<QLabel>(owner, name, spanish);
  label->setWordWrap(true);
  return label;
}

}  // namespace

TFormAsistenteFundirHorarios::TFormAsistenteFundirHorarios(QWidget* owner)
    : Form(owner, "FormAsistenteFundirHorarios", "Asistente para combinar horarios") {
  auto* title = Named<QLabel>(this, "LTitulo", "Asistente para combinar horarios");
  QFont titleFont = title->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
  title->setFont(titleFont);

  // Pages are added to this stack in order 1, 2, 3, so stack index `page_ - 1` in ShowMergePage
  // must keep matching that order.
  pages_ = new QStackedWidget(this);

  // Page 1: the two files.
  auto* page1 = Named<QWidget>(pages_, "Pagina1");
  auto* files = new QGridLayout;
  static const char* const kFileButtons[2] = {"BHorario1", "BHorario2"};
  static const char* const kFileTexts[2] = {"&Horario &1", "&Horario &2"};
  static const char* const kPathLabels[2] = {"LHorario11", "LHorario12"};
  for (int n = 0; n < 2; ++n) {
    bHorario_[n] = WizardButton(page1, kFileButtons[n], kFileTexts[n]);
    lHorario1_[n] = Named<QLabel>(page1, kPathLabels[n]);
    lHorario1_[n]->setFrameShape(QFrame::StyledPanel);
    lHorario1_[n]->setMinimumWidth(360);
    files->addWidget(bHorario_[n], n, 0);
    files->addWidget(lHorario1_[n], n, 1);
    // `n` is captured by value so each button passes itself; BHorario1Click turns the sender back
    // into index 0 or 1.
    connect(bHorario_[n], &QPushButton::clicked, this, [this, n] { BHorario1Click(bHorario_[n]); });
  }
  files->setColumnStretch(1, 1);
  auto* layout1 = new QVBoxLayout(page1);
  layout1->addWidget(WrappedLabel(page1, "LSeleccione", "Seleccione los horarios que quiere combinar"));
  layout1->addWidget(WrappedLabel(page1, "LVersiones",
                                  "Los horarios deben haber sido confeccionados con Zedavozi V6 o versiones "
                                  "posteriores. Si han sido realizados con alguna versión anterior,  pueden ser "
                                  "cargados y salvados de  nuevo con esta vesión."));
  layout1->addSpacing(12);
  layout1->addLayout(files);
  layout1->addStretch();
  pages_->addWidget(page1);

  // Page 2: hours and start hours.
  auto* page2 = Named<QWidget>(pages_, "Pagina2");
  auto* starts = new QGridLayout;
  starts->addWidget(Named<QLabel>(page2, "LColHorario", "Horario"), 0, 0);
  starts->addWidget(Named<QLabel>(page2, "LColHoras", "Horas"), 0, 1);
  starts->addWidget(Named<QLabel>(page2, "LColComienzo", "Comienzo"), 0, 2);
  static const char* const kNameLabels[2] = {"LHorario21", "LHorario22"};
  static const char* const kHourLabels[2] = {"LnHoras1", "LnHoras2"};
  static const char* const kStartEdits[2] = {"EdCom1", "EdCom2"};
  for (int n = 0; n < 2; ++n) {
    lHorario2_[n] = Named<QLabel>(page2, kNameLabels[n]);
    lnHoras_[n] = Named<QLabel>(page2, kHourLabels[n]);
    edCom_[n] = Named<QLineEdit>(page2, kStartEdits[n]);
    edCom_[n]->setMaximumWidth(60);
    starts->addWidget(lHorario2_[n], n + 1, 0);
    starts->addWidget(lnHoras_[n], n + 1, 1);
    starts->addWidget(edCom_[n], n + 1, 2);
    // textEdited fires only on user typing, not on setText, so the values written by ShowFiles and
    // EdComChange do not re-enter this slot.
    connect(edCom_[n], &QLineEdit::textEdited, this, &TFormAsistenteFundirHorarios::EdComChange);
  }
  lComHor_ = Named<QLabel>(page2, "LComHor");
  lFinHor_ = Named<QLabel>(page2, "LFinHor");
  // The combined day's first and last hour stand under the start hours.
  starts->addWidget(Named<QLabel>(page2, "LCombinado", "Horario combinado"), 3, 0);
  starts->addWidget(Named<QLabel>(page2, "LComienzoComb", "Comienzo"), 3, 1);
  starts->addWidget(lComHor_, 3, 2);
  starts->addWidget(Named<QLabel>(page2, "LFinal", "Final"), 4, 1);
  starts->addWidget(lFinHor_, 4, 2);
  // Both combined-hour labels are read-only results of ShowCombinedDay, boxed and narrowed to
  // match the start-hour edits above them.
  for (QLabel* hour : {lComHor_, lFinHor_}) {
    hour->setFrameShape(QFrame::StyledPanel);
    hour->setMaximumWidth(60);
  }
  starts->setColumnStretch(0, 1);
  starts->setColumnMinimumWidth(1, 80);
  starts->setColumnStretch(3, 1);
  starts->setVerticalSpacing(8);
  auto* layout2 = new QVBoxLayout(page2);
  layout2->addWidget(WrappedLabel(page2, "LCompruebe",
                                  "Compruebe o modifique las horas de comienzo. Tenga en cuenta que se perderán  "
                                  "las horas por encima de la nº 20."));
  layout2->addSpacing(8);
  layout2->addLayout(starts);
  layout2->addSpacing(8);
  layout2->addWidget(WrappedLabel(page2, "LConexiones",
                                  "Si coinciden conexiones en los dos horarios, se cambiarán los números de las del "
                                  "segundo ."));
  layout2->addStretch();
  pages_->addWidget(page2);

  // Page 3: the merge.
  auto* page3 = Named<QWidget>(pages_, "Pagina3");
  auto* layout3 = new QVBoxLayout(page3);
  layout3->addWidget(Named<QLabel>(page3, "LCombinando", "Combinando horarios"));
  // What the merge could not keep of the two timetables' placements, and
  // beside it what the merged data set has left to place.
  auto* unplaced = new QGridLayout;
  lSinColocar_ = Named<QLabel>(page3, "LSinColocar", "Sesiones colocadas que no se han conservado:");
  labSinColocar_ = Named<QLabel>(page3, "labSinColocar");
  lSinColocarFundido_ = Named<QLabel>(page3, "LSinColocarFundido", "Sesiones sin colocar del horario combinado:");
  labSinColocarFundido_ = Named<QLabel>(page3, "labSinColocarFundido");
  unplaced->addWidget(lSinColocar_, 0, 0);
  unplaced->addWidget(labSinColocar_, 0, 1);
  unplaced->addWidget(lSinColocarFundido_, 1, 0);
  unplaced->addWidget(labSinColocarFundido_, 1, 1);
  unplaced->setColumnStretch(2, 1);
  layout3->addLayout(unplaced);
  layout3->addStretch();
  pages_->addWidget(page3);

  bAyuda_ = WizardButton(this, "BAyuda", "A&yuda");
  bAnterior_ = WizardButton(this, "BAnterior", "&Anterior");
  bSiguiente_ = WizardButton(this, "BSiguiente", "&Siguiente");
  bCerrar_ = WizardButton(this, "BCerrar", "&Cerrar");
  connect(bAnterior_, &QPushButton::clicked, this, &TFormAsistenteFundirHorarios::BAnteriorClick);
  connect(bSiguiente_, &QPushButton::clicked, this, &TFormAsistenteFundirHorarios::BSiguienteClick);
  connect(bCerrar_, &QPushButton::clicked, this, &TFormAsistenteFundirHorarios::BCerrarClick);
  // "A&yuda" has no help behind it.
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bAyuda_);
  buttons->addStretch();
  buttons->addWidget(bAnterior_);
  buttons->addWidget(bSiguiente_);
  buttons->addSpacing(12);
  buttons->addWidget(bCerrar_);

  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addSpacing(8);
  layout->addWidget(pages_, 1);
  layout->addWidget(rule);
  layout->addLayout(buttons);
  resize(600, 340);

  // Puts the wizard in its page-1 state: Anterior disabled and the page-3 result labels hidden.
  ShowMergePage();
}

// The wizard is freed when this returns, so the outcome is copied out first. It is copied even
// when the merge did not happen, in which case it holds whatever `outcome_` had. The result comes
// from Tag rather than from the dialog's own exit code.
bool TFormAsistenteFundirHorarios::Run(QWidget* owner, MergeOutcome* outcome) {
  const std::unique_ptr<TFormAsistenteFundirHorarios> wizard = CreateForm<TFormAsistenteFundirHorarios>(owner);
  ShowModal(*wizard);
  if (outcome) *outcome = wizard->Outcome();
  return wizard->Tag() == 1;
}

void TFormAsistenteFundirHorarios::SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

void TFormAsistenteFundirHorarios::BHorario1Click(QPushButton* sender) {
  // An installed chooser wins; an empty path leaves the earlier choice and its label untouched.
  const std::string path = Chooser() ? Chooser()(this) : ChooseWithFileDialog(this);
  if (path.empty()) return;
  // Any sender other than the second button counts as the first.
  const int n = sender == bHorario_[1] ? 1 : 0;
  paths_[n] = path;
  lHorario1_[n]->setText(platform::PathToQString(path));
}

void TFormAsistenteFundirHorarios::BSiguienteClick() {
  // Page 3 is the last one, so Siguiente does nothing further there.
  if (page_ >= 3) return;
  ++page_;
  ShowMergePage();
}

void TFormAsistenteFundirHorarios::BAnteriorClick() {
  if (page_ <= 1) return;
  --page_;
  ShowMergePage();
}

void TFormAsistenteFundirHorarios::BCerrarClick() { Close(); }

void TFormAsistenteFundirHorarios::ShowMergePage() {
  // Every page change passes through here, so going back to page 2 and forward again re-probes the
  // files and resets the start hours. Going from page 2 to 3 runs a new merge.
  pages_->setCurrentIndex(page_ - 1);
  bAnterior_->setEnabled(page_ > 1);
  // Results are hidden on every page change so that they appear only after Merge succeeds.
  for (QLabel* label : {lSinColocar_, labSinColocar_, lSinColocarFundido_, labSinColocarFundido_}) label->hide();
  if (page_ == 2) {
    ShowFiles();
  } else if (page_ == 3) {
    Merge();
  }
}

void TFormAsistenteFundirHorarios::ShowFiles() {
  for (int n = 0; n < 2; ++n) {
    lHorario2_[n]->setText(platform::PathToQString(std::filesystem::path(paths_[n]).filename().string()));
  }
  // The counters are cleared first so that a probe failure leaves no stale hours from an earlier
  // visit. `probedCount_` ends at the number of files probed successfully.
  probedCount_ = 0;
  start_ = {0, 0};
  hours_ = {0, 0};
  // Timetable 2 follows timetable 1 in the combined day.
  for (int n = 0; n < 2; ++n) {
    int hours = 0;
    // Any probe result other than 1 closes the wizard with `tag_` still 0, which means Rejected
    // and a false return from Run.
    if (ProbeTimetableFile(paths_[n], hours) != 1) return Close();
    hours_[n] = hours;
    // Timetable 2 starts right after timetable 1. For example, 6 hours in file 1 give starts 1 and
    // 7.
    start_[n] = n == 0 ? 1 : hours_[0] + 1;
    probedCount_ = n + 1;
  }
  for (int n = 0; n < 2; ++n) {
    lnHoras_[n]->setText(QString::number(hours_[n]));
    edCom_[n]->setText(QString::number(start_[n]));
  }
  ShowCombinedDay();
}

// Both boxes are re-read on each edit. For example, "0" or "-3" puts the stored start back into
// the box, while "abc" or an empty box is skipped and keeps the stored start.
void TFormAsistenteFundirHorarios::EdComChange() {
  for (int n = 0; n < 2; ++n) {
    bool number = false;
    const int start = edCom_[n]->text().toInt(&number);
    if (!number) continue;
    if (start > 0) {
      start_[n] = start;
    } else {
      edCom_[n]->setText(QString::number(start_[n]));
    }
  }
  ShowCombinedDay();
}

void TFormAsistenteFundirHorarios::ShowCombinedDay() {
  const MergeDay day = CombineMergeDay(start_[0], hours_[0], start_[1], hours_[1]);
  lComHor_->setText(QString::number(day.First));
  lFinHor_->setText(QString::number(day.Last));
}

void TFormAsistenteFundirHorarios::Merge() {
  // "Combinando horarios" is on screen while the files are read.
  bSiguiente_->setEnabled(false);
  bCerrar_->setEnabled(false);
  // Paints page 3 before the blocking merge without letting clicks or keys in meanwhile.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  {
    platform::BusyCursor busy;
    // The busy cursor's scope ends here, so it is restored before any Close.
    tag_ = MergeTimetableFiles({paths_[0], paths_[1]}, {start_[0], start_[1]}, &outcome_) == 1 ? 1 : 0;
  }
  // A failed merge closes the wizard as Rejected straight from page 3.
  if (tag_ != 1) return Close();
  // The merged data set is in place: the page says what the merge could not
  // place, and "&Cerrar" ends the wizard.
  labSinColocar_->setText(QString::number(outcome_.SessionsLeftUnplaced));
  labSinColocarFundido_->setText(QString::number(outcome_.UnplacedSessions));
  for (QLabel* label : {lSinColocar_, labSinColocar_, lSinColocarFundido_, labSinColocarFundido_}) label->show();
  // Going back would re-probe the files and a later Siguiente would merge again, so Anterior is
  // disabled after a successful merge.
  bAnterior_->setEnabled(false);
  bCerrar_->setEnabled(true);
}

// This is the only place the dialog ends. Accepted or Rejected follows `tag_`, so a close from a
// failed probe or merge always rejects.
void TFormAsistenteFundirHorarios::Close() { done(tag_ == 1 ? QDialog::Accepted : QDialog::Rejected); }
