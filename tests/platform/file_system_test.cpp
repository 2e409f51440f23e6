#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/ini_file.h"
#include "platform/owner_mark.h"
#include "platform/staged_files.h"
#include "support/killed_writes.h"
#include "support/other_users.h"
#include "support/temp_folder.h"

using namespace platform;

namespace {

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A mark beside a look-alike temporary file: the file it is to become and
// the process that writes it.
void Forge(const std::string& path, const std::string& process, const std::string& target) {
  std::ofstream(path + ".marca") << process << "\n" << target;
}

// This process as a mark names it, with another start (a process of its
// number that is gone) or another machine (one that cannot be asked).
std::string ProcessOf(const std::string& started, const std::string& host) {
  std::istringstream own(OwnProcessText());
  std::string pid, start, boot, ownHost;
  own >> pid >> start >> boot >> ownHost;
  return pid + " " + (started.empty() ? start : started) + " " + boot + " " + (host.empty() ? ownHost : host);
}

}  // namespace

TEST(FileSystem, WindowsPathsMapToOurs) {
  EXPECT_EQ(MapWindowsPath("C:\\KTEMP\\asig.dbf"), "/KTEMP/asig.dbf");
  EXPECT_EQ(MapWindowsPath("\\plantillas\\general"), "/plantillas/general");
  EXPECT_EQ(MapWindowsPath("datos/a.DAT"), "datos/a.DAT");
  EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
}

TEST(FileSystem, NamesResolveWithoutRegardToCase) {
  TempFolder folder;
  folder.Write("ASIG.DBF", "x");
  EXPECT_EQ(ResolveFileName(folder.Path(), "asig.dbf"), folder.File("ASIG.DBF"));
  EXPECT_EQ(ResolveFileName(folder.Path(), "prof.dbf"), folder.File("prof.dbf"));
  ASSERT_TRUE(EnsureFolder(folder.File("Plantillas/General")));
  EXPECT_EQ(ResolvePath(folder.Path() + "/plantillas/GENERAL/nuevo.dbf"),
            folder.Path() + "/Plantillas/General/nuevo.dbf");
}

TEST(FileSystem, AtomicWriteReplacesWholeFiles) {
  TempFolder folder;
  const std::string path = folder.Write("a.DAT", "old");
  ASSERT_TRUE(WriteFileAtomically(path, "new contents"));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "new contents");
  EXPECT_FALSE(WriteFileAtomically(folder.File("no/such/folder/a.DAT"), "x"));
}

// A save writes and flushes the new file, renames it into place and then
// flushes the folder, so that the rename survives a power cut too; a signal
// that interrupts a step makes it run again.
TEST(FileSystem, ASaveFlushesTheFileAndThenTheFolderAndResumesAfterASignal) {
  TempFolder folder;
  const std::string path = folder.Write("a.DAT", "old");
  std::vector<FileStep> steps;
  {
    ScopedFileFaults faults([&](FileStep step, std::size_t&) {
      steps.push_back(step);
      return steps.size() % 2 == 1 ? EINTR : 0;  // every step is interrupted once
    });
    ASSERT_TRUE(WriteFileAtomically(path, "new contents"));
  }
  EXPECT_EQ(folder.Read("a.DAT"), "new contents");
  using enum FileStep;
  EXPECT_EQ(steps, (std::vector<FileStep>{CheckWritable, CheckWritable, CreateTemporary, CreateTemporary, Write, Write,
                                          Sync, Sync, Rename, Rename, SyncFolder, SyncFolder}));
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"a.DAT"}));
}

// A link stays a link: the file it points to (through any chain of links,
// relative or absolute, even one not yet there) is the one replaced.
TEST(FileSystem, SavingThroughASymbolicLinkWritesTheFileItPointsTo) {
  TempFolder folder;
  ASSERT_TRUE(EnsureFolder(folder.File("datos")));
  folder.Write("datos/centro.DAT", "old");
  ASSERT_EQ(::symlink("datos/centro.DAT", folder.File("centro.DAT").c_str()), 0);
  ASSERT_EQ(::symlink(folder.File("centro.DAT").c_str(), folder.File("cadena.DAT").c_str()), 0);
  ASSERT_EQ(::symlink("nuevo.DAT", folder.File("datos/pendiente.DAT").c_str()), 0);
  ASSERT_EQ(::symlink("vuelta.DAT", folder.File("ida.DAT").c_str()), 0);
  ASSERT_EQ(::symlink("ida.DAT", folder.File("vuelta.DAT").c_str()), 0);

  ASSERT_TRUE(WriteFileAtomically(folder.File("centro.DAT"), "first"));
  EXPECT_EQ(folder.Read("datos/centro.DAT"), "first");
  ASSERT_TRUE(WriteFileAtomically(folder.File("cadena.DAT"), "second"));
  EXPECT_EQ(folder.Read("datos/centro.DAT"), "second");
  ASSERT_TRUE(WriteFileAtomically(folder.File("datos/pendiente.DAT"), "third"));
  EXPECT_EQ(folder.Read("datos/nuevo.DAT"), "third");
  EXPECT_FALSE(WriteFileAtomically(folder.File("ida.DAT"), "x")) << "a loop of links leads to no file";

  for (const char* link : {"centro.DAT", "cadena.DAT", "datos/pendiente.DAT", "ida.DAT", "vuelta.DAT"}) {
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File(link))) << link;
  }
  EXPECT_EQ(Names(folder.File("datos")), (std::set<std::string>{"centro.DAT", "nuevo.DAT", "pendiente.DAT"}));
}

