//! What a prepare waits for and what a session keeps, and the one bound of
//! a request, against scripted nodes of the test's own (127.0.0.1 and its
//! peer 127.0.0.2 at the same port).

use std::sync::atomic::Ordering;
use std::sync::Arc;
use std::time::{Duration, Instant};

use super::unsent::scripted;
use crate::cluster::*;
use crate::error::{CASS_ERROR_LIB_REQUEST_TIMED_OUT, CASS_OK};
use crate::future::*;
use crate::prepare;
use crate::session::*;
use crate::statement::*;

fn config(port: u16) -> ClusterConfig {
    ClusterConfig { contact_points: vec!["127.0.0.1".to_string()], port, connect_timeout: Duration::from_secs(2), ..Default::default() }
}

fn connected(session: &scylla::client::session::Session, ip: &str) -> bool {
    let ip: std::net::IpAddr = ip.parse().unwrap();
    session.get_cluster_state().get_nodes_info().iter().any(|n| n.address.ip() == ip && n.is_connected())
}

/// With the peer paused after the session connected to it (its connection
/// still counts as working), every new text is prepared within a second,
/// whichever of the two nodes the plan names first, where the crate's own
/// prepare waits for the paused node; each node gets each text once, the
/// paused one too (it reads them once it is back), and a text prepared
/// before is the same statement again, sent to no node.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_prepare_waits_for_one_node_and_is_kept() {
    let one = scripted::start_node("127.0.0.1:0").await;
    let two = scripted::start_node(&format!("127.0.0.2:{}", one.port)).await;
    let session = crate::session::connect(&config(one.port), None).await.unwrap_or_else(|f| panic!("{}", f.message));
    let until = Instant::now() + Duration::from_secs(5);
    while !connected(&session, "127.0.0.2") {
        assert!(Instant::now() < until, "the peer had no connection");
        tokio::time::sleep(Duration::from_millis(50)).await;
    }
    two.paused.store(true, Ordering::SeqCst);

    let cache = prepare::Cache::default();
    let texts: Vec<String> = (0..4).map(|i| format!("INSERT INTO ks.t{i} (id) VALUES (?)")).collect();
    let mut kept = Vec::new();
    for text in &texts {
        let start = Instant::now();
        match tokio::time::timeout(Duration::from_secs(3), prepare::prepare(&cache, &session, text)).await {
            Ok(Ok(p)) => kept.push(p),
            Ok(Err(f)) => panic!("{text}: {}", f.message),
            Err(_) => panic!("{text}: still waiting after 3 s"),
        }
        assert!(start.elapsed() < prepare::SPECULATIVE_DELAY + Duration::from_millis(750), "{text}: {:?}", start.elapsed());
    }
    assert_eq!(one.prepares.load(Ordering::SeqCst), texts.len(), "prepares the live node got");

    for (text, first) in texts.iter().zip(&kept) {
        let again = prepare::prepare(&cache, &session, text).await.unwrap_or_else(|f| panic!("{}", f.message));
        assert!(Arc::ptr_eq(first, &again), "{text} was prepared anew");
    }
    assert_eq!(one.prepares.load(Ordering::SeqCst), texts.len(), "a kept text was sent");
    assert_eq!(cache.len(), texts.len());

    let own = tokio::time::timeout(Duration::from_secs(1), session.prepare("INSERT INTO ks.u (id) VALUES (?)")).await;
    assert!(own.is_err(), "the crate's own prepare did not wait for the paused node");
    // Once back, the paused node reads what was sent to it meanwhile: each
    // text once, and the crate's own prepare.
    two.paused.store(false, Ordering::SeqCst);
    let until = Instant::now() + Duration::from_secs(3);
    while two.prepares.load(Ordering::SeqCst) < texts.len() + 1 && Instant::now() < until {
        tokio::time::sleep(Duration::from_millis(20)).await;
    }
    tokio::time::sleep(Duration::from_millis(100)).await;
    assert_eq!(two.prepares.load(Ordering::SeqCst), texts.len() + 1, "prepares the paused node got");
}

/// Waits for the future on this thread; its code and how long it took.
unsafe fn outcome(f: *mut CassFuture) -> (u32, Duration) {
    let start = Instant::now();
    cass_future_wait(f);
    let code = cass_future_error_code(f);
    cass_future_free(f);
    (code, start.elapsed())
}

/// The session's request timeout bounds a prepare as it bounds an
/// execution, and a statement's own timeout replaces it for both: on a
/// node that holds every answer back, each ends at its bound.
#[test]
fn a_prepare_ends_at_its_request_timeout() {
    let rt = tokio::runtime::Builder::new_multi_thread().worker_threads(1).enable_all().build().unwrap();
    let node = rt.block_on(scripted::start_node("127.0.0.1:0"));
    unsafe {
        let cluster = cass_cluster_new();
        assert_eq!(cass_cluster_set_contact_points(cluster, c"127.0.0.1".as_ptr()), CASS_OK);
        assert_eq!(cass_cluster_set_port(cluster, node.port as i32), CASS_OK);
        cass_cluster_set_request_timeout(cluster, 1500);
        let session = cass_session_new();
        let (code, _) = outcome(cass_session_connect(session, cluster));
        assert_eq!(code, CASS_OK, "connect");
        node.paused.store(true, Ordering::SeqCst);

        let text = c"INSERT INTO ks.t (id) VALUES (?)";
        let own = cass_statement_new(text.as_ptr(), 0);
        assert_eq!(cass_statement_set_request_timeout(own, 500), CASS_OK);
        // (what, the request, its bound)
        let cases: [(&str, &dyn Fn() -> *mut CassFuture, u64); 3] = [
            ("prepare", &|| cass_session_prepare(session, text.as_ptr()), 1500),
            ("prepare with the statement's timeout", &|| cass_session_prepare_from_existing(session, own), 500),
            ("execution with the statement's timeout", &|| cass_session_execute(session, own), 500),
        ];
        for (what, request, bound) in cases {
            let (code, took) = outcome(request());
            let bound = Duration::from_millis(bound);
            assert_eq!(code, CASS_ERROR_LIB_REQUEST_TIMED_OUT, "{what}");
            assert!(took + Duration::from_millis(100) >= bound && took < bound + Duration::from_secs(1), "{what}: {took:?}");
        }
        assert_eq!(cass_session_prepared_count(session), 0, "a failed prepare was kept");
        node.paused.store(false, Ordering::SeqCst);
        cass_statement_free(own);
        cass_session_free(session);
        cass_cluster_free(cluster);
    }
}
