// The windows of the planning tools, as the rooms below open them: the
// data window's "Añadir ..." buttons and the main menu's "Configurar
// plantillas" find them by name (shell/hosted_windows.h).
#pragma once

// Installs the launchers "TFormAnadirProfes", "TFormAnadirAulas",
// "TFormAnadirGrupo" and "TMarcoPlanti"; the application calls it once at
// start-up.
void InstallPlanningLaunchers();
