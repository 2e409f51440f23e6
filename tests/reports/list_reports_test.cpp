// The list reports over their sources: which fields a table's list prints
// and under which titles, the preference summary and the cross table, the
// solution window's lists with their hour columns, and the connections and
// structure reports over the working tables; some read back from a PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/engine_state.h"
#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "reports/pdf_words.h"
#include "reports/report_fonts.h"
#include "reports/report_renderer.h"
#include "reports/report_school.h"
#include "reports/rules/data_list_reports.h"
#include "reports/rules/solution_list_reports.h"
#include "reports/rules/structure_reports.h"
#include "storage/data_module.h"
#include "storage/work_tables.h"
#include "support/temp_folder.h"

namespace report {
namespace {

using layout_fixture::FixedMeasurer;
using pdf_words::RunTool;
using pdf_words::Word;
using Values = std::vector<std::pair<const char*, std::string>>;

// The working tables in a fresh StartFolder, the emptied model and a
// setting with a fixed clock.
// A text without its blanks and line breaks: a heading's letters however
// its lines fall.
std::string Letters(std::string_view text) {
  std::string letters(text);
  std::erase_if(letters, [](char c) { return c == ' ' || c == '\n'; });
  return letters;
}

class ListReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCurrentModel();
    SetDefaultSettings();
    platform::SetStartFolder(folder_.Path());
    platform::SetUserInterface(&ui_);
    data_ = std::make_unique<TDataMod>();
    data_->DataModCreate();
    ASSERT_TRUE(ResetWorkTables());
    setting_.CentreName = "IES Prueba";
    setting_.PrintedAt = "25/03/2024 09:05";
    setting_.MainFont = FontOf(Settings().MainFont);
  }
  void TearDown() override {
    for (auto& table : tables_) table->Close();
    data_.reset();
    platform::SetUserInterface(nullptr);
    platform::SetStartFolder("");
  }

  // A cursor of our own on a working table.
  dbase::Table& Open(const char* file, const char* index = "") {
    auto& table = tables_.emplace_back(std::make_unique<dbase::Table>(file));
    table->SetDatabaseName(DatabaseRozedu);
    table->SetTableName(file);
    table->SetIndexName(index);
    table->Open();
    return *table;
  }

  // A row as a load copies it from the records, whatever a window takes.
  static void Append(dbase::Table& table, const Values& values) {
    const RecordsCopied copied(*DataMod);
    table.Append();
    for (const auto& [field, value] : values) table.SetText(field, value);
    table.Post();
  }

  // The report run on A4 portrait with the fixed measurer (7 x 13 pixels).
  ReportDocument Run(ListReport& report, ListReportPaper paper = {}) {
    report.Prepare(paper);
    return RunListReport(report);
  }

  static std::vector<std::string> Texts(const ReportDocument& document) {
    std::vector<std::string> texts;
    for (const ReportPage& page : document.Pages) {
      for (const std::string& text : PageTexts(page)) texts.push_back(text);
    }
    return texts;
  }

  // The item of that text on the page, or none.
  static const ReportItem* ItemOf(const ReportPage& page, std::string_view text) {
    for (const ReportItem& item : page.Items) {
      if (item.Kind == ItemKind::Text && item.Text == text) return &item;
    }
    return nullptr;
  }
  // The item of a heading with all its letters, on one line or two.
  static const ReportItem* HeadingOf(const ReportPage& page, std::string_view text) {
    for (const ReportItem& item : page.Items) {
      if (item.Kind == ItemKind::Text && Letters(item.Text) == Letters(text)) return &item;
    }
    return nullptr;
  }

  TempFolder folder_;
  platform::ScriptedUserInterface ui_;
  std::unique_ptr<TDataMod> data_;
  std::vector<std::unique_ptr<dbase::Table>> tables_;
  ListReportSetting setting_;
  FixedMeasurer measurer_;
};

std::vector<std::string> FieldsOf(const TFormListas& form) {
  std::vector<std::string> fields;
  for (const TFormListas::Column& column : form.Columns()) fields.push_back(column.Field);
  return fields;
}

TEST_F(ListReportsTest, EachSourceLeavesOutItsOwnFields) {
  std::vector<std::string> teacherSubjects = {"N", "N2", "ID", "ASIG", "NIVEL", "CURSO"};
  for (int k = 1; k <= 10; ++k) {
    teacherSubjects.push_back("PR" + std::to_string(k));
    teacherSubjects.push_back("NGR" + std::to_string(k));
  }
  struct Case {
    TableListSource source;
    const char* file;
    bool alternativeRooms;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {TableListSource::Incidents, "Inciden.dbf", false, {"TEXTO"}},
      {TableListSource::Errors, "Errores.dbf", false, {"TEXTO", "TABLA", "LINEA", "ITEM"}},
      {TableListSource::SubjectNames, "NomAsg.dbf", false,
       {"N", "ABREV", "ABREV8", "NOMBRE", "POND", "ACTIV", "DENIVEL", "DECURSO"}},
      {TableListSource::SubjectLines, "Asig.dbf", false,
       {"N", "ASIG", "GRUP", "PROF", "AULA0", "ACTIV", "NALUM", "NHORAS", "SESI", "TIPO", "NCON", "SESICON",
        "NCONFLEX", "NIVELCON", "EDIFICIO"}},
      {TableListSource::SubjectLines, "Asig.dbf", true,
       {"N", "ASIG", "GRUP", "PROF", "AULA0", "AULA1", "AULA2", "AULA3", "AULA4", "ACTIV", "NALUM", "NHORAS", "SESI",
        "TIPO", "NCON", "SESICON", "NCONFLEX", "NIVELCON", "EDIFICIO"}},
      {TableListSource::Teachers, "Prof.dbf", false, {"NOMBRE", "ABREV", "MAXHDIA", "MINHDIA", "DEPART"}},
      {TableListSource::Groups, "Grup.dbf", false,
       {"ABREV", "TURNO", "NIVEL", "CURSO", "GRUPO", "MAXALUM", "DESCRIP", "TUTOR"}},
      {TableListSource::Rooms, "Aula.dbf", false, {"ABREV", "NOMBRE", "MAXALUM", "EDIFICIO"}},
      {TableListSource::TeacherSubjects, "Asigprof.dbf", false, teacherSubjects},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TableListJob job;
    job.Source = c.source;
    job.Table = &Open(c.file);
    job.AlternativeRooms = c.alternativeRooms;
    TFormListas form(job, setting_, measurer_);
    form.Prepare({});
    EXPECT_EQ(FieldsOf(form), c.fields);
  }
}

