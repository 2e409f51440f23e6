/*
 * The print selection dialog of the timetable prints. A PageLayoutEditor holds the copy of the
 * layout being edited; the constructor builds the selection, flags, paper, margins, fonts and
 * header band controls and fills them from the editor. On OK, TakeControls copies the controls
 * back into the editor, the editor's Ok judges the page and writes it, and the caller's check
 * judges the resulting selection; either refusal focuses the control at fault and keeps the dialog
 * open. Run shows the dialog modally and returns the editor's Selection only on accept. The band
 * view and ElementBandControls edit the page header elements.
 */
#include "reports/print_selection_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/model/engine_state.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "reports/element_band_view.h"
#include "reports/paper_choices.h"
#include "storage/data_module.h"
#include "storage/settings_file.h"
#include "widgets/field_input.h"
#include "widgets/font_faces.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

using report::PageField;
using report::PageLayoutEditor;

namespace {

// The departments of the data set, as the data window lists them.
QStringList Departments() {
  // Empty without the data module, with the department table closed, or without a DEP field.
  QStringList names;
  if (!DataMod) return names;
  dbase::Table& table = DataMod->TablaDepart;
  (void)RunTableWork([&] {
    if (!table.Active()) return;
    const int field = table.FieldIndex("DEP");
    if (field < 0) return;
    for (int row = 0; row < table.RowCount(); ++row) {
      std::string name = table.RowData(row).Text(field);
      // Trailing spaces removed; names that end up empty are skipped, the rest keep table row
      // order.
      name.erase(name.find_last_not_of(' ') + 1);
      if (!name.empty()) names << platform::ToQString(name);
    }
  });
  return names;
}

QLineEdit* NumberEdit(QWidget* parent, const char* name) {
  auto* edit = Named<QLineEdit>(parent, name);
  // Short numeric edits share a maximum width of 70 pixels.
  edit->setMaximumWidth(70);
  return edit;
}

}  // namespace

