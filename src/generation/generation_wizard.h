// The generation wizard: asks what to place or move (page 1) and how hard
// to try (page 2), then starts the run (page 3) and closes. The generation
// window it opens takes the wizard's choices before it shows: conditions,
// time limits, power, the advanced mode and a weight profile.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <optional>
#include <string>

#include "storage/weight_profiles.h"
#include "widgets/form_base.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

class TFormAsistenteGenerar : public Form<QDialog> {
  Q_OBJECT

 public:
  explicit TFormAsistenteGenerar(QWidget* owner = nullptr);
  ~TFormAsistenteGenerar() override;

  // The main window's "Asistente" commands: made with `kind` as its Tag (1
  // plain, 2 to place the current session, 3 to move it), translated,
  // shown modally and freed. FormAsistenteGenerar points at it meanwhile,
  // which is how a run knows that the wizard started it.
  static void Run(QWidget* owner, int kind);

  // How the wizard was opened: 1, 2 or 3 (see Run).
  int Tag = 1;

  // --- Handlers ------------------------------------------------------------
  // Each showing: the current session's mode checked for Tag 2 and 3, page 1.
  void FormActivate();
  void BAnteriorClick();
  void BSiguienteClick();
  void BCerrarClick();
  void BAyudaClick() {}
  // Draws the current page; page 3 starts the run and closes the wizard.
  void ShowGeneratePage();

  int Page() const { return page_; }

  // What the generation window takes from the wizard.
  WizardPower PowerChoice() const;
  bool ShowChangesChecked() const;
  // The run mode of the first checked mode button; the current-session
  // buttons make the current session the edited one first.
  std::string TakeModeWord();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowModePage();
  void ShowPowerPage();

  QFrame* PanelModo;
  QFrame* PanelPotencia;
  QRadioButton* RBPonerTodas;
  QRadioButton* RBPonerNoColocadas;
  QRadioButton* RBPonerEditada;
  QRadioButton* RBPonerActual;
  QRadioButton* RBMoverNoCondic;
  QRadioButton* RBMoverMarcadas;
  QRadioButton* RBMoverEditada;
  QRadioButton* RBMoverActual;
  QRadioButton* RBPrueba;
  QRadioButton* RBMedia1;
  QRadioButton* RBMedia2;
  QRadioButton* RBAlta;
  QCheckBox* CBMostrarCambios;
  QLabel* LTitulo;
  QPushButton* BAnterior;
  QPushButton* BSiguiente;
  QPushButton* BAyuda;
  QPushButton* BCerrar;

  int page_ = 1;
  // The captions of the seven counted buttons as shown before any count
  // was added to them (translated), taken when the wizard first shows.
  std::array<QString, 7> savedCaptions_;
  bool captionsSaved_ = false;
};

// The generation wizard while it exists.
extern TFormAsistenteGenerar* FormAsistenteGenerar;
