// The data window as the focus comes and goes: the page's panel, texts and
// commands when the focus comes into the workspace, what leaving it ends,
// the error list that has nothing to open, the line grids of the entity and
// connection pages and the entity pages' edit panels.
#include <QApplication>

#include "dataentry/data_window.h"
#include "dataentry/rules/table_guards.h"
#include "engine/model/engine_state.h"
#include "engine/preparation/data_entry_services.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"
#include "widgets/data_grid.h"
#include "widgets/table_work.h"

void TMarcoDatos::PageControlEnter() {
  // The page's side panel, and the page as its own show leaves it.
  switch (Page()) {
    case DataPage::TabNomAsg: MostrarColorNomAsg(); break;
    case DataPage::TabProfes:
    case DataPage::TabGrupos:
    case DataPage::TabAulas:
    case DataPage::TabAsig:
    case DataPage::TabDepart:
    case DataPage::TabAsigProf:
    case DataPage::TabConex: TabShow(Page()); break;
    // The cross table, the summary and the comment keep what they show (the
    // comment being typed among them).
    default: ShowSidePanel(Page()); break;
  }
  PonerTextos();
  if (Page() == DataPage::TabAsigProf && Model().Parameters.LockEntityNames != 0) {
    for (const char* command : {"MSuprimirLinea", "MInsertar", "MDuplicarLinea", "MRecuperarLinea"}) {
      SetCommand(command, true);
    }
  }
  ErrorListState();
}

void TMarcoDatos::PageControlExit() {
  if (formBuscar_) formBuscar_->hide();
  if (DataChangedFlag != 0 || LinesChangedFlag != 0 || UnsavedEdits) Model().SessionsReorganised = false;
  SetCommand("SBLayout3", DataErrorFlag == 0);
}

void TMarcoDatos::ErrorListState() {
  // Only a list of errors has a row to open: a header alone, or warnings,
  // do not take the focus.
  gridErrores_->setEnabled(DataErrorFlag != 0 && Data().TablaErrores.Active() &&
                           Data().TablaErrores.RowCount() >= 2);
}

void TMarcoDatos::LineGridEnter() {
  // The entity typed into the panel above is stored before its lines are:
  // a line takes the entity's abbreviation as it stands, and the grid shows
  // the lines of the stored one.
  if (EntityTable && dataentry::Editing(*EntityTable)) {
    static_cast<void>(RunTableWork([&] { dataentry::EndPendingEdit(*EntityTable); }));
    // Refused, the row stays to be mended: no line is started for it.
    if (dataentry::Editing(*EntityTable)) return;
  }
  LineGridFocused = 1;
  ActualizarMenus();
  // An entity without lines starts one at once: the new row takes the
  // page's entity from the data module's hook.
  if (ActiveDataSet && ActiveDataSet->Active() && ActiveDataSet->IsEmpty() && EntityTable &&
      EntityTable->Active() && !EntityTable->IsEmpty()) {
    static_cast<void>(RunTableWork([&] { ActiveDataSet->Append(); }));
  }
  if (ActiveGrid) static_cast<void>(ActiveGrid->SetCurrentField("EDIFICIO"));
  // In the line views only the line commands are offered, and find, which
  // the window offers wherever the focus is in it.
  for (const char* command : {"MSuprimirLinea", "MInsertar", "MDuplicarLinea"}) SetCommand(command, true);
  SetCommand("MBuscar", ActiveGrid != nullptr);
}

void TMarcoDatos::LineGridExit() {
  // The editor keeps the line it showed until the grid is left.
  RefreshPrefPanel();
  LineGridFocused = 0;
  if (ActiveGrid) {
    static_cast<void>(ActiveGrid->SetCurrentField("EDIFICIO"));
    ActiveGrid->UnselectAll();
    ActiveGrid->viewport()->update();
  }
  for (const char* command : {"MPegar", "MCortar", "MCopiar", "MRecuperarLinea", "MEnviaraDepart"}) {
    SetCommand(command, false);
  }
}

void TMarcoDatos::Draw3D1Enter() {
  SetCommand("MFiltro", false);
  if (!ActiveGrid) static_cast<void>(RunTableWork([&] { static_cast<void>(PageControlChange(Page())); }));
}

void TMarcoDatos::WatchFocus() {
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // Only while the window works over the data set's tables.
    if (!Model().Allocated()) return;
    const auto inside = [](const QWidget* container, const QWidget* widget) {
      return widget && container && (container == widget || container->isAncestorOf(widget));
    };
    for (const EntityPanel& panel : entityPanels_) {
      if (inside(panel.Panel, now) && !inside(panel.Panel, old)) Draw3D1Enter();
    }
    if (Page() != DataPage::TabPGA || !pgaTableLaid_) return;
    const auto isEditor = [this](QWidget* widget) {
      return widget && std::find(pgaEditors_.begin(), pgaEditors_.end(), widget) != pgaEditors_.end();
    };
    if (isEditor(old)) EditValoresPGAExit(old);
    if (isEditor(now)) EditValoresPGAEnter();
  });
}
