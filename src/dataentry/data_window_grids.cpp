// What the grids of the data window's pages share: the title of the sort
// column, a click on a title, rows selected with the mouse and the commands
// that act on them, the colours of the cells, and the find dialog over the
// current column.
#include <QColor>

#include "dataentry/data_window.h"
#include "dataentry/rules/entity_pages.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "platform/code_page.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "widgets/colour_values.h"
#include "widgets/data_grid.h"
#include "widgets/table_work.h"

namespace {

const MessageKey SBuscar("SBuscar", "Buscar");
const MessageKey SPegarLineas("SPegarLineas",
                              "Ctrl+V pega las l\xEDneas copiadas en el programa; un texto se pega en una celda");

// The commands that act on the selected rows of any grid; the sending to a
// department acts on those of the line grids only.
constexpr const char* kSelectionCommands[] = {"MCortar", "MCopiar", "MBorrar"};

// A connection number of a line's NCON or NCONFLEX cell: 1 to 999, else 0.
int ConnectionNumber(const std::string& text) {
  double number = 0;
  if (text.empty() || !dbase::ParseNumber(text, number) || number != static_cast<int>(number)) return 0;
  return number >= 1 && number <= 999 ? static_cast<int>(number) : 0;
}

}  // namespace

void TMarcoDatos::ConnectGridHandlers() {
  const std::vector<DataGrid*> grids = {gridNomAsg_, gridAsigProf_, gridAsigGrup_, gridAsigAula_,
                                        gridAsigDepart_, gridAsig_, gridAsigDeProf_, gridConex_};
  for (DataGrid* grid : grids) {
    grid->OnCalcTitleAttributes = [this](const std::string& field, QColor& color) {
      DBGridCalcTitleAttributes(field, color);
    };
    grid->OnTitleButtonClick = [this](const std::string& field) { DBGridTitleButtonClick(field); };
    grid->OnCellChanged = [this, grid] { DBGridCellChanged(*grid); };
    // With rows copied in the program the paste command takes the key; a
    // text copied elsewhere is pasted into a cell.
    grid->OnPasteKey = [] {
      platform::UI().ShowMessage(AttentionTitle, MessageText(SPegarLineas), platform::MessageIcon::Information,
                                 platform::MessageButtons::Ok);
    };
    // The subject names select no rows with the mouse.
    if (grid == gridNomAsg_) continue;
    grid->SetMultiSelect(true);
    grid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint&) {
      DBGridMouseDown(button, modifiers);
    };
    grid->OnKeyUp = [this](int, Qt::KeyboardModifiers) { DBGridKeyUp(); };
    grid->OnCalcCellColors = [this](const std::string& field, const dbase::RecordView& row, bool highlight,
                                    bool focused, QColor& background, QColor& text) {
      DBGridCalcCellColors(field, row, highlight, focused, background, text);
    };
  }
}

// --- Orders --------------------------------------------------------------------------

void TMarcoDatos::DBGridCalcTitleAttributes(const std::string& field, QColor& color) const {
  const TDataMod& d = Data();
  const bool lines = ActiveDataSet == &d.TablaAsig || ActiveDataSet == &d.TablaAsigEstruct;
  color = SortColumnTitle(field, ShownSortField(), lines) ? QColor(255, 0, 0) : QColor(Qt::black);
}

void TMarcoDatos::DBGridTitleButtonClick(const std::string& field) {
  TDataMod& d = Data();
  if (!ActiveDataSet || platform::EqualsNoCaseCp1252(field, "N")) return;
  const bool lines = ActiveDataSet == &d.TablaAsig || ActiveDataSet == &d.TablaAsigEstruct;
  // A cell being typed into is left first.
  if (lines && ActiveGrid) static_cast<void>(ActiveGrid->SetCurrentField("EDIFICIO"));
  const bool subjectLines = ActiveDataSet == &d.TablaAsig;
  std::string ordered;
  static_cast<void>(RunTableWork([&] { ordered = OrderByTitle(field); }));
  if (ordered.empty()) return;
  if (lines) SortTitles(Page());
  // The filter dialog does not work over a quick filter.
  if (subjectLines && QuickFilterOn()) SetCommand("MFiltro", false);
}

// --- The selection -------------------------------------------------------------------

