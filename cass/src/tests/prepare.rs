//! What a prepare waits for and what a session keeps, and the one bound of
//! a request, against scripted nodes of the test's own (127.0.0.1 and its
//! peer 127.0.0.2 at the same port).

use std::sync::atomic::Ordering;
use std::sync::Arc;
use std::time::{Duration, Instant};

use super::unsent::scripted;
use crate::cluster::*;
use crate::error::{CASS_ERROR_LIB_REQUEST_QUEUE_FULL, CASS_ERROR_LIB_REQUEST_TIMED_OUT, CASS_ERROR_LIB_SCHEMA_NOT_AGREED, CASS_OK};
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

/// Scripted nodes at 127.0.0.1 and 127.0.0.2, and a session connected to
/// both.
async fn two_nodes() -> (scripted::Node, scripted::Node, Arc<scylla::client::session::Session>) {
    let one = scripted::start_node("127.0.0.1:0").await;
    let two = scripted::start_node(&format!("127.0.0.2:{}", one.port)).await;
    let session = crate::session::connect(&config(one.port), None).await.unwrap_or_else(|f| panic!("{}", f.message));
    let until = Instant::now() + Duration::from_secs(5);
    while !connected(&session, "127.0.0.2") {
        assert!(Instant::now() < until, "the peer had no connection");
        tokio::time::sleep(Duration::from_millis(50)).await;
    }
    (one, two, session)
}

/// A session connected through the C interface to the node at 127.0.0.1 at
/// `port`, with this request timeout and the cluster's other settings made
/// by `settings`; freed by `free_session`.
unsafe fn c_session(port: u16, request_timeout_ms: u32, settings: impl Fn(*mut CassCluster)) -> (*mut CassCluster, *mut CassSession) {
    let cluster = cass_cluster_new();
    assert_eq!(cass_cluster_set_contact_points(cluster, c"127.0.0.1".as_ptr()), CASS_OK);
    assert_eq!(cass_cluster_set_port(cluster, port as i32), CASS_OK);
    cass_cluster_set_request_timeout(cluster, request_timeout_ms);
    settings(cluster);
    let session = cass_session_new();
    let (code, _) = outcome(cass_session_connect(session, cluster));
    assert_eq!(code, CASS_OK, "connect");
    (cluster, session)
}

unsafe fn free_session((cluster, session): (*mut CassCluster, *mut CassSession)) {
    cass_session_free(session);
    cass_cluster_free(cluster);
}

