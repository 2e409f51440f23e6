// dBase files on disk: what we write is a genuine dBase file for another
// reader, what others write (dBase III/IV with memos, level 7) we read, and
// damaged files are refused or read up to what they really hold.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>

#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "support/independent_reader.h"
#include "support/numeric_locale.h"
#include "support/temp_folder.h"

using namespace dbase;

namespace {

std::uint32_t U32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

struct RawField {
  std::string name;
  char type;
  int width;
  int decimals;
};

// A foreign table built byte by byte: `version`, the fields, and the rows
// (each starting with its deletion flag).
std::string BuildDbf(unsigned char version, const std::vector<RawField>& fields, const std::vector<std::string>& rows) {
  const bool level7 = (version & 0x07) == 4;
  const std::size_t descriptor = level7 ? 48 : 32;
  const std::size_t header = (level7 ? 68 : 32) + descriptor * fields.size() + 1;
  std::size_t recordLength = 1;
  for (const RawField& f : fields) recordLength += static_cast<std::size_t>(f.width);
  std::string bytes(1, static_cast<char>(version));
  bytes += std::string("\x7C\x05\x11", 3) + Le32(static_cast<std::uint32_t>(rows.size())) +
           Le16(static_cast<unsigned>(header)) + Le16(static_cast<unsigned>(recordLength));
  bytes.resize(32, '\0');
  if (level7) {
    bytes += std::string("DBWINUS0").append(24, '\0') + std::string(4, '\0');
  }
  for (const RawField& f : fields) {
    std::string d(descriptor, '\0');
    d.replace(0, f.name.size(), f.name);
    const std::size_t t = level7 ? 32 : 11;
    d[t] = f.type;
    d[level7 ? t + 1 : 16] = static_cast<char>(f.width);
    d[level7 ? t + 2 : 17] = static_cast<char>(f.decimals);
    if (level7 && f.type == '+') d.replace(40, 4, Le32(42));  // the next auto-increment value
    bytes += d;
  }
  bytes += '\r';
  for (const std::string& row : rows) bytes += row;
  bytes += '\x1A';
  return bytes;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {static_cast<char>(local.tm_year), static_cast<char>(local.tm_mon + 1), static_cast<char>(local.tm_mday)};
}

}  // namespace

TEST(DbaseFile, AnotherReaderReadsTheTablesWeWrite) {
  // The header's date is the day of the write: the day the test began, or
  // the next one when it ran over midnight.
  const std::string dayBefore = Today();
  TempFolder folder;
  const std::string prof = folder.File("prof.dbf");
  CreateTable(prof,
              {FieldDef::Text("ABREV", 10), FieldDef::Text("NOMBRE", 80), FieldDef::SmallInt("N"),
               FieldDef::Integer("NASIG"), FieldDef::Float("HORA"), FieldDef::Logical("MARCA"), FieldDef::Date("FECHA")},
              {{"N"}, {"ABREV"}});
  const std::string memo = folder.File("horarioasig.dbf");
  CreateTable(memo, {FieldDef::SmallInt("N"), FieldDef::Text("Hora", 30), FieldDef::Memo("Dia1"), FieldDef::Memo("Dia2")},
              {{"N"}});
  {
    Table t;
    t.SetTableName(prof);
    t.Open();
    t.Append();
    t.SetText("ABREV", "MAT");
    t.SetText("NOMBRE", "Matem\xE1ticas \xD1 \xBD");
    t.SetNumber("N", 5);
    t.SetNumber("NASIG", -12);
    t.SetNumber("HORA", 1.5);
    t.SetBool("MARCA", true);
    t.SetText("FECHA", "20240131");
    t.Post();
    t.Append();
    t.SetText("ABREV", "LEN");
    t.Post();
    t.Append();
    t.SetText("ABREV", "BORRADA");
    t.Post();
    t.Delete();
    t.Append();
    t.SetText("ABREV", "a'b|c long text cut to ten");
    t.SetNumber("N", -32768);
    t.SetNumber("HORA", 1.0 / 3);
    t.SetBool("MARCA", false);
    t.Post();

    Table h;
    h.SetTableName(memo);
    h.Open();
    h.Append();
    h.SetNumber("N", 0);
    h.SetText("Hora", "08:00");
    h.SetText("Dia1", "P\xE9rez (1A-A12)\r\n");
    h.Post();
    h.Edit();  // an edited memo gets new blocks; this one spans three
    h.SetText("Dia1", "P\xE9rez (1A-A12)\r\n" + std::string(1100, 'x'));
    h.Post();
  }
  EXPECT_EQ(DumpWithDbfread(prof),
            "F ABREV C 10 0\n"
            "F NOMBRE C 80 0\n"
            "F N N 6 0\n"
            "F NASIG N 11 0\n"
            "F HORA N 20 6\n"
            "F MARCA L 1 0\n"
            "F FECHA D 8 0\n"
            "R 'MAT' | 'Matemáticas Ñ ½' | 5 | -12 | 1.5 | True | datetime.date(2024, 1, 31)\n"
            "R 'LEN' | '' | None | None | None | None | None\n"
            "R \"a'b|c long\" | '' | -32768 | None | 0.333333 | False | None\n"
            "D 1\n");
  EXPECT_EQ(DumpWithDbfread(memo),
            "F N N 6 0\n"
            "F Hora C 30 0\n"
            "F Dia1 M 10 0\n"
            "F Dia2 M 10 0\n"
            "R 0 | '08:00' | 'Pérez (1A-A12)\\r\\n" + std::string(1100, 'x') + "' | None\n"
            "D 0\n");

  const std::string bytes = folder.Read("prof.dbf");
  EXPECT_EQ(bytes[0], 0x03);
  const std::string dated = bytes.substr(1, 3);
  EXPECT_TRUE(dated == dayBefore || dated == Today());
  EXPECT_EQ(U32(bytes, 4), 4u) << "deleted rows stay counted";
  EXPECT_EQ(bytes[28], 0) << "no .mdx";
  EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0x57) << "Windows-1252";
  EXPECT_EQ(bytes.back(), 0x1A);
  EXPECT_EQ(folder.Read("horarioasig.dbf")[0], static_cast<char>(0x83));
}

