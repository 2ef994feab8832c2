//! "Never sent" comes from the attempts of a request, not from its last
//! error: a request that one node received and whose next node's pool was
//! broken ends with the pool's error, yet must not be sent again.  And a
//! schema change that a node answered is not failed by its connection
//! closing meanwhile: the wait for agreement waits for the pool.

use std::net::SocketAddr;
use std::sync::atomic::Ordering;
use std::sync::Arc;
use std::time::Duration;

use scylla::client::execution_profile::ExecutionProfile;
use scylla::client::session_builder::SessionBuilder;
use scylla::cluster::{ClusterState, NodeRef};
use scylla::errors::{ConnectionError, ConnectionPoolError, DbError, ExecutionError, RequestAttemptError};
use scylla::observability::history::{HistoryListener, RequestId};
use scylla::policies::load_balancing::{FallbackPlan, LoadBalancingPolicy, RoutingInfo};
use scylla::policies::retry::{RequestInfo, RetryDecision, RetryPolicy, RetrySession};
use scylla::routing::Shard;

use crate::error::{
    Attempts, CassError, CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, CASS_ERROR_LIB_WRITE_ERROR, CASS_ERROR_SERVER_OVERLOADED,
};
use crate::session::run_request;
use crate::statement::{Kind, Request};

fn broken_pool() -> ExecutionError {
    ExecutionError::ConnectionPoolError(ConnectionPoolError::Broken { last_connection_error: ConnectionError::ConnectTimeout })
}

fn overloaded() -> RequestAttemptError {
    RequestAttemptError::DbError(DbError::Overloaded, "overloaded".to_string())
}

/// The events the crate logs for an attempt that reached `node` and failed,
/// the retry policy moving the request on to the next node.
fn attempt_failed_on(attempts: &Attempts, node: &str) {
    let addr: SocketAddr = node.parse().unwrap();
    let id = attempts.log_attempt_start(RequestId(0), None, addr);
    attempts.log_attempt_error(id, &overloaded(), &RetryDecision::RetryNextTarget(None));
}

#[test]
fn unsent_only_when_no_attempt_went_out() {
    // (attempts that reached a node and failed there, attempts that went out
    // without an answer, the request's last error, unsent, its code)
    let cases: Vec<(usize, usize, ExecutionError, bool, CassError)> = vec![
        (0, 0, broken_pool(), true, CASS_ERROR_LIB_NO_HOSTS_AVAILABLE),
        (0, 0, ExecutionError::EmptyPlan, true, CASS_ERROR_LIB_NO_HOSTS_AVAILABLE),
        // Node 1 received it and answered; node 2's pool was broken: the
        // failure is node 1's answer, not "no hosts".
        (1, 0, broken_pool(), false, CASS_ERROR_SERVER_OVERLOADED),
        (2, 0, ExecutionError::EmptyPlan, false, CASS_ERROR_SERVER_OVERLOADED),
        (1, 0, ExecutionError::LastAttemptError(overloaded()), false, CASS_ERROR_SERVER_OVERLOADED),
        // Sent, no answer recorded, then no node left: a write whose outcome
        // is not known, never "no hosts".
        (0, 1, broken_pool(), false, CASS_ERROR_LIB_WRITE_ERROR),
        (0, 1, ExecutionError::EmptyPlan, false, CASS_ERROR_LIB_WRITE_ERROR),
    ];
    for (i, (failed, silent, error, unsent, code)) in cases.into_iter().enumerate() {
        let attempts = Attempts::default();
        for n in 0..failed {
            attempt_failed_on(&attempts, &format!("127.0.0.{}:9042", n + 1));
        }
        for n in 0..silent {
            let addr: SocketAddr = format!("127.0.0.{}:9042", n + 5).parse().unwrap();
            attempts.log_attempt_start(RequestId(0), None, addr);
        }
        let f = attempts.failure(&error);
        assert_eq!(f.unsent, unsent, "case {i}: {}", f.message);
        assert_eq!(f.code, code, "case {i}: {}", f.message);
    }
}

