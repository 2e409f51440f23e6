/*
 * Dialog that edits one cell layout of a view through a CellLayoutEditor made for that view and
 * layout. The constructor copies the editor's values into the band view, spin boxes and check
 * boxes. Element placement and fonts go through ElementBandControls, and the two reset buttons go
 * through editor Defaults. BOKClick writes every widget back to the editor before calling
 * editor.Ok(). Cancel only rejects, so Ok is never called. InstallCellLayoutCommand registers a
 * launcher that opens the dialog from a solution window for its current layout and grid mode.
 */
#include "reports/cell_layout_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"
#include "reports/element_band_view.h"
#include "shell/hosted_windows.h"
#include "solution/rules/grid_modes.h"
#include "solution/solution_window.h"
#include "widgets/font_faces.h"

using report::CellLayoutEditor;

namespace {

// The band is one line of a cell, drawn blue; elements snap to 8 pixels.
const QColor kBandColour(96, 144, 232);
constexpr int kGrid = 8;

// The range is set before the value because QSpinBox clamps setValue to its current range. With
// the default 0 to 99 range, a value above 99 would otherwise be cut.
QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value) {
  auto* spin = Named<QSpinBox>(parent, name);
  spin->setRange(low, high);
  spin->setValue(value);
  return spin;
}

}  // namespace

