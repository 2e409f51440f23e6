// The data set held by the current model, as bytes: every record in use of
// the data tables and the week, for comparing two data sets byte for byte.
#pragma once

#include <string>

#include "engine/model/timetable_model.h"

inline std::string DataSetBytes() { return DataTablesImage(Model()); }
