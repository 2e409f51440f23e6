// The faces the layouts name (Arial, Courier New, Times New Roman), drawn
// with installed faces of the same metrics (Liberation Sans, Mono and Serif).
#pragma once

// Maps the faces once per program, before the first such font is used.
void InstallFontSubstitutions();
