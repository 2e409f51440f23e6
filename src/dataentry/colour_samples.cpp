/*
 * Reads a row's colours from a table, shows them on two samples and changes them through the
 * colour dialog. ColoursOfRow turns the COLORFONDO, ESTILOFOND and COLORFUENT fields into a
 * RowColours, where a blank or unparsable colour text gives no value. ColourSamples::Show paints
 * that value on the samples. ChooseRowColours uses the same reading to preset the dialog, then
 * shows the choice and writes it back into the row.
 */
#include "dataentry/colour_samples.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <string>

#include "platform/dbase_table.h"
#include "shell/colour_dialog.h"
#include "widgets/colour_values.h"
#include "widgets/form_base.h"
#include "widgets/table_work.h"

namespace {

// A text of only spaces, or an empty one, gives no colour. std::stol reads leading digits, so
// "255x" gives 255; text with no number, or one too large for a long, throws and also gives no
// colour.
std::optional<int32_t> ColourField(const dbase::Table& table, const char* field) {
  const std::string text = table.GetText(field);
  if (text.find_first_not_of(' ') == std::string::npos) return std::nullopt;
  try {
    return static_cast<int32_t>(std::stol(text));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}


}  // namespace

RowColours ColoursOfRow(const dbase::Table& table) {
  RowColours colours;
  // With no active table or no row, Background and Text stay empty and Style stays 0.
  if (!table.Active() || table.IsEmpty()) return colours;
  colours.Background = ColourField(table, "COLORFONDO");
  colours.Style = static_cast<int32_t>(table.GetInteger("ESTILOFOND"));
  colours.Text = ColourField(table, "COLORFUENT");
  return colours;
}

ColourSamples::ColourSamples(QWidget* parent, const char* shape, const char* solidShape, const char* label,
                             const char* solidLabel) {
  frame_ = new QWidget(parent);
  frame_->setAutoFillBackground(true);
  QPalette white = frame_->palette();
  white.setColor(QPalette::Window, Qt::white);
  frame_->setPalette(white);
  // Builds one sample: a 60×40 minimum shape holding a centred 13-pixel "Texto" label, and stores
  // the label through `text`.
  const auto make = [this](const char* shapeName, const char* labelName, QLabel*& text) {
    auto* sample = Named<BrushSample>(frame_, shapeName);
    sample->setMinimumSize(60, 40);
    text = Named<QLabel>(sample, labelName, "Texto");
    text->setAlignment(Qt::AlignCenter);
    QFont font = text->font();
    font.setPixelSize(13);
    text->setFont(font);
    auto* inside = new QVBoxLayout(sample);
    inside->addWidget(text);
    return sample;
  };
  shape_ = make(shape, label, label_);
  solidShape_ = make(solidShape, solidLabel, solidLabel_);
  auto* layout = new QHBoxLayout(frame_);
  layout->setContentsMargins(4, 4, 4, 4);
  // Stretch 1 against 2 makes the solid sample take about twice the width of the hatched one.
  layout->addWidget(shape_, 1);
  layout->addWidget(solidShape_, 2);
}

void ColourSamples::Show(const RowColours& colours) {
  if (colours.Background) {
    // The hatched sample keeps its current brush style here; the style is set on its own below.
    shape_->SetBrush(ColourOf(*colours.Background), shape_->Style());
    solidShape_->SetBrush(ColourOf(*colours.Background), Qt::SolidPattern);
  }
  // The row's style is applied even when the row has no background, using whatever colour the
  // brush already has.
  shape_->SetBrush(shape_->BrushColour(), BrushStyleOf(colours.Style));
  if (colours.Text) {
    SetTextColour(label_, ColourOf(*colours.Text));
    SetTextColour(solidLabel_, ColourOf(*colours.Text));
  }
}

bool ChooseRowColours(QWidget* owner, const QString& caption, dbase::Table& table, ColourSamples& samples) {
  if (!table.Active() || table.IsEmpty()) return false;
  const RowColours row = ColoursOfRow(table);
  // A missing colour starts the dialog from TFormColor's defaults; the dialog may change all three
  // values in place.
  int32_t background = row.Background.value_or(TFormColor::DefaultBackground);
  int32_t text = row.Text.value_or(TFormColor::DefaultText);
  int32_t style = row.Style;
  if (!TFormColor::Run(owner, caption, background, text, style)) return false;
  // The samples change before the row is written, so they show the choice even if the table work
  // then fails.
  samples.Show({background, style, text});
  // The result is that of the table work: false when the edit or post does not go through.
  return RunTableWork([&] {
    table.Edit();
    table.SetText("COLORFONDO", std::to_string(background));
    table.SetNumber("ESTILOFOND", style);
    table.SetText("COLORFUENT", std::to_string(text));
    table.Post();
  });
}