TEST(DbaseFile, APostWritesItsRowInPlace) {
  TempFolder folder;
  const std::string path = folder.File("asig.dbf");
  CreateTable(path, {FieldDef::SmallInt("N"), FieldDef::Text("ASIG", 10)}, {{"N"}});
  Table t;
  t.SetTableName(path);
  t.SetIndexName("N");
  t.Open();
  for (int i = 1; i <= 50; ++i) {
    t.Append();
    t.SetNumber("N", i);
    t.Post();
  }
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const std::string old = folder.Read("asig.dbf");
  const std::size_t header = 32 + 2 * 32 + 1;
  const std::size_t record = 1 + 6 + 10;
  ASSERT_EQ(old.size(), header + 50 * record + 1);

  ASSERT_TRUE(t.FindKey(20));
  t.Edit();
  t.SetText("ASIG", "MAT");
  t.Post();
  std::string now = folder.Read("asig.dbf");
  ASSERT_EQ(now.size(), old.size());
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i] != old[i]) {
      ASSERT_TRUE(i >= header + 19 * record && i < header + 20 * record) << "byte " << i << " outside the row changed";
    }
  }
  t.Append();
  t.SetNumber("N", 51);
  t.Post();
  now = folder.Read("asig.dbf");
  ASSERT_EQ(now.size(), old.size() + record);
  EXPECT_EQ(U32(now, 4), 51u);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not written in place";
}

// A table of one text field holding the rows A, B and C, written as the
// program writes it; its bytes.
std::string ThreeRowTable(TempFolder& folder, const char* name) {
  const std::string path = folder.File(name);
  CreateTable(path, {FieldDef::Text("ABREV", 10)});
  Table t;
  t.SetTableName(path);
  t.Open();
  for (const char* abrev : {"A", "B", "C"}) {
    t.Append();
    t.SetText("ABREV", abrev);
    t.Post();
  }
  t.Close();
  return folder.Read(name);
}

TEST(DbaseFile, DamagedFilesAreRefusedOrReadUpToWhatTheyHold) {
  TempFolder folder;
  const std::string path = folder.File("roto.dbf");
  const std::string good = ThreeRowTable(folder, "roto.dbf");
  const auto patched = [&](std::size_t at, std::string bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
  struct Case {
    const char* what;
    std::string bytes;
    int rows;  // -1: refused
  };
  const std::vector<Case> cases = {
      {"truncated header", good.substr(0, 20), -1},
      {"header longer than the file", patched(8, Le16(5000)), -1},
      {"record length unlike the fields", patched(10, Le16(40)), -1},
      {"no field descriptors", patched(32, "\r"), -1},
      {"field of width 0", patched(32 + 16, std::string(1, '\0')), -1},
      {"count larger than the rows", patched(4, Le32(1000)), 3},
      {"last row cut short", patched(4, Le32(3)).substr(0, good.size() - 5), 2},
      {"count smaller than the rows", patched(4, Le32(2)), 2},  // as an append cut short leaves it
      {"two rows past the count", patched(4, Le32(1)), -1},
      {"a row and a byte past the end mark", good + std::string(std::size_t(uint8_t(good[10])) + 1, 'x'), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("roto.dbf", c.bytes);
    Table t;
    t.SetTableName(path);
    if (c.rows < 0) {
      try {
        t.Open();
        ADD_FAILURE() << "opened";
      } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("roto.dbf"), std::string::npos) << e.what();
      }
    } else {
      t.Open();
      EXPECT_EQ(t.RowCount(), c.rows);
      t.Last();
      EXPECT_EQ(t.GetText("ABREV"), c.rows == 3 ? "C" : "B");
      // Appending after what is really there keeps the file sound.
      t.Append();
      t.SetText("ABREV", "D");
      t.Post();
      t.Close();
      t.Open();
      EXPECT_EQ(t.RowCount(), c.rows + 1);
    }
  }

  // A table is judged by its header before its rows are read: one of 3 GB
  // is refused after its first 32 bytes.
  folder.Write("roto.dbf", good);
  ASSERT_EQ(::truncate(path.c_str(), off_t(3) << 30), 0);
  std::uint64_t asked = 0;
  platform::ScopedFileFaults count([&](platform::FileStep step, std::size_t& bytes) {
    if (step == platform::FileStep::Read) asked += bytes;
    return 0;
  });
  Table t;
  t.SetTableName(path);
  EXPECT_THROW(t.Open(), DbError);
  EXPECT_EQ(asked, 32u);
}

