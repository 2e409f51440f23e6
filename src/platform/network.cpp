#include "platform/network.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace platform {
namespace {

NetworkTimeouts& Timeouts() {
  static NetworkTimeouts timeouts;
  return timeouts;
}

void StartLibrary() {
  static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)started;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

std::string WithoutTrailingSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

struct UrlHandle {
  UrlHandle() : url(curl_url()) {}
  ~UrlHandle() { curl_url_cleanup(url); }
  UrlHandle(const UrlHandle&) = delete;
  UrlHandle& operator=(const UrlHandle&) = delete;

  // A part of the URL, decoded; empty when it has none.
  std::string Part(CURLUPart part) const {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, CURLU_URLDECODE) != CURLUE_OK || !text) return {};
    std::string value(text);
    curl_free(text);
    return value;
  }
  CURLU* url;
};

// A URL piece escaped as one path segment.
std::string Escaped(CURL* curl, std::string_view segment) {
  char* escaped = curl_easy_escape(curl, segment.data(), static_cast<int>(segment.size()));
  if (!escaped) return {};
  std::string text(escaped);
  curl_free(escaped);
  return text;
}

// Each segment of a folder path escaped; "" for none.
std::string EscapedPath(CURL* curl, std::string_view path) {
  std::string escaped;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    if (!segment.empty()) escaped += Escaped(curl, segment) + "/";
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return escaped;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A decimal number that is the whole text; none for any other text.
std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool HoldsControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// What a call collects while it runs.
struct Transfer {
  std::string* Received = nullptr;
  std::uint64_t Limit = 0;
  bool OverLimit = false;
  std::string_view ToSend;
  const NetworkWaiting* Waiting = nullptr;
  bool Cancelled = false;  // the waiting function asked to stop
  bool OutOfMemory = false;  // the answer did not fit in memory
  // What a refusal of the call's own commands (before or after the
  // transfer) means, and the server's last reply line.
  NetworkFailure CommandRefused = NetworkFailure::Refused;
  std::string LastReply = {};
  // The names of the files the call's commands name, which a reply may quote.
  std::vector<std::string> Names = {};
  std::uint64_t ReplyBytes = 0;  // of every reply line so far
  // The server took AUTH: the control connection is encrypted from then on.
  bool ControlSecured = false;
  // When the call's limit ends: for an upload, counted again from each byte
  // the server takes (`Sent` so far).
  std::chrono::steady_clock::time_point Deadline = {};
  std::chrono::milliseconds Allowed = {};
  bool Upload = false;
  curl_off_t Sent = 0;
  bool OverTime = false;

  // Calls the waiting function; false once it has asked to stop.
  bool GoOn() {
    if (!Cancelled && Waiting && *Waiting && !(*Waiting)()) Cancelled = true;
    return !Cancelled;
  }
  // Counts the bytes an upload has sent; false once the limit has passed.
  bool InTime(curl_off_t sent) {
    const auto now = std::chrono::steady_clock::now();
    if (Upload && sent > Sent) {
      Sent = sent;
      Deadline = now + Allowed;
    }
    if (now >= Deadline) OverTime = true;
    return !OverTime;
  }
};

std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (!transfer->Received) return bytes;
  if (transfer->Received->size() + bytes > transfer->Limit) {
    transfer->OverLimit = true;
    return 0;  // ends the transfer with a write error
  }
  // An exception must not cross the library's frames: the call ends with a
  // write error instead.
  try {
    transfer->Received->append(data, bytes);
  } catch (const std::bad_alloc&) {
    transfer->OutOfMemory = true;
    return 0;
  }
  return bytes;
}

std::size_t Send(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = std::min(size * count, transfer->ToSend.size());
  std::copy_n(transfer->ToSend.data(), bytes, buffer);
  transfer->ToSend.remove_prefix(bytes);
  return bytes;
}

// The most bytes of reply lines one call takes: far more than any greeting
// or answer holds, and less than the library's own bound, past which it
// reports a server that never ends its reply (an endless greeting) as a
// broken connection.
constexpr std::uint64_t kReplyLinesLimit = 64 << 10;

