// The "Pr/Gr/As" page of the data window: the subject lines as a table of
// one entity kind against another, the panel above it that shows and edits
// every field of the cell's line, the axis buttons, "Otra Asig." and
// "Nueva Asig.", the drag of a line to another cell and the cell commands of
// its pop-up menu. The cells and the model edits are PgaCrossTable's; the
// table view asks only for the cells it paints.
#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cstring>

#include "dataentry/data_window.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "widgets/model_change_hub.h"
#include "shell/main_form.h"
#include "dataentry/rules/table_guards.h"
#include "storage/data_module.h"
#include "storage/field_rules.h"
#include "storage/work_tables.h"
#include "widgets/colour_values.h"
#include "widgets/data_lookup.h"
#include "widgets/field_input.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

namespace {

// The axis kinds by the Tag of their buttons (1 teachers, 2 groups, 3
// subject names).
constexpr char kKindOfTag[] = {'P', 'G', 'A'};

// The inverse of kKindOfTag: 'P' gives 1 and 'G' gives 2, and any other kind gives 3, the
// subject-name button.
int TagOfKind(char kind) { return kind == 'P' ? 1 : kind == 'G' ? 2 : 3; }

QString Qt8(const std::string& text) { return platform::ToQString(text); }

}  // namespace

// What the table view shows of the cross table: every cell asked for when
// it is painted.
class PgaTableModel : public QAbstractTableModel {
 public:
  // Holds the cross table by reference, so the table must outlive the model; the model keeps no
  // cells of its own.
  PgaTableModel(PgaCrossTable& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

  // A flat table: an index with a valid parent has no rows and no columns.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : table_.RowCount(); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : table_.ColumnCount(); }

  QVariant data(const QModelIndex& index, int role) const override {
    // The view counts from 0 and PgaCrossTable counts from 1: view cell (0, 0) is table cell (1,
    // 1).
    const int row = index.row() + 1;
    const int column = index.column() + 1;
    switch (role) {
      case Qt::DisplayRole: return platform::ToQString(table_.CellText(row, column));
      case Qt::BackgroundRole: {
        // The look is given the remembered cell, so the active cell paints in its own colours;
        // this is why a change of the remembered cell must repaint the viewport.
        const PgaCellLook look = table_.CellLook(row, column, table_.PgaRememberedCell);
        // An empty QVariant for the window colour lets the view paint its own background.
        return look.Background == PgaCellLook::WindowColour ? QVariant() : QVariant(ColourOf(look.Background));
      }
      case Qt::ForegroundRole: return ColourOf(table_.CellLook(row, column, table_.PgaRememberedCell).Text);
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // Column headings name the items of the column kind and row headings those of the row kind;
    // section 0 is item 1 of its axis.
    const char kind = orientation == Qt::Horizontal ? table_.PgaColumnKind : table_.PgaRowKind;
    return platform::ToQString(table_.AxisAbbrev(kind, section + 1));
  }

  // The axes changed: every cell and heading asked again.
  void Relaid() {
    // Nothing happens between begin and end: the reset only makes the views drop every cached
    // count, cell and heading and ask again from the table, which is already laid out.
    beginResetModel();
    endResetModel();
  }

 private:
  PgaCrossTable& table_;
};

namespace {

// The presses and releases of the mouse on the table's cells.
class PgaMouse : public QObject {
 public:
  // Hands each press and release to the two callbacks with the event's position still in viewport
  // coordinates.
  PgaMouse(QObject* parent, std::function<void(QMouseEvent*)> press, std::function<void(QMouseEvent*)> release)
      : QObject(parent), press_(std::move(press)), release_(std::move(release)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) press_(static_cast<QMouseEvent*>(event));
    if (event->type() == QEvent::MouseButtonRelease) release_(static_cast<QMouseEvent*>(event));
    // The event is never swallowed, so the view still handles the press itself and may move its
    // current cell.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(QMouseEvent*)> press_;
  std::function<void(QMouseEvent*)> release_;
};

// Escape in an editor of the cell's line: what was typed there goes.
class PgaEscape : public QObject {
 public:
  PgaEscape(QObject* parent, std::function<void()> cancel) : QObject(parent), cancel_(std::move(cancel)) {}

 protected:
  // Only a bare Escape cancels; any other key, or Escape with a modifier, goes on to the editor.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
    cancel_();
    // Escape is consumed so that neither the editor nor the window around it acts on it as well.
    return true;
  }

 private:
  std::function<void()> cancel_;
};

}  // namespace


// Builds the page in three parts, top to bottom: the panel with the axis buttons and the editors
// of the cell's line, the cross table view, and the pop-up menu of cell commands.
void TMarcoDatos::BuildCrossTableTab() {
  TDataMod& d = Data();
  QWidget* page = TabOf(DataPage::TabPGA);
  page->setToolTip(QString::fromUtf8("Cuadro de Profesores frente a grupos"));
  auto* layout = qobject_cast<QVBoxLayout*>(page->layout());

  auto* panel = Named<QFrame>(page, "PanelPGA");
  panel->setFrameShape(QFrame::StyledPanel);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(4, 2, 4, 2);
  panelLayout->setSpacing(2);

  // The axis buttons and the two line buttons.
  auto* top = new QHBoxLayout;
  // Makes a group box of three radio buttons whose group ids 1 to 3 are the Tags that kKindOfTag
  // and TagOfKind translate.
  const auto axisGroup = [&](const char* name, const char* caption, const char* (&buttons)[3], QButtonGroup*& group) {
    auto* box = Named<QGroupBox>(panel, name, caption);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 0, 4, 0);
    group = new QButtonGroup(box);
    const char* captions[] = {"Profes.", "Grupos", "Asig."};
    for (int tag = 1; tag <= 3; ++tag) {
      auto* button = Named<QRadioButton>(box, buttons[tag - 1], captions[tag - 1]);
      group->addButton(button, tag);
      row->addWidget(button);
    }
    top->addWidget(box);
  };
  const char* rowButtons[] = {"BProfFilas", "BGrupFilas", "BAsigFilas"};
  const char* columnButtons[] = {"BProfColum", "BGrupColum", "BAsigColum"};
  axisGroup("RGFilasPGA", "En Filas", rowButtons, pgaRows_);
  axisGroup("RGColumPGA", "En Columnas", columnButtons, pgaColumns_);
  // The starting axes are teachers in rows and groups in columns; TabPGAShow checks them again
  // from the table's kinds each time the page shows.
  pgaRows_->button(1)->setChecked(true);
  pgaColumns_->button(2)->setChecked(true);
  connect(pgaRows_, &QButtonGroup::idClicked, this, [this](int tag) { BFilasPGAClick(tag); });
  connect(pgaColumns_, &QButtonGroup::idClicked, this, [this](int tag) { BColumPGAClick(tag); });
  auto* other = Named<QPushButton>(panel, "BOtraAsig", "&Otra Asig.");
  other->setToolTip(QString::fromUtf8("Editar otra asignatura de la misma celda."));
  auto* fresh = Named<QPushButton>(panel, "BNuevaAsig", "&Nueva Asig.");
  fresh->setToolTip(QString::fromUtf8("Editar nueva asignatura en la misma celda."));
  connect(other, &QPushButton::clicked, this, [this] { BOtraAsigClick(); });
  connect(fresh, &QPushButton::clicked, this, [this] { BNuevaAsigClick(); });
  top->addWidget(other);
  top->addWidget(fresh);
  top->addStretch(1);
  panelLayout->addLayout(top);

