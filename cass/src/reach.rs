//! Which nodes answer: the connect asks every contact point side by side
//! and lets the crate connect only to nodes that answered.
//!
//! The crate bounds a connection's TCP connect, but not the handshake after
//! it: a node whose process is paused (its kernel still accepts
//! connections) holds a handshake until the keepalive gives up on it, and
//! the crate makes no session before every node's pool has connected or
//! failed.  The keepalive is there for connections in use and must outlast
//! ordinary pauses, so it cannot bound a connect too.  Instead a small
//! probe (TCP connect, then OPTIONS and its answer, or the TLS handshake)
//! tells which nodes answer, and the session's host filter (`Gate`) admits
//! only those: a silent node holds no connect.  A node not yet admitted is
//! probed again every `RETRY` while its session lives, and admitted (the
//! crate then makes its pool) once it answers.

use std::collections::HashSet;
use std::net::{IpAddr, SocketAddr};
use std::os::fd::AsRawFd;
use std::pin::Pin;
use std::sync::{Arc, Mutex, Weak};
use std::time::Duration;

use scylla::client::session::Session;
use scylla::cluster::metadata::Peer;
use scylla::policies::host_filter::HostFilter;
use tokio::io::{AsyncReadExt, AsyncWriteExt};
use tokio::net::TcpSocket;
use tokio::time::Instant;

use crate::log;
use crate::routing::ListFilter;

/// How often a connection's keepalive asks its node, and how long it waits
/// for the answer before it closes the connection.  A node silent for
/// longer than `KEEPALIVE_TIMEOUT` has its connections closed, at most
/// `KEEPALIVE_INTERVAL` later; a shorter pause (a JVM's collection, a
/// moment of overload) breaks nothing.  The timeout is longer than the
/// default request timeout (12 s), so that a statement without a query
/// time-out of its own ends with its timeout rather than a broken link.
pub const KEEPALIVE_INTERVAL: Duration = Duration::from_secs(5);
pub const KEEPALIVE_TIMEOUT: Duration = Duration::from_secs(15);

/// How long, after the first contact point answered, the connect waits for
/// the others before it starts with those that answered so far.
const GRACE: Duration = Duration::from_millis(100);
/// The most the connect waits, once a contact point answered, for those
/// listed before it that have not answered yet (a quarter of what is left
/// of the connect time, when that is less): the local data centre is the
/// one of the first listed node reached, and a node that answers a moment
/// late (a collection pause, a busy machine) must not hand the connection to
/// another data centre for its life.  A node that refuses the connection
/// ends its wait at once.
pub const EARLIER_WAIT: Duration = Duration::from_secs(1);
/// The most the connect waits for the other nodes of the cluster (a share
/// of what is left of the connect time, when that is less).
const PEER_WAIT: Duration = Duration::from_secs(1);
/// How often the nodes not admitted yet are probed again, and how long one
/// probe waits for them.
pub const RETRY: Duration = Duration::from_secs(2);

/// The crate's bound of a connection's TCP connect: its default, within
/// the connect timeout.
pub fn tcp_connect_bound(connect_timeout: Duration) -> Duration {
    connect_timeout.min(Duration::from_secs(5))
}

/// What a probe of one address found.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Answer {
    /// The node's process answered (a protocol answer, a TLS handshake,
    /// done or refused, or the connection closed by it).
    Answered,
    /// No connection (refused, unreachable): the crate reports why.
    Failed,
}

/// The OPTIONS request of protocol v4, stream 0, no body.
const OPTIONS: [u8; 9] = [0x04, 0, 0, 0, 0x05, 0, 0, 0, 0];

