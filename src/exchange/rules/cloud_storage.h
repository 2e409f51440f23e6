// Copies of the data set in the school's own cloud folder: the FTP folder
// named by IdCentro holds one archive N.zip per stored data set, with the
// data-set file N.dat and its settings file N.cfg. The cloud dialog lists
// the archives, saves the open data set under a name, opens a stored one
// in its place and deletes one; each action is one connection.
//
// Locally the files pass through StartFolder/nube: a data set opened from
// the cloud keeps its local copy there as its file (so that a plain save
// writes there, and a cloud save goes back to the archive it came from),
// and paths in that folder never enter the recent files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/message_lookup.h"
#include "exchange/rules/service_accounts.h"
#include "platform/zip_archive.h"

class DataSetCommands;

namespace exchange {

// A line of the folder's listing, read as the network layer reads it.
using platform::ListingEntry;
using platform::ParseListingLine;

// An archive the folder holds.
struct CloudArchive {
  int Position = 0;  // its line in the listing, from 1
  std::string Name;  // without ".zip", as the server sends it (UTF-8 or not)
  std::string Date;
};

// The archives of a listing in its order: the files (not folders) whose
// name ends in ".zip", in that case, and that are plain file names.
std::vector<CloudArchive> CloudArchives(std::string_view listing);

// The archives that saves moved aside, on a server that will not rename
// onto a file, and that did not go back: for each name whose file ("N.zip")
// is not listed, every file listed as "N.zip.<token>.old". Each one held
// the name until it moved, so the one that moved last holds the newest
// copy: the one whose name states the highest place (AsideOrder), or the
// only one. Where the names cannot tell (one states no place, or two the
// same), none is the newest. Only those this program had moved aside and
// not yet seen back go back (CloudStore).
struct AsideArchive {
  std::string Archive;              // "N.zip"
  std::string File;                 // the newest; empty when none can be told
  std::vector<std::string> Others;  // every other one, in the listing's order
};
std::vector<AsideArchive> AsideArchives(std::string_view listing);

// The place in which a save of the archive `archive` ("N.zip") moves the
// archive it replaces aside: after every file the listing shows moved aside
// under that name.
std::uint32_t NextAsideOrder(std::string_view listing, std::string_view archive);

// Where the local copy of the archive `file` (as the server lists it, no
// ".zip") is kept: StartFolder/nube/N.dat, N the name as the grid shows
// it. A name with capitals has a folder of its own, nube/N/N.dat: two
// archives whose names differ only in case never share a file, nor the
// settings and notes found beside it by its name in any case.
std::string CloudLocalCopy(std::string_view file);
// The archive whose local copy the file `dataFilePath` is (as the server
// lists it); empty for every other file.
std::string CloudOrigin(std::string_view dataFilePath);

// How many archives a folder may hold before a new one is refused, and
// what the refusal says: "El número máximo de archivos es 20."
inline constexpr int kCloudArchiveLimit = 20;
extern const MessageKey SMaxArchivosNube;

// The question before a delete: "¿Esta usted seguro?."
extern const MessageKey SEstaSeguro;

// A save under `name` goes ahead while the folder holds no more than 20
// archives (folders and other files are not counted), and always when it
// replaces one of them.
bool CloudSaveAllowed(const std::vector<CloudArchive>& archives, std::string_view name);

// The most characters a typed name may have (no more keep their place when
// its accents are stripped), and what a longer one is refused with: "El
// nombre tiene %d caracteres; como máximo puede tener %d."
inline constexpr std::size_t kCloudNameLimit = 99;
extern const MessageKey SNubeNombreLargo;

// The name a typed text is stored under (Windows-1252 both): accents
// stripped, lower case, blanks as "_", without folder and extension. Empty
// when nothing usable is left.
std::string CloudName(std::string_view typed);

// The archive a name names: the first whose name as the grid shows it
// (VisibleText) equals it, without regard to case or exactly, else the
// first whose name itself does. A name typed with the extension ".zip"
// names the archive without it.
const CloudArchive* FindCloudArchive(const std::vector<CloudArchive>& archives, std::string_view name,
                                     bool ignoreCase);

// The archive listed under exactly `name`, as the server sends it: the one a
// command acts on once it is known which the user means.
const CloudArchive* ListedCloudArchive(const std::vector<CloudArchive>& archives, std::string_view name);

// What an entry of the archive of `name` holds: the data set when its name
// is `name` + ".dat" in any letter case (the file systems the archives were
// first made for tell no case apart), its settings for `name` + ".cfg";
// none for every other entry, an entry in a folder included, which is
// never inflated. What an entry holds lands in StartFolder/nube under the
// name the program gives it.
enum class CloudEntry { DataSet, Settings };
std::optional<CloudEntry> CloudEntryKind(std::string_view entry, std::string_view name);

// The data set and the settings of a fetched archive of `name` (as the
// server lists it; one that is not UTF-8 read as Windows-1252): the first
// entry of each kind, the others left unread. Neither may hold more than
// such a file of this program measures (LargestWrittenDataSetSize(), and
// ProgramSettingsSize), which is judged by the sizes the archive states
// before anything is inflated. `goOn` as ReadLimitedZipArchive's.
struct CloudFiles {
  std::optional<platform::ZipEntry> DataSet;
  std::optional<platform::ZipEntry> Settings;
  // The entry whose size was judged last, and its kind: after TooLarge,
  // the one that states more than a file of its kind may hold.
  std::string Judged;
  CloudEntry JudgedKind = CloudEntry::DataSet;
};
platform::ZipRead ReadCloudArchive(std::string_view archive, std::string_view name, CloudFiles& files,
                                   const std::function<bool()>& goOn = {});

// The most bytes a download of an archive may bring: the largest data set
// and settings, and room for the archive's own records.
std::uint64_t CloudArchiveLimit();

// The cloud's outcome of a save.
enum class CloudSaveResult {
  Saved,
  TooMany,  // "El número máximo de archivos es 20." was shown
  Failed,   // after the message of what failed, or cancelled or declined by the user
  // Cancelled once the server had been asked to put the archive in place:
  // the message said whether it holds it (and then nube holds the files
  // saved, as after a save) or not (and then every file is as it was). The
  // folder is worth listing again.
  CancelledLate,
};

// The cloud folder as the dialog works on it: the archives of its last
// listing, and the three actions. Each action connects once, shows each of
// its network steps through `progress`, and says what failed in a message;
// a step the user cancels ends the action without one. Every listing puts
// back in its place an archive a save of this program moved aside and left
// so (AsideArchives), while it is the newest copy of its name the server
// holds and no later archive holds its name, and says so, or where it
// stays, naming the older copies; a file it cannot tell it moved aside
// itself is left alone, and an older copy (one a save could not delete, or
// one a newer copy moved aside by another computer follows) is never put
// back, and is named once. What a save killed after its upload started
// left under the upload's own name is deleted once no running save holds
// it, or named once where it stays. What
// the saves left is recorded in StartFolder/nube ("apartados.lst") before
// each step that may leave it, so that the listings after a restart, or
// after a save cut short by a kill, know it too; a file the server has
// changed since (another size under its name, or an upload that may have
// taken the archive's name meanwhile) is named, never moved.
class CloudStore {
 public:
  explicit CloudStore(CloudSettings settings);