  // The editors of the cell's line.
  const std::vector<std::pair<const char*, const char*>> named = {{"ABREV", "Abrev."}, {"NOMBRE", "Nombre"}};
  auto* editors = new QGridLayout;
  editors->setHorizontalSpacing(4);
  editors->setVerticalSpacing(0);
  int slot = 0;
  const auto place = [&](const char* labelName, const char* caption, QWidget* editor) {
    auto* label = Named<QLabel>(panel, labelName, caption);
    label->setBuddy(editor);
    // Seven editors share a band of two grid rows, with the label above its editor; for example,
    // slot 9 lies in band 1, its label in row 2 and its editor in row 3, column 2.
    editors->addWidget(label, (slot / 7) * 2, slot % 7);
    editors->addWidget(editor, (slot / 7) * 2 + 1, slot % 7);
    pgaEditors_.push_back(editor);
    ++slot;
  };
  // Each edit held to the rule of its line's field: keys, pastes and drops
  // as in the line grids, with their messages.
  const auto rule = [&](QLineEdit* edit, const char* field, const char* title) {
    std::string shown;
    static_cast<void>(platform::FromQString(QString::fromUtf8(title), shown));
    HoldToFieldRule(edit, field, QString::fromUtf8(title));
    pgaRules_[edit] = {field, shown};
  };
  const auto selector = [&](const char* name, dbase::Table* list, const std::string& caption, const char* field,
                            const char* title) {
    DataLookup* lookup = MakeLookup(name, list, "ABREV", named, caption);
    auto* edit = new LookupEdit(lookup, panel);
    edit->setObjectName(QString::fromLatin1(name));
    // As long as the abbreviations the lines keep: a shorter edit would cut
    // the line's own text when the panel is written back.
    edit->setMaxLength(sizeof SubjectLineRecord::ASIG - 1);
    rule(edit, field, title);
    return edit;
  };
  pgaSubject_ = selector("wwDBLookupComboDlgAsig2", &d.TablaNomAsgList, "Lista de nombres de asignaturas", "ASIG",
                         "Asignatura");
  // The subject and the activity selectors share TablaNomAsgList, so entering the subject list
  // clears any activity filter that is still set on it.
  pgaSubject_->Lookup()->OnEnter = [](DataLookup& lookup) {
    if (dbase::Table* table = lookup.LookupTable(); table && table->Active()) table->SetFiltered(false);
  };
  pgaTeacher_ = selector("wwDBLookupComboDlgProf2", &d.TablaProfList, "Lista de profesores", "PROF", "Profesor");
  pgaGroup_ = selector("wwDBLookupComboDlgGrup2", &d.TablaGrupList, "Lista de grupos", "GRUP", "Grupo");
  pgaRoom_ = selector("wwDBLookupComboDlgAulas2", &d.TablaAulaList, "Lista de aulas", "AULA0", "Aula");
  pgaActivity_ = selector("wwDBLookupComboDlgNomActiv2", &d.TablaNomAsgList, "Lista de actividades", "ACTIV",
                          "Actividad");
  // Only the subject names marked as activities, while the list is open.
  pgaActivity_->Lookup()->OnEnter = [](DataLookup& lookup) {
    dbase::Table* table = lookup.LookupTable();
    if (!table || !table->Active()) return;
    // The filter keeps the names whose ACTIV field equals 1.
    table->SetFilter(dbase::Filter::Equal("ACTIV", 1.0));
    table->SetFiltered(true);
  };
  // Closing the activity list clears its filter again, so the other users of the list see every
  // name.
  pgaActivity_->Lookup()->OnCloseUp = [](DataLookup& lookup, dbase::Table*, bool) {
    if (dbase::Table* table = lookup.LookupTable(); table && table->Active()) table->SetFiltered(false);
  };
  // As long as the line's field: the panel's edits take what the lines' grid
  // takes.
  const WorkTableDef* lines = FindWorkTable("Asig");
  const auto edit = [&](const char* name, const char* field, const char* title) {
    auto* line = Named<QLineEdit>(panel, name);
    // The edit takes the width of the line field of the same name; when no field matches, no limit
    // is set.
    for (const dbase::FieldDef& def : lines->Fields) {
      if (def.name == field) line->setMaxLength(def.width);
    }
    rule(line, field, title);
    return line;
  };
  const auto combo = [&](const char* name, QStringList items) {
    auto* box = Named<QComboBox>(panel, name);
    box->addItems(items);
    return box;
  };
  pgaStudents_ = edit("EdNAlum", "NALUM", "Nº Al.");
  pgaHours_ = edit("EdNHoras", "NHORAS", "Nº Horas");
  pgaSessions_ = edit("EdSesion", "SESI", "Sesiones");
  pgaBuilding_ = edit("EdEdificio", "EDIFICIO", "Edif.");
  // The blank item stands for an empty type; PgaPanel turns " " back into an empty string.
  pgaType_ = combo("wwDBComboTipoHora2", {" ", "G", "B"});
  pgaConnection_ = edit("EdNCon", "NCON", "N. Con.");
  pgaFlexible_ = edit("EdNConFlex", "NCONFLEX", "N ConFlex");
  // The levels a flexible connection takes, as in the lines' grid.
  QStringList levels{QStringLiteral(" ")};
  // A blank item and the levels 1 to 20.
  for (int level = 1; level <= 20; ++level) levels << QString::number(level);
  pgaLevel_ = combo("wwDBComboBoxNivelCon2", levels);
  pgaConnected_ = edit("EdSesicon", "SESICON", "Sesiones conectadas");
  // The order of the place calls sets the grid: the first seven editors fill band 0 and the last
  // seven fill band 1.
  place("LAsigPGA", "Asignatura:", pgaSubject_);
  place("LProfPGA", "Profesor:", pgaTeacher_);
  place("LGrupPGA", "Grupo:", pgaGroup_);
  place("LAulaPGA", "Aula:", pgaRoom_);
  place("LActivPGA", "Actividad", pgaActivity_);
  place("LNAlumPGA", "Nº Al.", pgaStudents_);
  place("LNHorasPGA", "Nº Horas", pgaHours_);
  place("LSesionPGA", "Sesiones", pgaSessions_);
  place("LEdificioPGA", "Edif.", pgaBuilding_);
  place("LTipoPGA", "Tipo", pgaType_);
  place("LNConPGA", "N. Con.", pgaConnection_);
  place("LNConFlexPGA", "N ConFlex", pgaFlexible_);
  place("LNivelConPGA", "Nivel Con", pgaLevel_);
  place("LSesiconPGA", "Sesiones conectadas", pgaConnected_);
  panelLayout->addLayout(editors);
  layout->addWidget(panel);
  // Escape shows the line as it is stored again.
  auto* escape = new PgaEscape(panel, [this] {
    // Filling the panel again from the remembered cell drops every edit typed since, in all
    // editors and not only the one focused.
    OvcTablePGAActiveCellChanged(Pga.PgaRememberedCell.Row, Pga.PgaRememberedCell.Column);
  });
  for (QWidget* editor : pgaEditors_) {
    // Only editors that are line edits get the filter; the type and level combo boxes do not.
    if (qobject_cast<QLineEdit*>(editor)) editor->installEventFilter(escape);
  }