TEST(DbaseFile, ATableFromOutsideIsTakenOnlyWithinItsLimits) {
  TempFolder folder;
  const std::string path = folder.File("fuera.dbf");
  const std::string good = ThreeRowTable(folder, "fuera.dbf");
  const auto patched = [&](std::size_t at, std::string bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
  struct Case {
    const char* what;
    std::string bytes;
    TableLimits limits;
    const char* refusal;  // nullptr: opened, with its three rows
  };
  const std::vector<Case> cases = {
      {"within the limits", good, {3, 11}, nullptr},
      {"a whole row past its count", good + std::string(11, 'x'), {3, 11}, "tiene 4 filas y su cabecera dice 3"},
      {"bytes short of a whole row past its count", good + std::string(9, 'x'), {3, 11}, nullptr},
      // Some writers pad a whole table with zeros after its end mark.
      {"zeros of a row's length after the end mark", good + std::string(11, '\0'), {3, 11}, nullptr},
      {"a row's flag and part of a row past its count", good.substr(0, good.size() - 1) + " D", {3, 11},
       "tras sus 3 filas hay parte de otra"},
      {"cut in half", good.substr(0, good.size() - 17), {3, 11}, "tiene 1 filas de las 3 que dice su cabecera"},
      {"the last row cut short", good.substr(0, good.size() - 2), {3, 11}, "tiene 2 filas de las 3"},
      {"a count larger than the rows", patched(4, Le32(7)), {10, 11}, "tiene 3 filas de las 7"},
      {"more rows than the reader takes", good, {2, 11}, "tiene 3 filas y caben 2 como m\xE1ximo"},
      {"longer rows than the reader takes", good, {3, 10}, "sus filas miden 11 bytes y caben 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("fuera.dbf", c.bytes);
    Table t;
    t.SetTableName(path);
    t.SetLimits(c.limits);
    if (!c.refusal) {
      t.Open();
      EXPECT_EQ(t.RowCount(), 3);
      continue;
    }
    try {
      t.Open();
      ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find("Tabla \"fuera.dbf\": "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
    EXPECT_FALSE(t.Active());
  }

  // The program's own reader still takes what a cut table holds; a reader
  // with limits that comes after it on the same file refuses it all the same.
  folder.Write("fuera.dbf", patched(4, Le32(7)));
  Table own;
  own.SetTableName(path);
  own.Open();
  EXPECT_EQ(own.RowCount(), 3);
  Table outside;
  outside.SetTableName(path);
  outside.SetLimits(TableLimits{10, 11});
  EXPECT_THROW(outside.Open(), DbError);
  own.Close();

  // A table counting far more rows than its reader takes is refused by its
  // header, the rest never read.
  folder.Write("fuera.dbf", patched(4, Le32(40000000)));
  ASSERT_EQ(::truncate(path.c_str(), off_t(good.size() - 3 * 11) + off_t(40000000) * 11), 0);
  std::uint64_t asked = 0;
  platform::ScopedFileFaults count([&](platform::FileStep step, std::size_t& bytes) {
    if (step == platform::FileStep::Read) asked += bytes;
    return 0;
  });
  Table huge;
  huge.SetTableName(path);
  huge.SetLimits(TableLimits{99999, 512});
  EXPECT_THROW(huge.Open(), TooManyRows);
  EXPECT_EQ(asked, 32u);
}

// A table from outside whose header disagrees with itself, or with the
// forms its level has, is refused as damaged, the first damage named: read
// as it says, every field would come a byte off or read empty. The
// program's own reader keeps taking such a file as it always did, but for
// a record length unlike its fields, which no reader takes.
TEST(DbaseFile, ATableFromOutsideWhoseHeaderDisagreesWithItselfIsRefused) {
  TempFolder folder;
  const std::vector<RawField> text = {{"ABREV", 'C', 3, 0}, {"NOMBRE", 'C', 8, 0}};
  const std::string sound = BuildDbf(0x03, text, {" MATMatem\xE1t ", "*LENLengua  ", " INGIngl\xE9s  "});
  const auto patched = [&](std::size_t at, std::string bytes) { return std::string(sound).replace(at, bytes.size(), bytes); };
  const std::size_t header = 32 + 2 * 32 + 1;
  struct Case {
    const char* what;
    std::string bytes;
    const char* refusal;  // nullptr: sound
    bool ownReaderTakes = true;
  };
  const std::vector<Case> cases = {
      {"dBase III", sound, nullptr},
      {"dBase III with a memo file", BuildDbf(0x83, {{"N", 'N', 3, 0}, {"TEXTO", 'M', 10, 0}}, {"   1" + std::string(10, ' ')}), nullptr},
      {"dBase IV with a memo file and a float", BuildDbf(0x8B, {{"F", 'F', 8, 2}, {"TEXTO", 'M', 10, 0}}, {"     2.50" + std::string(10, ' ')}), nullptr},
      {"level 7 with its binary types",
       BuildDbf(0x04, {{"I", 'I', 4, 0}, {"O", 'O', 8, 0}, {"A", '+', 4, 0}, {"T", '@', 8, 0}}, {" " + std::string(24, '\0')}),
       nullptr},
      {"header one byte longer", patched(8, Le16(header + 1)), "la longitud de la cabecera no coincide con los campos"},
      {"header one byte shorter", patched(8, Le16(header - 1)), "la longitud de la cabecera no coincide con los campos"},
      {"record one byte longer", patched(10, Le16(13)), "la longitud del registro no coincide con los campos", false},
      {"a memo of width 8 in a table without memos", BuildDbf(0x03, {{"TEXTO", 'M', 8, 0}}, {" 1       "}),
       "el campo \"TEXTO\" es de un tipo o una longitud que la tabla no admite"},
      {"a memo where the version announces no memo file", BuildDbf(0x03, {{"TEXTO", 'M', 10, 0}}, {"          1"}),
       "el campo \"TEXTO\""},
      {"a memo of width 4", BuildDbf(0x83, {{"TEXTO", 'M', 4, 0}}, {"    1"}), "el campo \"TEXTO\""},
      {"a level-7 type in a dBase III table", BuildDbf(0x03, {{"ABREV", 'C', 3, 0}, {"CUENTA", 'I', 4, 0}}, {std::string(" MAT\0\0\0\1", 8)}),
       "el campo \"CUENTA\""},
      {"an unknown type", BuildDbf(0x03, {{"ABREV", 'X', 3, 0}}, {" MAT"}), "el campo \"ABREV\""},
      {"a level of unknown fields", BuildDbf(0x30, {{"ABREV", 'C', 3, 0}}, {" MAT"}),
       "la versi\xF3n de la tabla (48) no es de dBase III, IV ni 7"},
      {"a logical of width 2", BuildDbf(0x03, {{"SI", 'L', 2, 0}}, {" T "}), "el campo \"SI\""},
      {"a row flagged neither live nor deleted", patched(header + 12, "#"),
       "la fila 2 no est\xE1 marcada ni como v\xE1lida ni como borrada"},
      // Read up to its zero, NOMBRE would hide the optional field NOMBRELARGO.
      {"a field name of 11 characters", patched(32 + 32, "NOMBRELARGO"), "el nombre del campo \"NOMBRELARGO\" no acaba"},
      {"a level-7 name of 32 characters", BuildDbf(0x04, {{std::string(32, 'N'), 'C', 3, 0}}, {" MAT"}),
       "el nombre del campo \"NNNN"},
      {"bytes after a field name's zero", patched(32 + 32 + 7, "X"), "el nombre del campo \"NOMBRE\" no acaba"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("fuera.dbf", c.bytes);
    Table own;
    own.SetTableName(folder.File("fuera.dbf"));
    if (c.ownReaderTakes) own.Open();
    else EXPECT_THROW(own.Open(), DbError);
    own.Close();
    Table outside;
    outside.SetTableName(folder.File("fuera.dbf"));
    outside.SetLimits(TableLimits{10, 512});
    if (!c.refusal) {
      outside.Open();
      continue;
    }
    try {
      outside.Open();
      ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
      EXPECT_EQ(std::string(e.what()).find(std::string("Tabla \"fuera.dbf\": archivo da\xF1" "ado: ") + c.refusal), 0u)
          << e.what();
    }
    EXPECT_FALSE(outside.Active());
  }

  // A cursor from outside on a table the program's own reader holds open
  // refuses it all the same.
  folder.Write("fuera.dbf", patched(header + 12, "#"));
  Table own;
  own.SetTableName(folder.File("fuera.dbf"));
  own.Open();
  EXPECT_EQ(own.RowCount(), 3);
  Table outside;
  outside.SetTableName(folder.File("fuera.dbf"));
  outside.SetLimits(TableLimits{10, 512});
  EXPECT_THROW(outside.Open(), DbError);
}

// A name that stands for something other than a regular file is refused
// naming what it is, never taken for a missing table.
TEST(DbaseFile, AFolderPipeOrBrokenLinkInPlaceOfATableIsNamed) {
  TempFolder folder;
  ASSERT_EQ(::mkdir(folder.File("carpeta.dbf").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo(folder.File("tuberia.dbf").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(folder.File("nada.dbf").c_str(), folder.File("enlace.dbf").c_str()), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"carpeta.dbf", "es una carpeta, no un archivo"},
      {"tuberia.dbf", "no es un archivo normal"},
      {"enlace.dbf", "es un enlace a algo que no existe"},
      {"falta.dbf", "la tabla no existe"},
  };
  for (const auto& [name, refusal] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(platform::NameTaken(folder.File(name)), std::string_view(name) != "falta.dbf");
    Table t;
    t.SetTableName(folder.File(name));
    try {
      t.Open();
      ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Tabla \"") + name + "\": " + refusal);
    }
  }
}

TEST(DbaseFile, ReadsLevel7Files) {
  TempFolder folder;
  // A foreign level-7 table: long names, binary integers (big-endian, sign
  // bit flipped), an ordered double, an auto-increment field, a deleted row.
  const std::vector<RawField> fields = {
      {"NGRUPOSPROF", 'N', 6, 0}, {"ASIGTEXT", 'C', 20, 0}, {"CUENTA", 'I', 4, 0}, {"MEDIA", 'O', 8, 0}, {"ID", '+', 4, 0}};
  const auto row = [](char flag, std::string n, std::string text, std::string count, std::string media, std::string id) {
    text.resize(20, ' ');
    return std::string(1, flag) + n + text + count + media + id;
  };
  const std::string seven("\x80\x00\x00\x07", 4), minusTwo("\x7F\xFF\xFF\xFE", 4);
  const std::string twoAndHalf("\xC0\x04\x00\x00\x00\x00\x00\x00", 8);
  const std::string one("\x80\x00\x00\x01", 4), two("\x80\x00\x00\x02", 4);
  folder.Write("ASIGDEPROF.DBF",
               BuildDbf(0x04, fields,
                        {row(' ', "     3", "Lengua (1 - ESO )", seven, twoAndHalf, one),
                         row('*', "     9", "borrada", minusTwo, twoAndHalf, two),
                         row(' ', "      ", "Ingl\xE9s", minusTwo, std::string(8, '\0'), two)}));
  Table t("TablaAsigDeProf");
  t.SetDatabaseName(folder.Path());
  t.SetTableName("AsigDeProf");  // found whatever its letter case
  t.SetIndexName("ngruposprof");  // a foreign table: the field of that name
  t.Open();
  ASSERT_EQ(t.Fields().size(), 5u);
  EXPECT_EQ(t.Fields()[0], FieldDef::Number("NGRUPOSPROF", 6));
  ASSERT_EQ(t.RowCount(), 2);
  EXPECT_EQ(t.GetText("ASIGTEXT"), "Ingl\xE9s") << "a blank number sorts as 0";
  EXPECT_EQ(t.GetNumber("CUENTA"), -2);
  EXPECT_TRUE(t.IsBlank("MEDIA"));
  t.Next();
  EXPECT_EQ(t.GetInteger("NGRUPOSPROF"), 3);
  EXPECT_EQ(t.GetNumber("CUENTA"), 7);
  EXPECT_EQ(t.GetNumber("MEDIA"), 2.5);
  EXPECT_EQ(t.GetText("ID"), "1");

  // Editing another field keeps the binary bytes; an appended row takes the
  // next auto-increment value from the descriptor.
  t.Edit();
  t.SetNumber("NGRUPOSPROF", 4);
  t.Post();
  t.Append();
  t.SetNumber("CUENTA", -1);
  t.Post();
  t.Close();
  const std::string bytes = folder.Read("ASIGDEPROF.DBF");
  const std::size_t header = 68 + 5 * 48 + 1, record = 1 + 6 + 20 + 4 + 8 + 4;
  EXPECT_EQ(bytes.substr(header + 1, 6), "     4");
  EXPECT_EQ(bytes.substr(header + 27, 12), seven + twoAndHalf);
  EXPECT_EQ(bytes.substr(header + 3 * record + 27, 4), std::string("\x7F\xFF\xFF\xFF", 4));
  EXPECT_EQ(bytes.substr(header + 3 * record + 39, 4), std::string("\x80\x00\x00\x2A", 4));
  EXPECT_EQ(U32(bytes, 68 + 4 * 48 + 40), 43u);

  // A table with a name longer than 10 characters is written as level 7.
  CreateTable(folder.File("asigdepart.dbf"), {FieldDef::Text("ASIGTEXT", 100), FieldDef::SmallInt("NGRUPOSUSADOS")},
              {{"ASIGTEXT"}});
  const std::string created = folder.Read("asigdepart.dbf");
  EXPECT_EQ(created[0], 0x04);
  EXPECT_EQ(created.substr(32, 8), "DBWINUS0");
  EXPECT_EQ(created.substr(68, 32), std::string("ASIGTEXT").append(24, '\0'));
  EXPECT_EQ(created.substr(68 + 48, 14), "NGRUPOSUSADOS" + std::string(1, '\0'));
  EXPECT_EQ(created[68 + 48 + 32], 'N');
  Table d;
  d.SetTableName(folder.File("ASIGDEPART.DBF"));
  d.Open();
  d.Append();
  d.SetNumber("NGRUPOSUSADOS", 2);
  d.Post();
  EXPECT_EQ(d.Fields()[1], FieldDef::SmallInt("NGRUPOSUSADOS"));
  EXPECT_EQ(d.GetInteger("ngruposusados"), 2);
}

// A row added to a foreign level-7 table has zero bytes, the empty value, in
// its binary fields, and blanks elsewhere: blanks in a binary field would
// read as a large number to any other program.
TEST(DbaseFile, ANewRowOfALevel7TableLeavesItsBinaryFieldsEmpty) {
  TempFolder folder;
  const std::vector<RawField> fields = {{"NOMBRE", 'C', 8, 0}, {"HORAS", 'N', 4, 0}, {"CUENTA", 'I', 4, 0},
                                        {"MEDIA", 'O', 8, 0},  {"CUANDO", '@', 8, 0}, {"ID", '+', 4, 0}};
  folder.Write("cuentas.dbf", BuildDbf(0x04, fields, {}));
  Table t;
  t.SetTableName(folder.File("cuentas.dbf"));
  t.Open();
  t.Append();
  t.SetText("NOMBRE", "ANA");
  t.Post();
  EXPECT_TRUE(t.IsBlank("CUENTA"));
  EXPECT_TRUE(t.IsBlank("MEDIA"));
  EXPECT_EQ(t.GetNumber("CUENTA"), 0);
  t.Close();

  // Read back by the bytes, field by field, from the layout.
  const std::string bytes = folder.Read("cuentas.dbf");
  const std::size_t header = 68 + fields.size() * 48 + 1;
  ASSERT_EQ(U32(bytes, 4), 1u);
  ASSERT_GE(bytes.size(), header + 1 + 8 + 4 + 4 + 8 + 8 + 4);
  std::size_t at = header;
  const auto next = [&](int width) {
    const std::string field = bytes.substr(at, static_cast<std::size_t>(width));
    at += static_cast<std::size_t>(width);
    return field;
  };
  EXPECT_EQ(next(1), " ");
  EXPECT_EQ(next(8), "ANA     ");
  EXPECT_EQ(next(4), "    ");
  EXPECT_EQ(next(4), std::string(4, '\0'));
  EXPECT_EQ(next(8), std::string(8, '\0'));
  EXPECT_EQ(next(8), std::string(8, '\0'));
  EXPECT_EQ(next(4), std::string("\x80\x00\x00\x2A", 4));  // the auto-increment value
}

// A foreign double that is not a number reads as 0 and takes its place in
// an order on the field like any other 0, so searches and bookmarks hold.
TEST(DbaseFile, ALevel7DoubleThatIsNotANumberReadsAsZero) {
  TempFolder folder;
  const std::string nan("\xFF\xF8\x00\x00\x00\x00\x00\x01", 8), twoAndHalf("\xC0\x04\x00\x00\x00\x00\x00\x00", 8);
  folder.Write("medias.dbf", BuildDbf(0x04, {{"K", 'C', 1, 0}, {"MEDIA", 'O', 8, 0}},
                                      {" A" + twoAndHalf, " B" + nan, " C" + std::string(8, '\0')}));
  Table t;
  t.SetTableName(folder.File("medias.dbf"));
  t.SetIndexName("MEDIA");
  t.Open();
  std::string order;
  for (int i = 0; i < t.RowCount(); ++i) order += t.RowData(i).Text("K");
  EXPECT_EQ(order, "BCA");
  ASSERT_TRUE(t.FindKey(0));
  EXPECT_EQ(t.GetText("K"), "B");
  EXPECT_EQ(t.GetNumber("MEDIA"), 0);
  EXPECT_EQ(t.GetText("MEDIA"), "0");
  for (int i = 0; i < t.RowCount(); ++i) EXPECT_TRUE(t.BookmarkValid(t.RowRecNo(i))) << i;
}

TEST(DbaseFile, ReadsMemosOfDbase3And4Files) {
  TempFolder folder;
  const std::vector<RawField> fields = {{"N", 'N', 3, 0}, {"TEXTO", 'M', 10, 0}};
  struct Case {
    unsigned char version;
    std::string memo;
  };
  // dBase III: 512-byte blocks, the text ended by 0x1A; dBase IV: a block
  // header FF FF 08 00 and the length including it.
  std::string dbase3(1024, '\0');
  dbase3.replace(0, 4, Le32(3));
  const std::string text3 = "L\xEDnea 1\r\nL\xEDnea 2\x1A\x1A";
  dbase3.replace(512, text3.size(), text3);
  std::string dbase4(512 + 64, '\0');
  dbase4.replace(0, 4, Le32(2));
  dbase4.replace(20, 2, Le16(64));
  dbase4.replace(64, 8 + 16, std::string("\xFF\xFF\x08\x00", 4) + Le32(8 + 16) + "L\xEDnea 1\r\nL\xEDnea 2");
  for (const Case& c : {Case{0x83, dbase3}, Case{0x8B, dbase4}}) {
    SCOPED_TRACE(static_cast<int>(c.version));
    folder.Write("Notas.dbf", BuildDbf(c.version, fields, {"  12         1", "* 13         1", "  14          "}));
    folder.Write("NOTAS.DBT", c.memo);
    Table t;
    t.SetTableName(folder.File("notas.dbf"));
    t.Open();
    ASSERT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.GetText("TEXTO"), "L\xEDnea 1\r\nL\xEDnea 2");
    t.Next();
    EXPECT_EQ(t.GetText("TEXTO"), "");
    EXPECT_TRUE(t.IsBlank("TEXTO"));
  }
}

// A memo that cannot be read is never read as empty: a table from outside
// is refused naming its memo file, and the program's own reader says so
// when the field is read. Only a regular file is opened in its place, so a
// pipe never blocks and a device is never read.
TEST(DbaseFile, AMemoThatCannotBeReadIsNamed) {
  namespace fs = std::filesystem;
  TempFolder folder;
  const std::vector<RawField> fields = {{"N", 'N', 3, 0}, {"TEXTO", 'M', 10, 0}};
  std::string dbase3(1024, '\0');
  dbase3.replace(0, 4, Le32(2));
  dbase3.replace(512, 6, "Texto\x1A");
  std::string dbase4(64 + 16, '\0');
  dbase4.replace(0, 4, Le32(2));
  dbase4.replace(20, 2, Le16(64));
  dbase4.replace(64, 8, std::string("\xFF\xFF\x08\x00", 4) + Le32(8 + 100));
  const std::string memo = folder.File("notas.dbt");
  const auto lay = [&folder](std::string bytes) { return [&folder, bytes] { folder.Write("notas.dbt", bytes); }; };
  struct Case {
    const char* what;
    unsigned char version;
    const char* pointer;
    std::function<void()> make;  // what stands at the memo file's name
    const char* says;            // after the memo file's name; nullptr: read
  };
  const std::vector<Case> cases = {
      {"a sound memo file", 0x83, "         1", lay(dbase3), nullptr},
      {"no memo file", 0x83, "         1", [] {}, "no existe"},
      {"a header cut short", 0x83, "         1", lay(dbase3.substr(0, 100)), "est\xE1 da\xF1" "ado: la cabecera est\xE1 incompleta"},
      {"a pointer past its end", 0x83, "         2", lay(dbase3), "est\xE1 da\xF1" "ado: un memo empieza m\xE1s all\xE1 de su final"},
      {"a pointer that is no number", 0x83, "       1x ", lay(dbase3),
       "no se puede leer: un campo memo no guarda un n\xFAmero de bloque"},
      {"a dBase IV memo longer than its file", 0x8B, "         1", lay(dbase4),
       "est\xE1 da\xF1" "ado: un memo acaba m\xE1s all\xE1 de su final"},
      {"a folder", 0x83, "         1", [&] { fs::create_directory(memo); }, "es una carpeta, no un archivo"},
      {"a pipe", 0x83, "         1", [&] { ASSERT_EQ(::mkfifo(memo.c_str(), 0600), 0); }, "no es un archivo normal"},
      {"a link to /dev/zero", 0x83, "         1", [&] { fs::create_symlink("/dev/zero", memo); }, "no es un archivo normal"},
      {"a broken link", 0x83, "         1", [&] { fs::create_symlink(memo + ".ido", memo); }, "es un enlace a algo que no existe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(memo);
    folder.Write("notas.dbf", BuildDbf(c.version, fields, {"  12" + std::string(c.pointer)}));
    c.make();
    const std::string refusal = std::string("Tabla \"notas.dbf\": su archivo de memos \"notas.dbt\" ") + (c.says ? c.says : "");
    Table outside;
    outside.SetTableName(folder.File("notas.dbf"));
    outside.SetLimits(TableLimits{10, 512});
    Table own;
    own.SetTableName(folder.File("notas.dbf"));
    if (!c.says) {
      outside.Open();
      EXPECT_EQ(outside.GetText("TEXTO"), "Texto");
      continue;
    }
    try {
      outside.Open();
      ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
      EXPECT_EQ(std::string(e.what()), refusal);
    }
    own.Open();
    try {
      own.GetText("TEXTO");
      ADD_FAILURE() << "read";
    } catch (const DbError& e) {
      EXPECT_EQ(std::string(e.what()), refusal);
    }
  }
}

TEST(DbaseFile, FieldsConvertAcrossTypesAsTheProgramReadsThem) {
  TempFolder folder;
  const std::string path = folder.File("lineas.dbf");
  CreateTable(path, {FieldDef::SmallInt("N"), FieldDef::Text("NHORAS", 3), FieldDef::Float("THORAS"),
                     FieldDef::Logical("MARCA"), FieldDef::Text("ABREV", 4)},
              {{"N"}, {"NHORAS"}});
  Table t;
  t.SetTableName(path);
  t.SetIndexName("N");
  t.Open();
  t.Append();
  t.SetText("nhoras", "2\xBD");   // "2½"
  t.SetText("N", " 12 ");
  t.SetNumber("ABREV", 7);        // a number into a text field
  t.SetText("MARCA", "t");
  t.SetText("THORAS", "0.5");
  t.Post();
  t.Append();
  t.SetText("ABREV", "too long for four");
  t.Post();

  t.First();
  EXPECT_TRUE(t.IsBlank("N"));
  EXPECT_EQ(t.GetNumber("N"), 0) << "a blank number reads 0";
  EXPECT_EQ(t.GetText("N"), "");
  EXPECT_EQ(t.GetNumber("NHORAS"), 0);
  EXPECT_EQ(t.GetText("ABREV"), "too");
  EXPECT_FALSE(t.GetBool("MARCA"));
  t.Next();
  EXPECT_EQ(t.GetNumber("NHORAS"), 2) << "\"2\xBD\" reads as its leading number";
  EXPECT_EQ(t.GetText("N"), "12");
  EXPECT_EQ(t.GetInteger("ABREV"), 7);
  EXPECT_EQ(t.GetText("ABREV"), "7");
  EXPECT_EQ(t.GetText("THORAS"), "0.5");
  EXPECT_TRUE(t.GetBool("MARCA"));
  EXPECT_EQ(t.GetText("MARCA"), "T");

  EXPECT_TRUE(t.FindKey("12")) << "a text key on a numeric index";
  EXPECT_EQ(t.GetText("NHORAS"), "2\xBD");

  t.Edit();
  EXPECT_THROW(t.SetText("N", "abc"), DbError);
  EXPECT_THROW(t.SetNumber("N", 1234567), DbError) << "wider than N(6,0)";
  EXPECT_THROW(t.SetText("MARCA", "quiz\xE1"), DbError);
  EXPECT_THROW(t.SetText("NADA", "x"), DbError);
  t.SetNumber("N", -3.6);
  EXPECT_EQ(t.GetInteger("N"), -4);
  t.Cancel();
  EXPECT_EQ(t.GetText("N"), "12");

  // Introspection, and a table made from another's definitions.
  ASSERT_NE(t.FindField("thoras"), nullptr);
  EXPECT_EQ(*t.FindField("thoras"), FieldDef::Number("THORAS", 20, 6));
  EXPECT_EQ(t.FieldIndex("MARCA"), 3);
  EXPECT_EQ(t.FindField("TIPOCON"), nullptr);
  const std::string copy = folder.File("Deposito.dbf");
  CreateTable(copy, t.Fields());
  Table c;
  c.SetTableName(copy);
  c.Open();
  EXPECT_EQ(c.Fields(), t.Fields());
}

// Every kind of number field is written alike under every system language,
// and reads back as written; a field that an earlier run wrote with a
// decimal comma reads as the number it meant.
TEST(DbaseFile, NumberFieldsAreWrittenAndReadAlikeUnderEverySystemLanguage) {
  const std::vector<RawField> fields = {{"NUMERO", 'N', 8, 2}, {"FLOTANTE", 'F', 20, 6}, {"ENTERO", 'N', 6, 0},
                                        {"LARGO", 'I', 4, 0}, {"DOBLE", 'O', 8, 0},     {"TEXTO", 'C', 20, 0}};
  const std::string earlier = std::string(" ") + "    4,50" + "            4,000000" + "     7" +
                              std::string("\x80\x00\x00\x07", 4) + std::string(8, '\0') + "0,5" + std::string(17, ' ');
  const double values[] = {0.5, -2.25, 7, 1234.125, -0.001, 0.1};
  const auto [c, comma] = UnderCAndDecimalComma([&] {
    TempFolder folder;
    folder.Write("numeros.dbf", BuildDbf(0x04, fields, {earlier}));
    Table t;
    t.SetTableName(folder.File("numeros.dbf"));
    t.Open();
    std::string read;
    for (const char* field : {"NUMERO", "FLOTANTE", "ENTERO", "TEXTO"}) read += FormatNumber(t.GetNumber(field)) + ";";
    for (double value : values) {
      t.Append();
      for (const char* field : {"NUMERO", "FLOTANTE", "ENTERO", "LARGO", "DOBLE", "TEXTO"}) t.SetNumber(field, value);
      t.Post();
      t.Append();
      t.SetText("NUMERO", FormatNumber(value));
      t.SetText("FLOTANTE", " " + FormatNumber(value) + " ");
      t.Post();
    }
    t.First();
    for (t.Next(); !t.Eof(); t.Next()) {
      for (const char* field : {"NUMERO", "FLOTANTE", "ENTERO", "DOBLE", "TEXTO"}) read += t.GetText(field) + ";";
    }
    t.Close();
    return read + "|" + folder.Read("numeros.dbf");
  });
  EXPECT_EQ(comma, c);
  EXPECT_EQ(c.substr(0, 12), "4.5;4;7;0.5;") << "the row written with commas";
  EXPECT_NE(c.find("-2.25;-2.25;-2;-2.25;-2.25;"), std::string::npos) << c;
  EXPECT_NE(c.find("1234.125;1234;1234.125;1234.125;"), std::string::npos) << c;
  EXPECT_NE(c.find("   -2.25           -2.250000    -2"), std::string::npos) << "the row's bytes";
}
