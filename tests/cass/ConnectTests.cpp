// Connecting: the shared node, a host that does not resolve, a port where
// nothing listens, a session that is not connected, and the checks of the
// cluster settings.
#include "CassTestSupport.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

using namespace CassTest;

TEST(CassConnect, ConnectsAndReadsTheServerVersion) {
  // The system.local table holds a single row, which describes the node that answers.
  Result r = Exec("SELECT release_version FROM system.local");
  ASSERT_TRUE(r);
  ASSERT_EQ(cass_result_row_count(r.get()), 1u);
  const CassValue* v = cass_row_get_column(cass_result_first_row(r.get()), 0);
  EXPECT_FALSE(Text(v).empty());
  EXPECT_EQ(cass_value_type(v), CASS_VALUE_TYPE_VARCHAR);
}

// Each case makes its own session, so one failed attempt cannot affect the next.
TEST(CassConnect, WrongHostAndWrongPortFailWithTheirCodes) {
  struct Case {
    std::string host;
    int port;
    // A list, so a case can allow more than one code where the outcome may vary.
    std::vector<CassError> accepted;
  };
  // The .invalid domain is reserved and does not resolve, so the first case fails at name lookup,
  // before any connection is tried.
  const Case cases[] = {
      {"no-such-host.invalid", Port(), {CASS_ERROR_LIB_HOST_RESOLUTION}},
      // Port 1 on the node's address: nothing listens, the connection is refused.
      {Host(), 1, {CASS_ERROR_LIB_NO_HOSTS_AVAILABLE}},
  };
  for (const Case& c : cases) {
    Cluster cluster = MakeCluster(c.host, c.port);
    // Replaces the ten seconds set by MakeCluster with two, to keep an attempt that hangs from
    // holding up the run.
    cass_cluster_set_connect_timeout(cluster.get(), 2000);
    Session session(cass_session_new());
    Future f(cass_session_connect(session.get(), cluster.get()));
    CassError rc = cass_future_error_code(f.get());
    EXPECT_NE(std::find(c.accepted.begin(), c.accepted.end(), rc), c.accepted.end())
        << c.host << ":" << c.port << " gave " << std::hex << rc << " " << Message(f.get());
    EXPECT_FALSE(Message(f.get()).empty());
    // A failed future has no result, and asking for one gives null rather than an invalid object.
    EXPECT_EQ(cass_future_get_result(f.get()), nullptr);
    // The session stays unconnected: requests fail at once.
    Statement st(cass_statement_new("SELECT now() FROM system.local", 0));
    Future q(cass_session_execute(session.get(), st.get()));
    EXPECT_EQ(cass_future_error_code(q.get()), CASS_ERROR_LIB_NO_HOSTS_AVAILABLE);
  }
}

// Each refused value but the last is followed by a good one for the same setting, and consistency
// ends on a good one too. The cluster therefore has valid settings when it connects below, and
// what it lacks is a contact point.
TEST(CassConnect, ClusterSettingsRefuseBadValues) {
  Cluster c(cass_cluster_new());
  EXPECT_EQ(cass_cluster_set_port(c.get(), 0), CASS_ERROR_LIB_BAD_PARAMS);
  // A port must fit in 16 bits, so 70000 is beyond the limit of 65535.
  EXPECT_EQ(cass_cluster_set_port(c.get(), 70000), CASS_ERROR_LIB_BAD_PARAMS);
  EXPECT_EQ(cass_cluster_set_port(c.get(), 9042), CASS_OK);
  EXPECT_EQ(cass_cluster_set_num_threads_io(c.get(), 0), CASS_ERROR_LIB_BAD_PARAMS);
  EXPECT_EQ(cass_cluster_set_num_threads_io(c.get(), 2), CASS_OK);
  EXPECT_EQ(cass_cluster_set_queue_size_io(c.get(), 0), CASS_ERROR_LIB_BAD_PARAMS);
  EXPECT_EQ(cass_cluster_set_queue_size_io(c.get(), 8192), CASS_OK);
  EXPECT_EQ(cass_cluster_set_core_connections_per_host(c.get(), 0), CASS_ERROR_LIB_BAD_PARAMS);
  EXPECT_EQ(cass_cluster_set_core_connections_per_host(c.get(), 2), CASS_OK);
  EXPECT_EQ(cass_cluster_set_consistency(c.get(), CASS_CONSISTENCY_UNKNOWN), CASS_ERROR_LIB_BAD_PARAMS);
  EXPECT_EQ(cass_cluster_set_consistency(c.get(), CASS_CONSISTENCY_LOCAL_ONE), CASS_OK);
  // No contact points at all.
  Session s(cass_session_new());
  Future f(cass_session_connect(s.get(), c.get()));
  EXPECT_EQ(cass_future_error_code(f.get()), CASS_ERROR_LIB_NO_HOSTS_AVAILABLE);
}

