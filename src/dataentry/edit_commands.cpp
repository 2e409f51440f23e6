// The data window's edit commands: the pop-up menu of its grids, cut, copy,
// paste, delete, insert, delete line, recover, duplicate and replicate over
// the clipboard table (the table work is DataWindowCycle's, in
// rules/clipboard_rows.cpp), the filter dialog of the subject lines and the
// command states every page starts from.
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>

#include "dataentry/data_window.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/preparation/session_regeneration.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "storage/open_data_set.h"
#include "widgets/data_grid.h"
#include "widgets/filter_dialog.h"
#include "widgets/model_change_hub.h"
#include "widgets/table_work.h"

namespace {

const MessageKey SFiltrarAsig("SFiltrarAsig", "Filtrar asignaturas");
const MessageKey SFiltAct("SFiltAct", "Filtro activado");
const MessageKey SFiltDesAct("SFiltDesAct", "Filtro desactivado");

// The items of the pop-up menu, in menu order; a null name is a separator.
// Each is the main window's command of the same name; the replication
// sub-menu is the window's own.
struct PopupItem {
  const char* Name;
  const char* Caption;
};
const PopupItem kPopupItems[] = {
    {"MCortar", "Cor&tar"},
    {"MCopiar", "&Copiar"},
    {"MPegar", "&Pegar"},
    {"MBorrar", "&Borrar"},
    {"MInsertar", "&Insertar línea"},
    {"MSuprimirLinea", "&Suprimir línea"},
    {"MRecuperarLinea", "&Recuperar línea"},
    {"MDuplicarLinea", "Duplicar línea"},
    {"MReplicarLinea", nullptr},
    {nullptr, nullptr},
    {"MFiltro", "&Filtro"},
    {"MBuscar", "B&uscar"},
    {nullptr, nullptr},
    {"MEnviaraDepart", "&Enviar selección a Departamentos"},
};

// What ActualizarMenus disables.
constexpr const char* kEditCommands[] = {"MCortar",         "MCopiar",     "MPegar",  "MFiltro",
                                         "MBorrar",         "MSuprimirLinea", "MInsertar", "MDuplicarLinea",
                                         "MRecuperarLinea", "MBuscar",     "MEnviaraDepart", "MReplicarLinea"};

}  // namespace

// --- The pop-up menu -----------------------------------------------------------------

void TMarcoDatos::BuildPopupMenu() {
  popupMenu1_ = Named<QMenu>(this, "PopupMenu1");
  for (const PopupItem& item : kPopupItems) {
    if (!item.Name) {
      popupMenu1_->addSeparator();
      continue;
    }
    if (std::string_view(item.Name) == "MReplicarLinea") {
      replicarLinea_ = Named<QMenu>(this, "MReplicarLinea", "Replicar línea");
      auto* teachers = Named<QAction>(replicarLinea_, "MReplicarLineaProfes", "En todos los profesores");
      auto* groups = Named<QAction>(replicarLinea_, "MReplicarLineaGrupos", "En todos los grupos");
      connect(teachers, &QAction::triggered, this, [this] { MReplicarLineaProfesClick(); });
      connect(groups, &QAction::triggered, this, [this] { MReplicarLineaGruposClick(); });
      replicarLinea_->addAction(teachers);
      replicarLinea_->addAction(groups);
      popupMenu1_->addMenu(replicarLinea_);
      continue;
    }
    // Without a main window (the language file's look at the form) the
    // items are the window's own, with their captions.
    QAction* action = MainForm ? MainForm->Command(item.Name) : nullptr;
    if (!action) action = Named<QAction>(this, item.Name, item.Caption);
    popupMenu1_->addAction(action);
  }
  connect(popupMenu1_, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });

  // The keys of the record commands act on these grids' rows (and on the
  // cross table's cells), never from a field.
  QList<QAction*> recordKeys;
  for (QAction* action : popupMenu1_->actions()) {
    if (!action->shortcut().isEmpty() && action->shortcutContext() == Qt::WidgetShortcut) recordKeys.append(action);
    // Find's key, from anywhere in the window.
    if (action->shortcutContext() == Qt::WidgetWithChildrenShortcut) addAction(action);
  }
  ovcTablePGA_->addActions(recordKeys);
  for (DataGrid* grid : {gridNomAsg_, gridAsigProf_, gridAsigGrup_, gridAsigAula_, gridAsigDepart_, gridAsig_,
                         gridAsigDeProf_, gridConex_}) {
    grid->addActions(recordKeys);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
      popupMenu1_->popup(grid->viewport()->mapToGlobal(at));
    });
  }
}

void TMarcoDatos::PopupMenu1Popup() {
  if (MainForm) MainForm->UpdateActions();
  const bool replicate = MainForm && MainForm->CommandAvailable("MReplicarLinea") &&
                         ActiveDataSet == &Data().TablaAsig;
  replicarLinea_->menuAction()->setEnabled(replicate);
  for (QAction* action : replicarLinea_->actions()) action->setEnabled(replicate);
}

void TMarcoDatos::SetCommand(const char* name, bool available) {
  if (MainForm) MainForm->SetCommandAvailable(name, available);
}

