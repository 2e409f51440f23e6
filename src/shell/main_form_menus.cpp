// The main window's two menus, its tool bar with the four groups of speed
// buttons, and its status bar. Every command is made here once, as a named
// QAction; the tool buttons carry the actions of their menu items.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/main_form.h"
#include "shell/speed_button_icons.h"

namespace {

// Heights of the tool bar and of its groups.
constexpr int kSpeedBarHeight = 38;
constexpr int kGroupHeight = 36;
constexpr int kButtonSize = 32;
constexpr int kIconSize = 24;

// The widths of the status bar's three panels.
constexpr int kStatusWidths[3] = {250, 100, 50};

// The edit commands that cut, copy, paste, delete, insert or duplicate
// records.
constexpr const char* kRecordCommands[] = {"MCortar",         "MCopiar",      "MPegar",
                                           "MBorrar",         "MInsertar",    "MSuprimirLinea",
                                           "MRecuperarLinea", "MDuplicarLinea"};

// The sizes the size box offers.
constexpr int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// A hint as "short|long": the short part is the tool tip, the long part
// what the status bar shows (everything after the first "|").
void SetHint(QAction* action, const char* hint) {
  const QString text = QString::fromUtf8(hint);
  const qsizetype bar = text.indexOf(QLatin1Char('|'));
  action->setToolTip(bar < 0 ? text : text.left(bar));
  action->setStatusTip(bar < 0 ? text : text.mid(bar + 1));
}

QMenu* AddMenu(QMenuBar* bar, const char* name, const char* title) {
  auto* menu = Named<QMenu>(bar, name, title);
  bar->addMenu(menu);
  return menu;
}

QMenu* AddSubMenu(QMenu* parent, const char* name, const char* title) {
  auto* menu = Named<QMenu>(parent, name, title);
  parent->addMenu(menu);
  return menu;
}

}  // namespace

QAction* TMainForm::MakeCommand(const char* name, const char* caption) {
  QAction* action = Named<QAction>(this, name, caption);
  commands_.emplace(name, action);
  return action;
}

QAction* TMainForm::Command(std::string_view name) const {
  const auto at = commands_.find(name);
  return at == commands_.end() ? nullptr : at->second;
}

QMenuBar* TMainForm::MainMenu() const {
  if (!menuInicio_->isHidden()) return menuInicio_;
  if (!menuDatos_->isHidden()) return menuDatos_;
  return nullptr;
}

void TMainForm::SetMainMenu(QMenuBar* menu) {
  // Both bars stay; only one shows.
  menuInicio_->setVisible(menu == menuInicio_);
  menuDatos_->setVisible(menu == menuDatos_);
}

