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
use crate::error::{CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, CASS_ERROR_LIB_REQUEST_TIMED_OUT, CASS_ERROR_SERVER_OVERLOADED};
use crate::reach::{self, Answer};
use crate::session::{connect, run_request, NO_NODE_LEFT};
use crate::statement::{Kind, Request};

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

fn at(ip: [u8; 4], port: u16) -> SocketAddr {
    SocketAddr::from((ip, port))
}

/// Pauses the node for `pause` from now, in the background.
fn pause_for(paused: &std::sync::Arc<std::sync::atomic::AtomicBool>, pause: Duration) -> tokio::task::JoinHandle<()> {
    paused.store(true, std::sync::atomic::Ordering::SeqCst);
    let paused = paused.clone();
    tokio::spawn(async move {
        tokio::time::sleep(pause).await;
        paused.store(false, std::sync::atomic::Ordering::SeqCst);
    })
}

/// The connect waits a moment for the contact points listed before the
/// first that answered (the local data centre is the first listed node's),
/// not for those listed after it, and not past `EARLIER_WAIT`.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn contact_points_listed_first_are_waited_for() {
    let (port, _, late) = scripted::start_at("127.0.0.1:0").await;
    scripted::start_at(&format!("127.0.0.3:{port}")).await;
    let (one, three) = (at([127, 0, 0, 1], port), at([127, 0, 0, 3], port));
    let wait = reach::EARLIER_WAIT;
    // (the order in Host, how long node 1 is late, the contact points
    // reached, the least and the most the step takes)
    let cases = [
        (vec![one, three], Duration::from_millis(150), vec![one, three], Duration::from_millis(150), wait),
        (vec![one, three], wait + Duration::from_secs(1), vec![three], wait, wait + Duration::from_millis(500)),
        (vec![three, one], Duration::from_millis(700), vec![three], Duration::ZERO, Duration::from_millis(500)),
    ];
    for (order, pause, expected, least, most) in cases {
        let thaw = pause_for(&late, pause);
        let start = Instant::now();
        let gate = reach::Gate::new(None);
        let reached = reach::contact_points(&order, None, &gate, tokio::time::Instant::now() + Duration::from_secs(10)).await;
        let took = start.elapsed();
        let what = format!("Host {order:?}, node 1 {pause:?} late");
        assert_eq!(reached, expected, "{what}");
        assert!(took >= least && took < most, "{what}: the step took {took:?}");
        assert!(expected.iter().all(|a| gate.admitted(a.ip())), "{what}: the nodes reached are admitted");
        thaw.await.unwrap();
    }
}

