// Editing the timetable by hand in the solution window: the pop-up menu of
// the grids with its shortcuts, the cell commands (copy, cut, put, fix,
// mark) and the drag-and-drop move of a session or free text.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>

#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/message_lookup.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/data_entry_services.h"
#include "platform/qt/qt_text.h"
#include "shell/main_form.h"
#include "solution/rules/manual_editing.h"
#include "solution/rules/session_texts.h"
#include "solution/solution_window.h"
#include "solution/timetable_grid.h"
#include "widgets/model_change_hub.h"

namespace {

// What an item of the pop-up menu does besides being there.
enum class ItemUse {
  Always,     // copy and edit: their state follows the page shown
  Editing,    // changes the timetable: only with a solution and no data errors
  Wizard,     // the generation wizard, when it can be opened
  CellLayout, // the cell layout editor, when it can be opened: as Editing
};

// An item that is one of the main window's commands is that command: the
// main window's routing table says whether it has a target (the editor,
// the swaps and the cell layout are still to come there). Without a main
// window the item runs its Handler, and without one it stays disabled.
struct PopupItem {
  const char* Name;
  const char* Caption;
  QKeyCombination Key;
  // The main window's command that is the same command; none for the
  // window's own items.
  const char* Command;
  void (TMarcoSoluc::*Handler)();
  ItemUse Use;
};

// The items in menu order. The wizard's item is handled apart (the main
// window reads its name to know the kind of wizard).
const PopupItem kPopupItems[] = {
    {"MCopiar", "C&opiar", Qt::CTRL | Qt::Key_C, "SpeedButtonCopiar", &TMarcoSoluc::MCopiarClick, ItemUse::Always},
    {"MQuitar", "&Cortar (Quitar)", Qt::CTRL | Qt::Key_X, "SpeedButtonQuitar", &TMarcoSoluc::MQuitarClick,
     ItemUse::Editing},
    {"MPoner", "&Pegar (Poner)", Qt::CTRL | Qt::Key_V, "SpeedButtonPoner", &TMarcoSoluc::MPonerClick,
     ItemUse::Editing},
    {"MEditar", "&Editar", Qt::CTRL | Qt::Key_E, "SpeedButtonEditar", &TMarcoSoluc::MEditarClick, ItemUse::Always},
    {"MFijar", "&Fijar", Qt::CTRL | Qt::Key_F, "SpeedButtonFijar", &TMarcoSoluc::MFijarClick, ItemUse::Editing},
    {"MFijarTodo", "Fijar &todo", Qt::CTRL | Qt::Key_T, "SpeedButtonfijartodo", &TMarcoSoluc::MFijartodoClick,
     ItemUse::Editing},
    {"MFijarHorario", "Fijar &horario", Qt::CTRL | Qt::Key_H, "SpeedButtonFijarhorario",
     &TMarcoSoluc::MFijarhorarioClick, ItemUse::Editing},
    {"MMarcar", "&Marcar", Qt::CTRL | Qt::Key_M, "SpeedButtonMarcar", &TMarcoSoluc::MMarcarClick, ItemUse::Editing},
    {"MMarcarTodo", "Marcar t&odo", Qt::CTRL | Qt::Key_O, "SpeedButtonMarcartodo", &TMarcoSoluc::MMarcartodoClick,
     ItemUse::Editing},
    {"MPermutar", "Perm&utar", Qt::CTRL | Qt::Key_U, "SpeedButtonPermutar", &TMarcoSoluc::MPermutarClick,
     ItemUse::Editing},
    {"MIntercambiar", "&Intercambiar", Qt::CTRL | Qt::Key_I, "SpeedButtonIntercambiar",
     &TMarcoSoluc::MIntercambiarClick, ItemUse::Editing},
    {"MConfigurarcelda", "Conf. &celda", Qt::CTRL | Qt::Key_D, "SpeedButtonConfCelda", &TMarcoSoluc::AbrirConfCelda,
     ItemUse::CellLayout},
    {"MMoverGenerar", "Mover (&Generar)", Qt::CTRL | Qt::Key_G, nullptr, &TMarcoSoluc::MMoverGenerarClick,
     ItemUse::Editing},
    {"MAsistenteMoverGenerar2", "&Asistente (Generar)", Qt::CTRL | Qt::Key_A, nullptr, nullptr, ItemUse::Wizard},
};

// The captions of the items that are the main window's commands: the
// command's own text is its tool-bar hint, the menu shows these.
const MessageKey kSharedCaptions[] = {
    {"Soluciones", "MCopiar", "C&opiar"},
    {"Soluciones", "MQuitar", "&Cortar (Quitar)"},
    {"Soluciones", "MPoner", "&Pegar (Poner)"},
    {"Soluciones", "MEditar", "&Editar"},
    {"Soluciones", "MFijar", "&Fijar"},
    {"Soluciones", "MFijarTodo", "Fijar &todo"},
    {"Soluciones", "MFijarHorario", "Fijar &horario"},
    {"Soluciones", "MMarcar", "&Marcar"},
    {"Soluciones", "MMarcarTodo", "Marcar t&odo"},
    {"Soluciones", "MPermutar", "Perm&utar"},
    {"Soluciones", "MIntercambiar", "&Intercambiar"},
    {"Soluciones", "MConfigurarcelda", "Conf. &celda"},
};

const MessageKey* SharedCaption(std::string_view name) {
  for (const MessageKey& key : kSharedCaptions) {
    if (name == key.Key) return &key;
  }
  return nullptr;
}

bool SolutionEditable() { return Model().SolutionPresent && DataErrorFlag == 0; }

}  // namespace