void TMarcoDatos::DBGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (!ActiveGrid) return;
  bool rows = false;
  // The line views of the entity and connection pages select nothing.
  if (ActiveDataSet != &Data().TablaAsigEstruct) {
    if (button == Qt::LeftButton) {
      if (modifiers & Qt::ControlModifier) {
        ActiveGrid->ToggleCurrentRowSelected();
      } else if (modifiers & Qt::ShiftModifier) {
        ActiveGrid->SelectRangeByNumber("N");
      } else {
        ActiveGrid->UnselectAll();
      }
    }
    rows = !ActiveGrid->SelectedList().empty();
    HideUnusedLineColumns();
  }
  SelectionCommands(rows);
}

void TMarcoDatos::DBGridKeyUp() {
  if (ActiveGrid) SelectionCommands(!ActiveGrid->SelectedList().empty());
}

void TMarcoDatos::SelectionCommands(bool rowsSelected) {
  if (!MainForm) return;
  // The tool buttons of cut and copy carry the same commands.
  for (const char* command : kSelectionCommands) MainForm->SetCommandAvailable(command, rowsSelected);
  UpdateSendCommand();
}

// --- Cell colours -----------------------------------------------------------------------

void TMarcoDatos::DBGridCalcCellColors(const std::string& field, const dbase::RecordView& row, bool highlight,
                                       bool focused, QColor& background, QColor& text) const {
  if (!ActiveGrid) return;
  const auto is = [&](const char* name) { return platform::EqualsNoCaseCp1252(field, name); };
  if (highlight && !focused) {
    // A selected row, but the number, and nothing else.
    if (!is("N")) {
      background = QColor(0, 0, 255);
      text = Qt::white;
    }
    return;
  }
  TimetableModel& model = Model();
  if (is("ASIG")) {
    const int32_t name = FindSubjectNameByAbbrev(row.Text(field), -1);
    if (name >= 0 && name < SubjectNameCapacity) {
      const SubjectNameRecord& record = model.SubjectNames[static_cast<std::size_t>(name)];
      background = ColourOf(record.COLORFONDO);
      text = ColourOf(record.COLORFUENT);
    }
  } else if (is("NCON") || is("NCONFLEX")) {
    const int number = ConnectionNumber(row.Text(field));
    if (const ConnectionRecord* connection = number != 0 ? model.GetConnection(number) : nullptr) {
      background = ColourOf(connection->COLORFONDO);
      text = ColourOf(connection->COLORFUENT);
    }
  }
}

// --- Find ----------------------------------------------------------------------------------

void TMarcoDatos::MBuscarClick() {
  if (!formBuscar_) {
    QWidget* owner = MainForm ? static_cast<QWidget*>(MainForm) : this;
    formBuscar_ = CreateForm<TFormBuscar>(owner).release();
    formBuscar_->SearchedGrid = [this] { return ActiveGrid; };
  }
  formBuscar_->show();
  formBuscar_->raise();
  formBuscar_->activateWindow();
  UpdateSearchCaption();
}

void TMarcoDatos::DBGridCellChanged(const DataGrid& grid) {
  UpdateSearchCaption();
  if (&grid == gridAsigDepart_) DBGridAsigDepartCellChanged();
  const TDataMod& d = Data();
  const bool lineView = &grid == gridAsigProf_ || &grid == gridAsigGrup_ || &grid == gridAsigAula_ || &grid == gridConex_;
  // A line view refiltered for another row moves under the row's own
  // refresh, which loads the editor once.
  if (&grid == gridAsig_ ||
      (lineView && !StoringRow() && d.SuppressHooks == 0 && ActiveDataSet == &d.TablaAsigEstruct)) {
    RefreshPrefPanel();
  }
  // The cell rules of the lines: the subject placeholder, the default
  // sessions (the department grid's are its own, above).
  static_cast<void>(RunTableWork([&] {
    if (&grid == gridAsig_ || lineView) {
      LineCellChanged(lineView);
    } else if (&grid == gridAsigDeProf_) {
      TeacherSubjectCellChanged();
    }
  }));
}

void TMarcoDatos::UpdateSearchCaption() {
  if (!formBuscar_ || !formBuscar_->isVisible() || !ActiveGrid) return;
  // A two-line title reads as one.
  const QString column = ActiveGrid->ColumnTitle(ActiveGrid->CurrentField()).replace(QLatin1Char('~'), QLatin1Char(' '));
  formBuscar_->setWindowTitle(platform::ToQString(MessageText(SBuscar)) + QLatin1Char(' ') + column);
}