/// With the peer paused after the session connected to it (its connection
/// still counts as working), every new text is prepared within a second,
/// whichever of the two nodes the plan names first, where the crate's own
/// prepare waits for the paused node; each node gets each text once, the
/// paused one too (it reads them once it is back), and a text prepared
/// before is the same statement again, sent to no node.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_prepare_waits_for_one_node_and_is_kept() {
    let (one, two, session) = two_nodes().await;
    two.paused.store(true, Ordering::SeqCst);

    let cache = prepare::Cache::default();
    let texts: Vec<String> = (0..4).map(|i| format!("INSERT INTO ks.t{i} (id) VALUES (?)")).collect();
    let mut kept = Vec::new();
    for text in &texts {
        let start = Instant::now();
        match tokio::time::timeout(Duration::from_secs(3), prepare::prepare(&cache, &session, text, Duration::from_secs(5))).await {
            Ok(Ok(p)) => kept.push(p),
            Ok(Err(f)) => panic!("{text}: {}", f.message),
            Err(_) => panic!("{text}: still waiting after 3 s"),
        }
        assert!(start.elapsed() < prepare::SPECULATIVE_DELAY + Duration::from_millis(750), "{text}: {:?}", start.elapsed());
    }
    assert_eq!(one.prepares.load(Ordering::SeqCst), texts.len(), "prepares the live node got");

    for (text, first) in texts.iter().zip(&kept) {
        let again = prepare::prepare(&cache, &session, text, Duration::from_secs(5)).await.unwrap_or_else(|f| panic!("{}", f.message));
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

/// The read of the schema for a table the snapshot lacks, its control node
/// (127.0.0.1) silent through both checks of the nodes' versions while its
/// control connection gives the schema: the version it gave with the schema
/// is held to the one its peer gave.  A control node behind the peer fails
/// the read as not agreed, also where the peer's version is the only one
/// either check saw; one at the peer's version does not; and one that
/// answers the checks behind the peer fails as before.
#[test]
fn a_control_node_silent_through_the_checks_is_held_to_its_own_version() {
    let _shared = super::PROCESS_RUNTIME.lock().unwrap_or_else(|p| p.into_inner());
    let rt = tokio::runtime::Builder::new_multi_thread().worker_threads(2).enable_all().build().unwrap();
    let (one, two) = rt.block_on(async {
        let one = scripted::start_node("127.0.0.1:0").await;
        let two = scripted::start_node(&format!("127.0.0.2:{}", one.port)).await;
        (one, two)
    });
    const AGREED: u8 = 0x22;
    two.version.store(AGREED, Ordering::SeqCst);
    unsafe {
        let connected = c_session(one.port, 4000, |_| {});
        let session = connected.1;
        // The peer's pool answers the checks once it is made.
        one.version.store(AGREED, Ordering::SeqCst);
        let until = Instant::now() + Duration::from_secs(10);
        while two.versions.load(Ordering::SeqCst) == 0 {
            assert!(Instant::now() < until, "the peer was never asked for its version");
            let (code, _) = outcome(cass_session_read_schema_meta_agreed_within(session, 4000));
            assert_eq!(code, CASS_OK, "a read with both nodes at one version");
        }
        // (what, the control node's version, silent through the checks, the code)
        let cases = [
            ("silent, behind the peer", 0x11, true, CASS_ERROR_LIB_SCHEMA_NOT_AGREED),
            ("silent, at the peer's version", AGREED, true, CASS_OK),
            ("answering, behind the peer", 0x11, false, CASS_ERROR_LIB_SCHEMA_NOT_AGREED),
            ("answering, at the peer's version", AGREED, false, CASS_OK),
        ];
        for (what, version, silent, expected) in cases {
            one.version.store(version, Ordering::SeqCst);
            one.versions_silent.store(silent, Ordering::SeqCst);
            let asked = two.versions.load(Ordering::SeqCst);
            let (code, took) = outcome(cass_session_read_schema_meta_agreed_within(session, 4000));
            one.versions_silent.store(false, Ordering::SeqCst);
            assert!(two.versions.load(Ordering::SeqCst) > asked, "{what}: the peer was not asked");
            assert_eq!(code, expected, "{what} ({took:?})");
            assert!(took < Duration::from_secs(4), "{what}: {took:?}");
        }
        free_session(connected);
    }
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
/// execution, and a statement's own timeout replaces it for both, as the
/// timeout given to a schema read does for each request of the read: on a
/// node that holds every answer back, each ends at its bound.
#[test]
fn a_prepare_ends_at_its_request_timeout() {
    let _shared = super::PROCESS_RUNTIME.lock().unwrap_or_else(|p| p.into_inner());
    let rt = tokio::runtime::Builder::new_multi_thread().worker_threads(1).enable_all().build().unwrap();
    let node = rt.block_on(scripted::start_node("127.0.0.1:0"));
    unsafe {
        let connected = c_session(node.port, 1500, |_| {});
        let session = connected.1;
        node.paused.store(true, Ordering::SeqCst);

        let text = c"INSERT INTO ks.t (id) VALUES (?)";
        let own = cass_statement_new(text.as_ptr(), 0);
        assert_eq!(cass_statement_set_request_timeout(own, 500), CASS_OK);
        // (what, the request, its bound)
        let cases: [(&str, &dyn Fn() -> *mut CassFuture, u64); 5] = [
            ("prepare", &|| cass_session_prepare(session, text.as_ptr()), 1500),
            ("prepare with the statement's timeout", &|| cass_session_prepare_from_existing(session, own), 500),
            ("execution with the statement's timeout", &|| cass_session_execute(session, own), 500),
            ("schema read with a shorter timeout", &|| cass_session_refresh_schema_meta_within(session, 0, 500), 500),
            ("schema read with a longer timeout", &|| cass_session_refresh_schema_meta_within(session, 0, 2500), 2500),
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
        free_session(connected);
    }
}

/// The open sockets of this process connected to `ip:port` (the client
/// side: the scripted nodes' own sockets, in this process too, have the
/// address as their local one).
fn sockets_to(ip: std::net::Ipv4Addr, port: u16) -> usize {
    let inodes: std::collections::HashSet<String> = std::fs::read_dir("/proc/self/fd")
        .unwrap()
        .filter_map(|e| std::fs::read_link(e.ok()?.path()).ok())
        .filter_map(|l| l.to_str()?.strip_prefix("socket:[")?.strip_suffix(']').map(str::to_string))
        .collect();
    // /proc/net/tcp writes an IPv4 address as the hex of its bytes in host
    // order, the port in hex.
    let remote = format!("{:08X}:{:04X}", u32::from_ne_bytes(ip.octets()), port);
    std::fs::read_to_string("/proc/net/tcp")
        .unwrap()
        .lines()
        .skip(1)
        .filter(|line| {
            let fields: Vec<&str> = line.split_whitespace().collect();
            fields.len() > 9 && fields[2] == remote && inodes.contains(fields[9])
        })
        .count()
}

/// Waits up to `within` for `done`.
fn eventually(within: Duration, done: impl Fn() -> bool) -> bool {
    let until = Instant::now() + within;
    while !done() {
        if Instant::now() >= until {
            return false;
        }
        std::thread::sleep(Duration::from_millis(20));
    }
    true
}

/// A prepare's prepares on the other nodes, which run after its answer,
/// end by the bound given them: a paused peer holds them until then only.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn the_background_prepares_end_at_their_bound() {
    let (_one, two, session) = two_nodes().await;
    two.paused.store(true, Ordering::SeqCst);
    let cache = prepare::Cache::default();
    let bound = Duration::from_millis(400);
    // A text whose plan named the paused peer first was prepared on both
    // nodes already: the plan's first node is either, by chance.
    for i in 0..16 {
        prepare::prepare(&cache, &session, &format!("INSERT INTO ks.b{i} (id) VALUES (?)"), bound)
            .await
            .unwrap_or_else(|f| panic!("{}", f.message));
        tokio::time::sleep(Duration::from_millis(50)).await;
        if cache.background_len() > 0 {
            break;
        }
    }
    assert_eq!(cache.background_len(), 1, "the prepare on the paused peer");
    tokio::time::sleep(bound + Duration::from_millis(300)).await;
    assert_eq!(cache.background_len(), 0, "a background prepare outlived its bound");
    two.paused.store(false, Ordering::SeqCst);
}

/// Closing a session ends all of it at once, the prepares it still sends
/// in the background too: with the peer paused after the session connected
/// to it, a prepare answered by the live node leaves its prepare on the peer
/// waiting (its request timeout is long), and once the session is closed
/// no socket of the session and no task of the runtime it ran on remains.
#[test]
fn a_closed_session_leaves_no_task_or_socket() {
    let _alone = super::PROCESS_RUNTIME.lock().unwrap_or_else(|p| p.into_inner());
    let nodes = tokio::runtime::Builder::new_multi_thread().worker_threads(1).enable_all().build().unwrap();
    let one = nodes.block_on(scripted::start_node("127.0.0.1:0"));
    let two = nodes.block_on(scripted::start_node(&format!("127.0.0.2:{}", one.port)));
    let (ip_one, ip_two) = ("127.0.0.1".parse().unwrap(), "127.0.0.2".parse().unwrap());
    let rt = crate::runtime::get(1).unwrap();
    let tasks_before = rt.metrics().num_alive_tasks();
    unsafe {
        let connected = c_session(one.port, 60_000, |_| {});
        let session = connected.1;
        assert!(eventually(Duration::from_secs(5), || sockets_to(ip_two, one.port) > 0), "the peer had no connection");
        two.paused.store(true, Ordering::SeqCst);

        // The plan's first node is either, by chance: those that name the
        // live node first leave a prepare on the paused peer waiting.
        for i in 0..8 {
            let text = std::ffi::CString::new(format!("INSERT INTO ks.c{i} (id) VALUES (?)")).unwrap();
            let (code, took) = outcome(cass_session_prepare(session, text.as_ptr()));
            assert_eq!(code, CASS_OK, "prepare");
            assert!(took < Duration::from_secs(2), "the prepare waited for the paused peer: {took:?}");
        }
        assert!(rt.metrics().num_alive_tasks() > tasks_before, "the session runs no task");

        let (code, took) = outcome(cass_session_close(session));
        assert_eq!(code, CASS_OK, "close");
        assert!(took < Duration::from_secs(2), "the close waited: {took:?}");
        let left = || (sockets_to(ip_one, one.port), sockets_to(ip_two, one.port), rt.metrics().num_alive_tasks());
        let gone = eventually(Duration::from_secs(3), || {
            let (a, b, tasks) = left();
            a == 0 && b == 0 && tasks <= tasks_before
        });
        let (a, b, tasks) = left();
        two.paused.store(false, Ordering::SeqCst);
        assert!(gone, "after the close: {a} socket(s) to the live node, {b} to the paused one, {tasks} task(s) (before: {tasks_before})");
        free_session(connected);
    }
}

/// A request whose future is freed unfinished, without a callback (its
/// caller gave up on it at its own time-out), ends then: on a node that
/// holds every answer back, and with a long request timeout, the one place
/// in the session's queue is free again at once, and the session closes
/// without waiting.
#[test]
fn a_request_given_up_on_ends_when_its_future_is_freed() {
    let _shared = super::PROCESS_RUNTIME.lock().unwrap_or_else(|p| p.into_inner());
    let nodes = tokio::runtime::Builder::new_multi_thread().worker_threads(1).enable_all().build().unwrap();
    let node = nodes.block_on(scripted::start_node("127.0.0.1:0"));
    unsafe {
        let connected = c_session(node.port, 60_000, |cluster| assert_eq!(cass_cluster_set_queue_size_io(cluster, 1), CASS_OK));
        let session = connected.1;
        node.paused.store(true, Ordering::SeqCst);

        let statement = cass_statement_new(c"SELECT * FROM ks.t".as_ptr(), 0);
        let requests: [(&str, &dyn Fn() -> *mut CassFuture); 2] = [
            ("execution", &|| cass_session_execute(session, statement)),
            ("prepare", &|| cass_session_prepare(session, c"SELECT * FROM ks.u".as_ptr())),
        ];
        // The request, once the queue takes it (the one before it, given up
        // on, may take a moment to go).
        let accepted = |request: &dyn Fn() -> *mut CassFuture| {
            let until = Instant::now() + Duration::from_secs(1);
            loop {
                let f = request();
                if cass_future_wait_timed(f, 0) == crate::ffi::CASS_FALSE
                    || cass_future_error_code(f) != CASS_ERROR_LIB_REQUEST_QUEUE_FULL
                {
                    return Some(f);
                }
                cass_future_free(f);
                if Instant::now() >= until {
                    return None;
                }
                std::thread::sleep(Duration::from_millis(20));
            }
        };
        for (what, request) in requests {
            let first = accepted(request).unwrap_or_else(|| panic!("{what}: the queue stayed full"));
            assert_eq!(cass_future_wait_timed(first, 200_000), crate::ffi::CASS_FALSE, "{what} answered");
            let (code, _) = outcome(request());
            assert_eq!(code, CASS_ERROR_LIB_REQUEST_QUEUE_FULL, "{what}: a second request beside the first");
            cass_future_free(first);
            let again = accepted(request).unwrap_or_else(|| panic!("{what}: the request given up on still runs"));
            cass_future_free(again);
        }
        node.paused.store(false, Ordering::SeqCst);
        cass_statement_free(statement);
        let (code, took) = outcome(cass_session_close(session));
        assert_eq!(code, CASS_OK, "close");
        assert!(took < Duration::from_secs(1), "the close waited for a request given up on: {took:?}");
        free_session(connected);
    }
}

/// The text a prepare sends is the application's after a comment of its
/// own, a new one at each prepare and at each attempt of it (so no other
/// prepare, and no other node asked, gives a node the same id), all of one
/// length, closed before the text begins whatever the text holds.
#[test]
fn each_attempt_of_a_prepare_sends_its_own_comment_before_the_text() {
    let texts = ["INSERT INTO ks.t (k) VALUES (?)", "SELECT * FROM t -- to the line's end", "/* its own */ SELECT 1", "*/ SELECT '/*'"];
    let mut seen = std::collections::HashSet::new();
    for text in texts {
        for _ in 0..2 {
            let tag = prepare::tag();
            for k in [0, 1, 2, 999] {
                let sent = tag.text(k, text);
                assert_eq!(sent, format!("{} {text}", tag.comment(k)));
                assert_eq!(tag.comment(k).len(), tag.comment(0).len(), "{sent}");
                let (comment, rest) = sent.split_once("*/ ").expect("a comment first");
                assert!(comment.starts_with("/* ") && !comment[2..].contains("/*") && !comment.contains('\n'), "{sent}");
                assert_eq!(rest, text);
                assert!(seen.insert(sent.clone()), "{sent} was sent before");
            }
        }
    }
}

/// Sessions waiting for another's prepare of their text send one copy of it
/// between them, however many they are: with the node holding every answer
/// back, eight prepares of one text give the node two, and each of them
/// ends with one of those two statements once the node answers.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn waiting_prepares_of_a_text_send_one_copy() {
    let node = scripted::start_node("127.0.0.1:0").await;
    let session = crate::session::connect(&config(node.port), None).await.unwrap_or_else(|f| panic!("{}", f.message));
    let cache = Arc::new(prepare::Cache::default());
    node.paused.store(true, Ordering::SeqCst);
    let text = "INSERT INTO ks.copies (id) VALUES (?)";
    let prepares: Vec<_> = (0..8)
        .map(|_| {
            let (cache, session) = (cache.clone(), session.clone());
            tokio::spawn(async move { prepare::prepare(&cache, &session, text, Duration::from_secs(5)).await })
        })
        .collect();
    tokio::time::sleep(prepare::SPECULATIVE_DELAY * 6).await;
    node.paused.store(false, Ordering::SeqCst);
    let mut statements: Vec<Arc<CassPrepared>> = Vec::new();
    for p in prepares {
        let p = tokio::time::timeout(Duration::from_secs(5), p).await.expect("a prepare still waits").unwrap();
        let p = p.unwrap_or_else(|f| panic!("{}", f.message));
        if !statements.iter().any(|s| Arc::ptr_eq(s, &p)) {
            statements.push(p);
        }
    }
    assert_eq!(node.prepares.load(Ordering::SeqCst), 1 + prepare::COPIES, "prepares the node got");
    assert!(statements.len() <= 1 + prepare::COPIES, "{} statements", statements.len());
}

/// Prepares `SELECT * FROM ks.<name>` with the padding in a comment.
async fn prepare_padded(cache: &prepare::Cache, session: &scylla::client::session::Session, name: String, padding: &str) -> Arc<CassPrepared> {
    let text = format!("SELECT * FROM ks.{name} /* {padding} */");
    prepare::prepare(cache, session, &text, Duration::from_secs(5)).await.unwrap_or_else(|f| panic!("{}", f.message))
}

/// What the process keeps of prepared statements is bounded in bytes: of
/// texts of half a MiB each, those used longest ago go, and what stays
/// holds no more than the bound; a text kept is sent no more, one that
/// went is prepared again.  The bound holds across clusters: trimmed
/// together, two sessions' statements lose those used longest ago of
/// either, whichever holds them.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn the_kept_statements_are_bounded_in_bytes() {
    let node = scripted::start_node("127.0.0.1:0").await;
    let session = crate::session::connect(&config(node.port), None).await.unwrap_or_else(|f| panic!("{}", f.message));
    let prepares = || node.prepares.load(Ordering::SeqCst);
    let padding = "x".repeat(512 << 10);
    let prepare = |cache, name: String| prepare_padded(cache, &session, name, &padding);

    let cache = prepare::Cache::default();
    let count = 40;
    for i in 0..count {
        prepare(&cache, format!("big{i}")).await;
    }
    let kept = cache.statements();
    assert!(kept.bytes() <= prepare::KEPT_BYTES, "{} bytes kept", kept.bytes());
    assert!(kept.bytes() > prepare::KEPT_BYTES / 2, "{} bytes kept", kept.bytes());
    assert!(cache.len() < count && !cache.is_empty(), "{} texts kept", cache.len());
    let before = prepares();
    prepare(&cache, format!("big{}", count - 1)).await;
    assert_eq!(prepares(), before, "the text used last was sent again");
    prepare(&cache, "big0".to_string()).await;
    assert_eq!(prepares(), before + 1, "the text used first was kept");

    // (cache, text) in the order they are used; the trim keeps the last four.
    let (one, two) = (prepare::Cache::default(), prepare::Cache::default());
    let order = [(&one, "a0"), (&two, "b0"), (&one, "a1"), (&two, "b1"), (&one, "a2"), (&one, "a0"), (&two, "b2")];
    for (cache, name) in order {
        prepare(cache, name.to_string()).await;
    }
    let all = [one.statements(), two.statements()];
    let each = one.statements().bytes() / 3;
    prepare::trim(&all, 4 * each + each / 2);
    assert_eq!((one.len(), two.len()), (2, 2));
    let before = prepares();
    for (cache, name) in [(&one, "a2"), (&one, "a0"), (&two, "b1"), (&two, "b2")] {
        prepare(cache, name.to_string()).await;
    }
    assert_eq!(prepares(), before, "a text used lately went");
    prepare(&two, "b0".to_string()).await;
    assert_eq!(prepares(), before + 1, "b0 was kept");
}