/// A contact point that the address lists exclude gets no connection, no
/// probe, and no re-probe while the session lives; when they exclude every
/// contact point the connect ends with the driver's own words, having
/// connected nowhere.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn excluded_contact_points_get_no_connection() {
    let (port, _, _) = scripted::start_at("127.0.0.1:0").await;
    // The scripted node's peer, at the same port, excluded in every case.
    let watched = TcpListener::bind(("127.0.0.2", port)).await.expect("a listener at 127.0.0.2 at the scripted node's port");
    // (Host, white list, black list, connects)
    type Case<'a> = (&'a [&'a str], &'a [&'a str], &'a [&'a str], bool);
    let cases: [Case; 4] = [
        (&["127.0.0.2", "127.0.0.1"], &[], &["127.0.0.2"], true),
        (&["127.0.0.1", "127.0.0.2"], &["127.0.0.1"], &[], true),
        (&["127.0.0.2"], &[], &["127.0.0.2"], false),
        (&["127.0.0.2"], &["127.0.0.1"], &[], false),
    ];
    let mut sessions = Vec::new();
    for (hosts, white, black, connects) in cases {
        let mut c = config(hosts, port, Duration::from_secs(2));
        c.routing.whitelist = white.iter().map(|h| h.to_string()).collect();
        c.routing.blacklist = black.iter().map(|h| h.to_string()).collect();
        let what = format!("Host {hosts:?}, white list {white:?}, black list {black:?}");
        match connect(&c, None).await {
            Ok(session) => {
                assert!(connects, "{what}: connected");
                assert_eq!(node_at(&session, "127.0.0.2"), Some(false), "{what}: the excluded node");
                sessions.push(session);
            }
            Err(f) => {
                assert!(!connects, "{what}: {}", f.message);
                assert_eq!((f.code, f.message.as_str()), (CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, NO_NODE_LEFT), "{what}");
            }
        }
    }
    // The sessions' probes of the nodes not admitted go on every RETRY.
    tokio::time::sleep(reach::RETRY + Duration::from_millis(500)).await;
    let knocked = tokio::time::timeout(Duration::from_millis(50), watched.accept()).await;
    assert!(knocked.is_err(), "the excluded node got a connection: {:?}", knocked.map(|r| r.map(|(_, a)| a)));
    drop(sessions);
}

/// A node that answers "shutting down" ran nothing: the request goes on to
/// the next node, also when it is not idempotent; any other overload answer
/// ends such a request on the node that gave it.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_node_shutting_down_passes_the_request_on() {
    let (port, first, _) = scripted::start_at("127.0.0.1:0").await;
    let (_, second, _) = scripted::start_at(&format!("127.0.0.2:{port}")).await;
    let session = connect(&config(&["127.0.0.1"], port, Duration::from_secs(5)), None).await.unwrap_or_else(|f| panic!("{}", f.message));
    let until = Instant::now() + reach::RETRY * 3;
    while node_at(&session, "127.0.0.2") != Some(true) {
        assert!(Instant::now() < until, "the second node had no connection");
        tokio::time::sleep(Duration::from_millis(50)).await;
    }
    // (text, the nodes it reaches)
    for (text, reached) in [("INSERT INTO ks.t (id) VALUES (1) -- shutting", 2), ("INSERT INTO ks.t (id) VALUES (1)", 1)] {
        first.store(0, std::sync::atomic::Ordering::SeqCst);
        second.store(0, std::sync::atomic::Ordering::SeqCst);
        let req = Request {
            kind: Kind::Simple(text.to_string()),
            values: Vec::new(),
            page_size: 0,
            paging_state: Default::default(),
            options: Default::default(),
            tracing: false,
        };
        let f = run_request(&session, &req).await.err().unwrap_or_else(|| panic!("{text}: the scripted nodes answered"));
        assert_eq!(f.code, CASS_ERROR_SERVER_OVERLOADED, "{text}: {}", f.message);
        let n = first.load(std::sync::atomic::Ordering::SeqCst) + second.load(std::sync::atomic::Ordering::SeqCst);
        assert_eq!(n, reached, "{text}: the nodes the request reached");
    }
}

/// A control connection made again: node 1, the control node, silent for a
/// second, and node 2 silent since the connect (its connections still open)
/// and first in the order of those tried.  Node 2 holds its handshake for as
/// long as it is silent, so tried alone it would hold the read until the
/// keepalive gave up on it; the read goes on through node 1 once it answers,
/// node 2 silent all the while.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_control_connection_made_again_passes_over_a_silent_node() {
    let one = scripted::start_node("127.0.0.1:0").await;
    let two = scripted::start_node(&format!("127.0.0.2:{}", one.port)).await;
    let session = connect(&config(&["127.0.0.1"], one.port, Duration::from_secs(5)), None).await.unwrap_or_else(|f| panic!("{}", f.message));
    let until = Instant::now() + reach::RETRY * 3;
    while node_at(&session, "127.0.0.2") != Some(true) {
        assert!(Instant::now() < until, "the second node had no connection");
        tokio::time::sleep(Duration::from_millis(50)).await;
    }
    two.paused.store(true, std::sync::atomic::Ordering::SeqCst);
    let thaw = pause_for(&one.paused, Duration::from_secs(1));
    // The control connection's requests wait 300 ms for node 1: it is left
    // for another well before it answers again.
    let read = tokio::time::timeout(reach::KEEPALIVE_TIMEOUT, session.refresh_metadata_within(Some(Duration::from_millis(300)))).await;
    let still_silent = two.paused.swap(false, std::sync::atomic::Ordering::SeqCst);
    thaw.await.unwrap();
    assert!(still_silent);
    match read {
        Ok(Ok(())) => {}
        Ok(Err(e)) => panic!("the schema read failed: {e}"),
        Err(_) => panic!("the schema read waited for the silent node"),
    }
}