// --- The pop-up menu -----------------------------------------------------------

void TMarcoSoluc::BuildPopupMenu() {
  popupMenuSol_ = Named<QMenu>(this, "PopupMenuSol");
  for (const PopupItem& item : kPopupItems) {
    QAction* action = MainForm && item.Command ? MainForm->Command(item.Command) : nullptr;
    if (!action) action = OwnMenuItem(item.Name, item.Caption, item.Handler, item.Use == ItemUse::Wizard);
    // The keys act while a grid of a solution window has the focus, on its
    // selected cell.
    action->setShortcut(QKeySequence(item.Key));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    popupMenuSol_->addAction(action);
    for (TimetableGrid* grid : grids_) {
      if (grid) grid->addAction(action);
    }
    popupItems_.emplace_back(item.Name, action);
  }
  connect(popupMenuSol_, &QMenu::aboutToShow, this, &TMarcoSoluc::PopupMenuSolPopup);
}

QAction* TMarcoSoluc::OwnMenuItem(const char* name, const char* caption, void (TMarcoSoluc::*handler)(), bool wizard) {
  auto* action = Named<QAction>(this, name, caption);
  if (wizard) {
    // The main window knows the wizard's kind by the item's name.
    connect(action, &QAction::triggered, this, [action] {
      if (MainForm) MainForm->MAsistenteGenerarClick(action);
    });
  } else if (handler) {
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  }
  return action;
}

void TMarcoSoluc::PopupMenuSolPopup() {
  for (const auto& [name, action] : popupItems_) {
    // The main window's commands show the menu's captions here.
    if (action->parent() != this) {
      if (const MessageKey* caption = SharedCaption(name)) action->setText(platform::ToQString(MessageText(*caption)));
    }
  }
  UpdateEditingCommands();
}

void TMarcoSoluc::UpdateEditingCommands() {
  const bool editable = SolutionEditable();
  editableShown_ = editable ? 1 : 0;
  for (const PopupItem& item : kPopupItems) {
    bool available = true;
    switch (item.Use) {
      case ItemUse::Always: continue;  // its state follows the page shown
      case ItemUse::Editing: available = editable; break;
      case ItemUse::Wizard: available = FindWindowLauncher("TFormAsistenteGenerar") != nullptr; break;
      case ItemUse::CellLayout: available = editable && FindWindowLauncher("TFormConfCelda") != nullptr; break;
    }
    const auto own = std::find_if(popupItems_.begin(), popupItems_.end(),
                                  [&](const auto& entry) { return entry.first == item.Name; });
    if (own != popupItems_.end() && own->second->parent() == this) {
      own->second->setEnabled(available && (item.Handler || item.Use == ItemUse::Wizard));
    } else if (MainForm && item.Command) {
      MainForm->SetCommandAvailable(item.Command, available);
    }
  }
  UpdateReportCommands();
  // Edit and copy of the main window follow the page as well.
  ShowSolutionButtons();
}

