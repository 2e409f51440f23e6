// What the record hooks of the data module (TDataMod) use of the
// data-entry workspace, the data window: its two change flags, the quick
// filters and the active tab a new subject line takes its keys from, and its
// row stores and reloads. The data window implements it and attaches itself
// to the data module (TDataMod::SetDataEntryWorkspace) for as long as it
// exists; only then do the hooks of the data set's tables run. Texts are
// Windows-1252.
#pragma once

#include <cstdint>
#include <string>

class DataEntryWorkspace {
 public:
  virtual ~DataEntryWorkspace() = default;

  // Set to 1 by the hooks whenever a row of a data-set table is added or
  // deleted; cleared by the data check when it finds no error.
  int32_t DataChangedFlag = 0;
  // Set to 1 by every hook of a data-set table; cleared when the workspace
  // finishes a tab.
  int32_t LinesChangedFlag = 0;

  // The page of the workspace's PageControl that is shown; Other for the
  // pages the hooks do not look at.
  enum class Tab { Other, TabNomAsg, TabProfes, TabGrupos, TabAulas, TabConex };
  virtual Tab ActiveTab() const = 0;

  // The texts of the subject-lines tab's quick filters, as typed.
  struct LineFilters {
    std::string CBAsigFiltro;   // subject abbreviation
    std::string CBProfFiltro;   // teacher abbreviation
    std::string CBGrupFiltro;   // group abbreviation
    std::string CBAulaFiltro;   // room abbreviation
    std::string CBConexFiltro;  // connection number
  };
  virtual LineFilters LineFilterTexts() const = 0;

  // The label LFlex of the connections tab: "Flexible" while the connection
  // shown is flexible.
  virtual std::string LFlexText() const = 0;

  // The current row of TablaProf, TablaGrup or TablaAula into the model
  // record at that slot (ID = slot), raising the entity count to slot + 1;
  // nothing for a slot not below the capacity.
  virtual void GuardarFilaProf(int slot) = 0;
  virtual void GuardarFilaGrup(int slot) = 0;
  virtual void GuardarFilaAula(int slot) = 0;

  // Re-creates asig.dbf from the model's subject lines, TablaAsig open on it
  // and TablaAsigEstruct closed, with TDataMod::SuppressHooks held meanwhile.
  virtual void CargarAsig() = 0;
  // Refills AsigProf.DBF from the model's teachers'-subject records, with
  // TDataMod::SuppressHooks held meanwhile.
  virtual void CargarAsigProf() = 0;

  // Redraws the preferences panel for the current entity; nothing while
  // TDataMod::SuppressHooks or TDataMod::SuppressRefresh is set or the panel
  // is not shown.
  virtual void RefreshPrefPanel() = 0;
};