TFormSelecImprimir::TFormSelecImprimir(QWidget* owner, int view, CellLayoutEntry* layout)
    : Form(owner, "FormSelecImprimir", "Selección") {
  // The editor works on the entry EditedLayoutIndex finds for this view and layout, with the
  // centre name from the settings file.
  editor_ = std::make_unique<PageLayoutEditor>(view, report::EditedLayoutIndex(view, layout), ReadIniCentre("Nombre"), measurer_);
  PageLayoutEditor& editor = *editor_;
  // Kept so Run can append the suffix again if the translated caption replaced the title.
  captionSuffix_ = editor.CaptionSuffix();
  setWindowTitle(windowTitle() + platform::ToQString(captionSuffix_));

  // The selection.
  auto* selectionBox = new QGridLayout;
  EdDesde = NumberEdit(this, "EdDesde");
  EdHasta = NumberEdit(this, "EdHasta");
  auto* range = new QHBoxLayout;
  auto* LDesde = Named<QLabel>(this, "LDesde", "Desde horario nº");
  auto* Lhasta = Named<QLabel>(this, "Lhasta", "hasta horario nº");
  // Timetable numbers.
  TakeDigitsOnly(EdDesde, LDesde->text());
  TakeDigitsOnly(EdHasta, Lhasta->text());
  range->addWidget(LDesde);
  range->addWidget(EdDesde);
  range->addWidget(Lhasta);
  range->addWidget(EdHasta);
  range->addStretch();
  selectionBox->addLayout(range, 0, 0, 1, 2);
  selectionBox->addWidget(Named<QLabel>(this, "LabAbrev", "Solo los siguientes horarios (abreviaturas separadas por comas)"),
                          1, 0, 1, 2);
  EdAbrevHorarios = Named<QLineEdit>(this, "EdAbrevHorarios");
  // The abbreviation list is limited to AbbrevListLength characters.
  EdAbrevHorarios->setMaxLength(report::AbbrevListLength);
  selectionBox->addWidget(EdAbrevHorarios, 2, 0, 1, 2);
  LDepart = Named<QLabel>(this, "LDepart", "Departamento:");
  EdDepart = Named<QComboBox>(this, "EdDepart");
  EdDepart->setEditable(true);
  EdDepart->addItems(Departments());
  // Starts with no department selected and empty text, though the list is filled.
  EdDepart->setCurrentIndex(-1);
  EdDepart->setEditText(QString());
  selectionBox->addWidget(LDepart, 3, 0);
  selectionBox->addWidget(EdDepart, 3, 1);
  CBHorActual = Named<QCheckBox>(this, "CBHorActual", "Imprimir solo horario actual");
  selectionBox->addWidget(CBHorActual, 4, 0, 1, 2);
  // The empty last row takes the spare height, keeping the selection rows at the top.
  selectionBox->setRowStretch(5, 1);

  // The flags.
  auto* flags = new QVBoxLayout;
  CBBorrador = Named<QCheckBox>(this, "CBBorrador", "Borrador");
  CBColor = Named<QCheckBox>(this, "CBColor", "Imprimir en color");
  CBLineas = Named<QCheckBox>(this, "CBLineas", "Dibujar líneas");
  CBComentarios = Named<QCheckBox>(this, "CBComentarios", "Añadir comentarios");
  CBListaProf = Named<QCheckBox>(this, "CBListaProf", "Añadir lista de asignaturas");
  CBUnoSolo = Named<QCheckBox>(this, "CBUnoSolo", "Un solo horario en cada hoja");
  CBAjustarCeldas = Named<QCheckBox>(this, "CBAjustarCeldas", "Ajustar celdas en altura");
  for (QCheckBox* box : {CBBorrador, CBColor, CBLineas, CBComentarios, CBListaProf, CBUnoSolo, CBAjustarCeldas}) {
    flags->addWidget(box);
  }
  flags->addStretch();

  // The paper.
  auto* GBPapel = Named<QGroupBox>(this, "GBPapel", "Papel");
  auto* paper = new QGridLayout(GBPapel);
  CBTamPapel = Named<QComboBox>(GBPapel, "CBTamPapel");
  // The combo lists PaperSizes in order, so its index is the editor's PaperIndex.
  for (const PaperSize& size : PaperSizes) CBTamPapel->addItem(platform::ToQString(size.Name));
  paper->addWidget(Named<QLabel>(GBPapel, "LTamPapel", "Tamaño del papel:"), 0, 0);
  paper->addWidget(CBTamPapel, 0, 1, 1, 5);
  RGOrienta = Named<QGroupBox>(GBPapel, "RGOrienta", "Orientación");
  MakeOrientationItems(RGOrienta, orientation_);
  paper->addWidget(RGOrienta, 1, 0, 1, 6);
  EditAncho = NumberEdit(GBPapel, "EditAncho");
  EditAlto = NumberEdit(GBPapel, "EditAlto");
  EditColumnas = NumberEdit(GBPapel, "EditColumnas");
  paper->addWidget(Named<QLabel>(GBPapel, "LAncho", "Ancho:"), 2, 0);
  paper->addWidget(EditAncho, 2, 1);
  paper->addWidget(Named<QLabel>(GBPapel, "LAlto", "Alto:"), 2, 2);
  paper->addWidget(EditAlto, 2, 3);
  paper->addWidget(Named<QLabel>(GBPapel, "LColumnas", "Columnas:"), 2, 4);
  paper->addWidget(EditColumnas, 2, 5);

  auto* GBMargenes = Named<QGroupBox>(this, "GBMargenes", "Márgenes");
  auto* margins = new QGridLayout(GBMargenes);
  EditMargenSup = NumberEdit(GBMargenes, "EditMargenSup");
  EditMargenInf = NumberEdit(GBMargenes, "EditMargenInf");
  EditMargenDer = NumberEdit(GBMargenes, "EditMargenDer");
  EditMargenIzq = NumberEdit(GBMargenes, "EditMargenIzq");
  margins->addWidget(Named<QLabel>(GBMargenes, "LMargenSup", "Superior:"), 0, 0);
  margins->addWidget(EditMargenSup, 0, 1);
  margins->addWidget(Named<QLabel>(GBMargenes, "LMargenInf", "Inferior:"), 1, 0);
  margins->addWidget(EditMargenInf, 1, 1);
  margins->addWidget(Named<QLabel>(GBMargenes, "LMargenDer", "Derecho:"), 0, 2);
  margins->addWidget(EditMargenDer, 0, 3);
  margins->addWidget(Named<QLabel>(GBMargenes, "LMargenIzq", "Izquierdo:"), 1, 2);
  margins->addWidget(EditMargenIzq, 1, 3);

  // The fonts of the print.
  BFuenteFila0 = Named<QPushButton>(this, "BFuenteFila0", "Fuente de la fila 0");
  BFuenteColum0 = Named<QPushButton>(this, "BFuenteColum0", "Fuente de la columna 0");
  BFuenteListados = Named<QPushButton>(this, "BFuenteListados", "Fuente de los listados");
  auto* fonts = new QHBoxLayout;
  for (QPushButton* button : {BFuenteFila0, BFuenteColum0, BFuenteListados}) fonts->addWidget(button);
  fonts->addStretch();

  // The page header band and its elements.
  bandView_ = new ElementBandView(this, editor.Band, 0, false, Qt::white);
  // Room for the band as designed (700 x 80) with its handles.
  bandView_->setMinimumSize(730, 120);
  auto* buttonBox = Named<QFrame>(this, "fcButtonGroup1");
  auto* buttonGrid = new QGridLayout(buttonBox);
  auto* elementButtons = new QButtonGroup(this);
  int n = 0;
  for (const report::PageElementButton& element : report::PageElementButtons) {
    // Tag is one-based: tag 1 is the first entry of PageElementCodes.
    const ElementCode& code = PageElementCodes[static_cast<std::size_t>(element.Tag - 1)];
    auto* button = Named<QPushButton>(buttonBox, element.Name, platform::ToQString(code.Caption).toUtf8().constData());
    button->setCheckable(true);
    // Elements the view does not offer get hidden buttons but stay in the group.
    button->setVisible(editor.ElementButtonShown(element.Tag));
    // The group's id is the element's tag, which is how the band controls tell the buttons apart.
    elementButtons->addButton(button, element.Tag);
    // Two columns: the fifth button (n 4) goes to row 2, column 0.
    buttonGrid->addWidget(button, n / 2, n % 2);
    ++n;
  }
  auto* BFuente = Named<QPushButton>(this, "BFuente", "&Fuente");
  QFontComboBox* FontCombo = MakeFontCombo(this);
  QComboBox* FontSizeCombo = MakeFontSizeCombo(this);
  auto* BBorrar = Named<QPushButton>(this, "BBorrar", "&Borrar elemento");
  // The band controls take the font button, both font combos, the delete button and the element
  // group, and keep the band view in step with the editor.
  bandControls_ = new ElementBandControls(this, editor, bandView_, {BFuente, FontCombo, FontSizeCombo, BBorrar, elementButtons});
  BDefecto = Named<QPushButton>(this, "BDefecto", "&Volver a valores por defecto");
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(BFuente);
  fontRow->addWidget(FontCombo, 1);
  fontRow->addWidget(FontSizeCombo);
  fontRow->addWidget(BBorrar);
  fontRow->addWidget(BDefecto);
  auto* bandArea = new QGridLayout;
  bandArea->addWidget(bandView_, 0, 0);
  bandArea->addWidget(buttonBox, 0, 1, Qt::AlignTop);
  bandArea->addLayout(fontRow, 1, 0, 1, 2);
  bandArea->setColumnStretch(0, 1);

  BOK = Named<QPushButton>(this, "BOK", "OK");
  BCancelar = Named<QPushButton>(this, "BCancelar", "Cancelar");
  auto* closing = new QHBoxLayout;
  closing->addStretch();
  closing->addWidget(BOK);
  closing->addWidget(BCancelar);

  auto* top = new QHBoxLayout;
  top->addLayout(selectionBox, 1);
  top->addLayout(flags);
  auto* page = new QHBoxLayout;
  page->addWidget(GBPapel, 1);
  page->addWidget(GBMargenes);
  auto* layoutOfForm = new QVBoxLayout(this);
  layoutOfForm->addLayout(top);
  layoutOfForm->addLayout(page);
  layoutOfForm->addLayout(fonts);
  layoutOfForm->addLayout(bandArea, 1);
  layoutOfForm->addLayout(closing);

  // What the view shows of the selection and the flags.
  const bool single = editor.SingleViewBoxesShown();
  // Comments, subject list, current timetable only, one per sheet and cell fitting apply only to
  // the single views, so they are hidden for others.
  for (QCheckBox* box : {CBComentarios, CBListaProf, CBHorActual, CBUnoSolo, CBAjustarCeldas}) box->setVisible(single);
  LDepart->setVisible(editor.DepartmentShown());
  EdDepart->setVisible(editor.DepartmentShown());
  BFuenteListados->setVisible(editor.ListFontShown());
  CBBorrador->setChecked(editor.Draft);
  CBColor->setChecked(editor.InColour);
  CBLineas->setChecked(editor.DrawLines);
  CBComentarios->setChecked(editor.AddComments);
  CBListaProf->setChecked(editor.AddList);
  CBUnoSolo->setChecked(editor.OnePerSheet);
  CBAjustarCeldas->setChecked(editor.FitCellHeight);
  CBTamPapel->setCurrentIndex(editor.PaperIndex);
  // Orientation 1 is landscape; any other value shows portrait.
  orientation_[editor.Orientation == 1 ? 1 : 0]->setChecked(true);
  EditAncho->setText(platform::ToQString(editor.Width));
  EditAlto->setText(platform::ToQString(editor.Height));
  EditColumnas->setText(platform::ToQString(editor.Columns));
  EditMargenSup->setText(platform::ToQString(editor.MarginTop));
  EditMargenIzq->setText(platform::ToQString(editor.MarginLeft));
  EditMargenInf->setText(platform::ToQString(editor.MarginBottom));
  EditMargenDer->setText(platform::ToQString(editor.MarginRight));
  // Shows the editor's fonts on the font buttons and draws the band.
  ShowPageLayout();

  // activated is emitted only for the user's choices, so setting the index above does not
  // recompute the size; an orientation click recomputes it too.
  connect(CBTamPapel, &QComboBox::activated, this, [this] { CBTamPapelChange(); });
  for (QRadioButton* item : orientation_) connect(item, &QRadioButton::clicked, this, [this] { CBTamPapelChange(); });
  connect(BFuenteFila0, &QPushButton::clicked, this, &TFormSelecImprimir::BFuenteFila0Click);
  connect(BFuenteColum0, &QPushButton::clicked, this, &TFormSelecImprimir::BFuenteColum0Click);
  connect(BFuenteListados, &QPushButton::clicked, this, &TFormSelecImprimir::BFuenteListadosClick);
  connect(BDefecto, &QPushButton::clicked, this, &TFormSelecImprimir::BDefectoClick);
  connect(BOK, &QPushButton::clicked, this, &TFormSelecImprimir::BOKClick);
  connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
  BOK->setDefault(true);
}

