// The templates: the base set the program writes, the listing, the choice,
// the creation and the editor's renumbering, sorting and course filter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "planning/rules/template_editing.h"
#include "planning/rules/templates.h"
#include "planning_fixture.h"
#include "platform/file_system.h"
#include "support/outside_tables.h"

namespace {

namespace fs = std::filesystem;

class Templates : public PlanningFixture {
 protected:
  std::string Base() const { return TemplatesFolder(); }
  // The entries of a folder with the bytes of its files.
  static std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::string bytes;
      if (entry.is_regular_file()) {
        EXPECT_TRUE(platform::ReadWholeFile(entry.path().string(), bytes));
      }
      files[entry.path().filename().string()] = bytes;
    }
    return files;
  }
  // Every path under StartFolder.
  std::set<std::string> StartFolderTree() const {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder_.Path())) paths.insert(entry.path().string());
    return paths;
  }
};

TEST_F(Templates, TheFirstStartWritesTheBaseSetAndAnEmptyGeneralTemplateOnce) {
  EXPECT_EQ(platform::ResolveFileName(folder_.Path(), "plantillas"), folder_.Path() + "/Plantillas");
  const auto base = Files(Base());
  EXPECT_EQ(base.size(), 4u) << "three tables and the folder general";
  EXPECT_EQ(Files(Base() + "/general").size(), 3u);
  // The tables as other programs read them: dBase III, no rows.
  for (const char* table : {"NomAsgpl.dbf", "NivCurPl.dbf", "AsigCurPl.DBF"}) {
    ASSERT_TRUE(base.contains(table)) << table;
    EXPECT_EQ(base.at(table)[0], '\x03');
    EXPECT_EQ(base.at(table).substr(4, 4), std::string(4, '\0'));
  }
  EXPECT_TRUE(TemplateIndexOn("nomasgpl", "NOMBRE"));
  EXPECT_FALSE(TemplateIndexOn("NomAsgpl.dbf", "POND"));

  // A later start leaves everything, the user's rows and a deleted general
  // template included.
  planning::SwitchTemplate(*data_, "");
  AddRow(data_->TablaNomAsgPl, {{"ABREV", "MAT"}});
  data_->TablaNomAsgPl.Close();
  fs::remove_all(Base() + "/general");
  const auto before = Files(Base());
  ASSERT_TRUE(EnsureTemplateTables());
  EXPECT_EQ(Files(Base()), before);
}

TEST_F(Templates, OnlyRealFoldersAreListedInOrderAndTheCurrentOneIsChosenAmongThem) {
  ASSERT_TRUE(planning::CreateTemplate("eso"));
  for (const char* name : {"Bachillerato", ".oculta"}) fs::create_directory(Base() + "/" + name);
  std::ofstream(Base() + "/fichero") << "x";
  fs::create_directory_symlink(Base() + "/eso", Base() + "/enlace");
  const std::vector<std::string> listed = planning::ListTemplates();
  EXPECT_EQ(listed, (std::vector<std::string>{"Bachillerato", "eso", "general"}));

  struct Case {
    const char* current;
    const char* chosen;
  };
  for (const Case& c : {Case{"ESO", "eso"}, Case{"enlace", "Bachillerato"}, Case{"", "Bachillerato"}}) {
    EXPECT_EQ(planning::ChooseTemplate(listed, c.current), c.chosen) << c.current;
  }
  EXPECT_EQ(planning::ChooseTemplate({}, "general"), "") << "the base set";

  planning::SwitchTemplate(*data_, "ESO");
  EXPECT_EQ(data_->TablaNomAsgPl.Path(), Base() + "/eso/NomAsgpl.dbf") << "the folder found in any case";
}

TEST_F(Templates, CreatingCopiesTheBaseTablesTheTemplateLacksAndNothingElse) {
  planning::SwitchTemplate(*data_, "");
  AddRow(data_->TablaNomAsgPl, {{"ABREV", "MAT"}, {"NOMBRE", "Matem\xE1ticas"}});
  std::ofstream(Base() + "/notas.txt") << "no es una tabla";
  ASSERT_TRUE(planning::CreateTemplate("x"));
  auto copy = Files(Base() + "/x");
  auto base = Files(Base());
  for (const char* other : {"general", "x", "notas.txt"}) base.erase(other);
  EXPECT_EQ(copy, base) << "the base tables, rows posted so far included";

  // An existing name (in any case) is completed, its own tables kept.
  planning::SwitchTemplate(*data_, "x");
  AddRow(data_->TablaNomAsgPl, {{"ABREV", "LEN"}});
  data_->SetTemplateFolder(Base());
  fs::remove(Base() + "/x/NivCurPl.dbf");
  copy = Files(Base() + "/x");
  ASSERT_TRUE(planning::CreateTemplate("X"));
  copy["NivCurPl.dbf"] = base["NivCurPl.dbf"];
  EXPECT_EQ(Files(Base() + "/x"), copy);
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(Templates, ANameThatIsNoPlainFolderNameIsRefusedWithNothingCreated) {
  const auto before = StartFolderTree();
  for (const std::string& name : std::vector<std::string>{"../x", "a/b", "..", ".x", std::string(41, 'n'), "a\\b"}) {
    ui_.Clear();
    EXPECT_FALSE(planning::CreateTemplate(name)) << name;
    ASSERT_EQ(ui_.Messages().size(), 1u) << name;
    EXPECT_NE(ui_.Messages()[0].text.find("no vale"), std::string::npos);
  }
  EXPECT_EQ(StartFolderTree(), before);
  EXPECT_TRUE(planning::CreateTemplate(std::string(40, 'n')));
}

TEST_F(Templates, AFailedCopyIsToldAndEndsTheCommand) {
  platform::ScopedFileFaults faults([](platform::FileStep step, std::size_t&) {
    return step == platform::FileStep::CreateTemporary ? ENOSPC : 0;
  });
  EXPECT_FALSE(planning::CreateTemplate("lleno"));
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text,
            "No se ha podido copiar la tabla AsigCurPl.DBF en la plantilla lleno: a la plantilla le falta.");
  EXPECT_TRUE(Files(Base() + "/lleno").empty());
}

