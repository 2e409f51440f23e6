/*
 * Builds the generation wizard as two panels above a band of buttons, and steps a page counter
 * through them. Page 1 shows the mode panel, page 2 the power panel, and page 3 takes the checked
 * mode, starts the run and closes the dialog. Each showing goes back to page 1, and page 1 skips
 * itself, checking Poner todas, when WizardModePageOf says to pass it over. The global
 * FormAsistenteGenerar points at the wizard while Run keeps it alive, and RunGeneration reads that
 * pointer to apply the wizard's choices to the generation window.
 */
#include "generation/generation_wizard.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/model/engine_state.h"
#include "engine/search/run_state.h"
#include "generation/run_generation.h"
#include "platform/qt/qt_text.h"

// Set by Run and cleared by the destructor, so it is non-null only while a wizard made by Run
// exists.
TFormAsistenteGenerar* FormAsistenteGenerar = nullptr;

namespace {

// The highest page Siguiente can reach; only pages 1 to 3 draw anything, and page 3 closes the
// wizard.
constexpr int kLastPage = 9;

// A framed panel with an object name so it can be found by name; the parent owns it.
QFrame* Panel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::StyledPanel);
  return panel;
}

}  // namespace

TFormAsistenteGenerar::TFormAsistenteGenerar(QWidget* owner)
    : Form(owner, "FormAsistenteGenerar", "Asistente para generar horarios") {
  PanelModo = Panel(this, "PanelModo");
  auto* modes = new QVBoxLayout(PanelModo);
  RBPonerTodas = Named<QRadioButton>(PanelModo, "RBPonerTodas", "Poner todas las sesiones.");
  RBPonerNoColocadas = Named<QRadioButton>(PanelModo, "RBPonerNoColocadas", "Poner las sesiones no colocadas.");
  RBPonerEditada = Named<QRadioButton>(PanelModo, "RBPonerEditada", "Poner sesión editada.");
  RBPonerActual = Named<QRadioButton>(PanelModo, "RBPonerActual", "Poner sesión actual (de lista de no colocadas)");
  RBMoverNoCondic =
      Named<QRadioButton>(PanelModo, "RBMoverNoCondic", "Mover las sesiones que no cumplen las condiciones.");
  RBMoverMarcadas = Named<QRadioButton>(PanelModo, "RBMoverMarcadas", "Mover las sesiones marcadas.");
  RBMoverEditada = Named<QRadioButton>(PanelModo, "RBMoverEditada", "Mover sesión editada.");
  RBMoverActual = Named<QRadioButton>(PanelModo, "RBMoverActual", "Mover sesión actual.");
  for (QRadioButton* button : {RBPonerTodas, RBPonerNoColocadas, RBPonerEditada, RBPonerActual, RBMoverNoCondic,
                               RBMoverMarcadas, RBMoverEditada, RBMoverActual}) {
    modes->addWidget(button);
  }
  // The default mode; FormActivate overrides it for Tag 2 or 3, and page 1 replaces it with Poner
  // todas when it passes itself over.
  RBPonerNoColocadas->setChecked(true);

  PanelPotencia = Panel(this, "PanelPotencia");
  auto* powers = new QVBoxLayout(PanelPotencia);
  RBPrueba =
      Named<QRadioButton>(PanelPotencia, "RBPrueba", "Hacer un generación rápida para comprobar incompatibilidades.");
  RBMedia1 = Named<QRadioButton>(PanelPotencia, "RBMedia1", "Generar a potencia media y condiciones normales.");
  RBMedia2 = Named<QRadioButton>(PanelPotencia, "RBMedia2", "Generar a potencia media y condiciones fuertes.");
  RBAlta = Named<QRadioButton>(PanelPotencia, "RBAlta", "Generar a potencia alta y condiciones fuertes.");
  CBMostrarCambios = Named<QCheckBox>(PanelPotencia, "CBMostrarCambios", "Mostrar cambios.");
  for (QWidget* control : std::initializer_list<QWidget*>{RBPrueba, RBMedia1, RBMedia2, RBAlta}) {
    powers->addWidget(control);
  }
  powers->addSpacing(12);
  powers->addWidget(CBMostrarCambios);
  powers->addStretch();
  // The default power; ShowPowerPage also falls back to it when the quick trial is not allowed.
  RBMedia1->setChecked(true);

  // The bottom band: the title and the buttons.
  auto* band = new QFrame(this);
  band->setObjectName(QStringLiteral("PanelBotones"));
  band->setFrameShape(QFrame::StyledPanel);
  auto* bandLayout = new QHBoxLayout(band);
  LTitulo = Named<QLabel>(band, "LTitulo", "Asistente para generar horarios");
  LTitulo->setStyleSheet(QStringLiteral("font-weight: bold;"));
  BAnterior = Named<QPushButton>(band, "BAnterior", "&Anterior");
  BSiguiente = Named<QPushButton>(band, "BSiguiente", "&Siguiente");
  BAyuda = Named<QPushButton>(band, "BAyuda", "A&yuda");
  BCerrar = Named<QPushButton>(band, "BCerrar", "&Cerrar");
  bandLayout->addWidget(LTitulo, 1);
  for (QPushButton* button : {BAnterior, BSiguiente, BAyuda, BCerrar}) {
    // With no button auto-default, Enter presses Siguiente, the default, whichever button has
    // focus.
    button->setAutoDefault(false);
    bandLayout->addWidget(button);
  }
  BSiguiente->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PanelModo, 1);
  layout->addWidget(PanelPotencia, 1);
  layout->addWidget(band);
  setMinimumWidth(700);

  connect(BAnterior, &QPushButton::clicked, this, &TFormAsistenteGenerar::BAnteriorClick);
  connect(BSiguiente, &QPushButton::clicked, this, &TFormAsistenteGenerar::BSiguienteClick);
  connect(BAyuda, &QPushButton::clicked, this, &TFormAsistenteGenerar::BAyudaClick);
  connect(BCerrar, &QPushButton::clicked, this, &TFormAsistenteGenerar::BCerrarClick);
  // Hidden until page 2; ShowGeneratePage hides both panels and then shows the one for the page.
  PanelPotencia->hide();
}

