/*
 * Provides the single hub and forwards a run's timetable changes.
 */
#include "widgets/model_change_hub.h"

ModelChangeHub& ChangeHub() {
  static ModelChangeHub hub;
  return hub;
}

void HubRunHost::TimetableChanged() { ChangeHub().NotifyTimetableChanged(); }