// The library hands over every reply line of an FTP server (and every
// header of an HTTP answer): the last one is what a refusal quotes.
std::size_t ReplyLine(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  transfer->ReplyBytes += bytes;
  if (transfer->ReplyBytes > kReplyLinesLimit) {
    transfer->OverLimit = true;
    return 0;  // ends the call with a write error
  }
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (!line.empty()) transfer->LastReply.assign(line.substr(0, 500));
  // 234 (or 334 to the older "AUTH SSL"): the server has agreed to encrypt
  // the commands.
  if (line.starts_with("234 ") || line.starts_with("334 ")) transfer->ControlSecured = true;
  return bytes;
}

// The library waits on its own in a few places (the FTP server's answer
// after a transfer): it then calls this about every second.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
  auto* transfer = static_cast<Transfer*>(user);
  return transfer->GoOn() && transfer->InTime(sent) ? 0 : 1;
}

// The system's buffer of an upload's connection, kept small: the bytes then
// leave here about as fast as the server takes them, which tells a slow
// server still reading from one that has stopped.
constexpr int kUploadSocketBuffer = 16 * 1024;

int SmallSendBuffer(void*, curl_socket_t socket, curlsocktype) {
  const int size = kUploadSocketBuffer;
  (void)setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  return CURL_SOCKOPT_OK;
}

// The options every call sets: time-outs, the transfer's functions, no
// signals.
void SetCommonOptions(CURL* curl, Transfer& transfer, const NetworkTimeouts& timeouts, char* errorText) {
  const long stallSeconds = std::max<long>(1, static_cast<long>((timeouts.Stall.count() + 999) / 1000));
  const long overallSeconds = static_cast<long>((timeouts.Overall.count() + 999) / 1000);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  // The run loop keeps the overall limit; the library's own, a second
  // later, bounds the waits it makes on its own. An upload's limit moves
  // with its bytes: the run loop and the progress function keep it alone.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                   transfer.Upload ? 0L : static_cast<long>(timeouts.Overall.count()) + 1000L);
  curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, transfer.Upload ? &SmallSendBuffer : nullptr);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.Connect.count()));
  // A reply may be slow to come while the server still reads an upload
  // that left here long ago: only the overall limit ends that wait.
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, overallSeconds + 1);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Receive);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Send);
  curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &ReplyLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
}

NetworkFailure FailureOf(CURLcode code) {
  switch (code) {
    case CURLE_OK: return NetworkFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST: return NetworkFailure::UnknownHost;
    case CURLE_COULDNT_CONNECT: return NetworkFailure::NoConnection;
    case CURLE_OPERATION_TIMEDOUT: return NetworkFailure::TimedOut;
    case CURLE_LOGIN_DENIED: return NetworkFailure::Login;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM: return NetworkFailure::Secure;
    // A folder the server cannot change to is one it does not have.
    case CURLE_REMOTE_ACCESS_DENIED: return NetworkFailure::NotFound;
    // A file not sent may be missing or refused for another reason (a
    // quota): the server's reply says which.
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE: return NetworkFailure::DownloadRefused;
    case CURLE_UPLOAD_FAILED: return NetworkFailure::UploadRefused;
    case CURLE_QUOTE_ERROR: return NetworkFailure::Refused;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return NetworkFailure::ConnectionLost;
    default: return NetworkFailure::Other;
  }
}

// What was wrong with a secure connection, from the library's code and, for
// a certificate refused, the check's result. The result's codes are
// OpenSSL's (X509_V_ERR_*); another TLS library's tell nothing here.
// A refusal to encrypt after the server took AUTH is that of the data
// connection (PROT P), which comes after the login.
SecureProblem SecureProblemOf(CURL* curl, CURLcode code, const Transfer& transfer) {
  switch (code) {
    case CURLE_USE_SSL_FAILED:
      return transfer.ControlSecured ? SecureProblem::DataNotOffered : SecureProblem::NotOffered;
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM: return SecureProblem::LocalCertificates;
    case CURLE_PEER_FAILED_VERIFICATION: break;
    default: return SecureProblem::NotCompleted;
  }
  const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
  long result = 0;
  if (!version || !version->ssl_version || !std::string_view(version->ssl_version).starts_with("OpenSSL") ||
      curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &result) != CURLE_OK) {
    return SecureProblem::Untrusted;
  }
  switch (result) {
    case 18:  // X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT
    case 19:  // X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN
      return SecureProblem::SelfSigned;
    case 9:   // X509_V_ERR_CERT_NOT_YET_VALID
    case 10:  // X509_V_ERR_CERT_HAS_EXPIRED
      return SecureProblem::OutOfDate;
    case 2:   // X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT
    case 20:  // X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY
    case 21:  // X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE
      return SecureProblem::UnknownIssuer;
    default: return SecureProblem::Untrusted;
  }
}