// A save replaces a regular file only, whatever leads to it: a device, a
// pipe or a folder (or a link to one) refuses it with its own reason, stays
// what it was, and no temporary file is left beside it.
TEST(FileSystem, ASaveReplacesOnlyARegularFile) {
  TempFolder folder;
  folder.Write("centro.DAT", "old");
  ASSERT_EQ(::symlink("centro.DAT", folder.File("enlace.DAT").c_str()), 0);
  ASSERT_EQ(::mkfifo(folder.File("tuberia").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("tuberia", folder.File("a-tuberia.DAT").c_str()), 0);
  ASSERT_TRUE(EnsureFolder(folder.File("carpeta")));
  folder.Write("carpeta/dentro", "kept");
  // A null device of our own, where the system lets us make one.
  const bool device = ::mknod(folder.File("nulo").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const auto kind = [&](const char* name) {
    struct stat status;
    return ::lstat(folder.File(name).c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
  };
  struct Case {
    const char* target;
    const char* stands;  // what the save writes or leaves, after links
    mode_t kind;
    bool saved;
  } cases[] = {
      {"centro.DAT", "centro.DAT", S_IFREG, true}, {"enlace.DAT", "centro.DAT", S_IFREG, true},
      {"tuberia", "tuberia", S_IFIFO, false},      {"a-tuberia.DAT", "tuberia", S_IFIFO, false},
      {"carpeta", "carpeta", S_IFDIR, false},      {"nulo", "nulo", S_IFCHR, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    if (c.kind == S_IFCHR && !device) continue;
    errno = 0;
    EXPECT_EQ(WriteFileAtomically(folder.File(c.target), "new"), c.saved);
    if (!c.saved) {
      EXPECT_EQ(errno, NotRegularFileError);
      EXPECT_EQ(FileErrorText(errno), "no es un archivo normal");
    }
    EXPECT_EQ(kind(c.stands), c.kind);
    if (c.saved) {
      EXPECT_EQ(folder.Read(c.stands), "new");
    }
  }
  EXPECT_EQ(folder.Read("carpeta/dentro"), "kept");
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
  EXPECT_TRUE(SameFile(folder.File("enlace.DAT"), folder.File("centro.DAT")));
  EXPECT_FALSE(SameFile(folder.File("centro.DAT"), folder.File("none")));
}

// The temporary name of a save stays within the system's limit of a name
// however long the file's own, and the stale ones of such a file go too.
TEST(FileSystem, FilesWithTheLongestNamesSave) {
  TempFolder folder;
  for (const std::size_t length : {240u, 241u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".DAT";
    ASSERT_TRUE(WriteFileAtomically(folder.File(name), "first")) << FileErrorText(errno);
    ASSERT_TRUE(WriteFileAtomically(folder.File(name), "second")) << FileErrorText(errno);
    EXPECT_EQ(folder.Read(name), "second");
  }
  // Cut at a character: a two-byte letter across the cut is left out whole.
  const std::size_t kept = 255 - 1 - kTemporaryMark.size() - 10 - std::string(".marca").size();
  std::string name = std::string(kept - 1, 'a');
  while (name.size() + 2 <= 251) name += "\xC3\xB1";
  name += std::string(251 - name.size(), 'x') + ".DAT";
  ASSERT_EQ(name.size(), 255u);
  const std::set<std::string> before = Names(folder.Path());
  LeaveKilledSave(folder.File(name));
  std::set<std::string> left = Names(folder.Path());
  for (const std::string& had : before) left.erase(had);
  ASSERT_EQ(left.size(), 2u) << "the temporary file and its mark";
  for (const std::string& file : left) {
    EXPECT_TRUE(file.starts_with("." + std::string(kept - 1, 'a') + std::string(kTemporaryMark))) << file;
  }
  ASSERT_TRUE(WriteFileAtomically(folder.File(name), "third")) << FileErrorText(errno);
  EXPECT_EQ(folder.Read(name), "third");
  for (const std::string& file : left) EXPECT_FALSE(std::filesystem::exists(folder.File(file))) << file;
}

// What saves of a file cut short left behind goes with the next save of
// that file, and only that: not another file's, not a live copy's save of
// the same file under way, not a user's file of such a name.
TEST(FileSystem, TemporaryFilesOfAnInterruptedSaveGoWithTheNextSave) {
  TempFolder folder;
  const std::string path = folder.Write("a.DAT", "old");
  const std::string mark(kTemporaryMark);
  for (const std::string& name : {".a.DAT" + mark + "12345", ".a.DAT" + mark + "7", ".a.DAT" + mark + "nota",
                                  ".b.DAT" + mark + "5", ".a.DAT" + mark, std::string(".a.DAT.tmp5")}) {
    folder.Write(name, "the user's");
  }
  Forge(folder.File(".a.DAT" + mark + "7"), OwnProcessText(), "a.DAT");
  LeaveKilledSave(folder.File("b.DAT"));
  const std::set<std::string> kept = Names(folder.Path());
  LeaveKilledSave(path);
  ASSERT_EQ(Names(folder.Path()).size(), kept.size() + 2) << "the temporary file and its mark";
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(Names(folder.Path()), kept);
}

// At a start the program clears its folder's tree of what its saves cut
// short left there, down to the templates' folders, the exchange folder
// wherever it is, and the cloud's folder of its downloads cut short (and
// the folder of its own there of a copy whose name has capitals); a
// user's file or folder of any name stays, byte for byte: one named as a
// temporary file or a staging folder, one marked by a live process or
// another machine's, one whose mark names another file, one in a linked
// folder or past the bound.
TEST(FileSystem, OnlyTheProgramsOwnLeftoversGoFromTheFolderTree) {
  TempFolder folder;
  TempFolder elsewhere;
  TempFolder exchange;
  const std::string mark(kTemporaryMark);
  const std::string waiting(kDownloadSuffix);
  const std::string deep = "a/b/c/d/e/f/g/h";
  for (const std::string& name : {std::string("KTEMP"), std::string("Plantillas/general"), std::string("nube/sub"), std::string("nube/Centro"),
                                  std::string("Mis horarios/2026"), std::string("Export"), ".carpeta" + mark + "5",
                                  "x" + waiting, deep, ".Export" + mark + "8/sub", ".carpeta" + mark + "5/sub",
                                  "misdocs/.tesis" + mark + "1", "Plantillas/general/.general" + mark + "2",
                                  "Export/.Export" + mark + "4", "Export/.Export" + mark + "6"}) {
    ASSERT_TRUE(EnsureFolder(folder.File(name)));
  }
  std::filesystem::create_directory_symlink(elsewhere.Path(), folder.File("enlace"));
  folder.Write("Zedavozi.ini", "[Intercambio]\nCarpeta=" + exchange.Path() + "\n");
  const std::vector<std::string> users = {
           // Named as the program names its temporary files and staging folders.
           ".a.DAT" + mark + "12345", ".Zedavozi.ini" + mark + "4294967295", "KTEMP/.proft.dbf" + mark + "7",
           "Mis horarios/.curso 2026.DAT" + mark + "3", "nube/.centro.zip" + waiting + mark + "9",
           ".Export" + mark + "8/Soluc.dbf", ".carpeta" + mark + "5/sub/mio.txt", "misdocs/.tesis" + mark + "1/cap1.txt",
           "Plantillas/general/.general" + mark + "2/mia.dbf", "Export/.Export" + mark + "4/leeme.txt",
           "Export/.Export" + mark + "4/zedavozi-completo", "Export/leeme.txt", "Export/.Export" + mark + "6/leeme2.txt",
           // Named as other programs name their temporary files.
           "Mis horarios/curso 2026.download", "fotos.download", "nube/centro.download", "KTEMP/a.download",
           "Mis horarios/2026/notas.tmp1", ".notas.tmp1", ".a.DAT.tmp12345", "nube/.centro.dat.tmp5",
           // Only the program's ending, but not where its downloads wait.
           "y" + waiting, "Mis horarios/z" + waiting, "KTEMP/proft.dbf" + waiting, "nube/sub/centro" + waiting,
           "nube/Centro/Otro" + waiting, "nube/Centro/Centro.dat" + waiting,
           // Not quite the program's temporary name.
           "a.DAT", ".a.DAT" + mark, ".a.DAT" + mark + "x1", "a.DAT" + mark + "5", "." + mark + "5",
           ".a" + mark + "12345678901", waiting, "KTEMP/proft.dbf", "Plantillas/general/NomAsgpl.dbf", "nube/centro.dat",
           // Marked by a live process, by another machine's, and naming another file.
           ".b.DAT" + mark + "1", ".c.DAT" + mark + "2", ".d.DAT" + mark + "3"};
  for (const std::string& name : users) folder.Write(name, "the user's " + name);
  Forge(folder.File(".b.DAT" + mark + "1"), OwnProcessText(), "b.DAT");
  Forge(folder.File(".c.DAT" + mark + "2"), ProcessOf("1", "otra-maquina"), "c.DAT");
  Forge(folder.File(".d.DAT" + mark + "3"), ProcessOf("1", ""), "otro.DAT");
  // A staging folder's record that names another folder, as a copy's would.
  folder.Write("Export/.Export" + mark + "6/zedavozi-contenido",
               "zedavozi-contenido 1\ncarpeta " + elsewhere.Path() + "\nproceso " + ProcessOf("1", "") +
                   "\nestado completo\narchivo leeme2.txt\n");
  exchange.Write(".KTEMP" + mark + "3/SOLUC.DBF", "the user's");
  exchange.Write(".proft.dbf" + mark + "1", "the user's");
  // Past the bound, and in a linked folder.
  LeaveKilledSave(folder.File(deep + "/i"));
  LeaveKilledSave(elsewhere.File("c.DAT"));
  const auto kept = TreeBytes(folder.Path());
  const auto keptOutside = TreeBytes(exchange.Path());
  const auto keptElsewhere = TreeBytes(elsewhere.Path());
  ASSERT_EQ(keptElsewhere.size(), 2u);  // the killed save's file and its mark

  for (const char* name : {"a.DAT", "Zedavozi.ini", "KTEMP/proft.dbf", "Plantillas/general/NomAsgpl.dbf",
                           "Mis horarios/curso 2026.DAT", "a/b/c/d/e/f/g/k", "Export/Soluc.dbf"}) {
    LeaveKilledSave(folder.File(name));
  }
  LeaveKilledSave(exchange.File("proft.dbf"));
  for (const std::string& name : {"nube/centro" + waiting, "nube/centro.cfg" + waiting, "nube/Centro/Centro" + waiting,
                                  "nube/Centro/Centro.zip" + waiting}) {
    folder.Write(name, "x");
  }
  ASSERT_EQ(TreeBytes(folder.Path()).size(), kept.size() + 2 * 7 + 4);  // each save's file and its mark
  ASSERT_EQ(TreeBytes(exchange.Path()).size(), keptOutside.size() + 2);

  RemoveLeftoverTemporaries(folder.Path());
  EXPECT_EQ(TreeBytes(folder.Path()), kept);
  EXPECT_EQ(TreeBytes(exchange.Path()), keptOutside);
  EXPECT_EQ(TreeBytes(elsewhere.Path()), keptElsewhere);
}

// A file saved in place bears no mark of a temporary file.
TEST(FileSystem, ASavedFileKeepsNoMark) {
  TempFolder folder;
  ASSERT_TRUE(WriteFileAtomically(folder.File("a.DAT"), "new"));
  ASSERT_TRUE(WriteFileAtomically(folder.File("a.DAT"), "newer"));
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"a.DAT"}));
}

// New files replace their namesakes together, or none does: a commit cut
// short after the staged files were whole is finished by the next staging
// in the folder; one never committed leaves the old files.
TEST(FileSystem, StagedFilesReplaceTheirNamesakesTogether) {
  TempFolder folder;
  const auto stage = [&](StagedFiles& staged, const char* version) {
    ASSERT_TRUE(staged.Ready());
    for (const char* name : {"a.dbf", "b.dbf"}) {
      const std::string path = staged.File(name);
      ASSERT_FALSE(path.empty()) << FileErrorText(errno);
      ASSERT_TRUE(WriteFileAtomically(path, std::string(version) + name));
    }
  };
  const auto contents = [&] { return folder.Read("a.dbf") + "|" + folder.Read("B.DBF"); };
  folder.Write("a.dbf", "old a.dbf");
  folder.Write("B.DBF", "old b.dbf");
  folder.Write("mio.txt", "mine");
  {
    StagedFiles abandoned(folder.Path());
    stage(abandoned, "lost ");
  }
  EXPECT_EQ(contents(), "old a.dbf|old b.dbf");
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"a.dbf", "B.DBF", "mio.txt"}));

  {
    StagedFiles cut(folder.Path());
    stage(cut, "new ");
    // The second move fails as a kill would stop it.
    int renames = 0;
    int moves = 0;
    ScopedFileFaults faults([&](FileStep step, std::size_t&) {
      // The record's renames mark the folder; the moves come after them.
      if (step == FileStep::Rename && ++renames > 1) ++moves;
      return step == FileStep::Rename && moves == 2 ? EIO : 0;
    });
    EXPECT_FALSE(cut.Commit());
  }
  FinishStagedFiles(folder.Path());
  EXPECT_EQ(contents(), "new a.dbf|new b.dbf");
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"a.dbf", "B.DBF", "mio.txt"}));

  // A folder in a staged file's place refuses the commit before anything moves.
  std::filesystem::remove(folder.File("B.DBF"));
  ASSERT_TRUE(EnsureFolder(folder.File("B.DBF")));
  StagedFiles refused(folder.Path());
  stage(refused, "newer ");
  EXPECT_FALSE(refused.Commit());
  EXPECT_EQ(errno, NotRegularFileError);
  EXPECT_EQ(folder.Read("a.dbf"), "new a.dbf");
}

