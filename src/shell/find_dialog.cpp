/*
 * Builds the find-and-replace tool window and runs its three commands over the grid that
 * SearchedGrid yields. Each command starts with Prepare, which gives up when there is no grid, no
 * active table, no current field, or a search text that TakeTypedText refuses. Table walks run
 * inside RunTableWork, and a false return from it stops the command. While a walk or a typed
 * replacement runs, DialogBusy keeps the dialog disabled.
 */
#include "shell/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "widgets/data_grid.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

namespace {

// The message key, with its default text, shown when a find reaches no further matching row.
const MessageKey SFinalLista("SFinalLista", "Se ha llegado al final de la lista");

// The dialog's controls are off while it walks the table: a message shown
// meanwhile cannot start a second walk.
class DialogBusy {
 public:
  // Disabling in the constructor and enabling again in the destructor ties the state to the scope,
  // so every return path, early ones included, brings the controls back.
  explicit DialogBusy(QWidget& dialog) : dialog_(dialog) { dialog_.setEnabled(false); }
  ~DialogBusy() { dialog_.setEnabled(true); }
  // Not copyable: a copy's destructor would enable the dialog while the walk is still running.
  DialogBusy(const DialogBusy&) = delete;
  DialogBusy& operator=(const DialogBusy&) = delete;

 private:
  QWidget& dialog_;
};

}  // namespace

TFormBuscar::TFormBuscar(QWidget* owner) : Form(owner, "FormBuscar", "Buscar") {
  // A tool window above the main window, that leaves the main window
  // usable; above the main window only, so that a message it gives opens
  // in front of it.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);

  auto* buscar = Named<QLabel>(this, "LBuscar", "Buscar:");
  auto* reemplazar = Named<QLabel>(this, "LReemplazar", "Reemplazar:");
  textoBuscar_ = Named<QLineEdit>(this, "TextoBuscar");
  textoReemplazar_ = Named<QLineEdit>(this, "TextoReemplazar");
  buscar->setBuddy(textoBuscar_);
  reemplazar->setBuddy(textoReemplazar_);
  for (QLineEdit* edit : {textoBuscar_, textoReemplazar_}) {
    // Each box is at least sixteen widths of 'W' in its own font, so its width follows the font
    // size.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 16);
  }

  auto* direction = Named<QGroupBox>(this, "RBDireccion", "Dirección");
  forwards_ = Named<QRadioButton>(direction, "RBAdelante");
  backwards_ = Named<QRadioButton>(direction, "RBAtras");
  forwards_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  backwards_->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  forwards_->setChecked(true);
  auto* directions = new QHBoxLayout(direction);
  directions->setContentsMargins(6, 2, 6, 2);
  directions->addWidget(forwards_);
  directions->addWidget(backwards_);

  palabraCompleta_ = Named<QCheckBox>(this, "CBPalabraCompleta", "Palabra completa");
  mayoMin_ = Named<QCheckBox>(this, "CBMayoMin", "Mayúsculas o minúsculas");
  // Checked means IgnoreCase in Options(), so a fresh dialog searches forwards and ignores case.
  mayoMin_->setChecked(true);
  busca_ = Named<QPushButton>(this, "BBusca", "&Buscar");
  reemplazar_ = Named<QPushButton>(this, "BReemplazar", "&Reemplazar");
  reemplazaTodo_ = Named<QPushButton>(this, "BReemplazaTodo", "Reemplazar &todo");
  // As the default button, Enter in either text box runs a find.
  busca_->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(buscar, 0, 0);
  grid->addWidget(textoBuscar_, 0, 1, 1, 2);
  grid->addWidget(busca_, 0, 3);
  grid->addWidget(reemplazar, 1, 0);
  grid->addWidget(textoReemplazar_, 1, 1, 1, 2);
  grid->addWidget(reemplazar_, 1, 3);
  grid->addWidget(direction, 2, 0, 2, 2);
  grid->addWidget(palabraCompleta_, 2, 2);
  grid->addWidget(mayoMin_, 3, 2);
  grid->addWidget(reemplazaTodo_, 2, 3);
  // The fixed-size constraint holds the dialog at its layout's size hint, so the user cannot
  // resize it.
  grid->setSizeConstraint(QLayout::SetFixedSize);

  connect(busca_, &QPushButton::clicked, this, [this] { BBuscaClick(); });
  connect(reemplazar_, &QPushButton::clicked, this, [this] { BReemplazarClick(); });
  connect(reemplazaTodo_, &QPushButton::clicked, this, [this] { ReemplazaTodo0Click(); });
}

