// Writes the seed files of the dBase, INI, settings and cloud fuzzers into
// a folder: reader_seeds dbase|ini|settings|cloud FOLDER.
//
// dbase: working tables of the program with a few rows each (memos among
// them), a level-7 table with the binary field types and a long name, and
// a dBase IV memo file; each as the fuzzer takes it (length, .dbf, .dbt).
// ini: an INI file of the program, a language file with every message text
// of the program, and the shapes the reader must take (LF lines, quotes,
// comments, a repeated section). settings: both files with their defaults,
// and with every setting changed. cloud: listings as FTP servers send them,
// each with an archive as the program stores it, one with entries under
// folders and a stored (not deflated) one.
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/message_lookup.h"
#include "engine/search/run_state.h"
#include "platform/dbase_table.h"
#include "platform/file_system.h"
#include "platform/zip_archive.h"
#include "storage/settings_file.h"
#include "storage/work_tables.h"

namespace {

std::string folder;
bool written = true;

void Seed(const std::string& name, std::string_view bytes) {
  written = platform::WriteFileAtomically(platform::JoinPath(folder, name), bytes) && written;
}

std::string ReadOrEmpty(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) bytes.clear();
  return bytes;
}

// An input of two parts: the first's length (4 bytes, little-endian), the
// first, the second.
std::string TwoPartInput(std::string_view first, std::string_view second) {
  const uint32_t length = static_cast<uint32_t>(first.size());
  return std::string(reinterpret_cast<const char*>(&length), sizeof length) + std::string(first) + std::string(second);
}

// The fuzzer's input for a table: the .dbf's length, the .dbf, the .dbt.
std::string TableInput(const std::string& dbf) {
  const std::string table = ReadOrEmpty(dbf);
  const std::string memo = ReadOrEmpty(dbase::MemoPathFor(dbf));
  return TwoPartInput(table, memo);
}

// A value of each field's kind.
void FillRow(dbase::Table& table, int row) {
  const std::vector<dbase::FieldDef>& fields = table.Fields();
  for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
    switch (fields[f].type) {
      case dbase::FieldType::Character:
        table.SetText(f, std::string(row % 2 ? "Ma\xF1" "ana" : "ABC").substr(0, std::size_t(fields[f].width)));
        break;
      case dbase::FieldType::Logical: table.SetBool(f, row % 2 == 0); break;
      case dbase::FieldType::Date: table.SetText(f, "20240131"); break;
      case dbase::FieldType::Memo: table.SetText(f, row % 2 ? "una nota\r\nde dos l\xEDneas" : ""); break;
      default:
        if (dbase::IsNumericType(fields[f].type)) table.SetNumber(f, fields[f].decimals ? 12.5 * row : 7 + row);
        break;
    }
  }
}

void WriteRows(const std::string& path, int rows) {
  dbase::Table table;
  table.SetTableName(path);
  table.Open();
  for (int row = 0; row < rows; ++row) {
    table.Append();
    FillRow(table, row);
    table.Post();
  }
  table.First();
  if (rows > 1) table.Delete();  // a deleted row too
  table.Close();
}

void Patch(const std::string& path, std::size_t offset, std::string_view bytes) {
  std::string file = ReadOrEmpty(path);
  if (offset + bytes.size() > file.size()) file.resize(offset + bytes.size());
  file.replace(offset, bytes.size(), bytes);
  written = platform::WriteFileAtomically(path, file) && written;
}

