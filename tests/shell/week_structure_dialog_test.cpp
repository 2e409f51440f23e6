// The week-structure editor: its lists, the position each button hands to
// its operation, and how it closes.
#include "shell/week_structure_dialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/shell_dialogs_fixture.h"
#include "support/ui/ui_harness.h"

namespace {

using WeekStructureDialog = ShellDialogTest;

std::vector<QString> Items(const QComboBox* list) {
  std::vector<QString> items;
  for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i));
  return items;
}

TEST_F(WeekStructureDialog, ListsOfferEveryPlaceOfTheWeekAndOneAfterIt) {
  Model().Parameters.DaysPerWeek = 2;
  Model().Parameters.HoursPerDay = 3;
  auto editor = CreateForm<TFormModifEstructHorario>(nullptr);
  EXPECT_EQ(editor->windowTitle(), "Modificar la estructura del horario");
  QComboBox* hours = FindNamed<QComboBox>(editor.get(), "CBHora");
  QComboBox* days = FindNamed<QComboBox>(editor.get(), "CBDia");
  ASSERT_TRUE(hours && days);
  EXPECT_EQ(Items(hours), (std::vector<QString>{"1", "2", "3", "4"}));
  EXPECT_EQ(Items(days), (std::vector<QString>{"1", "2", "3"}));
  EXPECT_EQ(hours->currentIndex(), 0);
  EXPECT_EQ(days->currentIndex(), 0);
  EXPECT_TRUE(FindNamed<QPushButton>(editor.get(), "BInsertarHora")->isDefault());
}

// A week of 2 days of 4 hours (8 half-hours a day) with sessions on Monday
// at hour 3 (cell 4) and on Tuesday at hour 1 (cell 8): each button works at
// the chosen number of its list and closes with 1. Cells are compared in
// order, unplaced (-1) first.
TEST_F(WeekStructureDialog, EachButtonWorksAtTheChosenNumber) {
  struct Case {
    const char* button;
    int chosen;  // list index: the number shown minus 1
    int days, hours;
    std::vector<int> cells;
  };
  for (const Case& c : {
           Case{"BInsertarHora", 1, 2, 5, {6, 10}},    // before hour 2: hour 3 becomes 4
           Case{"BInsertarHora", 4, 2, 5, {4, 10}},    // after the last hour
           Case{"BEliminarHora", 0, 2, 3, {-1, 2}},    // hour 1 goes, and Tuesday's session with it
           Case{"BEliminarHora", 2, 2, 3, {-1, 6}},    // hour 3 goes with Monday's session
           Case{"BInsertarDia", 0, 3, 4, {12, 16}},    // a free Monday
           Case{"BEliminarDia", 1, 1, 4, {-1, 4}},     // Tuesday goes
       }) {
    SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.chosen + 1));
    ResetCurrentModel();
    BuildPlacedWeek(2, 4, {4, 8});
    auto editor = CreateForm<TFormModifEstructHorario>(nullptr);
    const bool hourButton = std::string(c.button).find("Hora") != std::string::npos;
    FindNamed<QComboBox>(editor.get(), hourButton ? "CBHora" : "CBDia")->setCurrentIndex(c.chosen);
    UnsavedEdits = false;
    QTest::mouseClick(FindNamed<QPushButton>(editor.get(), c.button), Qt::LeftButton);
    EXPECT_EQ(editor->result(), 1);
    EXPECT_TRUE(editor->WeekChanged());
    EXPECT_TRUE(UnsavedEdits);
    EXPECT_EQ(Model().Parameters.DaysPerWeek, c.days);
    EXPECT_EQ(Model().Parameters.HoursPerDay, c.hours);
    EXPECT_EQ(PlacedCells(), c.cells);
    EXPECT_TRUE(ui_.Messages().empty());
  }
}

TEST_F(WeekStructureDialog, WhatCannotChangeTheWeekChangesNothing) {
  BuildPlacedWeek(1, 1, {0});
  const std::vector<int> before = PlacedCells();

  // The only hour and the only day stay: the user is told, the editor open.
  for (const char* button : {"BEliminarHora", "BEliminarDia"}) {
    SCOPED_TRACE(button);
    ui_.Clear();
    auto editor = CreateForm<TFormModifEstructHorario>(nullptr);
    editor->show();
    QTest::mouseClick(FindNamed<QPushButton>(editor.get(), button), Qt::LeftButton);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->WeekChanged());
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0].icon, platform::MessageIcon::Stop);
    EXPECT_EQ(ui_.Messages()[0].text, std::string(button) == "BEliminarHora"
                                          ? "No se puede eliminar la \xFAnica hora del d\xED" "a."
                                          : "No se puede eliminar el \xFAnico d\xED" "a de la semana.");
  }
  EXPECT_EQ(Model().Parameters.HoursPerDay, 1);
  EXPECT_EQ(Model().Parameters.DaysPerWeek, 1);
  EXPECT_EQ(PlacedCells(), before);
  EXPECT_FALSE(UnsavedEdits);

  // At 20 hours an insertion changes nothing and still closes with 1.
  Model().Parameters.HoursPerDay = 20;
  auto full = CreateForm<TFormModifEstructHorario>(nullptr);
  full->CBHora()->setCurrentIndex(20);
  QTest::mouseClick(full->BInsertarHora(), Qt::LeftButton);
  EXPECT_EQ(full->result(), 1);
  EXPECT_FALSE(full->WeekChanged());
  EXPECT_EQ(Model().Parameters.HoursPerDay, 20);
  EXPECT_FALSE(UnsavedEdits);

  // Cancelling closes with 2, and so does the border.
  bool changed = true;
  OnNextModal([](QDialog* dialog) { QTest::mouseClick(FindNamed<QPushButton>(dialog, "BCancelar"), Qt::LeftButton); });
  EXPECT_EQ(TFormModifEstructHorario::Run(nullptr, &changed), 2);
  EXPECT_FALSE(changed);
  OnNextModal([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  EXPECT_EQ(TFormModifEstructHorario::Run(nullptr), 2);
  EXPECT_EQ(Model().Parameters.HoursPerDay, 20);
}

}  // namespace
