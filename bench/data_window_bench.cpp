// The data window over a data set of 10,000 subject lines (400 groups, 600
// teachers, 300 rooms, 200 subject names, six lines in ten connected), in
// the main window, offscreen: the window made (every table loaded from the
// model), the subject-lines page shown as the user clicks its tab, the
// lines ordered by a column and renumbered, ordered by a click on a column's
// title (which stores them again in the new order and checks them), and the
// lines committed into the model, alone, as the page is left, and with
// every other table; the preference summary over every line and over every
// teacher; a keystroke in a quick-filter box to the filtered grid painted,
// and a paste of 1,000 cut lines; a move to the next subject line with the
// preference editor shown (fed, its grids loaded, counted and painted); the
// cross table of a thousand teachers against a thousand groups shown, its
// map filled and a page scrolled.
// Fixed seed; prints the milliseconds of each phase (showing and ordering
// include painting the screen).
//   data-window-bench [--png FOLDER]   also writes the pages as PNG files
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTabBar>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_timing.h"
#include "bench/ten_thousand_lines.h"
#include "dataentry/data_window.h"
#include "dataentry/rules/data_check_services.h"
#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "engine/preparation/key_resolution.h"
#include "planning/preference_editor_form.h"
#include "platform/file_system.h"
#include "shell/main_form.h"
#include "storage/data_module.h"
#include "storage/work_tables.h"
#include "widgets/data_controls.h"
#include "widgets/data_grid.h"
#include "widgets/page_control.h"

