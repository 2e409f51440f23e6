#include "shell/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include "engine/model/message_lookup.h"
#include "generation/run_generation.h"
#include "platform/qt/qt_text.h"
#include "shell/data_set_dialogs.h"
#include "storage/language_files.h"
#include "storage/open_data_set.h"
#include "widgets/form_translation.h"

TMainForm* MainForm = nullptr;

namespace {

// The caption with no data set open.
constexpr const char* kCaption = "Zedavozi  ";

QFrame* MakePanel(QSplitter* splitter, const char* name) {
  auto* panel = Named<QFrame>(splitter, name);
  panel->setFrameShape(QFrame::StyledPanel);
  splitter->addWidget(panel);
  return panel;
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : Form(parent, "MainForm", kCaption) {
  MainForm = this;

  // The workspace area: PanelInfo on the right beside Panel1, which holds
  // PanelDat above PanelSol. The workspaces dock into them; the panels take
  // exactly the sizes the program gives them, down to nothing.
  splitVert_ = Named<QSplitter>(this, "SplitVert");
  splitVert_->setChildrenCollapsible(false);
  setCentralWidget(splitVert_);
  panel1_ = Named<QWidget>(splitVert_, "Panel1");
  splitVert_->addWidget(panel1_);
  panelInfo_ = MakePanel(splitVert_, "PanelInfo");
  panelInfo_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  panelInfo_->installEventFilter(this);
  splitVert_->setStretchFactor(0, 1);
  splitVert_->setStretchFactor(1, 0);
  auto* panel1Layout = new QVBoxLayout(panel1_);
  panel1Layout->setContentsMargins(0, 0, 0, 0);
  splitHor_ = Named<QSplitter>(panel1_, "SplitHor");
  splitHor_->setOrientation(Qt::Vertical);
  splitHor_->setChildrenCollapsible(false);
  panel1Layout->addWidget(splitHor_);
  panelDat_ = MakePanel(splitHor_, "PanelDat");
  panelSol_ = MakePanel(splitHor_, "PanelSol");
  for (QWidget* panel : {panelDat_, panelSol_}) panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  splitHor_->setStretchFactor(0, 1);
  splitHor_->setStretchFactor(1, 0);
  connect(splitHor_, &QSplitter::splitterMoved, this, &TMainForm::SplitHorMoved);
  connect(splitVert_, &QSplitter::splitterMoved, this, &TMainForm::SplitVertMoved);

  // The recent-file items show paths, set at run time.
  static const char* const kStartNames[5] = {"MHist01", "MHist02", "MHist03", "MHist04", "MHist05"};
  static const char* const kDataNames[5] = {"MHist1", "MHist2", "MHist3", "MHist4", "MHist5"};
  for (int i = 0; i < 5; ++i) {
    startHistory_[i] = MakeCommand(kStartNames[i], nullptr);
    dataHistory_[i] = MakeCommand(kDataNames[i], nullptr);
    startHistory_[i]->setVisible(false);
    dataHistory_[i]->setVisible(false);
  }

  BuildMenus();
  BuildSpeedBar();
  BuildStatusBar();
  for (const CommandRoute& route : Routes()) {
    for (const char* name : route.Actions) {
      QAction* action = Command(name);
      connect(action, &QAction::triggered, this, [this, &route, action] { RunCommand(route, action); });
    }
  }
  // The workspaces are entered when the focus comes into them.
  connect(qApp, &QApplication::focusChanged, this, &TMainForm::FocusMoved);
  MakeFileCommands();
  InstallGenerationHooks();
  UpdateActions();

  resize(1024, 720);
}

TMainForm::~TMainForm() {
  // The workspaces go with the window; what they tell it on the way is no
  // longer heard.
  disconnect(qApp, nullptr, this, nullptr);
  if (dataForm_) disconnect(dataForm_, nullptr, this, nullptr);
  for (const QPointer<QWidget>& form : solutionForms_) {
    if (form) {
      disconnect(form, nullptr, this, nullptr);
      form->removeEventFilter(this);
    }
  }
  if (started_) FormDestroy();
  RemoveGenerationHooks();
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::UpdateMainCaption() {
  SplitDataFilePath();
  // The path keeps its case: on this file system another case names
  // another file.
  setWindowTitle(QString::fromLatin1(kCaption) +
                 platform::PathToQString(DataFileDrive + DataFileFolder + DataFileName));
}

void TMainForm::ShowHint(const QString& hint) { statusLine_->setText(hint); }

void TMainForm::CloseChildWindows() {
  // Each window's close handler runs, then it is freed; its destructor
  // clears its global.
  const auto closeAndFree = [](QWidget* window) {
    QPointer<QWidget> guard = window;
    guard->close();
    delete guard.data();
  };
  for (const char* name : {"FormPref", "FormInfoSesion", "FormColorNomAsg", "FormDistriConex", "MarcoDatos"}) {
    while (QWidget* window = LiveForm(QString::fromLatin1(name))) closeAndFree(window);
  }
  // The solution windows, in the order they were opened.
  const auto nextSolutionWindow = []() -> QWidget* {
    for (QWidget* window : LiveForms()) {
      if (FormSection(window->objectName().toStdString()) == "Soluciones") return window;
    }
    return nullptr;
  };
  while (QWidget* window = nextSolutionWindow()) closeAndFree(window);
}

void TMainForm::ShowLowMemory(std::string_view detail) { ::ShowLowMemory(detail); }

bool TMainForm::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return Form::event(event);
}

void TMainForm::changeEvent(QEvent* event) {
  Form::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && started_) FormActivate();
}
