// The data-entry guide (TFormAsistenteEntrarDatos): a small borderless
// window, above the others and not modal, that walks the user through
// entering a new data set in ten steps. Each step shows one instruction and
// only the data workspace's page that it needs; while the guide is open the
// main window shows the data workspace alone, without menu and tool bar,
// and "&Cerrar" brings them back.
//
// It never hides what the user types. It opens docked in the main window,
// in the tool bar's place, where it covers nothing. Dragged by its
// background or labels it floats where the button is released, held on the
// screen; there, the grid being typed into scrolls its current cell clear
// of it, and when no scrolling clears the field that has the focus the
// guide goes back to its place in the window (as a double click on it
// does).
//
// The guide acts on the window that owns it through DataEntryGuideHost (the
// main window is one), and on the data workspace by the names of its
// components (hosted_windows.h); with no data workspace it only shows its
// texts.
#pragma once

#include <QPointer>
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
  // The place in the window the guide docks into (laid out with a box
  // layout); none: the guide floats above its owner.
  virtual QWidget* GuideDock() const { return nullptr; }
};

class TFormAsistenteEntrarDatos : public Form<QWidget> {
 public:
  // Step 1, docked in its owner's window (floating at the bottom right of
  // the screen when the owner has no place for it). The guide acts on its
  // owner only when the owner is a DataEntryGuideHost.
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
  // the button is released (a docked guide floats there).
  void Draw3D1MouseDown(int x, int y);
  void Draw3D1MouseUp(int x, int y);

  // In its place in the owner's window (true), or floating above it.
  bool Docked() const;
  void Dock();
  // Floating, its top left corner at `at` (screen coordinates) held on the
  // screen.
  void Float(QPoint at);
  // The field being typed: the one that has the focus, or the one that
  // last had it while the guide holds it (a window manager may give the
  // pressed guide the keys). None while nothing outside the guide had it.
  QWidget* TypedField() const;
  // Where the field being typed lies on the screen: a grid's current cell
  // (or the cell's editor), any other field whole. Empty for none.
  QRect FocusArea() const;
  // A floating guide over FocusArea(): the grid scrolls its current cell
  // clear of it; failing that the guide docks.
  void KeepFocusClear();
  // Once the window has laid itself out around the guide docked, floating
  // or moved: the current cell of the grid being typed into in sight.
  void KeepCellInSight();

  QLabel* LTitulo() const { return lTitulo_; }
  QLabel* LTexto() const { return lTexto_; }
  QPushButton* BAnterior() const { return bAnterior_; }
  QPushButton* BSiguiente() const { return bSiguiente_; }
  QPushButton* BCerrar() const { return bCerrar_; }
  QPushButton* BAyuda() const { return bAyuda_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* DataWorkspace() const;
  void QueueKeepFocusClear();

  // The keys back to the field being typed, in its window.
  void GiveKeysBack();

  DataEntryGuideHost* host_;
  QPointer<QWidget> owner_;
  // The field that last had the keys outside the guide: a press on the
  // floating guide may take them (the window manager activates what is
  // clicked), and the drag gives them back.
  QPointer<QWidget> typing_;
  bool clearQueued_ = false;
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
