//! Load balancing and host filtering settings of a cluster, and the crate's
//! policy and host filter made from them.

use std::collections::HashSet;
use std::ffi::c_char;
use std::net::IpAddr;
use std::sync::Arc;

use scylla::cluster::metadata::Peer;
use scylla::errors::{DbError, RequestAttemptError};
use scylla::policies::host_filter::HostFilter;
use scylla::policies::load_balancing::{DefaultPolicy, LatencyAwarenessBuilder, LoadBalancingPolicy};
use scylla::policies::retry::{DefaultRetrySession, RequestInfo, RetryDecision, RetryPolicy, RetrySession};

use crate::cluster::{cluster_with, CassCluster};
use crate::error::*;
use crate::ffi::{self, CassBool};

#[derive(Clone)]
pub struct Routing {
    pub round_robin: bool,
    pub token_aware: bool,
    pub latency_aware: bool,
    pub whitelist: Vec<String>,
    pub blacklist: Vec<String>,
    pub whitelist_dc: Vec<String>,
    pub blacklist_dc: Vec<String>,
    /// The local data centre that the connection's first connect found (see
    /// `session::connect_unbounded`); a reconnect keeps it, whichever nodes
    /// answer then, so that losing the local nodes never moves requests to
    /// another data centre.
    pub local_dc: Option<String>,
}

impl Default for Routing {
    fn default() -> Self {
        Routing {
            round_robin: false,
            token_aware: true,
            latency_aware: false,
            whitelist: Vec::new(),
            blacklist: Vec::new(),
            whitelist_dc: Vec::new(),
            blacklist_dc: Vec::new(),
            local_dc: None,
        }
    }
}

/// Held for reading by every call of the C library's resolver, and for
/// writing by the host's fork handler through a fork, before any other lock
/// (`crate::fork`, `cass_fork_prepare_lookups`): the
/// resolver takes locks of its own that it frees in no child, so a child
/// forked while a thread of the runtime was inside it would wait for ever
/// at its own first name.  A fork waits for the resolutions under way; one
/// that would begin meanwhile waits for the fork (the lock lets no reader
/// in while a writer waits).
static RESOLVER: std::sync::RwLock<()> = std::sync::RwLock::new(());

pub(crate) fn lock_resolver_for_fork() -> std::sync::RwLockWriteGuard<'static, ()> {
    RESOLVER.write().unwrap_or_else(|p| p.into_inner())
}

/// The addresses of a host: an address as it stands, a name through the
/// resolver.  The resolver runs on the runtime's blocking pool, so a slow
/// one holds up only the connect that asked, never the I/O threads.  A name
/// that does not resolve has no addresses.
pub async fn resolve(host: &str) -> Vec<IpAddr> {
    let bare = host.strip_prefix('[').and_then(|h| h.strip_suffix(']')).unwrap_or(host);
    if let Ok(ip) = bare.parse::<IpAddr>() {
        return vec![ip];
    }
    let name = bare.to_string();
    let found = tokio::task::spawn_blocking(move || {
        let _held = RESOLVER.read().unwrap_or_else(|p| p.into_inner());
        std::net::ToSocketAddrs::to_socket_addrs(&(name.as_str(), 0)).map(|addrs| addrs.map(|a| a.ip()).collect())
    })
    .await;
    match found {
        Ok(Ok(ips)) => ips,
        _ => Vec::new(),
    }
}

async fn ips(hosts: &[String]) -> HashSet<IpAddr> {
    let mut out = HashSet::new();
    for h in hosts {
        out.extend(resolve(h).await);
    }
    out
}

/// Accepts the nodes that the white and black lists let through.
pub struct ListFilter {
    allow: HashSet<IpAddr>,
    deny: HashSet<IpAddr>,
    allow_dc: Vec<String>,
    deny_dc: Vec<String>,
}

impl ListFilter {
    /// What the address lists say of a node, whatever its data centre:
    /// before the connect has asked any node, a contact point's data centre
    /// is not known.
    pub fn accepts_address(&self, ip: IpAddr) -> bool {
        (self.allow.is_empty() || self.allow.contains(&ip)) && !self.deny.contains(&ip)
    }

    pub fn accepts(&self, ip: IpAddr, dc: Option<&str>) -> bool {
        if !self.accepts_address(ip) {
            return false;
        }
        if !self.allow_dc.is_empty() && !dc.is_some_and(|d| self.allow_dc.iter().any(|a| a == d)) {
            return false;
        }
        if dc.is_some_and(|d| self.deny_dc.iter().any(|a| a == d)) {
            return false;
        }
        true
    }
}

impl HostFilter for ListFilter {
    fn accept(&self, peer: &Peer) -> bool {
        self.accepts(peer.address.ip(), peer.datacenter.as_deref())
    }
}

impl Routing {
    pub async fn filter(&self) -> Option<Arc<ListFilter>> {
        if self.whitelist.is_empty() && self.blacklist.is_empty() && self.whitelist_dc.is_empty() && self.blacklist_dc.is_empty() {
            return None;
        }
        Some(Arc::new(ListFilter {
            allow: ips(&self.whitelist).await,
            deny: ips(&self.blacklist).await,
            allow_dc: self.whitelist_dc.clone(),
            deny_dc: self.blacklist_dc.clone(),
        }))
    }

