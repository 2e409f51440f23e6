// The change window: what a change of the timetable would do, shown before
// it is applied. In the reasons mode (a placement by hand) it lists why the
// placement is impossible or what it costs and offers "&Poner", "&No poner"
// and, when several rings would be displaced, "Poner desplazadas
// (&Generar)"; in the proposals mode (advanced generation) it pages through
// the combinations found, cheapest first, and offers "&Poner", "&No poner"
// and "&Alto". Either way it draws a mini timetable of every teacher, group
// and room the shown combination concerns, with the cells it leaves (lime),
// fills (aqua) or both (yellow), and the valuation of the current timetable.
//
// The window only shows what the content and the helpers of
// engine/search/change_view.h hold; it changes nothing in the model. The
// application installs QtChangeView, through which ShowChangeView opens it.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "engine/model/timetable_model.h"
#include "engine/search/change_view.h"
#include "widgets/form_base.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTabWidget;
class MiniTimetableBox;

// One mini timetable: the days across, the hours down, each cell as it
// would be after the combination, coloured where the combination leaves or
// fills it.
class MiniTimetableGrid : public QWidget {
 public:
  MiniTimetableGrid(EntityTable table, int entity, int slot, QWidget* parent);

  EntityTable Table() const { return table_; }
  int Entity() const { return entity_; }

  // The grid's metrics for the current week: the size of a mini timetable
  // and the height of an hour row (two half-hour parts in half-hour mode).
  static int GridWidth();
  static int GridHeight();
  static int RowHeight();

  // Where column c (0 the hour labels, 1.. the days) and row r (0 the day
  // names, 1.. the hours) are drawn.
  QRect CellRect(int column, int row) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawCell(QPainter& painter, int column, int row) const;

  EntityTable table_;
  int entity_;
  int slot_;
};

class TFormVerCambios : public Form<QDialog> {
  Q_OBJECT

 public:
  explicit TFormVerCambios(QWidget* owner = nullptr);

  // Made, translated, loaded with the content and shown modally,
  // maximised; the button the user pressed and the combination shown. The
  // cursor is an arrow while the user chooses, whatever the caller showed.
  static ChangeViewAnswer Run(QWidget* owner, const ChangeViewContent& content);

  // Sets the window up for the content: the mode's components, the reason
  // lines or the changes grid, the count of combinations, then the first
  // combination shown (Actualiza).
  void Load(const ChangeViewContent& content);

  // The answer as the window stands: its modal result as a button ("&No
  // poner" when it was closed) and the combination shown.
  ChangeViewAnswer Answer() const;

  // The combination shown: its slot of Combinations.
  int ShownCombination() const { return shown_; }

  // Rebuilds the changes grid, the valuation and the mini timetables for
  // the combination shown.
  void Actualiza();
  void FillChangesGrid();

  // The navigation buttons of the proposals mode.
  void BPrimeraClick();
  void BAnteriorClick();
  void BSiguienteClick();
  void BUltimaClick();
  // Saves the data set as a saved state; the window stays open.
  void BSalvarEstadoClick();

  // The mini timetables in their tab's order (teachers, groups, rooms).
  std::vector<MiniTimetableGrid*> MiniTimetables(EntityTable table) const;

 private:
  void Step(CombinationStep step);
  int ShownSlot() const;

  ChangeViewContent content_;
  int shown_ = 0;
  QString combinationsCaption_;
  QString currentCaption_;

  QPushButton* salvarEstado_;
  QPushButton* poner_;
  QPushButton* noPoner_;
  QPushButton* alto_;
  QPushButton* ponerDesplazadas_;
  std::array<QPushButton*, 4> navigation_{};
  QLabel* combinaciones_;
  QLabel* actual_;
  QListWidget* listBox_;
  QTableWidget* changesGrid_;
  QLabel* propuesta_;
  std::array<QLabel*, ValuationFigures> current_{};
  std::array<QLabel*, ValuationFigures> proposal_{};
  QTabWidget* pageControl_;
  std::array<MiniTimetableBox*, 3> scrollBoxes_{};  // teachers, groups, rooms
};

// The change window the application installs (SetChangeView): each Show
// makes a TFormVerCambios over the active window and runs it.
class QtChangeView : public ChangeView {
 public:
  ChangeViewAnswer Show(const ChangeViewContent& content) override;
};

// Installs QtChangeView as the change window for the rest of the program.
void InstallChangeWindow();

// What "Salvar &estado actual" does: the main window's saved-state command,
// which the shell installs. Without one the button is disabled.
void SetSaveStateCommand(std::function<void()> command);