// `overTime`: the call has run for its whole overall limit.
NetworkError ErrorOf(CURLcode code, const Transfer& transfer, bool overTime, const char* errorText) {
  NetworkError error;
  if (transfer.Cancelled) return {NetworkFailure::Cancelled, 0, "cancelled"};
  if (code == CURLE_OK) return error;
  if (overTime && (code == CURLE_OPERATION_TIMEDOUT || code == CURLE_FAILED_INIT ||
                   code == CURLE_ABORTED_BY_CALLBACK)) {
    return {NetworkFailure::TooSlow, 0, "the call took longer than its limit"};
  }
  error.Failure = transfer.OverLimit     ? NetworkFailure::TooLarge
                  : transfer.OutOfMemory ? NetworkFailure::OutOfMemory
                                         : FailureOf(code);
  error.Detail = errorText && *errorText ? errorText : curl_easy_strerror(code);
  if (code == CURLE_QUOTE_ERROR) error.Failure = transfer.CommandRefused;
  // The server's own words say why it refused; the library's name only the
  // command, in English.
  const bool refused = code == CURLE_QUOTE_ERROR || code == CURLE_UPLOAD_FAILED ||
                       code == CURLE_REMOTE_FILE_NOT_FOUND || code == CURLE_FTP_COULDNT_RETR_FILE;
  if (refused && !transfer.LastReply.empty()) {
    error.Detail = transfer.LastReply;
    error.Names = transfer.Names;
  }
  return error;
}

}  // namespace

void SetNetworkTimeouts(NetworkTimeouts timeouts) { Timeouts() = timeouts; }

std::optional<ListingEntry> ParseListingLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  std::vector<std::string_view> columns;
  std::size_t at = 0;
  // Eight columns, then the name: the rest of the line after the blanks
  // that end the eighth.
  while (columns.size() < 8) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    if (start == at) return std::nullopt;
    columns.push_back(line.substr(start, at - start));
  }
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (at == line.size()) return std::nullopt;
  ListingEntry entry;
  entry.Folder = line.front() == 'd';
  entry.Name = std::string(line.substr(at));
  entry.Date = std::string(columns[5]) + " " + std::string(columns[6]) + " " + std::string(columns[7]);
  entry.Size = Number(columns[4]);
  return entry;
}

const NetworkTimeouts& CurrentNetworkTimeouts() { return Timeouts(); }

