// The few network calls the program makes: an FTP session that lists,
// stores, fetches and deletes files in folders of an account, and an HTTP
// POST without a body. Both wait for the answer (the program's cloud and
// attendance service are reached from the user-interface thread), bounded by
// a connect time-out, a stall time-out and a limit on the whole call, and
// call a waiting function meanwhile so that the windows keep painting and the
// user can stop the call.
//
// An account is a URL with its credentials. The scheme is part of the URL:
// "ftp://" and "http://" go in the clear; "ftps://" is FTP with TLS required
// on the control and data connections (explicit, AUTH TLS, as most servers
// offer it), "https://" is HTTP over TLS; the server's certificate is
// checked. The credentials travel as the protocol's login, never in the
// URL, and nothing here writes them anywhere.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct NetworkAccount {
  std::string Url;  // "ftp://host[:port][/folder]", "https://host[:port][/base]"
  std::string User;
  std::string Password;
};

enum class NetworkProtocol { Ftp, Http };

// True when the URL has a host and a scheme of the protocol ("ftp"/"ftps",
// "http"/"https").
bool ValidNetworkUrl(std::string_view url, NetworkProtocol protocol);

// What went wrong with a call, for the caller's message.
enum class NetworkFailure {
  None,
  UnknownHost,   // the host name does not resolve
  NoConnection,  // nothing answers at the address
  TimedOut,      // no connection, or no answer, within the time-out
  Login,         // the user or password was refused (FTP login, HTTP 401)
  Secure,        // TLS asked for but refused, or the certificate not trusted
  NotFound,      // the folder or file is not there
  Refused,       // the server refused the command or answered with an error
  UploadRefused,    // the server refused to take the file sent
  DownloadRefused,  // the server refused to send the file asked for
  NotRenamed,    // the server took an upload but refused it the file's name
  NotKept,       // the server took an upload but holds other than what was sent
  ConnectionLost,
  TooLarge,      // the answer is larger than the caller accepts
  OutOfMemory,   // the answer did not fit in memory
  TooSlow,       // the call did not end within its overall limit
  Cancelled,     // the waiting function asked to stop
  Other,
};

// What was wrong with a secure connection that could not be made.
enum class SecureProblem {
  NotOffered,         // the server offers no TLS
  DataNotOffered,     // the server encrypts the commands and the login, but not the data connection (PROT P refused)
  NotCompleted,       // the TLS handshake failed (the server speaks none there, or none the library does)
  SelfSigned,         // the certificate is signed by the server itself
  OutOfDate,          // the certificate has expired, or is not valid yet
  UnknownIssuer,      // the certificate's signer is no authority this machine trusts
  Untrusted,          // the certificate is refused for another reason (another host's name)
  LocalCertificates,  // this machine's trusted certificates could not be read
};

struct NetworkError {
  NetworkFailure Failure = NetworkFailure::None;
  int Status = 0;      // the HTTP status of a refused request, else 0
  // The library's own words, in English; for a refused command the
  // server's own reply to it, as it sent it.
  std::string Detail;
  // NotKept: the bytes sent, and those the server holds (none when it does
  // not say).
  std::uint64_t Sent = 0;
  std::optional<std::uint64_t> Held = {};
  // Secure: what was wrong, for the message (the library says it in English).
  SecureProblem Tls = SecureProblem::NotCompleted;
  // With the server's reply: the names of the files the refused call sent,
  // as it sent them, where the reply may quote them.
  std::vector<std::string> Names = {};
};

// How long a call waits for its connection (the server's greeting and the
// login included), and for the next byte of a transfer, before it gives up,
// and how long the whole call may take, its connection included: 15
// seconds, a minute and a minute unless a test shortens them. A server that
// keeps sending a trickle is stopped by the last, and so is one slow to
// answer a command: every step has one limit, with the user's cancel
// meanwhile. An upload, whose bytes are counted, counts its limit from the
// last of them the server took: a slow server still reading it is waited
// for, and its answer after the last byte too. The files the program sends
// and fetches take far less.
struct NetworkTimeouts {
  std::chrono::milliseconds Connect{15000};
  std::chrono::milliseconds Stall{60000};
  std::chrono::milliseconds Overall{60000};
};
void SetNetworkTimeouts(NetworkTimeouts timeouts);
const NetworkTimeouts& CurrentNetworkTimeouts();

// Called while a call waits, about ten times a second and whenever bytes
// move; false stops the call at once, which then fails as Cancelled.
using NetworkWaiting = std::function<bool()>;

// One line of a detailed listing (LIST) as a Unix-style server writes it:
// the permissions (a leading "d" for a folder), links, owner, group, size,
// three columns of date, then the name, which may hold blanks. The columns
// are found by the blanks between them, not at fixed positions: where they
// stand depends on the server and on the length of the owner's name.
struct ListingEntry {
  bool Folder = false;
  std::string Name;  // the rest of the line after the eighth column
  std::string Date;  // the sixth to eighth columns, one blank between them
  std::optional<std::uint64_t> Size = {};  // none when the column is not a number
};

