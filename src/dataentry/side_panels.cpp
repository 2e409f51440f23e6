// The side panels of the data window: the preference editor beside the
// pages of the teachers, groups, rooms, subject lines and the cross table,
// the subject colour panel beside the subject names and the connection
// distribution panel beside the connections. Each is made once, owned by
// the main window and docked into its PanelInfo; one is shown at a time,
// and the main window opens PanelInfo while one is.
#include <QPlainTextEdit>
#include <QTimer>

#include "dataentry/connection_panel_form.h"
#include "dataentry/data_window.h"
#include "dataentry/preference_editor.h"
#include "dataentry/subject_colour_panel_form.h"
#include "engine/preparation/flexible_arrangement.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "widgets/data_grid.h"
#include "widgets/form_base.h"
#include "widgets/table_work.h"

namespace {

// Docks a panel made for the main window into its side panel.
void DockSidePanel(QWidget* panel) { MainForm->Dock(panel, MainForm->PanelInfo()); }

}  // namespace

PreferenceEditor* TMarcoDatos::FormPref() const { return prefWidget_ ? prefEditor_ : nullptr; }
TFormColorNomAsg* TMarcoDatos::FormColorNomAsg() const { return colourPanel_; }
TFormDistriConex* TMarcoDatos::FormDistriConex() const { return connectionPanel_; }

void TMarcoDatos::HideSidePanels(const QWidget* keep) {
  if (MainForm) MainForm->HideInfoPanels(keep);
}

void TMarcoDatos::ShowSidePanel(DataPage page) {
  switch (page) {
    case DataPage::TabNomAsg: MostrarColorNomAsg(); break;
    case DataPage::TabConex: MostrarDistriConex(); break;
    // Their own show hides every panel.
    case DataPage::TabAsigProf:
    case DataPage::TabResPref:
    case DataPage::TabComent: HideSidePanels(); break;
    default: MostrarPref(); break;
  }
}

PreferenceEditor* TMarcoDatos::EnsurePrefEditor() {
  if (PreferenceEditor* editor = FormPref()) return editor;
  const PreferenceEditorFactory& make = PreferenceEditorMaker();
  if (!MainForm || !make) return nullptr;
  prefEditor_ = make(MainForm);
  prefWidget_ = prefEditor_->Widget();
  DockSidePanel(prefWidget_);
  return prefEditor_;
}

void TMarcoDatos::MostrarPref() {
  HideSidePanels(prefWidget_);
  switch (Page()) {
    case DataPage::TabProfes:
    case DataPage::TabGrupos:
    case DataPage::TabAulas:
    case DataPage::TabAsig:
    case DataPage::TabPGA: {
      PreferenceEditor* editor = EnsurePrefEditor();
      if (!editor) return;
      TranslateForm(*editor->Widget());
      editor->Widget()->show();
      // At once, the lines' page too: the editor never shows the row of
      // another page.
      RefreshPrefPanel();
      return;
    }
    default:
      if (prefWidget_) prefWidget_->hide();
      return;
  }
}

void TMarcoDatos::MostrarColorNomAsg() {
  HideSidePanels(colourPanel_);
  if (Page() != DataPage::TabNomAsg || !MainForm) {
    if (colourPanel_) colourPanel_->hide();
    return;
  }
  if (!colourPanel_) {
    colourPanel_ = new TFormColorNomAsg(MainForm);
    colourPanel_->SetTable(&Data().TablaNomAsg);
    DockSidePanel(colourPanel_);
  }
  colourPanel_->show();
  colourPanel_->ShowRow();
}

void TMarcoDatos::MostrarDistriConex() {
  if (Page() != DataPage::TabConex || !MainForm) {
    if (connectionPanel_) connectionPanel_->hide();
    return;
  }
  HideSidePanels(connectionPanel_);
  if (!connectionPanel_) {
    connectionPanel_ = new TFormDistriConex(MainForm);
    TranslateForm(*connectionPanel_);
    connectionPanel_->SetDataWindow(this);
    DockSidePanel(connectionPanel_);
  }
  connectionPanel_->show();
  ShowConnectionKind();
  connectionPanel_->ShowRow();
}

void TMarcoDatos::RefreshPrefPanel() {
  const TDataMod& d = Data();
  if (d.SuppressHooks != 0 || d.SuppressRefresh != 0) return;
  PreferenceEditor* editor = FormPref();
  if (!editor || editor->Widget()->isHidden()) return;
  CargarPref();
  editor->LoadGrids();
}

void TMarcoDatos::CargarPref() {
  PreferenceEditor* editor = FormPref();
  if (!editor) return;
  // Typed for the record the editor shows, not for the one it will show.
  editor->CommitTypedText();
  PreferenceFeed feed;
  static_cast<void>(RunTableWork([&] { feed = DataWindowCycle::CargarPref(editor->Slots); }));
  if (feed.EditorState == PreferenceFeed::Editor::Shown) editor->Widget()->show();
  if (feed.EditorState == PreferenceFeed::Editor::Hidden) editor->Widget()->hide();
  if (feed.LineCommands && MainForm) {
    for (const char* command : {"MSuprimirLinea", "MInsertar", "MDuplicarLinea", "MRecuperarLinea"}) {
      MainForm->SetCommandAvailable(command, true);
    }
  }
}

void TMarcoDatos::TakePreferenceText() {
  if (PreferenceEditor* editor = FormPref()) editor->CommitTypedText();
}

void TMarcoDatos::FollowCurrentRow() {
  if (followDue_) return;
  followDue_ = true;
  QTimer::singleShot(0, this, [this] {
    followDue_ = false;
    CheckShownRow();
  });
}

namespace {

// The editor shows the same records: the same line and the same teacher,
// group and room under the same abbreviations.
bool SameRecords(const PreferenceSlots& a, const PreferenceSlots& b) {
  const auto same = [](const PreferenceSlot& x, const PreferenceSlot& y) {
    return x.Abbrev == y.Abbrev && x.Record == y.Record;
  };
  return a.Line == b.Line && same(a.Subject, b.Subject) && same(a.Teacher, b.Teacher) && same(a.Group, b.Group) &&
         same(a.Room, b.Room);
}

}  // namespace

void TMarcoDatos::CheckShownRow() {
  const TDataMod& d = Data();
  if (d.SuppressHooks != 0 || d.SuppressRefresh != 0) return;
  PreferenceEditor* editor = FormPref();
  if (!editor || editor->Widget()->isHidden()) return;
  switch (Page()) {
    case DataPage::TabProfes:
    case DataPage::TabGrupos:
    case DataPage::TabAulas:
    case DataPage::TabAsig: break;
    default: return;
  }
  PreferenceSlots now;
  PreferenceFeed feed;
  if (!RunTableWork([&] { feed = DataWindowCycle::CargarPref(now); })) return;
  if (feed.EditorState == PreferenceFeed::Editor::Untouched || SameRecords(now, editor->Slots)) return;
  RefreshPrefPanel();
}

std::string TMarcoDatos::SelectedField() const { return ActiveGrid ? ActiveGrid->CurrentField() : std::string(); }

// --- What the connection panel asks ----------------------------------------------------

void TMarcoDatos::ConnectionRedistributed() {
  HideUnusedLineColumns();
  static_cast<void>(RunTableWork([&] { FilterConnectionLines(); }));
  ShowConnectionKind();
  RepaintConnectionLines();
}

void TMarcoDatos::RepaintConnectionLines() { gridConex_->viewport()->update(); }
