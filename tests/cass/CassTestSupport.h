// Shared helpers of the cass_* integration tests: the node's address from
// the environment, one connected session for the whole binary, owning
// holders for the interface's handles, and small query helpers.
#pragma once

#include <cass.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace CassTest {

// An empty variable counts as unset: the second test looks at the first character, so exporting
// the variable with no text still gives 127.0.0.1.
inline std::string Host() {
  const char* h = std::getenv("QUARN_TEST_CASSANDRA_HOST");
  return h && *h ? h : "127.0.0.1";
}

// Follows the same rule as the host, so unset and empty both give 9042.
inline int Port() {
  const char* p = std::getenv("QUARN_TEST_CASSANDRA_PORT");
  return p && *p ? std::atoi(p) : 9042;
}

// Stateless deleters for the holders below. unique_ptr skips its deleter for a null pointer, so a
// holder made from a failed call frees nothing. Prepared statements and results take const
// pointers because the interface hands them out as const.
struct FreeCluster { void operator()(CassCluster* p) const { cass_cluster_free(p); } };
struct FreeSession { void operator()(CassSession* p) const { cass_session_free(p); } };
struct FreeFuture { void operator()(CassFuture* p) const { cass_future_free(p); } };
struct FreeStatement { void operator()(CassStatement* p) const { cass_statement_free(p); } };
struct FreePrepared { void operator()(const CassPrepared* p) const { cass_prepared_free(p); } };
struct FreeBatch { void operator()(CassBatch* p) const { cass_batch_free(p); } };
struct FreeResult { void operator()(const CassResult* p) const { cass_result_free(p); } };
struct FreeIterator { void operator()(CassIterator* p) const { cass_iterator_free(p); } };
struct FreeCollection { void operator()(CassCollection* p) const { cass_collection_free(p); } };
struct FreeTuple { void operator()(CassTuple* p) const { cass_tuple_free(p); } };
struct FreeUserType { void operator()(CassUserType* p) const { cass_user_type_free(p); } };

using Cluster = std::unique_ptr<CassCluster, FreeCluster>;
using Session = std::unique_ptr<CassSession, FreeSession>;
using Future = std::unique_ptr<CassFuture, FreeFuture>;
using Statement = std::unique_ptr<CassStatement, FreeStatement>;
using Prepared = std::unique_ptr<const CassPrepared, FreePrepared>;
using Batch = std::unique_ptr<CassBatch, FreeBatch>;
using Result = std::unique_ptr<const CassResult, FreeResult>;
using Iterator = std::unique_ptr<CassIterator, FreeIterator>;
using Collection = std::unique_ptr<CassCollection, FreeCollection>;
using Tuple = std::unique_ptr<CassTuple, FreeTuple>;
using UserType = std::unique_ptr<CassUserType, FreeUserType>;

// The caller owns the cluster and may still change it before connecting, as the connection tests
// do with a shorter connect timeout. The host may also be a comma-separated list.
inline Cluster MakeCluster(const std::string& host = Host(), int port = Port()) {
  Cluster c(cass_cluster_new());
  cass_cluster_set_contact_points(c.get(), host.c_str());
  cass_cluster_set_port(c.get(), port);
  // Both timeouts are in milliseconds, so 10000 is ten seconds and the macro's seconds are
  // multiplied by 1000.
  cass_cluster_set_connect_timeout(c.get(), 10000);
  cass_cluster_set_request_timeout(c.get(), QUARN_TEST_REQUEST_TIMEOUT_SECONDS * 1000);
  return c;
}

// The interface returns a pointer and a length into memory tied to the future, so the text is
// copied and stays usable after the future is freed.
inline std::string Message(CassFuture* f) {
  const char* m = nullptr;
  size_t n = 0;
  cass_future_error_message(f, &m, &n);
  return std::string(m ? m : "", n);
}

