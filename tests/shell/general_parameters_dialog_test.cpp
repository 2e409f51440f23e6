// The general parameters dialog: every component shows and takes its own
// parameter, OK closes with the result of the rules, a retry reopens with
// what the user typed, and the structure button closes the dialog only
// after the week-structure editor worked.
#include "shell/general_parameters_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

#include "bench/model_building.h"
#include "shell/shell_dialogs_fixture.h"
#include "storage/cell_layout.h"
#include "support/ui/ui_harness.h"

namespace {

using GeneralParametersDialog = ShellDialogTest;

const char* const kChecks[] = {"CBMediasHoras", "CBPrGrAs",    "CBProfIndet",  "CBAulaIndet",
                               "CBAulasAlter",  "CBConexFlex", "CBMacrosPref", "CBNoNuevosNomasgProfGrupAula"};

// QSpinBox::setValue clamps to the box's range, so a value outside it lands at the nearest bound
// rather than failing.
void SetSpin(QWidget* dialog, const char* name, int value) { FindNamed<QSpinBox>(dialog, name)->setValue(value); }

// A real mouse click on BOK, so the dialog's own accept handler runs its rules instead of the test
// calling accept directly.
void ClickOk(QWidget* dialog) { QTest::mouseClick(FindNamed<QPushButton>(dialog, "BOK"), Qt::LeftButton); }

// Fields and parameters pair up by position: index i of kChecks, of the expected check states and
// of the compared parameter vector all name the same option. The three parameters set to 1 are the
// checks expected at indices 1, 4 and 7.
TEST_F(GeneralParametersDialog, EveryComponentShowsAndTakesItsOwnParameter) {
  GeneralParameters& p = Model().Parameters;
  p.DaysPerWeek = 6;
  p.HoursPerDay = 8;
  p.Cuts[0] = 2;
  p.Cuts[1] = 4;
  p.Cuts[2] = 7;
  p.MaxTeacherHoursPerDay = 6;
  p.MinTeacherHoursPerDay = 1;
  p.UseTeacherGroupRoomView = 1;
  p.UseAlternativeRooms = 1;
  p.LockEntityNames = 1;
  auto dialog = CreateForm<TFormParaGen>(nullptr);
  EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Parámetros generales"));
  // Cuts four to six show 0 because the test never set them.
  const std::vector<std::pair<const char*, int>> spins = {
      {"EdDias", 6},    {"EdHoras", 8},   {"EdCorte1", 2},   {"EdCorte2", 4},  {"EdCorte3", 7},
      {"EdCorte4", 0},  {"EdCorte5", 0},  {"EdCorte6", 0},   {"EdMaxHoras", 6}, {"EdMinHoras", 1}};
  for (const auto& [name, value] : spins) EXPECT_EQ(FindNamed<QSpinBox>(dialog.get(), name)->value(), value) << name;
  const std::vector<bool> checked = {false, true, false, false, true, false, false, true};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(FindNamed<QCheckBox>(dialog.get(), kChecks[i])->isChecked(), checked[i]) << kChecks[i];
  EXPECT_TRUE(dialog->EdDias()->isEnabled());
  EXPECT_TRUE(dialog->EdHoras()->isEnabled());

  // Every component turned to another value lands in its own parameter.
  SetSpin(dialog.get(), "EdDias", 4);
  SetSpin(dialog.get(), "EdHoras", 9);
  // Ascending cuts filled from the left pass the rules, so OK accepts; std::equal then compares
  // all six against the stored cuts.
  const int cuts[6] = {1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 6; ++i) SetSpin(dialog.get(), ("EdCorte" + std::to_string(i + 1)).c_str(), cuts[i]);
  SetSpin(dialog.get(), "EdMaxHoras", 8);
  SetSpin(dialog.get(), "EdMinHoras", 3);
  for (const char* name : kChecks) FindNamed<QCheckBox>(dialog.get(), name)->toggle();
  ClickOk(dialog.get());
  // A result of 1 is the accepted code, the same one the rules test treats as acceptance.
  EXPECT_EQ(dialog->result(), 1);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(p.DaysPerWeek, 4);
  EXPECT_EQ(p.HoursPerDay, 9);
  EXPECT_TRUE(std::equal(std::begin(cuts), std::end(cuts), p.Cuts));
  EXPECT_EQ(p.MaxTeacherHoursPerDay, 8);
  EXPECT_EQ(p.MinTeacherHoursPerDay, 3);
  EXPECT_EQ((std::vector<int32_t>{p.HalfHourMode, p.UseTeacherGroupRoomView, p.UseUndeterminedTeacher,
                                  p.UseUndeterminedRoom, p.UseAlternativeRooms, p.UseFlexibleConnections,
                                  p.UsePreferenceMacros, p.LockEntityNames}),
            (std::vector<int32_t>{1, 0, 1, 1, 0, 1, 1, 0}));
  EXPECT_TRUE(dialog->Result().Changed);
  EXPECT_TRUE(UnsavedEdits);

  // With a solution the week's size is changed only through the editor.
  Model().SolutionPresent = true;
  // A fresh form is made after the flag is set, so the enabled state of days and hours is read
  // from the model with a solution present.
  dialog = CreateForm<TFormParaGen>(nullptr);
  EXPECT_FALSE(dialog->EdDias()->isEnabled());
  EXPECT_FALSE(dialog->EdHoras()->isEnabled());
  EXPECT_TRUE(dialog->BEstructHor()->isEnabled());
}

TEST_F(GeneralParametersDialog, OkClosesWithTheResultOfTheRules) {
  // The result codes follow the rules in order: 3 for cuts with a gap, such as 3, 0, 5, where the
  // second is empty; 2 for half hours switched off while in use; 1 for acceptance with no message.
  struct Case {
    const char* name;
    std::array<int, 6> cuts;
    bool halfHoursInUse;
    int result;
    const char* message;
  };
  for (const Case& c : {
           Case{"cuts 3, 0, 5", {3, 0, 5, 0, 0, 0}, false, 3, "Los cortes deben estar acumulados a la izquierda"},
           Case{"half hours switched off while a line has 2\xBD hours", {3, 5, 0, 0, 0, 0}, true, 2,
                "Se ha encontrado alguna asignatura que utiliza medias horas. \n No se puede cambiar esta "
                "opci\xF3n."},
           Case{"cuts 3, 5, 0", {3, 5, 0, 0, 0, 0}, false, 1, nullptr},
       }) {
    SCOPED_TRACE(c.name);
    // Each case starts from a reset model, so the half-hour line added by one case cannot leak
    // into the next.
    ResetCurrentModel();
    UnsavedEdits = false;
    ui_.Clear();
    // Half hours start on and the case turns the box off, so only an accepted dialog stores 0
    // here; a refusal leaves it at 1.
    Model().Parameters.HalfHourMode = 1;
    // A 2½-hour line is the use of half hours that blocks switching the mode off.
    if (c.halfHoursInUse) AddLine({.subject = "MAT", .hours = "2\xBD"});
    const GeneralParameters before = Model().Parameters;
    auto dialog = CreateForm<TFormParaGen>(nullptr);
    for (int i = 0; i < 6; ++i) dialog->EdCorte(i)->setValue(c.cuts[i]);
    dialog->CBMediasHoras()->setChecked(false);
    // Max hours 9 marks whether the fields were stored: it appears in the model only when the
    // dialog accepted.
    dialog->EdMaxHoras()->setValue(9);
    ClickOk(dialog.get());
    EXPECT_EQ(dialog->result(), c.result);
    EXPECT_EQ(MessageTexts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    const bool accepted = c.result == 1;
    EXPECT_EQ(dialog->Result().Changed, accepted);
    EXPECT_EQ(UnsavedEdits, accepted);
    EXPECT_EQ(Model().Parameters.MaxTeacherHoursPerDay, accepted ? 9 : before.MaxTeacherHoursPerDay);
    EXPECT_EQ(Model().Parameters.HalfHourMode, accepted ? 0 : 1);
  }
}

// The command loop of the main window: Run again with the fields of a retry.
TEST_F(GeneralParametersDialog, ARetryReopensWithWhatTheUserTyped) {
  // Cuts 3, 0, 5 break the left-fill rule, so Run returns Retry with the typed fields and stores
  // nothing: the first cut stays 0.
  OnNextModal([](QDialog* dialog) {
    SetSpin(dialog, "EdCorte1", 3);
    SetSpin(dialog, "EdCorte3", 5);
    SetSpin(dialog, "EdMinHoras", 4);
    ClickOk(dialog);
  });
  const TFormParaGen::Outcome retry = TFormParaGen::Run(nullptr);
  EXPECT_EQ(retry.Result, ParametersResult::Retry);
  EXPECT_FALSE(retry.Changed);
  EXPECT_EQ(Model().Parameters.Cuts[0], 0);

  std::vector<int> shown;
  OnNextModal([&shown](QDialog* dialog) {
    for (const char* name : {"EdCorte1", "EdCorte2", "EdCorte3", "EdMinHoras"}) {
      shown.push_back(FindNamed<QSpinBox>(dialog, name)->value());
    }
    SetSpin(dialog, "EdCorte2", 4);
    ClickOk(dialog);
  });
  // Passing the retry's fields reopens the dialog with what was typed (3, 0, 5 and min hours 4).
  // Filling the second cut with 4 gives 3, 4, 5, which passes, and the fourth cut stays 0.
  const TFormParaGen::Outcome accepted = TFormParaGen::Run(nullptr, &retry.Fields);
  EXPECT_EQ(shown, (std::vector<int>{3, 0, 5, 4}));
  EXPECT_EQ(accepted.Result, ParametersResult::Accepted);
  EXPECT_TRUE(accepted.Changed);
  EXPECT_EQ((std::vector<int32_t>(Model().Parameters.Cuts, Model().Parameters.Cuts + 4)),
            (std::vector<int32_t>{3, 4, 5, 0}));
  EXPECT_EQ(Model().Parameters.MinTeacherHoursPerDay, 4);

  // Escape cancels with nothing stored.
  UnsavedEdits = false;
  OnNextModal([](QDialog* dialog) {
    SetSpin(dialog, "EdMaxHoras", 1);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  const TFormParaGen::Outcome cancelled = TFormParaGen::Run(nullptr);
  EXPECT_EQ(cancelled.Result, ParametersResult::Cancelled);
  EXPECT_FALSE(cancelled.Changed);
  // Max hours keeps its earlier value of 5: Escape discards the 1 typed.
  EXPECT_EQ(Model().Parameters.MaxTeacherHoursPerDay, 5);
  EXPECT_FALSE(UnsavedEdits);
}

TEST_F(GeneralParametersDialog, TheStructureButtonClosesOnceTheEditorWorked) {
  // The built week has four hours a day, as the check after the cancelled editor shows. Its two
  // placed cells let the test see them renumbered once an hour goes.
  BuildPlacedWeek(2, 4, {4, 8});
  // Every layout spans hours 2 to 3, so the test can tell that each one was rewritten by the
  // deletion.
  for (CellLayoutEntry& entry : CellLayouts) {
    entry.Layout.FirstHour = 2;
    entry.Layout.LastHour = 3;
  }
  auto dialog = CreateForm<TFormParaGen>(nullptr);
  dialog->show();
  // This 1 is typed but never stored: the editor closes the dialog without saving its fields, so
  // max hours stays 5.
  dialog->EdMaxHoras()->setValue(1);

  // A cancelled editor leaves the dialog open and the week as it was.
  OnNextModal([](QDialog* editor) { QTest::mouseClick(FindNamed<QPushButton>(editor, "BCancelar"), Qt::LeftButton); });
  QTest::mouseClick(dialog->BEstructHor(), Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Model().Parameters.HoursPerDay, 4);
  EXPECT_EQ(CellLayouts[0].Layout.FirstHour, 2);

  // Hour 2 deleted: the dialog closes accepted without storing its fields,
  // and every layout shows the three hours left.
  OnNextModal([](QDialog* editor) {
    // Index 1 in the hour list picks hour 2, the one deleted.
    FindNamed<QComboBox>(editor, "CBHora")->setCurrentIndex(1);
    QTest::mouseClick(FindNamed<QPushButton>(editor, "BEliminarHora"), Qt::LeftButton);
  });
  QTest::mouseClick(dialog->BEstructHor(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  // The outcome is read after the dialog has closed itself, which it does only once the editor has
  // worked.
  const TFormParaGen::Outcome outcome = dialog->Result();
  EXPECT_EQ(outcome.Result, ParametersResult::Accepted);
  EXPECT_TRUE(outcome.Changed);
  EXPECT_TRUE(UnsavedEdits);
  EXPECT_EQ(Model().Parameters.HoursPerDay, 3);
  EXPECT_EQ(Model().Parameters.MaxTeacherHoursPerDay, 5);
  // The two placed cells move from 4 and 8 to 2 and 6 once the hour is gone.
  EXPECT_EQ(PlacedCells(), (std::vector<int>{2, 6}));
  for (const CellLayoutEntry& entry : CellLayouts) {
    EXPECT_EQ(entry.Layout.FirstHour, 1);
    EXPECT_EQ(entry.Layout.LastHour, 3);
  }
}

}  // namespace
