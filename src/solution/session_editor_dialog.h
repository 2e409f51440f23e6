// The session editor "FormEditarSesion1" ("Editar"): a session examined
// beside its subject line and the lines of its connection (the subject
// lines' grid DBGridAsig over TablaAsigEditSes, and the connection grid
// DGConex), stepping to the next block of the same subject, group and
// teacher, searching another session, reassigning a session that is not
// placed, splitting a multiple session, and writing the free text of the
// cell it was opened on. The solution window opens it on a timetable cell,
// the report pages on a row's session.
//
// It works on the shared edit state: it shows EditedSession (and
// EditedFreeText on its text page), and leaves in them what it showed
// last, so that a put after it places that session or text.
#pragma once

#include <QDialog>
#include <cstdint>

#include "engine/model/timetable_model.h"
#include "solution/rules/session_reassignment.h"
#include "widgets/form_base.h"

class ConnectionGrid;
class DataGrid;
class QLabel;
class QPushButton;
class QTabWidget;
class SessionBoxes;

class TFormEditarSesion1 : public Form<QDialog> {
  Q_OBJECT

 public:
  // Not shown: no help viewer on this platform, the button stays disabled.
  static constexpr int HelpContext = 1064;

  explicit TFormEditarSesion1(QWidget* owner = nullptr);
  ~TFormEditarSesion1() override;

  // Made, translated, given the opener's cell (entity table, entity index,
  // day, slot), shown modally and freed.
  static void Run(QWidget* owner, EntityTable table, int32_t entity, int day, int slot);

  void SetOpener(EntityTable table, int32_t entity, int day, int slot);
  // What the dialog does each time it comes up: the session shown, the
  // captions in the current language.
  void FormActivate();

  void ShowCurrentSession();
  void TranslateCaptions();
  void FillSessionPage();
  void FillTextPage();
  // The reassignment boxes applied to the shown session when it is not
  // placed; then the type text of SessionTexts from labTipo.
  void ApplyReassignment();

  // --- Handlers -----------------------------------------------------------
  void DataSourceAsigEditSesDataChange();
  void BOtraSesionClick();
  void BOtraAsigClick();
  void BLimpiarClick();
  void BDisgregarClick();
  void BCerrarClick();
  void BOKTextosClick();

  // --- What tests read ----------------------------------------------------
  int32_t ShownSession() const { return shown_; }
  QTabWidget* PageControl() const { return pages_; }
  DataGrid* DBGridAsig() const { return dbGridAsig_; }
  ConnectionGrid* DGConex() const { return dgConex_; }
  SessionBoxes& Boxes() const { return *boxes_; }

 private:
  void BuildSessionPage();
  void BuildTextPage();
  void SetColumnTitles();
  void ShowSessionOnGrid(int32_t session);
  void ShowConnectionGrid(bool shown);

  QTabWidget* pages_;
  QWidget* tabSesion_;
  QWidget* tabTextoLibre_;
  QLabel* labNomAsg_;
  QLabel* labProf_;
  QLabel* labGrup_;
  QLabel* labAula_;
  QLabel* labSesion_;
  QLabel* labTipo_;
  QLabel* labProfVar_;
  QLabel* labAulaVar_;
  QLabel* labses_;
  QLabel* labdh_;
  DataGrid* dbGridAsig_;
  ConnectionGrid* dgConex_;
  QPushButton* bOtraSesion_;
  QPushButton* bBuscaSesion_;
  QPushButton* bLimpiar_;
  QPushButton* bDisgregar_;
  QPushButton* bAyuda_;
  QPushButton* bCerrar_;
  QPushButton* bOKTextos_;
  QPushButton* bCancelarTextos_;
  SessionBoxes* boxes_;

  int32_t shown_ = -1;
  EntityTable table_ = EntityTable::Teachers;
  int32_t entity_ = -1;
  int day_ = -1;
  int slot_ = -1;
  // While set, a row change of the subject lines' grid is the dialog's own
  // and does nothing.
  bool quiet_ = false;
  int listener_ = -1;
};
