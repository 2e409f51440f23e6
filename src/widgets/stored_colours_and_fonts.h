// Colours and font faces as data sets and settings store them, on Qt: a
// colour is a Windows value (0x00BBGGRR, or one of the system colours), a
// face is a Windows face name.
#pragma once

#include <QColor>
#include <cstdint>

// The colour a stored value stands for; the system colours a layout meets
// as a default desktop shows them.
QColor StoredColour(int32_t value);

// Maps the faces the layouts name (Arial, Courier New, Times New Roman) to
// installed faces of the same metrics (Liberation Sans, Mono and Serif);
// once per program, before the first such font is used.
void InstallFontSubstitutions();
