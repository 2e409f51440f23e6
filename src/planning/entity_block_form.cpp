/*
 * Implements the shared block dialog. The constructor lays out the scheme panel, the explanation,
 * the navigator, the grid and the buttons. The subclass constructor then adds its own fields and
 * calls Prepare, which makes the EntityBlockEntry and binds the grid and navigator to its scratch
 * table. "Añadir este bloque" joins the subclass's Scheme to the count and prefixes and passes it
 * to AddBlock, and "&OK" merges the scratch copy into the data set. Any other way out compares the
 * scratch rows with the image taken at Prepare and asks before dropping changes.
 */
#include "planning/entity_block_form.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "planning/rules/entity_blocks.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "storage/data_module.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"
#include "widgets/field_input.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

namespace {

const MessageKey SSalirSinAnadir("SSalirSinAnadir",
                                 "Las filas a\xF1" "adidas o cambiadas en esta ventana se perder\xE1n. \xBFSalir sin a\xF1" "adirlas?");

}  // namespace

EntityBlockForm::EntityBlockForm(QWidget* owner, TDataMod* data, ::EntityTable kind, const Texts& texts)
    : Form(owner, texts.name, texts.caption), data_(data), kind_(kind) {
  auto* frame = Named<QFrame>(this, "PanelEsquema");
  frame->setFrameShape(QFrame::StyledPanel);
  scheme_ = new QGridLayout(frame);
  scheme_->setColumnStretch(1, 1);
  count_ = Named<QSpinBox>(frame, "EdNumProf");
  // A block adds 1 to 99 rows and starts at 5.
  count_->setRange(1, 99);
  count_->setValue(5);
  // Width for six zero digits, plus 30 pixels for the spin arrows and frame.
  count_->setFixedWidth(count_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6 + 30);
  abbrevPrefix_ = Named<QLineEdit>(frame, "EdAbrevEmpieza");
  // With the two digits of the number the abbreviation fills its ten
  // characters at most.
  abbrevPrefix_->setMaxLength(planning::MaxBlockPrefix);
  abbrevPrefix_->setText(QString::fromLatin1(texts.abbrevPrefix));
  namePrefix_ = Named<QLineEdit>(frame, "EdNombreEmpieza");
  namePrefix_->setMaxLength(70);
  addBlock_ = Named<QPushButton>(frame, "BAnadirBloque", "Añadir este bloque");
  const auto row = [&](int at, const char* name, const char* caption, QWidget* field) {
    auto* label = Named<QLabel>(frame, name, caption);
    label->setBuddy(field);
    scheme_->addWidget(label, at, 0);
    // Only the count keeps its own width at the left; the prefixes stretch across column 1, which
    // is the stretching column.
    scheme_->addWidget(field, at, 1, field == count_ ? Qt::AlignLeft : Qt::Alignment());
  };
  // Rows 0, 10 and 11 leave the rows between them free for the subclasses' fields through
  // SchemeLayout; row 12 holds the add button.
  row(0, "LNumProf", texts.countCaption, count_);
  row(10, "LAbrevEmpieza", "Abreviatura empieza con:", abbrevPrefix_);
  row(11, "LNombreEmpieza", "Nombre empieza con:", namePrefix_);
  HoldToFieldRule(abbrevPrefix_, "ABREV", QStringLiteral("Abreviatura empieza con"));
  HoldToFieldRule(namePrefix_, "NOMBRE", QStringLiteral("Nombre empieza con"));
  scheme_->addWidget(addBlock_, 12, 1, Qt::AlignRight);

  auto* explanation = Named<QLabel>(this, "LExplica", texts.explanation);
  explanation->setWordWrap(true);
  explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  navigator_ = new DataNavigator(QStringLiteral("wwDBNavigator1"), this,
                                 {DataNavigator::Button::First, DataNavigator::Button::Prior,
                                  DataNavigator::Button::Next, DataNavigator::Button::Last,
                                  DataNavigator::Button::Insert, DataNavigator::Button::Delete});
  grid_ = new DataGrid(this);
  grid_->setObjectName(QString::fromLatin1(texts.gridName));
  navigator_->SetGrid(grid_);
  ok_ = Named<QPushButton>(this, "BOK", "&OK");
  ok_->setDefault(true);
  cancel_ = Named<QPushButton>(this, "BCancelar", "&Cancelar");

  auto* top = new QHBoxLayout;
  top->addWidget(frame, 3);
  top->addWidget(explanation, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(navigator_);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
  resize(780, 600);

  connect(addBlock_, &QPushButton::clicked, this, &EntityBlockForm::BAnadirBloqueClick);
  connect(ok_, &QPushButton::clicked, this, &EntityBlockForm::BOKClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

EntityBlockForm::~EntityBlockForm() {
  // The grid and navigator are unhooked from the scratch table here because entry_, which owns it,
  // is destroyed with the members before the QDialog base deletes its child widgets.
  navigator_->SetTable(nullptr);
  grid_->SetTable(nullptr);
}

bool EntityBlockForm::Prepare() {
  if (!data_) return false;
  // Any failure inside the lambda makes RunTableWork return false; the partly made entry is then
  // dropped, so Prepared reports false and Run does not show the dialog.
  const bool made = RunTableWork([&] { entry_ = std::make_unique<planning::EntityBlockEntry>(*data_, kind_); });
  if (!made) {
    entry_.reset();
    return false;
  }
  grid_->SetTable(&entry_->Scratch());
  navigator_->SetTable(&entry_->Scratch());
  // The image taken now is what reject compares against, so blocks added or rows typed later make
  // it differ.
  opened_ = ScratchImage();
  return true;
}

// Concatenates every field's raw stored value, one line per row. Two images match only when the
// row count, the row order and each value are the same.
std::string EntityBlockForm::ScratchImage() const {
  std::string image;
  if (!entry_) return image;
  const dbase::Table& scratch = entry_->Scratch();
  const int fields = static_cast<int>(scratch.Fields().size());
  for (int r = 0; r < scratch.RowCount(); ++r) {
    const dbase::RecordView row = scratch.RowData(r);
    for (int f = 0; f < fields; ++f) image += row.Raw(f);
    image += '\n';
  }
  return image;
}

void EntityBlockForm::keyPressEvent(QKeyEvent* event) {
  // Only a bare Escape while a scratch row is in Edit or Insert state is caught: Cancel reverts
  // that row and the dialog stays open. Any other Escape goes to Form, which leads to reject.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && entry_) {
    dbase::Table& scratch = entry_->Scratch();
    if (scratch.State() == dbase::TableState::Edit || scratch.State() == dbase::TableState::Insert) {
      static_cast<void>(RunTableWork([&] { scratch.Cancel(); }));
      return;
    }
  }
  Form::keyPressEvent(event);
}

void EntityBlockForm::reject() {
  if (entry_) {
    const dbase::Table& scratch = entry_->Scratch();
    // A row still in Edit or Insert counts only once it is modified; otherwise the image
    // comparison alone decides.
    const bool typing = (scratch.State() == dbase::TableState::Edit || scratch.State() == dbase::TableState::Insert) &&
                        scratch.Modified();
    // With no entry there is nothing to lose, so the dialog closes at once; otherwise any answer
    // but Yes returns before Form::reject.
    if ((typing || ScratchImage() != opened_) &&
        platform::UI().ShowMessage(AttentionTitle, MessageText(SSalirSinAnadir), platform::MessageIcon::Question,
                                   platform::MessageButtons::YesNo,
                                   platform::MessageAnswer::No) != platform::MessageAnswer::Yes) {
      return;
    }
  }
  Form::reject();
}

void EntityBlockForm::BAnadirBloqueClick() {
  if (!entry_) return;
  planning::BlockScheme scheme = Scheme();
  // The subclass fills its own fields first; the count and prefixes are set here so that no Scheme
  // override has to.
  scheme.Count = count_->value();
  // A prefix that TakeTypedText refuses stops the block before anything is added.
  if (!TakeTypedText(abbrevPrefix_->text(), scheme.AbbrevPrefix) ||
      !TakeTypedText(namePrefix_->text(), scheme.NamePrefix)) {
    return;
  }
  // The result is ignored: whatever AddBlock managed to add stays in the grid, and the dialog
  // stays open either way.
  static_cast<void>(RunTableWork([&] { entry_->AddBlock(scheme); }));
}

void EntityBlockForm::BOKClick() {
  // A dialog without a scratch copy just closes through reject, which asks nothing since entry_ is
  // null.
  if (!entry_) {
    reject();
    return;
  }
  // Only RunTableWork's result decides whether the dialog closes; the value Merge returns is
  // discarded, and when the work fails the dialog stays open.
  if (!RunTableWork([&] { static_cast<void>(entry_->Merge()); })) return;
  accept();
}
