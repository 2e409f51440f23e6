// The one place where the windows learn that the model changed. The model
// is global; whoever changes it (a run, a manual edit, a commit of the data
// window, opening or replacing a data set) says so here once, and every open
// window that shows the model repaints or reloads from these signals instead
// of being called one by one.
#pragma once

#include <QObject>

#include "engine/search/run_host.h"

class ModelChangeHub : public QObject {
  Q_OBJECT

 public:
  void NotifyTimetableChanged() { emit TimetableChanged(); }
  void NotifyDataCommitted() { emit DataCommitted(); }
  void NotifyDataSetReplaced() { emit DataSetReplaced(); }

 signals:
  // Sessions were placed, removed, fixed or marked.
  void TimetableChanged();
  // The data window wrote its tables into the model.
  void DataCommitted();
  // Another data set (or an emptied one) now fills the model.
  void DataSetReplaced();
};

// The application's hub.
ModelChangeHub& ChangeHub();

// The part of a run host that keeps the windows current: every change the
// run makes to the timetable reaches the hub. A run window derives from it.
class HubRunHost : public RunHost {
 public:
  void TimetableChanged() override;
};