/// A node that speaks just enough of the native protocol for a session:
/// it names itself and one peer (127.0.0.2 at the same port, where nothing
/// listens, so that the peer's pool is broken, unless a test starts a
/// scripted node there too) and answers every other QUERY with
/// "overloaded", counting them, and every other PREPARE with a statement
/// without markers, counting those apart; the system_schema tables are
/// empty but for the rows a test gives a node (`set_schema_rows`).  A statement whose text says "forgotten" it prepares and then
/// never knows: each execution of it, alone or in a batch, is answered
/// UNPREPARED (and counted with the QUERY frames).  A text that says
/// "marked" is a statement of one marker of the type the node's table has
/// (`marker_type`), whose id is made from the text, as a node's is: the node
/// knows it from its prepare on, and takes the value of each execution of
/// it, alone or in a batch, as its table's type (`stored`); an execution of
/// an id it does not know is answered UNPREPARED.  While `paused` it holds
/// every answer back, as a node whose process is stopped (what it was sent
/// meanwhile it has taken already).
pub(super) mod scripted {
    use std::collections::HashMap;
    use std::hash::Hasher;
    use std::sync::atomic::{AtomicBool, AtomicU16, AtomicU8, AtomicUsize, Ordering};
    use std::sync::{Arc, Mutex};

    use tokio::io::{AsyncReadExt, AsyncWriteExt};
    use tokio::net::{TcpListener, TcpStream};

    const UUID: u16 = 0x000C;
    const VARCHAR: u16 = 0x000D;
    const INET: u16 = 0x0010;
    const SET: u16 = 0x0022;
    const LIST: u16 = 0x0020;
    const MAP: u16 = 0x0021;
    const BOOLEAN: u16 = 0x0004;
    pub const INT: u16 = 0x0009;
    pub const TEXT: u16 = VARCHAR;

    fn short(out: &mut Vec<u8>, v: u16) {
        out.extend_from_slice(&v.to_be_bytes());
    }
    fn int(out: &mut Vec<u8>, v: i32) {
        out.extend_from_slice(&v.to_be_bytes());
    }
    fn string(out: &mut Vec<u8>, s: &str) {
        short(out, s.len() as u16);
        out.extend_from_slice(s.as_bytes());
    }
    fn bytes(out: &mut Vec<u8>, b: &[u8]) {
        int(out, b.len() as i32);
        out.extend_from_slice(b);
    }
    fn text_set(items: &[&str]) -> Vec<u8> {
        let mut out = Vec::new();
        int(&mut out, items.len() as i32);
        for i in items {
            bytes(&mut out, i.as_bytes());
        }
        out
    }

    /// A RESULT of rows of <keyspace>.<table>: (name, type) columns, rows of cells.
    fn rows(keyspace: &str, table: &str, columns: &[(&str, u16)], cells: &[Vec<Vec<u8>>]) -> Vec<u8> {
        let mut out = Vec::new();
        int(&mut out, 2);
        int(&mut out, 1); // global table spec
        int(&mut out, columns.len() as i32);
        string(&mut out, keyspace);
        string(&mut out, table);
        for (name, ty) in columns {
            string(&mut out, name);
            short(&mut out, *ty);
            match *ty {
                SET | LIST => short(&mut out, VARCHAR),
                MAP => {
                    short(&mut out, VARCHAR);
                    short(&mut out, VARCHAR);
                }
                _ => {}
            }
        }
        int(&mut out, cells.len() as i32);
        for row in cells {
            for c in row {
                bytes(&mut out, c);
            }
        }
        out
    }

    /// A node's row; its host id carries the port the scripted node
    /// listens on, so that each scripted node is a cluster of its own (the
    /// process keeps prepared statements by cluster).
    fn node_row(host: u8, port: u16, ip: [u8; 4], token: &str, with_cluster: bool) -> Vec<Vec<u8>> {
        let mut id = vec![host; 16];
        id[14..16].copy_from_slice(&port.to_be_bytes());
        let mut row = vec![id, ip.to_vec(), b"dc1".to_vec(), b"r1".to_vec(), text_set(&[token])];
        if with_cluster {
            row.push(b"scripted".to_vec());
        }
        row
    }

