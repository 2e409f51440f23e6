// The subject colour panel (TFormColorNomAsg): beside the subject-names
// page, the colours the current subject is painted with in the timetables
// (its background with the brush style printing uses, and solid; its text
// colour on both), and "Color", which changes them through the colour
// dialog. The data window docks it into the main window's side panel and
// shows the current row in it; the panel is not translated.
#pragma once

#include <QWidget>
#include <memory>

#include "dataentry/colour_samples.h"
#include "widgets/form_base.h"

class QPushButton;

namespace dbase {
class Table;
}

class TFormColorNomAsg : public Form<QWidget> {
 public:
  explicit TFormColorNomAsg(QWidget* owner);

  // The table whose current row the panel shows and edits (the subject
  // names).
  void SetTable(dbase::Table* table) { table_ = table; }
  // The samples take the current row's colours: COLORFONDO and COLORFUENT
  // when their texts are not empty, ESTILOFOND always.
  void ShowRow();
  // "Color": the dialog preset from the row; after OK the samples change at
  // once and the row takes the three values, as decimal texts, and is
  // posted.
  void BColorAsigClick();

  const ColourSamples& Samples() const { return *samples_; }
  QPushButton* BColorAsig() const { return button_; }

 private:
  dbase::Table* table_ = nullptr;
  std::unique_ptr<ColourSamples> samples_;
  QPushButton* button_;
};
