// Cloud secure connection bundles: every way a bundle can be unusable, and a
// valid bundle, which is still refused with its own code because the
// connection through the cloud's proxy cannot be made.
#include "CassTestSupport.h"

#include <minizip/zip.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

using namespace CassTest;

namespace CassCloudDetail {

// A self-signed certificate and its key, made once with openssl.
struct Pem {
  std::string cert, key;
};

// A file that cannot be opened gives an empty string, with no error of its own.
std::string ReadFile(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

const Pem& TestPem() {
  // Creating an RSA key is slow, so it happens once per process. Only the two strings are kept:
  // the directory is removed as soon as they are read.
  static Pem pem = [] {
    // The process id keeps test binaries that run at the same time out of each other's files.
    std::string dir = "/tmp/cass-cloud-" + std::to_string(getpid());
    // The -nodes option leaves the key without a passphrase and -subj answers the name questions,
    // so openssl runs without a prompt.
    std::string cmd = "mkdir -p " + dir + " && openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=cass-test -days 1 -keyout " +
                      dir + "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    Pem p{ReadFile(dir + "/cert.pem"), ReadFile(dir + "/key.pem")};
    std::system(("rm -rf " + dir).c_str());
    return p;
  }();
  return pem;
}

// Writes the entries to a new archive and returns its path; the caller deletes the file.
std::string MakeZip(const std::string& name, const std::map<std::string, std::string>& entries) {
  std::string path = "/tmp/cass-bundle-" + std::to_string(getpid()) + "-" + name + ".zip";
  zipFile z = zipOpen64(path.c_str(), 0);
  EXPECT_NE(z, nullptr);
  for (const auto& [entry, content] : entries) {
    zipOpenNewFileInZip(z, entry.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(z, content.data(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(z);
  }
  // Closing writes the archive's central directory. Without it the file could not be read as a
  // zip.
  zipClose(z, nullptr);
  return path;
}

// Guards s_last, because log messages may arrive on a thread other than the test's.
std::mutex s_lock;
std::string s_last;
// Keeps just the latest message, copied because the log record belongs to the caller.
void Remember(const CassLogMessage* m, void*) {
  std::lock_guard<std::mutex> g(s_lock);
  s_last = m->message;
}

TEST(CassCloudBundle, UnusableBundlesAndAValidOneAreRefusedWithTheirReasons) {
  const Pem& pem = TestPem();
  const std::string config = R"({"host": "db.example", "port": 29042, "keyStorePassword": "x"})";
  std::map<std::string, std::string> valid = {
      {"config.json", config}, {"ca.crt", pem.cert}, {"cert", pem.cert}, {"key", pem.key}};
  struct Case {
    const char* what;
    std::string path;
    CassError code;
    const char* reason;
  };
  // This file exists but holds plain text, unlike the missing path, yet both are expected to give
  // the same code and reason.
  std::string notZip = "/tmp/cass-bundle-" + std::to_string(getpid()) + "-text.zip";
  if (FILE* f = std::fopen(notZip.c_str(), "w")) {
    std::fputs("not a zip", f);
    std::fclose(f);
  }
  // Both helpers change a copy, so valid stays whole for the other cases.
  auto without = [&](const char* entry) {
    auto m = valid;
    m.erase(entry);
    return m;
  };
  auto with = [&](const char* entry, const std::string& content) {
    auto m = valid;
    m[entry] = content;
    return m;
  };
  // The archives are written while this array is initialised. Each damaged one differs from the
  // valid bundle in a single entry, so the expected reason can be tied to that entry.
  const Case cases[] = {
      {"missing file", "/tmp/no-such-bundle.zip", CASS_ERROR_LIB_BAD_PARAMS, "not a readable zip"},
      {"not a zip", notZip, CASS_ERROR_LIB_BAD_PARAMS, "not a readable zip"},
      {"no config.json", MakeZip("noconfig", without("config.json")), CASS_ERROR_LIB_BAD_PARAMS, "no config.json"},
      {"bad JSON", MakeZip("badjson", with("config.json", "{")), CASS_ERROR_LIB_BAD_PARAMS, "not valid JSON"},
      {"no host", MakeZip("nohost", with("config.json", R"({"port": 1})")), CASS_ERROR_LIB_BAD_PARAMS, "no host"},
      {"no CA", MakeZip("noca", without("ca.crt")), CASS_ERROR_LIB_BAD_PARAMS, "no ca.crt"},
      {"bad key", MakeZip("badkey", with("key", "junk")), CASS_ERROR_LIB_BAD_PARAMS, "not a valid private key"},
      {"valid", MakeZip("valid", valid), CASS_ERROR_LIB_NOT_IMPLEMENTED, "not supported"},
  };
  // The refusal reasons are read from the log, so errors must be enabled and the callback set
  // before the first case.
  cass_log_set_level(CASS_LOG_ERROR);
  cass_log_set_callback(&Remember, nullptr);
  for (const Case& k : cases) {
    Cluster c(cass_cluster_new());
    EXPECT_EQ(cass_cluster_set_cloud_secure_connection_bundle(c.get(), k.path.c_str()), k.code) << k.what;
    // Locked only after the call has returned. Remember takes the same non-recursive mutex, so
    // holding it during the call could deadlock.
    std::lock_guard<std::mutex> g(s_lock);
    EXPECT_NE(s_last.find(k.reason), std::string::npos) << k.what << ": " << s_last;
    std::remove(k.path.c_str());
  }
  // Switches logging off again, so later tests in this binary do not write to s_last.
  cass_log_set_level(CASS_LOG_DISABLED);
  cass_log_set_callback(nullptr, nullptr);
}

}  // namespace CassCloudDetail