/// Sessions opened one after another, each closed before the next opens
/// (a script's, a pool's), share what the first prepared: the node gets a
/// text once.
#[test]
fn a_text_is_kept_after_its_session_closed() {
    let _shared = super::PROCESS_RUNTIME.lock().unwrap_or_else(|p| p.into_inner());
    let rt = tokio::runtime::Builder::new_multi_thread().worker_threads(1).enable_all().build().unwrap();
    let node = rt.block_on(scripted::start_node("127.0.0.1:0"));
    let text = c"INSERT INTO ks.one_after_another (id) VALUES (?)";
    unsafe {
        for _ in 0..3 {
            let connected = c_session(node.port, 5000, |_| {});
            let (code, _) = outcome(cass_session_prepare(connected.1, text.as_ptr()));
            assert_eq!(code, CASS_OK, "prepare");
            let (code, _) = outcome(cass_session_close(connected.1));
            assert_eq!(code, CASS_OK, "close");
            free_session(connected);
        }
    }
    assert_eq!(node.prepares.load(Ordering::SeqCst), 1, "prepares the node got");
}

/// A node that forgets a statement as soon as it prepared it: an execution
/// and a batch are each prepared again and sent again a bounded number of
/// times (every attempt of the retry policy's sends twice: the crate
/// prepares the statement again on the connection after the first
/// UNPREPARED), then fail with the node's UNPREPARED; the process then no
/// longer hands the statement out, and the next prepare of its text asks
/// the node again.
#[test]
fn a_statement_the_node_keeps_forgetting_is_prepared_again_a_bounded_number_of_times() {
    let _shared = super::PROCESS_RUNTIME.lock().unwrap_or_else(|p| p.into_inner());
    let rt = tokio::runtime::Builder::new_multi_thread().worker_threads(1).enable_all().build().unwrap();
    let node = rt.block_on(scripted::start_node("127.0.0.1:0"));
    let text = c"INSERT INTO ks.forgotten (id) VALUES (1)";
    let attempts = 1 + crate::routing::UNPREPARED_RETRIES;
    unsafe {
        let connected = c_session(node.port, 5000, |_| {});
        let session = connected.1;
        let prepare = || {
            let f = cass_session_prepare(session, text.as_ptr());
            cass_future_wait(f);
            assert_eq!(cass_future_error_code(f), CASS_OK, "prepare");
            let p = cass_future_get_prepared(f);
            cass_future_free(f);
            p
        };
        let prepared = prepare();
        assert_eq!(node.prepares.load(Ordering::SeqCst), 1, "prepares after the first");
        let statement = cass_prepared_bind(prepared);
        let batch = cass_batch_new(0);
        assert_eq!(cass_batch_add_statement(batch, statement), CASS_OK);
        let cases: [(&str, &dyn Fn() -> *mut CassFuture); 2] =
            [("execution", &|| cass_session_execute(session, statement)), ("batch", &|| cass_session_execute_batch(session, batch))];
        for (what, request) in cases {
            let (sends, prepares) = (node.queries.load(Ordering::SeqCst), node.prepares.load(Ordering::SeqCst));
            let (code, _) = outcome(request());
            assert_eq!(code, crate::error::CASS_ERROR_SERVER_UNPREPARED, "{what}");
            assert_eq!(node.queries.load(Ordering::SeqCst) - sends, 2 * attempts, "{what}: requests sent");
            assert_eq!(node.prepares.load(Ordering::SeqCst) - prepares, attempts, "{what}: prepares again");
        }
        // Given up on: the next prepare of the text is a prepare on the node.
        let prepares = node.prepares.load(Ordering::SeqCst);
        let again = prepare();
        assert_eq!(node.prepares.load(Ordering::SeqCst), prepares + 1, "the forgotten statement was handed out");
        cass_prepared_free(again);
        cass_batch_free(batch);
        cass_statement_free(statement);
        cass_prepared_free(prepared);
        free_session(connected);
    }
}