  // The table.
  ovcTablePGA_ = Named<QTableView>(page, "OvcTablePGA");
  pgaModel_ = new PgaTableModel(Pga, ovcTablePGA_);
  ovcTablePGA_->setModel(pgaModel_);
  // The active cell shows by its colours (its line white on black), not by
  // a selection.
  ovcTablePGA_->setSelectionMode(QAbstractItemView::NoSelection);
  ovcTablePGA_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ovcTablePGA_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ovcTablePGA_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ovcTablePGA_->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(ovcTablePGA_, 1);
  // Moves made by the code, marked by pgaLayingOut_, are ignored here so they do not fill the
  // panel again; a move by the user becomes the remembered cell, counted from 1.
  connect(ovcTablePGA_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (pgaLayingOut_ || !current.isValid()) return;
            Pga.PgaRememberedCell = {current.row() + 1, current.column() + 1};
            OvcTablePGAActiveCellChanged(current.row() + 1, current.column() + 1);
          });
  // The filter sits on the viewport because the table's mouse events arrive there.
  ovcTablePGA_->viewport()->installEventFilter(new PgaMouse(
      ovcTablePGA_, [this](QMouseEvent* event) { OvcTablePGAMouseDown(event->position().toPoint()); },
      [this](QMouseEvent* event) { OvcTablePGAMouseUp(event->position().toPoint()); }));

  // The cell commands.
  popupMenu2_ = Named<QMenu>(ovcTablePGA_, "PopupMenu2");
  // Each menu action calls the bound member function of this window when it is triggered.
  const auto command = [&](const char* name, const char* caption, void (TMarcoDatos::*run)()) {
    QAction* action = Named<QAction>(popupMenu2_, name, caption);
    connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    popupMenu2_->addAction(action);
  };
  command("MCortar0", "Cor&tar", &TMarcoDatos::PgaCutLine);
  command("MCopiar0", "&Copiar", &TMarcoDatos::PgaCopyLine);
  command("MPegar0", "&Pegar", &TMarcoDatos::PgaPasteLine);
  command("MBorrar0", "&Borrar", &TMarcoDatos::PgaDeleteLine);
  connect(ovcTablePGA_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The states are set from the remembered cell just before the menu opens.
    PgaCommandStates();
    popupMenu2_->popup(ovcTablePGA_->viewport()->mapToGlobal(at));
  });
}