// None for a line without all nine parts ("total 12", a short line).
std::optional<ListingEntry> ParseListingLine(std::string_view line);

// One connection to an FTP account, opened with the first call and closed
// with the object: what one action of the user does runs on it. Passive
// mode. Folders are paths below the account's folder ("" for it), names are
// plain file names; both are escaped into the URL. Each call is false after
// a failure, which Error() then describes.
class FtpSession {
 public:
  explicit FtpSession(NetworkAccount account, NetworkWaiting waiting = {});
  ~FtpSession();
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // The detailed listing (LIST) of the folder, as the server sends it.
  [[nodiscard]] bool List(std::string_view folder, std::string& listing);
  // Stores the bytes as the file, replacing one of that name only once they
  // have all arrived: after a failure the server's file is as it was. They
  // are written under a temporary name of this upload's own (the name, a
  // random token and ".part"), which takes the file's name only once the
  // server holds as many bytes under it as were sent (SIZE, or the listing
  // where SIZE is refused; a server may answer that it took them all and
  // keep part of them, NotKept): two uploads of one name at a time never
  // write into one file, and the server's file is always one of them whole.
  // An upload that ends without its rename deletes its temporary file, on a
  // fresh connection when the first one cannot; a file that stays is named
  // by Stranded().
  //
  // A rename that ends without its answer (cancelled, too slow, cut) may
  // have been made: the server is then asked, on a fresh connection, which
  // file it holds (Renamed()). True when it holds these bytes under the
  // name, which a cancel that came too late leaves in Error().
  //
  // A server that will not rename onto an existing file (it refuses the
  // rename) has its file moved aside under a temporary name of this
  // upload's (the name, a random token and ".old"), the upload renamed into
  // place, and only then the old file deleted; after a failure between, the
  // old file is put back (Replaced()).
  [[nodiscard]] bool Store(std::string_view folder, std::string_view name, std::string_view bytes);
  // Fetches the file, whatever size the server states for it (the caller
  // judges the bytes); a file of more than `limit` bytes fails as TooLarge.
  [[nodiscard]] bool Retrieve(std::string_view folder, std::string_view name, std::uint64_t limit,
                              std::string& bytes);
  // Deletes the file: DELE of its name once the connection is in the folder.
  [[nodiscard]] bool Delete(std::string_view folder, std::string_view name);
  // Renames the file `from` of the folder `to` (RNFR, RNTO).
  [[nodiscard]] bool Rename(std::string_view folder, std::string_view from, std::string_view to);

  const NetworkError& Error() const { return error_; }

  // What the last Store found out about a rename that ended without its
  // answer.
  enum class RenameCheck {
    NotNeeded,  // the rename was not asked for, or was answered
    Made,       // the server holds the upload under the file's name
    NotMade,    // the temporary file was still there
    Unknown,    // the server could not be asked
  };
  RenameCheck Renamed() const { return renamed_; }
  // The temporary file the last Store could not delete and that a listing
  // then showed in the folder; empty when none.
  const std::string& Stranded() const { return stranded_; }
  // The temporary file the last Store could not delete and then could not
  // list to find out whether it stays; empty when none.
  const std::string& MaybeStranded() const { return maybeStranded_; }

  // What became of the file a Store was to replace on a server that will
  // not rename onto it.
  enum class Replacement {
    NotNeeded,  // never moved aside, or replaced as asked
    PutBack,    // moved aside, then put back in its place after a failure
    LeftAside,  // moved aside and not put back: a listing shows it as Aside()
    // The move aside, or the move back, ended without its answer, and no
    // listing showed it under Aside() alone: the server may hold it under
    // either name, or move it aside still.
    Unknown,
  };
  Replacement Replaced() const { return replaced_; }
  const std::string& Aside() const { return aside_; }

  // The clean-ups after a failed upload: the check of what the server holds,
  // the delete of a file left over, the old file put back in its place.
  enum class CleanUp { Checking, Deleting, PuttingBack };
  // Called while a clean-up waits, with what it does; false stops the
  // clean-up, which then leaves what it could not do said (Stranded(),
  // MaybeStranded(), Renamed(), Replaced()). Without it a clean-up runs to
  // its end, calling the waiting function but never stopped by it.
  using CleanUpWaiting = std::function<bool(CleanUp)>;
  void SetCleanUpWaiting(CleanUpWaiting waiting) { cleanUpWaiting_ = std::move(waiting); }

