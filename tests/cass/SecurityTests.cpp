// Authentication and TLS against the node variants: good and bad
// credentials; one-way TLS with and without the CA and with the identity
// check against the right and the wrong certificate; two-way TLS with a
// plain and a password-protected key.  A test whose variant is not running
// is skipped.
#include "CassTestSupport.h"

#include <fstream>
#include <sstream>
#include <string>

using namespace CassTest;

namespace CassSecurityDetail {

// An unset variable and an empty one both give "", so NEED skips the test in either case. A
// std::string must not be built from the null that getenv returns for an unset name.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Binary mode keeps the bytes as they are in the file. A path that can't be opened raises no error
// here and gives an empty string, which then goes to the TLS call that wanted the contents.
std::string File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Releases the caller's reference when the pointer goes out of scope or is reset.
struct FreeSsl {
  void operator()(CassSsl* p) const { cass_ssl_free(p); }
};
using Ssl = std::unique_ptr<CassSsl, FreeSsl>;

// Holds the result of the connect if that failed, otherwise that of the query. CASS_OK therefore
// means that both worked.
struct Outcome {
  CassError code;
  std::string message;
};

// Connects with the given cluster and runs one query.
Outcome Try(CassCluster* cluster) {
  Session s(cass_session_new());
  Future f(cass_session_connect(s.get(), cluster));
  CassError rc = cass_future_error_code(f.get());
  // With no connection there is nothing to query, so the connect's own code and message are the
  // outcome.
  if (rc != CASS_OK) return {rc, Message(f.get())};
  Statement st(cass_statement_new("SELECT release_version FROM system.local", 0));
  Future q(cass_session_execute(s.get(), st.get()));
  return {cass_future_error_code(q.get()), Message(q.get())};
}

// Both arguments are names of environment variables, not values. The tests call NEED with the port
// variable first; without it an empty port would turn into 0 here. The timeout is in milliseconds
// and limits how long an attempt to connect may wait.
Cluster Variant(const char* hostVar, const char* portVar) {
  std::string host = Env(hostVar), port = Env(portVar);
  Cluster c = MakeCluster(host, std::atoi(port.c_str()));
  cass_cluster_set_connect_timeout(c.get(), 5000);
  return c;
}

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper function it
// would leave just the helper, and the test would run on. `var` has to be a string literal, since
// it is joined to the message text.
#define NEED(var)                                         \
  if (Env(var).empty()) GTEST_SKIP() << var " is not set: variant not running"

// An empty `caFile` means that no CA is added, which the tests use on purpose to see verification
// fail. `flags` is a bit mask, so the chain and identity checks can be combined.
Ssl MakeSsl(int flags, const std::string& caFile) {
  Ssl ssl(cass_ssl_new());
  if (!caFile.empty()) {
    std::string ca = File(caFile);
    EXPECT_EQ(cass_ssl_add_trusted_cert_n(ssl.get(), ca.data(), ca.size()), CASS_OK);
  }
  cass_ssl_set_verify_flags(ssl.get(), flags);
  return ssl;
}

TEST(CassAuth, GoodAndBadCredentials) {
  NEED("QUARN_TEST_AUTH_PORT");
  {
    Cluster c = Variant("QUARN_TEST_AUTH_HOST", "QUARN_TEST_AUTH_PORT");
    cass_cluster_set_credentials(c.get(), Env("QUARN_TEST_AUTH_USER").c_str(), Env("QUARN_TEST_AUTH_PASSWORD").c_str());
    Outcome o = Try(c.get());
    EXPECT_EQ(o.code, CASS_OK) << o.message;
  }
  {
    Cluster c = Variant("QUARN_TEST_AUTH_HOST", "QUARN_TEST_AUTH_PORT");
    cass_cluster_set_credentials(c.get(), Env("QUARN_TEST_AUTH_USER").c_str(), "wrong password");
    Outcome o = Try(c.get());
    // A wrong password must give exactly this code, whereas the case without credentials below
    // asks just for some failure with a message.
    EXPECT_EQ(o.code, CASS_ERROR_SERVER_BAD_CREDENTIALS) << std::hex << o.code << " " << o.message;
  }
  {
    Cluster c = Variant("QUARN_TEST_AUTH_HOST", "QUARN_TEST_AUTH_PORT");
    Outcome o = Try(c.get());
    EXPECT_NE(o.code, CASS_OK) << "no credentials";
    EXPECT_FALSE(o.message.empty());
  }
}

TEST(CassTls, OneWayWithAndWithoutTheCa) {
  NEED("QUARN_TEST_TLS_PORT");
  struct Case {
    const char* what;
    int flags;
    std::string ca;
    bool works;
  } cases[] = {
      {"chain verified with the CA", CASS_SSL_VERIFY_PEER_CERT, Env("QUARN_TEST_TLS_CA"), true},
      {"identity checked, certificate for 127.0.0.1", CASS_SSL_VERIFY_PEER_CERT | CASS_SSL_VERIFY_PEER_IDENTITY,
       Env("QUARN_TEST_TLS_CA"), true},
      {"chain verified without the CA", CASS_SSL_VERIFY_PEER_CERT, "", false},
      {"chain verified with an untrusted CA", CASS_SSL_VERIFY_PEER_CERT, Env("QUARN_TEST_TLS_ROGUE_CA"), false},
      {"nothing verified", CASS_SSL_VERIFY_NONE, "", true},
  };
  // Each case gets a new cluster and a new Ssl, so no CA or flag carries over. The last case
  // connects with no CA and no checks, which shows that the node itself answers and that the two
  // failing cases come from verification.
  for (const Case& k : cases) {
    Cluster c = Variant("QUARN_TEST_TLS_HOST", "QUARN_TEST_TLS_PORT");
    Ssl ssl = MakeSsl(k.flags, k.ca);
    cass_cluster_set_ssl(c.get(), ssl.get());
    ssl.reset();  // the cluster keeps its own reference
    Outcome o = Try(c.get());
    if (k.works)
      EXPECT_EQ(o.code, CASS_OK) << k.what << ": " << o.message;
    else
      EXPECT_NE(o.code, CASS_OK) << k.what;
  }
  // Without TLS the node does not answer.
  Cluster plain = Variant("QUARN_TEST_TLS_HOST", "QUARN_TEST_TLS_PORT");
  // The same host and port as in the cases above, but with no Ssl set on the cluster.
  EXPECT_NE(Try(plain.get()).code, CASS_OK);
}

TEST(CassTls, TheIdentityCheckRefusesTheWrongCertificate) {
  NEED("QUARN_TEST_TLS_WRONG_PORT");
  Cluster c = Variant("QUARN_TEST_TLS_WRONG_HOST", "QUARN_TEST_TLS_WRONG_PORT");
  Ssl ssl = MakeSsl(CASS_SSL_VERIFY_PEER_CERT | CASS_SSL_VERIFY_PEER_IDENTITY, Env("QUARN_TEST_TLS_CA"));
  cass_cluster_set_ssl(c.get(), ssl.get());
  Outcome o = Try(c.get());
  EXPECT_NE(o.code, CASS_OK) << "certificate for 127.0.0.99 accepted for 127.0.0.1";
  // The chain alone verifies.
  Cluster chainOnly = Variant("QUARN_TEST_TLS_WRONG_HOST", "QUARN_TEST_TLS_WRONG_PORT");
  // The same node and the same CA as above, with the identity flag left out. Its success shows
  // that the refusal above came from the identity check and not from a broken chain.
  Ssl ssl2 = MakeSsl(CASS_SSL_VERIFY_PEER_CERT, Env("QUARN_TEST_TLS_CA"));
  cass_cluster_set_ssl(chainOnly.get(), ssl2.get());
  Outcome o2 = Try(chainOnly.get());
  EXPECT_EQ(o2.code, CASS_OK) << o2.message;
}

TEST(CassTls, TwoWayWithPlainAndProtectedKeys) {
  NEED("QUARN_TEST_MTLS_PORT");
  // Returns the outcome of the connection and reports the loading of the key separately through
  // `keyRc`. An empty `password` loads the key without one.
  auto attempt = [](const std::string& certFile, const std::string& keyFile, const std::string& password,
                    CassError* keyRc) {
    Cluster c = Variant("QUARN_TEST_MTLS_HOST", "QUARN_TEST_MTLS_PORT");
    Ssl ssl = MakeSsl(CASS_SSL_VERIFY_PEER_CERT, Env("QUARN_TEST_TLS_CA"));
    // With no certificate file this block is skipped, and `keyRc` keeps the value of the call
    // before.
    if (!certFile.empty()) {
      std::string cert = File(certFile), key = File(keyFile);
      EXPECT_EQ(cass_ssl_set_cert_n(ssl.get(), cert.data(), cert.size()), CASS_OK);
      *keyRc = password.empty()
                   ? cass_ssl_set_private_key_n(ssl.get(), key.data(), key.size(), nullptr, 0)
                   : cass_ssl_set_private_key_n(ssl.get(), key.data(), key.size(), password.data(), password.size());
    }
    cass_cluster_set_ssl(c.get(), ssl.get());
    return Try(c.get());
  };
  CassError keyRc = CASS_OK;
  Outcome plainKey = attempt(Env("QUARN_TEST_TLS_CLIENT_CERT"), Env("QUARN_TEST_TLS_CLIENT_KEY"), "", &keyRc);
  EXPECT_EQ(keyRc, CASS_OK);
  EXPECT_EQ(plainKey.code, CASS_OK) << plainKey.message;
  Outcome protectedKey = attempt(Env("QUARN_TEST_TLS_PROTECTED_CERT"), Env("QUARN_TEST_TLS_PROTECTED_KEY"),
                                 Env("QUARN_TEST_TLS_KEY_PASSWORD"), &keyRc);
  EXPECT_EQ(keyRc, CASS_OK);
  EXPECT_EQ(protectedKey.code, CASS_OK) << protectedKey.message;
  // The outcome is dropped on purpose: the wrong password is noticed when the key is loaded,
  // before any connection, so `keyRc` is what counts.
  attempt(Env("QUARN_TEST_TLS_PROTECTED_CERT"), Env("QUARN_TEST_TLS_PROTECTED_KEY"), "wrong", &keyRc);
  EXPECT_EQ(keyRc, CASS_ERROR_SSL_INVALID_PRIVATE_KEY);
  // `keyRc` still holds the error of the attempt above, so just the outcome is checked here.
  Outcome none = attempt("", "", "", &keyRc);
  EXPECT_NE(none.code, CASS_OK) << "no client certificate";
  Outcome rogue = attempt(Env("QUARN_TEST_TLS_ROGUE_CERT"), Env("QUARN_TEST_TLS_ROGUE_KEY"), "", &keyRc);
  EXPECT_NE(rogue.code, CASS_OK) << "a certificate of an untrusted CA";
  Ssl bad(cass_ssl_new());
  // Refused as soon as the text is parsed; neither a cluster nor a node takes part.
  EXPECT_EQ(cass_ssl_add_trusted_cert(bad.get(), "not a certificate"), CASS_ERROR_SSL_INVALID_CERT);
}

}  // namespace CassSecurityDetail