void TMarcoDatos::ActualizarMenus() {
  for (const char* command : kEditCommands) SetCommand(command, false);
}

// --- Rows through the clipboard table -------------------------------------------------

void TMarcoDatos::CutRows() {
  // The cross table cuts the line of its cell.
  if (Page() == DataPage::TabPGA) return PgaCutLine();
  if (!ActiveGrid) return;
  if (!ActiveDataSet || !ActiveDataSet->Active() || ActiveDataSet->IsEmpty()) {
    ActualizarMenus();
    SetCommand("MPegar", false);
    return;
  }
  const int before = ActiveDataSet->RowCount();
  const bool done = RunTableWork([&] { CopyRowsToDeposito(ActiveGrid->SelectedList(), true); });
  ActiveGrid->UnselectAll();
  if (ActiveDataSet->RowCount() != before) UnsavedEdits = true;
  if (!done) return;
  ShowRowsAsTheyStand();
  // The lines cut took their sessions out of the timetable shown.
  ChangeHub().NotifyTimetableChanged();
  SetCommand("MPegar", true);
  for (const char* command : {"MCortar", "MCopiar", "MRecuperarLinea", "MEnviaraDepart"}) SetCommand(command, false);
}

void TMarcoDatos::CopyRows() {
  if (Page() == DataPage::TabPGA) return PgaCopyLine();
  if (!ActiveGrid || !ActiveDataSet || !ActiveDataSet->Active()) return;
  if (!RunTableWork([&] { CopyRowsToDeposito(ActiveGrid->SelectedList(), false); })) return;
  SetCommand("MPegar", true);
  SetCommand("MRecuperarLinea", false);
}

void TMarcoDatos::PasteRows() {
  if (Page() == DataPage::TabPGA) return PgaPasteLine();
  // Rows of another table (another layout) are not pasted.
  if (!ActiveGrid || !DepositoFits()) return;
  int pasted = 0;
  static_cast<void>(RunTableWork([&] { pasted = PasteFromDeposito(false); }));
  if (pasted > 0) {
    UnsavedEdits = true;
    ShowRowsAsTheyStand();
  }
  ActiveGrid->viewport()->update();
}

void TMarcoDatos::DeleteRows() {
  if (Page() == DataPage::TabPGA) return PgaDeleteLine();
  if (!ActiveGrid) return;
  if (!ActiveDataSet || !ActiveDataSet->Active() || ActiveDataSet->IsEmpty()) {
    ActualizarMenus();
    return;
  }
  const int before = ActiveDataSet->RowCount();
  const bool done = RunTableWork([&] { DeleteRowsOf(ActiveGrid->SelectedList()); });
  ActiveGrid->UnselectAll();
  if (ActiveDataSet->RowCount() != before) UnsavedEdits = true;
  if (!done) return;
  ShowRowsAsTheyStand();
  ChangeHub().NotifyTimetableChanged();
  for (const char* command : {"MCortar", "MCopiar", "MPegar", "MRecuperarLinea", "MEnviaraDepart"}) {
    SetCommand(command, false);
  }
  if (ActiveDataSet->IsEmpty()) ActualizarMenus();
}

void TMarcoDatos::InsertLine() {
  dbase::Table* table = ActiveDataSet;
  if (!table || !table->Active()) return;
  const TDataMod& d = Data();
  const bool lines = table == &d.TablaAsig || table == &d.TablaAsigEstruct;
  static_cast<void>(RunTableWork([&] {
    table->CheckBrowseMode();
    const bool numbered = !table->IsEmpty() && !table->IsBlank("N");
    const long long n = numbered ? table->GetInteger("N") : 0;
    // In the order of the numbers, the new row beside the current one.
    OrderTableBy(*table, "N");
    table->Insert();
    if (numbered && table->State() == dbase::TableState::Insert) table->SetNumber("N", static_cast<double>(n));
  }));
  if (lines && ActiveGrid) static_cast<void>(ActiveGrid->SetCurrentField("EDIFICIO"));
}

bool TMarcoDatos::DeleteLine(int ask) {
  if (!ActiveGrid) return false;
  TDataMod& d = Data();
  if (!ActiveDataSet || !ActiveDataSet->Active() || ActiveDataSet->IsEmpty()) {
    ActualizarMenus();
    SetCommand("MRecuperarLinea", false);
    return false;
  }
  if (ActiveDataSet == &d.TablaAsig || ActiveDataSet == &d.TablaAsigEstruct) {
    static_cast<void>(ActiveGrid->SetCurrentField("EDIFICIO"));
  }
  if (!RunTableWork([&] { SuppressCurrentRow(ask != 0); })) return false;
  ActiveGrid->UnselectAll();
  ActiveGrid->viewport()->update();
  if (ActiveGrid == gridConex_) static_cast<void>(RunTableWork([&] { ResolveKeys(); }));
  // A subject name is not brought back: its references went with it.
  SetCommand("MRecuperarLinea", ActiveDataSet != &d.TablaNomAsg);
  UnsavedEdits = true;
  return true;
}

