#include "planning/planning_launchers.h"

void InstallPlanningLaunchers() {}
