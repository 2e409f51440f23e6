#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <iterator>

#include "platform/file_system.h"
#include "support/temp_folder.h"

using platform::IniFile;

namespace {

const char* const kSample =
    "; comment line\r\n"
    "[Path]\r\n"
    "Path=/home/user/horarios\r\n"
    "\r\n"
    "[Otros]\r\n"
    "  SAtencion =  Atenci\xF3n  \r\n"
    "SVacio=\r\n"
    "SComillas=\"  con blancos  \"\r\n"
    "SSimple='x'\r\n"
    "SMedia=\"abierta\r\n"
    "SAtencion=segunda\r\n"
    "Numero= 42\r\n"
    "Hex=0x1F\r\n"
    "Dolar=$10\r\n"
    "Malo=12abc\r\n"
    "\r\n"
    "[otros]\r\n"
    "SOtra=en la segunda seccion\r\n";

}  // namespace

TEST(IniFile, ReadsAsWindowsProfilesDo) {
  TempFolder folder;
  const IniFile ini(folder.Write("Zedavozi.ini", kSample));
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"Path", "Path", "/home/user/horarios"},
      {"OTROS", "satencion", "Atenci\xF3n"},  // case-insensitive, trimmed, first match
      {"Otros", "SVacio", ""},                 // present but empty
      {"Otros", "SFalta", std::nullopt},       // missing key
      {"Nada", "Path", std::nullopt},          // missing section
      {"Otros", "SComillas", "  con blancos  "},
      {"Otros", "SSimple", "x"},
      {"Otros", "SMedia", "\"abierta"},        // an unmatched quote stays
      {"Otros", "SOtra", std::nullopt},        // only the first section of a name counts
  };
  for (const Case& c : cases) EXPECT_EQ(ini.Find(c.section, c.key), c.value) << c.section << "/" << c.key;
  EXPECT_EQ(ini.ReadString("Otros", "SFalta", "defecto"), "defecto");
  EXPECT_EQ(ini.ReadString("Otros", "SVacio", "defecto"), "");
  EXPECT_EQ(ini.ReadInteger("Otros", "Numero", -1), 42);
  EXPECT_EQ(ini.ReadInteger("Otros", "Hex", -1), 31);
  EXPECT_EQ(ini.ReadInteger("Otros", "Dolar", -1), 16);
  EXPECT_EQ(ini.ReadInteger("Otros", "Malo", -1), -1);
  EXPECT_EQ(ini.ReadInteger("Otros", "SVacio", 7), 7);
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Path", "Otros"}));
  EXPECT_EQ(ini.Keys("otros"), (std::vector<std::string>{"SAtencion", "SVacio", "SComillas", "SSimple", "SMedia",
                                                           "Numero", "Hex", "Dolar", "Malo"}));
  // One read of a section gives what Find gives key by key.
  const auto section = ini.ReadSection("OTROS");
  ASSERT_EQ(section.size(), ini.Keys("otros").size());
  for (const auto& [key, value] : section) EXPECT_EQ(ini.Find("Otros", key), value) << key;
  EXPECT_TRUE(ini.ReadSection("Nada").empty());
  EXPECT_FALSE(IniFile(folder.File("missing.ini")).Find("Path", "Path"));
}

TEST(IniFile, WritesChangeOnlyTheirLine) {
  TempFolder folder;
  IniFile ini(folder.Write("Zedavozi.ini", kSample));
  std::string expected = kSample;

  ASSERT_TRUE(ini.WriteString("otros", "SATENCION", "Nuevo"));
  const std::string oldLine = "  SAtencion =  Atenci\xF3n  \r\n";
  expected.replace(expected.find(oldLine), oldLine.size(), "  SAtencion =Nuevo\r\n");
  EXPECT_EQ(folder.Read("Zedavozi.ini"), expected);

  ASSERT_TRUE(ini.WriteInteger("Path", "Extra", 5));
  expected.replace(expected.find("\r\n\r\n[Otros]"), 0, "\r\nExtra=5");
  EXPECT_EQ(folder.Read("Zedavozi.ini"), expected);

  ASSERT_TRUE(ini.WriteString("Transformadores", "Transformado", "0"));
  expected += "\r\n[Transformadores]\r\nTransformado=0\r\n";
  EXPECT_EQ(folder.Read("Zedavozi.ini"), expected);
  EXPECT_EQ(ini.ReadInteger("Transformadores", "Transformado", -1), 0);

  ASSERT_TRUE(ini.DeleteKey("Path", "Extra"));
  ASSERT_TRUE(ini.EraseSection("Transformadores"));
  EXPECT_FALSE(ini.ValueExists("Path", "Extra"));
  EXPECT_FALSE(ini.SectionExists("Transformadores"));
}