// Two copies of the program export into one folder at once: neither takes
// the other's staging folder for a leftover, and each commits whole.
TEST(FileSystem, AStagingFolderOfALiveCopyIsLeftToIt) {
  TempFolder folder;
  folder.Write("a.dbf", "old");
  StagedFiles mine(folder.Path());
  ASSERT_TRUE(WriteFileAtomically(mine.File("a.dbf"), "mine"));
  ASSERT_FALSE(RunKilled(
      [&] {
        StagedFiles other(folder.Path());
        if (!WriteFileAtomically(other.File("a.dbf"), "the other's") || !other.Commit()) ::_exit(1);
      },
      [](FileStep) { return false; }));
  EXPECT_EQ(folder.Read("a.dbf"), "the other's");
  EXPECT_TRUE(mine.Commit()) << FileErrorText(errno);
  EXPECT_EQ(folder.Read("a.dbf"), "mine");
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"a.dbf"}));
}

// Two folders committed as one, killed before each step of the staging and
// the commit, then finished by a staging in the second folder alone: both
// hold their old files or both their new ones.
TEST(FileSystem, FoldersCommittedTogetherFinishTogether) {
  TempFolder first;
  TempFolder second;
  const auto work = [&] {
    StagedFiles one(first.Path());
    StagedFiles two(second.Path());
    for (StagedFiles* staged : {&one, &two}) {
      for (const char* name : {"a.dbf", "b.dbf"}) {
        if (!WriteFileAtomically(staged->File(name), std::string("new ") + name)) ::_exit(1);
      }
    }
    if (!CommitTogether({&one, &two})) ::_exit(1);
  };
  const auto contents = [&] {
    return first.Read("a.dbf") + "|" + first.Read("b.dbf") + "|" + second.Read("a.dbf") + "|" + second.Read("b.dbf");
  };
  const std::string old = "old a.dbf|old b.dbf|old a.dbf|old b.dbf";
  const std::string whole = "new a.dbf|new b.dbf|new a.dbf|new b.dbf";
  int steps = 0;
  {
    ScopedFileFaults count([&](FileStep, std::size_t&) { return ++steps, 0; });
    for (TempFolder* folder : {&first, &second}) {
      folder->Write("a.dbf", "old a.dbf");
      folder->Write("b.dbf", "old b.dbf");
    }
    work();
  }
  int sawOld = 0, sawNew = 0;
  for (int step = 1; step <= steps; ++step) {
    SCOPED_TRACE(step);
    for (TempFolder* folder : {&first, &second}) {
      folder->Write("a.dbf", "old a.dbf");
      folder->Write("b.dbf", "old b.dbf");
    }
    int done = 0;
    ASSERT_TRUE(RunKilled(work, [&](FileStep) { return ++done == step; }));
    { StagedFiles next(second.Path()); }
    FinishStagedFiles(first.Path());
    EXPECT_TRUE(contents() == old || contents() == whole) << contents();
    EXPECT_EQ(Names(first.Path()), (std::set<std::string>{"a.dbf", "b.dbf"}));
    EXPECT_EQ(Names(second.Path()), (std::set<std::string>{"a.dbf", "b.dbf"}));
    sawOld += contents() == old;
    sawNew += contents() == whole;
  }
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
}

