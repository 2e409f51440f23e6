// The main font: the font of the data grids and the report grids, chosen in
// the font dialog or with the tool bar's font and size boxes, kept in the
// settings files.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDialog>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

#include "engine/model/text_utilities.h"
#include "platform/qt/qt_text.h"
#include "shell/main_form.h"
#include "storage/settings_file.h"
#include "widgets/font_faces.h"

namespace {

// The largest size the size box takes; a larger one is not a size a grid
// can show, and is ignored like text that is not a number.
constexpr int kLargestSize = 999;

void SetGridFont(QWidget* grid, const QFont& font) {
  grid->setFont(font);
  if (auto* table = qobject_cast<QTableView*>(grid)) table->horizontalHeader()->setFont(font);
}

}  // namespace

void TMainForm::MFuenteClick(QObject*) {
  FontRecord& main = Settings().MainFont;
  bool chosen = false;
  const QFont font = QFontDialog::getFont(&chosen, FontOfRecord(main), this);
  if (chosen) TakeFont(main, font);
  {
    // The boxes show the font; that is no choice of the user's.
    const QSignalBlocker fonts(fontBox_);
    const QSignalBlocker sizes(sizeBox_);
    fontBox_->setCurrentFont(FontOfRecord(main));
    sizeBox_->setCurrentText(QString::number(main.Size));
  }
  ApplyMainFont();
}

void TMainForm::OvcFontComboBoxChange() {
  (void)TakeFaceName(Settings().MainFont, fontBox_->currentFont().family());
  ApplyMainFont();
}

void TMainForm::OvcComboSizeFontBoxChange() {
  bool number = false;
  const int size = sizeBox_->currentText().trimmed().toInt(&number, 10);
  if (number && size > 0 && size <= kLargestSize) Settings().MainFont.Size = size;
  ApplyMainFont();
}

void TMainForm::ApplyMainFont() {
  const QFont font = FontOfRecord(Settings().MainFont);
  // The timetable grids draw with the cell layouts' fonts instead.
  static const char* const kDataGrids[] = {"DBGridNomAsg",     "DBGridAsigProf",     "DBGridAsigGrup",
                                           "DBGridAsigAula",   "DBGridAsig",         "DBGridAsigDeProf",
                                           "DBGridConex",      "DBGridAsigDepart",   "DBGridProfesDepart"};
  static const char* const kReportGrids[] = {"DBGridSinColocar", "DBGridColocadas", "DBGridFijas",
                                             "DBGridMarcadas",   "DBGridReasig",    "DBGridNoProhib",
                                             "DBGridNoPref",     "DBGridNoAlter",   "DBGridInfoProf",
                                             "DBGridProfDisp",   "DBGridAulasDisp"};
  const auto apply = [&font](QWidget* form, const auto& names) {
    for (const char* name : names) {
      if (auto* grid = form->findChild<QWidget*>(QString::fromLatin1(name))) SetGridFont(grid, font);
    }
  };
  if (dataForm_ && dataForm_->findChild<QWidget*>(QStringLiteral("DBGridNomAsg"))) {
    apply(dataForm_, kDataGrids);
    if (auto* memo = dataForm_->findChild<QWidget*>(QStringLiteral("MemoComent"))) memo->setFont(font);
  }
  if (SolutionWorkspaceWindow* solution = MarcoSoluc()) {
    if (solution->Widget()->findChild<QWidget*>(QStringLiteral("DBGridSinColocar"))) apply(solution->Widget(), kReportGrids);
  }
}
