// After fork(): a session made in the parent refuses to work in the child
// with a clear error, and a new session made in the child works; a future
// the parent left unfinished ends in the child at once with that error.
#include "CassTestSupport.h"
#include "ChildWithErrors.h"

#include <chrono>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace CassTest;

namespace CassForkDetail {

// Runs in the child; its exit code says what failed.
int InChild(CassSession* inherited) {
  Statement st(cass_statement_new("SELECT key FROM system.local", 0));
  Future old(cass_session_execute(inherited, st.get()));
  if (cass_future_error_code(old.get()) != CASS_ERROR_LIB_OTHER_PROCESS) return 2;
  if (Message(old.get()).find("another process") == std::string::npos) return 3;
  CassSession* fresh = cass_session_new();
  Cluster c = MakeCluster();
  Future cf(cass_session_connect(fresh, c.get()));
  if (cass_future_error_code(cf.get()) != CASS_OK) return 4;
  Future q(cass_session_execute(fresh, st.get()));
  if (cass_future_error_code(q.get()) != CASS_OK) return 5;
  Result r(cass_future_get_result(q.get()));
  if (cass_result_row_count(r.get()) != 1) return 6;
  cass_session_free(fresh);
  // The inherited session is released without touching the parent's threads.
  return 0;
}

// The child's exit status; a child that hangs is killed and fails the test.
void ExpectChildSucceeds(int (*in_work)(void*), void* in_argument) {
  fflush(nullptr);
  const QuarnTest::ChildOutcome child =
      QuarnTest::RunInChildReadingErrors([&]() { _exit(in_work(in_argument)); }, std::chrono::seconds(120));
  ASSERT_TRUE(child.m_ended) << "the child hung: " << child.m_errors;
  ASSERT_TRUE(WIFEXITED(child.m_status)) << "the child crashed: " << child.m_errors;
  EXPECT_EQ(WEXITSTATUS(child.m_status), 0) << child.m_errors;
}

TEST(CassFork, AChildRefusesInheritedSessionsAndMakesItsOwn) {
  CassSession* parent = Shared();
  ASSERT_TRUE(Exec("SELECT key FROM system.local"));
  ExpectChildSucceeds([](void* in_parent) { return InChild(static_cast<CassSession*>(in_parent)); }, parent);
  // The parent's session is untouched.
  EXPECT_TRUE(Exec("SELECT key FROM system.local"));
}

// Waits for the parent's unfinished connect, which no thread of the child
// can end: it must end at once, refused as the session's requests are.
int AwaitInherited(CassFuture* unfinished) {
  const auto start = std::chrono::steady_clock::now();
  if (!cass_future_wait_timed(unfinished, 20 * 1000 * 1000)) return 2;
  if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) return 3;
  if (cass_future_error_code(unfinished) != CASS_ERROR_LIB_OTHER_PROCESS) return 4;
  if (Message(unfinished).find("another process") == std::string::npos) return 5;
  return 0;
}

TEST(CassFork, AFutureUnfinishedAtTheForkEndsInTheChild) {
  // A node that never answers: the kernel completes the TCP connect, nothing
  // accepts, so the connect waits for its connect timeout.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  Cluster c = MakeCluster("127.0.0.1", ntohs(address.sin_port));
  cass_cluster_set_connect_timeout(c.get(), 60000);
  CassSession* session = cass_session_new();
  CassFuture* connect = cass_session_connect(session, c.get());
  ASSERT_FALSE(cass_future_ready(connect)) << "the connect to a silent node ended at once";
  ExpectChildSucceeds([](void* in_future) { return AwaitInherited(static_cast<CassFuture*>(in_future)); }, connect);
  // The parent's connect is still its own: unfinished, and given up on.
  EXPECT_FALSE(cass_future_ready(connect));
  cass_future_free(connect);
  cass_session_free(session);
  close(listener);
}

}  // namespace CassForkDetail
