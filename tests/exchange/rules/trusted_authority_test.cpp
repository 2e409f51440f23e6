// A school whose servers carry certificates of an authority of its own
// follows the README's lines to have it trusted, and its cloud and
// attendance service are then reached over TLS. The lines run as the README
// gives them, but in a mount namespace of the test's own, where the
// system's folders of trusted certificates are empty folders of the test:
// the machine's own trust is never changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/loopback_server.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

// The shell lines of the README's block that runs update-ca-certificates,
// in order.
std::vector<std::string> ReadmeTrustLines() {
  std::ifstream readme(ZEDAVOZI_README);
  std::vector<std::string> block;
  bool inside = false;
  for (std::string line; std::getline(readme, line);) {
    if (!inside) {
      inside = line == "```sh";
      block.clear();
    } else if (line == "```") {
      inside = false;
      for (const std::string& kept : block) {
        if (kept.find("update-ca-certificates") != std::string::npos) return block;
      }
    } else {
      block.push_back(line);
    }
  }
  return {};
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

TEST(TrustedAuthority, TheReadmeLinesMakeTheSchoolsOwnAuthorityTrusted) {
  const ProgramRun namespaces = RunProgram("unshare --user --map-root-user --mount true", TempFolder().Path());
  if (namespaces.exit != 0) GTEST_SKIP() << "this machine gives no mount namespace of a user's own";

  TempFolder folder;
  ASSERT_EQ(RunProgram("/usr/bin/python3 " + std::string(ZEDAVOZI_TEST_DATA_DIR) + "/support/private_authority.py " +
                           Quoted(folder.Path()),
                       folder.Path())
                .exit,
            0);
  const std::string certificate = folder.File("servidor.pem");
  LoopbackFtp ftp({"28001234"}, {}, "", "", {"--tls", "--certificate", certificate});
  // A server that encrypts the login but refuses to encrypt the data.
  LoopbackFtp clearData({"28001234"}, {}, "PROT", "", {"--tls", "--certificate", certificate});
  LoopbackHttp web({"--certificate", certificate});
  ASSERT_TRUE(ftp.Server().Started() && clearData.Server().Started() && web.Server().Started());
  const auto call = [](const LoopbackFtp& account, const std::string& url) {
    return "ZEDAVOZI_FTP_USER=" + account.User() + " ZEDAVOZI_FTP_PASSWORD=" + account.Password() + " " +
           ZEDAVOZI_NETWORK_CALL + " " + url;
  };
  const std::string ftps = call(ftp, "ftps" + ftp.Url().substr(3));
  const std::string https = call(ftp, "https" + web.Url().substr(4));
  const std::string prot = call(clearData, "ftps" + clearData.Url().substr(3));

  // Untrusted as the system stands.
  const std::string untrusted = "no se ha podido establecer una conexi\xF3n segura porque el certificado del "
                                "servidor no est\xE1 firmado por una autoridad de confianza\n";
  EXPECT_EQ(RunProgram(ftps, folder.Path()).out, untrusted);
  EXPECT_EQ(RunProgram(https, folder.Path()).out, untrusted);

  const std::vector<std::string> lines = ReadmeTrustLines();
  ASSERT_FALSE(lines.empty()) << "the README gives no lines that run update-ca-certificates";
  // The hooks that other packages hang on the update (the Java keystore's
  // asks dpkg to act) would act on the machine itself: none runs here.
  std::string script = "set -e\nmount --bind " + Quoted(folder.File("local")) +
                       " /usr/local/share/ca-certificates\nmount --bind " + Quoted(folder.File("certs")) +
                       " /etc/ssl/certs\nif [ -d /etc/ca-certificates/update.d ]; then mount --bind " +
                       Quoted(folder.File("hooks")) + " /etc/ca-certificates/update.d; fi\ncd " +
                       Quoted(folder.Path()) + "\n";
  for (std::string line : lines) {
    // Root already, in the namespace; the school's file is the test's.
    if (line.starts_with("sudo ")) line.erase(0, 5);
    for (std::size_t at; (at = line.find("autoridad-del-centro.crt")) != std::string::npos;) {
      line.replace(at, 24, "autoridad.crt");
    }
    script += line + " >/dev/null\n";
  }
  script += "set +e\n" + ftps + "\n" + https + "\n" + prot + "\n";
  std::filesystem::create_directory(folder.File("local"));
  std::filesystem::create_directory(folder.File("certs"));
  std::filesystem::create_directory(folder.File("hooks"));
  folder.Write("trust.sh", script);
  const ProgramRun trusted = RunProgram(
      "PATH=/usr/sbin:/sbin:$PATH unshare --user --map-root-user --mount sh " + Quoted(folder.File("trust.sh")),
      folder.Path());
  EXPECT_EQ(trusted.out,
            "ok\nok\nno se ha podido establecer una conexi\xF3n segura porque el servidor no permite cifrar (TLS) la "
            "conexi\xF3n de datos, por la que pasan los archivos y las listas\n")
      << trusted.err;
}