bool ValidNetworkUrl(std::string_view url, NetworkProtocol protocol) {
  StartLibrary();
  UrlHandle handle;
  const std::string text(url);
  if (HoldsControlCharacter(text) || curl_url_set(handle.url, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return false;
  }
  std::string scheme = handle.Part(CURLUPART_SCHEME);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool schemeFits = protocol == NetworkProtocol::Ftp ? scheme == "ftp" || scheme == "ftps"
                                                           : scheme == "http" || scheme == "https";
  // Credentials belong in their own settings, never in the URL.
  return schemeFits && !handle.Part(CURLUPART_HOST).empty() && handle.Part(CURLUPART_USER).empty();
}

// --- FTP ------------------------------------------------------------------------

FtpSession::FtpSession(NetworkAccount account, NetworkWaiting waiting)
    : account_(std::move(account)), waiting_(std::move(waiting)) {
  StartLibrary();
  multi_ = curl_multi_init();
  curl_ = curl_easy_init();
}

FtpSession::~FtpSession() {
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::string FtpSession::FolderUrl(std::string_view folder) const {
  auto* curl = static_cast<CURL*>(curl_);
  std::string base = account_.Url;
  // TLS is asked for through the option below: the URL itself is plain FTP.
  if (StartsWithNoCase(base, "ftps://")) base = "ftp://" + base.substr(7);
  return WithoutTrailingSlashes(base) + "/" + EscapedPath(curl, folder);
}

bool FtpSession::Prepare(const std::string& url) {
  auto* curl = static_cast<CURL*>(curl_);
  if (!curl || !multi_) {
    error_ = {NetworkFailure::Other, 0, "no network library"};
    return false;
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_USE_SSL,
                   StartsWithNoCase(account_.Url, "ftps://") ? static_cast<long>(CURLUSESSL_ALL)
                                                             : static_cast<long>(CURLUSESSL_NONE));
  // Without a user the server is asked for its anonymous login.
  if (!account_.User.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, account_.User.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, account_.Password.c_str());
  }
  return true;
}

namespace {

// How long the run loop sleeps at most between two calls of the waiting
// function: short enough for a click on "Cancelar" to act at once.
constexpr std::chrono::milliseconds kWaitingInterval{100};

// What an upload's file is called on the server until it is whole, and
// what the file it replaces is called while it is moved aside: no name the
// program lists as one of its own files.
constexpr std::string_view kPartialSuffix = ".part";
constexpr std::string_view kAsideSuffix = ".old";

// A token of one upload, which no other upload of the same name (from this
// installation or another) is to share: 64 random bits in hexadecimal.
std::string UploadToken() {
  std::random_device random;
  char token[17];
  std::snprintf(token, sizeof token, "%08x%08x", static_cast<unsigned>(random()), static_cast<unsigned>(random()));
  return token;
}

// The token of a file moved aside that states its place among those of its
// name (AsideOrder); random where the place is not given.
constexpr std::string_view kOrderedAside = "00000";
std::string AsideToken(std::uint32_t order) {
  if (order == 0 || order > kLastAsideOrder) return UploadToken();
  std::random_device random;
  char token[17];
  std::snprintf(token, sizeof token, "%s%05x%06x", kOrderedAside.data(), static_cast<unsigned>(order),
                static_cast<unsigned>(random()) & 0xFFFFFFu);
  return token;
}

// How long each step of the clean-up of a failed upload may take at most.
constexpr std::chrono::milliseconds kCleanUpLimit{5000};

NetworkTimeouts BriefTimeouts() {
  NetworkTimeouts brief = Timeouts();
  brief.Connect = std::min(brief.Connect, kCleanUpLimit);
  brief.Stall = std::min(brief.Stall, kCleanUpLimit);
  brief.Overall = std::min(brief.Overall, kCleanUpLimit);
  return brief;
}

// The entry of a listing that names the file.
std::optional<ListingEntry> ListedEntry(std::string_view listing, std::string_view name) {
  while (!listing.empty()) {
    const std::size_t end = listing.find('\n');
    std::optional<ListingEntry> entry = ParseListingLine(listing.substr(0, end));
    if (entry && !entry->Folder && entry->Name == name) return entry;
    listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
  }
  return std::nullopt;
}

// Runs the transfer the options describe on `multi`, calling the waiting
// function between the library's steps, and records how it ended. The
// overall limit counts from here, the connection included.
bool Run(CURLM* multi, CURL* curl, Transfer& transfer, NetworkError& error,
         const NetworkTimeouts& timeouts = Timeouts()) {
  using Clock = std::chrono::steady_clock;
  char errorText[CURL_ERROR_SIZE] = {};
  transfer.Upload = !transfer.ToSend.empty();
  transfer.Allowed = timeouts.Overall;
  transfer.Deadline = Clock::now() + timeouts.Overall;
  SetCommonOptions(curl, transfer, timeouts, errorText);
  CURLcode code = CURLE_FAILED_INIT;
  bool overTime = false;
  if (curl_multi_add_handle(multi, curl) == CURLM_OK) {
    for (;;) {
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) break;
      if (running == 0) {
        int left = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
          if (message->msg == CURLMSG_DONE && message->easy_handle == curl) code = message->data.result;
        }
        break;
      }
      if (!transfer.GoOn()) break;
      curl_off_t sent = 0;
      curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent);
      if (!transfer.InTime(sent)) {
        overTime = true;
        break;
      }
      const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(transfer.Deadline - Clock::now()) +
                             std::chrono::milliseconds(1);
      curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min(remaining, kWaitingInterval).count()), nullptr);
    }
    // A transfer stopped half-way closes its connection here.
    curl_multi_remove_handle(multi, curl);
  }
  error = ErrorOf(code, transfer, overTime || transfer.OverTime || Clock::now() >= transfer.Deadline, errorText);
  // The handle outlives this call: it must not keep pointers into it.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
  curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 0L);
  if (error.Failure == NetworkFailure::Secure) error.Tls = SecureProblemOf(curl, code, transfer);
  return error.Failure == NetworkFailure::None;
}