void TMarcoDatos::MSuprimirLineaClick() {
  if (DeleteLine(1)) {
    ShowRowsAsTheyStand();
    ChangeHub().NotifyTimetableChanged();
  }
  HideUnusedLineColumns();
}

bool TMarcoDatos::RecoverLine() {
  if (!ActiveGrid || !DepositoFits()) return false;
  int recovered = 0;
  static_cast<void>(RunTableWork([&] { recovered = PasteFromDeposito(true); }));
  if (recovered == 0) return false;
  if (ActiveGrid == gridConex_) static_cast<void>(RunTableWork([&] { ResolveKeys(); }));
  ActiveGrid->viewport()->update();
  UnsavedEdits = true;
  return true;
}

void TMarcoDatos::MRecuperarLineaClick() {
  if (RecoverLine()) ShowRowsAsTheyStand();
}

void TMarcoDatos::MDuplicarLineaClick() {
  // The line goes to the clipboard with its preferences before it is
  // deleted, and comes back twice. Its deletion takes its sessions out of
  // the timetable; they come back placed as they were, on the first copy,
  // so that deleting the copy left current restores the line whole.
  const TDataMod& d = Data();
  const bool lines = ActiveDataSet == &d.TablaAsig || ActiveDataSet == &d.TablaAsigEstruct;
  const auto currentLine = [this]() -> long long {
    return ActiveDataSet->IsEmpty() || ActiveDataSet->IsBlank("ID") ? -1 : ActiveDataSet->GetInteger("ID");
  };
  const long long source = lines && ActiveDataSet->Active() ? currentLine() : -1;
  // Nothing goes before both copies are known to come back.
  bool comes = false;
  if (!ActiveGrid || !RunTableWork([&] { comes = CurrentRowComesBack(2); }) || !comes) {
    HideUnusedLineColumns();
    return;
  }
  SessionTableSnapshot timetable;
  const bool held = source >= 0 && timetable.Take();
  if (DeleteLine(0)) {
    RecoverLine();
    const long long copy = held ? currentLine() : -1;
    RecoverLine();
    if (copy >= 0 && copy != source) {
      for (SessionRecord& session : timetable.Sessions()) {
        if (session.Line == source) session.Line = static_cast<int32_t>(copy);
      }
    }
    if (copy >= 0) timetable.Restore();
    ShowRowsAsTheyStand();
  }
  HideUnusedLineColumns();
}

void TMarcoDatos::ReplicateLine(int mode) {
  if (!ActiveGrid || ActiveDataSet != &Data().TablaAsig) return;
  int copies = 0;
  static_cast<void>(RunTableWork([&] { copies = ReplicateCurrentLine(mode); }));
  if (copies > 0) {
    UnsavedEdits = true;
    ShowRowsAsTheyStand();
  }
  ActiveGrid->viewport()->update();
}

// --- The filter dialog -------------------------------------------------------------------

void TMarcoDatos::FilterLines() {
  if (ActiveGrid != gridAsig_ || !ActiveDataSet || !ActiveDataSet->Active()) return;
  auto dialog = CreateForm<FilterDialog>(this);
  dialog->setObjectName(QStringLiteral("wwFilterDialogAsig"));
  dialog->setWindowTitle(platform::ToQString(MessageText(SFiltrarAsig)));
  std::vector<std::pair<std::string, QString>> fields;
  for (const dbase::FieldDef& field : ActiveDataSet->Fields()) {
    // The fields by their labels, as the lists name them.
    QString title = LineFieldLabel(field.name);
    if (title.isEmpty()) title = gridAsig_->ColumnTitle(field.name);
    if (title.isEmpty()) title = platform::ToQString(field.name);
    fields.emplace_back(field.name, title.replace(QLatin1Char('~'), QLatin1Char(' ')));
  }
  dialog->SetFields(std::move(fields), "ASIG", FilterCriteria);
  if (ShowModal(*dialog) != QDialog::Accepted) return;
  const std::vector<dbase::FilterCriterion> criteria = dialog->Criteria();
  dialog.reset();
  static_cast<void>(RunTableWork([&] { ApplyFilterCriteria(criteria); }));
  ShowQuickFilter(false);
  ShowFilterState();
  const MessageKey& said = FilterCriteria.empty() ? SFiltDesAct : SFiltAct;
  platform::UI().ShowMessage(AttentionTitle, MessageText(said), platform::MessageIcon::Exclamation,
                             platform::MessageButtons::Ok);
}

void TMarcoDatos::ShowFilterState() {
  const bool criteria = !FilterCriteria.empty();
  dbGridAsigIButton_->setToolTip(platform::ToQString(MessageText(criteria ? SFiltAct : SFiltDesAct)));
  dbGridAsigIButton_->setEnabled(criteria);
  // In the grid's corner, above the row indicators.
  const int frame = gridAsig_->frameWidth();
  dbGridAsigIButton_->setGeometry(frame, frame, std::max(gridAsig_->verticalHeader()->width(), 16),
                                  std::max(gridAsig_->horizontalHeader()->height(), 16));
  dbGridAsigIButton_->setVisible(criteria);
  dbGridAsigIButton_->raise();
  ShowQuickFilterBar();
}