TEST(CassConnect, SettingsAreUsedAndConnectingTwiceIsRefused) {
  Cluster c = MakeCluster(" " + Host() + " , " + Host());
  ASSERT_EQ(cass_cluster_set_core_connections_per_host(c.get(), 2), CASS_OK);
  ASSERT_EQ(cass_cluster_set_consistency(c.get(), CASS_CONSISTENCY_ONE), CASS_OK);
  Session s(cass_session_new());
  Future f(cass_session_connect(s.get(), c.get()));
  // Waits for the first connection, so the second attempt meets a connected session and not one
  // still connecting.
  ASSERT_EQ(cass_future_error_code(f.get()), CASS_OK) << Message(f.get());
  Future again(cass_session_connect(s.get(), c.get()));
  EXPECT_EQ(cass_future_error_code(again.get()), CASS_ERROR_LIB_UNABLE_TO_CONNECT);
  // The refused second attempt must leave the session usable.
  EXPECT_TRUE(Exec("SELECT key FROM system.local", s.get()));
}

TEST(CassConnect, ServerErrorsCarryTheServersCodeAndText) {
  std::string msg;
  // The keyword is misspelled on purpose: the parser rejects it, and the server's message quotes
  // the word that is searched for below.
  Statement bad(cass_statement_new("SELEKT * FROM system.local", 0));
  EXPECT_EQ(ExecError(bad.get(), &msg), CASS_ERROR_SERVER_SYNTAX_ERROR);
  EXPECT_NE(msg.find("SELEKT"), std::string::npos) << msg;
  // This one parses but names a table that does not exist, so the code is for an invalid query and
  // not a syntax error.
  Statement missing(cass_statement_new("SELECT * FROM system.no_such_table", 0));
  EXPECT_EQ(ExecError(missing.get(), &msg), CASS_ERROR_SERVER_INVALID_QUERY);
  EXPECT_NE(msg.find("no_such_table"), std::string::npos) << msg;
  // Server codes carry their source in the top byte: 2 shifted left by 24 bits is 0x2000000, plus
  // the protocol's own 0x1100.
  EXPECT_EQ(CASS_ERROR_SERVER_WRITE_TIMEOUT, 0x2001100);
  EXPECT_STREQ(cass_error_desc(CASS_OK), "Success");
  EXPECT_STRNE(cass_error_desc(CASS_ERROR_SERVER_SYNTAX_ERROR), "");
}

namespace CassConnectDetail {
// Guards the two vectors and the counter below. The vectors run in parallel: entry i of both
// belongs to the same message.
std::mutex s_logLock;
std::vector<std::string> s_logLines;
std::vector<std::string> s_logFiles;
int s_afterReset = 0;
void Collect(const CassLogMessage* m, void* data) {
  std::lock_guard<std::mutex> g(s_logLock);
  // The callback is registered with the address of s_logLines, so a call that carries any other
  // pointer is counted separately.
  if (data != &s_logLines) ++s_afterReset;
  s_logLines.emplace_back(m->message);
  // A message without a file still adds an empty entry, which keeps the vectors equally long for
  // the loop at the end of the test.
  s_logFiles.emplace_back(m->file ? m->file : "");
}
}  // namespace CassConnectDetail

