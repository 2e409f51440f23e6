// The page "Asig. de prof.": the teachers'-subject records, each with up to
// ten teachers who may teach a subject at a level and course and how many
// groups each takes, loaded from the model every time the page is shown.
#include "dataentry/data_window.h"
#include "storage/data_module.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/table_work.h"

void TMarcoDatos::BuildTeacherSubjectLookups() {
  // The teachers are chosen from their list.
  for (int k = 1; k <= 10; ++k) {
    gridAsigDeProf_->UpdateColumn("PR" + std::to_string(k), [this](DataGridColumn& column) {
      column.Lookup = profesLookup_;
    });
  }
}

void TMarcoDatos::TabAsigProfShow() {
  if (ActiveGrid == gridAsigDeProf_) {
    // The groups may have changed meanwhile.
    static_cast<void>(RunTableWork([&] { CrearNivCur(2); }));
    ActiveDataSet = &Data().TablaAsigProf;
    EntityTable = nullptr;
    return;
  }
  HideSidePanels();
  // Records made since (by the completion of the "*" lines, by the
  // departments) show here.
  static_cast<void>(RunTableWork([&] { ShowTeacherSubjects(); }));
  ActiveGrid = gridAsigDeProf_;
  ActualizarMenus();
  for (const char* command : {"MBuscar", "MSuprimirLinea", "MInsertar", "MDuplicarLinea"}) SetCommand(command, true);
}