QTableView* TMarcoDatos::OvcTablePGA() const { return ovcTablePGA_; }
QMenu* TMarcoDatos::PopupMenu2() const { return popupMenu2_; }

// The page has no data grid, so ActiveGrid is cleared; each time the page shows, the radio buttons
// follow the table's kinds and the remembered cell goes back to (1, 1).
void TMarcoDatos::TabPGAShow() {
  ActiveGrid = nullptr;
  static_cast<void>(RunTableWork([&] { DataWindowCycle::TabPGAShow(); }));
  pgaRows_->button(TagOfKind(Pga.PgaRowKind))->setChecked(true);
  pgaColumns_->button(TagOfKind(Pga.PgaColumnKind))->setChecked(true);
  Pga.PgaRememberedCell = {1, 1};
  ShowPgaTable();
  // The first release on the table after the page shows only ends this.
  pgaPanelEditing_ = true;
  pgaDragging_ = false;
}

// Builds the cross table again for the current kinds, then shows it.
void TMarcoDatos::MontarTablaPGA() {
  static_cast<void>(RunTableWork([&] { DataWindowCycle::MontarTablaPGA(); }));
  ShowPgaTable();
}

// Relays the view for the current axes; pgaLayingOut_ holds off the current-cell handler until the
// remembered cell is placed, and the pending third entity is dropped because it belonged to the
// old layout.
void TMarcoDatos::ShowPgaTable() {
  platform::BusyCursor busy;
  pgaLayingOut_ = true;
  pgaEditBuffer_.clear();
  pgaModel_->Relaid();
  pgaTableLaid_ = true;
  // Every column, and the row headings, are as wide as eight letters O in the table's font.
  const int width = ovcTablePGA_->fontMetrics().horizontalAdvance(QStringLiteral("OOOOOOOO"));
  ovcTablePGA_->horizontalHeader()->setDefaultSectionSize(width);
  ovcTablePGA_->verticalHeader()->setFixedWidth(width);
  // The selectors of the two axes are the cell's; the third one's is free.
  const auto axis = [this](char kind) { return Pga.PgaRowKind == kind || Pga.PgaColumnKind == kind; };
  pgaTeacher_->setEnabled(!axis('P'));
  pgaGroup_->setEnabled(!axis('G'));
  pgaSubject_->setEnabled(!axis('A'));
  PgaCell& remembered = Pga.PgaRememberedCell;
  // A remembered cell outside the table falls back to (1, 1); when even that is outside, no
  // current index is set, but the panel below is still filled for (1, 1).
  if (!Pga.InTable(remembered.Row, remembered.Column)) remembered = {1, 1};
  if (Pga.InTable(remembered.Row, remembered.Column)) {
    ovcTablePGA_->setCurrentIndex(pgaModel_->index(remembered.Row - 1, remembered.Column - 1));
  }
  pgaLayingOut_ = false;
  // Called after pgaLayingOut_ is cleared, so its own re-sync of the current index can run.
  OvcTablePGAActiveCellChanged(remembered.Row, remembered.Column);
}