TEST_F(ListReportsTest, ColumnsTakeTheLookedUpTitlesAndTheGridsWidths) {
  // The subject lines as their grid shows them.
  TableListJob lines;
  lines.Source = TableListSource::SubjectLines;
  lines.Table = &Open("Asig.dbf");
  lines.Displays = {{"NALUM", "N\xBA~Alum", 0}, {"NIVELCON", "Nivel~CFlex", 0}, {"NCON", "N\xBA~Con", 2},
                    {"EDIFICIO", "Edif", 0}, {"TIPO", "Tipo~Hora", 5}};
  TFormListas lineList(lines, setting_, measurer_);
  lineList.Prepare({});
  // The groups, whose own fields the list names and sizes itself.
  TableListJob groups;
  groups.Source = TableListSource::Groups;
  groups.Table = &Open("Grup.dbf");
  groups.Displays = {{"TURNO", "T", 30}};
  TFormListas groupList(groups, setting_, measurer_);
  groupList.Prepare({});
  TableListJob teachers;
  teachers.Source = TableListSource::Teachers;
  teachers.Table = &Open("Prof.dbf");
  TFormListas teacherList(teachers, setting_, measurer_);
  teacherList.Prepare({});

  const auto column = [](const TFormListas& form, const char* field) {
    for (const TFormListas::Column& c : form.Columns()) {
      if (c.Field == field) return c;
    }
    ADD_FAILURE() << field;
    return TFormListas::Column{};
  };
  // A character is the width of "O" less 2: 5 pixels here.
  struct Case {
    const TFormListas& form;
    const char* field;
    const char* title;
    double width;
  };
  const Case cases[] = {
      {lineList, "NALUM", "Alum", 4 * 5},             // looked up, over its display name
      {lineList, "NIVELCON", "NivelCFlex", 3 * 5},    // display name without its "~"
      {lineList, "NCON", "Conex", 3 * 5},             // at least 3 characters
      {lineList, "SESICON", "SesionesCon", 28 * 5},   // two words; the field's width
      {lineList, "NCONFLEX", "ConexFlex", 3 * 5},
      {lineList, "AULA0", "Aula1", 10 * 5},
      {lineList, "ASIG", "Asig.", 10 * 5},
      {lineList, "TIPO", "Tipo", 5 * 5},
      {groupList, "ABREV", "Abrev", 12 * 5},          // the entities' abbreviation
      {groupList, "NIVEL", "Nivel", 7 * 5},           // and level
      {groupList, "TURNO", "Turno", 4 * 5},           // the list's own width over the grid's
      {groupList, "DESCRIP", "Descripci\xF3n", 80 * 5},  // in words; the field's width
      {groupList, "TUTOR", "Tutor", 10 * 5},
      {teacherList, "DEPART", "Departamento", 40 * 5},  // in words, not by its name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const TFormListas::Column found = column(c.form, c.field);
    EXPECT_EQ(found.Title, c.title);
    // As designed, or widened no further than its heading needs to print
    // whole.
    EXPECT_GE(found.Width, c.width);
    if (found.Width > c.width) {
      EXPECT_GT(HeadingWidth(measurer_, found.Caption, setting_.MainFont), found.Width - 1) << found.Caption;
    }
  }
  EXPECT_EQ(lineList.Columns().front().Left, 5);
}

// The title line of the subject lines as pdftotext reads it: one room
// column, or the five with alternative rooms.
TEST_F(ListReportsTest, TheSubjectLinesTitleTheirRoomsByNumber) {
  dbase::Table& lines = Open("Asig.dbf");
  Append(lines, {{"N", "1"}, {"ASIG", "MAT"}, {"GRUP", "1A"}, {"PROF", "ANA"}, {"AULA0", "R1"}, {"AULA1", "R2"}});
  QtTextMeasurer measurer;
  for (const bool alternatives : {false, true}) {
    SCOPED_TRACE(alternatives ? "with alternative rooms" : "one room");
    TableListJob job;
    job.Source = TableListSource::SubjectLines;
    job.Table = &lines;
    job.AlternativeRooms = alternatives;
    TFormListas form(job, setting_, measurer);
    form.Prepare({PaperCodeA4, true, 1});
    const std::string pdf = folder_.File("asignaturas.pdf");
    ASSERT_TRUE(WritePdf(RunListReport(form), pdf));
    const QStringList text = RunTool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"}).split('\n');
    const auto titles = std::find_if(text.begin(), text.end(), [](const QString& line) { return line.contains("Aula1"); });
    ASSERT_NE(titles, text.end());
    const QString expected = alternatives ? QString::fromUtf8("Nº Asig. Grupo Prof. Aula1 Aula2 Aula3 Aula4 Aula5 Activ")
                                          : QString::fromUtf8("Nº Asig. Grupo Prof. Aula1 Activ");
    EXPECT_TRUE(titles->simplified().startsWith(expected)) << titles->toStdString();
    const auto row = std::find_if(text.begin(), text.end(), [](const QString& line) { return line.contains("MAT"); });
    ASSERT_NE(row, text.end());
    EXPECT_EQ(row->contains("R2"), alternatives) << row->toStdString();
  }
}

TEST_F(ListReportsTest, TheListPrintsTheRowsInTheTablesOrderAndLeavesItsCursor) {
  dbase::Table& names = Open("NomAsg.dbf", "ABREV");
  Append(names, {{"N", "1"}, {"ABREV", "MAT"}, {"NOMBRE", "Matem\xE1ticas"}});
  Append(names, {{"N", "2"}, {"ABREV", "LEN"}, {"NOMBRE", "Lengua"}});
  Append(names, {{"N", "3"}, {"ABREV", "FIS"}, {"NOMBRE", "F\xEDsica"}});
  ASSERT_TRUE(names.GoToRow(1));
  TableListJob job;
  job.Source = TableListSource::SubjectNames;
  job.Table = &names;
  TFormListas form(job, setting_, measurer_);
  const ReportDocument document = Run(form);
  ASSERT_EQ(document.Pages.size(), 1u);
  EXPECT_EQ(document.Title, "Lista de nombres de asignaturas");
  const std::vector<std::string> texts = Texts(document);
  const auto at = [&](const char* text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
  EXPECT_LT(at("F\xEDsica"), at("Lengua"));
  EXPECT_LT(at("Lengua"), at("Matem\xE1ticas"));
  for (const char* header : {"IES Prueba", "25/03/2024 09:05", "ZedavOzi V14"}) EXPECT_LT(at(header), at("Lengua"));
  EXPECT_EQ(names.Row(), 1) << "the cursor stays on its row";
  EXPECT_FALSE(names.ControlsDisabled());

  // A table without rows prints no page.
  TableListJob empty = job;
  empty.Table = &Open("Errores.dbf");
  empty.Source = TableListSource::Errors;
  TFormListas none(empty, setting_, measurer_);
  EXPECT_FALSE(none.HasRows());
  EXPECT_TRUE(Run(none).Pages.empty());
}

TEST_F(ListReportsTest, ColumnsPastThePageAreLeftOutWholeAndNamedOnThePage) {
  dbase::Table& lines = Open("Asig.dbf");
  Append(lines, {{"N", "1"}, {"ASIG", "MAT"}, {"SESICON", "1 1"}});
  TableListJob job;
  job.Source = TableListSource::SubjectLines;
  job.Table = &lines;
  job.Displays = {{"SESI", "Sesiones", 100}, {"SESICON", "Sesiones~Conexi\xF3n", 100}};
  TFormListas form(job, setting_, measurer_);
  const ReportDocument portrait = Run(form);
  ASSERT_EQ(portrait.Pages.size(), 1u);
  // A4 portrait is 718 pixels wide: nothing reaches past it, and a column
  // that does not stand whole within it is left out whole, its title too.
  const double margin = portrait.Setup.MarginLeft * 96 / 25.4;
  for (const ReportItem& item : portrait.Pages[0].Items) EXPECT_LE(item.Box.Right(), margin + 718 + 0.01) << item.Text;
  EXPECT_EQ(ItemOf(portrait.Pages[0], "NIVELCON"), nullptr) << "no grid describes it: titled by its name";
  EXPECT_EQ(ItemOf(portrait.Pages[0], "Sesiones"), nullptr) << "it passes the edge";
  for (const TFormListas::Column& column : form.Columns()) {
    EXPECT_EQ(column.Printed, column.Left + column.Width <= 718.5) << column.Field;
  }
  // Named by their titles whole, however narrow their headings, on the
  // page and in the preview.
  const std::string notice =
      "No caben en el ancho de la p\xE1gina las columnas: Sesiones, Tipo, Conex, SesionesCon, ConexFlex, NIVELCON, "
      "Edif. Se ver\xED"
      "an todas en A3 horizontal.";
  EXPECT_EQ(portrait.Notice, notice);
  std::string printed;
  for (const std::string& text : PageTexts(portrait.Pages[0])) printed += text + ' ';
  EXPECT_NE(printed.find(notice), std::string::npos) << printed;

  // What would show them, by the widths of the sessions' columns.
  struct Case {
    int sessions, connected;
    ListReportPaper paper;
    const char* hint;
  };
  const Case cases[] = {
      {60, 20, {}, "Se ver\xED" "an todas en horizontal o en A3."},
      {100, 100, {PaperCodeA4, true, 1}, "Se ver\xED" "an todas en A3 horizontal."},
      {100, 100, {PaperCodeA3, false, 1}, "Se ver\xED" "an todas en A3 horizontal."},
      {100, 100, {PaperCodeA3, true, 1}, nullptr},
      {200, 200, {PaperCodeA3, true, 1}, "No caben ni en A3 horizontal."},
      {20, 20, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sessions) + " " + std::to_string(c.connected));
    job.Displays = {{"SESI", "Sesiones", c.sessions}, {"SESICON", "Sesiones", c.connected}};
    const std::string notice = Run(form, c.paper).Notice;
    if (!c.hint) {
      EXPECT_EQ(notice, "");
    } else {
      EXPECT_TRUE(notice.ends_with(std::string(". ") + c.hint)) << notice;
    }
  }
}