TFormSelecImprimir::~TFormSelecImprimir() = default;

bool TFormSelecImprimir::Run(QWidget* owner, int view, CellLayoutEntry& layout, report::PrintSelection& selection,
                             report::ChoiceCheck check) {
  // The dialog is owned here and destroyed when Run returns.
  const std::unique_ptr<TFormSelecImprimir> dialog = CreateForm<TFormSelecImprimir>(owner, view, &layout);
  dialog->SetChoiceCheck(std::move(check));
  // The caption of the language file, then the view's ending.
  const QString suffix = platform::ToQString(dialog->captionSuffix_);
  // Appended only when missing, so the suffix never shows twice.
  if (!dialog->windowTitle().endsWith(suffix)) dialog->setWindowTitle(dialog->windowTitle() + suffix);
  // Cancel leaves `selection` as the caller passed it.
  if (ShowModal(*dialog) != QDialog::Accepted) return false;
  selection = dialog->Selection();
  return true;
}

void TFormSelecImprimir::ShowPageLayout() {
  PageLayoutEditor& editor = *editor_;
  BFuenteFila0->setFont(FontOfRecord(editor.HeaderRowFont));
  BFuenteColum0->setFont(FontOfRecord(editor.HourColumnFont));
  BFuenteListados->setFont(FontOfRecord(editor.ListFont));
  bandControls_->ShowBand();
}