/// Every node of the cluster, the one at `0` first.
#[derive(Debug)]
struct First(std::net::IpAddr);

impl First {
    fn nodes<'a>(&self, cluster: &'a scylla::cluster::ClusterState) -> Vec<scylla::cluster::NodeRef<'a>> {
        let mut nodes: Vec<_> = cluster.get_nodes_info().iter().collect();
        nodes.sort_by_key(|n| n.address.ip() != self.0);
        nodes
    }
}

impl scylla::policies::load_balancing::LoadBalancingPolicy for First {
    fn pick<'a>(
        &'a self,
        _: &'a scylla::policies::load_balancing::RoutingInfo,
        cluster: &'a scylla::cluster::ClusterState,
    ) -> Option<(scylla::cluster::NodeRef<'a>, Option<scylla::routing::Shard>)> {
        self.nodes(cluster).into_iter().next().map(|n| (n, None))
    }
    fn fallback<'a>(
        &'a self,
        _: &'a scylla::policies::load_balancing::RoutingInfo,
        cluster: &'a scylla::cluster::ClusterState,
    ) -> scylla::policies::load_balancing::FallbackPlan<'a> {
        Box::new(self.nodes(cluster).into_iter().map(|n| (n, None)))
    }
    fn name(&self) -> String {
        format!("First({})", self.0)
    }
}

