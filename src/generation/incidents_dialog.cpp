/*
 * Lists the last run's incidents table in a read-only, word-wrapped, one-column table with print
 * and close buttons. Run reads the table once to decide whether to show anything. It then makes
 * the dialog, which reads the table again through LoadIncidents to fill the rows. Printing and
 * whether it is offered both go through the generation hooks in use.
 */
#include "generation/incidents_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <string>
#include <vector>

#include "engine/model/message_lookup.h"
#include "generation/run_generation.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "storage/data_module.h"

namespace {

// The column header's key and default text, turned into the header text by MessageText in the
// constructor.
const MessageKey SColAdvertencias("SColAdvertencias", "Advertencias");

// The rows of Inciden.dbf in NASIG order; false when the table cannot be read.
bool ReadIncidents(std::vector<std::string>& texts) {
  texts.clear();
  dbase::Table table("wwTableIncidencias");
  try {
    // When the alias gives no folder, the table is read from the program's start folder.
    const std::string folder = dbase::AliasFolder(DatabaseRozedu);
    table.SetDatabaseName(folder.empty() ? platform::StartFolder() : folder);
    table.SetTableName("Inciden.dbf");
    // The NASIG index sets the row order read below.
    table.SetIndexName("NASIG");
    table.Open();
    for (int row = 0; row < table.RowCount(); ++row) texts.push_back(table.RowData(row).Text("TEXTO"));
    table.Close();
    return true;
  } catch (const std::exception&) {
    // No list of incidents: nothing to show.
    return false;
  }
}

}  // namespace

TFormIncidencias::TFormIncidencias(QWidget* owner) : Form(owner, "FormIncidencias", "Incidencias en la generación") {
  LIncidencias = Named<QLabel>(this, "LIncidencias", "Durante la generación se han producido algunas incidencias");
  BImprimir = Named<QPushButton>(this, "BImprimir", "&Imprimir");
  BCerrar = Named<QPushButton>(this, "BCerrar", "&Cerrar");
  wwDBGrid1 = Named<QTableWidget>(this, "wwDBGrid1");
  wwDBGrid1->setColumnCount(1);
  wwDBGrid1->setHorizontalHeaderLabels({platform::ToQString(MessageText(SColAdvertencias))});
  wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
  wwDBGrid1->verticalHeader()->hide();
  // Wrapped texts take the height the column's width gives them.
  // once the view has taken the new width.
  connect(wwDBGrid1->horizontalHeader(), &QHeaderView::sectionResized, wwDBGrid1,
          [this] { QTimer::singleShot(0, wwDBGrid1, [this] { wwDBGrid1->resizeRowsToContents(); }); });
  // Word wrap is what lets resizeRowsToContents give a long text several lines.
  wwDBGrid1->setWordWrap(true);
  wwDBGrid1->setAlternatingRowColors(true);
  // Read-only, and a click selects the whole row.
  wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);

  auto* header = new QHBoxLayout;
  header->addWidget(LIncidencias, 1);
  header->addWidget(BImprimir);
  header->addWidget(BCerrar);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addWidget(wwDBGrid1, 1);
  resize(720, 360);

  // Decided once, at construction, from the hooks in use at that moment.
  BImprimir->setEnabled(RunGenerationHooks().CanPrintIncidents());
  connect(BImprimir, &QPushButton::clicked, this, &TFormIncidencias::BImprimirClick);
  connect(BCerrar, &QPushButton::clicked, this, &QDialog::accept);
}

bool TFormIncidencias::LoadIncidents() {
  std::vector<std::string> texts;
  const bool read = ReadIncidents(texts);
  // The row count follows the texts read, so a read that found nothing leaves the table empty.
  wwDBGrid1->setRowCount(static_cast<int>(texts.size()));
  for (int row = 0; row < static_cast<int>(texts.size()); ++row) {
    wwDBGrid1->setItem(row, 0, new QTableWidgetItem(platform::ToQString(texts[row])));
  }
  return read;
}

bool TFormIncidencias::Run(QWidget* owner) {
  std::vector<std::string> texts;
  // An unreadable or empty table shows no dialog; false tells the caller that nothing was shown.
  if (!ReadIncidents(texts) || texts.empty()) return false;
  auto window = CreateForm<TFormIncidencias>(owner);
  // Reads the table a second time; this result is not checked, since the first read succeeded.
  window->LoadIncidents();
  ShowModal(*window);
  return true;
}

QStringList TFormIncidencias::Texts() const {
  QStringList texts;
  // Each row up to rowCount was given an item by LoadIncidents.
  for (int row = 0; row < wwDBGrid1->rowCount(); ++row) texts << wwDBGrid1->item(row, 0)->text();
  return texts;
}

void TFormIncidencias::BImprimirClick() { RunGenerationHooks().PrintIncidents(this); }