// The options of one kind of FTP transfer, every one set so that the
// previous call on the handle leaves nothing behind.
void SetTransferKind(CURL* curl, bool upload, bool noBody, std::uint64_t uploadSize) {
  curl_easy_setopt(curl, CURLOPT_UPLOAD, upload ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_NOBODY, noBody ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, upload ? static_cast<curl_off_t>(uploadSize) : curl_off_t(-1));
  curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
  // A fetch takes what the server sends: a size it states wrongly (SIZE, the
  // reply to RETR) would cut a whole file short without a word.
  curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, upload || noBody ? 0L : 1L);
}

}  // namespace

bool FtpSession::List(std::string_view folder, std::string& listing) {
  return List(folder, listing, waiting_, Timeouts(), false);
}

bool FtpSession::List(std::string_view folder, std::string& listing, const NetworkWaiting& waiting,
                      const NetworkTimeouts& timeouts, bool fresh) {
  const std::string url = FolderUrl(folder);
  if (!Prepare(url)) return false;
  auto* curl = static_cast<CURL*>(curl_);
  std::string received;
  Transfer transfer{&received, UINT64_C(16) << 20, false, {}, &waiting};
  SetTransferKind(curl, false, false, 0);
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, fresh ? 1L : 0L);
  if (!Run(static_cast<CURLM*>(multi_), curl, transfer, error_, timeouts)) return false;
  listing = std::move(received);
  return true;
}

bool FtpSession::Store(std::string_view folder, std::string_view name, std::string_view bytes) {
  renamed_ = RenameCheck::NotNeeded;
  stranded_.clear();
  maybeStranded_.clear();
  replaced_ = Replacement::NotNeeded;
  aside_.clear();
  // The names travel as commands' arguments too: no line breaks in them.
  if (HoldsControlCharacter(name) || name.empty()) {
    error_ = {NetworkFailure::Refused, 0, "not a file name"};
    return false;
  }
  // The file is written under a name of its own and takes the real one only
  // once every byte is there: an upload stopped half-way, by the user, the
  // limit or the connection, leaves the copy the server held as it was. The
  // name is this upload's alone: another one of the same name at the same
  // time writes a file of its own, and each rename puts a whole one in place.
  const std::string partial = std::string(name) + "." + UploadToken() + std::string(kPartialSuffix);
  const std::string url = FolderUrl(folder) + Escaped(static_cast<CURL*>(curl_), partial);
  if (!Prepare(url)) return false;
  if (leftoverNotice_) (void)leftoverNotice_(Leftover::Uploading, {}, partial);
  auto* curl = static_cast<CURL*>(curl_);
  Transfer transfer{nullptr, 0, false, bytes, &waiting_};
  transfer.Names = {partial};
  SetTransferKind(curl, true, false, bytes.size());
  if (!Run(static_cast<CURLM*>(multi_), curl, transfer, error_)) {
    RemovePartial(folder, partial);
    return false;
  }
  // "226 Transfer complete" says that the bytes arrived, not that the
  // server kept them: a full disk or quota keeps part of them.
  std::optional<std::uint64_t> held;
  if (!HeldSize(folder, partial, held)) {
    RemovePartial(folder, partial);
    return false;
  }
  if (held != bytes.size()) {
    error_ = {NetworkFailure::NotKept, 0, "the server does not hold the bytes sent", bytes.size(), held};
    RemovePartial(folder, partial);
    return false;
  }
  if (Command(folder, {"RNFR " + partial, "RNTO " + std::string(name)}, NetworkFailure::NotRenamed, waiting_,
              Timeouts(), false)) {
    return true;
  }
  const NetworkError failure = error_;
  if (failure.Failure == NetworkFailure::NotRenamed) return RenameOver(folder, partial, name, bytes.size());
  if (RenameMade(folder, partial, name, bytes.size())) {
    error_ = failure.Failure == NetworkFailure::Cancelled ? failure : NetworkError{};
    return true;
  }
  error_ = failure;
  RemovePartial(folder, partial);
  return false;
}