  // Lists the folder. False after "No se puede conectar con la nube" and
  // the reason, or once the user cancelled; the archives are then none.
  bool List(NetworkProgress& progress);
  const std::vector<CloudArchive>& Archives() const { return archives_; }

  // Stores the open data set as the archive `file` (as the server will
  // list it: the UTF-8 of a CloudName, or the archive the data set came
  // from, byte for byte) of the text `typed` (Windows-1252), after listing
  // the folder afresh for the limit. An archive listed under that name in
  // any case (a server may tell no case apart) may hold another data set
  // when the text does not name it exactly as listed ("Horário 1A" makes
  // horario_1a), or when the data set came from another archive: it is
  // replaced only once the user has said so, naming it; "No" fails the
  // save. A name the server holds as a folder, or one whose archive the
  // server may still be moving aside after a cancel, is refused, saying
  // why. The data set's own file, its path and its unsaved-changes flags
  // stay as they were, unless its local copy (CloudLocalCopy) is its own
  // file. Its files replace those of nube only once the server holds the
  // archive whole: a save refused, failed or cancelled leaves every local
  // file, and the flags, as they were; a file of the upload the server
  // keeps against its delete is named.
  CloudSaveResult Save(std::string_view file, std::string_view typed, DataSetCommands& commands,
                       NetworkProgress& progress);

  // Fetches the archive listed under exactly `name` (as the server sends
  // it) in a fresh listing, and opens its data set in place of the open one
  // (the caller has asked to save that one). The download, the archive's
  // inflating and the data set's reading are one step, under its overall
  // limit and its cancel. Its files replace those of nube only once its
  // data set has been read whole: a download that fails or is refused
  // leaves the open data set and every local file as they were, and says
  // what was wrong with which file and that the local copy stays. Locally
  // the files are its local copy (CloudLocalCopy). True when it was opened.
  bool Open(std::string_view name, DataSetCommands& commands, NetworkProgress& progress);

  // Deletes the archive listed under exactly `name` (as the server sends
  // it; the caller has asked "¿Esta usted seguro?."), then lists the folder
  // again. The user's choice stands: an older copy of it this program left
  // on the server is removed with it, or named where it stays, and never
  // put back. True when it was deleted.
  bool Delete(std::string_view name, NetworkProgress& progress);

 private:
  void ShowNoConnection(const platform::NetworkError& error) const;
  // Lists the folder into the archives, after putting back what a save
  // of this program left aside. False when it could not be listed.
  bool ListArchives(platform::FtpSession& session, NetworkProgress& progress);
  // What a save's upload of the archive `Archive` may leave on the server:
  // the old archive's temporary name once it is to move aside, the upload's
  // own name, and the old archive's size as the save's listing showed it.
  struct LeftoverNote {
    std::string Archive;
    std::string Aside;
    std::string Upload;
    std::optional<std::uint64_t> Size;
  };
  // Notes a step of the upload before it is sent; false when the record
  // could not be written.
  bool NoteLeftover(platform::FtpSession::Leftover step, const LeftoverNote& note) const;
  // What the Store left on the server under the old archive's temporary
  // name, kept for the listings to come, or cleared when nothing is left.
  void NoteLeftAside(const platform::FtpSession& session, const LeftoverNote& note) const;
  // The server, the account and the folder, as the record of what was left
  // aside knows them.
  std::string Where() const;

  CloudSettings settings_;
  std::vector<CloudArchive> archives_;
  std::string listing_;  // the last listing as the server sent it
};

}  // namespace exchange
