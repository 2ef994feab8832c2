// After fork(): a session made in the parent refuses to work in the child
// with a clear error, and a new session made in the child works.
#include "CassTestSupport.h"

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

TEST(CassFork, AChildRefusesInheritedSessionsAndMakesItsOwn) {
  CassSession* parent = Shared();
  ASSERT_TRUE(Exec("SELECT key FROM system.local"));
  fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(InChild(parent));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The parent's session is untouched.
  EXPECT_TRUE(Exec("SELECT key FROM system.local"));
}

}  // namespace CassForkDetail
