// What the tests of the shell's dialogs share: a small placed timetable in
// the current model, and driving a dialog from inside its modal loop.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "bench/model_building.h"
#include "engine/model/engine_state.h"
#include "engine/model/session_rings.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/data_entry_services.h"
#include "engine/preparation/session_building.h"
#include "platform/user_interface.h"
#include "storage/open_data_set.h"
#include "support/model_fixture.h"
#include "support/timetable_builder.h"

// Runs `act` on the first modal dialog other than `other` once it is shown,
// that is from inside its exec(): how a test answers a dialog that a
// static Run or a button opens modally.
inline void OnNextModal(std::function<void(QDialog*)> act, const QWidget* other = nullptr) {
  auto* timer = new QTimer(qApp);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, act = std::move(act), other] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    const bool found = dialog && dialog != other && dialog->isVisible();
    if (!found && clock->elapsed() < 5000) return;
    timer->stop();
    timer->deleteLater();
    if (found) {
      act(dialog);
    } else {
      ADD_FAILURE() << "no modal dialog was shown";
    }
  });
  timer->start(5);
}

// The current model emptied, with a scripted user answering its messages.
class ShellDialogTest : public ScriptedModelFixture {
 protected:
  void SetUp() override {
    ScriptedModelFixture::SetUp();
    SetDataEntryServices(&errors_);
    FreshLayoutConnection = NoEntry;
    BlockLinkCounter = -1;
    DataFileVersion() = 'Q';
    UnsavedEdits = false;
  }
  void TearDown() override {
    SetDataEntryServices(nullptr);
    UnsavedEdits = false;
    ScriptedModelFixture::TearDown();
  }

  // A week of `days` x `hours` with one line, LEN of group G, teacher T in
  // room R, taught in single hours placed at `cells` (one session each).
  void BuildPlacedWeek(int days, int hours, const std::vector<int>& cells) {
    TimetableModel& model = Model();
    model.Parameters.DaysPerWeek = days;
    model.Parameters.HoursPerDay = hours;
    model.UpdateDayBands();
    AddEntity(EntityTable::Groups, "G");
    AddEntity(EntityTable::Teachers, "T");
    AddEntity(EntityTable::Rooms, "R");
    AddSubjectName("LEN");
    const std::string count = std::to_string(cells.size());
    const std::string sessions(cells.size(), '1');
    AddLine({.subject = "LEN", .group = "G", .teacher = "T", .room = "R", .hours = count, .sessions = sessions});
    model.KeysPending = true;
    ASSERT_EQ(PrepareSessionTable(PreparationCaller::NewSolution), 1);
    std::size_t next = 0;
    for (int i = 0; i <= model.LastSessionIndex && next < cells.size(); ++i) {
      if (model.Sessions[i].Line == 0) PlaceRing(i, cells[next++]);
    }
    ASSERT_EQ(next, cells.size());
    model.SolutionPresent = true;
    ui_.Clear();
  }

  // The placed cells of the line's sessions in ascending order (-1 for each
  // one unplaced).
  static std::vector<int> PlacedCells() {
    std::vector<int> cells;
    const TimetableModel& model = Model();
    for (int i = 0; i <= model.LastSessionIndex; ++i) {
      if (model.Sessions[i].Line == 0) cells.push_back(model.Sessions[i].PlacedCell);
    }
    std::sort(cells.begin(), cells.end());
    return cells;
  }

  HeadlessDataEntry errors_;
};
