// Stand-ins for the data workspace and the solution windows: forms with the
// named components the main window looks for, whose handlers only write
// what was called into a shared log ("MarcoDatos.Renumerar",
// "MarcoSoluc_2.MQuitarClick"); and the fixture of the main window's tests.
#pragma once

#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/model/timetable_model.h"
#include "engine/preparation/data_entry_services.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "platform/user_interface.h"
#include "shell/hosted_windows.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "support/temp_folder.h"
#include "widgets/form_base.h"

using CallLog = std::vector<std::string>;

// Each handler appends "MarcoDatos.<call>" to the shared log and does nothing else. ComprobarDatos
// is the exception: it also sets DataErrorFlag.
class DataWorkspaceDouble : public Form<QWidget>, public DataWorkspaceWindow {
 public:
  DataWorkspaceDouble(QWidget* owner, CallLog& log) : Form(owner, "MarcoDatos", "Datos"), log_(log) {
    errors_ = Named<QSplitter>(this, "SplitErrores");
    // Vertical so the pages sit above the error grid.
    errors_->setOrientation(Qt::Vertical);
    pages_ = Named<QTabWidget>(errors_, "PageControl");
    for (const char* name : {"TabNomAsg", "TabProfes", "TabGrupos", "TabAulas", "TabAsig"}) {
      NamedTab(pages_, name, name);
    }
    // The grid of the first tab, "TabNomAsg".
    names_ = Named<QTableView>(pages_->widget(0), "DBGridNomAsg");
    // As the data window gives its grids the keys of the edit menu's
    // commands over rows.
    if (auto* main = qobject_cast<TMainForm*>(owner)) {
      // Only when the owner is a TMainForm; any other owner, or none, leaves the grid without the
      // edit commands.
      for (const char* name : {"MCortar", "MCopiar", "MPegar", "MBorrar", "MInsertar"}) names_->addAction(main->Command(name));
    }
    // Index 4 is "TabAsig".
    Named<QTableView>(pages_->widget(4), "DBGridAsig");
    Named<QTextEdit>(pages_->widget(0), "MemoComent");
    // The tabs go into the first pane of the splitter and the error grid into the second.
    errors_->addWidget(pages_);
    errors_->addWidget(Named<QTableView>(errors_, "gridErrores"));
    // No margins, so the splitter fills the whole form.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(errors_);
  }

  // What ComprobarDatos finds: DataErrorFlag afterwards.
  int CheckFinds = 0;

  QTabWidget* Pages() const { return pages_; }
  QSplitter* SplitErrores() const { return errors_; }

  QWidget* Widget() override { return this; }
  void FormActivate() override { Log("FormActivate"); }
  void FormDeactivate() override { Log("FormDeactivate"); }
  void GuardarTodo() override { Log("GuardarTodo"); }
  // The global flag follows CheckFinds: with 2 set, the call returns 2 and leaves DataErrorFlag at
  // 2. ShellFixture::TearDown puts the flag back to 0.
  int ComprobarDatos() override {
    Log("ComprobarDatos");
    DataErrorFlag = CheckFinds;
    return CheckFinds;
  }
  void Renumerar() override { Log("Renumerar"); }
  void CargarAsig() override { Log("CargarAsig"); }
  void MBuscarClick() override { Log("MBuscarClick"); }
  void MCortarClick() override { Log("MCortarClick"); }
  void MCopiarClick() override { Log("MCopiarClick"); }
  void MPegarClick() override { Log("MPegarClick"); }
  void MBorrarClick() override { Log("MBorrarClick"); }
  void MInsertarClick() override { Log("MInsertarClick"); }
  void MSuprimirLineaClick() override { Log("MSuprimirLineaClick"); }
  void MRecuperarLineaClick() override { Log("MRecuperarLineaClick"); }
  void MDuplicarLineaClick() override { Log("MDuplicarLineaClick"); }
  void MFiltroClick() override { Log("MFiltroClick"); }
  void MEnviaraDepartClick() override { Log("MEnviaraDepartClick"); }