// --- The cell commands ---------------------------------------------------------

void TMarcoSoluc::ShowSessionTexts(const std::string& statusLine, const std::string& panelLine) {
  if (MainForm && MainForm->StatusSession()) {
    MainForm->StatusSession()->setText(platform::ToQString(statusLine));
    MainForm->StatusSession()->repaint();
  }
  QWidget* panel = LiveForm(QStringLiteral("FormInfoSesion"));
  if (auto* held = panel ? panel->findChild<QLabel*>(QStringLiteral("LSesEditada")) : nullptr) {
    held->setText(platform::ToQString(panelLine));
  }
}

void TMarcoSoluc::ShowHeldTexts() {
  if (EditedSession >= 0) {
    const SessionStatusTexts texts = TextosSesionActual(EditedSession);
    ShowSessionTexts(texts.StatusLine, texts.PanelLine);
  } else if (EditedFreeText >= 0) {
    const SessionStatusTexts texts = TextosTextoLibre(EditedFreeText);
    ShowSessionTexts(texts.StatusLine, texts.PanelLine);
  }
}

void TMarcoSoluc::TimetableEdited() {
  ChangeHub().NotifyTimetableChanged();
  MostrarResumen();
}

void TMarcoSoluc::MCopiarClick() {
  int day = 0, slot = 0, entity = 0;
  if (!CeldaActual(day, slot, entity)) return;
  EditedSession = SessionAtCell(entities_, entity, day, slot);
  EditedFreeText = Model().BuscarTextoLibre(day, slot, entities_, entity);
  HoldFreeText(EditedFreeText, false);
  if (EditedSession >= 0) {
    const SessionStatusTexts texts = TextosSesionActual(EditedSession);
    ShowSessionTexts(texts.StatusLine, texts.PanelLine);
  } else if (EditedFreeText >= 0) {
    const SessionStatusTexts texts = TextosTextoLibre(EditedFreeText);
    ShowSessionTexts(texts.StatusLine, texts.PanelLine);
  }
  MostrarResumen();
}

void TMarcoSoluc::MQuitarClick() {
  int day = 0, slot = 0, entity = 0;
  if (!CeldaActual(day, slot, entity)) return;
  EditedSession = SessionAtCell(entities_, entity, day, slot);
  EditedFreeText = Model().BuscarTextoLibre(day, slot, entities_, entity);
  // A free text is what goes only when the cell holds no session.
  HoldFreeText(EditedFreeText, EditedSession < 0);
  FreeTextRecord cutText{};
  if (const FreeTextRecord* text = Model().GetFreeText(EditedFreeText)) cutText = *text;
  if (QuitarSesion(entities_, entity, day, slot) < 0) {
    MostrarResumen();
    return;
  }
  if (EditedSession >= 0) {
    const SessionStatusTexts texts = TextosSesionActual(EditedSession);
    ShowSessionTexts(texts.StatusLine, texts.PanelLine);
  } else if (EditedFreeText >= 0) {
    cutText.Cell = FreeCell;
    const SessionStatusTexts texts = FreeTextStatus(cutText);
    ShowSessionTexts(texts.StatusLine, texts.PanelLine);
  }
  TimetableEdited();
}

void TMarcoSoluc::MPonerClick() {
  int day = 0, slot = 0, entity = 0;
  if (!CeldaActual(day, slot, entity)) return;
  PreparePut();
  const int outcome = PonerSesion(entities_, entity, day, BlockStartSlot(PlacingSession, slot));
  if (outcome == PutRefused) return;
  if (outcome == PutAndGenerateDisplaced) StartGenerationRun("PonerDesplazadas");
  // The held session's position is no longer the one the status bar shows.
  ShowHeldTexts();
  TimetableEdited();
}