void TMarcoDatos::OvcTablePGAActiveCellChanged(int row, int column) {
  // Rejects the (-1, -1) that PgaCellAt gives for a point outside the cells.
  if (row < 1 || column < 1) return;
  // While pgaFilling_ is set, EditValoresPGAExit ignores the focus and text changes that the
  // filling causes.
  pgaFilling_ = true;
  const PgaPanelValues values = Pga.PanelValues(row, column);
  pgaSubject_->setText(Qt8(values.Subject));
  pgaTeacher_->setText(Qt8(values.Teacher));
  pgaGroup_->setText(Qt8(values.Group));
  pgaRoom_->setText(Qt8(values.Room));
  pgaActivity_->setText(Qt8(values.Activity));
  pgaStudents_->setText(Qt8(values.Students));
  pgaHours_->setText(Qt8(values.Hours));
  pgaSessions_->setText(Qt8(values.Sessions));
  pgaBuilding_->setText(Qt8(values.Building));
  // An empty type or level selects the blank item, because the combo box has no empty entry.
  pgaType_->setCurrentText(Qt8(values.Type.empty() ? " " : values.Type));
  pgaConnection_->setText(Qt8(values.Connection));
  pgaFlexible_->setText(Qt8(values.FlexibleConnection));
  pgaLevel_->setCurrentText(Qt8(values.ConnectionLevel.empty() ? " " : values.ConnectionLevel));
  pgaConnected_->setText(Qt8(values.ConnectedSessions));
  pgaFilling_ = false;
  PgaCommandStates();
  RefreshPrefPanel();
  const QModelIndex remembered =
      pgaModel_->index(Pga.PgaRememberedCell.Row - 1, Pga.PgaRememberedCell.Column - 1);
  // The view's current index is brought back to the remembered cell under pgaLayingOut_, so the
  // currentChanged handler does not run again.
  if (remembered.isValid() && ovcTablePGA_->currentIndex() != remembered) {
    pgaLayingOut_ = true;
    ovcTablePGA_->setCurrentIndex(remembered);
    pgaLayingOut_ = false;
  }
  // Repainted because the cell colours depend on the remembered cell.
  ovcTablePGA_->viewport()->update();
}