TEST(IniFile, WritesCreateTheFileAndMatchItsCase) {
  TempFolder folder;
  folder.Write("ZEDAVOZI.INI", "[Path]\nPath=a\n");
  IniFile ini(folder.File("Zedavozi.ini"));
  EXPECT_EQ(ini.ReadString("Path", "Path", ""), "a");
  ASSERT_TRUE(ini.WriteString("Path", "Path", "b"));
  EXPECT_EQ(folder.Read("ZEDAVOZI.INI"), "[Path]\nPath=b\n");  // the LF file keeps its LF
  EXPECT_FALSE(platform::FileExists(folder.File("Zedavozi.ini")));

  IniFile fresh(folder.File("nuevo.ini"));
  ASSERT_TRUE(fresh.WriteString("S", "K", "V"));
  EXPECT_EQ(folder.Read("nuevo.ini"), "[S]\r\nK=V\r\n");
}

// An entry that would not read back as written (a folder name with a line
// break would add a key of its own) is refused and the file stays as it was.
TEST(IniFile, EntriesThatWouldNotReadBackAreRefused) {
  TempFolder folder;
  IniFile ini(folder.Write("Zedavozi.ini", kSample));
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Path", "Path", "/home/a\nSVacio=inyectado"},
      {"Path", "Path", "/home/a\r"},
      {"Path", "Otra\nClave", "x"},
      {"Pa\r\nth", "Path", "x"},
      {"Pa]th", "Path", "x"},
      {"Path", "S=Tres", "x"},
      {"Path", "[Otros]", "x"},
      {"Path", " ;nota", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value)) << c.section << "/" << c.key << "/" << c.value;
    EXPECT_EQ(folder.Read("Zedavozi.ini"), kSample);
  }
  // A file changed behind the object's back is read as it is now.
  folder.Write("Zedavozi.ini", "[Path]\r\nPath=otra\r\n");
  EXPECT_EQ(ini.ReadString("Path", "Path", ""), "otra");
}

// What the reader would trim or unquote is written quoted, so that every
// value reads back as given, in a new key and in an existing line alike;
// names it would trim are refused.
TEST(IniFile, ValuesReadBackAsWrittenAndNamesThatWouldNotAreRefused) {
  TempFolder folder;
  IniFile ini(folder.Write("Zedavozi.ini", kSample));
  struct Case {
    const char* value;
    const char* line;  // as stored
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"  con blancos  ", "\"  con blancos  \""},
      {"\tx", "\"\tx\""},
      {"\"citado\"", "\"\"citado\"\""},
      {"'simple'", "\"'simple'\""},
      {"\"\"", "\"\"\"\""},
      {"\"", "\""},
      {"\"abierta", "\"abierta"},
      {"a \"b\" c", "a \"b\" c"},
      {" \"x\" ", "\" \"x\" \""},
      {"x=y;[z]", "x=y;[z]"},
  };
  for (const Case& c : cases) {
    for (auto [key, stored] : {std::pair{"SAtencion", "  SAtencion ="}, {"SNueva", "SNueva="}}) {
      ASSERT_TRUE(ini.WriteString("Otros", key, c.value)) << key << "/" << c.value;
      EXPECT_EQ(ini.Find("Otros", key), std::string(c.value)) << key;
      EXPECT_NE(folder.Read("Zedavozi.ini").find(std::string(stored) + c.line + "\r\n"), std::string::npos)
          << key << "/" << c.value;
    }
  }
  EXPECT_EQ(ini.Find("Path", "Path"), "/home/user/horarios");

  const std::string before = folder.Read("Zedavozi.ini");
  struct Name {
    const char* section;
    const char* key;
  } refused[] = {{" Otros", "K"}, {"Otros ", "K"}, {"Otros\t", "K"}, {"Otros", " K"}, {"Otros", "K "}, {"Otros", "\tK"}};
  for (const Name& n : refused) {
    EXPECT_FALSE(ini.WriteString(n.section, n.key, "x")) << "[" << n.section << "] " << n.key;
  }
  EXPECT_EQ(folder.Read("Zedavozi.ini"), before);
}

TEST(IniFile, FailedWriteLeavesTheOldFile) {
  TempFolder folder;
  IniFile ini(folder.Write("Zedavozi.ini", kSample));
  // A file-size limit below the new content makes the write fail, for root too.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = ini.WriteString("Path", "Path", std::string(500, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(folder.Read("Zedavozi.ini"), kSample);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1)
      << "the temporary file must go";
}