bool FtpSession::RenameMade(std::string_view folder, std::string_view partial, std::string_view name,
                            std::uint64_t size) {
  // The temporary file, which no one else names, tells: gone, and the file
  // as large as the upload, the rename was made. A listing without sizes
  // leaves the size to SIZE.
  const NetworkError failure = error_;
  const NetworkWaiting checking = Painting(CleanUp::Checking);
  std::string listing;
  if (!List(folder, listing, checking, BriefTimeouts(), true)) {
    renamed_ = RenameCheck::Unknown;
  } else if (const std::optional<ListingEntry> stored = ListedEntry(listing, name);
             ListedEntry(listing, partial) || !stored) {
    renamed_ = RenameCheck::NotMade;
  } else if (stored->Size) {
    renamed_ = stored->Size == size ? RenameCheck::Made : RenameCheck::NotMade;
  } else {
    std::string reply;
    constexpr std::string_view kSizeReply = "213 ";
    const bool answered = Command(folder, {"TYPE I", "SIZE " + std::string(name)}, NetworkFailure::Refused, checking,
                                  BriefTimeouts(), true, &reply) &&
                          reply.starts_with(kSizeReply);
    const std::optional<std::uint64_t> held =
        answered ? Number(std::string_view(reply).substr(kSizeReply.size())) : std::nullopt;
    renamed_ = !held ? RenameCheck::Unknown : held == size ? RenameCheck::Made : RenameCheck::NotMade;
  }
  error_ = failure;
  return renamed_ == RenameCheck::Made;
}

bool FtpSession::RenameOver(std::string_view folder, const std::string& partial, std::string_view name,
                            std::uint64_t size) {
  const NetworkError refusal = error_;
  const std::string aside = std::string(name) + "." + AsideToken(asideOrder_) + std::string(kAsideSuffix);
  if (leftoverNotice_ && !leftoverNotice_(Leftover::MovingAside, aside, partial)) {
    RemovePartial(folder, partial);
    return false;
  }
  // Refused, nothing has moved: there is no file of the name, or the server
  // refused the upload's rename for another reason.
  const std::string target(name);
  std::string reply;
  if (!Command(folder, {"RNFR " + target, "RNTO " + aside}, NetworkFailure::NotRenamed, waiting_, Timeouts(),
               false, &reply)) {
    const NetworkError failure = error_;
    // RNTO goes only once RNFR is answered "350": before that answer
    // nothing can have moved, and nothing is put back or named.
    const bool moveSent = reply.starts_with("350");
    if (failure.Failure != NetworkFailure::NotRenamed && moveSent) PutBack(folder, aside, name, false);
    error_ = failure.Failure == NetworkFailure::NotRenamed ? refusal : failure;
    RemovePartial(folder, partial);
    return false;
  }
  if (leftoverNotice_) (void)leftoverNotice_(Leftover::TakingName, aside, partial);
  if (!Command(folder, {"RNFR " + partial, "RNTO " + target}, NetworkFailure::NotRenamed, waiting_, Timeouts(),
               false)) {
    const NetworkError failure = error_;
    if (failure.Failure == NetworkFailure::NotRenamed || !RenameMade(folder, partial, name, size)) {
      PutBack(folder, aside, name, true);
      error_ = failure;
      RemovePartial(folder, partial);
      return false;
    }
    error_ = failure.Failure == NetworkFailure::Cancelled ? failure : NetworkError{};
  }
  // The upload holds the name: only now the old file goes.
  if (leftoverNotice_) (void)leftoverNotice_(Leftover::Deleting, aside, partial);
  RemoveLeftover(folder, aside, error_.Failure != NetworkFailure::None);
  return true;
}

void FtpSession::PutBack(std::string_view folder, const std::string& aside, std::string_view name, bool answered) {
  const NetworkError failure = error_;
  const NetworkWaiting puttingBack = Painting(CleanUp::PuttingBack);
  const std::vector<std::string> rename = {"RNFR " + aside, "RNTO " + std::string(name)};
  if (Command(folder, rename, NetworkFailure::NotRenamed, puttingBack, BriefTimeouts(), true) ||
      Command(folder, rename, NetworkFailure::NotRenamed, puttingBack, BriefTimeouts(), true)) {
    replaced_ = Replacement::PutBack;
  } else {
    // The listing tells where the file is now. A move aside that ended
    // without its answer may be made still, the file listed under its name
    // or not: the server holds it one way or the other, and the user is
    // given both names.
    std::string listing;
    const bool listed = List(folder, listing, puttingBack, BriefTimeouts(), true);
    if (listed && ListedEntry(listing, aside)) {
      replaced_ = Replacement::LeftAside;
    } else if (listed && answered && ListedEntry(listing, name)) {
      replaced_ = Replacement::PutBack;  // a move back made, its answer lost
    } else {
      replaced_ = Replacement::Unknown;
    }
    if (replaced_ != Replacement::PutBack) aside_ = aside;
  }
  error_ = failure;
}

