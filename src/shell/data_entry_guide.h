// The data-entry guide (TFormAsistenteEntrarDatos): a small borderless
// window, above the others and not modal, that walks the user through
// entering a new data set in ten steps. Each step shows one instruction and
// only the data workspace's page that it needs; while the guide is open the
// main window shows the data workspace alone, without menu and tool bar,
// and "&Cerrar" brings them back. The window is dragged by its background
// and labels and moves when the button is released, held on the screen.
//
// The guide acts on the window that owns it through DataEntryGuideHost (the
// main window is one), and on the data workspace by the names of its
// components (hosted_windows.h); with no data workspace it only shows its
// texts.
#pragma once

#include <QWidget>
#include <array>

#include "widgets/form_base.h"

class DataWorkspaceWindow;
class QLabel;
class QPushButton;

// What the guide asks of the window that owns it.
class DataEntryGuideHost {
 public:
  virtual ~DataEntryGuideHost() = default;
  // The data workspace; none while there is no data set.
  virtual DataWorkspaceWindow* MarcoDatos() const = 0;
  // The data workspace alone, without menu and tool bar (true); or the data
  // and the solution, with the data menu and the tool bar, back (false).
  virtual void ShowGuidedLayout(bool guided) = 0;
  virtual void UpdateMainCaption() = 0;
};

class TFormAsistenteEntrarDatos : public Form<QWidget> {
 public:
  // Step 1 at the bottom right of the screen. The guide acts on its owner
  // only when the owner is a DataEntryGuideHost.
  explicit TFormAsistenteEntrarDatos(QWidget* owner = nullptr);
  ~TFormAsistenteEntrarDatos() override;

  // The current step, 1 to 10.
  int Step = 1;
  // Where a drag of the window began, in the window's coordinates.
  int DragStartX = 0;
  int DragStartY = 0;
  // The help context of the step shown.
  int HelpContext = 1003;

  // The name of the data workspace's page a step shows (1 to 10).
  static const char* StepPage(int step);

  // Every page of the data workspace hidden (but `kept`, when given), the
  // data-only layout, no tool bar and no menu; and all of that back.
  void HideDataTabs(QWidget* kept = nullptr);
  void RestoreDataTabs();
  // The step's instruction, page and help context.
  void ShowStep();

  void BAnteriorClick();
  void BSiguienteClick();
  void BCerrarClick();
  // There is no help viewer; the button stays disabled.
  void BAyudaClick() {}
  // A drag: the window moves by the distance between the two points when
  // the button is released.
  void Draw3D1MouseDown(int x, int y);
  void Draw3D1MouseUp(int x, int y);

  QLabel* LTitulo() const { return lTitulo_; }
  QLabel* LTexto() const { return lTexto_; }
  QPushButton* BAnterior() const { return bAnterior_; }
  QPushButton* BSiguiente() const { return bSiguiente_; }
  QPushButton* BCerrar() const { return bCerrar_; }
  QPushButton* BAyuda() const { return bAyuda_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QWidget* DataWorkspace() const;

  DataEntryGuideHost* host_;
  QLabel* lTitulo_;
  QLabel* lTexto_;
  QPushButton* bAnterior_;
  QPushButton* bSiguiente_;
  QPushButton* bCerrar_;
  QPushButton* bAyuda_;
  bool dragging_ = false;
};

// The guide while it is open.
extern TFormAsistenteEntrarDatos* FormAsistenteEntrarDatos;
