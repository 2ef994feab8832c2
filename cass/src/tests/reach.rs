//! What a connect waits for and what a connection outlasts, against scripted
//! nodes of the test's own: a listener that never accepts stands for a node
//! whose process is stopped (its kernel completes the TCP connect, nothing
//! answers).

use std::net::SocketAddr;
use std::time::{Duration, Instant};

use scylla::errors::{DbError, ExecutionError, RequestAttemptError};
use tokio::net::TcpListener;

use super::unsent::scripted;
use crate::cluster::ClusterConfig;
use crate::error::{CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, CASS_ERROR_LIB_REQUEST_TIMED_OUT};
use crate::reach::{self, Answer};
use crate::session::connect;

fn config(hosts: &[&str], port: u16, connect_timeout: Duration) -> ClusterConfig {
    ClusterConfig { contact_points: hosts.iter().map(|h| h.to_string()).collect(), port, connect_timeout, ..Default::default() }
}

fn node_at(session: &scylla::client::session::Session, ip: &str) -> Option<bool> {
    let ip: std::net::IpAddr = ip.parse().unwrap();
    session.get_cluster_state().get_nodes_info().iter().find(|n| n.address.ip() == ip).map(|n| n.is_connected())
}

#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn probe_tells_an_answer_from_a_refusal_and_from_silence() {
    let (live, _) = scripted::start().await;
    let silent = TcpListener::bind("127.0.0.1:0").await.unwrap();
    let refused = std::net::TcpListener::bind("127.0.0.1:0").unwrap().local_addr().unwrap().port();
    // (port, what the probe finds within half a second; None: still waiting)
    let cases = [(live, Some(Answer::Answered)), (refused, Some(Answer::Failed)), (silent.local_addr().unwrap().port(), None)];
    for (port, expected) in cases {
        let addr = SocketAddr::from(([127, 0, 0, 1], port));
        let found = tokio::time::timeout(Duration::from_millis(500), reach::probe(addr, None)).await.ok();
        assert_eq!(found, expected, "probe of port {port}");
    }
}

/// A silent node listed first and named as the scripted node's peer holds
/// the connect neither as a contact point nor for its pool: a connect with
/// a one-second timeout succeeds, again and again (the crate shuffles the
/// contact points it is given), and the silent node is known without a
/// connection.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_connect_passes_over_silent_nodes() {
    let (port, _, _) = scripted::start_at("127.0.0.1:0").await;
    let _silent = TcpListener::bind(("127.0.0.2", port)).await.expect("a listener at 127.0.0.2 at the scripted node's port");
    let limit = Duration::from_secs(1);
    for round in 0..3 {
        let start = Instant::now();
        let session = connect(&config(&["127.0.0.2", "127.0.0.1"], port, limit), None)
            .await
            .unwrap_or_else(|f| panic!("round {round}: {} after {:?}", f.message, start.elapsed()));
        assert!(start.elapsed() < limit, "round {round}: the connect took {:?}", start.elapsed());
        assert_eq!(node_at(&session, "127.0.0.1"), Some(true), "round {round}: the scripted node");
        assert_eq!(node_at(&session, "127.0.0.2"), Some(false), "round {round}: the silent peer");
    }
}

/// With nothing but a silent contact point the connect ends at its timeout,
/// or once the node has been silent for as long as the keepalive waits,
/// whichever comes first.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_connect_to_a_silent_node_alone_ends() {
    let silent = TcpListener::bind("127.0.0.1:0").await.unwrap();
    let port = silent.local_addr().unwrap().port();
    // (connect timeout, error, when it ends)
    let cases = [
        (Duration::from_secs(1), CASS_ERROR_LIB_REQUEST_TIMED_OUT, Duration::from_secs(1)),
        (Duration::from_secs(60), CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, reach::KEEPALIVE_TIMEOUT),
    ];
    for (limit, code, ends) in cases {
        let start = Instant::now();
        match connect(&config(&["127.0.0.1"], port, limit), None).await {
            Ok(_) => panic!("a connect to a silent node alone succeeded"),
            Err(f) => assert_eq!(f.code, code, "connect timeout {limit:?}: {}", f.message),
        }
        let took = start.elapsed();
        assert!(took >= ends && took < ends + Duration::from_secs(1), "connect timeout {limit:?}: it ended after {took:?}");
    }
}

/// A peer that did not answer during the connect gets its pool once it
/// answers.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_node_that_answers_later_is_connected() {
    let (port, _, _) = scripted::start_at("127.0.0.1:0").await;
    // The peer, 127.0.0.2 at the same port, refuses until it starts.
    let session = connect(&config(&["127.0.0.1"], port, Duration::from_secs(2)), None).await.unwrap_or_else(|f| panic!("{}", f.message));
    assert_eq!(node_at(&session, "127.0.0.2"), Some(false), "the peer before it listens");
    scripted::start_at(&format!("127.0.0.2:{port}")).await;
    let until = Instant::now() + reach::RETRY * 4;
    while node_at(&session, "127.0.0.2") != Some(true) {
        assert!(Instant::now() < until, "the peer had no connection {:?} after it started", reach::RETRY * 4);
        tokio::time::sleep(Duration::from_millis(100)).await;
    }
}

/// A request in flight while the node is paused for three seconds gets the
/// node's answer once it is back: the keepalive does not end the connection
/// within a pause that short, whatever the connect timeout (a five-second
/// one here).
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_short_pause_breaks_no_request() {
    let (port, queries, paused) = scripted::start_at("127.0.0.1:0").await;
    let session = connect(&config(&["127.0.0.1"], port, Duration::from_secs(5)), None).await.unwrap_or_else(|f| panic!("{}", f.message));
    paused.store(true, std::sync::atomic::Ordering::SeqCst);
    let request = {
        let session = session.clone();
        tokio::spawn(async move { session.query_unpaged("INSERT INTO ks.t (id) VALUES (1)", ()).await })
    };
    tokio::time::sleep(Duration::from_secs(3)).await;
    paused.store(false, std::sync::atomic::Ordering::SeqCst);
    match request.await.unwrap() {
        Err(ExecutionError::LastAttemptError(RequestAttemptError::DbError(DbError::Overloaded, _))) => {}
        other => panic!("the request in flight during the pause: {other:?}"),
    }
    assert_eq!(queries.load(std::sync::atomic::Ordering::SeqCst), 1, "the request reached the node once");
    assert_eq!(node_at(&session, "127.0.0.1"), Some(true), "the node's connection after the pause");
}