// The session that every test shares; connected once.
inline CassSession* Shared() {
  // Built on the first call and held as a raw pointer that is never freed, so no destructor closes
  // the session while the process exits. If connecting fails, the failure is recorded in the test
  // that came first and the session is still returned.
  static CassSession* s = [] {
    CassSession* session = cass_session_new();
    Cluster cluster = MakeCluster();
    Future f(cass_session_connect(session, cluster.get()));
    // Asking for the code waits until the attempt has finished, so the cluster and the future can
    // go out of scope afterwards.
    CassError rc = cass_future_error_code(f.get());
    if (rc != CASS_OK) {
      ADD_FAILURE() << "connect to " << Host() << ":" << Port() << " failed: " << Message(f.get());
    }
    return session;
  }();
  return s;
}

// Runs a statement; fails the test (and returns null) on an error.
inline Result Exec(CassStatement* st, CassSession* session = Shared()) {
  // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
  // that returns one. A caller that goes on to read rows must check the holder for null itself.
  Future f(cass_session_execute(session, st));
  CassError rc = cass_future_error_code(f.get());
  EXPECT_EQ(rc, CASS_OK) << cass_error_desc(rc) << ": " << Message(f.get());
  return Result(cass_future_get_result(f.get()));
}

inline Result Exec(const std::string& cql, CassSession* session = Shared()) {
  // The 0 is the number of bound parameters, so the text must hold no markers. The statement
  // outlives the request because the other overload waits for it.
  Statement st(cass_statement_new(cql.c_str(), 0));
  return Exec(st.get(), session);
}

// Waits like Exec and gives an empty holder on failure, so check it before binding.
inline Prepared Prepare(const std::string& cql, CassSession* session = Shared()) {
  Future f(cass_session_prepare(session, cql.c_str()));
  CassError rc = cass_future_error_code(f.get());
  EXPECT_EQ(rc, CASS_OK) << Message(f.get());
  return Prepared(cass_future_get_prepared(f.get()));
}

// The error code of running a statement, and its message.
inline CassError ExecError(CassStatement* st, std::string* message = nullptr, CassSession* session = Shared()) {
  // Expects nothing about the code, since callers use it for statements that should fail.
  Future f(cass_session_execute(session, st));
  CassError rc = cass_future_error_code(f.get());
  if (message) *message = Message(f.get());
  return rc;
}

// A null value or one that is not text fails the expectation and yields an empty string. The copy
// is independent of the result's memory.
inline std::string Text(const CassValue* v) {
  const char* s = nullptr;
  size_t n = 0;
  EXPECT_EQ(cass_value_get_string(v, &s, &n), CASS_OK);
  return std::string(s ? s : "", n);
}

// Built with the length, so zero bytes inside a blob are kept.
inline std::string Bytes(const CassValue* v) {
  const cass_byte_t* b = nullptr;
  size_t n = 0;
  EXPECT_EQ(cass_value_get_bytes(v, &b, &n), CASS_OK);
  return std::string(reinterpret_cast<const char*>(b), n);
}

// A failed read marks the test as failed and returns the initial 0.
inline cass_int32_t Int(const CassValue* v) {
  cass_int32_t x = 0;
  EXPECT_EQ(cass_value_get_int32(v, &x), CASS_OK);
  return x;
}

inline cass_int64_t Int64(const CassValue* v) {
  cass_int64_t x = 0;
  EXPECT_EQ(cass_value_get_int64(v, &x), CASS_OK);
  return x;
}

// A keyspace of these tests' own, made once.
inline const char* OwnKeyspace() {
  // The static runs the statement on the first call. IF NOT EXISTS accepts a keyspace left by an
  // earlier run, and one replica is enough for a single node.
  static bool made = [] {
    Exec("CREATE KEYSPACE IF NOT EXISTS cass_it WITH replication = "
        "{'class': 'SimpleStrategy', 'replication_factor': 1}");
    return true;
  }();
  (void)made;
  return "cass_it";
}

}  // namespace CassTest
