// The preference editor (TFormPref): the side panel beside the data
// window's teachers, groups, rooms, subject lines and cross table in which
// the user sees and changes, cell by cell on a week grid or as a
// preference text, when the current subject line, teacher, group and room
// may be placed. The data window docks it, feeds its Slots and has it
// drawn (LoadGrids); what an edit does is PrefEditorState's, the form shows
// it and passes the user's keys, focus and buttons on.
#pragma once

#include <QAbstractTableModel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "dataentry/preference_editor.h"
#include "planning/rules/preference_editor_state.h"
#include "widgets/form_base.h"

class QFrame;
class QLabel;
class QPushButton;

namespace planning {

// One panel's week grid as its view shows it: hours down, the two halves
// of each day across.
class PreferenceGridModel : public QAbstractTableModel {
 public:
  PreferenceGridModel(const PrefEditorState& state, PrefPanel panel, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Every cell painted again.
  void Repaint();

 private:
  const PrefEditorState& state_;
  PrefPanel panel_;
};

// A preference text: several lines, at most 80 characters as the model
// keeps them (what would go past them is refused whole, with a beep, never
// cut), a typed '"' entered as the half-hour mark.
class PreferenceTextEdit : public QPlainTextEdit {
 public:
  explicit PreferenceTextEdit(QWidget* parent);
  // The text as the model keeps it (Windows-1252, lines broken by CR LF).
  std::string ModelText() const;
  void SetModelText(const std::string& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // Inserts the text when all of it fits: more items than a code holds are
  // refused with a message, a text too long by a beep when typed and a
  // message when pasted.
  void InsertFitting(const QString& text, bool pasted = false);
};

// The legend of the codes in their colours.
class PreferenceLegend : public QWidget {
 public:
  explicit PreferenceLegend(QWidget* parent);
  // 0, the letter codes, or all with the capacities.
  void SetShownWidth(int width);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace planning

class TFormPref : public Form<QWidget>, public PreferenceEditor {
 public:
  using PrefPanel = planning::PrefPanel;

  explicit TFormPref(QWidget* owner);
  ~TFormPref() override;

  QWidget* Widget() override { return this; }
  void LoadGrids() override;
  void CommitTypedText() override;

  planning::PrefEditorState& State() { return state_; }
  const QString& BaseCaption() const { return baseCaption_; }

  QTableView* Grid(PrefPanel panel) const { return panels_[Number(panel)].Grid; }
  planning::PreferenceTextEdit* Edit(PrefPanel panel) const { return panels_[Number(panel)].Edit; }
  QLabel* NameLabel(PrefPanel panel) const { return panels_[Number(panel)].Name; }
  QLabel* CountLabel(PrefPanel panel) const { return panels_[Number(panel)].Count; }
  QFrame* Frame(PrefPanel panel) const { return panels_[Number(panel)].Frame; }
  planning::PreferenceLegend* ImagePref() const { return legend_; }

  // The buttons.
  void BCortarClick();
  void BCopiarClick();
  void BPegarClick();
  void BPegarEnClick();
  void BAsistenteClick();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Panel {
    QFrame* Frame = nullptr;
    QLabel* Name = nullptr;
    QLabel* Count = nullptr;
    planning::PreferenceTextEdit* Edit = nullptr;
    QTableView* Grid = nullptr;
    planning::PreferenceGridModel* Model = nullptr;
  };
  static std::size_t Number(PrefPanel panel) { return static_cast<std::size_t>(planning::PanelNumber(panel)); }

  void MakePanel(PrefPanel panel, QWidget* parent, const char* frame, const char* name, const char* count,
                 const char* edit, const char* grid);
  // The grids sized to the week: the rows of its hours, the columns of its
  // days (without half hours the first half of each day alone).
  void SizeGrids();
  // Shows what the state holds: caption, frames, texts, grids, labels.
  void ShowLoaded();
  void RepaintGrids();
  void ShowPasteButtons();
  // The name and count labels, and the legend as the counts leave it.
  void ShowCounts(bool legend = true);
  // The focus came into or left a grid or an edit of the form, or the form.
  void FocusMoved(QWidget* from, QWidget* to);
  void Enter(PrefPanel panel, bool grid);
  void Leave(bool edit);
  // The panel's edit committed as its text, unless refused.
  void CommitEdit(PrefPanel panel);
  void FormActivate();
  void FormDeactivate();
  // The label colours of no panel active.
  void PlainLabels();
  void ApplyMacros();
  // A key typed into a grid cell.
  void TypeIntoCell(PrefPanel panel, char key);
  // The panel a grid or edit belongs to.
  bool PanelOf(const QObject* widget, PrefPanel& panel, bool& edit) const;

  planning::PrefEditorState state_;
  // The panel whose edit holds text typed since it was last shown or
  // committed.
  std::optional<PrefPanel> typed_;
  // The edits are being filled, not typed into.
  bool showing_ = false;
  // The panel last entered.
  std::optional<PrefPanel> entered_;
  QString baseCaption_;
  std::array<Panel, 4> panels_;
  planning::PreferenceLegend* legend_;
  QPushButton* cut_;
  QPushButton* copy_;
  QPushButton* paste_;
  QPushButton* pasteOnto_;
  QPushButton* wizard_;
  QMetaObject::Connection focusWatch_;
};