TFormConfCelda::TFormConfCelda(QWidget* owner, int view, CellLayoutEntry* layout)
    : Form(owner, "FormConfCelda", "Configuración de celda de") {
  // Built first, since every widget below is filled from it.
  editor_ = std::make_unique<CellLayoutEditor>(view, report::EditedLayoutIndex(view, layout), measurer_);
  CellLayoutEditor& editor = *editor_;

  bandView_ = new ElementBandView(this, editor.Band, kGrid, true, kBandColour);
  bandView_->setMinimumSize(420, 180);

  auto* buttonBox = Named<QFrame>(this, "fcButtonGroup1");
  auto* buttonGrid = new QGridLayout(buttonBox);
  buttonGrid->setSpacing(2);
  auto* elementButtons = new QButtonGroup(this);
  // An element's Number is 1-based. It indexes CellElementCodes at Number - 1 and is also the
  // button's id in the group.
  for (const report::CellElementButton& element : report::CellElementButtons) {
    const ElementCode& code = CellElementCodes[static_cast<std::size_t>(element.Number - 1)];
    // The caption goes from Windows-1252 to QString to UTF-8. The UTF-8 pointer lives only until
    // the end of this statement.
    auto* button = Named<QPushButton>(buttonBox, element.Name, platform::ToQString(code.Caption).toUtf8().constData());
    button->setCheckable(true);
    elementButtons->addButton(button, element.Number);
    // Seven to a column, in the order of the elements.
    buttonGrid->addWidget(button, (element.Number - 1) % 7, (element.Number - 1) / 7);
  }

  auto* BFuente0 = Named<QPushButton>(this, "BFuente0", "&Fuente");
  QFontComboBox* FontCombo = MakeFontCombo(this);
  QComboBox* FontSizeCombo = MakeFontSizeCombo(this);
  auto* BBorrar = Named<QPushButton>(this, "BBorrar", "&Borrar elemento");
  // Takes the font button, both combos, the delete button and the element group, and from here on
  // drives the band edits with them.
  bandControls_ =
      new ElementBandControls(this, editor, bandView_, {BFuente0, FontCombo, FontSizeCombo, BBorrar, elementButtons});
  BDefecto = Named<QPushButton>(this, "BDefecto", "&Valores por defecto (modelo &pequeño)");
  BDefecto2 = Named<QPushButton>(this, "BDefecto2", "Valores por defecto (modelo &grande)");
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(BFuente0);
  fontRow->addWidget(FontCombo, 1);
  fontRow->addWidget(FontSizeCombo);
  auto* resetRow = new QHBoxLayout;
  resetRow->addWidget(BBorrar);
  resetRow->addWidget(BDefecto);
  resetRow->addWidget(BDefecto2);
  resetRow->addStretch();

  // The options.
  options_ = new QWidget(this);
  options_->setObjectName(QStringLiteral("PanelOpciones"));
  auto* options = new QGridLayout(options_);
  // Lines run from 1 to 10. Both hour spins run from 1 to the editor's HoursLimit, each on its
  // own.
  SpinNLin = Spin(options_, "SpinNLin", 1, 10, editor.Lines);
  SpinDesde = Spin(options_, "SpinDesde", 1, editor.HoursLimit, editor.FirstHour);
  SpinHasta = Spin(options_, "SpinHasta", 1, editor.HoursLimit, editor.LastHour);
  options->addWidget(Named<QLabel>(options_, "LNumLineas", "Número de líneas:"), 0, 0);
  options->addWidget(SpinNLin, 0, 1);
  options->addWidget(Named<QLabel>(options_, "LDesdeHora", "Mostrar desde hora:"), 1, 0);
  options->addWidget(SpinDesde, 1, 1);
  options->addWidget(Named<QLabel>(options_, "LHastaHora", "hasta hora:"), 1, 2);
  options->addWidget(SpinHasta, 1, 3);
  CBLineas = Named<QCheckBox>(options_, "CBLineas", "Dibujar líneas");
  CBBorrador = Named<QCheckBox>(options_, "CBBorrador", "Borrador");
  CBColor = Named<QCheckBox>(options_, "CBColor", "Ver en color");
  CBListaProf = Named<QCheckBox>(options_, "CBListaProf", "Añadir lista de profesores");
  CBComentarios = Named<QCheckBox>(options_, "CBComentarios", "Añadir comentarios");
  CBUnoSolo = Named<QCheckBox>(options_, "CBUnoSolo", "Un solo horario en cada hoja");
  CBAcumularGrupos = Named<QCheckBox>(options_, "CBAcumularGrupos", "Acumular grupos en una sola línea");
  CBRepEnCadaCelda =
      Named<QCheckBox>(options_, "CBRepEnCadaCelda", "Escribir en todas las celdas (en sesiones múltiples)");
  CBOcultarColumnaHoras = Named<QCheckBox>(options_, "CBOcultarColumnaHoras", "Ocultar la primera columna (horas)");
  // Rows 0 and 1 hold the spins. Each shown box takes one row below them and spans all four
  // columns, so the font button lands on row 6.
  int row = 2;
  for (QCheckBox* box : {CBColor, CBAcumularGrupos, CBRepEnCadaCelda, CBOcultarColumnaHoras}) {
    options->addWidget(box, row++, 0, 1, 4);
  }
  // The print flags the print selection edits: loaded and written back.
  for (QCheckBox* box : {CBLineas, CBBorrador, CBListaProf, CBComentarios, CBUnoSolo}) box->hide();
  BFuenteTextos = Named<QPushButton>(options_, "BFuenteTextos", "&Fuente de otros textos");
  options->addWidget(BFuenteTextos, row, 0, 1, 4);

  // One text in the language files: the label breaks it into its lines.
  auto* LExplicacion = Named<QLabel>(this, "LExplicacion",
                                     "Pulsar en los botones para seleccionar un elemento. "
                                     "A continuación hacer click en la banda azul para situar el elemento. "
                                     "Los elementos se pueden cambiar de posición y redimensionar. "
                                     "Se pueden usar un máximo de 10. "
                                     "La banda azul indica el tamaño de cada línea de una celda. "
                                     "También se puede redimensionar.");
  LExplicacion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Lets the long explanation wrap to the column's width instead of widening the form.
  LExplicacion->setWordWrap(true);

  BOK = Named<QPushButton>(this, "BOK", "&OK");
  BCancelar = Named<QPushButton>(this, "BCancelar", "&Cancelar");
  auto* closing = new QHBoxLayout;
  closing->addStretch();
  closing->addWidget(BOK);
  closing->addWidget(BCancelar);

  auto* left = new QVBoxLayout;
  left->addWidget(bandView_, 1);
  left->addLayout(fontRow);
  left->addLayout(resetRow);
  auto* grid = new QGridLayout;
  grid->addLayout(left, 0, 0);
  grid->addWidget(buttonBox, 0, 1, Qt::AlignTop);
  grid->addWidget(LExplicacion, 1, 0);
  grid->addWidget(options_, 1, 1);
  grid->setColumnStretch(0, 1);
  auto* layoutOfForm = new QVBoxLayout(this);
  layoutOfForm->addLayout(grid, 1);
  layoutOfForm->addLayout(closing);

  // The hidden boxes are loaded too, so that BOKClick writes their values back unchanged.
  CBLineas->setChecked(editor.DrawLines);
  CBBorrador->setChecked(editor.Draft);
  CBColor->setChecked(editor.InColour);
  CBListaProf->setChecked(editor.AddList);
  CBComentarios->setChecked(editor.AddComments);
  CBUnoSolo->setChecked(editor.OnePerSheet);
  CBAcumularGrupos->setChecked(editor.AccumulateGroups);
  CBRepEnCadaCelda->setChecked(editor.RepeatInEveryCell);
  CBOcultarColumnaHoras->setChecked(editor.HideHourColumn);
  // Shown in the teacher views once the dialog is.
  CBAcumularGrupos->hide();
  // Unlike the accumulate-groups box, this one's visibility is known already at construction.
  CBOcultarColumnaHoras->setVisible(editor.HideHourColumnShown());
  // Needs bandControls_ and BFuenteTextos, so it comes after both exist.
  ShowCellLayout();

  // A click on the options panel ends an element placement, just as a click on the form itself
  // does.
  options_->installEventFilter(this);
  connect(BDefecto, &QPushButton::clicked, this, &TFormConfCelda::BDefectoClick);
  connect(BDefecto2, &QPushButton::clicked, this, &TFormConfCelda::BDefecto2Click);
  connect(BFuenteTextos, &QPushButton::clicked, this, &TFormConfCelda::BFuenteTextosClick);
  connect(BOK, &QPushButton::clicked, this, &TFormConfCelda::BOKClick);
  // Rejects without writing anything to the editor or calling editor.Ok().
  connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Enter presses OK.
  BOK->setDefault(true);
}