// The usual reasons a file operation fails are said in Spanish, within the
// Spanish message that names them.
TEST(FileSystem, TheUsualSystemErrorsAreSaidInSpanish) {
  struct Case {
    int error;
    const char* text;
  } cases[] = {
      {ENOSPC, "no queda espacio en el disco"},        {ENAMETOOLONG, "el nombre del archivo es demasiado largo"},
      {EACCES, "no tiene permiso para usar el archivo"}, {EPERM, "no tiene permiso para usar el archivo"},
      {EROFS, "el disco es de solo lectura"},           {ENOENT, "el archivo o la carpeta no existe"},
      {ENOTDIR, "una parte de la ruta no es una carpeta"}, {EISDIR, "es una carpeta"},
      {ELOOP, "la ruta tiene demasiados enlaces simbólicos"}, {EEXIST, "el archivo ya existe"},
      {ENOTEMPTY, "la carpeta no está vacía"},          {EBUSY, "el archivo o la carpeta está en uso"},
      {ETXTBSY, "el archivo o la carpeta está en uso"}, {EFBIG, "el archivo es demasiado grande"},
      {EDQUOT, "se ha agotado la cuota de disco"},      {EMFILE, "hay demasiados archivos abiertos"},
      {ENFILE, "hay demasiados archivos abiertos"},     {EIO, "error de lectura o escritura en el disco"},
      {EXDEV, "no se puede mover el archivo a otro disco"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileErrorText(c.error), c.text) << c.error;
  // Real failures: a name past the system's limit, and a file where the
  // path wants a folder.
  TempFolder folder;
  ASSERT_FALSE(WriteFileAtomically(folder.File(std::string(300, 'n') + ".DAT"), "x"));
  EXPECT_EQ(FileErrorText(errno), "el nombre del archivo es demasiado largo");
  ASSERT_TRUE(WriteFileAtomically(folder.File("small-school.DAT"), "x"));
  ASSERT_FALSE(WriteFileAtomically(folder.File("small-school.DAT/x.DAT"), "x"));
  EXPECT_EQ(FileErrorText(errno), "una parte de la ruta no es una carpeta");
}

// A reader takes a file in parts, judging its size and its first bytes
// before it reads on.
TEST(FileSystem, FilesAreReadInParts) {
  TempFolder folder;
  FileReader file(folder.Write("a.txt", "0123456789"));
  ASSERT_TRUE(file.Opened());
  EXPECT_EQ(file.Size(), 10u);
  std::string bytes;
  ASSERT_TRUE(file.Read(4, bytes));
  EXPECT_EQ(bytes, "0123");
  ASSERT_TRUE(file.Read(100, bytes));
  EXPECT_EQ(bytes, "0123456789");
  ASSERT_TRUE(file.Read(100, bytes));
  EXPECT_EQ(bytes, "0123456789");
  ASSERT_TRUE(ReadFileStart(folder.File("a.txt"), 3, bytes));
  EXPECT_EQ(bytes, "012");

  // A file that is missing reads as empty only where the caller says so;
  // one that is there and cannot be read never does.
  bytes = "kept";
  ASSERT_TRUE(ReadFileIfPresent(folder.File("none"), bytes));
  EXPECT_EQ(bytes, "");
  bytes = "kept";
  ScopedFileFaults unreadable([](FileStep step, std::size_t&) { return step == FileStep::OpenForReading ? EACCES : 0; });
  EXPECT_FALSE(ReadFileIfPresent(folder.File("a.txt"), bytes));
  EXPECT_FALSE(ReadWholeFile(folder.File("a.txt"), bytes));
  EXPECT_EQ(bytes, "kept");
}

TEST(FileSystem, OnlyRegularFilesAreRead) {
  TempFolder folder;
  std::string bytes = "kept";
  EXPECT_FALSE(ReadWholeFile(folder.Path(), bytes));
  // A pipe without a writer would block the reader for ever.
  ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(ReadWholeFile(folder.File("pipe"), bytes));
  EXPECT_FALSE(ReadWholeFile(folder.File("none"), bytes));
  EXPECT_EQ(bytes, "kept");
  ASSERT_TRUE(ReadWholeFile(folder.Write("empty", ""), bytes));
  EXPECT_EQ(bytes, "");
}

TEST(FileSystem, ExchangeFolderFollowsTheIniFile) {
  TempFolder folder;
  SetStartFolder(folder.Path());
  EXPECT_EQ(ExchangeFolder(), folder.File("KTEMP"));
  EXPECT_TRUE(FolderExists(folder.File("KTEMP")));
  ASSERT_TRUE(IniFile(IniFilePath()).WriteString("Intercambio", "Carpeta", folder.File("Intercambio")));
  EXPECT_EQ(ExchangeFolder(), folder.File("Intercambio"));
  EXPECT_TRUE(FolderExists(folder.File("Intercambio")));
  SetStartFolder("");
}

namespace {

// The folder the staff share: root's, group "prof", 775, not setgid.
void MakeStaffFolder(const std::string& shared) {
  ASSERT_EQ(::mkdir(shared.c_str(), 0775), 0);
  ASSERT_EQ(::chown(shared.c_str(), 0, kProfGroup), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0775), 0);
}

}  // namespace