void TMarcoSoluc::MEditarClick() {
  int day = 0, slot = 0, entity = 0;
  if (!currentGrid_ || !CeldaActual(day, slot, entity)) return;
  // The grid waits while the editor is open.
  currentGrid_->setEnabled(false);
  int32_t session = SessionAtCell(entities_, entity, day, slot);
  if (session < 0 && EditedSession >= 0 && EditedSession <= LastReadableSession() &&
      Model().Sessions[EditedSession].PlacedCell == NotPlaced) {
    session = EditedSession;
  }
  EditedSession = session;
  EditedFreeText = Model().BuscarTextoLibre(day, slot, entities_, entity);
  currentEntity_ = entity;
  OpenSessionEditor(day, slot);
  currentGrid_->setEnabled(true);
  currentGrid_->setFocus(Qt::OtherFocusReason);
  // The editor may have split sessions, reassigned them or written the
  // cell's text.
  TimetableEdited();
}

void TMarcoSoluc::EditSelectedCell(void (*rule)(EntityTable, int32_t, int, int)) {
  int day = 0, slot = 0, entity = 0;
  if (!CeldaActual(day, slot, entity)) return;
  rule(entities_, entity, day, slot);
  TimetableEdited();
}

void TMarcoSoluc::MFijarClick() { EditSelectedCell(FijarSesion); }

void TMarcoSoluc::MFijartodoClick() { EditSelectedCell(FijarTodoElemento); }

void TMarcoSoluc::MFijarhorarioClick() { EditSelectedCell(FijarTodasSesiones); }

void TMarcoSoluc::MMarcarClick() { EditSelectedCell(MarcarSesion); }

void TMarcoSoluc::MMarcartodoClick() { EditSelectedCell(MarcarTodoElemento); }

// --- Drag and drop -------------------------------------------------------------

void TMarcoSoluc::DrawGridMouseDown(bool left) {
  // The press after a double click starts nothing, nor does the right
  // button, which selects the cell for the pop-up menu.
  if (DragState == -1 || !left) {
    DragState = 0;
    CellTouched();
    return;
  }
  MostrarResumen();
  int day = 0, slot = 0, entity = 0;
  if (!currentGrid_ || !CeldaActual(day, slot, entity)) return;
  dragSource_ = DragSource{day, slot, entity, SessionAtCell(entities_, entity, day, slot),
                           Model().BuscarTextoLibre(day, slot, entities_, entity)};
  if (dragSource_.Session >= 0 || dragSource_.FreeText >= 0) {
    currentGrid_->viewport()->setCursor(Qt::DragMoveCursor);
  }
  DragState = 1;
  MostrarInfoSesion(dragSource_.Session, dragSource_.FreeText);
}

void TMarcoSoluc::ForgetDragUnlessHeld() {
  // The press that brought the focus here may have started a drag before
  // the window heard of its activation: that drag goes on.
  if (DragState == 1 && (QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
  DragState = 0;
}

void TMarcoSoluc::DrawGridMouseUp(bool onCell) {
  for (TimetableGrid* grid : grids_) {
    if (grid) grid->viewport()->unsetCursor();
  }
  if (DragState != 1) {
    DragState = 0;
    return;
  }
  DragState = 0;
  int day = 0, slot = 0, entity = 0;
  if (!onCell || !CeldaActual(day, slot, entity)) return;
  // What the source cell holds now: the session table may have been
  // rebuilt while the button was held.
  DragSource source = dragSource_;
  dragSource_ = DragSource{};
  source.Session = SessionAtCell(entities_, source.Entity, source.Day, source.Slot);
  source.FreeText = Model().BuscarTextoLibre(source.Day, source.Slot, entities_, source.Entity);
  const int outcome = DropDrag(source, entities_, entity, day, slot);
  if (outcome == PutNothingHeld) {
    CellTouched();
    return;
  }
  if (outcome == PutRefused && source.Session >= 0) {
    const SessionStatusTexts none = TextosSesionActual(-1);
    ShowSessionTexts(none.StatusLine, none.PanelLine);
  }
  if (outcome == PutAndGenerateDisplaced) StartGenerationRun("PonerDesplazadas");
  ShowHeldTexts();
  // The cell dropped on shows what it holds now.
  if (currentLayout_) {
    CellLayout& layout = currentLayout_->Layout;
    layout.CellSession = SessionAtCell(entities_, entity, day, slot);
  }
  TimetableEdited();
  // The session panel, filled at the press, tells where the session stands
  // now.
  if (outcome != PutRefused) {
    MostrarInfoSesion(SessionAtCell(entities_, entity, day, slot), Model().BuscarTextoLibre(day, slot, entities_, entity));
  }
}
