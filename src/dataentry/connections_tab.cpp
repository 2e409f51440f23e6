// The page "Conex.": the connection numbers in use, one at a time, and the
// subject lines of the connection shown, which are taught at once.
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "dataentry/connection_panel_form.h"
#include "dataentry/data_window.h"
#include "engine/preparation/flexible_arrangement.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "storage/data_module.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"
#include "widgets/data_lookup.h"
#include "widgets/table_work.h"

namespace {

// Each key pairs a message name with its default text for MessageText; SConexiones captions the
// connection search dialog and SFlexible is the text LFlex shows for a flexible connection.
const MessageKey SConexiones("SConexiones", "Conexiones");
const MessageKey SFlexible("SFlexible", "Flexible");

}  // namespace

// Builds the row above the connections grid: a navigator over TablaConex tied to gridConex_, the
// bold ABREV of the current connection and the LFlex label, then the search dialog that the
// navigator's search button opens.
void TMarcoDatos::BuildConnectionPanel() {
  TDataMod& d = Data();
  QWidget* page = TabOf(DataPage::TabConex);
  auto* panel = Named<QWidget>(page, "PanelConex");
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(6, 4, 6, 4);
  row->setSpacing(8);
  auto* number = Named<QLabel>(panel, "LNConexion", "Nº de Conexión:");
  auto* shown = Named<DataLabel>(panel, "DBTextConex");
  QFont bold = shown->font();
  bold.setBold(true);
  shown->setFont(bold);
  shown->Bind(&d.TablaConex, "ABREV");
  lFlex_ = Named<QLabel>(panel, "LFlex", "Flex");
  using B = DataNavigator::Button;
  conexNavigator_ = new DataNavigator(QStringLiteral("wwDBNavigatorConex"), panel,
                                      {B::First, B::PriorPage, B::Prior, B::Next, B::NextPage, B::Last, B::SearchDialog});
  conexNavigator_->SetButtonName(B::SearchDialog, QStringLiteral("wwNavButton42"));
  conexNavigator_->ButtonOf(B::SearchDialog)->setToolTip(QString::fromUtf8("Buscar conexión"));
  conexNavigator_->SetTable(&d.TablaConex);
  conexNavigator_->SetGrid(gridConex_);
  // Only the search button gets extra work here: it opens searchConex_ over TablaConex by ABREV.
  conexNavigator_->OnClick = [this](B button) {
    if (button == B::SearchDialog) SearchConnection();
  };
  row->addWidget(conexNavigator_, 0);
  row->addWidget(number, 0);
  row->addWidget(shown, 0);
  row->addWidget(lFlex_, 0);
  row->addStretch(1);
  // The panel stays on top, also while the page has no lines to show.
  panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The page's layout is taken to be a vertical one; the panel goes in at index 0 above the grid,
  // and the grid keeps the stretch so it takes the height that is left.
  auto* layout = static_cast<QVBoxLayout*>(page->layout());
  layout->insertWidget(0, panel, 0);
  layout->setStretchFactor(gridConex_, 1);
  layout->addStretch(0);

  searchConex_ = new DataLookup(this);
  searchConex_->setObjectName(QStringLiteral("wwSearchDialogConex"));
  searchConex_->SetCaption(platform::ToQString(MessageText(SConexiones)));
  searchConex_->SetLookupTable(&d.TablaConex);
  searchConex_->SetLookupField("ABREV");
}

// When the connections grid is already the active one, only the edited data set and the entity
// table are set again; the panels, the counters and the lines are not rebuilt.
void TMarcoDatos::TabConexShow() {
  if (ActiveGrid == gridConex_) {
    ActiveDataSet = &Data().TablaAsigEstruct;
    EntityTable = &Data().TablaConex;
    return;
  }
  ActualizarMenus();
  // The other side panels give way, and the arrangements start again from
  // the first.
  HideSidePanels(FormDistriConex());
  FlexibleArrangementCounters.fill(0);
  HideUnusedLineColumns();
  bool connections = false;
  // If the lambda does not set it, connections stays false and the grid below is disabled.
  static_cast<void>(RunTableWork([&] { connections = ShowConnectionLines(); }));
  // Without connections the page has no lines to show.
  gridConex_->setEnabled(connections);
  ActiveGrid = gridConex_;
  // The current field is set only on an enabled grid that has lines.
  if (connections) gridConex_->SetCurrentField("EDIFICIO");
  ShowConnectionKind();
}

void TMarcoDatos::ShowConnectionKind() {
  // An empty text for a connection that is not flexible, so LFlexText returns an empty string for
  // it.
  lFlex_->setText(ShownConnectionFlexible() ? platform::ToQString(MessageText(SFlexible)) : QString());
}

void TMarcoDatos::SearchConnection() {
  const std::optional<std::string> chosen = searchConex_->Choose(this, {});
  // After the dialog the active grid's current field goes back to EDIFICIO, the field TabConexShow
  // starts on.
  if (ActiveGrid) ActiveGrid->SetCurrentField("EDIFICIO");
  static_cast<void>(chosen);
}

// The label's text as a std::string; when the conversion fails the result is empty, the same as
// for a connection that is not flexible.
std::string TMarcoDatos::LFlexText() const {
  std::string text;
  return platform::FromQString(lFlex_->text(), text) ? text : std::string();
}