using namespace ten_thousand_lines;

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const char* pngFolder = argc == 3 && std::strcmp(argv[1], "--png") == 0 ? argv[2] : nullptr;
  QApplication app(argc, argv);
  std::string folder = "/tmp/data-window-bench-XXXXXX";
  if (!::mkdtemp(folder.data())) return 1;
  ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  platform::SetStartFolder(folder);
  int result = 0;
  {
    TDataMod data;
    DataWindowServices checks;
    SetDataEntryServices(&checks);
    SetDataWorkspaceFactory([](QWidget* owner) { return new TMarcoDatos(owner); });
    SetPreferenceEditorFactory([](QWidget* owner) { return new TFormPref(owner); });
    std::unique_ptr<TMainForm> main = TMainForm::Start();
    if (!main->ModelAllocated() || !ResetWorkTables()) return 1;
    BuildDataSet();
    static_cast<void>(ResolveKeys());
    main->resize(1280, 800);
    main->show();
    static_cast<void>(QTest::qWaitForWindowExposed(main.get()));

    TMarcoDatos* window = nullptr;
    const double made = Milliseconds([&] {
      main->ShowDataWorkspace(0);
      window = dynamic_cast<TMarcoDatos*>(main->MarcoDatos());
      static_cast<void>(window->grab());
    });
    DataGrid* lines = window->findChild<DataGrid*>("DBGridAsig");
    QTabBar* bar = window->Pages()->tabBar();
    const auto click = [&](DataPage page) {
      const int index = window->Pages()->indexOf(window->TabOf(page));
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    };
    const double shown = Milliseconds([&] {
      click(DataPage::TabAsig);
      static_cast<void>(window->grab());
    });
    const double ordered = Milliseconds([&] {
      static_cast<void>(lines->OrderByField("PROF"));
      static_cast<void>(window->grab());
    });
    const double renumbered = Milliseconds([&] {
      window->Renumerar();
      static_cast<void>(window->grab());
    });
    // A click on the group title: ordered, renumbered, every line stored
    // again in the new order and the lines checked, then painted.
    const double titleClicked = Milliseconds([&] {
      QHeaderView* titles = lines->horizontalHeader();
      const int section = lines->GridModel()->ColumnOfField("GRUP");
      QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(section) + 4, 4));
      static_cast<void>(window->grab());
    });
    const bool titleOrdered = GridSortFields[2] == "GRUP";
    // The same work without the screen: by subject.
    const double titleOrderedAlone = Milliseconds([&] { static_cast<void>(window->OrderByTitle("ASIG")); });
    const double committed = Milliseconds([&] { window->GuardarAsig(); });
    const double left = Milliseconds([&] {
      click(DataPage::TabNomAsg);
      static_cast<void>(window->grab());
    });
    const double everything = Milliseconds([&] { window->GuardarTodo(); });
    const double teachersShown = Milliseconds([&] {
      click(DataPage::TabProfes);
      static_cast<void>(window->grab());
    });
    auto* teachers = window->findChild<DataNavigator*>("wwDBNavigator1");
    const double nextTeacher = Milliseconds([&] {
      teachers->Click(DataNavigator::Button::Next);
      static_cast<void>(window->grab());
    });

    // A quick filter: the Enter that ends what was typed into the subject
    // box, to the filtered grid painted; then the filter taken away.
    click(DataPage::TabAsig);
    auto* subjects = window->findChild<QComboBox*>("CBAsigFiltro");
    subjects->lineEdit()->setFocus();
    QTest::keyClicks(subjects->lineEdit(), QStringLiteral("S17"));
    const double quickFiltered = Milliseconds([&] {
      QTest::keyClick(subjects->lineEdit(), Qt::Key_Return);
      static_cast<void>(window->grab());
    });
    const int filteredRows = lines->GridModel()->rowCount();
    subjects->lineEdit()->clear();
    QTest::keyClick(subjects->lineEdit(), Qt::Key_Return);
    const int linesBefore = Model().SubjectLineCount;
    const int rowsBefore = lines->GridModel()->rowCount();

    // 1,000 lines cut (the model holds no more than 10,000), then pasted
    // beside a line in the middle, painted.
    dbase::Table& asig = window->Data().TablaAsig;
    lines->UnselectAll();
    for (int r = 0; r < 1000; ++r) lines->SelectRecord(asig.RowRecNo(r));
    window->CutRows();
    const int cutRows = lines->GridModel()->rowCount();
    asig.MoveBy(4000 - asig.Row());
    const double pasted = Milliseconds([&] {
      window->PasteRows();
      static_cast<void>(window->grab());
    });

    // The preference summary over every subject line and every teacher, as
    // its buttons count them.
    click(DataPage::TabResPref);
    const auto summary = [&](const char* button) {
      return Milliseconds([&] {
        QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        static_cast<void>(window->grab());
      });
    };
    const double summaryLines = summary("BPrefAsig");
    const double summaryTeachers = summary("BPrefProf");

    // The next subject line with the editor beside it, then its three
    // steps alone, each the mean of ten.
    click(DataPage::TabAsig);
    lines->setFocus();
    QApplication::processEvents();
    auto* editor = dynamic_cast<TFormPref*>(window->FormPref());
    const int lineBefore = editor->Slots.Line;
    const double nextLine = Milliseconds([&] {
      QTest::keyClick(lines, Qt::Key_Down);
      static_cast<void>(editor->grab());
    });
    const auto mean = [](auto&& step) {
      return Milliseconds([&] {
               for (int i = 0; i < 10; ++i) step();
             }) / 10;
    };
    const double fed = mean([&] { window->CargarPref(); });
    const double loaded = mean([&] { editor->State().LoadGrids(); });
    const double counted = mean([&] { static_cast<void>(editor->State().Recuento()); });
    const bool editorFed =
        !editor->isHidden() && !editor->Slots.Subject.Abbrev.empty() && editor->Slots.Line != lineBefore;
    // The cross table at the capacities: a thousand teachers against a
    // thousand groups.
    for (int i = kTeachers; i < TeacherCapacity; ++i) AddEntity(EntityTable::Teachers, Code('T', i));
    for (int i = kGroups; i < GroupCapacity; ++i) AddGroup(Code('G', i), "1", "A");
    window->CargarProf();
    window->CargarGrup();
    Model().Parameters.UseTeacherGroupRoomView = 1;
    window->PonerTextos();
    const double crossShown = Milliseconds([&] {
      click(DataPage::TabPGA);
      static_cast<void>(window->grab());
    });
    const double crossFilled = Milliseconds([&] { window->Pga.FillPgaCellMap(); });
    QTableView* cross = window->OvcTablePGA();
    const double crossScrolled = Milliseconds([&] {
      cross->verticalScrollBar()->setValue(cross->verticalScrollBar()->value() + cross->verticalScrollBar()->pageStep());
      static_cast<void>(window->grab());
    });
    const int crossRows = cross->model()->rowCount();
    const int crossColumns = cross->model()->columnCount();

    std::printf("data window over %d subject lines (%d groups, %d teachers, %d rooms)\n", Model().SubjectLineCount,
                kGroups, kTeachers, kRooms);
    std::printf("  made, every table loaded and shown:     %8.1f ms\n", made);
    std::printf("  subject-lines page shown by its tab:    %8.1f ms\n", shown);
    std::printf("  ordered by PROF and shown:              %8.1f ms\n", ordered);
    std::printf("  renumbered in that order and shown:     %8.1f ms\n", renumbered);
    std::printf("  title click (GRUP): ordered, renumbered,\n"
                "    re-stored, checked and shown:         %8.1f ms\n", titleClicked);
    std::printf("  the same by ASIG, without the screen:   %8.1f ms\n", titleOrderedAlone);
    std::printf("  lines committed into the model:         %8.1f ms\n", committed);
    std::printf("  page left (renumbered, keys, checks):   %8.1f ms\n", left);
    std::printf("  every table committed:                  %8.1f ms\n", everything);
    std::printf("  teachers page shown with its lines:     %8.1f ms\n", teachersShown);
    std::printf("  next teacher and its lines shown:       %8.1f ms\n", nextTeacher);
    std::printf("  quick filter (Enter) to the grid shown: %8.1f ms (%d lines)\n", quickFiltered, filteredRows);
    std::printf("  1,000 cut lines pasted and shown:       %8.1f ms\n", pasted);
    std::printf("  preference summary of every line:       %8.1f ms\n", summaryLines);
    std::printf("  preference summary of every teacher:    %8.1f ms\n", summaryTeachers);
    std::printf("  next line with the preference editor:   %8.1f ms\n", nextLine);
    std::printf("    its feed / LoadGrids / Recuento:      %8.2f / %.2f / %.2f ms\n", fed, loaded, counted);
    if (!editorFed) {
      std::printf("the preference editor was not fed the line\n");
      result = 1;
    }
    std::printf("  cross table %d x %d shown by its tab\n"
                "    (axes, cell map, first paint):        %8.1f ms\n", crossRows, crossColumns, crossShown);
    std::printf("  its cell map filled again:              %8.1f ms\n", crossFilled);
    std::printf("  scrolled a page down and painted:       %8.1f ms\n", crossScrolled);
    if (!titleOrdered) {
      std::printf("the title click did not order the lines\n");
      result = 1;
    }
    if (linesBefore != kLines || rowsBefore != kLines) {
      std::printf("lines lost: %d in the model, %d in the grid\n", linesBefore, rowsBefore);
      result = 1;
    }
    if (filteredRows <= 0 || filteredRows >= kLines) {
      std::printf("the quick filter did not filter: %d lines\n", filteredRows);
      result = 1;
    }
    if (cutRows != kLines - 1000 || Model().SubjectLineCount != kLines || lines->GridModel()->rowCount() != kLines) {
      std::printf("the cut and paste did not bring back 1,000 lines: %d cut, %d in the model, %d in the grid\n",
                  kLines - cutRows, Model().SubjectLineCount, lines->GridModel()->rowCount());
      result = 1;
    }

    if (pngFolder) {
      for (int i = 0; i < DataPageCount; ++i) {
        const auto page = static_cast<DataPage>(i);
        if (!window->Pages()->isTabVisible(window->Pages()->indexOf(window->TabOf(page)))) continue;
        click(page);
        main->grab().save(QString::fromLatin1(pngFolder) + QStringLiteral("/data-window-%1.png").arg(DataPageName(page)));
      }
      // A line whose teacher is unknown: the error list opens below the
      // pages.
      click(DataPage::TabAsig);
      SetField(Model().SubjectLines[0].PROF, "NADIE");
      window->CargarAsig();
      static_cast<void>(window->ComprobarDatos());
      main->grab().save(QString::fromLatin1(pngFolder) + QStringLiteral("/data-window-errors.png"));
    }
    main.reset();
    SetPreferenceEditorFactory({});
    SetDataWorkspaceFactory({});
    SetDataEntryServices(nullptr);
  }
  std::filesystem::remove_all(folder);
  return result;
}