  // The steps of a Store that may leave a file on the server, told before
  // each is sent, so that the caller may keep a record that outlives the
  // program should it end in the middle: the upload `partial` is to be
  // sent (what the caller answers is not heeded); then, on a server that
  // will not rename onto a file, under the temporary name `aside`: the old
  // file is to move aside
  // (false keeps it where it is, and the Store fails as if its rename had
  // been refused); the upload `partial` is to take the file's name, the old
  // one being aside; the old file, now an older copy, is to be deleted.
  // What each ended in is told afterwards by Replaced(), Aside() and
  // Stranded().
  enum class Leftover { Uploading, MovingAside, TakingName, Deleting };
  using LeftoverNotice = std::function<bool(Leftover step, const std::string& aside, const std::string& partial)>;
  void SetLeftoverNotice(LeftoverNotice notice) { leftoverNotice_ = std::move(notice); }

  // The place, from 1, that the next file a Store moves aside takes among
  // the files moved aside under its name (AsideOrder): the caller counts
  // from the moved files its listing shows, which all held the name
  // earlier. 0 (or more than kLastAsideOrder) names it without a place.
  void SetAsideOrder(std::uint32_t order) { asideOrder_ = order; }

 private:
  bool Prepare(const std::string& url);
  // `fresh`: on a connection of its own, not on one an earlier call left.
  bool List(std::string_view folder, std::string& listing, const NetworkWaiting& waiting,
            const NetworkTimeouts& timeouts, bool fresh);
  // Sends the commands (a file's name in each) once the connection is in
  // the folder; a refusal fails as `refused`. The server's last reply in
  // `reply`.
  bool Command(std::string_view folder, const std::vector<std::string>& commands, NetworkFailure refused,
               const NetworkWaiting& waiting, const NetworkTimeouts& timeouts, bool fresh,
               std::string* reply = nullptr);
  // The size of the file the server holds: SIZE, or its line in the
  // listing where SIZE is refused (0 when it is not listed); none when the
  // line does not say. False when neither could be asked.
  bool HeldSize(std::string_view folder, std::string_view name, std::optional<std::uint64_t>& size);
  // The waiting function of a clean-up: the windows go on painting, and the
  // clean-up waiting function, when set, names the step and may stop it.
  NetworkWaiting Painting(CleanUp step) const;
  // Deletes what a failed upload left; Error() keeps the failure.
  void RemovePartial(std::string_view folder, std::string_view partial);
  // After a rename that ended without its answer: whether the server holds
  // the upload of `size` bytes under the name (Renamed()).
  bool RenameMade(std::string_view folder, std::string_view partial, std::string_view name, std::uint64_t size);
  // A rename refused: the server's file moved aside, the upload renamed into
  // place, the old file deleted. False, with Error() the failure, when the
  // upload did not take the name.
  bool RenameOver(std::string_view folder, const std::string& partial, std::string_view name, std::uint64_t size);
  // The file moved aside back under its name (`answered`: the move aside
  // was answered, so it was made); Error() keeps the failure.
  void PutBack(std::string_view folder, const std::string& aside, std::string_view name, bool answered);
  // Deletes a file an upload leaves, tried twice (the first time on a fresh
  // connection when `fresh`); one that will not go is named only once a
  // listing shows it (Stranded()), or as not known (MaybeStranded()).
  // Error() keeps the failure.
  void RemoveLeftover(std::string_view folder, const std::string& file, bool fresh);
  std::string FolderUrl(std::string_view folder) const;

  NetworkAccount account_;
  NetworkWaiting waiting_;
  void* multi_;  // holds the connection from one call to the next
  void* curl_;
  NetworkError error_;
  RenameCheck renamed_ = RenameCheck::NotNeeded;
  std::string stranded_;
  std::string maybeStranded_;
  Replacement replaced_ = Replacement::NotNeeded;
  std::string aside_;
  CleanUpWaiting cleanUpWaiting_;
  LeftoverNotice leftoverNotice_;
  std::uint32_t asideOrder_ = 0;
};

// The name a file had before a Store moved it aside on a server that will
// not rename onto it, when `file` is such a moved file's name
// ("centro.zip.<token>.old"); none for every other name.
std::optional<std::string> NameBeforeAside(std::string_view file);
// The place among the files moved aside under one name that such a moved
// file's name states (its token "00000", five hexadecimal digits of the
// place, six random ones); none for a name that states none, as those of
// earlier versions of the program, whose token is random.
inline constexpr std::uint32_t kLastAsideOrder = 0xFFFFF;
std::optional<std::uint32_t> AsideOrder(std::string_view file);

// A POST of `pathAndQuery` (which the caller has escaped) to the account's
// URL with an empty body, the given agent and content type, and the
// account's user and password sent as Basic authentication. The reply's
// body, at most `limit` bytes, in `reply`. False after a failure, a status
// other than 2xx included, described in `error`.
[[nodiscard]] bool HttpPost(const NetworkAccount& account, std::string_view pathAndQuery, std::string_view agent,
                            std::string_view contentType, std::uint64_t limit, std::string& reply,
                            NetworkError& error, const NetworkWaiting& waiting = {});

}  // namespace platform