bool FtpSession::HeldSize(std::string_view folder, std::string_view name, std::optional<std::uint64_t>& size) {
  size.reset();
  std::string reply;
  // Some servers tell a file's size in binary mode alone.
  if (Command(folder, {"TYPE I", "SIZE " + std::string(name)}, NetworkFailure::Refused, waiting_, Timeouts(), false,
              &reply)) {
    constexpr std::string_view kSizeReply = "213 ";
    if (reply.starts_with(kSizeReply)) {
      size = Number(std::string_view(reply).substr(kSizeReply.size()));
      if (size) return true;
    }
  } else if (error_.Failure != NetworkFailure::Refused) {
    return false;
  }
  std::string listing;
  if (!List(folder, listing)) return false;
  const std::optional<ListingEntry> entry = ListedEntry(listing, name);
  size = entry ? entry->Size : std::optional<std::uint64_t>(0);
  return true;
}

NetworkWaiting FtpSession::Painting(CleanUp step) const {
  if (cleanUpWaiting_) {
    return [this, step] { return cleanUpWaiting_(step); };
  }
  if (!waiting_) return {};
  return [this] {
    (void)waiting_();
    return true;
  };
}

void FtpSession::RemovePartial(std::string_view folder, std::string_view partial) {
  // An upload stopped while it waited for the server's answer may have left
  // its connection expecting that answer still: the delete takes another.
  const bool stopped = error_.Failure == NetworkFailure::Cancelled || error_.Failure == NetworkFailure::TooSlow;
  RemoveLeftover(folder, std::string(partial), stopped);
}

void FtpSession::RemoveLeftover(std::string_view folder, const std::string& file, bool fresh) {
  // The failure is what the caller is told; the clean-up is tried briefly,
  // whether or not the user cancelled the upload, with the windows still
  // painting.
  const NetworkError failure = error_;
  const NetworkTimeouts brief = BriefTimeouts();
  const NetworkWaiting painting = Painting(CleanUp::Deleting);
  const std::vector<std::string> remove = {"DELE " + file};
  if (!Command(folder, remove, NetworkFailure::Refused, painting, brief, fresh) &&
      !Command(folder, remove, NetworkFailure::Refused, painting, brief, true)) {
    // A delete refused may follow one made whose answer came too late, and
    // an upload refused at once left no file to delete: the listing tells.
    // One that cannot be had does not tell whether the file stays.
    std::string listing;
    if (!List(folder, listing, painting, brief, true)) {
      maybeStranded_ = file;
    } else if (ListedEntry(listing, file)) {
      stranded_ = file;
    }
  }
  error_ = failure;
}

bool FtpSession::Retrieve(std::string_view folder, std::string_view name, std::uint64_t limit, std::string& bytes) {
  const std::string url = FolderUrl(folder) + Escaped(static_cast<CURL*>(curl_), name);
  if (!Prepare(url)) return false;
  auto* curl = static_cast<CURL*>(curl_);
  std::string received;
  Transfer transfer{&received, limit, false, {}, &waiting_};
  transfer.Names = {std::string(name)};
  SetTransferKind(curl, false, false, 0);
  if (!Run(static_cast<CURLM*>(multi_), curl, transfer, error_)) return false;
  bytes = std::move(received);
  return true;
}

bool FtpSession::Delete(std::string_view folder, std::string_view name) {
  if (HoldsControlCharacter(name) || name.empty()) {
    error_ = {NetworkFailure::Refused, 0, "not a file name"};
    return false;
  }
  return Command(folder, {"DELE " + std::string(name)}, NetworkFailure::Refused, waiting_, Timeouts(), false);
}