    /// The policy; `local_dc` is the data centre of the first node reached
    /// (data-centre-aware balancing), ignored for round robin.
    pub fn policy(&self, local_dc: Option<String>) -> Arc<dyn LoadBalancingPolicy> {
        let mut b = DefaultPolicy::builder().token_aware(self.token_aware);
        b = match (self.round_robin, local_dc) {
            (false, Some(dc)) => b.prefer_datacenter(dc).permit_dc_failover(false),
            _ => b.prefer_no_datacenter(),
        };
        if self.latency_aware {
            b = b.latency_awareness(LatencyAwarenessBuilder::new());
        }
        b.build()
    }
}

/// The crate's retry rules, and two more.  A node that answers "shutting
/// down" refused the request before it ran anything (it checks that first,
/// before it reads the request), so the request goes to the next node of its
/// plan whatever its kind, as one that could not be sent would.  During a
/// rolling restart every node answers so for a moment before it closes its
/// connections; without this, every statement it took in that moment fails
/// although the other nodes could serve it.  And a request the node answered
/// UNPREPARED for is sent to it again, `UNPREPARED_RETRIES` times at most.
#[derive(Debug, Default)]
pub struct Retry;

/// Cassandra's answer to a request on a connection it is closing
/// (`Overloaded`, with this text).
pub const SHUTTING_DOWN: &str = "Server is shutting down";

pub fn refused_unrun(error: &RequestAttemptError) -> bool {
    matches!(error, RequestAttemptError::DbError(DbError::Overloaded, text) if text.contains(SHUTTING_DOWN))
}

/// How many times a request is sent again to the node that answered
/// UNPREPARED after the crate had prepared the statement again there.  Each
/// send again goes through the crate's own execution, which prepares the
/// statement once more on that connection when the node answers UNPREPARED
/// again.  The node keeps what it prepared in a cache shared with every
/// application, which admits a statement by how often it has been asked
/// for: another client's statements that fill it can push a statement out
/// again between its prepare and the request, and each prepare raises the
/// statement's chance to stay.
pub const UNPREPARED_RETRIES: usize = 4;

/// Whether the node answered that it does not know the prepared statement.
pub fn unprepared(error: &RequestAttemptError) -> bool {
    matches!(error, RequestAttemptError::DbError(DbError::Unprepared { .. }, _))
}

struct RetryTurn {
    rules: DefaultRetrySession,
    unprepared: usize,
}

impl RetryPolicy for Retry {
    fn new_session(&self) -> Box<dyn RetrySession> {
        Box::new(RetryTurn { rules: DefaultRetrySession::new(), unprepared: 0 })
    }
}

impl RetrySession for RetryTurn {
    fn decide_should_retry(&mut self, info: RequestInfo) -> RetryDecision {
        if refused_unrun(info.error) {
            return RetryDecision::RetryNextTarget(None);
        }
        // The node ran nothing of a request whose statement it did not know,
        // so it goes again whatever its kind.
        if unprepared(info.error) {
            if self.unprepared >= UNPREPARED_RETRIES {
                return RetryDecision::DontRetry;
            }
            self.unprepared += 1;
            return RetryDecision::RetrySameTarget(None);
        }
        self.rules.decide_should_retry(info)
    }

    fn reset(&mut self) {
        self.rules.reset();
        self.unprepared = 0;
    }
}

unsafe fn list(p: *const c_char) -> Vec<String> {
    ffi::str_z(p).split(',').map(str::trim).filter(|s| !s.is_empty()).map(String::from).collect()
}

#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_load_balance_round_robin(cluster: *mut CassCluster) {
    cluster_with(cluster, |c| {
        c.routing.round_robin = true;
        CASS_OK
    });
}

#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_token_aware_routing(cluster: *mut CassCluster, enabled: CassBool) {
    cluster_with(cluster, |c| {
        c.routing.token_aware = enabled != 0;
        CASS_OK
    });
}

#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_latency_aware_routing(cluster: *mut CassCluster, enabled: CassBool) {
    cluster_with(cluster, |c| {
        c.routing.latency_aware = enabled != 0;
        CASS_OK
    });
}

macro_rules! list_setter {
    ($name:ident, $field:ident) => {
        /// A comma-separated list, appended; an empty text leaves the list
        /// empty.
        #[no_mangle]
        pub unsafe extern "C" fn $name(cluster: *mut CassCluster, hosts: *const c_char) {
            cluster_with(cluster, |c| {
                let l = list(hosts);
                if l.is_empty() {
                    c.routing.$field.clear();
                } else {
                    c.routing.$field.extend(l);
                }
                CASS_OK
            });
        }
    };
}
list_setter!(cass_cluster_set_whitelist_filtering, whitelist);
list_setter!(cass_cluster_set_blacklist_filtering, blacklist);
list_setter!(cass_cluster_set_whitelist_dc_filtering, whitelist_dc);
list_setter!(cass_cluster_set_blacklist_dc_filtering, blacklist_dc);
