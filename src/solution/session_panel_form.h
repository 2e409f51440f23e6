// The session panel "FormInfoSesion": the side panel, docked in the main
// window's PanelInfo, that describes the session or free text of the cell
// (or report row) the user selected last in a solution window and acts on
// it without a dialog: copy, cut and put, reassign the teacher, group or
// room, split a multiple session, search a session, write the free text of
// the cell. Below its two pages it shows the session held for a put and
// the summary of the timetable shown (labHoras).
//
// One panel lives from the first selection to the next data set; the
// solution windows make it (with the main window as its owner), fill it and
// hide it. It keeps no state of its own besides the session shown, the
// entity table of the window that filled it and the cell clicked last;
// everything else is the shared edit state (CurrentSession, EditedSession,
// CurrentFreeText, EditedFreeText).
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "engine/model/timetable_model.h"
#include "solution/rules/connection_grid_plan.h"
#include "solution/rules/session_reassignment.h"
#include "widgets/form_base.h"

class ConnectionGrid;
class QLabel;
class QPushButton;
class QTabWidget;
class SessionBoxes;
class TMarcoSoluc;

class TFormInfoSesion : public Form<QWidget> {
  Q_OBJECT

 public:
  explicit TFormInfoSesion(QWidget* owner);
  ~TFormInfoSesion() override;

  // The lists' captions and the line boxes' "Texto", in the current
  // language (after TranslateForm).
  void TranslateCaptions();

  // What the solution window hands it: itself (its entity table, its
  // current cell, its page), and the cell clicked (entity, day, slot).
  void SetWindow(TMarcoSoluc* window);
  void SetClickedCell(int32_t entity, int day, int slot);

  // The session shown: the current one, else the held one (without a
  // current free text); the pages filled, the page of what is shown
  // brought forward, the connection grid drawn for the current session.
  void ShowCurrentSession();
  void FillSessionPage();
  void FillTextPage();
  // The reassignment boxes applied to the session shown, while its ring is
  // out of the timetable (a placed ring takes them through "&Poner").
  void ApplyReassignment();
  // The typed lines into the current free text, and into the list of lines.
  void StoreCellTexts();
  // Splits the session's block (or connection) into single units.
  void DisaggregateSession(int32_t session);

  // --- Handlers -----------------------------------------------------------
  void BPonerClick();
  void BQuitarClick();
  void BCopiarClick();
  void BLimpiarClick();
  void BDisgregarClick();
  void BBuscaSesionClick();
  void BEditarClick();
  void DGConexSelectCell(int column, int row);
  void DGConexDblClick();
  void wwDBLookupComboDlgLibChange();
  void wwDBLookupComboDlgAulasLibEnter();
  void DBLookupComboDlgTextoExit(int line);
  void DBLookupComboDlgTextoDropDown();
  void BCopiarTextoClick();
  void BQuitarTextoClick();
  void BPonerTextoClick();
  void BLimpiarTextoClick();

  // --- What tests and the solution window read ----------------------------
  int32_t ShownSession() const { return shown_; }
  QTabWidget* PageControl() const { return pages_; }
  QLabel* LabHoras() const { return labHoras_; }
  ConnectionGrid* DGConex() const { return dgConex_; }
  SessionBoxes& Boxes() const { return *boxes_; }

 private:
  // The solution window that filled the panel, while it lives.
  TMarcoSoluc* Window() const { return window_.data(); }
  // The window's current cell; false without one.
  bool WindowCell(int& day, int& slot, int& entity) const;
  // The teacher, group and room shown for the current session.
  ReassignmentTexts ShownLabels() const;
  // The timetable changed: every window repaints, the window's summary.
  void TimetableEdited();
  void SetPage(QWidget* page);
  QWidget* BuildSessionPage();
  QWidget* BuildTextPage();

  QTabWidget* pages_;
  QWidget* tabSesion_;
  QWidget* tabTextoLibre_;
  QLabel* labNomAsg_;
  QLabel* labProf_;
  QLabel* labGrup_;
  QLabel* labAula_;
  QLabel* labConex_;
  QLabel* labConexFlex_;
  QLabel* labProfVar_;
  QLabel* labAulaVar_;
  QLabel* labses_;
  QLabel* labdh_;
  QPushButton* bLimpiar_;
  QPushButton* bBuscaSesion_;
  QPushButton* bDisgregar_;
  QPushButton* bCopiar_;
  QPushButton* bQuitar_;
  QPushButton* bPoner_;
  QLabel* lDistribucion_;
  ConnectionGrid* dgConex_;
  QPushButton* bCopiarTexto_;
  QPushButton* bQuitarTexto_;
  QPushButton* bPonerTexto_;
  QPushButton* bLimpiarTexto_;
  QLabel* lSesEditada_;
  QPushButton* bEditar_;
  QLabel* labHoras_;
  SessionBoxes* boxes_;

  int32_t shown_ = -1;
  EntityTable entities_ = EntityTable::Teachers;
  int32_t clickedEntity_ = -1;
  int clickedDay_ = -1;
  int clickedSlot_ = -1;
  QPointer<TMarcoSoluc> window_;
  int filling_ = 0;  // a page is being filled: its tab's own change does nothing
};
