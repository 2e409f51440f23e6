// The two layout dialogs on screen, driven by the mouse and keys: an
// element placed where the band is pressed and then dragged (on the cell
// editor's grid, freely on the page header), the band selectable until the
// first element button, OK refusing a field with the dialog left open,
// what each view shows, and the paper's numbers alike under every system
// language.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/user_interface.h"
#include "reports/cell_layout_dialog.h"
#include "reports/element_band_view.h"
#include "reports/layout_fixture.h"
#include "reports/print_selection_dialog.h"
#include "solution/rules/grid_modes.h"
#include "storage/settings_file.h"
#include "support/numeric_locale.h"
#include "support/ui/ui_harness.h"

namespace {

class LayoutDialogsTest : public ScriptedModelFixture {
 protected:
  void SetUp() override {
    ScriptedModelFixture::SetUp();
    SetDefaultSettings();
  }

  template <class Dialog>
  static void ShowAndWait(Dialog& dialog) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }

  // Presses the band at a point (band pixels), or drags a label by its
  // body, with the left button.
  static void PressBand(ElementBandView* view, QPoint at) {
    QTest::mouseClick(view->Band(), Qt::LeftButton, {}, at);
  }
  static void Drag(QWidget* control, QPoint from, QPoint by) {
    QTest::mousePress(control, Qt::LeftButton, {}, from);
    QTest::mouseMove(control, from + by);
    QTest::mouseRelease(control, Qt::LeftButton, {}, from + by);
  }
};

TEST_F(LayoutDialogsTest, ThePageHeaderTakesAnElementWhereTheBandIsPressed) {
  TFormSelecImprimir dialog(nullptr, SingleTeacherMode);
  ShowAndWait(dialog);
  ElementBandView* view = dialog.BandView();
  auto* deleteButton = FindNamed<QPushButton>(&dialog, "BBorrar");

  // The band can be selected for sizing until an element button is pressed.
  PressBand(view, {400, 70});
  EXPECT_EQ(view->SizeControl().Target(), ElementBandView::BandTarget);
  EXPECT_FALSE(deleteButton->isEnabled());

  QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BTitulo"), Qt::LeftButton);
  EXPECT_EQ(view->SizeControl().Target(), report::SizeControlGeometry::NoTarget);
  PressBand(view, {37, 45});
  QLabel* label = view->Label(7);
  ASSERT_TRUE(label->isVisible());
  EXPECT_EQ(label->pos(), QPoint(37, 45));
  EXPECT_EQ(label->text(), QString::fromUtf8("Título"));
  EXPECT_FALSE(FindNamed<QPushButton>(&dialog, "BTitulo")->isChecked()) << "the buttons released";

  PressBand(view, {400, 70});
  EXPECT_NE(view->SizeControl().Target(), ElementBandView::BandTarget) << "no longer after a button";

  // Dragged freely: no grid here.
  Drag(label, {2, 2}, {5, 3});
  EXPECT_EQ(view->SizeControl().Target(), 7);
  EXPECT_EQ(label->pos(), QPoint(42, 48));
  EXPECT_TRUE(deleteButton->isEnabled());
  EXPECT_EQ(dialog.Editor().Band.Labels[7].Box.Left, 42);

  // A size typed into the size box takes effect; its Enter key does not
  // close the dialog.
  auto* size = FindNamed<QComboBox>(&dialog, "FontSizeCombo");
  size->setFocus();
  size->clearEditText();
  QTest::keyClicks(size, "14");
  QTest::keyClick(size, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.Editor().Band.Labels[7].Font.Size, 14);

  // The product label is never selected; the centre never moved.
  QTest::mouseClick(view->Label(0), Qt::LeftButton, {}, {2, 2});
  EXPECT_EQ(view->SizeControl().Target(), 7);
  Drag(view->Label(1), {2, 2}, {20, 20});
  EXPECT_EQ(view->SizeControl().Target(), 1);
  EXPECT_EQ(view->Label(1)->pos(), QPoint(120, 0));
  EXPECT_FALSE(deleteButton->isEnabled());
}

TEST_F(LayoutDialogsTest, TheCellEditorPlacesAtThePointAndMovesOnItsGrid) {
  TFormConfCelda dialog(nullptr, SingleTeacherMode);
  ShowAndWait(dialog);
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Configuración de celda de Profesor"));
  EXPECT_TRUE(FindNamed<QCheckBox>(&dialog, "CBAcumularGrupos")->isVisible());
  EXPECT_TRUE(FindNamed<QCheckBox>(&dialog, "CBOcultarColumnaHoras")->isVisible());
  EXPECT_FALSE(FindNamed<QCheckBox>(&dialog, "CBUnoSolo")->isVisible());
  ElementBandView* view = dialog.BandView();

  QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BAbrevAula"), Qt::LeftButton);
  PressBand(view, {37, 11});
  QLabel* label = view->Label(1);  // the teacher's free slot
  ASSERT_TRUE(label->isVisible());
  EXPECT_EQ(label->pos(), QPoint(37, 11));
  EXPECT_EQ(label->text(), "AULA");

  Drag(label, {2, 2}, {5, 3});
  EXPECT_EQ(label->pos(), QPoint(40, 16)) << "moved onto the 8-pixel grid";
  // The band is sized from its right edge, on the grid too.
  PressBand(view, {80, 20});
  ASSERT_EQ(view->SizeControl().Target(), ElementBandView::BandTarget);
  auto* rightHandle = dialog.findChild<QWidget*>("SizeControlHandle3");
  ASSERT_NE(rightHandle, nullptr);
  ASSERT_TRUE(rightHandle->isVisible());
  Drag(rightHandle, {3, 3}, {29, 0});
  EXPECT_EQ(view->Band()->width(), 120) << "92 + 29 snapped";

  QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
  const CellLayout& layout = CellLayouts[SingleTeacherLayout].Layout;
  EXPECT_EQ(layout.CellWidth, 120);
  EXPECT_STREQ(layout.CellCodes[1], "Au4");
  EXPECT_EQ(layout.CellBoxes[1].Left, 40);
  EXPECT_EQ(layout.CellBoxes[1].Top, 16);

  TFormConfCelda groups(nullptr, SingleGroupMode);
  ShowAndWait(groups);
  EXPECT_EQ(groups.windowTitle(), QString::fromUtf8("Configuración de celda de Grupo"));
  EXPECT_FALSE(FindNamed<QCheckBox>(&groups, "CBAcumularGrupos")->isVisible());
}

