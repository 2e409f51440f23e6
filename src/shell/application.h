// Start-up of the application: the folders and the platform services the
// windows and the engine share.
#pragma once

class QApplication;
class QtUserInterface;

// The title of the application object.
inline constexpr const char* kApplicationTitle = "Zedavozi. Generador de horarios ";

// Settles what Qt needs from the environment before the application object
// exists: a private runtime folder when the session has none, and a message
// handler that drops the offscreen platform's note on size hints.
void PrepareEnvironment();

// Names and titles the application, settles StartFolder (creating it on the
// first start) and installs the Qt user interface. False when StartFolder
// cannot be created.
[[nodiscard]] bool InitialiseApplication(QApplication& app);

// The Qt user interface installed by InitialiseApplication.
QtUserInterface& ApplicationUI();
