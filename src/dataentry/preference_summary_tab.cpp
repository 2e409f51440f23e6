// The page "Resumen de pref.": over the subject lines, groups, teachers or
// rooms whose abbreviations match four patterns, how many allow and how
// many forbid each half hour of the week. Its counts are the rules'
// (SummariseAvailability).
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dataentry/data_window.h"
#include "platform/qt/qt_text.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "storage/settings_file.h"
#include "widgets/data_lookup.h"
#include "widgets/font_faces.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

namespace {

// The title rows of the summary: the days, the halves, ".p/xz".
constexpr int kTitleRows = 3;

}  // namespace

// Builds the page once. Four exclusive checkable buttons send their ids 1 to 4 to BResPrefClick.
// Four lookup edits are stored in summaryPatterns_. The read-only grid is stored in sgResPref_.
// TabResPrefShow, BResPrefClick and PreferenceSummary dereference these pointers, so this must run
// before any of them.
void TMarcoDatos::BuildPreferenceSummaryTab() {
  TDataMod& d = Data();
  QWidget* page = TabOf(DataPage::TabResPref);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Named<QLabel>(page, "LPreferde", "Preferencias de:"));
  auto* group = new QButtonGroup(page);
  group->setExclusive(true);
  struct Button {
    const char* name;
    const char* caption;
    int tag;
  };
  // The tags give the kind of summary, and BResPrefClick maps them to the kinds in this order.
  for (const Button& b : {Button{"BPrefAsig", "Asignaturas", 1}, Button{"BPrefGrup", "Grupos", 2},
                          Button{"BPrefProf", "Profesores", 3}, Button{"BPrefAula", "Aulas", 4}}) {
    auto* button = Named<QPushButton>(page, b.name, b.caption);
    button->setCheckable(true);
    group->addButton(button, b.tag);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  connect(group, &QButtonGroup::idClicked, this, [this](int tag) { BResPrefClick(tag); });

  auto* patterns = new QHBoxLayout;
  struct Pattern {
    const char* label;
    const char* caption;
    const char* name;
    dbase::Table* list;
  };
  // One entry per pattern slot, in the order BResPrefClick passes the patterns on: subject name,
  // group, teacher, room.
  const Pattern boxes[] = {{"LPrefAsig", "Asig:", "wwDBLookupComboDlgNomAsg1", &d.TablaNomAsgList},
                           {"LPrefGrup", "Grupo:", "wwDBLookupComboDlgGrupos1", &d.TablaGrupList},
                           {"LPrefProf", "Profesor:", "wwDBLookupComboDlgProfes1", &d.TablaProfList},
                           {"LPrefAula", "Aula:", "wwDBLookupComboDlgAulas1", &d.TablaAulaList}};
  for (std::size_t i = 0; i < summaryPatterns_.size(); ++i) {
    const Pattern& box = boxes[i];
    auto* label = Named<QLabel>(page, box.label, box.caption);
    // Each lookup is keyed on ABREV over its list table and shows the abbreviation and name
    // columns.
    DataLookup* lookup = MakeLookup(box.name, box.list, "ABREV", {{"ABREV", "Abrev."}, {"NOMBRE", "Nombre"}}, {});
    auto* edit = new LookupEdit(lookup, page);
    edit->setObjectName(QString::fromLatin1(box.name));
    edit->setMaxLength(10);
    label->setBuddy(edit);
    patterns->addWidget(label);
    patterns->addWidget(edit, 1);
    // The slot's index is the argument position of its pattern in SummariseAvailability.
    summaryPatterns_[i] = edit;
  }

  sgResPref_ = Named<QTableWidget>(page, "SGResPref");
  // The headers stay hidden because the summary supplies its own title rows and first column as
  // ordinary cells.
  sgResPref_->horizontalHeader()->hide();
  sgResPref_->verticalHeader()->hide();
  sgResPref_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addLayout(buttons);
  layout->addLayout(patterns);
  layout->addWidget(sgResPref_, 1);
}

// Clears the active data set and grid so the main form's actions see no table. It opens the four
// list tables inside RunTableWork so the lookups have rows. It then resets every pattern to "*",
// so patterns typed before are not kept between visits.
void TMarcoDatos::TabResPrefShow() {
  ActiveDataSet = nullptr;
  ActiveGrid = nullptr;
  if (MainForm) MainForm->UpdateActions();
  HideSidePanels();
  TDataMod& d = Data();
  static_cast<void>(RunTableWork([&] {
    for (dbase::Table* list : {&d.TablaNomAsgList, &d.TablaProfList, &d.TablaGrupList, &d.TablaAulaList}) {
      if (!list->Active()) list->Open();
    }
  }));
  for (LookupEdit* edit : summaryPatterns_) edit->setText(QStringLiteral("*"));
}

void TMarcoDatos::BResPrefClick(int tag) {
  // Ids outside 1 to 4 leave the grid as it was.
  if (tag < 1 || tag > 4) return;
  std::array<std::string, 4> patterns;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    std::string typed;
    // If any typed text is refused, the method returns before SummariseAvailability runs, so the
    // grid keeps its previous summary.
    if (!TakeTypedText(summaryPatterns_[i]->text(), typed)) return;
    patterns[i] = SummaryPattern(typed);
  }
  // Tag 1 lines, 2 groups, 3 teachers, 4 rooms: the kinds in that order.
  const ::PreferenceSummary summary =
      SummariseAvailability(static_cast<AvailabilityKind>(tag - 1), patterns[0], patterns[1], patterns[2], patterns[3]);

  QTableWidget* grid = sgResPref_;
  // The font is set before the width is measured, so the column width matches the text drawn.
  const QFont font = FontOfRecord(Settings().MainFont);
  grid->setFont(font);
  grid->clear();
  grid->setColumnCount(summary.Columns);
  grid->setRowCount(summary.Rows);
  // Every column gets the width of the same sample text in that font, so all columns are equally
  // wide.
  const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("O0000000"));
  const QBrush fixed(QColor(0xE8, 0xE8, 0xE8));
  for (int c = 0; c < summary.Columns; ++c) {
    grid->setColumnHidden(c, summary.Hidden[static_cast<std::size_t>(c)]);
    grid->setColumnWidth(c, width);
    for (int r = 0; r < summary.Rows; ++r) {
      auto* item = new QTableWidgetItem(platform::ToQString(summary.At(c, r)));
      // The title rows and the first column are grey. For example, cells (row 0, column 5) and
      // (row 4, column 0) are grey, while (row 4, column 5) keeps the default background.
      if (r < kTitleRows || c == 0) item->setBackground(fixed);
      grid->setItem(r, c, item);
    }
  }
}

// Reads the grid back as rows of text. A hidden column reports width 0, and a cell with no item
// gives an empty string. A value is returned even when the grid is empty.
std::optional<StringGridView> TMarcoDatos::PreferenceSummary() {
  const QTableWidget* grid = sgResPref_;
  StringGridView view;
  for (int c = 0; c < grid->columnCount(); ++c) view.ColumnWidths.push_back(grid->isColumnHidden(c) ? 0 : grid->columnWidth(c));
  for (int r = 0; r < grid->rowCount(); ++r) {
    std::vector<std::string>& cells = view.Rows.emplace_back();
    for (int c = 0; c < grid->columnCount(); ++c) {
      const QTableWidgetItem* item = grid->item(r, c);
      // The summary's texts came from Windows-1252 and go back whole.
      static_cast<void>(platform::FromQString(item ? item->text() : QString(), cells.emplace_back()));
    }
  }
  return view;
}