void TMarcoDatos::PgaCommandStates() {
  const PgaCell& cell = Pga.PgaRememberedCell;
  // Cut, copy and delete need a real line in the remembered cell.
  const bool line = IsRealLine(Pga.GetPgaCellLine(cell.Row, cell.Column));
  for (const char* name : {"MCortar0", "MCopiar0", "MBorrar0"}) {
    if (auto* action = popupMenu2_->findChild<QAction*>(QString::fromLatin1(name))) action->setEnabled(line);
  }
  if (auto* paste = popupMenu2_->findChild<QAction*>(QStringLiteral("MPegar0"))) {
    // Pasting in the pop-up needs a copied or cut line and a remembered cell inside the table.
    paste->setEnabled(Pga.ClipboardHoldsLine() && Pga.InTable(cell.Row, cell.Column));
  }
  // The window's own menu commands follow the same states, but its paste does not check the cell.
  for (const char* name : {"MCortar", "MCopiar", "MBorrar"}) SetCommand(name, line);
  SetCommand("MPegar", Pga.ClipboardHoldsLine());
}

// Reads the selector of the third kind, the one on neither axis; its text must pass the field text
// check and then the field's rule, or nullopt is returned after the refusal's message.
std::optional<std::string> TMarcoDatos::PgaThirdSelectorText() const {
  // Each selector was registered through rule(), so at() finds its field and title.
  const LookupEdit* third = Pga.ThirdKind() == 'P' ? pgaTeacher_ : Pga.ThirdKind() == 'G' ? pgaGroup_ : pgaSubject_;
  const auto& [field, title] = pgaRules_.at(third);
  std::string text;
  if (!TakeFieldText(third->text(), text, title) || !TakeRuledText(field, false, text, title)) return std::nullopt;
  return text;
}

std::optional<PgaPanelValues> TMarcoDatos::PgaPanel() const {
  PgaPanelValues values;
  const std::pair<const QLineEdit*, std::string*> edits[] = {
      {pgaSubject_, &values.Subject},        {pgaTeacher_, &values.Teacher},
      {pgaGroup_, &values.Group},            {pgaRoom_, &values.Room},
      {pgaActivity_, &values.Activity},      {pgaStudents_, &values.Students},
      {pgaHours_, &values.Hours},            {pgaSessions_, &values.Sessions},
      {pgaBuilding_, &values.Building},      {pgaConnection_, &values.Connection},
      {pgaFlexible_, &values.FlexibleConnection}, {pgaConnected_, &values.ConnectedSessions},
  };
  // A text no field keeps (a character the data set cannot keep, a line
  // break between two values) is refused with its message, and nothing of
  // the panel is written; what the field's rule does not take is refused
  // where the line is written.
  for (const auto& [edit, value] : edits) {
    // A refusal is reported under the title the panel gives the edit.
    if (!TakeFieldText(edit->text(), *value, pgaRules_.at(edit).second)) return std::nullopt;
  }
  if (!TakeTypedText(pgaType_->currentText(), values.Type) ||
      !TakeTypedText(pgaLevel_->currentText(), values.ConnectionLevel)) {
    return std::nullopt;
  }
  // The blank combo item is stored as an empty value.
  if (values.ConnectionLevel == " ") values.ConnectionLevel.clear();
  if (values.Type == " ") values.Type.clear();
  return values;
}

// Marks panel editing, so that the next press on the table starts no drag and the release after it
// only clears the mark.
void TMarcoDatos::EditValoresPGAEnter() { pgaPanelEditing_ = true; }

