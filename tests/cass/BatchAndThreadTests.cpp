// Logged, unlogged and counter batches; callbacks on the library's threads
// (and at once on a finished future, freeing it); several threads sharing
// one session; freeing a session with requests in flight.
#include "CassTestSupport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace CassTest;

namespace CassBatchDetail {

void MakeTables() {
  static bool made = [] {
    OwnKeyspace();
    Exec("CREATE TABLE IF NOT EXISTS cass_it.batched (k int, c int, v text, PRIMARY KEY (k, c))");
    Exec("CREATE TABLE IF NOT EXISTS cass_it.hits (name text PRIMARY KEY, n counter)");
    Exec("CREATE TABLE IF NOT EXISTS cass_it.threads (id int PRIMARY KEY, v int)");
    return true;
  }();
  (void)made;
}

size_t Count(const std::string& where) {
  Result r = Exec("SELECT COUNT(*) FROM cass_it.batched WHERE " + where);
  return static_cast<size_t>(Int64(cass_row_get_column(cass_result_first_row(r.get()), 0)));
}

TEST(CassBatches, LoggedAndUnloggedBatchesApplyEveryStatement) {
  MakeTables();
  Prepared ins = Prepare("INSERT INTO cass_it.batched (k, c, v) VALUES (?, ?, ?)");
  for (CassBatchType type : {CASS_BATCH_TYPE_LOGGED, CASS_BATCH_TYPE_UNLOGGED}) {
    int k = type == CASS_BATCH_TYPE_LOGGED ? 1 : 2;
    Exec("DELETE FROM cass_it.batched WHERE k = " + std::to_string(k));
    Batch b(cass_batch_new(type));
    ASSERT_EQ(cass_batch_set_consistency(b.get(), CASS_CONSISTENCY_ONE), CASS_OK);
    for (int c = 0; c < 10; ++c) {
      Statement st(cass_prepared_bind(ins.get()));
      cass_statement_bind_int32(st.get(), 0, k);
      cass_statement_bind_int32(st.get(), 1, c);
      cass_statement_bind_string(st.get(), 2, "v");
      ASSERT_EQ(cass_batch_add_statement(b.get(), st.get()), CASS_OK);
      // The batch keeps its own copy: the statement may go now.
    }
    // A plain statement with a bound value, and one with none.
    Statement plain(cass_statement_new("INSERT INTO cass_it.batched (k, c, v) VALUES (?, 10, 'plain')", 1));
    cass_statement_bind_int32(plain.get(), 0, k);
    ASSERT_EQ(cass_batch_add_statement(b.get(), plain.get()), CASS_OK);
    Statement literal(cass_statement_new(
        ("INSERT INTO cass_it.batched (k, c, v) VALUES (" + std::to_string(k) + ", 11, 'lit')").c_str(), 0));
    ASSERT_EQ(cass_batch_add_statement(b.get(), literal.get()), CASS_OK);
    Future f(cass_session_execute_batch(Shared(), b.get()));
    ASSERT_EQ(cass_future_error_code(f.get()), CASS_OK) << Message(f.get());
    Result r(cass_future_get_result(f.get()));
    EXPECT_TRUE(r);
    EXPECT_EQ(Count("k = " + std::to_string(k)), 12u) << type;
  }
}

TEST(CassBatches, CounterBatchesAndTheirMistakes) {
  MakeTables();
  Exec("TRUNCATE cass_it.hits");
  Prepared inc = Prepare("UPDATE cass_it.hits SET n = n + ? WHERE name = ?");
  Batch b(cass_batch_new(CASS_BATCH_TYPE_COUNTER));
  for (int i = 1; i <= 4; ++i) {
    Statement st(cass_prepared_bind(inc.get()));
    cass_statement_bind_int64(st.get(), 0, i);
    cass_statement_bind_string(st.get(), 1, i % 2 ? "odd" : "even");
    cass_batch_add_statement(b.get(), st.get());
  }
  Future f(cass_session_execute_batch(Shared(), b.get()));
  ASSERT_EQ(cass_future_error_code(f.get()), CASS_OK) << Message(f.get());
  Result r = Exec("SELECT n FROM cass_it.hits WHERE name = 'even'");
  EXPECT_EQ(Int64(cass_row_get_column(cass_result_first_row(r.get()), 0)), 6);

  // A counter update in a logged batch is refused by the server.
  Batch logged(cass_batch_new(CASS_BATCH_TYPE_LOGGED));
  Statement st(cass_prepared_bind(inc.get()));
  cass_statement_bind_int64(st.get(), 0, 1);
  cass_statement_bind_string(st.get(), 1, "odd");
  cass_batch_add_statement(logged.get(), st.get());
  Future bad(cass_session_execute_batch(Shared(), logged.get()));
  EXPECT_EQ(cass_future_error_code(bad.get()), CASS_ERROR_SERVER_INVALID_QUERY) << Message(bad.get());
  EXPECT_EQ(cass_batch_new(static_cast<CassBatchType>(9)), nullptr);
}

struct CallbackState {
  std::mutex lock;
  std::condition_variable done;
  int calls = 0;
  std::thread::id thread;
  CassError code = CASS_OK;
};

void OnDone(CassFuture* f, void* data) {
  auto* s = static_cast<CallbackState*>(data);
  CassError rc = cass_future_error_code(f);  // done: does not block
  std::lock_guard<std::mutex> g(s->lock);
  s->code = rc;
  s->thread = std::this_thread::get_id();
  ++s->calls;
  s->done.notify_all();
}

void OnDoneAndFree(CassFuture* f, void* data) {
  OnDone(f, data);
  cass_future_free(f);
}

struct NestedWait {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  CassError nested = CASS_OK;
  cass_bool_t timed = cass_true;
  std::thread::id thread;
};

// Waits, inside a callback, for a request that cannot have finished yet.
void WaitInside(CassFuture*, void* data) {
  auto* n = static_cast<NestedWait*>(data);
  Statement st(cass_statement_new("SELECT id, label FROM quarn_paging.items", 0));
  CassFuture* slow = cass_session_execute(Shared(), st.get());
  // A timed wait is refused too (it would block the thread for as long).
  cass_bool_t timed = cass_future_wait_timed(slow, 60 * 1000 * 1000);
  CassError rc = cass_future_error_code(slow);
  cass_future_free(slow);
  std::lock_guard<std::mutex> g(n->lock);
  n->nested = rc;
  n->timed = timed;
  n->thread = std::this_thread::get_id();
  n->finished = true;
  n->done.notify_all();
}

TEST(CassCallbacks, WaitingInsideACallbackIsRefusedInsteadOfBlocking) {
  NestedWait n;
  Statement st(cass_statement_new("SELECT key FROM system.local", 0));
  Future f(cass_session_execute(Shared(), st.get()));
  ASSERT_EQ(cass_future_set_callback(f.get(), &WaitInside, &n), CASS_OK);
  std::unique_lock<std::mutex> g(n.lock);
  ASSERT_TRUE(n.done.wait_for(g, std::chrono::seconds(30), [&] { return n.finished; }));
  // On the library's thread the wait was refused; had the callback run at
  // once on this thread (the request already done), it could wait.
  if (n.thread != std::this_thread::get_id()) {
    EXPECT_EQ(n.nested, CASS_ERROR_LIB_INVALID_STATE) << std::hex << n.nested;
    EXPECT_EQ(n.timed, cass_false);
  } else {
    EXPECT_EQ(n.nested, CASS_OK);
    EXPECT_EQ(n.timed, cass_true);
  }
}

TEST(CassCallbacks, RunOnTheLibrarysThreadsOrAtOnce) {
  CallbackState s;
  Statement st(cass_statement_new("SELECT release_version FROM system.local", 0));
  {
    CassFuture* f = cass_session_execute(Shared(), st.get());
    ASSERT_EQ(cass_future_set_callback(f, &OnDoneAndFree, &s), CASS_OK);
    std::unique_lock<std::mutex> g(s.lock);
    ASSERT_TRUE(s.done.wait_for(g, std::chrono::seconds(30), [&] { return s.calls == 1; }));
    EXPECT_EQ(s.code, CASS_OK);
  }
  // Already done: the callback runs at once, on this thread.
  Future f(cass_session_execute(Shared(), st.get()));
  cass_future_wait(f.get());
  ASSERT_EQ(cass_future_set_callback(f.get(), &OnDone, &s), CASS_OK);
  {
    std::lock_guard<std::mutex> g(s.lock);
    EXPECT_EQ(s.calls, 2);
    EXPECT_EQ(s.thread, std::this_thread::get_id());
  }
  EXPECT_EQ(cass_future_set_callback(f.get(), &OnDone, &s), CASS_ERROR_LIB_CALLBACK_ALREADY_SET);
  // A failing request reports its error to the callback.
  Statement bad(cass_statement_new("SELECT * FROM no_such_keyspace.t", 0));
  CassFuture* fb = cass_session_execute(Shared(), bad.get());
  cass_future_set_callback(fb, &OnDoneAndFree, &s);
  std::unique_lock<std::mutex> g(s.lock);
  ASSERT_TRUE(s.done.wait_for(g, std::chrono::seconds(30), [&] { return s.calls == 3; }));
  EXPECT_EQ(s.code, CASS_ERROR_SERVER_INVALID_QUERY);
}

TEST(CassThreads, SeveralThreadsShareOneSession) {
  MakeTables();
  Prepared ins = Prepare("INSERT INTO cass_it.threads (id, v) VALUES (?, ?)");
  Prepared sel = Prepare("SELECT v FROM cass_it.threads WHERE id = ?");
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        int id = t * 1000 + i;
        Statement w(cass_prepared_bind(ins.get()));
        cass_statement_bind_int32(w.get(), 0, id);
        cass_statement_bind_int32(w.get(), 1, id * 2);
        Future fw(cass_session_execute(Shared(), w.get()));
        if (cass_future_error_code(fw.get()) != CASS_OK) ++failures;
        Statement r(cass_prepared_bind(sel.get()));
        cass_statement_bind_int32(r.get(), 0, id);
        Future fr(cass_session_execute(Shared(), r.get()));
        Result res(cass_future_get_result(fr.get()));
        cass_int32_t v = 0;
        if (!res || cass_value_get_int32(cass_row_get_column(cass_result_first_row(res.get()), 0), &v) != CASS_OK ||
            v != id * 2)
          ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(CassThreads, FreeingASessionWaitsForItsRequests) {
  Session s(cass_session_new());
  Cluster c = MakeCluster();
  Future cf(cass_session_connect(s.get(), c.get()));
  ASSERT_EQ(cass_future_error_code(cf.get()), CASS_OK);
  std::vector<CassFuture*> pending;
  Statement st(cass_statement_new("SELECT id FROM quarn_paging.items LIMIT 2000", 0));
  for (int i = 0; i < 20; ++i) pending.push_back(cass_session_execute(s.get(), st.get()));
  s.reset();  // waits for the 20 requests
  for (CassFuture* f : pending) {
    EXPECT_TRUE(cass_future_ready(f));
    EXPECT_EQ(cass_future_error_code(f), CASS_OK);
    Result r(cass_future_get_result(f));
    EXPECT_EQ(cass_result_row_count(r.get()), 2000u);
    cass_future_free(f);
  }
}

std::mutex s_releaseLogLock;
std::vector<std::string> s_releaseComplaints;
void CollectReleaseComplaints(const CassLogMessage* m, void*) {
  const std::string text(m->message);
  if (text.find("release of") != std::string::npos) {
    std::lock_guard<std::mutex> g(s_releaseLogLock);
    s_releaseComplaints.push_back(text);
  }
}

std::vector<std::string> TakeReleaseComplaints() {
  std::lock_guard<std::mutex> g(s_releaseLogLock);
  std::vector<std::string> taken;
  taken.swap(s_releaseComplaints);
  return taken;
}

TEST(CassThreads, ReleaseFunctionsAcceptAnyHandle) {
  // The driver's holders free batches and results with the statement's
  // release function and user types with the iterator's: every release
  // function frees whatever handle it is given.  A release that took its
  // handle leaves nothing held, so releasing the same pointer again is
  // refused with a complaint in the log; a release that failed to take it
  // would let the second one through silently.
  cass_log_set_level(CASS_LOG_ERROR);
  cass_log_set_callback(&CollectReleaseComplaints, nullptr);
  TakeReleaseComplaints();
  Statement st(cass_statement_new("SELECT key FROM system.local", 0));
  Future f(cass_session_execute(Shared(), st.get()));
  const CassResult* result = cass_future_get_result(f.get());
  ASSERT_NE(result, nullptr) << "the query on system.local failed";
  struct Case {
    const char* what;
    void* handle;
    void (*release)(void*);
  };
  const Case cases[] = {
      {"a batch through cass_statement_free", cass_batch_new(CASS_BATCH_TYPE_LOGGED),
       [](void* p) { cass_statement_free(static_cast<CassStatement*>(p)); }},
      {"a result through cass_statement_free", const_cast<CassResult*>(result),
       [](void* p) { cass_statement_free(static_cast<CassStatement*>(p)); }},
      {"a tuple through cass_iterator_free", cass_tuple_new(1),
       [](void* p) { cass_iterator_free(static_cast<CassIterator*>(p)); }},
      {"a statement through cass_result_free", cass_statement_new("SELECT 1", 0),
       [](void* p) { cass_result_free(static_cast<const CassResult*>(p)); }},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.handle, nullptr) << c.what;
    c.release(c.handle);
    EXPECT_TRUE(TakeReleaseComplaints().empty()) << c.what;
    // Nothing is made between the two releases, so the address is not handed out again.
    c.release(c.handle);
    const std::vector<std::string> second = TakeReleaseComplaints();
    ASSERT_EQ(second.size(), 1u) << c.what;
    EXPECT_NE(second[0].find("not held"), std::string::npos) << c.what << ": " << second[0];
  }
  // Null is no handle and no complaint.
  cass_statement_free(nullptr);
  cass_result_free(nullptr);
  cass_iterator_free(nullptr);
  EXPECT_TRUE(TakeReleaseComplaints().empty());
  cass_log_set_level(CASS_LOG_DISABLED);
  cass_log_set_callback(nullptr, nullptr);
}

}  // namespace CassBatchDetail