TFormAsistenteGenerar::~TFormAsistenteGenerar() {
  // Clears the global only when it points at this wizard, so a wizard not made by Run leaves the
  // pointer as it was.
  if (FormAsistenteGenerar == this) FormAsistenteGenerar = nullptr;
}

void TFormAsistenteGenerar::Run(QWidget* owner, int kind) {
  auto wizard = CreateForm<TFormAsistenteGenerar>(owner);
  wizard->Tag = kind;
  // Set before the modal loop, so a run started from page 3 sees the wizard; the destructor clears
  // it when the wizard is freed at the end of this call.
  FormAsistenteGenerar = wizard.get();
  ShowModal(*wizard);
}

void TFormAsistenteGenerar::showEvent(QShowEvent* event) {
  Form::showEvent(event);
  // Runs on every showing, so reopening the dialog restarts at page 1 with the captions refreshed.
  FormActivate();
}

void TFormAsistenteGenerar::FormActivate() {
  if (!captionsSaved_) {
    // Taken once the wizard is translated, so that the counts are added to
    // the captions of the language in use.
    const QRadioButton* counted[] = {RBPonerNoColocadas, RBPonerEditada, RBPonerActual, RBMoverNoCondic,
                                     RBMoverMarcadas,    RBMoverEditada, RBMoverActual};
    // This array and ShowModePage's table list the seven counted buttons in the same order, and
    // ShowModePage indexes savedCaptions_ by that position.
    for (std::size_t i = 0; i < savedCaptions_.size(); ++i) savedCaptions_[i] = counted[i]->text();
    captionsSaved_ = true;
  }
  if (Tag == 2) RBPonerActual->setChecked(true);
  if (Tag == 3) RBMoverActual->setChecked(true);
  page_ = 1;
  ShowGeneratePage();
}

void TFormAsistenteGenerar::BAnteriorClick() {
  // Clamped at page 1, and nothing is redrawn when the page stays the same. When page 1 passes
  // itself over, Anterior from page 2 reaches page 1 and comes straight back to page 2.
  const int page = std::max(page_ - 1, 1);
  if (page == page_) return;
  page_ = page;
  ShowGeneratePage();
}

void TFormAsistenteGenerar::BSiguienteClick() {
  // Clamped at kLastPage; from page 2 this reaches page 3, which starts the run.
  const int page = std::min(page_ + 1, kLastPage);
  if (page == page_) return;
  page_ = page;
  ShowGeneratePage();
}

void TFormAsistenteGenerar::BCerrarClick() { reject(); }

