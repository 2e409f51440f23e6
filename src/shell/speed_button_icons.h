// The pictures of the main window's speed buttons, drawn by the program.
#pragma once

#include <QIcon>
#include <string_view>

// The picture of the speed button of that name; an empty icon for a name
// without one.
QIcon SpeedButtonIcon(std::string_view button);