// A list whose first column is wider than the page (the incidents' and
// the errors' text, 200 and 100 characters) prints it within the page, its
// long texts wrapped whole; the columns after it are left out and named.
TEST_F(ListReportsTest, AFirstColumnWiderThanThePageWrapsItsTextsWhole) {
  std::string longText;
  for (int k = 0; k < 6; ++k) longText += "Asignatura MAT-" + std::to_string(k) + " sin profesor ";
  longText.pop_back();
  dbase::Table& incidents = Open("Inciden.dbf");
  Append(incidents, {{"NASIG", "1"}, {"TEXTO", longText}});
  Append(incidents, {{"NASIG", "2"}, {"TEXTO", "Corta"}});
  dbase::Table& errors = Open("Errores.dbf");
  Append(errors, {{"TEXTO", longText.substr(0, 100)}, {"TABLA", "Asignaturas"}, {"LINEA", "7"}});
  struct Case {
    TableListSource source;
    dbase::Table* table;
    std::vector<std::string> texts;  // of its first column
    const char* leftOut;             // named by the page
  };
  const Case cases[] = {
      {TableListSource::Incidents, &incidents, {longText, "Corta"}, nullptr},
      {TableListSource::Errors, &errors, {longText.substr(0, 100)}, "TABLA, LINEA, ITEM"},
  };
  QtTextMeasurer measurer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table->TableName());
    TableListJob job;
    job.Source = c.source;
    job.Table = c.table;
    TFormListas form(job, setting_, measurer);
    form.Prepare({});
    const ReportDocument document = RunListReport(form);
    ASSERT_EQ(document.Pages.size(), 1u);
    const std::string pdf = folder_.File("list.pdf");
    ASSERT_TRUE(WritePdf(document, pdf));
    const std::vector<std::vector<Word>> pages = pdf_words::Words(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const double margin = MillimetresToPixels(document.Setup.MarginLeft);
    pdf_words::ExpectTextsWholeAndApart(document.Pages[0], pages[0], margin + document.Setup.UsableWidth());
    // Each text read back whole, line after line, in the report's font.
    QStringList printed;
    for (const Word& w : pages[0]) printed << w.text;
    for (const std::string& text : c.texts) {
      EXPECT_TRUE(printed.join(' ').contains(platform::ToQString(text))) << text;
    }
    for (const ReportItem& item : document.Pages[0].Items) {
      if (item.Kind == ItemKind::Text && item.Text.starts_with("Asignatura")) {
        EXPECT_EQ(item.Font, setting_.MainFont);
        EXPECT_EQ(item.Scale, 1);
      }
    }
    if (c.leftOut) {
      EXPECT_NE(document.Notice.find(std::string(": ") + c.leftOut + "."), std::string::npos) << document.Notice;
    } else {
      EXPECT_EQ(document.Notice, "");
    }
  }
}

TEST_F(ListReportsTest, ThePreferenceSummaryPrintsItsFilledRowsAndItsHiddenColumnsNarrow) {
  StringGridView grid;
  grid.ColumnWidths = {40, 50, 0, 50};
  grid.Rows = {{"", "Lunes", "", "Martes"}, {"", "", "", ""}, {"", "", "", ""}};
  TFormListasb headerOnly(grid, setting_, measurer_);
  EXPECT_FALSE(headerOnly.HasRows());
  EXPECT_TRUE(Run(headerOnly).Pages.empty()) << "only the titles: no row, no page";

  grid.Rows[1] = {"1\xAA", "3", "9", "1"};
  TFormListasb summary(grid, setting_, measurer_);
  const ReportDocument document = Run(summary);
  ASSERT_EQ(document.Pages.size(), 1u);
  EXPECT_EQ(summary.LastRow(), 1) << "the rows below the last with a first cell are left";
  EXPECT_EQ(document.Title, "Recuento de preferencias");
  const ReportPage& page = document.Pages[0];
  const ReportItem* monday = HeadingOf(page, "Lunes");
  const ReportItem* tuesday = HeadingOf(page, "Martes");
  ASSERT_TRUE(monday && tuesday);
  // 5 + 40, then 50, then the hidden column 3 pixels wide.
  EXPECT_DOUBLE_EQ(tuesday->Box.Left - monday->Box.Left, 50 + 3);
  EXPECT_NE(ItemOf(page, "1\xAA"), nullptr);
  EXPECT_EQ(ItemOf(page, "9"), nullptr) << "what the screen hides is not printed";
}

// The subject line of `teacher` for `group`; -1 when there is none.
int LineOf(int32_t group, int32_t teacher) {
  const TimetableModel& model = Model();
  for (int line = 0; line < model.SubjectLineCount; ++line) {
    const SubjectLineRecord& record = model.SubjectLines[line];
    if (record.GroupIndex == group && record.TeacherIndex == teacher) return line;
  }
  return -1;
}

TEST_F(ListReportsTest, TheCrossTableShowsTheThirdKindOfTheLineInEachCell) {
  const report_school::School school = report_school::MakeSchool();
  // ANA teaches MAT to 1A (the first line), LUIS LEN to 1A.
  const int mat1A = LineOf(school.g1A, school.ana);
  const int len1A = LineOf(school.g1A, school.luis);
  ASSERT_GE(mat1A, 0);
  ASSERT_GE(len1A, 0);
  struct Case {
    char rows, columns;
    std::vector<int32_t> rowEntities, columnEntities;
    const char* title;
    const char* cell;  // row 1, column 1
  };
  const Case cases[] = {
      {'P', 'G', {school.ana, school.luis}, {school.g1A, school.g1B},
       "Cuadro de asignaturas por profesor y grupo", "MAT"},
      {'G', 'A', {school.g1A}, {school.mat, school.len}, "Cuadro de profesores por grupo y asignatura", "ANA"},
      {'A', 'P', {school.mat}, {school.ana}, "Cuadro de grupos por asignatura y profesor", "1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    CrossTableView table;
    table.RowKind = c.rows;
    table.ColumnKind = c.columns;
    table.RowEntities = c.rowEntities;
    table.ColumnEntities = c.columnEntities;
    // The line of the first cell; the others empty.
    table.CellLine = [&](int row, int column) { return row == 1 && column == 1 ? mat1A : NoEntry; };
    TFormListasc form(table, setting_, measurer_);
    EXPECT_EQ(form.CellText(1, 1), c.cell);
    EXPECT_EQ(form.CellText(1, 2), "");
    const ReportDocument document = Run(form);
    ASSERT_EQ(document.Pages.size(), 1u);
    EXPECT_EQ(document.Title, c.title);
    EXPECT_NE(ItemOf(document.Pages[0], c.cell), nullptr);
  }
  // One row per entity of the row axis, whatever the columns.
  CrossTableView byGroups{'G', 'P', {school.g1A, school.g1B, school.g1C}, {school.ana}, {}};
  byGroups.CellLine = [&](int, int) { return len1A; };
  TFormListasc groups(byGroups, setting_, measurer_);
  const std::vector<std::string> texts = Texts(Run(groups));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "LEN"), 3);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "1C"), 1);
}