bool TFormSelecImprimir::TakeControls() {
  PageLayoutEditor& editor = *editor_;
  // Taken in this order; the first text TakeTypedText refuses gets the focus, and the fields
  // before it have already been written to the editor.
  const std::pair<QLineEdit*, std::string*> edits[] = {
      {EdDesde, &editor.From},          {EdHasta, &editor.To},
      {EdAbrevHorarios, &editor.Abbrevs}, {EditAncho, &editor.Width},
      {EditAlto, &editor.Height},       {EditColumnas, &editor.Columns},
      {EditMargenSup, &editor.MarginTop}, {EditMargenIzq, &editor.MarginLeft},
      {EditMargenInf, &editor.MarginBottom}, {EditMargenDer, &editor.MarginRight},
  };
  for (const auto& [edit, text] : edits) {
    if (!TakeTypedText(edit->text(), *text)) {
      edit->setFocus();
      return false;
    }
  }
  // The current text, so a typed department that is not in the list is taken too.
  if (!TakeTypedText(EdDepart->currentText(), editor.Department)) {
    EdDepart->setFocus();
    return false;
  }
  // The flags are copied whether their boxes are visible or not.
  editor.OnlyCurrent = CBHorActual->isChecked();
  editor.Draft = CBBorrador->isChecked();
  editor.InColour = CBColor->isChecked();
  editor.DrawLines = CBLineas->isChecked();
  editor.AddComments = CBComentarios->isChecked();
  editor.AddList = CBListaProf->isChecked();
  editor.OnePerSheet = CBUnoSolo->isChecked();
  editor.FitCellHeight = CBAjustarCeldas->isChecked();
  editor.PaperIndex = CBTamPapel->currentIndex();
  editor.Orientation = orientation_[1]->isChecked() ? 1 : 0;
  return true;
}