/// Asks the node at `addr` whether it answers; it never returns while the
/// node is silent: the caller bounds it.
pub async fn probe(addr: SocketAddr, tls: Option<&openssl::ssl::SslContext>) -> Answer {
    let socket = match addr {
        SocketAddr::V4(_) => TcpSocket::new_v4(),
        SocketAddr::V6(_) => TcpSocket::new_v6(),
    };
    let Ok(socket) = socket else { return Answer::Failed };
    // A child forked meanwhile closes its copy (see `fork.rs`).
    let _noted = scylla::fork_sockets::Noted::new(socket.as_raw_fd());
    let Ok(mut tcp) = socket.connect(addr).await else { return Answer::Failed };
    if let Some(ctx) = tls {
        let Ok(ssl) = openssl::ssl::Ssl::new(ctx) else { return Answer::Failed };
        let Ok(mut s) = tokio_openssl::SslStream::new(ssl, tcp) else { return Answer::Failed };
        // Done or refused (a certificate the crate will refuse too): the
        // node's process answered either way.
        let _ = Pin::new(&mut s).connect().await;
        return Answer::Answered;
    }
    if tcp.write_all(&OPTIONS).await.is_err() {
        return Answer::Answered;
    }
    // Any answer, or the node closing the connection, comes from its process.
    let mut header = [0u8; 9];
    let _ = tcp.read(&mut header).await;
    Answer::Answered
}

/// The session's host filter: the user's white and black lists, and only
/// nodes that have answered a probe.
pub struct Gate {
    admitted: Mutex<HashSet<IpAddr>>,
    user: Option<Arc<ListFilter>>,
}

impl Gate {
    pub fn new(user: Option<Arc<ListFilter>>) -> Gate {
        Gate { admitted: Mutex::new(HashSet::new()), user }
    }

    fn lock(&self) -> std::sync::MutexGuard<'_, HashSet<IpAddr>> {
        self.admitted.lock().unwrap_or_else(|p| p.into_inner())
    }

    pub fn admit(&self, ip: IpAddr) -> bool {
        self.lock().insert(ip)
    }

    pub fn admitted(&self, ip: IpAddr) -> bool {
        self.lock().contains(&ip)
    }

    fn user_accepts(&self, ip: IpAddr, dc: Option<&str>) -> bool {
        self.user.as_ref().is_none_or(|f| f.accepts(ip, dc))
    }
}

impl HostFilter for Gate {
    fn accept(&self, peer: &Peer) -> bool {
        let ip = peer.address.ip();
        self.user_accepts(ip, peer.datacenter.as_deref()) && self.admitted(ip)
    }
}

/// Probes `addrs` side by side until `deadline` (or until every probe has
/// ended); returns those that answered.
async fn probe_all(addrs: &[SocketAddr], tls: Option<&openssl::ssl::SslContext>, deadline: Instant) -> Vec<SocketAddr> {
    use futures::stream::{FuturesUnordered, StreamExt};
    let mut pending: FuturesUnordered<_> = addrs.iter().map(|&a| async move { (a, probe(a, tls).await) }).collect();
    let mut answered = Vec::new();
    while let Ok(Some((a, answer))) = tokio::time::timeout_at(deadline, pending.next()).await {
        if answer == Answer::Answered {
            answered.push(a);
        }
    }
    answered
}

/// The first step of a connect: the contact points that answer, admitted
/// to `gate`.  Those are the first to answer, those that answer within
/// `GRACE` of it and, when the first was not the first listed, those listed
/// before it that answer within `EARLIER_WAIT` of it.  When none answers but
/// every probe failed (refused), those are returned instead, so that the
/// crate tries them and says why they fail.  Empty when no contact point
/// answered by `deadline`.
pub async fn contact_points(
    addrs: &[SocketAddr],
    tls: Option<&openssl::ssl::SslContext>,
    gate: &Gate,
    deadline: Instant,
) -> Vec<SocketAddr> {
    use futures::stream::{FuturesUnordered, StreamExt};
    let mut pending: FuturesUnordered<_> =
        addrs.iter().enumerate().map(|(i, &a)| async move { (i, probe(a, tls).await) }).collect();
    let mut ended = vec![false; addrs.len()];
    let mut answered: Vec<usize> = Vec::new();
    let mut failed = 0;
    // When the first answer came, and how long the earlier listed get.
    let mut first: Option<(Instant, Duration)> = None;
    loop {
        let until = match first {
            None => deadline,
            Some((at, earlier_wait)) => {
                let best = answered.iter().copied().min().unwrap_or(0);
                let earlier_pending = ended[..best].iter().any(|e| !e);
                let end = if earlier_pending { at + earlier_wait.max(GRACE) } else { at + GRACE };
                end.min(deadline)
            }
        };
        match tokio::time::timeout_at(until, pending.next()).await {
            Ok(Some((i, answer))) => {
                ended[i] = true;
                match answer {
                    Answer::Answered => {
                        answered.push(i);
                        if first.is_none() {
                            let now = Instant::now();
                            first = Some((now, EARLIER_WAIT.min(deadline.saturating_duration_since(now) / 4)));
                        }
                    }
                    Answer::Failed => failed += 1,
                }
            }
            Ok(None) | Err(_) => break,
        }
    }
    if answered.is_empty() {
        return if failed == addrs.len() { addrs.to_vec() } else { Vec::new() };
    }
    answered.sort_unstable();
    let answered: Vec<SocketAddr> = answered.into_iter().map(|i| addrs[i]).collect();
    for a in &answered {
        gate.admit(a.ip());
    }
    answered
}