// Long names in the cross table on A4 portrait, read back from its PDF:
// every name whole and at one size, the rows' names included, a blank
// apart; the columns the paper cannot hold are left out whole and named
// by the notice.
TEST_F(ListReportsTest, TheCrossTablePrintsItsNamesWholeAtOneSize) {
  const report_school::School school = report_school::MakeSchool();
  TimetableModel& model = Model();
  SetField(model.Teachers[school.luis].ABREV, "MARICARMEN");
  SetField(model.Groups[school.g1C].ABREV, "BeginEven");
  const int mat1A = LineOf(school.g1A, school.ana);
  const int len1A = LineOf(school.g1A, school.luis);
  ASSERT_GE(mat1A, 0);
  ASSERT_GE(len1A, 0);
  SetField(model.SubjectLines[len1A].ASIG, "T.LENGUA");
  CrossTableView table{'P', 'G', {school.ana, school.luis, school.pepe}, {}, {}};
  for (int k = 0; k < 6; ++k) {
    for (int group : {school.g1A, school.g1B, school.g1C}) table.ColumnEntities.push_back(group);
  }
  table.CellLine = [&](int row, int) { return row == 1 ? mat1A : row == 2 ? len1A : NoEntry; };

  QtTextMeasurer measurer;
  TFormListasc form(table, setting_, measurer);
  form.Prepare({});
  const ReportDocument document = RunListReport(form);
  ASSERT_EQ(document.Pages.size(), 1u);
  const std::string pdf = folder_.File("cross.pdf");
  ASSERT_TRUE(WritePdf(document, pdf));
  const std::vector<std::vector<Word>> pages = pdf_words::Words(pdf);
  ASSERT_EQ(pages.size(), 1u);
  const ReportPage& page = document.Pages[0];
  const double margin = MillimetresToPixels(document.Setup.MarginLeft);
  pdf_words::ExpectTextsWholeAndApart(page, pages[0], margin + document.Setup.UsableWidth());

  // Below the page's title, school, date and the notice of the columns
  // left out: the column titles, the rows' names and the cells.
  const double top = MillimetresToPixels(document.Setup.MarginTop);
  const auto line = std::find_if(page.Items.begin(), page.Items.end(),
                                 [](const ReportItem& item) { return item.Kind == ItemKind::Shape; });
  ASSERT_NE(line, page.Items.end()) << "the line along the header's foot";
  const double titlesTop = line->Box.Top + 1 - form.LetterHeight() - 2;
  std::vector<Word> names;
  int titles = 0;
  for (const pdf_words::ReadText& text : pdf_words::ReadTexts(page, pages[0])) {
    if (text.Item->Box.Top - top < 40 || text.Item->Box.Top < titlesTop - 0.5) continue;
    names.insert(names.end(), text.Words.begin(), text.Words.end());
    if (text.Item->Box.Top < line->Box.Top) ++titles;  // in the page header
  }
  for (const char* name : {"ANA", "MARICARMEN", "PEPE", "BeginEven", "MAT", "T.LENGUA"}) {
    EXPECT_TRUE(pdf_words::First(names, name)) << name;
  }
  for (const Word& w : names) {
    EXPECT_NEAR(w.yMax - w.yMin, names.front().yMax - names.front().yMin, 0.1) << w.text.toStdString();
  }
  const std::vector<std::string> cut = CutColumnNames(form.Spans(), document.Setup.UsableWidth());
  EXPECT_FALSE(cut.empty());
  EXPECT_EQ(titles + static_cast<int>(cut.size()), 18);
  EXPECT_NE(document.Notice.find(cut.back()), std::string::npos) << document.Notice;
}

TEST_F(ListReportsTest, EachSessionListHasItsTitleAndTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"sincolocar", "Sesiones sin colocar"},
      {"colocadas", "Sesiones colocadas"},
      {"libres", "Sesiones reasignadas"},
      {"marcadas", "Sesiones marcadas"},
      {"fijas", "Sesiones fijadas"},
      {"nopref", "Sesiones que no cumplen preferencias"},
      {"noprohib", "Sesiones que no cumplen prohibiciones"},
      {"noalter", "Sesiones que no cumplen alternancia"},
  };
  const dbase::Table* tables[] = {&data_->TablaSinColocar, &data_->TablaColocadas, &data_->TablaReasig,
                                  &data_->TablaMarcadas,   &data_->TablaFijas,     &data_->TablaNoPref,
                                  &data_->TablaNoProhib,   &data_->TablaNoAlter};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].first);
    const std::optional<SessionList> list = SessionListOfKind(cases[i].first);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Title, cases[i].second);
    EXPECT_EQ(list->Table, tables[i]);
  }
  EXPECT_FALSE(SessionListOfKind("infoprof"));
  EXPECT_FALSE(SessionListOfKind(""));
}