// The control for a refused page field; None gives null, and nothing is focused.
QWidget* TFormSelecImprimir::FieldControl(PageField field) const {
  switch (field) {
    case PageField::Paper: return CBTamPapel;
    case PageField::Width: return EditAncho;
    case PageField::Height: return EditAlto;
    case PageField::Columns: return EditColumnas;
    case PageField::MarginTop: return EditMargenSup;
    case PageField::MarginLeft: return EditMargenIzq;
    case PageField::MarginBottom: return EditMargenInf;
    case PageField::MarginRight: return EditMargenDer;
    case PageField::None: break;
  }
  return nullptr;
}

void TFormSelecImprimir::BOKClick() {
  if (!TakeControls()) return;
  // A copy of the layout taken before Ok writes the page into it, for the restore below.
  const CellLayoutEntry before = editor_->Layout();
  // Ok judges the page values and writes them into the layout; a refusal names the field and its
  // message.
  const report::PageFieldRefusal refusal = editor_->Ok();
  if (refusal.Field != PageField::None) {
    platform::UI().ShowMessage(AttentionTitle, refusal.Message, platform::MessageIcon::Exclamation,
                               platform::MessageButtons::Ok);
    if (QWidget* control = FieldControl(refusal.Field)) {
      control->setFocus();
      if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
    }
    return;
  }
  // The print judges the choice with the page just written; a choice it
  // refuses is made again here, and a cancel then leaves the layout as it
  // was.
  if (const report::ChoiceRefusal refused = check_ ? check_(Selection()) : report::ChoiceRefusal::None;
      refused != report::ChoiceRefusal::None) {
    editor_->Layout() = before;
    FocusRefusedChoice(refused);
    return;
  }
  accept();
}

void TFormSelecImprimir::FocusRefusedChoice(report::ChoiceRefusal refusal) {
  // EdDesde is the fallback. With both range edits empty the focus goes to the first typed
  // abbreviation list, then a shown and typed department, then a shown and checked
  // current-timetable box; with only "hasta" typed it goes to EdHasta. A paper refusal always goes
  // to the paper combo.
  QWidget* control = EdDesde;
  if (refusal == report::ChoiceRefusal::Paper) {
    control = CBTamPapel;
  } else if (EdDesde->text().trimmed().isEmpty() && EdHasta->text().trimmed().isEmpty()) {
    if (!EdAbrevHorarios->text().trimmed().isEmpty()) {
      control = EdAbrevHorarios;
    } else if (EdDepart->isVisible() && !EdDepart->currentText().trimmed().isEmpty()) {
      control = EdDepart;
    } else if (CBHorActual->isVisible() && CBHorActual->isChecked()) {
      control = CBHorActual;
    }
  } else if (EdDesde->text().trimmed().isEmpty()) {
    control = EdHasta;
  }
  control->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
}

void TFormSelecImprimir::CBTamPapelChange() {
  PageLayoutEditor& editor = *editor_;
  // Read from the controls on every change; an empty combo gives -1 and the width and height are
  // not refreshed.
  editor.PaperIndex = CBTamPapel->currentIndex();
  editor.Orientation = orientation_[1]->isChecked() ? 1 : 0;
  if (editor.PaperIndex < 0) return;
  // PaperChanged works out the width and height for the paper and orientation, which then replace
  // the edits' text.
  editor.PaperChanged();
  EditAncho->setText(platform::ToQString(editor.Width));
  EditAlto->setText(platform::ToQString(editor.Height));
}

void TFormSelecImprimir::BDefectoClick() {
  // Defaults resets the editor, then only the font buttons and the band are shown anew.
  editor_->Defaults();
  ShowPageLayout();
}

void TFormSelecImprimir::ChooseButtonFont(QPushButton* button, FontRecord& font) {
  // The button's font changes only when ChooseFont returns true; otherwise the record and the
  // button stay as they were.
  if (ChooseFont(this, font)) button->setFont(FontOfRecord(font));
}

void TFormSelecImprimir::BFuenteFila0Click() { ChooseButtonFont(BFuenteFila0, editor_->HeaderRowFont); }
void TFormSelecImprimir::BFuenteColum0Click() { ChooseButtonFont(BFuenteColum0, editor_->HourColumnFont); }
void TFormSelecImprimir::BFuenteListadosClick() { ChooseButtonFont(BFuenteListados, editor_->ListFont); }
