// The faces the layouts name (Arial, Courier New, Times New Roman), drawn
// with installed faces of the same metrics (Liberation Sans, Mono and Serif),
// and the fonts the settings files keep.
#pragma once

#include <QFont>

#include "storage/cell_layout.h"

// Maps the faces once per program, before the first such font is used.
void InstallFontSubstitutions();

// The font a settings file keeps (its size in points; none keeps the
// default size).
QFont FontOfRecord(const FontRecord& record);