    fn node_columns(with_cluster: bool) -> Vec<(&'static str, u16)> {
        let mut c = vec![("host_id", UUID), ("rpc_address", INET), ("data_center", VARCHAR), ("rack", VARCHAR), ("tokens", SET)];
        if with_cluster {
            c.push(("cluster_name", VARCHAR));
        }
        c
    }

    fn long_string(body: &[u8]) -> String {
        let len = i32::from_be_bytes(body[0..4].try_into().unwrap()) as usize;
        String::from_utf8_lossy(&body[4..4 + len]).to_string()
    }

    /// The kind of a text, and the text of each system_schema read (its
    /// kind is its place in the list plus 10, so that it fits the one byte
    /// of a prepared id).
    const SCHEMA_READS: &[&str] = &[
        "system_schema.keyspaces",
        "system_schema.types",
        "system_schema.tables",
        "system_schema.views",
        "system_schema.columns",
        "system_schema.indexes",
    ];

    fn kind(text: &str) -> u8 {
        if text.contains("schema_version") {
            8
        } else if text.starts_with("CREATE TABLE") {
            9
        } else if text.contains("system.local") {
            1
        } else if text.contains("system.peers") {
            2
        } else if text.contains("system_schema.scylla") {
            4
        } else if text.contains("shutting") {
            5
        } else if text.contains("forgotten") {
            6
        } else if text.contains("marked") {
            7
        } else if let Some(i) = SCHEMA_READS.iter().position(|t| text.contains(&format!("{t} ")) || text.ends_with(t)) {
            10 + i as u8
        } else {
            3
        }
    }

    /// The rows of each system_schema table (by its place in
    /// `SCHEMA_READS`) of the node at each port, where a test gave some.
    static SCHEMA_ROWS: Mutex<Vec<(u16, usize, Vec<Row>)>> = Mutex::new(Vec::new());

    /// The cells of a row.
    pub type Row = Vec<Vec<u8>>;

    /// Has the node at `port` answer the read of `table` (one of
    /// `SCHEMA_READS`) with these rows of cells, in the columns the crate
    /// reads from it.
    pub fn set_schema_rows(port: u16, table: &str, cells: Vec<Row>) {
        let i = SCHEMA_READS.iter().position(|t| *t == table).expect("a system_schema table the crate reads");
        let mut all = SCHEMA_ROWS.lock().unwrap();
        all.retain(|(p, t, _)| !(*p == port && *t == i));
        all.push((port, i, cells));
    }

    /// A map<text, text> cell.
    pub fn text_map(items: &[(&str, &str)]) -> Vec<u8> {
        let mut out = Vec::new();
        int(&mut out, items.len() as i32);
        for (k, v) in items {
            bytes(&mut out, k.as_bytes());
            bytes(&mut out, v.as_bytes());
        }
        out
    }

    /// A list<text> cell.
    pub fn text_list(items: &[&str]) -> Vec<u8> {
        text_set(items)
    }

    /// The table's rows at the node at `port`, with the columns the crate
    /// reads from it.
    fn schema_table(i: usize, port: u16) -> Vec<u8> {
        let all = SCHEMA_ROWS.lock().unwrap();
        let cells = all.iter().find(|(p, t, _)| *p == port && *t == i).map_or(&[][..], |(_, _, c)| &c[..]);
        schema_table_of(i, cells)
    }

    /// The rows given, with the columns the crate reads from the table.
    fn schema_table_of(i: usize, cells: &[Row]) -> Vec<u8> {
        let columns: &[(&str, u16)] = match i {
            0 => &[("keyspace_name", VARCHAR), ("replication", MAP), ("durable_writes", BOOLEAN)],
            1 => &[("keyspace_name", VARCHAR), ("type_name", VARCHAR), ("field_names", LIST), ("field_types", LIST)],
            2 => &[("keyspace_name", VARCHAR), ("table_name", VARCHAR)],
            3 => &[("keyspace_name", VARCHAR), ("view_name", VARCHAR), ("base_table_name", VARCHAR)],
            5 => &[("keyspace_name", VARCHAR), ("table_name", VARCHAR), ("index_name", VARCHAR), ("options", MAP)],
            _ => &[
                ("keyspace_name", VARCHAR),
                ("table_name", VARCHAR),
                ("column_name", VARCHAR),
                ("kind", VARCHAR),
                ("position", INT),
                ("type", VARCHAR),
            ],
        };
        let table = SCHEMA_READS[i].trim_start_matches("system_schema.");
        rows("system_schema", table, columns, cells)
    }