fn first(ip: &str) -> scylla::client::execution_profile::ExecutionProfileHandle {
    scylla::client::execution_profile::ExecutionProfile::builder()
        .load_balancing_policy(Arc::new(First(ip.parse().unwrap())))
        .request_timeout(Some(Duration::from_secs(5)))
        .build()
        .into_handle()
}

/// One prepare, two nodes with different markers for it: node 1 (its table
/// made again, an int where node 2 still has text) is asked first and is
/// paused, so node 2 gives the answer after the delay, and node 1 takes its
/// own attempt, late, once it is back.  An execution of the answer and a
/// batch of it, sent to node 1 (each twice: what the first did there must
/// not let the second through), are refused as their markers changed, and
/// node 1 never takes a value nor holds the answer's id; the cached
/// statement is refused as outdated from then on.  Node 2 takes the same
/// execution as the text it was bound for.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_node_whose_markers_differ_from_the_answer_takes_no_value() {
    let one = scripted::start_node("127.0.0.1:0").await;
    let two = scripted::start_node(&format!("127.0.0.2:{}", one.port)).await;
    one.marker_type.store(scripted::INT, Ordering::SeqCst);
    two.marker_type.store(scripted::TEXT, Ordering::SeqCst);
    let session = scylla::client::session_builder::SessionBuilder::new()
        .known_node(format!("127.0.0.1:{}", one.port))
        .fetch_schema_metadata(false)
        .connection_timeout(Duration::from_secs(2))
        .default_execution_profile_handle(first("127.0.0.1"))
        .build()
        .await
        .expect("a session on the scripted nodes");
    let until = Instant::now() + Duration::from_secs(5);
    while !connected(&session, "127.0.0.2") {
        assert!(Instant::now() < until, "the peer had no connection");
        tokio::time::sleep(Duration::from_millis(50)).await;
    }

    one.paused.store(true, Ordering::SeqCst);
    let cache = prepare::Cache::default();
    let text = "INSERT INTO ks.marked (a) VALUES (?)";
    let prepared = tokio::time::timeout(Duration::from_secs(3), prepare::prepare(&cache, &session, text, Duration::from_secs(5)))
        .await
        .expect("the prepare waited for the paused node")
        .unwrap_or_else(|f| panic!("{}", f.message));
    one.paused.store(false, Ordering::SeqCst);
    let specs = prepared.statement.get_variable_col_specs();
    assert_eq!(specs.len(), 1);
    use scylla::frame::response::result::{ColumnType, NativeType};
    assert_eq!(*specs.get_by_index(0).unwrap().typ(), ColumnType::Native(NativeType::Text), "node 2 gave the answer");
    assert_eq!(one.known.lock().unwrap().len(), 1, "node 1 took its own attempt");
    let id = prepared.statement.get_id().to_vec();

    let value = ("4010",);
    let mut batch = scylla::statement::batch::Batch::new(scylla::statement::batch::BatchType::Unlogged);
    batch.append_statement(prepared.statement.clone());
    for what in ["execution", "batch", "execution", "batch"] {
        let runs = one.marked_runs.load(Ordering::SeqCst);
        let outcome = match what {
            "execution" => session.execute_unpaged(&prepared.statement, value).await.map(drop),
            _ => session.batch(&batch, (value,)).await.map(drop),
        };
        match outcome {
            Err(scylla::errors::ExecutionError::LastAttemptError(scylla::errors::RequestAttemptError::RepreparedMarkersChanged { .. })) => {}
            other => panic!("{what} on node 1: {other:?}"),
        }
        assert!(one.marked_runs.load(Ordering::SeqCst) > runs, "{what} never reached node 1");
        assert!(one.stored.lock().unwrap().is_empty(), "{what}: node 1 took {:?}", one.stored.lock().unwrap());
        assert!(!one.known.lock().unwrap().contains_key(&id), "{what}: node 1 was given the answer's id");
    }
    assert!(two.stored.lock().unwrap().is_empty(), "node 2 was sent what went to node 1");

    // Through the library's own execution: refused with the code a changed
    // table has, and the statement given up.
    let request = Request {
        kind: Kind::Prepared(prepared.clone()),
        values: vec![Some(crate::serialize::Value::Str(b"4010".to_vec()))],
        page_size: 0,
        paging_state: Default::default(),
        options: Default::default(),
        tracing: false,
    };
    match crate::session::run_request(&session, &request).await {
        Err(f) => assert_eq!(f.code, crate::error::CASS_ERROR_LIB_TABLE_CHANGED, "{}", f.message),
        Ok(_) => panic!("node 1 took the library's execution"),
    }
    assert!(prepared.is_outdated(), "the statement is still handed out");
    assert!(one.stored.lock().unwrap().is_empty(), "node 1 took {:?}", one.stored.lock().unwrap());

    let mut on_two = prepared.statement.clone();
    on_two.set_execution_profile_handle(Some(first("127.0.0.2")));
    session.execute_unpaged(&on_two, value).await.expect("node 2 took the execution");
    assert_eq!(*two.stored.lock().unwrap(), vec![(scripted::TEXT, b"4010".to_vec())]);
}