void TMainForm::BuildMenus() {
  // The menus and the tool bar sit above the workspaces, one under the
  // other; the menu bar that is not in use is hidden, never deleted.
  auto* top = new QWidget(this);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->setSpacing(0);
  menuInicio_ = Named<QMenuBar>(top, "MenuInicio");
  menuDatos_ = Named<QMenuBar>(top, "MenuDatos");
  for (QMenuBar* bar : {menuInicio_, menuDatos_}) {
    bar->setNativeMenuBar(false);
    topLayout->addWidget(bar);
  }
  setMenuWidget(top);

  const auto item = [this](QMenu* menu, const char* name, const char* caption, QKeySequence key = {}) {
    QAction* action = MakeCommand(name, caption);
    action->setShortcut(key);
    menu->addAction(action);
    return action;
  };
  const auto history = [](QMenu* menu, const std::array<QAction*, 5>& items) {
    for (QAction* action : items) menu->addAction(action);
    // A path shortened in its item is read whole in its tooltip.
    menu->setToolTipsVisible(true);
  };

  // --- MenuInicio: no data set open.
  QMenu* files0 = AddMenu(menuInicio_, "MArchivos0", "&Archivos");
  item(files0, "MNuevosdatos0", "&Nuevo horario");
  item(files0, "MAbrirDatos0", "&Abrir horario...");
  item(files0, "MAbrirhorariodesdelanube0", "Abrir horario desde la nube...");
  history(AddSubMenu(files0, "MHistoria0", "Historia"), startHistory_);
  files0->addSeparator();
  QMenu* wizards1 = AddSubMenu(files0, "MAsistentes0", "Asistentes");
  item(wizards1, "MAsistenteEntrarDatos1", "Entrada de datos");
  item(wizards1, "MAsistenteCombinarHorarios1", "Combinar horarios");
  item(files0, "MImprimir0", "&Imprimir");
  item(files0, "MImportarDatos0", "Importar horarios");
  files0->addSeparator();
  item(files0, "MSalir", "Sal&ir");

  QMenu* tools0 = AddMenu(menuInicio_, "MUtilidades0", "&Utilidades");
  item(tools0, "MFuente0", "&Fuente");
  item(tools0, "MCopiaSeguridad0", "Copia de &Seguridad");
  item(tools0, "MCambioIdioma0", "Cambio de &idioma");
  item(tools0, "MCambioTextosImpHorarios0", "Cambio de textos en impresión de &horarios");
  item(tools0, "MConfigurarplantillas0", "&Configurar plantillas");

  QMenu* help0 = AddMenu(menuInicio_, "MAyuda0", "A&yuda");
  item(help0, "MContenidos0", "&Contenidos");
  item(help0, "MComoUsarAyuda0", "Como usar la ayuda");
  help0->addSeparator();
  item(help0, "MAcercaDe0", "&Acerca de...");

  // --- MenuDatos: a data set open.
  QMenu* files = AddMenu(menuDatos_, "MArchivos", "&Archivos");
  item(files, "MNuevosdatos", "&Nuevo horario");
  item(files, "MAbrirDatos", "&Abrir horario...");
  item(files, "MAbrirhorariodesdelanube", "Abrir horario desde la nube...");
  history(AddSubMenu(files, "MHistoria", "Historia"), dataHistory_);
  files->addSeparator();
  item(files, "MSalvarDatos", "&Salvar horario");
  item(files, "MSalvarDatosComo", "Salvar horario &como...");
  item(files, "MSalvarhorarioenlanube", "Salvar horario en la nube...");
  files->addSeparator();
  QMenu* wizards2 = AddSubMenu(files, "MAsistentes", "Asistentes");
  item(wizards2, "MAsistenteEntrarDatos2", "Entrada de datos");
  item(wizards2, "MAsistenteCombinarHorarios2", "Combinar horarios");
  item(files, "MNuevaSol", "N&ueva Solución");
  item(files, "MSalvarestadoactual", "Salvar &estado actual");
  item(files, "MRecuperarEstadosAnteriores", "Recuperar es&tados anteriores");
  files->addSeparator();
  item(files, "MImprimir", "&Imprimir");
  item(files, "MImportarDatos", "Importar horarios");
  files->addSeparator();
  item(files, "MSalir1", "Sal&ir");

  QMenu* edit = AddMenu(menuDatos_, "MEditar", "&Editar");
  item(edit, "MCortar", "Cor&tar", QKeySequence(Qt::CTRL | Qt::Key_X));
  item(edit, "MCopiar", "&Copiar", QKeySequence(Qt::CTRL | Qt::Key_C));
  item(edit, "MPegar", "&Pegar", QKeySequence(Qt::CTRL | Qt::Key_V));
  item(edit, "MBorrar", "&Borrar", QKeySequence(Qt::CTRL | Qt::Key_Delete));
  item(edit, "MInsertar", "&Inserta línea", QKeySequence(Qt::Key_Insert));
  item(edit, "MSuprimirLinea", "&Suprimir línea", QKeySequence(Qt::CTRL | Qt::Key_S));
  item(edit, "MRecuperarLinea", "&Recuperar línea", QKeySequence(Qt::CTRL | Qt::Key_R));
  item(edit, "MDuplicarLinea", "Duplicar línea", QKeySequence(Qt::CTRL | Qt::Key_D));
  edit->addSeparator();
  item(edit, "MFiltro", "&Filtro", QKeySequence(Qt::CTRL | Qt::Key_F));
  item(edit, "MBuscar", "B&uscar", QKeySequence(Qt::CTRL | Qt::Key_U));
  edit->addSeparator();
  item(edit, "MEnviaraDepart", "&Enviar selección a Departamentos");
  // The keys of the commands that change records act only with the focus
  // on the rows of a grid they are given to (the data window's grids): a
  // key typed into a field, the tool bar or anywhere else is not theirs.
  for (const char* name : kRecordCommands) Command(name)->setShortcutContext(Qt::WidgetShortcut);
  // Find's key, wherever the focus is in the window it is given to (the
  // data window), its fields included; elsewhere it finds nothing.
  Command("MBuscar")->setShortcutContext(Qt::WidgetWithChildrenShortcut);

  QMenu* data = AddMenu(menuDatos_, "MDatos", "&Datos");
  item(data, "MParametrosGenerales", "&Parámetros generales");
  item(data, "MMarcoDatos", "&Datos");

  QMenu* generate = AddMenu(menuDatos_, "MGenerar", "&Generar");
  item(generate, "MAsistenteGenerar", "Asistente");
  QMenu* place = AddSubMenu(generate, "MPoner", "&Poner");
  item(place, "MPonerTodas", "&Todas las sesiones");
  item(place, "MPonerNoColocadas", "Sesiones &no colocadas");
  item(place, "MPonerEditada", "Sesión &editada");
  item(place, "MPonerActual", "Sesión &actual (de lista de no colocadas)");
  QMenu* move = AddSubMenu(generate, "MMover", "&Mover");
  item(move, "MMoverNoCondic", "Sesiones que no cumplen las &condiciones");
  item(move, "MMoverMarcadas", "Sesiones &marcadas");
  item(move, "MMoverEditada", "Sesión &editada");
  item(move, "MMoverActual", "Sesión &actual");
  generate->addSeparator();
  item(generate, "MReorganizarSistema", "&Reorganizar sistema");
  item(generate, "MReorganizarAutomat", "&Reorganizar automáticamente")->setCheckable(true);

  QMenu* solutions = AddMenu(menuDatos_, "MSoluciones", "&Soluciones");
  item(solutions, "MMarcoSoluciones", "Nuevo marco de &Soluciones");
  item(solutions, "MExportar", "&Exportar");
  item(solutions, "MHorarioAsignat", "Horario por asignatura");
  item(solutions, "MExportaraTemvoControl", "Exportar a &TemvoControl");

  QMenu* tools = AddMenu(menuDatos_, "MUtilidades", "&Utilidades");
  item(tools, "MFuente", "&Fuente");
  item(tools, "MCopiaSeguridad", "&Copia de Seguridad");
  item(tools, "MCambioIdioma", "Cambio de &idioma");
  item(tools, "MCambioTextosImpHorarios", "Cambio de textos en impresión de &horarios");
  item(tools, "MConfigurarplantillas", "Configurar &plantillas");

  QMenu* help = AddMenu(menuDatos_, "MAyuda", "A&yuda");
  item(help, "MContenidos", "&Contenidos");
  item(help, "MComoUsarAyuda", "&Como usar la ayuda");
  help->addSeparator();
  item(help, "MAcercaDe", "&Acerca de...");

  // The command states are set afresh whenever a menu opens.
  for (QMenuBar* bar : {menuInicio_, menuDatos_}) {
    for (QMenu* menu : bar->findChildren<QMenu*>()) connect(menu, &QMenu::aboutToShow, this, &TMainForm::UpdateActions);
  }
  SetMainMenu(menuInicio_);
}