void DbaseSeeds() {
  const std::string work = platform::JoinPath(folder, ".tables");
  if (!platform::EnsureFolder(work)) std::exit(1);
  for (const char* name : {"NomAsg", "Prof", "Asig", "Errores", "Textocel", "inciden"}) {
    const WorkTableDef* def = FindWorkTable(name);
    if (!def) continue;
    CreateWorkTable(*def, work);
    const std::string path = WorkTablePath(*def, work);
    WriteRows(path, 3);
    Seed(std::string(name) + ".seed", TableInput(path));
  }
  // Memo texts, and level 7: a long field name, then the binary types put
  // in place of character fields of their widths (Long, Double,
  // AutoIncrement, Timestamp).
  const std::string memo = platform::JoinPath(work, "notas.dbf");
  dbase::CreateTable(memo, {dbase::FieldDef::Text("CLAVE", 6), dbase::FieldDef::Memo("NOTA")});
  WriteRows(memo, 3);
  Seed("memo.seed", TableInput(memo));

  const std::string level7 = platform::JoinPath(work, "nivel7.dbf");
  dbase::CreateTable(level7,
                     {dbase::FieldDef::Text("NOMBRE_LARGO_DE_CAMPO", 8), dbase::FieldDef::Text("ENTERO", 4),
                      dbase::FieldDef::Text("DOBLE", 8), dbase::FieldDef::Text("CONTADOR", 4),
                      dbase::FieldDef::Text("MOMENTO", 8)},
                     {}, dbase::FileLevel::Level7);
  WriteRows(level7, 2);
  constexpr std::size_t kFirstDescriptor = 68, kDescriptor = 48, kType = 32;
  const char types[] = {'I', 'O', '+', '@'};
  for (std::size_t i = 0; i < sizeof types; ++i) Patch(level7, kFirstDescriptor + (i + 1) * kDescriptor + kType, {&types[i], 1});
  Seed("level7.seed", TableInput(level7));

  // dBase IV: version 0x8B and a memo file of 512-byte blocks whose memos
  // begin with FF FF 08 00 and their length.
  Patch(memo, 0, "\x8B");
  std::string memo4(1024, '\0');
  const uint32_t next = 2, length = 8 + 11;
  std::memcpy(memo4.data(), &next, 4);
  memo4[20] = 0x00;
  memo4[21] = 0x02;  // block size 512
  std::memcpy(memo4.data() + 512, "\xFF\xFF\x08\x00", 4);
  std::memcpy(memo4.data() + 516, &length, 4);
  std::memcpy(memo4.data() + 520, "nota de IV\x1A", 11);
  written = platform::WriteFileAtomically(dbase::MemoPathFor(memo), memo4) && written;
  Seed("memo4.seed", TableInput(memo));
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
}

void IniSeeds() {
  Seed("zedavozi.ini",
       "[Path]\r\nPath=C:\\horarios\\centro\r\n\r\n[Transformadores]\r\nTransformado=1\r\n\r\n"
       "[Intercambio]\r\nCarpeta=/home/usuario/KTEMP\r\n\r\n[Centro]\r\nIdCentro=0x1F\r\nIdCentroTC=$10\r\n");
  Seed("shapes.ini",
       "; comentario\n[Otros]\n  SAtencion =  Atenci\xF3n  \nSVacio=\nSComillas=\"  con blancos  \"\nSSimple='x'\n"
       "SMedia=\"abierta\nSFormato=%d de %s (%5.2f%%)\\n%c\nNumero= -42\n\n[otros]\nSOtra=segunda\n[Sin cierre\nK=v");
  // A language file: every message of the program, in its section.
  std::string language;
  std::string section;
  for (const MessageKey* key : AllMessageKeys()) {
    if (section != key->Section) {
      section = key->Section;
      language += "\r\n[" + section + "]\r\n";
    }
    language += std::string(key->Key) + "=" + key->Spanish + "\r\n";
  }
  Seed("castellano.idi", language);
}

void SettingsSeeds() {
  SetDefaultSettings();
  Seed("zedavozi.cfg", EncodeSettings(SettingsMode::ProgramWide));
  Seed("dataset.cfg", EncodeSettings(SettingsMode::DataSet));
  ProgramSettings& s = Settings();
  s.AutosaveMinutes = 25;
  s.LastDataFolder = "/home/usuario/horarios";
  std::strcpy(s.LanguageName, "Catala");
  std::strcpy(s.BackupFileName, "COPIA");
  s.InfoPanelWidth = 320;
  s.SolutionPanelHeight = 240;
  s.SyncEnabled = 1;
  s.MainFont.Size = 12;
  s.MainFont.Style = FontBold | FontItalic;
  for (int i = 0; i < RecentFileSlots; ++i) s.RecentFiles[i] = "/home/usuario/centro" + std::to_string(i) + ".DAT";
  CurrentRun().Weights.HUECOS = 7;
  Seed("changed.cfg", EncodeSettings(SettingsMode::ProgramWide));
  Seed("short.cfg", EncodeSettings(SettingsMode::ProgramWide).substr(0, 13720));
}