void TMarcoDatos::EditValoresPGAExit(QWidget* editor) {
  // Nothing is written while the panel is being filled, during a write already under way, or
  // before the table was first laid out.
  if (pgaFilling_ || pgaWriting_ || !pgaTableLaid_) return;
  const dataentry::FlagHeld writing(pgaWriting_);
  const PgaCell cell = Pga.PgaRememberedCell;
  // The room selector is not among these: its text is written only with the rest of the panel.
  const bool selector =
      editor == pgaSubject_ || editor == pgaTeacher_ || editor == pgaGroup_ || editor == pgaActivity_;
  if (selector) {
    // The third entity: what a new line of an empty cell takes, or the
    // line's own.
    const std::optional<std::string> typed = PgaThirdSelectorText();
    if (!typed) return;
    const std::string& third = *typed;
    // A cell with a line gets the third entity at once; for an empty cell the text waits in
    // pgaEditBuffer_ until OvcTablePGADoneEdit makes a new line with it.
    if (IsRealLine(Pga.GetPgaCellLine(cell.Row, cell.Column))) {
      const int32_t line = Pga.GetPgaCellLine(cell.Row, cell.Column);
      const SubjectLineRecord before = Model().SubjectLines[static_cast<std::size_t>(line)];
      Pga.SetThirdEntity(cell.Row, cell.Column, third);
      // The record is compared byte for byte, so only an actual change marks the lines as edited.
      if (std::memcmp(&before, &Model().SubjectLines[static_cast<std::size_t>(line)], sizeof before) != 0) {
        PgaLinesEdited();
      }
    } else {
      pgaEditBuffer_ = third;
    }
  }
  OvcTablePGADoneEdit(cell.Row, cell.Column);
}

// Writes the panel into the cell's line; an empty cell first needs a third entity in
// pgaEditBuffer_, from which a new line is made, and with no buffer nothing happens.
void TMarcoDatos::OvcTablePGADoneEdit(int row, int column) {
  if (row < 1 || column < 1 || !Pga.InTable(row, column)) return;
  int32_t line = Pga.GetPgaCellLine(row, column);
  if (!IsRealLine(line)) {
    if (pgaEditBuffer_.empty()) return;
    // The buffer is cleared whether or not a line could be made.
    line = Pga.NewLine(row, column, pgaEditBuffer_);
    pgaEditBuffer_.clear();
    // No free slot: nothing is made, nothing written.
    if (!IsRealLine(line)) return;
    // The new line counts as an edit even if the panel write below is refused.
    PgaLinesEdited();
  }
  const std::optional<PgaPanelValues> values = PgaPanel();
  if (!values) {
    OvcTablePGAActiveCellChanged(row, column);
    return;
  }
  const SubjectLineRecord before = Model().SubjectLines[static_cast<std::size_t>(line)];
  // The rule judges each value where it is written, named as the panel
  // labels it.
  const auto title = [this](std::string_view field) {
    for (const auto& [edit, rule] : pgaRules_) {
      if (rule.first == field) return rule.second;
    }
    return FieldLabel(field);
  };
  if (!Pga.WritePanel(row, column, *values, title)) {
    // The panel shows again what the line holds.
    OvcTablePGAActiveCellChanged(row, column);
    return;
  }
  if (std::memcmp(&before, &Model().SubjectLines[static_cast<std::size_t>(line)], sizeof before) != 0) {
    PgaLinesEdited();
  }
  PgaCommandStates();
  ovcTablePGA_->viewport()->update();
}

void TMarcoDatos::OtraLineaPGA(int row, int column) {
  Pga.OtraLineaPGA(row, column);
  // The panel shows the cell's other line chosen by the table.
  OvcTablePGAActiveCellChanged(row, column);
}

void TMarcoDatos::BOtraAsigClick() { OtraLineaPGA(Pga.PgaRememberedCell.Row, Pga.PgaRememberedCell.Column); }

void TMarcoDatos::BNuevaAsigClick() {
  const PgaCell cell = Pga.PgaRememberedCell;
  // A new line is added only to a cell that already holds one.
  if (!IsRealLine(Pga.GetPgaCellLine(cell.Row, cell.Column))) return;
  Pga.NuevaAsig(cell.Row, cell.Column);
  OvcTablePGAActiveCellChanged(cell.Row, cell.Column);
}

void TMarcoDatos::BFilasPGAClick(int tag) {
  // Tags outside 1 to 3 are ignored, and ChooseRowKind may refuse the kind; in every case the
  // table is rebuilt.
  if (tag >= 1 && tag <= 3) static_cast<void>(Pga.ChooseRowKind(kKindOfTag[tag - 1]));
  // A refused choice snaps back to the kind that stays.
  pgaRows_->button(TagOfKind(Pga.PgaRowKind))->setChecked(true);
  MontarTablaPGA();
}

void TMarcoDatos::BColumPGAClick(int tag) {
  if (tag >= 1 && tag <= 3) static_cast<void>(Pga.ChooseColumnKind(kKindOfTag[tag - 1]));
  // As for rows: the checked button follows the column kind that stays.
  pgaColumns_->button(TagOfKind(Pga.PgaColumnKind))->setChecked(true);
  MontarTablaPGA();
}