 private:
  // A fixed prefix, unlike the solution double, which logs under its current object name.
  void Log(const char* call) { log_.push_back("MarcoDatos." + std::string(call)); }

  // A reference, so the log must outlive the double; in ShellFixture the window holding the
  // doubles is destroyed before the log.
  CallLog& log_;
  QSplitter* errors_;
  QTabWidget* pages_;
  QTableView* names_;
};

class SolutionWindowDouble : public Form<QWidget>, public SolutionWorkspaceWindow {
 public:
  SolutionWindowDouble(QWidget* owner, CallLog& log) : Form(owner, "MarcoSoluc", "Soluciones"), log_(log) {
    pages_ = Named<QTabWidget>(this, "PageControl");
    // Eight tabs; index 6 is "TabSinColocar", which holds DBGridSinColocar.
    for (const char* name : {"TabProfe", "TabGrupo", "TabAula", "TabProfes", "TabGrupos", "TabAulas", "TabSinColocar",
                             "TabComent"}) {
      NamedTab(pages_, name, name);
    }
    Named<QTableView>(pages_->widget(6), "DBGridSinColocar");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    // The three tables share the database DatabaseRozedu; each gets its own table name below.
    for (auto* table : {&prof_, &grup_, &aula_}) table->SetDatabaseName(DatabaseRozedu);
    prof_.SetTableName("prof.dbf");
    grup_.SetTableName("grup.DBF");
    aula_.SetTableName("aula.DBF");
  }

  // Returned by GridMode; a test sets it to steer what the main window does with this window.
  int Mode = 1;

  QTabWidget* Pages() const { return pages_; }
  void ShowPage(const char* name) { pages_->setCurrentWidget(pages_->findChild<QWidget*>(name)); }

  QWidget* Widget() override { return this; }
  void FormActivate() override { Log("FormActivate"); }
  void FormDeactivate() override { Log("FormDeactivate"); }
  void MostrarResumen() override { Log("MostrarResumen"); }
  int GridMode() const override { return Mode; }
  void MCopiarClick() override { Log("MCopiarClick"); }
  void MQuitarClick() override { Log("MQuitarClick"); }
  void MPonerClick() override { Log("MPonerClick"); }
  void MFijarClick() override { Log("MFijarClick"); }
  void MFijartodoClick() override { Log("MFijartodoClick"); }
  void MFijarhorarioClick() override { Log("MFijarhorarioClick"); }
  void MMarcarClick() override { Log("MMarcarClick"); }
  void MMarcartodoClick() override { Log("MMarcartodoClick"); }
  void MEditarClick() override { Log("MEditarClick"); }
  void MCopiar1Click() override { Log("MCopiar1Click"); }
  void MEditar2Click() override { Log("MEditar2Click"); }
  void MPonerGenerarClick() override { Log("MPonerGenerarClick"); }
  void MMoverGenerarClick() override { Log("MMoverGenerarClick"); }
  void AbrirConfCelda() override { Log("AbrirConfCelda"); }
  void MPermutarClick() override { Log("MPermutarClick"); }
  void MIntercambiarClick() override { Log("MIntercambiarClick"); }
  void CopiarHorariosPortapapeles() override { Log("CopiarHorariosPortapapeles"); }
  void CopiarTablaHorariosPortapapeles() override { Log("CopiarTablaHorariosPortapapeles"); }
  dbase::Table& TablaProf() override { return prof_; }
  dbase::Table& TablaGrup() override { return grup_; }
  dbase::Table& TablaAula() override { return aula_; }

 private:
  // The object name is read at each call, so a window renamed after construction logs under its
  // new name.
  void Log(const char* call) { log_.push_back(objectName().toStdString() + "." + call); }

  CallLog& log_;
  QTabWidget* pages_;
  dbase::Table prof_{"TablaProf"};
  dbase::Table grup_{"TablaGrup"};
  dbase::Table aula_{"TablaAula"};
};