void TFormAsistenteGenerar::ShowGeneratePage() {
  // Both panels are hidden first so that only the current page's panel shows; pages above 3 leave
  // both hidden.
  PanelModo->hide();
  PanelPotencia->hide();
  switch (page_) {
    case 1: ShowModePage(); break;
    case 2: ShowPowerPage(); break;
    case 3: {
      // The mode is read before RunGeneration so that the current-session buttons have already set
      // EditedSession; accept follows whether the run started or was refused.
      const std::string mode = TakeModeWord();
      RunGeneration(mode);
      accept();
      break;
    }
    default: break;
  }
}

void TFormAsistenteGenerar::ShowModePage() {
  PanelModo->show();
  const WizardModePage shown = WizardModePageOf(CurrentSession, EditedSession);
  // Checks Poner todas, which also makes the quick trial available on page 2, and moves on; the
  // nested ShowGeneratePage hides this panel again.
  if (shown.PassedOver) {
    RBPonerTodas->setChecked(true);
    page_ = 2;
    ShowGeneratePage();
    return;
  }
  // The counted buttons, in the order of their saved captions.
  const std::pair<QRadioButton*, WizardMode> counted[] = {
      {RBPonerNoColocadas, WizardMode::PonerNoColocadas}, {RBPonerEditada, WizardMode::PonerEditada},
      {RBPonerActual, WizardMode::PonerActual},           {RBMoverNoCondic, WizardMode::MoverNoCondic},
      {RBMoverMarcadas, WizardMode::MoverMarcadas},       {RBMoverEditada, WizardMode::MoverEditada},
      {RBMoverActual, WizardMode::MoverActual},
  };
  for (std::size_t i = 0; i < savedCaptions_.size(); ++i) {
    const auto [button, mode] = counted[i];
    const std::string& detail = shown.Detail[static_cast<int>(mode)];
    // Built from the saved caption each time, so counts do not pile up across showings. For
    // example, a detail of "4" turns "Mover las sesiones marcadas." into "Mover las sesiones
    // marcadas. (4)".
    button->setText(detail.empty() ? savedCaptions_[i]
                                   : savedCaptions_[i] + QStringLiteral(" (") + platform::ToQString(detail) +
                                         QStringLiteral(")"));
    // Enabled and Detail are indexed by the WizardMode value, not by position in this table.
    button->setEnabled(shown.Enabled[static_cast<int>(mode)]);
  }
}

void TFormAsistenteGenerar::ShowPowerPage() {
  PanelPotencia->show();
  // The quick trial runs only a whole new timetable.
  const bool trial = RBPonerTodas->isChecked();
  // A disabled button must not stay checked, so leaving Poner todas while the trial is chosen
  // moves the choice to medium power.
  if (!trial && RBPrueba->isChecked()) RBMedia1->setChecked(true);
  RBPrueba->setEnabled(trial);
}

WizardPower TFormAsistenteGenerar::PowerChoice() const {
  // Checked in this order; when none of these three is checked, the answer is Media1.
  if (RBPrueba->isChecked()) return WizardPower::Prueba;
  if (RBMedia2->isChecked()) return WizardPower::Media2;
  if (RBAlta->isChecked()) return WizardPower::Alta;
  return WizardPower::Media1;
}

bool TFormAsistenteGenerar::ShowChangesChecked() const { return CBMostrarCambios->isChecked(); }

std::string TFormAsistenteGenerar::TakeModeWord() {
  const std::pair<QRadioButton*, std::string_view> modes[] = {
      {RBPonerTodas, PonerTodas},     {RBPonerNoColocadas, PonerNoColocadas}, {RBPonerEditada, PonerEditada},
      {RBPonerActual, PonerEditada},  {RBMoverNoCondic, MoverNoCondic},       {RBMoverMarcadas, MoverMarcadas},
      {RBMoverEditada, MoverEditada}, {RBMoverActual, MoverEditada},
  };
  for (const auto& [button, word] : modes) {
    if (!button->isChecked()) continue;
    // The current-session buttons run the edited-session mode on the current session, so
    // EditedSession is overwritten here, before RunGeneration reads it.
    if (button == RBPonerActual || button == RBMoverActual) EditedSession = CurrentSession;
    return std::string(word);
  }
  // With no mode button checked, the run places the unplaced sessions.
  return std::string(PonerNoColocadas);
}