TEST_F(ListReportsTest, ASessionListPrintsItsFourteenColumnsAtTheirPlaces) {
  dbase::Table& fixed = data_->TablaFijas;
  fixed.SetDatabaseName(DatabaseRozedu);
  fixed.Open();
  Append(fixed, {{"NUM", "1"}, {"ASIG", "MAT"}, {"PROF", "ANA"}, {"PROFR", "LUIS"}, {"CONFLEX", "007"},
                 {"DIAHORA", "Lunes (1)"}});
  const std::optional<SessionList> list = SessionListOfKind("fijas");
  ASSERT_TRUE(list);
  TFormListasd form(*list, setting_, measurer_);
  const ReportDocument document = Run(form);
  fixed.Close();
  ASSERT_EQ(document.Pages.size(), 1u);
  const ReportPage& page = document.Pages[0];
  const double margin = document.Setup.MarginLeft * 96 / 25.4;
  struct Case {
    const char* text;
    double left;
    int points;
  };
  // A heading too wide for its column goes down to the values' 7 points
  // and no further, and takes two lines there, broken between words, or
  // is cut after a whole letter; a value too wide is cut so at its 7.
  const Case cases[] = {
      {"Prof.~Reasig", 152, 7}, {"ConFl", 573, 7}, {"Dia (Hora)", 654, 7}, {"N\xBA", 2, 10},
      {"LUIS", 152, 7},         {"007", 573, 7},     {"Lunes (1", 654, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ReportItem* item = HeadingOf(page, c.text);
    ASSERT_NE(item, nullptr);
    EXPECT_DOUBLE_EQ(item->Box.Left - margin, c.left);
    EXPECT_EQ(item->Font.Points, c.points);
    EXPECT_EQ(item->Scale, 1);
  }
  EXPECT_EQ(document.Notice, "") << "the fourteen columns fit A4 upright";
  // Without rows, nothing.
  TFormListasd empty(SessionList{"Sesiones colocadas", &data_->TablaColocadas}, setting_, measurer_);
  EXPECT_FALSE(empty.HasRows()) << "a table the page has not opened";
  EXPECT_TRUE(Run(empty).Pages.empty());
}

TEST_F(ListReportsTest, AnHourColumnsTitleGivesItsDayAndHour) {
  struct Case {
    const char* label;
    bool named;
    int day, hour;
  };
  const Case cases[] = {
      {"L~1", true, 0, 1}, {"L~12", true, 0, 12}, {"D~20", true, 6, 20}, {"X3", true, 2, 3},
      {"v~5", true, 4, 5}, {"Q~1", false, 0, 0},  {"L~", false, 0, 0},   {"NOMPROF", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int day = -1, hour = -1;
    std::string text;
    EXPECT_EQ(DayHourOfLabel(c.label, day, hour, text), c.named);
    if (!c.named) continue;
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(hour, c.hour);
    EXPECT_EQ(text, std::to_string(c.hour));
  }
}

// The teachers' free hours of a week of 5 days of 6 hours, as a PDF.
TEST_F(ListReportsTest, TheFreeHoursListTheWeeksDaysAndHoursEightPixelsApart) {
  dbase::Table& hours = *ReportTable(ReportTab::ProfDisp);
  hours.SetDatabaseName(DatabaseRozedu);
  hours.Open();
  Values row = {{"NUM", "1"}, {"PROF", "ANA"}, {"NOMPROF", std::string(40, 'a')}};
  for (const char* field : {"L1", "L6", "V6", "S1", "L7"}) row.emplace_back(field, "X");
  Append(hours, row);
  SolutionInfoJob job;
  job.Tab = ReportTab::ProfDisp;
  job.Table = &hours;
  // The grid's titles of the hour columns ("L~1"); the name's own.
  for (const char* day : {"L", "M", "X", "J", "V", "S", "D"}) {
    for (int hour = 1; hour <= 20; ++hour) {
      job.Displays.push_back({day + std::to_string(hour), std::string(day) + "~" + std::to_string(hour), 2});
    }
  }
  job.Displays.push_back({"NOMPROF", "Nombre~Profesor", 50});
  QtTextMeasurer measurer;
  TFormListasE form(job, setting_, measurer);
  form.Prepare({});
  EXPECT_EQ(form.Columns().size(), 3u + 5 * 6);
  const double nameWidth = 20 * form.LetterWidth();  // 50 characters, cut to 20
  EXPECT_DOUBLE_EQ(form.Columns()[2].Width, nameWidth);
  // The field names serve where no grid gives titles.
  SolutionInfoJob bare = job;
  bare.Displays.clear();
  TFormListasE byNames(bare, setting_, measurer);
  byNames.Prepare({});
  EXPECT_EQ(byNames.Columns().size(), 3u + 5 * 6);

  const std::string pdf = folder_.File("disponibilidad.pdf");
  ASSERT_TRUE(WritePdf(RunListReport(form), pdf));
  hours.Close();
  const std::vector<std::vector<Word>> pages = pdf_words::Words(pdf);
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<Word>& words = pages[0];
  // Report pixels are 0.75 points: the hours 6 points apart, the days 36.
  std::optional<double> previous;
  for (int d = 0; d < 5; ++d) {
    const QString name = platform::ToQString(DayNames[d]);
    SCOPED_TRACE(name.toStdString());
    const std::optional<Word> day = pdf_words::First(words, name);
    ASSERT_TRUE(day);
    if (previous) {
      EXPECT_NEAR(day->xMin - *previous, 36, 0.3);
    }
    previous = day->xMin;
    for (int hour = 1; hour <= 6; ++hour) {
      const std::optional<Word> number = pdf_words::First(words, QString::number(hour), day->xMin - 1);
      ASSERT_TRUE(number) << hour;
      EXPECT_NEAR(number->xMin - day->xMin, 6 * (hour - 1), 0.3) << hour;
      if (hour == 1) {
        EXPECT_GT(number->yMin, day->yMin) << "the first hour under the day's name";
      }
    }
  }
  EXPECT_FALSE(pdf_words::First(words, platform::ToQString(DayNames[5])));
  EXPECT_FALSE(pdf_words::First(words, "7"));
  // The marks of the row stand in their hours' columns.
  const QString layout = RunTool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
  EXPECT_EQ(layout.count("X"), 3) << "Monday 1 and 6, Friday 6; not Saturday or hour 7";
}

TEST_F(ListReportsTest, TheTeachersStatisticsFigureColumnsAreEightWide) {
  dbase::Table& info = *ReportTable(ReportTab::InfoProf);
  info.SetDatabaseName(DatabaseRozedu);
  info.Open();
  Append(info, {{"NUM", "1"}, {"PROF", "ANA"}, {"NOMPROF", "Ana Ruiz"}, {"HUECOS", "2"}});
  SolutionInfoJob job;
  job.Tab = ReportTab::InfoProf;
  job.Table = &info;
  job.Displays = {{"HUECOS", "Horas~Huecas", 8}, {"PERMANEN", "Permanencia", 13}, {"NOMPROF", "Nom", 50}};
  TFormListasE form(job, setting_, measurer_);
  const ReportDocument document = Run(form);
  info.Close();
  ASSERT_EQ(document.Pages.size(), 1u);
  EXPECT_EQ(document.Title, "Informe de horarios de profesores");
  ASSERT_GE(form.Columns().size(), 6u);
  EXPECT_DOUBLE_EQ(form.Columns()[2].Width, 20 * 7) << "a name is cut to 20 characters";
  EXPECT_DOUBLE_EQ(form.Columns()[3].Width, 8 * 7) << "a figure is 8 whatever its display";
  // The two words run together; the columns whose headings need more
  // widen into the paper's free width and print them whole.
  EXPECT_GT(form.Columns()[5].Width, 8 * 7) << "HUECOS";
  EXPECT_NE(ItemOf(document.Pages[0], "HorasHuecas"), nullptr);
  EXPECT_NE(ItemOf(document.Pages[0], "Permanencia"), nullptr);
  EXPECT_NE(ItemOf(document.Pages[0], "Nombre"), nullptr) << "NOMPROF is titled \"Nombre\"";
}

// The teachers' statistics of a real school on A4 upright, read back from
// the PDF: "H.Disp.Exteriores" began a few pixels before the paper's edge
// and printed 21 as "2". A column across the edge is left out whole, and
// the page names it and those after it.
TEST_F(ListReportsTest, AColumnAcrossThePapersEdgeIsLeftOutWholeAndNamedOnThePage) {
  dbase::Table& info = *ReportTable(ReportTab::InfoProf);
  info.SetDatabaseName(DatabaseRozedu);
  info.Open();
  Append(info, {{"NUM", "1"}, {"PROF", "ANA"}, {"NOMPROF", "Ana Ruiz"}, {"PUESTAS", "21"}, {"SINPONER", "0"},
                {"HUECOS", "19"}, {"PERMANEN", "21"}, {"HDISPEXT", "21"}, {"MAXMIN", "Si / Si"}});
  SolutionInfoJob job;
  job.Tab = ReportTab::InfoProf;
  job.Table = &info;
  job.Displays = {{"HDISPEXT", "H.Disp.Exteriores", 10}, {"MAXMIN", "Cumple Max/Min.Ses.Prof", 14}};
  QtTextMeasurer measurer;
  // The first two columns as wide as puts the fifth figure's start less
  // than a letter before the edge: after the name's 20 letters and four
  // figures of 8.
  TFormListasE probe(job, setting_, measurer);
  probe.Prepare({});
  const int usable = probe.Page().UsableWidth();
  const int characters = static_cast<int>(std::floor((usable - 6) / probe.LetterWidth())) - 52;
  ASSERT_GE(characters, 2);
  job.Displays.push_back({"NUM", "N\xBA", characters / 2});
  job.Displays.push_back({"PROF", "Prof.", characters - characters / 2});
  TFormListasE form(job, setting_, measurer);
  form.Prepare({});
  const auto across = std::find_if(form.Spans().begin(), form.Spans().end(), [&](const ColumnSpan& span) {
    return span.Left < usable && span.Right > usable + 0.5;
  });
  ASSERT_NE(across, form.Spans().end());
  // Named as its heading shows it, cut after a whole letter.
  EXPECT_TRUE(std::string("H.Disp.Exteriores").starts_with(across->Name) && across->Name.size() > 2) << across->Name;

  const ReportDocument document = RunListReport(form);
  info.Close();
  ASSERT_EQ(document.Pages.size(), 1u);
  const std::string pdf = folder_.File("infoprof.pdf");
  ASSERT_TRUE(WritePdf(document, pdf));
  const std::vector<std::vector<Word>> pages = pdf_words::Words(pdf);
  ASSERT_EQ(pages.size(), 1u);
  const double edge = MillimetresToPixels(document.Setup.MarginLeft) + usable;
  pdf_words::ExpectTextsWholeAndApart(document.Pages[0], pages[0], edge);
  QStringList printed;
  for (const Word& w : pages[0]) {
    EXPECT_LE(w.xMax, edge * 0.75 + 0.3) << w.text.toStdString();
    printed << w.text;
  }
  EXPECT_EQ(printed.count("2"), 0) << "no 21 cut at the edge";
  EXPECT_TRUE(printed.join(' ').contains(platform::ToQString("las columnas: " + across->Name + ", Cumple")))
      << printed.join(' ').toStdString();
}

TEST_F(ListReportsTest, AConnectionListsTheLinesOfItsKind) {
  Model().Connections[3].ConnectionKind = 0;
  Model().Connections[7].ConnectionKind = 1;
  dbase::Table& connections = Open("conex.dbf");
  for (const char* number : {"003", "007", "012", "5000"}) Append(connections, {{"ABREV", number}});
  dbase::Table& lines = Open("asig.dbf");
  Append(lines, {{"N", "1"}, {"ASIG", "MAT"}, {"NCON", "003"}});
  Append(lines, {{"N", "2"}, {"ASIG", "LEN"}, {"NCON", "007"}});
  Append(lines, {{"N", "3"}, {"ASIG", "FIS"}, {"NCONFLEX", "007"}, {"NCON", "003"}});
  Append(lines, {{"N", "4"}, {"ASIG", "QUI"}, {"NCON", "500"}});
  Append(lines, {{"N", "5"}, {"ASIG", "BIO"}, {"NCONFLEX", "003"}});
  // In the fonts it prints with: its texts are cut at their 8 and 9 points.
  QtTextMeasurer measurer;
  TFormConexPrint form(setting_, measurer);
  const ReportDocument document = Run(form);
  ASSERT_FALSE(document.Pages.empty());
  EXPECT_EQ(document.Title, "Conexi\xF3nes");
  // Each block: its kind, its number, the headings, then its lines' texts.
  std::vector<std::string> texts = Texts(document);
  const auto block = [&](const std::string& number) {
    std::vector<std::string> subjects;
    auto at = texts.begin();
    while (at != texts.end() && !(at->ends_with(" n\xBA:") && at + 1 != texts.end() && *(at + 1) == number)) ++at;
    EXPECT_NE(at, texts.end()) << number;
    if (at == texts.end()) return subjects;
    subjects.push_back(*at);
    ++at;
    for (++at; at != texts.end() && at->find(" n\xBA:") == std::string::npos; ++at) {
      if (*at == "MAT" || *at == "LEN" || *at == "FIS" || *at == "QUI" || *at == "BIO") subjects.push_back(*at);
    }
    return subjects;
  };
  EXPECT_EQ(block("003"), (std::vector<std::string>{"Conexi\xF3n n\xBA:", "MAT", "FIS"}));
  EXPECT_EQ(block("007"), (std::vector<std::string>{"Conexi\xF3n flexible n\xBA:", "FIS"}));
  EXPECT_EQ(block("012"), (std::vector<std::string>{"Conexi\xF3n n\xBA:"})) << "its block, no lines";
  EXPECT_EQ(block("5000"), (std::vector<std::string>{"Conexi\xF3n n\xBA:"})) << "no connection of the model";
  EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return Letters(t) == "NivCon"; }),
            texts.end());
}

