// The large moves of the solution window: the rotation of marked sessions,
// the exchanges of time slots and teachers, and the timetables on the
// clipboard.
#include <QClipboard>
#include <QGuiApplication>

#include "engine/model/timetable_model.h"
#include "platform/qt/qt_text.h"
#include "shell/main_form.h"
#include "solution/clipboard_selection_dialog.h"
#include "solution/permutation_dialog.h"
#include "solution/rules/entity_rows.h"
#include "solution/rules/grid_modes.h"
#include "solution/rules/permutation_marks.h"
#include "solution/rules/timetable_clipboard.h"
#include "solution/solution_window.h"
#include "solution/swap_dialog.h"
#include "storage/data_module.h"
#include "widgets/model_change_hub.h"

// Each exchange ends here. The displaced sessions go to a generator run when the outcome asks for
// one, the free texts are tidied, and the change is recorded.
void TMarcoSoluc::AfterExchange(const SwapOutcome& outcome) {
  if (outcome.GenerateDisplaced) StartGenerationRun("PonerDesplazadas");
  Model().DepurarTextosLibres();
  TimetableEdited();
}

void TMarcoSoluc::MPermutarClick() {
  int day = 0, slot = 0, entity = 0;
  if (!CeldaActual(day, slot, entity)) return;
  const PermutationMark candidate = PermutationCandidate(entities_, entity, day, slot);
  // A current cell without a session to mark opens no dialog.
  if (candidate.Session < 0) return;
  switch (TFormPermutar::Run(this)) {
    case TFormPermutar::MarkResult:
      // A mark only tells the hub. Unlike clearing and rotating, it does not call TimetableEdited.
      MarcarPermutacion(candidate);
      // Every window draws the marks.
      ChangeHub().NotifyTimetableChanged();
      break;
    case TFormPermutar::ClearResult:
      ClearPermutationMarks();
      TimetableEdited();
      break;
    // The rotation's outcome goes through the same follow-up as the swaps.
    case TFormPermutar::RotateResult: AfterExchange(Permutar()); break;
    default: break;
  }
}

void TMarcoSoluc::MIntercambiarClick() {
  int day = 0, slot = 0, entity = 0;
  if (!CeldaActual(day, slot, entity)) return;
  SlotSwapRequest request;
  TeacherSwapSets sets;
  SwapOutcome outcome;
  // The dialog fills the slot request or the teacher sets. Cancelling returns before
  // AfterExchange.
  switch (TFormIntercambiar::Run(this, entities_, entity, request, sets)) {
    case TFormIntercambiar::SlotsResult: outcome = Intercambia(request); break;
    case TFormIntercambiar::TeachersResult:
      outcome = IntercambiaProfesores(sets);
      // The data window shows the lines' new teachers, and its next commit
      // keeps them.
      if (outcome.Changed && MainForm && MainForm->MarcoDatos()) MainForm->MarcoDatos()->CargarAsig();
      break;
    default: return;
  }
  AfterExchange(outcome);
}

void TMarcoSoluc::CopyTimetables(bool table) {
  const std::optional<GridModeView> view = ViewOfGridMode(gridMode_);
  // Needs the grid mode of a timetable view and a layout. A cancelled selection dialog copies
  // nothing.
  if (!view || !currentLayout_) return;
  const QWidget* page = pages_->currentWidget();
  const std::optional<ClipboardSelection> selection =
      TFormSelecClip::Run(this, page ? page->objectName() : QString(), table);
  if (!selection) return;
  ClipboardSource source;
  source.Kind = view->Table;
  source.CurrentEntity = currentEntity_;
  source.Layout = &currentLayout_->Layout;
  // The timetables in the order the data window shows them.
  if (DataMod) {
    // Any kind other than teachers or groups uses the rooms table.
    dbase::Table& shown = view->Table == EntityTable::Teachers ? DataMod->TablaProf
                          : view->Table == EntityTable::Groups ? DataMod->TablaGrup
                                                               : DataMod->TablaAula;
    source.Order = DataWindowOrder(shown);
  }
  // The model's order is used when there is no data module or the data window's order is empty.
  if (source.Order.empty()) source.Order = EntityRowsInModelOrder(view->Table);
  std::optional<std::string> text;
  if (table) {
    text = ::CopiarTablaHorariosPortapapeles(source, *selection);
  } else {
    text = ::CopiarHorariosPortapapeles(source, *selection);
  }
  // Only a text made replaces what the clipboard holds.
  if (text) QGuiApplication::clipboard()->setText(platform::ToQString(*text));
}

void TMarcoSoluc::CopiarHorariosPortapapeles() { CopyTimetables(false); }

void TMarcoSoluc::CopiarTablaHorariosPortapapeles() { CopyTimetables(true); }