TFormConfCelda::~TFormConfCelda() = default;

// The dialog is destroyed when Run returns. The result is true only after BOKClick accepted it.
bool TFormConfCelda::Run(QWidget* owner, int view, CellLayoutEntry& layout) {
  const std::unique_ptr<TFormConfCelda> dialog = CreateForm<TFormConfCelda>(owner, view, &layout);
  return ShowModal(*dialog) == QDialog::Accepted;
}

void TFormConfCelda::showEvent(QShowEvent* event) {
  // The base runs first. Each later show calls FormActivate again, and activated_ makes that call
  // do nothing.
  Form::showEvent(event);
  FormActivate();
}

void TFormConfCelda::FormActivate() {
  // Once: the caption is the translated one with the view's entities.
  if (activated_) return;
  activated_ = true;
  const std::string suffix = editor_->CaptionSuffix();
  // The editor's suffix is appended to whatever title the window holds when it is first shown.
  if (!suffix.empty()) setWindowTitle(windowTitle() + platform::ToQString(suffix));
  // Shown only when the editor says the view takes it, and never hidden again afterwards.
  if (editor_->AccumulateGroupsShown()) CBAcumularGrupos->show();
}

void TFormConfCelda::mousePressEvent(QMouseEvent* event) {
  // Ends any placement before the base handles the press.
  FormClick();
  Form::mousePressEvent(event);
}

bool TFormConfCelda::eventFilter(QObject* watched, QEvent* event) {
  if (watched == options_ && event->type() == QEvent::MouseButtonPress) FormClick();
  // Returns the base's result, so the press still reaches the options panel.
  return Form::eventFilter(watched, event);
}

void TFormConfCelda::FormClick() { bandControls_->EndPlacement(); }

// Refreshes from the editor, and is also called after a reset, since Defaults changes both the
// other-texts font and the band.
void TFormConfCelda::ShowCellLayout() {
  BFuenteTextos->setFont(FontOfRecord(editor_->OtherTextsFont));
  bandControls_->ShowBand();
}

void TFormConfCelda::BFuenteTextosClick() {
  // The button's font changes only when ChooseFont reports a chosen font.
  if (ChooseFont(this, editor_->OtherTextsFont)) BFuenteTextos->setFont(FontOfRecord(editor_->OtherTextsFont));
}

void TFormConfCelda::BDefectoClick() {
  // The button labelled for the small model passes false; BDefecto2Click, labelled for the large
  // one, passes true.
  editor_->Defaults(false);
  ShowCellLayout();
}

void TFormConfCelda::BDefecto2Click() {
  editor_->Defaults(true);
  ShowCellLayout();
}

void TFormConfCelda::BOKClick() {
  CellLayoutEditor& editor = *editor_;
  // All values, the hidden boxes' included, are copied before editor.Ok() so that Ok sees them.
  // accept() then makes Run return true.
  editor.Lines = SpinNLin->value();
  editor.FirstHour = SpinDesde->value();
  editor.LastHour = SpinHasta->value();
  editor.DrawLines = CBLineas->isChecked();
  editor.Draft = CBBorrador->isChecked();
  editor.InColour = CBColor->isChecked();
  editor.AddList = CBListaProf->isChecked();
  editor.AddComments = CBComentarios->isChecked();
  editor.OnePerSheet = CBUnoSolo->isChecked();
  editor.AccumulateGroups = CBAcumularGrupos->isChecked();
  editor.RepeatInEveryCell = CBRepEnCadaCelda->isChecked();
  editor.HideHourColumn = CBOcultarColumnaHoras->isChecked();
  editor.Ok();
  accept();
}

void InstallCellLayoutCommand() {
  // The launcher's int argument is unused. Nothing opens unless the owner is a TMarcoSoluc with a
  // current layout. The view is the window's shown grid mode, and Run's result is dropped.
  SetWindowLauncher("TFormConfCelda", [](QWidget* owner, int) {
    auto* window = dynamic_cast<TMarcoSoluc*>(owner);
    if (!window || !window->CurrentLayout()) return;
    TFormConfCelda::Run(window, window->ShownGridMode(), *window->CurrentLayout());
  });
}