TEST_F(ListReportsTest, TheStructureReportGivesEachEntityAPageWithItsLines) {
  dbase::Table& names = Open("NomAsg.dbf");
  Append(names, {{"ABREV", "MAT"}, {"NOMBRE", "Matem\xE1ticas"}});
  Append(names, {{"ABREV", "LEN"}, {"NOMBRE", "Lengua"}});
  dbase::Table& rooms = Open("Aula.dbf");
  Append(rooms, {{"N", "1"}, {"ABREV", "R2"}});
  Append(rooms, {{"N", "2"}, {"ABREV", "R1"}, {"NOMBRE", "Aula uno"}});
  dbase::Table& groups = Open("Grup.dbf");
  Append(groups, {{"ABREV", "1A"}, {"TURNO", "M"}, {"NIVEL", "ESO"}, {"CURSO", "1"}, {"GRUPO", "A"}});
  dbase::Table& lines = Open("asig.dbf");
  Append(lines, {{"ASIG", "MAT"}, {"GRUP", "1A"}, {"AULA0", "R1"}, {"NHORAS", "4"}});
  Append(lines, {{"ASIG", "LEN"}, {"GRUP", "1A"}, {"AULA0", "R2"}, {"AULA1", "R1"}, {"AULA2", "R3"},
                 {"AULA3", "R4"}, {"AULA4", "R5"}});
  Append(lines, {{"ASIG", "FIS"}, {"GRUP", "1B"}, {"AULA0", "R1"}});

  // Rooms in the order of the data window's table: by number.
  TFormEstructPr byRoom(EntityTable::Rooms, "N", setting_, measurer_);
  const ReportDocument document = Run(byRoom);
  EXPECT_EQ(document.Title, "Lista de aulas");
  ASSERT_EQ(document.Pages.size(), 2u) << "a page per room";
  const std::vector<std::string> first = PageTexts(document.Pages[0]);
  const std::vector<std::string> second = PageTexts(document.Pages[1]);
  // A heading counts on one line or two.
  const auto has = [](const std::vector<std::string>& texts, const std::string& text) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return Letters(t) == Letters(text); });
  };
  EXPECT_TRUE(has(first, "R2") && has(first, "Lengua"));
  EXPECT_TRUE(has(first, "R2 R1 R3R4R5")) << "a blank after the first and second rooms only";
  EXPECT_TRUE(has(second, "R1") && has(second, "Aula uno") && has(second, "Matem\xE1ticas") && has(second, "1B"));
  EXPECT_FALSE(has(second, "Lengua")) << "R1 is only LEN's second room";
  // The columns from NALUM on show on wider paper, widened there for
  // their headings to print whole; the notice of the upright page names
  // them whole.
  EXPECT_FALSE(has(second, "Alum"));
  const std::vector<std::string> wide = PageTexts(Run(byRoom, {PaperCodeA3, true, 1}).Pages[1]);
  for (const char* heading : {"Nivel", "SesionesCon", "NALUM", "TIPO", "NConFlex"}) {
    EXPECT_TRUE(has(wide, heading)) << heading;
    EXPECT_NE(document.Notice.find(std::string(heading) + (heading == std::string("SesionesCon") ? "." : ",")),
              std::string::npos)
        << document.Notice;
  }

  TFormEstructPr byGroup(EntityTable::Groups, "ABREV", setting_, measurer_);
  const std::vector<std::string> group = Texts(Run(byGroup));
  EXPECT_TRUE(has(group, "M  ESO  1  A"));
  EXPECT_TRUE(has(group, "Matem\xE1ticas") && has(group, "Lengua"));
}