// An archive of the entries stored without compression, through libzip
// itself: the program only ever deflates.
std::string StoredZip(const std::vector<platform::ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (!buffer) std::exit(1);
  zip_source_keep(buffer);
  zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
  if (!zip) std::exit(1);
  for (const platform::ZipEntry& entry : entries) {
    zip_source_t* source = zip_source_buffer(zip, entry.Bytes.data(), entry.Bytes.size(), 0);
    const zip_int64_t index = source ? zip_file_add(zip, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0 || zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
      std::exit(1);
    }
  }
  if (zip_close(zip) != 0 || zip_source_open(buffer) != 0 || zip_source_seek(buffer, 0, SEEK_END) != 0) std::exit(1);
  std::string bytes(static_cast<std::size_t>(zip_source_tell(buffer)), '\0');
  if (zip_source_seek(buffer, 0, SEEK_SET) != 0 ||
      zip_source_read(buffer, bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size())) {
    std::exit(1);
  }
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}

void CloudSeeds() {
  SetDefaultSettings();
  const std::string settings = EncodeSettings(SettingsMode::DataSet);
  const std::string dataSet = "una copia del horario\r\n" + std::string(200, 'x');
  std::string archive;
  if (!platform::BuildZipArchive({{"horario.dat", dataSet}, {"horario.cfg", settings}}, archive)) std::exit(1);
  // pyftpdlib's and vsftpd's lines: a folder, another file, a name with a blank.
  Seed("pyftpdlib.seed",
       TwoPartInput("-rw-r--r--   1 zed      zed         1532 Dec 12 23:52 horario.zip\r\n"
                  "drwxr-xr-x   2 zed      zed         4096 Dec 12 23:52 viejos\r\n"
                  "-rw-r--r--   1 zed      zed           10 Jan 02  2024 mi horario.zip\r\n",
                  archive));
  // One name as text that the grid shows another's as: "a<0xE9>" beside
  // "a" and the byte 0xE9.
  Seed("shown-alike.seed", TwoPartInput("-rw-r--r-- 1 a b 9 Dec 12 23:52 a<0xE9>.zip\n"
                                        "-rw-r--r-- 1 a b 9 Dec 12 23:52 a\xE9.zip\n",
                                        archive));
  Seed("vsftpd.seed", TwoPartInput("total 8\r\n-rw-------    1 1001     0            1532 Mar 04  2023 horario.zip\r\n"
                                 "-rw-------    1 1001     0              12 Mar 04  2023 notas.txt\r\n",
                                 archive));
  std::string nested;
  if (!platform::BuildZipArchive({{"sub/../horario.dat", dataSet}, {"../horario.cfg", settings}, {"/etc/x", "x"}},
                                 nested)) {
    std::exit(1);
  }
  Seed("nested.seed", TwoPartInput("-rw-r--r-- 1 a b 9 Dec 12 23:52 horario.zip\n", nested));
  // Entries stored as they are: their bytes stand in the archive, where a
  // mutation changes what they hold rather than breaking the stream.
  Seed("stored.seed", TwoPartInput("", StoredZip({{"horario.dat", "corto"}, {"horario.cfg", "x"}})));
}

}  // namespace

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  const std::string kind = argc == 3 ? argv[1] : "";
  if (kind != "dbase" && kind != "ini" && kind != "settings" && kind != "cloud") {
    std::fprintf(stderr, "usage: reader_seeds dbase|ini|settings|cloud FOLDER\n");
    return 2;
  }
  folder = argv[2];
  if (!platform::EnsureFolder(folder)) return 1;
  try {
    if (kind == "dbase") DbaseSeeds();
    if (kind == "ini") IniSeeds();
    if (kind == "settings") SettingsSeeds();
    if (kind == "cloud") CloudSeeds();
  } catch (const dbase::DbError& error) {
    std::fprintf(stderr, "reader_seeds: %s\n", error.what());
    return 1;
  }
  return written ? 0 : 1;
}
