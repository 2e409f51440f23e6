#include "widgets/qt_user_interface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/ui/ui_harness.h"

// The box speaks Spanish and each button gives its answer.
TEST(QtUserInterface, MessageBoxButtonsAndAnswers) {
  struct Case {
    platform::MessageButtons buttons;
    QStringList captions;
    QString pressed;
    platform::MessageAnswer answer;
  };
  using platform::MessageAnswer;
  using platform::MessageButtons;
  const Case cases[] = {
      {MessageButtons::Ok, {"Aceptar"}, "Aceptar", MessageAnswer::Ok},
      {MessageButtons::OkCancel, {"Aceptar", "Cancelar"}, "Cancelar", MessageAnswer::Cancel},
      {MessageButtons::YesNo, {"&Sí", "&No"}, "&Sí", MessageAnswer::Yes},
      {MessageButtons::YesNoCancel, {"&Sí", "&No", "Cancelar"}, "&No", MessageAnswer::No},
  };
  QtUserInterface ui;
  for (const Case& c : cases) {
    QStringList shown;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      QAbstractButton* toPress = nullptr;
      for (QAbstractButton* button : box->buttons()) {
        shown << button->text();
        if (button->text() == c.pressed) toPress = button;
      }
      ASSERT_NE(toPress, nullptr);
      toPress->click();
    });
    EXPECT_EQ(ui.ShowMessage("Atenci\xF3n", "\xBFSalvar?", platform::MessageIcon::Question, c.buttons), c.answer);
    shown.sort();
    QStringList expected = c.captions;
    expected.sort();
    EXPECT_EQ(shown, expected);
  }
}

// A message asked from a modal window (a wizard kept on top of the others)
// belongs to it and shows in front of it; otherwise to the main window.
TEST(QtUserInterface, AMessageBelongsToTheModalWindowThatAsks) {
  QtUserInterface ui;
  QWidget main;
  ui.SetWindow(&main);
  QDialog wizard;
  wizard.setWindowFlag(Qt::WindowStaysOnTopHint);
  std::vector<QWidget*> owners;
  const auto answerAndRecord = [&owners] {
    QTimer::singleShot(0, [&owners] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      owners.push_back(box->parentWidget());
      box->button(QMessageBox::Ok)->click();
    });
  };
  QTimer::singleShot(0, [&] {
    answerAndRecord();
    ui.ShowMessage("Atenci\xF3n", "Desde el asistente", platform::MessageIcon::Stop, platform::MessageButtons::Ok);
    wizard.accept();
  });
  wizard.exec();
  answerAndRecord();
  ui.ShowMessage("Atenci\xF3n", "Sin asistente", platform::MessageIcon::Stop, platform::MessageButtons::Ok);
  EXPECT_EQ(owners, (std::vector<QWidget*>{&wizard, &main}));
}

// A message asked while a window of the program other than the main one is
// active (a tool window such as the find dialog) belongs to that window, so
// that it opens in front of it; it is modal to the whole program and takes
// the keyboard. A window busy at work (disabled) leaves it to the main
// window.
TEST(QtUserInterface, AMessageOpensInFrontOfTheWindowTheUserIsIn) {
  QtUserInterface ui;
  QWidget main;
  ui.SetWindow(&main);
  main.show();
  QWidget tool(&main, Qt::Tool);
  tool.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
  struct Case {
    bool busy;
    QWidget* owner;
  };
  for (const Case& c : {Case{false, &tool}, Case{true, &main}}) {
    SCOPED_TRACE(c.busy ? "busy" : "idle");
    tool.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
    tool.setEnabled(!c.busy);
    MessageStanding seen;
    NoteNextMessage(seen, QMessageBox::Ok);
    ui.ShowMessage("Atenci\xF3n", "No se puede reemplazar", platform::MessageIcon::Stop, platform::MessageButtons::Ok);
    EXPECT_EQ(seen.Owner, c.owner);
    EXPECT_EQ(seen.Modality, Qt::ApplicationModal);
    EXPECT_TRUE(seen.Active);
    tool.setEnabled(true);
  }
}

// A message shows names from files and servers as they are: a name that
// looks like markup is not drawn as markup.
TEST(QtUserInterface, AMessageShowsItsTextAsItIs) {
  QtUserInterface ui;
  Qt::TextFormat format = Qt::AutoText;
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    format = box->textFormat();
    shown = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  ui.ShowMessage("Atenci\xF3n", "El archivo <img src=x>.zip de la nube no contiene un horario.",
                 platform::MessageIcon::Stop, platform::MessageButtons::Ok);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown, QStringLiteral("El archivo <img src=x>.zip de la nube no contiene un horario."));
}

// A question that can lose something answers what loses nothing to Enter,
// as to Escape; without a safe answer Enter keeps the first button.
TEST(QtUserInterface, EnterAnswersTheSafeAnswerOfAQuestion) {
  using platform::MessageAnswer;
  struct Case {
    std::optional<MessageAnswer> safe;
    Qt::Key key;
    MessageAnswer answer;
  };
  const Case cases[] = {
      {MessageAnswer::Cancel, Qt::Key_Return, MessageAnswer::Cancel},
      {MessageAnswer::Cancel, Qt::Key_Escape, MessageAnswer::Cancel},
      {std::nullopt, Qt::Key_Return, MessageAnswer::Yes},
  };
  QtUserInterface ui;
  for (const Case& c : cases) {
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      QTest::keyClick(box, c.key);
    });
    EXPECT_EQ(ui.ShowMessage("Atenci\xF3n", "\xBF"
                             "Escribir encima?",
                             platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, c.safe),
              c.answer);
  }
}
