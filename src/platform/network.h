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
#include <string>
#include <string_view>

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
  ConnectionLost,
  TooLarge,      // the answer is larger than the caller accepts
  OutOfMemory,   // the answer did not fit in memory
  TooSlow,       // the call did not end within its overall limit
  Cancelled,     // the waiting function asked to stop
  Other,
};

struct NetworkError {
  NetworkFailure Failure = NetworkFailure::None;
  int Status = 0;      // the HTTP status of a refused request, else 0
  // The library's own words, in English; for a refused command the
  // server's own reply to it, as it sent it.
  std::string Detail;
};

// How long a call waits for its connection, and for the next byte of an
// answer, before it gives up, and how long the whole call may take, its
// connection included: 15 seconds, 30 seconds and a minute unless a test
// shortens them. A server that keeps sending a trickle is stopped by the
// last; the files the program sends and fetches take far less.
struct NetworkTimeouts {
  std::chrono::milliseconds Connect{15000};
  std::chrono::milliseconds Stall{30000};
  std::chrono::milliseconds Overall{60000};
};
void SetNetworkTimeouts(NetworkTimeouts timeouts);
const NetworkTimeouts& CurrentNetworkTimeouts();

// Called while a call waits, about ten times a second and whenever bytes
// move; false stops the call at once, which then fails as Cancelled.
using NetworkWaiting = std::function<bool()>;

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
  // random token and ".part"), which the file's name replaces at once: two
  // uploads of one name at a time never write into one file, and the
  // server's file is always one of them whole. An upload that ends without
  // its rename tries to delete its temporary file.
  [[nodiscard]] bool Store(std::string_view folder, std::string_view name, std::string_view bytes);
  // Fetches the file, whatever size the server states for it (the caller
  // judges the bytes); a file of more than `limit` bytes fails as TooLarge.
  [[nodiscard]] bool Retrieve(std::string_view folder, std::string_view name, std::uint64_t limit,
                              std::string& bytes);
  // Deletes the file: DELE of its name once the connection is in the folder.
  [[nodiscard]] bool Delete(std::string_view folder, std::string_view name);

  const NetworkError& Error() const { return error_; }

 private:
  bool Prepare(const std::string& url);
  // `fresh`: on a connection of its own, not on one an earlier call left.
  bool Delete(std::string_view folder, std::string_view name, const NetworkWaiting& waiting,
              const NetworkTimeouts& timeouts, bool fresh);
  // Tries to delete what a failed upload left; Error() keeps the failure.
  void RemovePartial(std::string_view folder, std::string_view partial);
  std::string FolderUrl(std::string_view folder) const;

  NetworkAccount account_;
  NetworkWaiting waiting_;
  void* multi_;  // holds the connection from one call to the next
  void* curl_;
  NetworkError error_;
};

// A POST of `pathAndQuery` (which the caller has escaped) to the account's
// URL with an empty body, the given agent and content type, and the
// account's user and password sent as Basic authentication. The reply's
// body, at most `limit` bytes, in `reply`. False after a failure, a status
// other than 2xx included, described in `error`.
[[nodiscard]] bool HttpPost(const NetworkAccount& account, std::string_view pathAndQuery, std::string_view agent,
                            std::string_view contentType, std::uint64_t limit, std::string& reply,
                            NetworkError& error, const NetworkWaiting& waiting = {});

}  // namespace platform