QToolButton* TMainForm::SpeedButton(QWidget* group, const char* name, QAction* command) {
  auto* button = new QToolButton(group);
  button->setObjectName(QString::fromLatin1(name));
  button->setDefaultAction(command);
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(kIconSize, kIconSize));
  button->setFixedSize(kButtonSize, kButtonSize);
  if (command->icon().isNull()) command->setIcon(SpeedButtonIcon(name));
  group->layout()->addWidget(button);
  speedButtons_.emplace(command->objectName().toStdString(), button);
  return button;
}

void TMainForm::BuildSpeedBar() {
  speedBar_ = Named<QFrame>(menuWidget(), "SpeedBarInicio");
  static_cast<QFrame*>(speedBar_)->setFrameShape(QFrame::StyledPanel);
  speedBar_->setFixedHeight(kSpeedBarHeight);
  auto* barLayout = new QHBoxLayout(speedBar_);
  barLayout->setContentsMargins(2, 1, 2, 1);
  barLayout->setSpacing(0);
  menuWidget()->layout()->addWidget(speedBar_);
  // The data-entry guide's place, in the tool bar's while the guide hides
  // the tool bar: there it covers nothing of the pages.
  guideDock_ = Named<QWidget>(menuWidget(), "PanelAsistente");
  auto* guideLayout = new QHBoxLayout(guideDock_);
  guideLayout->setContentsMargins(2, 2, 2, 2);
  menuWidget()->layout()->addWidget(guideDock_);
  guideDock_->hide();

  const auto group = [&](const char* name) {
    auto* panel = Named<QFrame>(speedBar_, name);
    panel->setFixedHeight(kGroupHeight);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    barLayout->addWidget(panel);
    return panel;
  };
  // The groups end with a line that parts them from the next.
  const auto endGroup = [](QWidget* panel) {
    auto* line = new QFrame(panel);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    panel->layout()->addItem(new QSpacerItem(4, 0, QSizePolicy::Fixed));
    panel->layout()->addWidget(line);
    panel->layout()->addItem(new QSpacerItem(4, 0, QSizePolicy::Fixed));
  };
  // A command of the tool bar alone: its text is its short hint.
  const auto toolCommand = [this](const char* name, const char* hint) {
    QAction* action = MakeCommand(name, nullptr);
    action->setText(QString::fromUtf8(hint).section(QLatin1Char('|'), 0, 0));
    SetHint(action, hint);
    return action;
  };

  // New and open: always there.
  panelSBAbrir_ = group("PanelSBAbrir");
  SetHint(Command("MNuevosdatos"), "Nuevo horario|Nuevo horario");
  SetHint(Command("MAbrirDatos"), "Abrir horario|Abrir horario");
  SpeedButton(panelSBAbrir_, "SpeedButtonNuevo", Command("MNuevosdatos"));
  SpeedButton(panelSBAbrir_, "SpeedButtonAbrir", Command("MAbrirDatos"));
  endGroup(panelSBAbrir_);

  // Save, new solution, print and the three layouts: once a data set is
  // open.
  panelSBGuardar_ = group("PanelSBGuardar");
  SetHint(Command("MSalvarDatos"), "Salvar horario|Salvar horario");
  SetHint(Command("MNuevaSol"), "Solución nueva|Solución nueva");
  SetHint(Command("MImprimir"), "Imprimir|Imprimir");
  SpeedButton(panelSBGuardar_, "SpeedButtonSalvar", Command("MSalvarDatos"));
  SpeedButton(panelSBGuardar_, "SpeedButtonNuevaSol", Command("MNuevaSol"));
  SpeedButton(panelSBGuardar_, "SpeedButton9", Command("MImprimir"));
  SpeedButton(panelSBGuardar_, "SBLayout1", toolCommand("SBLayout1", "Ver Datos y Solución"));
  SpeedButton(panelSBGuardar_, "SBLayout2", toolCommand("SBLayout2", "Ver solo Datos"));
  SpeedButton(panelSBGuardar_, "SBLayout3", toolCommand("SBLayout3", "Ver solo Solución"));
  endGroup(panelSBGuardar_);

  // The data workspace's edit commands, Sincro and the main font.
  panelSBDatos_ = group("PanelSBDatos");
  SpeedButton(panelSBDatos_, "SpeedButtonCorta", Command("MCortar"));
  SpeedButton(panelSBDatos_, "SpeedButtonCopia", Command("MCopiar"));
  SpeedButton(panelSBDatos_, "SpeedButtonPega", Command("MPegar"));
  SetHint(Command("MBuscar"), "Buscar|Buscar y/o reemplazar");
  SpeedButton(panelSBDatos_, "SpeedButtonBusca", Command("MBuscar"));
  SpeedButton(panelSBDatos_, "SpeedButtonFiltro", Command("MFiltro"));
  cbSincro_ = Named<QCheckBox>(panelSBDatos_, "CBSincro", "Sincro");
  connect(cbSincro_, &QCheckBox::clicked, this, &TMainForm::CBSincroClick);
  panelSBDatos_->layout()->addItem(new QSpacerItem(6, 0, QSizePolicy::Fixed));
  panelSBDatos_->layout()->addWidget(cbSincro_);
  sizeBox_ = Named<QComboBox>(panelSBDatos_, "OvcComboSizeFontBox");
  sizeBox_->setEditable(true);
  sizeBox_->setInsertPolicy(QComboBox::NoInsert);
  for (int size : kFontSizes) sizeBox_->addItem(QString::number(size));
  sizeBox_->setFixedWidth(56);
  connect(sizeBox_, &QComboBox::currentTextChanged, this, &TMainForm::OvcComboSizeFontBoxChange);
  panelSBDatos_->layout()->addWidget(sizeBox_);
  fontBox_ = Named<QFontComboBox>(panelSBDatos_, "OvcFontComboBox");
  fontBox_->setEditable(false);
  fontBox_->setFixedWidth(170);
  connect(fontBox_, &QFontComboBox::currentFontChanged, this, &TMainForm::OvcFontComboBoxChange);
  panelSBDatos_->layout()->addWidget(fontBox_);
  endGroup(panelSBDatos_);

  // The solution windows' commands.
  panelSBSoluc_ = group("PanelSBSoluc");
  SpeedButton(panelSBSoluc_, "SpeedButtonEditar", toolCommand("SpeedButtonEditar", "Editar sesión|Editar"));
  SpeedButton(panelSBSoluc_, "SpeedButtonQuitar",
              toolCommand("SpeedButtonQuitar", "Quitar sesión (cortar)|Quitar(cortar)|"));
  SpeedButton(panelSBSoluc_, "SpeedButtonPoner", toolCommand("SpeedButtonPoner", "Poner sesión(Pegar)|Poner(Pegar)"));
  SpeedButton(panelSBSoluc_, "SpeedButtonFijar", toolCommand("SpeedButtonFijar", "Fijar sesión|Fijar sesión"));
  SpeedButton(panelSBSoluc_, "SpeedButtonfijartodo", toolCommand("SpeedButtonfijartodo", "Fijar todo|Fijar todo"));
  SpeedButton(panelSBSoluc_, "SpeedButtonFijarhorario",
              toolCommand("SpeedButtonFijarhorario", "Fijar horario completo|Fijar horario completo"));
  SpeedButton(panelSBSoluc_, "SpeedButtonMarcar", toolCommand("SpeedButtonMarcar", "Marcar sesión|Marcar"));
  SpeedButton(panelSBSoluc_, "SpeedButtonMarcartodo", toolCommand("SpeedButtonMarcartodo", "Marcar todo|Marcar todo"));
  SpeedButton(panelSBSoluc_, "SpeedButtonPermutar", toolCommand("SpeedButtonPermutar", "Permutar|Permutar"));
  SpeedButton(panelSBSoluc_, "SpeedButtonIntercambiar",
              toolCommand("SpeedButtonIntercambiar", "Intercambiar|Intercambiar"));
  SpeedButton(panelSBSoluc_, "SpeedButtonConfCelda",
              toolCommand("SpeedButtonConfCelda", "Configurar celda|Configurar celda"));
  SpeedButton(panelSBSoluc_, "SpeedButtonCopiaClip",
              toolCommand("SpeedButtonCopiaClip", "Copiar|Copiar horarios en el prortapapeles de Windows"));
  SpeedButton(panelSBSoluc_, "SpeedButtonCopiar", toolCommand("SpeedButtonCopiar", "Copiar sesión|Copiar"));
  endGroup(panelSBSoluc_);
  barLayout->addStretch(1);

  // Before the first data set only new and open are offered.
  panelSBGuardar_->hide();
  panelSBDatos_->hide();
  panelSBSoluc_->hide();
}

void TMainForm::BuildStatusBar() {
  // Three panels: hints and progress texts, the meter, and a last one.
  statusLine_ = Named<QLabel>(this, "StatusLine");
  statusLine_->setFixedWidth(kStatusWidths[0]);
  statusLine_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  meter_ = Named<QProgressBar>(this, "OvcMeter1");
  meter_->setRange(0, 100);
  meter_->setValue(0);
  meter_->setTextVisible(false);
  meter_->setFixedWidth(kStatusWidths[1]);
  // The last panel reaches the right edge.
  statusSession_ = Named<QLabel>(this, "StatusSesion");
  statusSession_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  statusSession_->setMinimumWidth(kStatusWidths[2]);
  statusSession_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  statusBar()->setSizeGripEnabled(false);
  statusBar()->addWidget(statusLine_);
  statusBar()->addWidget(meter_);
  statusBar()->addWidget(statusSession_, 1);
}