    fn run(kind: u8, port: u16, queries: &AtomicUsize, version: u8) -> (u8, Vec<u8>) {
        match kind {
            4 => {
                let mut out = Vec::new();
                int(&mut out, 0x2200);
                string(&mut out, "unconfigured table");
                (0x00, out)
            }
            k @ 10.. => (0x08, schema_table((k - 10) as usize, port)),
            // A text that says "shutting": Cassandra's answer on a
            // connection it is closing.
            5 => {
                queries.fetch_add(1, Ordering::SeqCst);
                let mut out = Vec::new();
                int(&mut out, 0x1001);
                string(&mut out, crate::routing::SHUTTING_DOWN);
                (0x00, out)
            }
            // A statement the node forgets as soon as it prepares it (its
            // cache full of another client's): every execution of it, and
            // every batch that holds it, is answered UNPREPARED.
            6 => {
                queries.fetch_add(1, Ordering::SeqCst);
                let mut out = Vec::new();
                int(&mut out, 0x2500);
                string(&mut out, "Prepared query with ID 06 not found");
                short(&mut out, 1);
                out.push(6);
                (0x00, out)
            }
            1 => (0x08, rows("system", "local", &node_columns(true), &[node_row(1, port, [127, 0, 0, 1], "0", true)])),
            // The node's one schema version.
            8 => (0x08, rows("system", "local", &[("schema_version", UUID)], &[vec![vec![version; 16]]])),
            // A table made: the schema change result.
            9 => {
                let mut out = Vec::new();
                int(&mut out, 5);
                for part in ["CREATED", "TABLE", "ks", "t"] {
                    string(&mut out, part);
                }
                (0x08, out)
            }
            2 => (0x08, rows("system", "peers", &node_columns(false), &[node_row(2, port, [127, 0, 0, 2], "100", false)])),
            _ => {
                queries.fetch_add(1, Ordering::SeqCst);
                let mut out = Vec::new();
                int(&mut out, 0x1001);
                string(&mut out, "scripted overload");
                (0x00, out)
            }
        }
    }

    /// The id of a "marked" text: eight bytes of a hash of it.
    fn marked_id(text: &str) -> Vec<u8> {
        let mut h = std::hash::DefaultHasher::new();
        h.write(text.as_bytes());
        h.finish().to_be_bytes().to_vec()
    }

    /// A "marked" statement prepared: its id and one marker, `a`, of `ty`.
    fn marked_prepared(id: &[u8], ty: u16) -> Vec<u8> {
        let mut out = Vec::new();
        int(&mut out, 4);
        short(&mut out, id.len() as u16);
        out.extend_from_slice(id);
        int(&mut out, 1); // the global table spec
        int(&mut out, 1);
        int(&mut out, 0); // no partition key
        string(&mut out, "ks");
        string(&mut out, "marked");
        string(&mut out, "a");
        short(&mut out, ty);
        int(&mut out, 4); // result metadata: none
        int(&mut out, 0);
        out
    }

    /// An execution of the "marked" statement `id`, whose values (their
    /// count, then each) begin at `values`: taken when the node knows the
    /// id, else UNPREPARED.
    fn run_marked(id: &[u8], body: &[u8], values: usize, node: &Node) -> (u8, Vec<u8>) {
        node.marked_runs.fetch_add(1, Ordering::SeqCst);
        let Some(&ty) = node.known.lock().unwrap().get(id) else {
            let mut out = Vec::new();
            int(&mut out, 0x2500);
            string(&mut out, "Prepared query not found");
            short(&mut out, id.len() as u16);
            out.extend_from_slice(id);
            return (0x00, out);
        };
        let len = i32::from_be_bytes(body[values + 2..values + 6].try_into().unwrap()) as usize;
        node.stored.lock().unwrap().push((ty, body[values + 6..values + 6 + len].to_vec()));
        let mut out = Vec::new();
        int(&mut out, 1); // VOID
        (0x08, out)
    }