/// The nodes of the session's cluster that the gate has not admitted but
/// the user's lists accept.
fn waiting(session: &Session, gate: &Gate) -> Vec<SocketAddr> {
    session
        .get_cluster_state()
        .get_nodes_info()
        .iter()
        .filter(|n| !gate.admitted(n.address.ip()) && gate.user_accepts(n.address.ip(), n.datacenter.as_deref()))
        .map(|n| SocketAddr::new(n.address.ip(), n.address.port()))
        .collect()
}

/// Probes `addrs`, side by side until `deadline`, and admits those that
/// answer; true when any was admitted.
async fn admit(addrs: &[SocketAddr], gate: &Gate, tls: Option<&openssl::ssl::SslContext>, deadline: Instant) -> bool {
    if addrs.is_empty() {
        return false;
    }
    let answered = probe_all(addrs, tls, deadline).await;
    let mut any = false;
    for a in &answered {
        any |= gate.admit(a.ip());
    }
    any
}

/// After the session is made: the other nodes of the cluster (not the
/// contact points, which had their turn) get their share of what is left
/// of the connect (`PEER_WAIT` at most), then a task probes the nodes still
/// not admitted every `RETRY` for as long as the session lives.
pub async fn admit_peers(
    session: &Arc<Session>,
    gate: &Arc<Gate>,
    tls: Option<openssl::ssl::SslContext>,
    contact_points: &[SocketAddr],
    deadline: Instant,
) {
    let now = Instant::now();
    let share = (deadline.saturating_duration_since(now) / 3).min(PEER_WAIT);
    let peers: Vec<SocketAddr> = waiting(session, gate).into_iter().filter(|a| !contact_points.contains(a)).collect();
    if admit(&peers, gate, tls.as_ref(), now + share).await {
        // The crate reads the cluster again and makes the pools of those
        // that answered; should that take longer, it goes on after the
        // connect.
        let left = deadline.saturating_duration_since(Instant::now()) / 2;
        if tokio::time::timeout(left, session.refresh_metadata()).await.is_err() {
            log::emit(log::CASS_LOG_DEBUG, "The pools of the nodes that answered are made after the connect");
        }
    }
    let weak: Weak<Session> = Arc::downgrade(session);
    let gate = gate.clone();
    tokio::spawn(async move {
        loop {
            tokio::time::sleep(RETRY).await;
            // The session is not held while its nodes are probed: freeing
            // it ends this task.
            let Some(addrs) = weak.upgrade().map(|s| waiting(&s, &gate)) else { return };
            if admit(&addrs, &gate, tls.as_ref(), Instant::now() + RETRY).await {
                let Some(session) = weak.upgrade() else { return };
                log::emit(log::CASS_LOG_INFO, "A node that did not answer before answers now: connecting to it");
                if let Err(e) = session.refresh_metadata().await {
                    log::emit(log::CASS_LOG_DEBUG, &format!("Reading the cluster for the node that answered: {e}"));
                }
            }
        }
    });
}
