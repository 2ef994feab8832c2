// Load balancing and host filters over the 3-node variant (127.0.0.1 and
// 127.0.0.2 in dc1, 127.0.0.3 in dc2): which nodes coordinate the queries,
// read from system.local and from the server's traces; and a white list
// that leaves no node.  Skipped when the variant is not running.
#include "CassTestSupport.h"

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace CassTest;

namespace CassRoutingDetail {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string InetText(const CassValue* v) {
  CassInet in{};
  EXPECT_EQ(cass_value_get_inet(v, &in), CASS_OK);
  std::string s;
  for (int i = 0; i < in.address_length; ++i) s += (i ? "." : "") + std::to_string(in.address[i]);
  return s;
}

#define NEED_MULTI \
  if (Env("QUARN_TEST_MULTI_PORT").empty()) GTEST_SKIP() << "the 3-node variant is not running"

Cluster Multi(const std::string& contact = "127.0.0.1") {
  return MakeCluster(contact, std::atoi(Env("QUARN_TEST_MULTI_PORT").c_str()));
}

Session Connect(CassCluster* c, CassError* rc = nullptr) {
  Session s(cass_session_new());
  Future f(cass_session_connect(s.get(), c));
  CassError code = cass_future_error_code(f.get());
  if (rc)
    *rc = code;
  else
    EXPECT_EQ(code, CASS_OK) << Message(f.get());
  return s;
}

// The coordinators of `n` queries of system.local.
std::set<std::string> Coordinators(CassSession* s, int n = 30) {
  std::set<std::string> out;
  for (int i = 0; i < n; ++i) {
    Result r = Exec("SELECT broadcast_address FROM system.local", s);
    if (r) out.insert(InetText(cass_row_get_column(cass_result_first_row(r.get()), 0)));
  }
  return out;
}

using Set = std::set<std::string>;

TEST(CassRouting, PoliciesAndFiltersChooseTheCoordinators) {
  NEED_MULTI;
  struct Case {
    const char* what;
    void (*setup)(CassCluster*);
    Set expected;
  } cases[] = {
      {"round robin", [](CassCluster* c) { cass_cluster_set_load_balance_round_robin(c); },
       {"127.0.0.1", "127.0.0.2", "127.0.0.3"}},
      {"data-centre-aware, local dc1", [](CassCluster*) {}, {"127.0.0.1", "127.0.0.2"}},
      {"black list", [](CassCluster* c) {
         cass_cluster_set_load_balance_round_robin(c);
         cass_cluster_set_blacklist_filtering(c, "127.0.0.2");
       }, {"127.0.0.1", "127.0.0.3"}},
      // The contact point (node 1) is on the white list: a contact point
      // the lists exclude is not used to find the others either.
      {"white list", [](CassCluster* c) {
         cass_cluster_set_load_balance_round_robin(c);
         cass_cluster_set_whitelist_filtering(c, "127.0.0.1, 127.0.0.3");
       }, {"127.0.0.1", "127.0.0.3"}},
      // Node 1's data centre is known only once the cluster was read
      // through it: the session is then made again through node 3.
      {"white dc list", [](CassCluster* c) { cass_cluster_set_whitelist_dc_filtering(c, "dc2"); }, {"127.0.0.3"}},
      {"black dc list", [](CassCluster* c) {
         cass_cluster_set_load_balance_round_robin(c);
         cass_cluster_set_blacklist_dc_filtering(c, "dc2");
       }, {"127.0.0.1", "127.0.0.2"}},
      {"empty lists change nothing", [](CassCluster* c) {
         cass_cluster_set_load_balance_round_robin(c);
         cass_cluster_set_whitelist_filtering(c, "");
         cass_cluster_set_blacklist_filtering(c, "");
         cass_cluster_set_whitelist_dc_filtering(c, "");
         cass_cluster_set_blacklist_dc_filtering(c, "");
       }, {"127.0.0.1", "127.0.0.2", "127.0.0.3"}},
  };
  for (const Case& k : cases) {
    Cluster c = Multi();
    k.setup(c.get());
    Session s = Connect(c.get());
    EXPECT_EQ(Coordinators(s.get()), k.expected) << k.what;
  }
}

TEST(CassRouting, AWhiteListThatLeavesNoNodeFailsTheConnect) {
  Cluster c = MakeCluster();
  cass_cluster_set_whitelist_filtering(c.get(), "127.0.0.99");
  Session s(cass_session_new());
  Future f(cass_session_connect(s.get(), c.get()));
  EXPECT_EQ(cass_future_error_code(f.get()), CASS_ERROR_LIB_NO_HOSTS_AVAILABLE);
  // The driver's words, not the client library's.
  EXPECT_EQ(Message(f.get()), "No hosts available: the host filters leave no node to connect to");
}

// The node owning a token: num_tokens is 1, so each node owns the range
// up to its own token.
std::string Owner(const std::map<long long, std::string>& ring, long long token) {
  auto it = ring.lower_bound(token);
  return it == ring.end() ? ring.begin()->second : it->second;
}

std::string TraceCoordinator(CassSession* s, const CassUuid& id) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    Statement st(cass_statement_new("SELECT coordinator FROM system_traces.sessions WHERE session_id = ?", 1));
    cass_statement_bind_uuid(st.get(), 0, id);
    cass_statement_set_consistency(st.get(), CASS_CONSISTENCY_ONE);
    Result r = Exec(st.get(), s);
    if (r && cass_result_row_count(r.get()) == 1) {
      const CassValue* v = cass_row_get_column(cass_result_first_row(r.get()), 0);
      if (!cass_value_is_null(v)) return InetText(v);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

TEST(CassRouting, TokenAwareRequestsGoToTheReplica) {
  NEED_MULTI;
  Cluster c = Multi();
  cass_cluster_set_load_balance_round_robin(c.get());
  Session s = Connect(c.get());
  Exec("CREATE KEYSPACE IF NOT EXISTS cass_routing WITH replication = "
       "{'class': 'SimpleStrategy', 'replication_factor': 1}", s.get());
  Exec("CREATE TABLE IF NOT EXISTS cass_routing.t (k int PRIMARY KEY, v int)", s.get());
  std::map<long long, std::string> ring;
  // system.local and system.peers may come from different coordinators:
  // read until every node's token is known.
  for (int attempt = 0; attempt < 20 && ring.size() < 3; ++attempt) {
    Result local = Exec("SELECT broadcast_address, tokens FROM system.local", s.get());
    Result peers = Exec("SELECT peer, tokens FROM system.peers", s.get());
    for (const CassResult* r : {local.get(), peers.get()}) {
      Iterator it(cass_iterator_from_result(r));
      while (cass_iterator_next(it.get())) {
        const CassRow* row = cass_iterator_get_row(it.get());
        std::string addr = InetText(cass_row_get_column(row, 0));
        Iterator tokens(cass_iterator_from_collection(cass_row_get_column(row, 1)));
        while (cass_iterator_next(tokens.get())) ring[std::stoll(Text(cass_iterator_get_value(tokens.get())))] = addr;
      }
    }
  }
  ASSERT_EQ(ring.size(), 3u);
  Prepared sel = Prepare("SELECT v FROM cass_routing.t WHERE k = ?", s.get());
  Prepared tok = Prepare("SELECT token(k) FROM cass_routing.t WHERE k = ?", s.get());
  Prepared ins = Prepare("INSERT INTO cass_routing.t (k, v) VALUES (?, 0)", s.get());
  std::set<std::string> owners;
  for (int k = 0; k < 8; ++k) {
    Statement w(cass_prepared_bind(ins.get()));
    cass_statement_bind_int32(w.get(), 0, k);
    Exec(w.get(), s.get());
    Statement t(cass_prepared_bind(tok.get()));
    cass_statement_bind_int32(t.get(), 0, k);
    Result tr = Exec(t.get(), s.get());
    std::string owner = Owner(ring, Int64(cass_row_get_column(cass_result_first_row(tr.get()), 0)));
    owners.insert(owner);
    for (int i = 0; i < 3; ++i) {
      Statement st(cass_prepared_bind(sel.get()));
      cass_statement_bind_int32(st.get(), 0, k);
      cass_statement_set_tracing(st.get(), cass_true);
      Future f(cass_session_execute(s.get(), st.get()));
      ASSERT_EQ(cass_future_error_code(f.get()), CASS_OK);
      CassUuid id{};
      ASSERT_EQ(cass_future_tracing_id(f.get(), &id), CASS_OK);
      EXPECT_EQ(TraceCoordinator(s.get(), id), owner) << "key " << k;
    }
  }
  EXPECT_GT(owners.size(), 1u) << "the keys should spread over the nodes";
  // Untraced requests have no trace id.
  Statement plain(cass_prepared_bind(sel.get()));
  cass_statement_bind_int32(plain.get(), 0, 1);
  Future f(cass_session_execute(s.get(), plain.get()));
  CassUuid id{};
  EXPECT_EQ(cass_future_tracing_id(f.get(), &id), CASS_ERROR_LIB_NO_TRACING_ID);
}

}  // namespace CassRoutingDetail
