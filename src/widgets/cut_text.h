// A one-line text cut to a width, as the timetables show and print their
// names and the layout editors show their elements.
#pragma once

class QFont;
class QString;

// A line wider than `width` in the font ends after its last whole letter
// (its ink within the width) followed by "…", so that a cut name never
// reads as another whole one ("1ºESOÑ" in a box that holds five letters
// reads "1ºES…", never "1ºESO"); the mark alone where no letter leaves it
// room, and empty where not even the mark fits. A line that fits is kept
// whole.
QString WholeLettersWithin(const QFont& font, const QString& line, double width);