// The lines under a teacher (and a group alike): each value stands under
// its own heading, the line's number under "Nº", its subject's name under
// "Asig.".
TEST_F(ListReportsTest, EachValueOfAnEntitysLinesStandsUnderItsHeading) {
  Append(Open("NomAsg.dbf"), {{"ABREV", "MAT"}, {"NOMBRE", "Matem\xE1ticas"}});
  Append(Open("Prof.dbf"), {{"N", "1"}, {"ABREV", "ANA"}, {"NOMBRE", "Ana Ruiz"}});
  Append(Open("asig.dbf"), {{"N", "7"}, {"ASIG", "MAT"}, {"GRUP", "1A"}, {"PROF", "ANA"}, {"AULA0", "R1"},
                            {"NHORAS", "4"}, {"SESI", "2+2"}, {"NALUM", "25"}, {"NCON", "3"}, {"NCONFLEX", "5"}});
  TFormEstructPr teachers(EntityTable::Teachers, "N", setting_, measurer_);
  for (const ListReportPaper& paper : {ListReportPaper{}, ListReportPaper{PaperCodeA3, true, 1}}) {
    SCOPED_TRACE(paper.PaperCode);
    const ReportDocument document = Run(teachers, paper);
    ASSERT_EQ(document.Pages.size(), 1u);
    const ReportPage& page = document.Pages[0];
    const std::vector<std::string> headings = {"N\xBA", "Asig.", "Grupo", "Prof.", "Aula", "N\xBAH", "Sesiones",
                                               "NALUM", "TIPO", "NCon", "NConFlex", "Nivel", "SesionesCon"};
    // The last item of a text: the line's, below the headings.
    const auto last = [&](const std::string& text) -> const ReportItem* {
      const ReportItem* found = nullptr;
      for (const ReportItem& item : page.Items) {
        if (item.Kind == ItemKind::Text && item.Text == text) found = &item;
      }
      return found;
    };
    const std::pair<const char*, const char*> values[] = {
        {"N\xBA", "7"},  {"Asig.", "Matem\xE1ticas"}, {"Grupo", "1A"}, {"Prof.", "ANA"},
        {"N\xBAH", "4"}, {"Sesiones", "2+2"},         {"NALUM", "25"}, {"NCon", "3"}, {"NConFlex", "5"}};
    for (const auto& [heading, value] : values) {
      const ReportItem* item = last(value);
      if (!paper.Landscape && !item) continue;  // a column the upright page leaves out
      ASSERT_NE(item, nullptr) << value;
      // The heading nearest at or left of it.
      const ReportItem* over = nullptr;
      for (const ReportItem& candidate : page.Items) {
        if (candidate.Kind != ItemKind::Text || candidate.Box.Top >= item->Box.Top) continue;
        if (std::find(headings.begin(), headings.end(), Letters(candidate.Text)) == headings.end() &&
            !std::any_of(headings.begin(), headings.end(),
                         [&](const std::string& h) { return h.starts_with(candidate.Text); })) {
          continue;
        }
        if (candidate.Box.Left <= item->Box.Left + 0.5 && (!over || candidate.Box.Left > over->Box.Left)) {
          over = &candidate;
        }
      }
      ASSERT_NE(over, nullptr) << value << " has no heading over it";
      EXPECT_TRUE(std::string(heading).starts_with(over->Text)) << value << " stands under " << over->Text;
    }
  }
}

