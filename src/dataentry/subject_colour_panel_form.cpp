/*
 * Builds the subject colour panel: a styled frame holding the colour samples above a left-aligned
 * Color button, filling the form with no margins. Nothing is read until SetTable supplies a table.
 * ShowRow copies the current row's colours into the samples, and the button passes the table and
 * the samples to ChooseRowColours with the dialog's caption.
 */
#include "dataentry/subject_colour_panel_form.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/model/message_lookup.h"
#include "platform/qt/qt_text.h"

namespace {

const MessageKey SColorAsigHor("SColorAsigHor", "Color de la asignatura en el horario");

}  // namespace

TFormColorNomAsg::TFormColorNomAsg(QWidget* owner) : Form(owner, "FormColorNomAsg", "Color") {
  auto* frame = Named<QFrame>(this, "Panel1");
  frame->setFrameShape(QFrame::StyledPanel);
  samples_ = std::make_unique<ColourSamples>(frame, "ShapeMuestra", "ShapeMuestraSolido", "LabelMuestra",
                                             "LabelMuestraSolido");
  // The samples' own frame gets the object name Panel2 after ColourSamples builds it.
  samples_->Frame()->setObjectName(QStringLiteral("Panel2"));
  button_ = Named<QPushButton>(frame, "BColorAsig", "Color");
  connect(button_, &QPushButton::clicked, this, [this] { BColorAsigClick(); });
  auto* inside = new QVBoxLayout(frame);
  inside->addWidget(samples_->Frame());
  inside->addWidget(button_, 0, Qt::AlignLeft);
  inside->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
}

void TFormColorNomAsg::ShowRow() {
  // Without a table, ShowRow does nothing, so calling it before SetTable is harmless.
  if (table_) samples_->Show(ColoursOfRow(*table_));
}

void TFormColorNomAsg::BColorAsigClick() {
  if (table_) static_cast<void>(ChooseRowColours(this, platform::ToQString(MessageText(SColorAsigHor)), *table_, *samples_));
}