bool FtpSession::Rename(std::string_view folder, std::string_view from, std::string_view to) {
  if (HoldsControlCharacter(from) || HoldsControlCharacter(to) || from.empty() || to.empty()) {
    error_ = {NetworkFailure::Refused, 0, "not a file name"};
    return false;
  }
  return Command(folder, {"RNFR " + std::string(from), "RNTO " + std::string(to)}, NetworkFailure::NotRenamed,
                 waiting_, Timeouts(), false);
}

bool FtpSession::Command(std::string_view folder, const std::vector<std::string>& commands, NetworkFailure refused,
                         const NetworkWaiting& waiting, const NetworkTimeouts& timeouts, bool fresh,
                         std::string* reply) {
  // The commands go once the connection is in the folder, with the names
  // alone: a connection an earlier call left is in a folder of its own
  // already, and a path from the account's folder would not name the file
  // from there.
  if (!Prepare(FolderUrl(folder))) return false;
  auto* curl = static_cast<CURL*>(curl_);
  curl_slist* list = nullptr;
  for (const std::string& command : commands) list = curl_slist_append(list, command.c_str());
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned(list, &curl_slist_free_all);
  curl_easy_setopt(curl, CURLOPT_POSTQUOTE, list);
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, fresh ? 1L : 0L);
  Transfer transfer{nullptr, 0, false, {}, &waiting};
  transfer.CommandRefused = refused;
  for (const std::string& command : commands) {
    const std::size_t blank = command.find(' ');
    const std::string_view word = std::string_view(command).substr(0, blank);
    if (blank != std::string::npos && (word == "RNFR" || word == "RNTO" || word == "DELE" || word == "SIZE")) {
      transfer.Names.push_back(command.substr(blank + 1));
    }
  }
  SetTransferKind(curl, false, true, 0);
  const bool done = Run(static_cast<CURLM*>(multi_), curl, transfer, error_, timeouts);
  if (reply) *reply = transfer.LastReply;
  return done;
}

std::optional<std::string> NameBeforeAside(std::string_view file) {
  constexpr std::size_t kTokenLength = 16;
  if (!file.ends_with(kAsideSuffix)) return std::nullopt;
  file.remove_suffix(kAsideSuffix.size());
  if (file.size() < kTokenLength + 2 || file[file.size() - kTokenLength - 1] != '.') return std::nullopt;
  const std::string_view token = file.substr(file.size() - kTokenLength);
  if (token.find_first_not_of("0123456789abcdef") != std::string_view::npos) return std::nullopt;
  return std::string(file.substr(0, file.size() - kTokenLength - 1));
}

std::optional<std::uint32_t> AsideOrder(std::string_view file) {
  if (!NameBeforeAside(file)) return std::nullopt;
  const std::string_view token = file.substr(file.size() - kAsideSuffix.size() - 16, 16);
  if (!token.starts_with(kOrderedAside)) return std::nullopt;
  std::uint32_t order = 0;
  const std::string_view digits = token.substr(kOrderedAside.size(), 5);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), order, 16);
  if (error != std::errc() || end != digits.data() + digits.size() || order == 0) return std::nullopt;
  return order;
}

// --- HTTP -----------------------------------------------------------------------

bool HttpPost(const NetworkAccount& account, std::string_view pathAndQuery, std::string_view agent,
              std::string_view contentType, std::uint64_t limit, std::string& reply, NetworkError& error,
              const NetworkWaiting& waiting) {
  StartLibrary();
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    error = {NetworkFailure::Other, 0, "no network library"};
    return false;
  }
  const std::string url = WithoutTrailingSlashes(account.Url) + std::string(pathAndQuery);
  const std::string agentText(agent);
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, ("Content-Type: " + std::string(contentType)).c_str()), &curl_slist_free_all);
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, 0L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, agentText.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  if (!account.User.empty()) {
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(handle, CURLOPT_USERNAME, account.User.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, account.Password.c_str());
  }
  const std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
  if (!multi) {
    error = {NetworkFailure::Other, 0, "no network library"};
    return false;
  }
  std::string received;
  Transfer transfer{&received, limit, false, {}, &waiting};
  if (!Run(multi.get(), handle, transfer, error)) return false;
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    error.Status = static_cast<int>(status);
    error.Failure = status == 401 ? NetworkFailure::Login : status == 404 ? NetworkFailure::NotFound
                                                                          : NetworkFailure::Refused;
    error.Detail = "HTTP " + std::to_string(status);
    return false;
  }
  reply = std::move(received);
  return true;
}

}  // namespace platform