// Read on each call, so a change to the boxes between clicks counts on the next walk. Any state
// but backwards checked counts as forwards.
SearchOptions TFormBuscar::Options() const {
  return {.IgnoreCase = mayoMin_->isChecked(),
          .WholeValue = palabraCompleta_->isChecked(),
          .Forwards = !backwards_->isChecked()};
}

std::optional<TFormBuscar::Search> TFormBuscar::Prepare() {
  Search search;
  search.Grid = SearchedGrid ? SearchedGrid() : nullptr;
  if (!search.Grid || !search.Grid->Table() || !search.Grid->Table()->Active()) return std::nullopt;
  search.Field = search.Grid->CurrentField();
  // An empty current field (no column) or a search text that TakeTypedText will not take leaves
  // nothing to search.
  if (search.Field.empty() || !TakeTypedText(textoBuscar_->text(), search.Text)) return std::nullopt;
  return search;
}

bool TFormBuscar::FindNext() {
  const std::optional<Search> search = Prepare();
  if (!search) return false;
  const DialogBusy busy(*this);
  bool found = false;
  // A failed table step returns false without moving to the column. BBuscaClick then shows the
  // end-of-list message for it, as it does for any false, a failed Prepare included.
  if (!RunTableWork([&] { found = ::FindNext(*search->Grid->Table(), search->Field, search->Text, Options()); })) {
    return false;
  }
  // The row reached shows, in the column searched.
  static_cast<void>(search->Grid->SetCurrentField(search->Field));
  return found;
}

void TFormBuscar::BBuscaClick() {
  if (FindNext()) return;
  platform::UI().ShowMessage(AttentionTitle, MessageText(SFinalLista), platform::MessageIcon::None,
                             platform::MessageButtons::Ok);
}

bool TFormBuscar::ReplaceCurrent(const Search& search) {
  std::string replacement;
  if (!TakeTypedText(textoReemplazar_->text(), replacement)) return false;
  // The stored value is rewritten by ReplaceMatch under the dialog's current options, and the
  // result is typed in as text.
  const std::string value = search.Grid->Table()->GetText(search.Field);
  return search.Grid->TypeIntoCell(search.Field,
                                   platform::ToQString(ReplaceMatch(value, search.Text, replacement, Options())));
}

void TFormBuscar::BReemplazarClick() {
  const std::optional<Search> search = Prepare();
  if (!search) return;
  const dbase::Table& table = *search->Grid->Table();
  // On an empty table, or on a row whose value does not match, the click acts as Buscar and moves
  // to the next match, which the following click replaces.
  if (table.IsEmpty() || !MatchValue(table.GetText(search->Field), search->Text, Options())) {
    BBuscaClick();
    return;
  }
  // The row the user stands on takes the replacement as its whole value.
  std::string replacement;
  if (!TakeTypedText(textoReemplazar_->text(), replacement)) return;
  // Disabled while the cell is typed, so a second click cannot start another replacement
  // meanwhile.
  const DialogBusy busy(*this);
  static_cast<void>(search->Grid->TypeIntoCell(search->Field, platform::ToQString(replacement)));
}

void TFormBuscar::ReemplazaTodo0Click() {
  const std::optional<Search> search = Prepare();
  if (!search) return;
  dbase::Table& table = *search->Grid->Table();
  const DialogBusy busy(*this);
  std::vector<dbase::Table::Bookmark> rows;
  // The list is made once: a row the replacement moves in the table's
  // order is not met again.
  if (!RunTableWork([&] {
        // Settled before the list is made, as it is after the loop, so the search sees the rows as
        // stored.
        table.CheckBrowseMode();
        // Whole values only: a value that merely contains the search text
        // names something else.
        SearchOptions whole = Options();
        whole.WholeValue = true;
        rows = MatchingRows(table, search->Field, search->Text, whole);
      })) {
    return;
  }
  // Bookmarks are visited in the order MatchingRows gave them. A row that can no longer be reached
  // is skipped, while a refused replacement or a failed table step ends the run and leaves earlier
  // replacements in place.
  for (const dbase::Table::Bookmark row : rows) {
    bool there = false;
    if (!RunTableWork([&] { there = table.GotoBookmark(row); })) return;
    if (!there) continue;
    if (!ReplaceCurrent(*search)) return;
  }
  // The last row replaced is posted too: each reaches the model as the
  // cursor leaves it.
  static_cast<void>(RunTableWork([&] { table.CheckBrowseMode(); }));
}