// Maps a viewport point to a table cell counted from 1, or (-1, -1) when no cell lies under it.
PgaCell TMarcoDatos::PgaCellAt(QPoint at) const {
  const QModelIndex index = ovcTablePGA_->indexAt(at);
  return index.isValid() ? PgaCell{index.row() + 1, index.column() + 1} : PgaCell{-1, -1};
}

void TMarcoDatos::OvcTablePGAMouseDown(QPoint at) {
  // A press that follows panel editing starts nothing; the release clears the mark.
  if (pgaPanelEditing_) return;
  const PgaCell cell = PgaCellAt(at);
  if (cell.Row < 0 || cell.Column < 0) return;
  pgaDragStart_ = cell;
  Pga.PgaRememberedCell = cell;
  pgaDragging_ = false;
  // A cell the table shows only in part starts no drag: the view would
  // scroll under the mouse.
  const QRect rect = ovcTablePGA_->visualRect(pgaModel_->index(cell.Row - 1, cell.Column - 1));
  if (!ovcTablePGA_->viewport()->rect().contains(rect)) return;
  if (IsRealLine(Pga.GetPgaCellLine(cell.Row, cell.Column))) {
    // A drag starts only from a real line in a cell that is fully visible; the drag cursor shows
    // it.
    pgaDragging_ = true;
    ovcTablePGA_->viewport()->setCursor(Qt::DragMoveCursor);
  }
}

void TMarcoDatos::OvcTablePGAMouseUp(QPoint at) {
  // The flag is set on every release, including one after panel editing or without a drag.
  DataChangedFlag = 1;
  if (pgaPanelEditing_) {
    pgaPanelEditing_ = false;
    return;
  }
  if (!pgaDragging_) return;
  pgaDragging_ = false;
  ovcTablePGA_->viewport()->unsetCursor();
  const PgaCell target = PgaCellAt(at);
  // A release outside the cells ends the drag and moves nothing; the remembered cell stays where
  // the press put it.
  if (target.Row < 1 || target.Column < 1) return;
  Pga.PgaRememberedCell = target;
  // Releasing on the start cell only makes it the remembered cell.
  if (target == pgaDragStart_) return;
  // When the table refuses the move, nothing is marked as edited.
  if (!Pga.MoveLine(pgaDragStart_, target)) return;
  // Any pending third entity belonged to the cell before the move.
  pgaEditBuffer_.clear();
  PgaLinesEdited();
  // The view's own press may have moved its current cell; the drop's cell
  // is the one shown.
  OvcTablePGAActiveCellChanged(target.Row, target.Column);
}

// --- The cell commands -----------------------------------------------------------------

void TMarcoDatos::PgaCellCommand(bool (PgaCrossTable::*command)(int, int)) {
  // Runs a table command on the remembered cell; only a command that returns true marks the lines
  // as edited and tells the timetable views, and the panel is filled again in either case.
  const PgaCell cell = Pga.PgaRememberedCell;
  if ((Pga.*command)(cell.Row, cell.Column)) {
    PgaLinesEdited();
    // A line cut or deleted takes its sessions out of the timetable shown.
    ChangeHub().NotifyTimetableChanged();
  }
  OvcTablePGAActiveCellChanged(cell.Row, cell.Column);
}

void TMarcoDatos::PgaCutLine() { PgaCellCommand(&PgaCrossTable::CutLine); }
void TMarcoDatos::PgaPasteLine() { PgaCellCommand(&PgaCrossTable::PasteLine); }
void TMarcoDatos::PgaDeleteLine() { PgaCellCommand(&PgaCrossTable::DeleteLine); }

void TMarcoDatos::PgaCopyLine() {
  const PgaCell cell = Pga.PgaRememberedCell;
  // Copying edits no line, so only the command states are refreshed, which turns paste on.
  static_cast<void>(Pga.CopyLine(cell.Row, cell.Column));
  PgaCommandStates();
}

std::optional<CrossTableView> TMarcoDatos::CrossTable() {
  // Until the table is first laid out there is no cross table to offer.
  if (!pgaTableLaid_) return std::nullopt;
  // The cell lookup captures this window and reads the table when it is called, so it sees later
  // edits and returns no copy of the cells.
  return CrossTableView{Pga.PgaRowKind, Pga.PgaColumnKind, Pga.AxisOf(Pga.PgaRowKind), Pga.AxisOf(Pga.PgaColumnKind),
                        [this](int row, int column) { return Pga.GetPgaCellLine(row, column); }};
}