// A folder the staff share (group "prof", 775, not setgid) holds files of
// both teachers; one saves them all. Each stays as it was: its owner, its
// group, its access (written in place where a new file could not be given
// them), and a file with a second name shows the save under both. A new
// settings file beside a data set is shared as its data set is. Root's save
// leaves a teacher's file the teacher's too.
TEST(FileSystem, ASaveOnASharedFolderLeavesEachFileAsTheStaffHadIt) {
  TempFolder folder;
  if (const std::string why = ShareWithOtherUsers(folder.Path()); !why.empty()) GTEST_SKIP() << why;
  const std::string shared = folder.File("S");
  ASSERT_NO_FATAL_FAILURE(MakeStaffFolder(shared));
  struct Case {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
  } cases[] = {
      {"horario.DAT", kTeacherB.Uid, kProfGroup, 0664},     // the other teacher's
      {"propio.DAT", kTeacherA.Uid, kProfGroup, 0660},      // the saver's, in the staff's group
      {"privado.DAT", kTeacherA.Uid, kTeacherA.Gid, 0600},  // the saver's alone
      {"dos.DAT", kTeacherA.Uid, kProfGroup, 0664},         // with a second name
  };
  std::map<std::string, ino_t> inodes;
  for (const Case& c : cases) {
    const std::string path = folder.Write("S/" + std::string(c.name), "old");
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
  }
  ASSERT_EQ(::link(folder.File("S/dos.DAT").c_str(), folder.File("S/otro nombre.DAT").c_str()), 0);

  ASSERT_TRUE(RunAs(kTeacherA, [&] {
    bool saved = true;
    for (const Case& c : cases) saved = WriteFileAtomically(folder.File("S/" + std::string(c.name)), c.name) && saved;
    return saved && WriteFileAtomically(folder.File("S/horario.CFG"), "settings", FileAccess::AsBefore,
                                        folder.File("S/horario.DAT")) &&
           WriteFileAtomically(folder.File("S/nuevo.DAT"), "new");
  }));
  const auto expect = [&](const std::string& name, uid_t owner, gid_t group, mode_t mode, const std::string& bytes) {
    SCOPED_TRACE(name);
    struct stat status;
    ASSERT_EQ(::lstat(folder.File("S/" + name).c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(status.st_gid, group);
    EXPECT_EQ(status.st_mode & 07777, mode);
    EXPECT_EQ(folder.Read("S/" + name), bytes);
  };
  for (const Case& c : cases) expect(c.name, c.owner, c.group, c.mode, c.name);
  expect("otro nombre.DAT", kTeacherA.Uid, kProfGroup, 0664, "dos.DAT");
  EXPECT_TRUE(SameFile(folder.File("S/dos.DAT"), folder.File("S/otro nombre.DAT")));
  expect("horario.CFG", kTeacherA.Uid, kProfGroup, 0664, "settings");
  expect("nuevo.DAT", kTeacherA.Uid, kTeacherA.Gid, 0644, "new");
  EXPECT_EQ(Names(shared), (std::set<std::string>{"horario.DAT", "propio.DAT", "privado.DAT", "dos.DAT",
                                                  "otro nombre.DAT", "horario.CFG", "nuevo.DAT"}));

  // The other teacher saves next, and root.
  ASSERT_TRUE(RunAs(kTeacherB, [&] { return WriteFileAtomically(folder.File("S/horario.DAT"), "B's"); }));
  ASSERT_TRUE(WriteFileAtomically(folder.File("S/horario.DAT"), "root's"));
  expect("horario.DAT", kTeacherB.Uid, kProfGroup, 0664, "root's");
}

// The files an export puts in a shared folder together stand for their
// namesakes as the staff had them: owner, group and access, the owner kept
// where the one exporting may give it (root), the group where they belong
// to it.
TEST(FileSystem, StagedFilesLeaveEachNamesakeAsTheStaffHadIt) {
  TempFolder folder;
  if (const std::string why = ShareWithOtherUsers(folder.Path()); !why.empty()) GTEST_SKIP() << why;
  const std::string shared = folder.File("S");
  ASSERT_NO_FATAL_FAILURE(MakeStaffFolder(shared));
  for (const char* name : {"profes.dbf", "grupos.dbf"}) {
    const std::string path = folder.Write("S/" + std::string(name), "old");
    ASSERT_EQ(::chown(path.c_str(), kTeacherB.Uid, kProfGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
  }
  const auto exportAs = [&](const char* version) {
    StagedFiles staged(shared);
    if (!staged.Ready()) return false;
    for (const char* name : {"profes.dbf", "grupos.dbf"}) {
      const std::string path = staged.File(name);
      if (path.empty() || !WriteFileAtomically(path, version)) return false;
    }
    return staged.Commit();
  };
  const auto expect = [&](uid_t owner, const std::string& bytes) {
    for (const char* name : {"profes.dbf", "grupos.dbf"}) {
      SCOPED_TRACE(name);
      struct stat status;
      ASSERT_EQ(::lstat(folder.File("S/" + std::string(name)).c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, owner);
      EXPECT_EQ(status.st_gid, kProfGroup);
      EXPECT_EQ(status.st_mode & 07777, 0664u);
      EXPECT_EQ(folder.Read("S/" + std::string(name)), bytes);
    }
  };
  ASSERT_TRUE(exportAs("root's"));
  expect(kTeacherB.Uid, "root's");
  ASSERT_TRUE(RunAs(kTeacherA, [&] { return exportAs("A's"); }));
  expect(kTeacherA.Uid, "A's");
  // The other teacher still writes them.
  ASSERT_TRUE(RunAs(kTeacherB, [&] { return exportAs("B's"); }));
  expect(kTeacherB.Uid, "B's");
}

// Saved in place (here: a file with a second name), a save whose write
// stops inside the data (a short write, then a full disk or a kill), or
// that is killed before any step, leaves the old file or the new one, whole
// under both names, once it is read again; the next save clears what it
// left beside it.
TEST(FileSystem, ASaveInPlaceLeavesTheOldFileOrTheNewWhole) {
  TempFolder folder;
  const std::string old = "the data set as it was " + std::string(3000, 'o');
  const std::string fresh = "THE DATA SET SAVED ANEW, LONGER THAN IT WAS " + std::string(5000, 'N');
  const std::string path = folder.Write("a.DAT", old);
  ASSERT_EQ(::link(path.c_str(), folder.File("b.DAT").c_str()), 0);
  const auto names = std::set<std::string>{"a.DAT", "b.DAT"};
  int steps = 0, writes = 0;
  {
    ScopedFileFaults count([&](FileStep step, std::size_t&) { return ++steps, writes += step == FileStep::Write, 0; });
    ASSERT_TRUE(WriteFileAtomically(path, fresh));
  }
  EXPECT_EQ(folder.Read("b.DAT"), fresh);
  const auto readWhole = [&] {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << FileErrorText(errno);
    EXPECT_EQ(folder.Read("b.DAT"), bytes);
    return bytes;
  };
  int sawOld = 0, sawNew = 0;
  const auto nextSaveClears = [&](const std::string& bytes) {
    ASSERT_TRUE(WriteFileAtomically(path, bytes)) << FileErrorText(errno);
    EXPECT_EQ(Names(folder.Path()), names);
    sawOld += bytes == old;
    sawNew += bytes == fresh;
  };
  // Each write cut short halfway, then the disk full or the process killed.
  for (int write = 1; write <= writes; ++write) {
    for (const bool kill : {false, true}) {
      SCOPED_TRACE(std::to_string(write) + (kill ? " killed" : " disk full"));
      folder.Write("a.DAT", old);  // in place: both names
      int seen = 0;
      enum { Before, Cut, After } phase = Before;
      const int stop = kill ? kKillHere : ENOSPC;
      const FileFaultHook fault = [&](FileStep step, std::size_t& count) {
        if (phase == Cut) return phase = After, stop;
        if (phase == Before && step == FileStep::Write && ++seen == write) {
          if (count <= 1) return phase = After, stop;  // cutting the file to its size
          count /= 2;
          phase = Cut;
        }
        return 0;
      };
      if (kill) {
        ASSERT_TRUE(RunWithFaults([&] { (void)WriteFileAtomically(path, fresh); }, fault));
      } else {
        ScopedFileFaults full(fault);
        EXPECT_FALSE(WriteFileAtomically(path, fresh));
        EXPECT_EQ(errno, ENOSPC);
      }
      const std::string bytes = readWhole();
      EXPECT_TRUE(bytes == old || bytes == fresh) << bytes.substr(0, 60);
      if (!kill) {
        EXPECT_EQ(bytes, old) << "a failed save puts the old bytes back";
      }
      nextSaveClears(bytes);
    }
  }
  // Killed before each step.
  for (int step = 1; step <= steps; ++step) {
    SCOPED_TRACE(step);
    folder.Write("a.DAT", old);
    int done = 0;
    ASSERT_TRUE(RunKilled([&] { (void)WriteFileAtomically(path, fresh); }, [&](FileStep) { return ++done == step; }));
    const std::string bytes = readWhole();
    EXPECT_TRUE(bytes == old || bytes == fresh) << bytes.substr(0, 60);
    nextSaveClears(bytes);
  }
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
}

// A save replaced by its rename is done: a folder that cannot be flushed
// after it does not make it a failure the user is told of.
TEST(FileSystem, ASaveWhoseFolderCannotBeFlushedAfterItsRenameIsDone) {
  TempFolder folder;
  const std::string path = folder.Write("a.DAT", "old");
  ScopedFileFaults faults([](FileStep step, std::size_t&) { return step == FileStep::SyncFolder ? EIO : 0; });
  EXPECT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(folder.Read("a.DAT"), "new");
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"a.DAT"}));
}

// Whether the tests may act as other users is asked without changing the
// folder asked about.
TEST(FileSystem, CheckingForOtherUsersChangesNothing) {
  TempFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0700), 0);
  (void)WhyNoOtherUser(folder.Path());
  struct stat status;
  ASSERT_EQ(::stat(folder.Path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
}

namespace {

// The result of work done in a child process with mounts of its own, which
// the machine does not see: 0 done, 1 failed, kCannotMount when what it
// needs cannot be mounted here (no root, a container that forbids it).
constexpr int kCannotMount = 77;
int RunWithOwnMounts(const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return kCannotMount;
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      ::_exit(kCannotMount);
    }
    ::_exit(work());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
  return WEXITSTATUS(status);
}

}  // namespace

// On a file system without extended attributes (a FAT stick, many network
// shares; here one held in memory) a killed save's leftover is still known
// for the program's own and goes at the start.
TEST(FileSystem, AKilledSavesLeftoverGoesFromAFileSystemWithoutExtendedAttributes) {
  TempFolder folder;
  const int result = RunWithOwnMounts([&] {
    if (::mount("none", folder.Path().c_str(), "ramfs", 0, nullptr) != 0) return kCannotMount;
    const std::string path = folder.Write("a.DAT", "old");
    LeaveKilledSave(path);
    if (Names(folder.Path()).size() < 2) return 1;
    RemoveLeftoverTemporaries(folder.Path());
    return Names(folder.Path()) == std::set<std::string>{"a.DAT"} && folder.Read("a.DAT") == "old" ? 0 : 1;
  });
  if (result == kCannotMount) GTEST_SKIP() << "no file system can be mounted here";
  EXPECT_EQ(result, 0);
}

// Where the machine's boot cannot be read and /proc hides other users'
// processes, a process that is gone is still known gone, and one of another
// user that lives is never taken for gone.
TEST(FileSystem, AProcessIsKnownGoneOrLiveWithoutBootIdAndBehindHiddenProcesses) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) {
    const std::string text = OwnProcessText();
    ::_exit(::write(pipe[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1);
  }
  ::close(pipe[1]);
  char buffer[1024];
  const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
  ::close(pipe[0]);
  ASSERT_GT(n, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(ended, &status, 0), ended);
  const std::string gone(buffer, std::size_t(n));
  const std::string live = OwnProcessText();
  ASSERT_TRUE(ProcessGone(gone));
  ASSERT_FALSE(ProcessGone(live));

  const int result = RunWithOwnMounts([&] {
    if (::mount("proc", "/proc", "proc", 0, "hidepid=2") != 0 ||
        ::mount("none", "/proc/sys/kernel/random", "tmpfs", 0, nullptr) != 0) {
      return kCannotMount;
    }
    if (::setgroups(0, nullptr) != 0 || ::setgid(kTeacherA.Gid) != 0 || ::setuid(kTeacherA.Uid) != 0) {
      return kCannotMount;
    }
    return ProcessGone(gone) && !ProcessGone(live) && !ProcessGone(OwnProcessText()) ? 0 : 1;
  });
  if (result == kCannotMount) GTEST_SKIP() << "/proc cannot be mounted anew here";
  EXPECT_EQ(result, 0);
}
