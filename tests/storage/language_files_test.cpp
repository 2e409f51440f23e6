#include "storage/language_files.h"

#include <gtest/gtest.h>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "storage/settings_file.h"
#include "support/temp_folder.h"

TEST(LanguageFiles, SectionOfAForm) {
  struct Case {
    std::string name;
    std::string section;
  } cases[] = {
      {"FormParaGen", "ParaGen"},
      {"MarcoDatos", "Datos"},
      {"MarcoSoluc", "Soluciones"},
      {"MarcoSoluc_3", "Soluciones"},  // further instances of a form
      {"MainForm", "Menu"},
      {"FormMarcoPlanti", "Planti"},  // "Form" first, then "Marco"
      {"MarcoFormX", "FormX"},
      {"Form" + std::string(51, 'x'), std::string(50, 'x')},
      {"TFormX", "TFormX"},
      {"FormSoluc", "Soluciones"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormSection(c.name), c.section) << c.name;
}

TEST(LanguageFiles, CurrentFileAndHeaderWords) {
  TempFolder folder;
  platform::SetStartFolder(folder.Path());
  SetDefaultSettings();
  EXPECT_EQ(LanguageFilePath(), folder.File("Castellano.IDI"));
  folder.Write("INGLES.idi", "[Otros]\r\nSHorario=Timetable\r\nSProfe=" + std::string(25, 'T') + "\r\nSGrupo=\r\n");
  SetField(Settings().LanguageName, "ingles");
  EXPECT_EQ(LanguageFilePath(), folder.File("INGLES.idi"));  // found whatever the case of its name
  for (const char* name : {"../ingles", "/etc/passwd", ""}) {
    SetField(Settings().LanguageName, name);
    EXPECT_EQ(LanguageFilePath(), folder.File("Castellano.IDI")) << name;
  }

  SetField(Settings().LanguageName, "ingles");
  OpenLanguageFile();
  ReloadTimetableHeaderWords();
  EXPECT_STREQ(Settings().TimetableHeaderWords[0], "Timetable");
  EXPECT_EQ(std::string(Settings().TimetableHeaderWords[1]), std::string(20, 'T'));
  EXPECT_STREQ(Settings().TimetableHeaderWords[2], "Grupo");  // empty: the Spanish word
  EXPECT_STREQ(Settings().TimetableHeaderWords[3], "Aula");

  // The file is read once, when the language is chosen: look-ups answer
  // from memory, and a change on disk shows once the file is read again.
  int opened = 0;
  {
    platform::ScopedFileFaults count([&](platform::FileStep step, std::size_t&) {
      opened += step == platform::FileStep::OpenForReading ? 1 : 0;
      return 0;
    });
    for (int i = 0; i < 1000; ++i) ReloadTimetableHeaderWords();
  }
  EXPECT_EQ(opened, 0);
  folder.Write("INGLES.idi", "[Otros]\r\nSHorario=Schedule\r\n");
  ReloadTimetableHeaderWords();
  EXPECT_STREQ(Settings().TimetableHeaderWords[0], "Timetable");
  OpenLanguageFile();
  ReloadTimetableHeaderWords();
  EXPECT_STREQ(Settings().TimetableHeaderWords[0], "Schedule");
  SetLanguageFile("");

  // What a language file line must hold to read back as the text.
  platform::IniFile file(folder.File("prueba.IDI"));
  for (const std::string text : {"llano", " - Trabajando . . .", "fin ", "\"entre comillas\"", "'x'", ""}) {
    ASSERT_TRUE(file.WriteString("Otros", "SClave", text));
    EXPECT_EQ(file.Find("Otros", "SClave"), text);
  }
  platform::SetStartFolder("");
}