// --- The editor's views.

// Each table of a template is judged by its header: one counting far more
// rows than a template holds is refused at a glance, one cut short or whose
// header disagrees with itself as damaged, one whose memos cannot be read
// for its memo file, a folder, pipe or broken link in its place for what it
// is, each naming it, and the template's other tables open all the same.
TEST_F(Templates, ADamagedOrHugeTableIsRefusedAndTheOthersOpen) {
  WriteTemplate();
  const std::string folder = planning::TemplateFolder("general");
  data_->SetTemplateFolder(folder);
  const std::string sound = folder_.Path() + "/sound";
  fs::copy(folder, sound);
  struct View {
    dbase::Table* table;
    int rows;
  };
  const std::vector<std::pair<const char*, std::vector<View>>> tables = {
      {"NomAsgpl.dbf", {{&data_->TablaNomAsgPl, 8}, {&data_->TablaNomAsgPlList, 8}}},
      {"NivCurPl.dbf", {{&data_->TablaNivCurPl, 2}, {&data_->TablaNivCurPlList, 2}}},
      {"AsigCurPl.DBF", {{&data_->TablaAsigCurPl, 8}}},
  };
  for (const auto& [damaged, views] : tables) {
    for (const outside_tables::Refusal& way : outside_tables::Refusals()) {
      SCOPED_TRACE(std::string(damaged) + " " + way.Name);
      const bool huge = way.Huge;
      data_->SetTemplateFolder(folder);
      const std::string file = platform::ResolveFileName(folder, damaged);
      fs::remove(file);  // what stood in its place
      fs::copy(sound, folder, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
      way.Apply(file);
      const outside_tables::ReadCost cost;
      try {
        planning::SwitchTemplate(*data_, "general");
        ADD_FAILURE() << "opened";
      } catch (const dbase::DbError& error) {
        EXPECT_EQ(std::string(error.what()).find("Tabla \"" + std::string(damaged) + "\": " +
                                                 (huge ? "tiene 50000000 filas y caben 99999" : way.Expected(file))),
                  0u)
            << error.what();
      }
      if (huge) cost.ExpectCheap();
      for (const auto& [other, others] : tables) {
        for (const View& view : others) {
          EXPECT_EQ(view.table->Active(), other != damaged) << other;
          if (other != damaged) {
            EXPECT_EQ(view.table->RowCount(), view.rows) << other;
          }
        }
      }
    }
  }
}

TEST_F(Templates, RenumberingAndSortingMakeTheShownOrderTheStoredOne) {
  WriteTemplate();
  dbase::Table& names = data_->TablaNomAsgPl;
  planning::RenumberTemplateView(names);
  EXPECT_EQ(Column(names, "N"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
  // A row inserted at the third takes its number, and sorts beside it
  // (after it, as the older row of the two).
  ASSERT_TRUE(names.GoToRow(2));
  data_->NewRowN = 3;
  names.Insert();
  names.SetText("ABREV", "EF");
  names.Post();
  planning::RenumberTemplateView(names);
  EXPECT_EQ(Column(names, "N"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(names.GetText("ABREV"), "EF") << "the cursor stays on its row";

  EXPECT_FALSE(planning::SortTemplateView(names, "N"));
  EXPECT_TRUE(planning::SortTemplateView(names, "POND"));
  EXPECT_EQ(Column(names, "ABREV"),
            (std::vector<std::string>{"LEN", "MAT", "ING", "EF", "FRA", "MUS", "REL", "TEC", "FIS"}))
      << "no index on POND: the order stays";
  EXPECT_TRUE(planning::SortTemplateView(names, "NOMBRE"));
  EXPECT_EQ(names.IndexName(), "N");
  names.Close();
  names.Open();
  EXPECT_EQ(Column(names, "ABREV"),
            (std::vector<std::string>{"EF", "FRA", "FIS", "ING", "LEN", "MAT", "MUS", "REL", "TEC"}))
      << "stored as N";
}

TEST_F(Templates, TheCoursesViewShowsOneLevelAndCourseWhateverItsCharacters) {
  WriteTemplate();
  AddRow(data_->TablaNivCurPl, {{"NIVEL", "O'Nei"}, {"CURSO", "l"}});
  AddRow(data_->TablaAsigCurPl, {{"NIVCUR", "O'Neil"}, {"ABREV", "GAE"}});
  dbase::Table& subjects = data_->TablaAsigCurPl;
  planning::ShowCourseSubjects(subjects, "O'Neil");
  EXPECT_EQ(Column(subjects, "ABREV"), std::vector<std::string>{"GAE"});
  planning::ShowCourseSubjects(subjects, "ESO1");
  EXPECT_EQ(Column(subjects, "ABREV"), (std::vector<std::string>{"LEN", "MAT", "FRA", "ING", "MUS", "REL", "TEC"}));
  EXPECT_EQ(Column(subjects, "N"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
}

}  // namespace
