// The faces the layouts name (Arial, Courier New, Times New Roman), drawn
// with installed faces of the same metrics (Liberation Sans, Mono and Serif);
// and the stored fonts of the settings as Qt fonts.
#pragma once

class QFont;
class QString;
struct FontRecord;

// Maps the faces once per program, before the first such font is used.
void InstallFontSubstitutions();

// A stored font as a Qt font of its face, points and style.
QFont FontOfRecord(const FontRecord& record);
// A chosen font into a stored one: its size and style, and its face when
// the face's name can be stored (Windows-1252, at most 51 characters); the
// colour stays.
void TakeFont(FontRecord& record, const QFont& font);
// Only the face, likewise; false (and nothing changed) when it cannot be
// stored.
bool TakeFaceName(FontRecord& record, const QString& family);