    /// The answer to one request frame: (opcode, body).
    fn answer(opcode: u8, body: &[u8], node: &Node) -> (u8, Vec<u8>) {
        let (port, queries, prepares) = (node.port, &*node.queries, &*node.prepares);
        let id_len = |at: usize| body.get(at..at + 2).map_or(0, |b| u16::from_be_bytes([b[0], b[1]]) as usize);
        let version = node.version.load(Ordering::SeqCst);
        match opcode {
            0x05 => {
                // OPTIONS: SUPPORTED
                let mut out = Vec::new();
                short(&mut out, 2);
                string(&mut out, "CQL_VERSION");
                short(&mut out, 1);
                string(&mut out, "3.4.5");
                string(&mut out, "COMPRESSION");
                short(&mut out, 0);
                (0x06, out)
            }
            0x01 | 0x0B => (0x02, Vec::new()), // STARTUP, REGISTER: READY
            // QUERY, and PREPARE then EXECUTE (the session's reads of the
            // system tables are prepared, with the kind of text as the id).
            0x07 => run(kind(&long_string(body)), port, queries, version),
            0x09 if kind(&long_string(body)) == 7 => {
                let text = long_string(body);
                let id = marked_id(&text);
                let ty = node.marker_type.load(Ordering::SeqCst);
                node.known.lock().unwrap().insert(id.clone(), ty);
                node.marked_texts.lock().unwrap().push(text);
                (0x08, marked_prepared(&id, ty))
            }
            0x09 => {
                let kind = kind(&long_string(body));
                if kind == 3 || kind == 6 {
                    prepares.fetch_add(1, Ordering::SeqCst);
                }
                let mut out = Vec::new();
                int(&mut out, 4);
                short(&mut out, 1);
                out.push(kind);
                int(&mut out, 0); // no bound markers, no partition key
                int(&mut out, 0);
                int(&mut out, 0);
                int(&mut out, 4); // result metadata: none (each result has its own)
                int(&mut out, 0);
                (0x08, out)
            }
            // EXECUTE of a "marked" statement: its id, the consistency and
            // the flags, then the values.
            0x0A if id_len(0) == 8 => run_marked(&body[2..10], body, 13, node),
            0x0A => run(body[2], port, queries, version),
            // BATCH of one prepared statement: type, count, kind 1, its id
            // (and its values).
            0x0D if body.len() > 14 && body[3] == 1 && id_len(4) == 8 => run_marked(&body[6..14], body, 14, node),
            0x0D if body.len() > 6 && body[3] == 1 => run(body[6], port, queries, version),
            _ => {
                let mut out = Vec::new();
                int(&mut out, 0x000A);
                string(&mut out, "not scripted");
                (0x00, out)
            }
        }
    }

    async fn serve(mut socket: TcpStream, node: Node) {
        let mut header = [0u8; 9];
        while socket.read_exact(&mut header).await.is_ok() {
            let len = i32::from_be_bytes(header[5..9].try_into().unwrap()) as usize;
            let mut body = vec![0u8; len];
            if socket.read_exact(&mut body).await.is_err() {
                return;
            }
            let (opcode, out) = answer(header[4], &body, &node);
            let asked = if header[4] == 0x07 { kind(&long_string(&body)) } else { 0 };
            if asked == 8 {
                node.versions.fetch_add(1, Ordering::SeqCst);
            }
            // The checks of the nodes' versions come as QUERY frames; the
            // control connection's read of the version, with the schema,
            // is prepared and executed.
            while node.paused.load(Ordering::SeqCst) || (asked == 8 && node.versions_silent.load(Ordering::SeqCst)) {
                tokio::time::sleep(std::time::Duration::from_millis(20)).await;
            }
            let mut frame = vec![0x80 | (header[0] & 0x7F), 0, header[2], header[3], opcode];
            frame.extend_from_slice(&(out.len() as i32).to_be_bytes());
            frame.extend_from_slice(&out);
            if socket.write_all(&frame).await.is_err() {
                return;
            }
            // The connection that took a schema change closes once it has
            // answered, when the test asks for it: its pool is made again.
            if asked == 9 && node.close_after_change.swap(false, Ordering::SeqCst) {
                return;
            }
        }
    }