// A file above the limit is judged by its size alone: it reads as empty,
// costs no more than a look at its size, and is never rewritten; one at the
// limit is read.
TEST(IniFile, AFileAboveTheLimitIsNeitherReadNorRewritten) {
  TempFolder folder;
  const std::string path = folder.Write("Castellano.IDI", kSample);
  std::filesystem::resize_file(path, platform::MostIniFileBytes);
  EXPECT_EQ(IniFile(path).ReadInteger("Otros", "Numero", 0), 42);
  EXPECT_FALSE(platform::LoadedIniFile(path).TooLarge());

  std::filesystem::resize_file(path, std::uint64_t(1) << 30);
  std::uint64_t read = 0;
  platform::ScopedFileFaults count([&](platform::FileStep step, std::size_t& bytes) {
    if (step == platform::FileStep::Read) read += bytes;
    return 0;
  });
  const platform::LoadedIniFile loaded(path);
  EXPECT_TRUE(loaded.TooLarge());
  EXPECT_FALSE(loaded.Find("Otros", "Numero"));
  IniFile ini(path);
  EXPECT_FALSE(ini.Find("Otros", "Numero"));
  EXPECT_TRUE(ini.Sections().empty());
  EXPECT_FALSE(ini.WriteString("Otros", "Numero", "7"));
  EXPECT_FALSE(ini.DeleteKey("Otros", "Numero"));
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(std::filesystem::file_size(path), std::uint64_t(1) << 30);
}

// A file written by hand in UTF-8, in Windows-1252 or in both (the program
// has written into it since) reads each line right, the program's own
// lookups and the language files' alike; what the program writes into it
// leaves the user's lines as they read and reads back as written.
TEST(IniFile, AFileWrittenByHandReadsRightInEitherEncoding) {
  TempFolder folder;
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"utf-8", "[Nube]\nUsuario=Mu\xC3\xB1oz\nClave=clave-\xC3\xB1\n"},
      {"windows-1252", "[Nube]\r\nUsuario=Mu\xF1oz\r\nClave=clave-\xF1\r\n"},
      {"both", "[Nube]\nUsuario=Mu\xF1oz\r\nClave=clave-\xC3\xB1\n"},
      {"mark of utf-8", "\xEF\xBB\xBF[Nube]\r\nUsuario=Mu\xC3\xB1oz\r\nClave=clave-\xC3\xB1\r\n"},
      {"utf-8 key", "[Nube]\nUsuario=Mu\xC3\xB1oz\nClave=clave-\xC3\xB1\n[Se\xC3\xB1" "al]\nA\xC3\xB1o=1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile ini(folder.Write("Zedavozi.ini", c.text));
    EXPECT_EQ(ini.Find("Nube", "Clave"), "clave-\xF1");
    EXPECT_EQ(ini.ReadSection("Nube"),
              (std::vector<std::pair<std::string, std::string>>{{"Usuario", "Mu\xF1oz"}, {"Clave", "clave-\xF1"}}));
    const platform::LoadedIniFile loaded(ini.Path());
    EXPECT_EQ(loaded.Find("nube", "usuario"), "Mu\xF1oz");

    // The program writes a value of its own, one whose bytes are UTF-8
    // themselves ("\xC3\xB1"), and replaces the user's password.
    ASSERT_TRUE(ini.WriteString("Nube", "Nota", "a\xF1o"));
    ASSERT_TRUE(ini.WriteString("Otra", "Rara", "\xC3\xB1"));
    ASSERT_TRUE(ini.WriteString("Nube", "Clave", "nueva-\xE9"));
    EXPECT_EQ(ini.Find("Nube", "Usuario"), "Mu\xF1oz");
    EXPECT_EQ(ini.Find("Nube", "Nota"), "a\xF1o");
    EXPECT_EQ(ini.Find("Otra", "Rara"), "\xC3\xB1");
    EXPECT_EQ(ini.Find("Nube", "Clave"), "nueva-\xE9");
    EXPECT_EQ(ini.Sections().front(), "Nube");
    // The program's own lines stay in Windows-1252.
    EXPECT_NE(folder.Read("Zedavozi.ini").find("Nota=a\xF1o\r\n"), std::string::npos);
    if (std::string_view(c.name) == "utf-8 key") {
      EXPECT_EQ(ini.Find("Se\xF1" "al", "A\xF1o"), "1");
      ASSERT_TRUE(ini.WriteString("Se\xF1" "al", "A\xF1o", "2"));
      EXPECT_EQ(ini.Keys("Se\xF1" "al"), std::vector<std::string>{"A\xF1o"});
      EXPECT_EQ(ini.Find("Se\xF1" "al", "A\xF1o"), "2");
    }
  }
}