// Each report read back from its PDF with the fonts the renderer draws:
// every heading whole inside its column and clear of its neighbours, a
// text wider than its column shrunk to it, whole.
TEST_F(ListReportsTest, HeadingsAndTextsStandWholeInsideTheirColumns) {
  const report_school::School school = report_school::MakeSchool();
  const std::string group = "1ESO-A-BIL";  // a group's name of 10 characters
  dbase::Table& fixed = data_->TablaFijas;
  fixed.SetDatabaseName(DatabaseRozedu);
  fixed.Open();
  Append(fixed, {{"NUM", "1"}, {"ASIG", "MAT"}, {"PROF", "ANA"}, {"PROFR", "LUIS"}, {"GRUP", group},
                 {"GRUPR", group}, {"SESION", "2"}, {"CON", "7"}, {"CONFLEX", "12"}, {"DIAHORA", "Lunes (1)"}});
  const std::optional<SessionList> sessions = SessionListOfKind("fijas");
  ASSERT_TRUE(sessions);
  Model().Connections[3].ConnectionKind = 0;
  Append(Open("conex.dbf"), {{"ABREV", "003"}});
  Append(Open("Prof.dbf"), {{"N", "1"}, {"ABREV", "ANA"}, {"NOMBRE", "Ana Ruiz"}});
  dbase::Table& names = Open("NomAsg.dbf");
  Append(names, {{"ABREV", "MAT"}, {"NOMBRE", "Matem\xE1ticas"}, {"DENIVEL", "2"}, {"DECURSO", "1"}});
  // A subject's name far wider than its column in the teachers' lines.
  Append(names,
         {{"ABREV", "ICT"}, {"NOMBRE", "Infraestructuras Comunes de Telecomunicaciones en Viviendas y Edificios"}});
  TableListJob nameList;
  nameList.Source = TableListSource::SubjectNames;
  nameList.Table = &names;
  nameList.Displays = {{"DENIVEL", "de Nivel", 5}, {"DECURSO", "de Curso", 5}};
  dbase::Table& lines = Open("asig.dbf");
  Append(lines, {{"N", "1"}, {"ASIG", "MAT"}, {"GRUP", group}, {"PROF", "ANA"}, {"AULA0", "R1"}, {"NALUM", "25"},
                 {"NHORAS", "4"}, {"SESI", "2+2"}, {"TIPO", "N"}, {"NCON", "003"}, {"NCONFLEX", "007"},
                 {"NIVELCON", "1"}, {"SESICON", "1"}});
  Append(lines, {{"N", "2"}, {"ASIG", "ICT"}, {"GRUP", "1B"}, {"PROF", "ANA"}});
  // The subject lines in the narrow columns their grid gives them.
  TableListJob lineList;
  lineList.Source = TableListSource::SubjectLines;
  lineList.Table = &lines;
  lineList.Displays = {{"GRUP", "Grupo", 6},     {"NHORAS", "Horas", 2}, {"SESI", "Sesiones", 5},
                       {"TIPO", "Tipo", 2},      {"NCON", "Con", 3},     {"SESICON", "Sesiones~Con", 4},
                       {"NCONFLEX", "ConFlex", 3}, {"NIVELCON", "Nivel~CFlex", 2}};
  // Both as their grids show them, in the widths of their fields.
  TableListJob nameFields = nameList;
  nameFields.Displays = {{"DENIVEL", "de Nivel", 0}, {"DECURSO", "de Curso", 0}};
  TableListJob lineFields = lineList;
  lineFields.Displays = {{"NIVELCON", "Nivel~CFlex", 0}};
  // The teachers' statistics under the window's titles, eight wide.
  dbase::Table& info = *ReportTable(ReportTab::InfoProf);
  info.SetDatabaseName(DatabaseRozedu);
  info.Open();
  Append(info, {{"NUM", "1"}, {"PROF", "ANA"}, {"NOMPROF", "Ana Ruiz"}, {"HUECOS", "2"}});
  SolutionInfoJob statistics;
  statistics.Tab = ReportTab::InfoProf;
  statistics.Table = &info;
  statistics.Displays = {{"PERMANEN", "Permanencia", 13}, {"HDISPEXT", "H.Disp.Exteriores", 10}};
  SetField(Model().Groups[school.g1A].ABREV, group);
  CrossTableView cross{'P', 'G', {school.ana, school.luis}, {school.g1A, school.g1B}, {}};
  cross.CellLine = [](int, int) { return NoEntry; };

  QtTextMeasurer measurer;
  const ListReportPaper landscape{PaperCodeA4, true, 1};
  struct Case {
    const char* what;
    std::function<std::unique_ptr<ListReport>()> make;
    ListReportPaper paper;
    // Printed with all their letters, on one line or two; a heading that
    // two lines at its values' size cannot hold is cut after a letter.
    std::vector<std::string> texts;
    // The smallest size a text prints at: its values' own where the report
    // gives them one, else the smallest readable.
    int smallest = SmallestReadablePoints;
  };
  const Case cases[] = {
      {"sessions", [&] { return std::make_unique<TFormListasd>(*sessions, setting_, measurer); }, {},
       {"Prof.~Reasig", "Grup.~Reasig", "Sesiones", "ConFlex", group}, 7},
      {"subject names", [&] { return std::make_unique<TFormListas>(nameList, setting_, measurer); }, landscape,
       {"de Nivel", "de Curso"}},
      {"subject lines", [&] { return std::make_unique<TFormListas>(lineList, setting_, measurer); },
       {PaperCodeA3, true, 1}, {group}},
      {"subject names at their fields' widths",
       [&] { return std::make_unique<TFormListas>(nameFields, setting_, measurer); }, landscape,
       {"de Nivel", "de Curso"}},
      {"subject lines at their fields' widths",
       [&] { return std::make_unique<TFormListas>(lineFields, setting_, measurer); }, {PaperCodeA3, true, 1},
       {"Conex", "ConexFlex", "NivelCFlex", "Tipo", "Edif"}},
      {"teachers with their lines",
       [&] { return std::make_unique<TFormEstructPr>(EntityTable::Teachers, "N", setting_, measurer); }, landscape,
       {"ConFlex", "NCon"}, 8},
      {"connections", [&] { return std::make_unique<TFormConexPrint>(setting_, measurer); }, landscape,
       {"Alum"}, 8},
      {"teachers' statistics", [&] { return std::make_unique<TFormListasE>(statistics, setting_, measurer); },
       landscape, {"Permanencia", "H.Disp.Exteriores"}},
      {"cross table", [&] { return std::make_unique<TFormListasc>(cross, setting_, measurer); }, {}, {group}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<ListReport> form = c.make();
    form->Prepare(c.paper);
    const ReportDocument document = RunListReport(*form);
    ASSERT_FALSE(document.Pages.empty());
    const std::string pdf = folder_.File("list.pdf");
    ASSERT_TRUE(WritePdf(document, pdf));
    const std::vector<std::vector<Word>> pages = pdf_words::Words(pdf);
    ASSERT_FALSE(pages.empty());
    const ReportPage& page = document.Pages[0];
    const double margin = MillimetresToPixels(document.Setup.MarginLeft);
    pdf_words::ExpectTextsWholeAndApart(page, pages[0], margin + document.Setup.UsableWidth());
    // No word smaller than the report reads its values at: a word of n
    // points stands at least n high.
    for (const Word& w : pages[0]) EXPECT_GE(w.yMax - w.yMin, c.smallest) << w.text.toStdString();
    // Each heading (the first text at its column's left below the page's
    // title, school and date) on its column.
    const std::vector<pdf_words::ReadText> read = pdf_words::ReadTexts(page, pages[0]);
    const double top = MillimetresToPixels(document.Setup.MarginTop);
    std::vector<std::string> headings;
    for (const ColumnSpan& span : form->Spans()) {
      const auto heading = std::find_if(read.begin(), read.end(), [&](const pdf_words::ReadText& text) {
        return std::abs(text.Item->Box.Left - margin - span.Left) < 0.5 && text.Item->Box.Top - top > 40;
      });
      ASSERT_NE(heading, read.end()) << span.Name;
      EXPECT_FALSE(heading->Words.empty()) << span.Name;
      for (const Word& w : heading->Words) {
        EXPECT_GE(w.xMin, (margin + span.Left) * 0.75 - 0.3) << span.Name;
        EXPECT_LE(w.xMax, (margin + span.Right) * 0.75 + 0.3) << span.Name;
      }
      // Whole on two lines broken between words (at a blank, or after the
      // "~" that joins them), else on one line, whole or cut after a whole
      // letter, never reading like another.
      const std::string& shown = heading->Item->Text;
      if (const std::size_t feed = shown.find('\n'); feed != std::string::npos) {
        const std::string upper = shown.substr(0, feed), lower = shown.substr(feed + 1);
        EXPECT_TRUE(span.Name == upper + ' ' + lower || (upper.ends_with('~') && span.Name == upper + lower))
            << upper << " / " << lower << " of " << span.Name;
      } else {
        headings.push_back(shown);
      }
      // No smaller than the values below it: the first row's texts that
      // begin in its column.
      const auto below = [&](const pdf_words::ReadText& value) {
        const Rect& at = value.Item->Box;
        return at.Top > heading->Item->Box.Bottom() && at.Left >= span.Left + margin - 0.5 &&
               at.Left < span.Right + margin && !value.Words.empty();
      };
      const auto tallest = [](const pdf_words::ReadText& text) {
        double height = 0;
        for (const Word& w : text.Words) height = std::max(height, w.yMax - w.yMin);
        return height;
      };
      double firstRow = 1e9;
      for (const pdf_words::ReadText& value : read) {
        if (below(value)) firstRow = std::min(firstRow, value.Item->Box.Top);
      }
      for (const pdf_words::ReadText& value : read) {
        if (!below(value) || value.Item->Box.Top > firstRow + 1) continue;
        EXPECT_GE(tallest(*heading) + 0.3, tallest(value))
            << heading->Item->Text << " is smaller than its value " << value.Item->Text;
      }
    }
    for (std::size_t h = 0; h < headings.size(); ++h) {
      for (std::size_t k = h + 1; k < headings.size(); ++k) EXPECT_NE(headings[h], headings[k]) << "read alike";
    }
    // These print with all their letters, on one line or two.
    for (const std::string& text : c.texts) {
      const auto found = std::find_if(read.begin(), read.end(), [&](const pdf_words::ReadText& r) {
        return Letters(r.Item->Text) == Letters(text) &&
               QString(r.Text()).remove(' ') == platform::ToQString(Letters(text));
      });
      EXPECT_NE(found, read.end()) << text;
    }
  }
  fixed.Close();
  info.Close();
}

}  // namespace
}  // namespace report