// A main window as the program starts it, on a fresh StartFolder with the
// data module and a scripted user, whose workspaces are the doubles above,
// whose generator and other windows only log what they were asked.
class ShellFixture : public ::testing::Test {
 protected:
  // Start folder and scripted user come first, then the data module, then the factories and
  // starters; all are in place before TMainForm::Start, so the window builds the doubles.
  void SetUp() override {
    platform::SetStartFolder(folder_.Path());
    platform::SetUserInterface(&ui_);
    dataModule_ = std::make_unique<TDataMod>();
    SetDataWorkspaceFactory([this](QWidget* owner) {
      // Counts each workspace the window asks for, so tests can check how many were created.
      ++dataWorkspacesMade_;
      return new DataWorkspaceDouble(owner, log_);
    });
    SetSolutionWorkspaceFactory([this](QWidget* owner) {
      ++solutionWindowsMade_;
      return new SolutionWindowDouble(owner, log_);
    });
    SetGenerationStarter([this](std::string_view mode) { log_.push_back("run " + std::string(mode)); });
    for (const char* window : kLaunched) {
      // Each launcher logs its window and tag: the name "TFormNube" with tag 3 logs "launch
      // TFormNube 3".
      SetWindowLauncher(window, [this, window](QWidget*, int tag) {
        log_.push_back("launch " + std::string(window) + " " + std::to_string(tag));
      });
    }
    window_ = TMainForm::Start();
    ASSERT_TRUE(window_->ModelAllocated());
  }
  void TearDown() override {
    // The window goes first, while the factories, the data module and the scripted user it may
    // still use are in place. The rest is then undone in reverse order of SetUp.
    window_.reset();
    SetDataWorkspaceFactory({});
    SetSolutionWorkspaceFactory({});
    SetGenerationStarter({});
    for (const char* window : kLaunched) SetWindowLauncher(window, {});
    // Reset because the data double's ComprobarDatos writes this global.
    DataErrorFlag = 0;
    dataModule_.reset();
    platform::SetUserInterface(nullptr);
    platform::SetStartFolder("");
  }

  // A data set open with its data workspace and a first solution window.
  void OpenWorkspaces() {
    // SolutionPresent is set first, so a solution window can be opened.
    Model().SolutionPresent = true;
    window_->ShowDataWorkspace(0);
    window_->OpenSolutionWorkspace();
    // Cleared so that a test's log holds only the calls it caused itself.
    log_.clear();
  }

  // Null when no data workspace is open or it is not the double.
  DataWorkspaceDouble* Data() const { return dynamic_cast<DataWorkspaceDouble*>(window_->MarcoDatos()); }
  SolutionWindowDouble* Solution(int slot) const {
    return dynamic_cast<SolutionWindowDouble*>(window_->ListaMarcoSoluc(slot));
  }
  std::string Logged() const {
    std::string text;
    // Joins the calls with single spaces: "MarcoDatos.Renumerar" then "run X" give
    // "MarcoDatos.Renumerar run X".
    for (const std::string& call : log_) text += (text.empty() ? "" : " ") + call;
    return text;
  }

  // The same list installs the launchers in SetUp and removes them in TearDown.
  static constexpr const char* kLaunched[] = {
      "FilePrint",    "TFormAsistenteExportar", "TFormExportarTemvoControl", "TFormNube",
      "TMarcoPlanti", "TFormSelecAsig",         "TFormCambioIdioma2",        "TFormAsistenteGenerar"};

  TempFolder folder_;
  platform::ScriptedUserInterface ui_;
  std::unique_ptr<TDataMod> dataModule_;
  CallLog log_;
  int dataWorkspacesMade_ = 0;
  int solutionWindowsMade_ = 0;
  // Declared last, so it is destroyed before the log, the data module and the folder it uses.
  std::unique_ptr<TMainForm> window_;
};
