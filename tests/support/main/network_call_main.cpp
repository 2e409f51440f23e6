// One network call of the program's, made from a process of its own, for the
// tests that run it where the machine's trusted authorities are changed:
//   network-call URL
// lists the account's folder (ftp://, ftps://) or asks for the attendance
// service's lookup page (http://, https://) with the user and password of
// ZEDAVOZI_FTP_USER and ZEDAVOZI_FTP_PASSWORD, and prints "ok" or the
// message's words for the failure (Windows-1252), exiting with 0 or 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "exchange/rules/service_accounts.h"
#include "platform/network.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: network-call URL\n");
    return 2;
  }
  const char* user = std::getenv("ZEDAVOZI_FTP_USER");
  const char* password = std::getenv("ZEDAVOZI_FTP_PASSWORD");
  const platform::NetworkAccount account{argv[1], user ? user : "", password ? password : ""};
  platform::NetworkError error;
  if (platform::ValidNetworkUrl(account.Url, platform::NetworkProtocol::Ftp)) {
    platform::FtpSession session(account);
    std::string listing;
    if (!session.List("", listing)) error = session.Error();
  } else {
    std::string reply;
    (void)platform::HttpPost(account, "/tcactiv.php", "Agente", "text/html", 4096, reply, error);
  }
  const std::string said =
      error.Failure == platform::NetworkFailure::None ? std::string("ok") : exchange::NetworkFailureText(error);
  std::printf("%s\n", said.c_str());
  return error.Failure == platform::NetworkFailure::None ? 0 : 1;
}