    /// Listens on 127.0.0.1; the port, and the count of QUERY frames other
    /// than the session's own reads of system tables.
    pub async fn start() -> (u16, Arc<AtomicUsize>) {
        let (port, queries, _) = start_at("127.0.0.1:0").await;
        (port, queries)
    }

    /// Listens at `addr`; the port, the count of QUERY frames, and the
    /// switch that pauses the node.
    pub async fn start_at(addr: &str) -> (u16, Arc<AtomicUsize>, Arc<AtomicBool>) {
        let node = start_node(addr).await;
        (node.port, node.queries, node.paused)
    }

    /// A value a node took: the type it took it as, and its bytes.
    pub type Taken = (u16, Vec<u8>);

    /// A scripted node: its port, its counts of QUERY and of PREPARE
    /// frames (the session's own reads of system tables left out) and of
    /// the checks of its schema version, the switch that pauses it, the
    /// one that closes the next connection to answer a schema change, the
    /// byte its schema version is made of, and the switch that holds its
    /// answers to the checks of its version (those of the control
    /// connection's schema read go out); and of "marked" statements the
    /// type of its table's marker, the ids it knows (with the marker's type
    /// when it was prepared), the texts it was asked to prepare, how many
    /// executions of them it was sent and the values it took (with the
    /// type it took each as).
    #[derive(Clone)]
    pub struct Node {
        pub port: u16,
        pub queries: Arc<AtomicUsize>,
        pub prepares: Arc<AtomicUsize>,
        pub paused: Arc<AtomicBool>,
        pub versions: Arc<AtomicUsize>,
        pub close_after_change: Arc<AtomicBool>,
        pub marker_type: Arc<AtomicU16>,
        pub known: Arc<Mutex<HashMap<Vec<u8>, u16>>>,
        pub marked_texts: Arc<Mutex<Vec<String>>>,
        pub marked_runs: Arc<AtomicUsize>,
        pub stored: Arc<Mutex<Vec<Taken>>>,
        pub version: Arc<AtomicU8>,
        pub versions_silent: Arc<AtomicBool>,
    }

    pub async fn start_node(addr: &str) -> Node {
        let listener = TcpListener::bind(addr).await.unwrap();
        let node = Node {
            port: listener.local_addr().unwrap().port(),
            queries: Arc::new(AtomicUsize::new(0)),
            prepares: Arc::new(AtomicUsize::new(0)),
            paused: Arc::new(AtomicBool::new(false)),
            versions: Arc::new(AtomicUsize::new(0)),
            close_after_change: Arc::new(AtomicBool::new(false)),
            marker_type: Arc::new(AtomicU16::new(INT)),
            known: Arc::default(),
            marked_texts: Arc::default(),
            marked_runs: Arc::default(),
            stored: Arc::default(),
            version: Arc::new(AtomicU8::new(0x5A)),
            versions_silent: Arc::new(AtomicBool::new(false)),
        };
        let served = node.clone();
        tokio::spawn(async move {
            while let Ok((socket, _)) = listener.accept().await {
                tokio::spawn(serve(socket, served.clone()));
            }
        });
        node
    }
}

fn by_address(cluster: &ClusterState) -> Vec<NodeRef<'_>> {
    let mut nodes: Vec<NodeRef<'_>> = cluster.get_nodes_info().iter().collect();
    nodes.sort_by_key(|n| n.address.ip());
    nodes
}

/// The scripted node first, its broken peer next.
#[derive(Debug)]
struct NodeOneFirst;