TEST_F(LayoutDialogsTest, OkKeepsTheDialogOpenOnAFieldThatDoesNotConvert) {
  CellLayoutEntry& entry = CellLayouts[AllGroupsLayout];
  std::vector<char> before(sizeof entry.Layout);
  std::memcpy(before.data(), &entry.Layout, sizeof entry.Layout);
  TFormSelecImprimir dialog(nullptr, AllGroupsMode);
  ShowAndWait(dialog);
  for (const char* hidden : {"CBComentarios", "CBListaProf", "CBHorActual", "CBUnoSolo", "CBAjustarCeldas",
                             "EdDepart", "BFuenteListados", "BNumero", "BTutor"}) {
    EXPECT_FALSE(FindNamed<QWidget>(&dialog, hidden)->isVisible()) << hidden;
  }
  EXPECT_TRUE(FindNamed<QWidget>(&dialog, "BPagina")->isVisible());

  auto* margin = FindNamed<QLineEdit>(&dialog, "EditMargenSup");
  margin->setText("10,5");
  FindNamed<QCheckBox>(&dialog, "CBBorrador")->setChecked(true);
  QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.find("\"10,5\""), std::string::npos);
  EXPECT_EQ(dialog.focusWidget(), margin);
  EXPECT_EQ(std::memcmp(before.data(), &entry.Layout, sizeof entry.Layout), 0) << "nothing written";

  margin->setText("12");
  QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(entry.Layout.MarginTop, 12.0f);
  EXPECT_EQ(entry.Layout.Draft, 1);
}

// Under a decimal-comma system language the dialog shows the stored paper
// and margins as it does under any other, OK takes them as shown, and a
// fraction typed with a comma or a point is the number typed.
TEST_F(LayoutDialogsTest, ThePaperAndMarginsStandAsTypedUnderADecimalCommaLanguage) {
  NumericLocale locale(DecimalCommaLocale);
  ASSERT_TRUE(locale.Active()) << DecimalCommaLocale << " is not available: tools/install-deps.sh makes it";
  CellLayout& layout = CellLayouts[SingleTeacherLayout].Layout;
  const auto text = [](QDialog& dialog, const char* name) { return FindNamed<QLineEdit>(&dialog, name)->text(); };
  for (const char* typed : {"215,9", "215.9"}) {
    SCOPED_TRACE(typed);
    {
      TFormSelecImprimir dialog(nullptr, SingleTeacherMode);
      ShowAndWait(dialog);
      EXPECT_EQ(text(dialog, "EditAlto"), "297");
      for (const char* margin : {"EditMargenSup", "EditMargenInf", "EditMargenDer", "EditMargenIzq"}) {
        EXPECT_EQ(text(dialog, margin), "10") << margin;
      }
      FindNamed<QLineEdit>(&dialog, "EditAncho")->setText(typed);
      QTest::mouseClick(FindNamed<QPushButton>(&dialog, "BOK"), Qt::LeftButton);
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
      EXPECT_FLOAT_EQ(layout.PaperWidth, 215.9f);
      EXPECT_FLOAT_EQ(layout.MarginTop, 10.0f);
    }
    TFormSelecImprimir again(nullptr, SingleTeacherMode);
    EXPECT_EQ(text(again, "EditAncho"), "215,9");
    layout.PaperWidth = 210;
  }
}

}  // namespace

// "Desde horario nº" and "hasta horario nº" count timetables: a letter
// typed or pasted never gets in, digits do.
TEST_F(LayoutDialogsTest, TheTimetableNumbersTakeDigitsOnly) {
  TFormSelecImprimir dialog(nullptr, SingleTeacherMode);
  ShowAndWait(dialog);
  for (const char* name : {"EdDesde", "EdHasta"}) {
    SCOPED_TRACE(name);
    auto* edit = FindNamed<QLineEdit>(&dialog, name);
    edit->setFocus();
    QTest::keyClicks(edit, "ZZZQ");
    EXPECT_EQ(edit->text(), "");
    QTest::keyClicks(edit, "1a2-");
    EXPECT_EQ(edit->text(), "12");

    QApplication::clipboard()->setText(QStringLiteral("ZZZQ"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12");
    ASSERT_EQ(ui_.Messages().size(), 1u) << "a paste refused is said";
    EXPECT_NE(ui_.Messages()[0].text.find("ZZZQ"), std::string::npos);
    ui_.Clear();
    QApplication::clipboard()->setText(QStringLiteral("30"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "1230");
  }
}