TEST(CassConnect, FailuresReachTheLogCallbackUntilItIsReset) {
  using namespace CassConnectDetail;
  // The debug level lets through the events of a connection that succeeds, beyond the errors of
  // one that fails.
  cass_log_set_level(CASS_LOG_DEBUG);
  cass_log_set_callback(&Collect, &s_logLines);
  {
    // One attempt fails and one succeeds. The block ends before logging is reset, so what the
    // sessions log while being freed is collected too.
    Cluster cluster = MakeCluster(Host(), 1);
    Session session(cass_session_new());
    Future f(cass_session_connect(session.get(), cluster.get()));
    EXPECT_NE(cass_future_error_code(f.get()), CASS_OK);
    Session good(cass_session_new());
    Cluster ok = MakeCluster();
    Future g(cass_session_connect(good.get(), ok.get()));
    EXPECT_EQ(cass_future_error_code(g.get()), CASS_OK);
  }
  cass_log_set_level(CASS_LOG_DISABLED);
  cass_log_set_callback(nullptr, nullptr);
  size_t atReset;
  {
    std::lock_guard<std::mutex> g(s_logLock);
    // Remembers the count before the next failing attempt, which must not change it.
    atReset = s_logLines.size();
  }
  // Nothing reaches the old callback once it is reset.
  {
    Cluster cluster = MakeCluster(Host(), 1);
    Session session(cass_session_new());
    Future f(cass_session_connect(session.get(), cluster.get()));
    // Only waits for the attempt to end; its outcome does not matter here.
    cass_future_wait(f.get());
  }
  std::lock_guard<std::mutex> g(s_logLock);
  EXPECT_EQ(s_afterReset, 0);
  EXPECT_EQ(s_logLines.size(), atReset);
  bool ours = false, crates = false;
  for (size_t i = 0; i < s_logLines.size(); ++i) {
    if (s_logLines[i].find("Unable to connect") != std::string::npos) ours = true;
    // Told apart by the source file recorded with the message, not by its text.
    if (s_logFiles[i].find("scylla") != std::string::npos) crates = true;
  }
  EXPECT_TRUE(ours) << "this library's own message";
  EXPECT_TRUE(crates) << "the crate's events";
}

TEST(CassConnect, HostNamesOfContactPointsAndFiltersAreResolved) {
  // localhost is the node (127.0.0.1) and ::1, where nothing listens.
  if (Host() != "127.0.0.1") GTEST_SKIP() << "the node is not on 127.0.0.1";
  struct Case {
    const char* white;
    const char* black;
    CassError expected;
  };
  // The unused filter is an empty string. Allowing localhost leaves the node reachable, while
  // blocking it removes the only one.
  const Case cases[] = {
      {"localhost", "", CASS_OK},
      {"", "localhost", CASS_ERROR_LIB_NO_HOSTS_AVAILABLE},
  };
  for (const Case& c : cases) {
    Cluster cluster = MakeCluster("localhost");
    cass_cluster_set_whitelist_filtering(cluster.get(), c.white);
    cass_cluster_set_blacklist_filtering(cluster.get(), c.black);
    Session s(cass_session_new());
    Future f(cass_session_connect(s.get(), cluster.get()));
    EXPECT_EQ(cass_future_error_code(f.get()), c.expected) << c.white << "/" << c.black << ": " << Message(f.get());
    // A query is tried only where connecting should work, to show that the filter left a usable
    // node.
    if (c.expected == CASS_OK) {
      EXPECT_TRUE(Exec("SELECT key FROM system.local", s.get()));
    }
  }
}