impl LoadBalancingPolicy for NodeOneFirst {
    fn pick<'a>(&'a self, _: &'a RoutingInfo, cluster: &'a ClusterState) -> Option<(NodeRef<'a>, Option<Shard>)> {
        by_address(cluster).into_iter().next().map(|n| (n, None))
    }
    fn fallback<'a>(&'a self, _: &'a RoutingInfo, cluster: &'a ClusterState) -> FallbackPlan<'a> {
        Box::new(by_address(cluster).into_iter().map(|n| (n, None)))
    }
    fn name(&self) -> String {
        "NodeOneFirst".to_string()
    }
}

/// Moves every failed attempt on to the next node, as a policy that takes
/// requests for idempotent may.
#[derive(Debug)]
struct NextNode;

impl RetryPolicy for NextNode {
    fn new_session(&self) -> Box<dyn RetrySession> {
        Box::new(NextNode)
    }
}

impl RetrySession for NextNode {
    fn decide_should_retry(&mut self, _: RequestInfo) -> RetryDecision {
        RetryDecision::RetryNextTarget(None)
    }
    fn reset(&mut self) {}
}

/// Through the crate's own execution: the request reaches the scripted node
/// (which answers "overloaded"), the retry moves it on to the peer, whose
/// pool is broken; the request ends with the scripted node's answer, not
/// the pool's error, and is not counted as never sent.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_request_that_reached_a_node_is_sent() {
    let (port, queries) = scripted::start().await;
    let profile = ExecutionProfile::builder()
        .load_balancing_policy(Arc::new(NodeOneFirst))
        .retry_policy(Arc::new(NextNode))
        .request_timeout(Some(Duration::from_secs(10)))
        .build();
    let session = SessionBuilder::new()
        .known_node(format!("127.0.0.1:{port}"))
        .fetch_schema_metadata(false)
        .connection_timeout(Duration::from_secs(2))
        .default_execution_profile_handle(profile.into_handle())
        .build()
        .await
        .expect("a session on the scripted node");
    assert_eq!(session.get_cluster_state().get_nodes_info().len(), 2, "the scripted node and its peer");
    let req = Request {
        kind: Kind::Simple("INSERT INTO ks.t (id) VALUES (1)".to_string()),
        values: Vec::new(),
        page_size: 0,
        paging_state: Default::default(),
        options: Default::default(),
        tracing: false,
    };
    let f = match run_request(&session, &req).await {
        Err(f) => f,
        Ok(_) => panic!("the scripted node answered"),
    };
    assert_eq!(queries.load(Ordering::SeqCst), 1, "the request reached the scripted node once");
    assert_eq!(f.code, CASS_ERROR_SERVER_OVERLOADED, "{}", f.message);
    assert!(!f.unsent, "a request that reached a node counted as never sent: {}", f.message);
}

/// A schema change whose connection closes right after the node answered
/// it: the wait for the nodes' agreement meets the node's pool being made
/// again, waits for the new connection and then sees the one version; the
/// change succeeds, not "could not be checked".
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_schema_agreement_waits_for_a_pool_made_again() {
    let node = scripted::start_node("127.0.0.1:0").await;
    let config = crate::cluster::ClusterConfig {
        contact_points: vec!["127.0.0.1".to_string()],
        port: node.port,
        connect_timeout: Duration::from_secs(2),
        ..Default::default()
    };
    let session = crate::session::connect(&config, None).await.unwrap_or_else(|f| panic!("{}", f.message));
    node.close_after_change.store(true, Ordering::SeqCst);
    let req = Request {
        kind: Kind::Simple("CREATE TABLE ks.t (id int PRIMARY KEY)".to_string()),
        values: Vec::new(),
        page_size: 0,
        paging_state: Default::default(),
        options: Default::default(),
        tracing: false,
    };
    let done = tokio::time::timeout(Duration::from_secs(50), run_request(&session, &req)).await.expect("the change still waits");
    if let Err(f) = done {
        panic!("the change failed: {}", f.message);
    }
    assert!(!node.close_after_change.load(Ordering::SeqCst), "the node answered no schema change");
    assert!(node.versions.load(Ordering::SeqCst) > 0, "no schema version was asked for");
}
