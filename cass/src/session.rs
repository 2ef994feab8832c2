//! Sessions (`CassSession`): connecting, executing statements and batches,
//! preparing; every request runs on the shared runtime and completes a
//! future.  Freeing a session waits for the requests in flight that someone
//! may still take the outcome of, not for those given up on.

use std::ffi::{c_char, c_void};
use std::num::NonZeroUsize;
use std::sync::{Arc, Condvar, Mutex, MutexGuard};
use std::time::Duration;

use futures::FutureExt;
use scylla::client::execution_profile::ExecutionProfile;
use scylla::client::session::Session;
use scylla::client::session_builder::SessionBuilder;
use scylla::client::PoolSize;
use scylla::response::PagingStateResponse;
use tokio::runtime::Runtime;

use crate::cluster::{cluster, CassCluster, ClusterConfig};
use crate::error::*;
use crate::ffi::{self, TAG_SESSION};
use crate::future::{self, CassFuture, Outcome};
use crate::log;
use crate::prepare;
use crate::reach;
use crate::result::CassResult;
use crate::runtime;
use crate::schema::{self, CassSchemaMeta};
use crate::serialize::BoundRow;
use crate::statement::{batch, statement, CassBatch, CassPrepared, CassStatement, Kind, Options, Request};

#[derive(Default)]
struct State {
    session: Option<Arc<Session>>,
    runtime: Option<Arc<Runtime>>,
    connecting: bool,
    queue_size: usize,
    /// The last snapshot, the cluster state it was made from and the
    /// generation of the indexes it holds.  (Holding the state keeps its
    /// address from being reused by a newer one.)
    schema: Option<(Arc<scylla::cluster::ClusterState>, u64, Arc<CassSchemaMeta>)>,
    /// The indexes last read and the cluster state they were read in; a
    /// snapshot of a later state holds them until they are read again (see
    /// `cass_session_refresh_schema_meta`), so that taking a snapshot never
    /// waits for the node.
    indexes: Option<(Arc<scylla::cluster::ClusterState>, Arc<schema::IndexMap>)>,
    index_generation: u64,
    /// The schema version the cluster agreed on when its schema was last
    /// read on request; None before the first such read.
    schema_version: Option<Option<u128>>,
    /// What the session connected with, to connect again (see `reconnect`).
    config: Option<ClusterConfig>,
    tls: Option<openssl::ssl::SslContext>,
}

/// What the session's requests share with it.
struct Shared {
    state: Mutex<State>,
    /// The data types of every snapshot made, kept for the session's life
    /// (a lock of their own: building a snapshot holds up no request).
    types: Mutex<crate::types::TypeCache>,
    in_flight: Mutex<usize>,
    /// The requests in flight whose outcome someone may still take (see
    /// `Awaited`); `idle` tells when there are none.
    awaited: Mutex<usize>,
    idle: Condvar,
    pid: u32,
    /// One reconnect at a time; the requests that wait for it take its
    /// session.
    reconnect: tokio::sync::Mutex<()>,
    /// What the session prepared, shared with the process's other sessions
    /// of its cluster once it connected; a session made by a reconnect keeps
    /// it (a node that lost a statement answers UNPREPARED, see `prepare`).
    prepared: prepare::Cache,
}

impl Shared {
    fn lock(&self) -> MutexGuard<'_, State> {
        self.state.lock().unwrap_or_else(|p| p.into_inner())
    }

    /// Waits until no request in flight is awaited.  A request whose future
    /// was freed unfinished (a caller that gave up on it at its own time-out
    /// or cancel) is not waited for: its task was ended then (see
    /// `CassFuture::abort_when_abandoned`), and what it used goes as soon as
    /// the runtime drops it.
    fn wait_idle(&self) {
        let mut n = self.awaited.lock().unwrap_or_else(|p| p.into_inner());
        while *n > 0 {
            n = self.idle.wait(n).unwrap_or_else(|p| p.into_inner());
        }
    }
}

/// What a closed session leaves behind to be dropped: the crate's session
/// and the cluster states its schema snapshot and indexes were read in
/// (which hold the nodes' pools).
struct Closed {
    _session: Arc<Session>,
    _states: [Option<Arc<scylla::cluster::ClusterState>>; 2],
}

impl Shared {
    /// Takes the connected session out, with what holds its connections,
    /// and the runtime it runs on.
    fn take_connected(&self) -> (Option<Closed>, Option<Arc<Runtime>>) {
        let mut st = self.lock();
        let states = [st.schema.take().map(|(state, ..)| state), st.indexes.take().map(|(state, _)| state)];
        let closed = st.session.take().map(|session| Closed { _session: session, _states: states });
        (closed, st.runtime.take())
    }
}

/// Drops `what` on one of the runtime's threads and waits until it is gone
/// (its connections closed).  The crate's session may want the runtime's
/// context as it goes; the calling thread may be ending, a session closed
/// from a destructor of its thread-local storage or of a pthread key, when
/// its own tokio context is destroyed already, and entering the runtime
/// there panics.  The spawn only looks at the caller's context (gone, or
/// never entered) and queues the task for the runtime's workers; the wait
/// is a plain lock and condition variable, which keep nothing of the
/// thread.
fn drop_on_runtime<T: Send + 'static>(rt: &Runtime, what: T) {
    struct Done(Arc<(Mutex<bool>, Condvar)>);
    impl Drop for Done {
        // Also when the drop panics or the task is dropped unrun: the
        // caller never waits for ever.
        fn drop(&mut self) {
            let (gone, cond) = &*self.0;
            *gone.lock().unwrap_or_else(|p| p.into_inner()) = true;
            cond.notify_all();
        }
    }
    let done = Arc::new((Mutex::new(false), Condvar::new()));
    let signal = Done(done.clone());
    drop(rt.spawn(async move {
        let _signal = signal;
        drop(what);
    }));
    let (gone, cond) = &*done;
    let mut g = gone.lock().unwrap_or_else(|p| p.into_inner());
    while !*g {
        g = cond.wait(g).unwrap_or_else(|p| p.into_inner());
    }
}

/// Counts a request in flight until it is dropped.
struct InFlight(Arc<Shared>);

impl InFlight {
    fn start(shared: &Arc<Shared>, limit: usize) -> Option<InFlight> {
        let mut n = shared.in_flight.lock().unwrap_or_else(|p| p.into_inner());
        if limit > 0 && *n >= limit {
            return None;
        }
        *n += 1;
        Some(InFlight(shared.clone()))
    }
}

impl Drop for InFlight {
    fn drop(&mut self) {
        *self.0.in_flight.lock().unwrap_or_else(|p| p.into_inner()) -= 1;
    }
}

/// Counts a request as awaited while its future holds it: until the outcome
/// is set, or until the future is freed unfinished without a callback.
struct Awaited(Arc<Shared>);

impl Awaited {
    fn start(shared: &Arc<Shared>) -> Awaited {
        *shared.awaited.lock().unwrap_or_else(|p| p.into_inner()) += 1;
        Awaited(shared.clone())
    }
}

impl Drop for Awaited {
    fn drop(&mut self) {
        let mut n = self.0.awaited.lock().unwrap_or_else(|p| p.into_inner());
        *n -= 1;
        if *n == 0 {
            self.0.idle.notify_all();
        }
    }
}

#[repr(C)]
pub struct CassSession {
    tag: u32,
    shared: Arc<Shared>,
}

unsafe fn session<'a>(p: *const CassSession) -> Option<&'a CassSession> {
    ffi::handle(p, TAG_SESSION)
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release(p: *mut CassSession) {
    let s = Box::from_raw(p);
    let shared = s.shared.clone();
    drop(s);
    if shared.pid != runtime::current_pid() {
        // Made before a fork: its runtime's threads do not exist here, so
        // nothing of it can be closed.  Leak it.
        std::mem::forget(shared);
        return;
    }
    let close = move || {
        shared.wait_idle();
        let (session, rt) = shared.take_connected();
        shared.prepared.end_background();
        if let (Some(session), Some(rt)) = (session, rt) {
            drop_on_runtime(&rt, session);
        }
    };
    if runtime::on_runtime_thread() {
        // A callback frees its session: it cannot wait for its own request.
        std::thread::spawn(close);
    } else {
        // Also from a thread whose storage is gone (a thread-exit destructor,
        // an exit handler): the close enters no runtime and waits on plain
        // locks (see `drop_on_runtime`), and no thread is spawned there,
        // whose start would register a destructor of the exiting thread's
        // storage that never runs.
        close();
    }
}

#[no_mangle]
pub extern "C" fn cass_session_new() -> *mut CassSession {
    ffi::guard(std::ptr::null_mut(), || {
        ffi::give_box(Box::new(CassSession {
            tag: TAG_SESSION,
            shared: Arc::new(Shared {
                state: Mutex::new(State::default()),
                types: Mutex::new(Default::default()),
                in_flight: Mutex::new(0),
                awaited: Mutex::new(0),
                idle: Condvar::new(),
                pid: runtime::current_pid(),
                reconnect: tokio::sync::Mutex::new(()),
                prepared: prepare::Cache::default(),
            }),
        }))
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_session_free(s: *mut CassSession) {
    ffi::guard((), || ffi::release_any(s as *mut c_void))
}

fn forked() -> *mut CassFuture {
    CassFuture::failed(CASS_ERROR_LIB_OTHER_PROCESS, OTHER_PROCESS_MESSAGE)
}

/// Runs `work` on the runtime and completes the returned future with it.
fn spawn<F>(rt: &Runtime, guard: InFlight, work: F) -> *mut CassFuture
where
    F: std::future::Future<Output = Result<Outcome, Failure>> + Send + 'static,
{
    let fut = CassFuture::new();
    fut.hold_while_awaited(Box::new(Awaited::start(&guard.0)));
    let handle = fut.clone();
    let task = rt.spawn(async move {
        let outcome = match std::panic::AssertUnwindSafe(work).catch_unwind().await {
            Ok(o) => o,
            Err(_) => Err(Failure::new(CASS_ERROR_LIB_INTERNAL_ERROR, "Internal error while running the request")),
        };
        if let Err(e) = &outcome {
            if log::enabled(log::CASS_LOG_DEBUG) {
                log::emit(log::CASS_LOG_DEBUG, &format!("request failed: {} ({:#x})", e.message, e.code));
            }
        }
        let callback = handle.set(outcome);
        // The request is over before its callback runs, so that the callback
        // may free the session.
        drop(guard);
        if let Some(cb) = callback {
            cb.run();
        }
    });
    fut.abort_when_abandoned(task.abort_handle());
    ffi::give_arc(fut) as *mut CassFuture
}

/// A connected session: the crate's session, the runtime, the request's
/// place in flight and the session's request timeout.
struct Connected {
    session: Arc<Session>,
    rt: Arc<Runtime>,
    guard: InFlight,
    request_timeout: Option<Duration>,
}

impl Connected {
    /// The bound of a request with these options, from now: its own
    /// request timeout, else the session's; None for none.
    fn bound(&self, options: Option<&Options>) -> Bound {
        let limit = options.and_then(|o| o.request_timeout).unwrap_or(self.request_timeout);
        Bound(limit.map(|l| (tokio::time::Instant::now() + l, l)))
    }
}

/// The connected session, or the future that says why not.
fn connected(s: &CassSession) -> Result<Connected, *mut CassFuture> {
    if s.shared.pid != runtime::current_pid() {
        return Err(forked());
    }
    let st = s.shared.lock();
    let (Some(session), Some(rt)) = (st.session.clone(), st.runtime.clone()) else {
        return Err(CassFuture::failed(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, "The session is not connected"));
    };
    let limit = st.queue_size;
    let request_timeout = st.config.as_ref().and_then(|c| c.request_timeout);
    drop(st);
    match InFlight::start(&s.shared, limit) {
        Some(guard) => Ok(Connected { session, rt, guard, request_timeout }),
        None => Err(CassFuture::failed(CASS_ERROR_LIB_REQUEST_QUEUE_FULL, "The request queue has reached capacity")),
    }
}

/// The moment a request must have ended by, taken when it was made, and
/// its timeout; None: no bound.  It holds for the whole request: its
/// attempts on the nodes of its plan (the crate's own request timeout,
/// which also covers its preparing again of a statement a node lost), the
/// reconnect of a session that had no connection left and the attempt
/// after it, and a prepare, which the crate does not bound.  What the crate
/// does once a node has answered is not bounded: the wait for the nodes to
/// agree on the schema after a schema change (the statement was applied).
#[derive(Clone, Copy)]
struct Bound(Option<(tokio::time::Instant, Duration)>);

impl Bound {
    fn timed_out(limit: Duration) -> Failure {
        Failure::new(CASS_ERROR_LIB_REQUEST_TIMED_OUT, format!("Request execution exceeded a client timeout of {}ms", limit.as_millis()))
    }

    /// The time left; a failure once none is.
    fn left(self) -> Result<Option<Duration>, Failure> {
        match self.0 {
            None => Ok(None),
            Some((deadline, limit)) => {
                let left = deadline.saturating_duration_since(tokio::time::Instant::now());
                if left.is_zero() {
                    Err(Self::timed_out(limit))
                } else {
                    Ok(Some(left))
                }
            }
        }
    }

    /// The timeout the bound was made with.
    fn limit(self) -> Option<Duration> {
        self.0.map(|(_, limit)| limit)
    }

    async fn run<T>(self, work: impl std::future::Future<Output = Result<T, Failure>>) -> Result<T, Failure> {
        let Some((deadline, limit)) = self.0 else { return work.await };
        tokio::time::timeout_at(deadline, work).await.unwrap_or_else(|_| Err(Self::timed_out(limit)))
    }
}

#[no_mangle]
pub unsafe extern "C" fn cass_session_connect(s: *mut CassSession, c: *const CassCluster) -> *mut CassFuture {
    future::guarded(|| {
        let Some(s) = session(s) else { return CassFuture::failed(CASS_ERROR_LIB_BAD_PARAMS, "No session given") };
        let Some(c) = cluster(c as *mut CassCluster) else { return CassFuture::failed(CASS_ERROR_LIB_BAD_PARAMS, "No cluster given") };
        if s.shared.pid != runtime::current_pid() {
            return forked();
        }
        let config = c.config.clone();
        if config.contact_points.is_empty() {
            return CassFuture::failed(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, "No contact points given");
        }
        let rt = match runtime::get(config.num_threads_io) {
            Ok(rt) => rt,
            Err(e) => return CassFuture::failed(CASS_ERROR_LIB_UNABLE_TO_INIT, e),
        };
        {
            let mut st = s.shared.lock();
            if st.session.is_some() || st.connecting {
                return CassFuture::failed(CASS_ERROR_LIB_UNABLE_TO_CONNECT, "The session is already connected or connecting");
            }
            st.connecting = true;
        }
        let tls = match config.ssl.as_ref().map(|s| s.context()).transpose() {
            Ok(t) => t,
            Err(f) => {
                s.shared.lock().connecting = false;
                return CassFuture::failed(f.code, f.message);
            }
        };
        let guard = InFlight::start(&s.shared, 0).unwrap();
        let shared = s.shared.clone();
        let rt2 = rt.clone();
        spawn(&rt, guard, async move {
            let r = connect_with_local_dc(&config, tls.clone()).await;
            let mut st = shared.lock();
            st.connecting = false;
            match r {
                Ok((sess, local_dc)) => {
                    let mut config = config;
                    config.routing.local_dc = local_dc;
                    shared.prepared.open_background();
                    shared.prepared.share(&prepare::cluster_name(&sess.get_cluster_state(), &config.contact_points, config.port));
                    st.session = Some(sess);
                    st.runtime = Some(rt2);
                    st.queue_size = config.queue_size_io;
                    st.config = Some(config);
                    st.tls = tls;
                    Ok(Outcome::Empty)
                }
                Err(mut f) => {
                    // OpenSSL's handshake error says only that the
                    // verification failed; the verification's own result
                    // says why.
                    if let Some(reason) = config.ssl.as_ref().and_then(|s| s.take_verify_refusal()) {
                        if f.message.contains("certificate verify failed") {
                            f.message = format!("{}: the server's certificate was refused: {reason}", f.message.trim_end_matches(':'));
                        }
                    }
                    log::emit(log::CASS_LOG_ERROR, &format!("Unable to connect: {}", f.message));
                    Err(f)
                }
            }
        })
    })
}

fn profile(config: &ClusterConfig, local_dc: Option<String>) -> ExecutionProfile {
    ExecutionProfile::builder()
        .consistency(config.consistency)
        .request_timeout(config.request_timeout)
        .load_balancing_policy(config.routing.policy(local_dc))
        .retry_policy(Arc::new(crate::routing::Retry))
        .build()
}

/// The connect's failure when the white and black lists exclude every
/// contact point, or every node of the cluster.
pub const NO_NODE_LEFT: &str = "No hosts available: the host filters leave no node to connect to";

const SCHEMA_EVENT_TICK: std::time::Duration = std::time::Duration::from_secs(1);

/// The most a request of the control connection (the schema, the nodes)
/// waits for its node before the crate takes another node's connection;
/// a node that answers reads the whole schema in a small part of it.
const CONTROL_REQUEST_BOUND: Duration = Duration::from_secs(2);

/// How long a check of the nodes' schema versions waits for a node: one
/// that has not answered by then is left out, as one whose connections
/// broke is.
const VERSION_WAIT: Duration = Duration::from_millis(500);

/// How long a read after a schema change event waits for the nodes that
/// answer to agree on one schema version before it reads the control
/// node's schema all the same, and the pause between two checks.
const AGREEMENT_WAIT: Duration = Duration::from_secs(2);
const AGREEMENT_PAUSE: Duration = Duration::from_millis(100);

/// The waits of a schema read, each the least of its own bound and a share
/// of what is left of the request's: a request with a short time-out still
/// leaves a silent node (a version it does not give, a control connection
/// it does not answer) for the others while time is left to read through
/// them.  Without a bound the fixed ones hold.
struct SchemaWaits {
    version: Duration,
    agreement: Duration,
    control: Duration,
}

impl SchemaWaits {
    fn of(left: Option<Duration>) -> Self {
        let share = |most: Duration, divisor: u32| left.map_or(most, |l| most.min(l / divisor));
        Self {
            version: share(VERSION_WAIT, 4),
            agreement: share(AGREEMENT_WAIT, 4),
            control: share(CONTROL_REQUEST_BOUND, 3),
        }
    }
}

/// Connects within the connect timeout, the whole of it (contact points,
/// metadata, pools).
pub(crate) async fn connect(config: &ClusterConfig, tls: Option<openssl::ssl::SslContext>) -> Result<Arc<Session>, Failure> {
    connect_with_local_dc(config, tls).await.map(|(session, _)| session)
}

/// `connect`, and the local data centre it chose (None with round robin).
async fn connect_with_local_dc(
    config: &ClusterConfig,
    tls: Option<openssl::ssl::SslContext>,
) -> Result<(Arc<Session>, Option<String>), Failure> {
    let deadline = tokio::time::Instant::now() + config.connect_timeout;
    match tokio::time::timeout_at(deadline, connect_unbounded(config, tls, deadline)).await {
        Ok(r) => {
            if let Ok((sess, _)) = &r {
                // Its schema events go with those of the process's other
                // sessions of the cluster, and with no other cluster's.
                let name = prepare::cluster_name(&sess.get_cluster_state(), &config.contact_points, config.port);
                scylla::cluster::metadata::name_event_source(sess.schema_events_source(), &name);
            }
            r
        }
        Err(_) => Err(Failure::new(
            CASS_ERROR_LIB_REQUEST_TIMED_OUT,
            format!("No connection to the cluster within the connect timeout of {} ms", config.connect_timeout.as_millis()),
        )),
    }
}

/// The contact points' addresses at the cluster's port.
async fn contact_addrs(config: &ClusterConfig) -> Vec<std::net::SocketAddr> {
    let mut out = Vec::new();
    for h in &config.contact_points {
        for ip in crate::routing::resolve(h).await {
            let a = std::net::SocketAddr::new(ip, config.port);
            if !out.contains(&a) {
                out.push(a);
            }
        }
    }
    out
}

/// The connect: the contact points are asked side by side and the crate
/// connects through those that answered; the nodes it finds get pools once
/// they answer too (see `reach`), so a silent node holds the connect no
/// longer than the others take to answer.  The keepalive is the one of the
/// connections' whole life (`reach::KEEPALIVE_*`), not shortened for the
/// connect.
async fn connect_unbounded(
    config: &ClusterConfig,
    tls: Option<openssl::ssl::SslContext>,
    deadline: tokio::time::Instant,
) -> Result<(Arc<Session>, Option<String>), Failure> {
    let handle = profile(config, None).into_handle();
    let filter = config.routing.filter().await;
    let gate = Arc::new(reach::Gate::new(filter.clone()));
    let builder = || {
        let mut b = SessionBuilder::new()
            .connection_timeout(reach::tcp_connect_bound(config.connect_timeout))
            .keepalive_interval(reach::KEEPALIVE_INTERVAL)
            .keepalive_timeout(reach::KEEPALIVE_TIMEOUT)
            .pool_size(PoolSize::PerHost(NonZeroUsize::new(config.core_connections_per_host.max(1)).unwrap()))
            .default_execution_profile_handle(handle.clone())
            // The crate reads the keyspaces named by the nodes' schema events
            // on this tick (and only those: an idle tick reads nothing), so
            // that a table another client makes is known a moment later.
            .cluster_metadata_refresh_interval(SCHEMA_EVENT_TICK)
            // A control connection whose node is silent this long is left
            // for another node's: a schema read waits no longer for it.
            .metadata_request_clientside_timeout(CONTROL_REQUEST_BOUND)
            .host_filter(gate.clone());
        if let Some((user, pass)) = &config.credentials {
            b = b.user(user.clone(), pass.clone());
        }
        if let Some(ctx) = tls.clone() {
            b = b.tls_context(Some(ctx));
        }
        b
    };
    let resolved = contact_addrs(config).await;
    // A node the address lists exclude gets no probe and no control
    // connection either, also when it is a contact point.
    let addrs: Vec<std::net::SocketAddr> =
        resolved.iter().copied().filter(|a| filter.as_ref().is_none_or(|f| f.accepts_address(a.ip()))).collect();
    if !resolved.is_empty() && addrs.is_empty() {
        return Err(Failure::new(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, NO_NODE_LEFT));
    }
    let mut reached = Vec::new();
    let b = if addrs.is_empty() {
        // Nothing resolves: the crate says so in its words.
        builder().known_nodes(config.known_nodes())
    } else {
        // A node silent for longer than the keepalive waits counts as gone,
        // in a connect as on a connection.
        let wait_until = deadline.min(tokio::time::Instant::now() + reach::KEEPALIVE_TIMEOUT);
        reached = reach::contact_points(&addrs, tls.as_ref(), &gate, wait_until).await;
        if reached.is_empty() {
            if wait_until == deadline {
                // The connect timeout ends it, as a time-out.
                std::future::pending::<()>().await;
            }
            return Err(Failure::new(
                CASS_ERROR_LIB_NO_HOSTS_AVAILABLE,
                format!("No contact point answered within {} s", reach::KEEPALIVE_TIMEOUT.as_secs()),
            ));
        }
        builder().known_nodes_addr(reached.clone())
    };
    let mut session = Arc::new(b.build().await.map_err(|e| connect_failure(&e))?);
    reach::admit_peers(&session, &gate, tls.clone(), &addrs, deadline).await;
    if let Some(f) = &filter {
        // A contact point's data centre is known only once the cluster has
        // been read through it; one that the data-centre lists exclude may
        // hold the crate's control connection (which keeps to the contact
        // point it started on), so the session is made again through the
        // nodes the lists allow, and the excluded node had the first read
        // of the cluster alone.
        let state = session.get_cluster_state();
        let nodes = state.get_nodes_info();
        let excluded = |a: &std::net::SocketAddr| {
            nodes.iter().any(|n| n.address.ip() == a.ip() && !f.accepts(a.ip(), n.datacenter.as_deref()))
        };
        if reached.iter().any(excluded) {
            let allowed: Vec<std::net::SocketAddr> = nodes
                .iter()
                .filter(|n| gate.admitted(n.address.ip()) && f.accepts(n.address.ip(), n.datacenter.as_deref()))
                .map(|n| std::net::SocketAddr::new(n.address.ip(), n.address.port()))
                .collect();
            if !allowed.is_empty() {
                drop(state);
                session = Arc::new(builder().known_nodes_addr(allowed).build().await.map_err(|e| connect_failure(&e))?);
                reach::admit_peers(&session, &gate, tls.clone(), &addrs, deadline).await;
            }
        }
    }
    let state = session.get_cluster_state();
    let nodes = state.get_nodes_info();
    if let Some(f) = &filter {
        if !nodes.iter().any(|n| f.accepts(n.address.ip(), n.datacenter.as_deref())) {
            return Err(Failure::new(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, NO_NODE_LEFT));
        }
    }
    // Data-centre-aware balancing: the local data centre is the one of the
    // first contact point (in the order given) that the session reached; a
    // contact point that is down is passed over, or no request would find a
    // node in its data centre.
    if !config.routing.round_robin {
        let mut contact_ips: Vec<std::net::IpAddr> = Vec::new();
        for h in &config.contact_points {
            contact_ips.extend(crate::routing::resolve(h).await);
        }
        let usable = |n: &&Arc<scylla::cluster::Node>| filter.as_ref().is_none_or(|f| f.accepts(n.address.ip(), n.datacenter.as_deref()));
        let contact_dc = |connected: bool| {
            contact_ips.iter().find_map(|ip| {
                nodes
                    .iter()
                    .filter(usable)
                    .find(|n| n.address.ip() == *ip && (!connected || n.is_connected()))
                    .and_then(|n| n.datacenter.clone())
            })
        };
        // A reconnect keeps the data centre of the first connect: the nodes
        // that answer it may all be of another one, its own being away.
        let local = config
            .routing
            .local_dc
            .clone()
            .or_else(|| contact_dc(true))
            .or_else(|| nodes.iter().filter(usable).filter(|n| n.is_connected()).find_map(|n| n.datacenter.clone()))
            .or_else(|| contact_dc(false))
            .or_else(|| nodes.iter().filter(usable).find_map(|n| n.datacenter.clone()));
        if local.is_some() {
            let mut h = handle;
            h.map_to_another_profile(profile(config, local.clone()));
        }
        return Ok((session, local));
    }
    Ok((session, None))
}

/// Runs `attempt` on the session; when it could not be sent because no node
/// had a connection, connects again and runs it once more on the new
/// session.  The crate's pools reconnect by themselves, but after a node was
/// away for a while their next try is seconds off, and every request until
/// then would fail although the node answers; a request that finds no
/// connection makes one instead (a node that is still away refuses the new
/// connection at once, and the request fails as before).
///
/// The request's bound, taken when it was made, holds for the reconnect
/// and the second attempt: `attempt` gets the time left for the request
/// (None for the first attempt, which has the whole of its own timeout).
async fn with_reconnect<T, F, Fut>(shared: &Arc<Shared>, sess: Arc<Session>, bound: Bound, attempt: F) -> Result<T, Failure>
where
    F: Fn(Arc<Session>, Option<Duration>) -> Fut,
    Fut: std::future::Future<Output = Result<T, Failure>>,
{
    match attempt(sess.clone(), None).await {
        Err(f) if f.unsent => {
            let again = bound.run(async { Ok(reconnect(shared, &sess).await) }).await?;
            match again {
                Some(again) => {
                    let left = bound.left()?;
                    bound.run(attempt(again, left)).await
                }
                None => Err(f),
            }
        }
        r => r,
    }
}

/// Whether a node that the session's requests may go to has a connection:
/// a node of another data centre that the balancing never picks does not
/// count, or a connection whose local data centre lost its nodes would never
/// connect again.
fn plan_has_connection(session: &Session) -> bool {
    let state = session.get_cluster_state();
    let profile = session.get_default_execution_profile_handle().to_profile();
    let routing = scylla::policies::load_balancing::RoutingInfo::default();
    let mut plan = scylla::policies::load_balancing::Plan::new(profile.get_load_balancing_policy().as_ref(), &routing, &state);
    plan.any(|(node, _)| node.is_connected())
}

/// A session that reaches a node: the current one when another request
/// reconnected meanwhile or its pools are back, else a new one made with
/// the same settings and keyspace, which replaces the old one for every
/// later request.  None when no node can be reached.
async fn reconnect(shared: &Arc<Shared>, old: &Arc<Session>) -> Option<Arc<Session>> {
    let _turn = shared.reconnect.lock().await;
    let (current, config, tls) = {
        let st = shared.lock();
        (st.session.clone()?, st.config.clone()?, st.tls.clone())
    };
    if !Arc::ptr_eq(&current, old) || plan_has_connection(&current) {
        return Some(current);
    }
    let new = match connect(&config, tls).await {
        Ok(n) => n,
        Err(f) => {
            log::emit(log::CASS_LOG_DEBUG, &format!("Reconnect failed: {}", f.message));
            return None;
        }
    };
    if let Some(keyspace) = old.get_keyspace() {
        if let Err(e) = new.use_keyspace(keyspace.as_str(), true).await {
            log::emit(log::CASS_LOG_WARN, &format!("Reconnected, but the keyspace could not be set: {e}"));
            return None;
        }
    }
    let mut st = shared.lock();
    if st.session.as_ref().is_some_and(|s| Arc::ptr_eq(s, old)) {
        st.session = Some(new.clone());
        // A snapshot of the old session's state is never current again.
        st.schema = None;
    }
    log::emit(log::CASS_LOG_INFO, "Reconnected to the cluster");
    Some(new)
}

/// Runs one statement and decodes its page.
pub async fn run_request(session: &Session, req: &Request) -> Result<Arc<CassResult>, Failure> {
    if let Kind::Prepared(p) = &req.kind {
        prepare::recheck(session, p).await?;
    }
    let values = BoundRow(&req.values);
    let attempts = Arc::new(Attempts::default());
    let (qr, paging) = match &req.kind {
        Kind::Simple(text) => {
            let mut st = req.simple_statement(text);
            st.set_history_listener(attempts.clone());
            if req.page_size > 0 {
                session.query_single_page(st, values, req.paging_state.clone()).await
            } else {
                session.query_unpaged(st, values).await.map(|r| (r, PagingStateResponse::NoMorePages))
            }
        }
        Kind::Prepared(p) => {
            let mut ps = req.prepared_statement(p);
            ps.set_history_listener(attempts.clone());
            if req.page_size > 0 {
                session.execute_single_page(&ps, values, req.paging_state.clone()).await
            } else {
                session.execute_unpaged(&ps, values).await.map(|r| (r, PagingStateResponse::NoMorePages))
            }
        }
    }
    .map_err(|e| {
        let f = attempts.failure(&e);
        if let Kind::Prepared(p) = &req.kind {
            match f.code {
                CASS_ERROR_LIB_TABLE_CHANGED => p.mark_outdated(),
                // Prepared again and sent again as often as the retry
                // policy allows, and still unknown to the node.
                CASS_ERROR_SERVER_UNPREPARED => p.mark_forgotten(),
                _ => {}
            }
        }
        f
    })?;
    CassResult::from_query(qr, paging)
}

#[no_mangle]
pub unsafe extern "C" fn cass_session_execute(s: *mut CassSession, st: *const CassStatement) -> *mut CassFuture {
    future::guarded(|| {
        let Some(s) = session(s) else { return CassFuture::failed(CASS_ERROR_LIB_BAD_PARAMS, "No session given") };
        let Some(st) = statement(st) else { return CassFuture::failed(CASS_ERROR_LIB_BAD_PARAMS, "No statement given") };
        let c = match connected(s) {
            Ok(x) => x,
            Err(f) => return f,
        };
        let bound = c.bound(Some(&st.request.options));
        let req = Arc::new(st.request.clone());
        let shared = c.guard.0.clone();
        let sess = c.session;
        spawn(&c.rt, c.guard, async move {
            with_reconnect(&shared, sess, bound, move |sess, left| {
                let mut req = req.clone();
                if let Some(left) = left {
                    Arc::make_mut(&mut req).options.request_timeout = Some(Some(left));
                }
                async move { run_request(&sess, &req).await }
            })
            .await
            .map(Outcome::Result)
        })
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_session_execute_batch(s: *mut CassSession, b: *const CassBatch) -> *mut CassFuture {
    future::guarded(|| {
        let Some(s) = session(s) else { return CassFuture::failed(CASS_ERROR_LIB_BAD_PARAMS, "No session given") };
        let Some(b) = batch(b) else { return CassFuture::failed(CASS_ERROR_LIB_BAD_PARAMS, "No batch given") };
        let c = match connected(s) {
            Ok(x) => x,
            Err(f) => return f,
        };
        let bound = c.bound(Some(&b.options));
        let built = Arc::new(b.build());
        let prepared: Arc<Vec<Arc<CassPrepared>>> = Arc::new(
            b.statements
                .iter()
                .filter_map(|r| match &r.kind {
                    Kind::Prepared(p) => Some(p.clone()),
                    Kind::Simple(_) => None,
                })
                .collect(),
        );
        let shared = c.guard.0.clone();
        let sess = c.session;
        spawn(&c.rt, c.guard, async move {
            with_reconnect(&shared, sess, bound, move |sess, left| {
                let built = built.clone();
                let prepared = prepared.clone();
                async move {
                    for p in prepared.iter() {
                        prepare::recheck(&sess, p).await?;
                    }
                    let (scylla_batch, values) = &*built;
                    let rows: Vec<BoundRow> = values.iter().map(|v| BoundRow(v)).collect();
                    let attempts = Arc::new(Attempts::default());
                    let mut scylla_batch = scylla_batch.clone();
                    scylla_batch.set_history_listener(attempts.clone());
                    if let Some(left) = left {
                        scylla_batch.set_request_timeout(Some(left));
                    }
                    let qr = sess.batch(&scylla_batch, rows).await.map_err(|e| {
                        let f = attempts.failure(&e);
                        // The crate does not say which statement it was.
                        match f.code {
                            CASS_ERROR_LIB_TABLE_CHANGED => prepared.iter().for_each(|p| p.mark_outdated()),
                            CASS_ERROR_SERVER_UNPREPARED => prepared.iter().for_each(|p| p.mark_forgotten()),
                            _ => {}
                        }
                        f
                    })?;
                    CassResult::from_query(qr, PagingStateResponse::NoMorePages)
                }
            })
            .await
            .map(Outcome::Result)
        })
    })
}

/// Prepares `text` within the request timeout of `options` (the session's
/// when they have none); see `prepare` for the node it waits for and the
/// texts a session keeps.
fn prepare_text(s: &CassSession, text: String, options: Option<&Options>) -> *mut CassFuture {
    let c = match connected(s) {
        Ok(x) => x,
        Err(f) => return f,
    };
    let bound = c.bound(options);
    // The prepares on the other nodes, in the background, have the same
    // timeout, from when they start.
    let background_limit = bound.limit().unwrap_or(prepare::BACKGROUND_FALLBACK);
    let shared = c.guard.0.clone();
    let sess = c.session;
    let text = Arc::new(text);
    spawn(&c.rt, c.guard, async move {
        let mine = shared.clone();
        // The crate's prepare has no timeout of its own: the bound is the
        // whole of it.
        bound
            .run(with_reconnect(&shared, sess, bound, move |sess, _| {
                let (mine, text) = (mine.clone(), text.clone());
                async move { prepare::prepare(&mine.prepared, &sess, &text, background_limit).await }
            }))
            .await
            .map(Outcome::Prepared)
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_session_prepare_n(s: *mut CassSession, query: *const c_char, query_length: usize) -> *mut CassFuture {
    future::guarded(|| {
        let Some(s) = session(s) else { return CassFuture::failed(CASS_ERROR_LIB_BAD_PARAMS, "No session given") };
        prepare_text(s, ffi::str_n(query, query_length), None)
    })
}

/// Prepares the text of a plain statement within the statement's request
/// timeout (the session's when it has none).
#[no_mangle]
pub unsafe extern "C" fn cass_session_prepare_from_existing(s: *mut CassSession, st: *mut CassStatement) -> *mut CassFuture {
    future::guarded(|| {
        let Some(s) = session(s) else { return CassFuture::failed(CASS_ERROR_LIB_BAD_PARAMS, "No session given") };
        let Some(st) = statement(st) else { return CassFuture::failed(CASS_ERROR_LIB_BAD_PARAMS, "No statement given") };
        let Kind::Simple(text) = &st.request.kind else {
            return CassFuture::failed(CASS_ERROR_LIB_BAD_PARAMS, "The statement is prepared already");
        };
        prepare_text(s, text.clone(), Some(&st.request.options))
    })
}

/// How many texts the session keeps prepared, with the process's other
/// sessions of its cluster (see `prepare`).
#[no_mangle]
pub unsafe extern "C" fn cass_session_prepared_count(s: *const CassSession) -> usize {
    ffi::guard(0, || session(s).map_or(0, |s| s.shared.prepared.len()))
}

/// Whether the session was made before a fork, in the parent process.
#[no_mangle]
pub unsafe extern "C" fn cass_session_of_other_process(s: *const CassSession) -> ffi::CassBool {
    ffi::guard(0, || session(s).is_some_and(|s| s.shared.pid != runtime::current_pid()) as ffi::CassBool)
}

/// How many schema change events the process has received so far, counted
/// as each arrives (before the schema it calls for is read again).
#[no_mangle]
pub extern "C" fn cass_schema_change_events() -> u64 {
    ffi::guard(0, scylla::cluster::metadata::schema_change_events)
}

#[no_mangle]
pub unsafe extern "C" fn cass_session_prepare(s: *mut CassSession, query: *const c_char) -> *mut CassFuture {
    cass_session_prepare_n(s, query, ffi::bytes_z(query).len())
}

/// Closes the session: waits for its requests, then drops its connections.
#[no_mangle]
pub unsafe extern "C" fn cass_session_close(s: *mut CassSession) -> *mut CassFuture {
    future::guarded(|| {
        let Some(s) = session(s) else { return CassFuture::failed(CASS_ERROR_LIB_BAD_PARAMS, "No session given") };
        if runtime::on_runtime_thread() {
            return CassFuture::failed(CASS_ERROR_LIB_UNABLE_TO_CLOSE, "A session cannot be closed from a callback");
        }
        s.shared.wait_idle();
        let (session, rt) = s.shared.take_connected();
        s.shared.prepared.end_background();
        match (session, rt) {
            (Some(session), Some(rt)) => {
                drop_on_runtime(&rt, session);
                CassFuture::ready(Ok(Outcome::Empty))
            }
            _ => CassFuture::failed(CASS_ERROR_LIB_UNABLE_TO_CLOSE, "The session is not connected"),
        }
    })
}

/// A snapshot of the schema; a new one after the schema changed.
#[no_mangle]
pub unsafe extern "C" fn cass_session_get_schema_meta(s: *const CassSession) -> *const CassSchemaMeta {
    ffi::guard(std::ptr::null(), || {
        let Some(s) = session(s) else { return std::ptr::null() };
        if s.shared.pid != runtime::current_pid() {
            return std::ptr::null();
        }
        let Some(sess) = s.shared.lock().session.clone() else { return std::ptr::null() };
        let state = sess.get_cluster_state();
        let (generation, indexes) = {
            let st = s.shared.lock();
            if let Some((k, g, m)) = &st.schema {
                if Arc::ptr_eq(k, &state) && *g == st.index_generation {
                    return ffi::give_arc(m.clone());
                }
            }
            (st.index_generation, st.indexes.as_ref().map(|(_, i)| i.clone()))
        };
        let meta = {
            let mut types = s.shared.types.lock().unwrap_or_else(|p| p.into_inner());
            schema::build(&state, indexes.map(|i| (*i).clone()).unwrap_or_default(), &mut types)
        };
        s.shared.lock().schema = Some((state, generation, meta.clone()));
        ffi::give_arc(meta)
    })
}

/// True when the indexes were read in the session's current cluster state.
fn indexes_current(shared: &Shared, sess: &Session) -> bool {
    let state = sess.get_cluster_state();
    shared.lock().indexes.as_ref().is_some_and(|(k, _)| Arc::ptr_eq(k, &state))
}

/// What a schema read asks for (see `refresh_schema`).
#[derive(Clone, Copy, PartialEq)]
enum Read {
    /// The indexes, when the cluster state changed since they were read.
    Indexes,
    /// The whole schema when the nodes' schema version is not the one last
    /// read, then the indexes.
    CheckVersion,
    /// The whole schema through the control connection, then the indexes:
    /// an event said it changed.  The nodes' versions are asked for only to
    /// wait, briefly, until the nodes that answer agree, not to tell
    /// whether to read.
    Whole,
    /// As `Whole`, for a table the snapshot lacks: what the control node
    /// gave is read all the same, but the read fails with
    /// `CASS_ERROR_LIB_SCHEMA_NOT_AGREED` when nodes that answer gave
    /// different versions at the end of the wait or just after the read, or
    /// the control node's own version, read with the schema, is not the
    /// one they agreed on.  A
    /// control node that has not applied another client's change yet gives
    /// a schema without the table, which is no sign that the table does not
    /// exist.
    Agreed,
}

/// Waits, `AGREEMENT_WAIT` at most (see `SchemaWaits`), until the nodes
/// that answer agree on one schema version.  The event that calls for a read comes from a node
/// that has applied the change, while the control node may not have yet
/// (another client's change, made through another node, reaches the nodes
/// one after another): once the nodes agree, the event's node among them,
/// the control node's schema holds the change.  Nodes that disagree for
/// longer (one that cannot take the schema) hold no statement for good: the
/// read then goes ahead, and a statement that finds the old table's markers
/// is refused all the same (see `prepare`).
/// The distinct versions the nodes that answered gave at the last check:
/// one when they agree; more when a change is still reaching them; none
/// when no node answered in time (a node slow on a busy machine), which
/// tells nothing of their agreement.
async fn await_agreement_of_answering(sess: &Session, waits: &SchemaWaits) -> Vec<u128> {
    let until = tokio::time::Instant::now() + waits.agreement;
    loop {
        let versions = versions_of_answering(sess, waits.version).await;
        if versions.len() == 1 || tokio::time::Instant::now() + AGREEMENT_PAUSE >= until {
            return versions;
        }
        tokio::time::sleep(AGREEMENT_PAUSE).await;
    }
}

/// The distinct schema versions the nodes gave within `wait`, in order; a
/// check that failed gives none.
async fn versions_of_answering(sess: &Session, wait: Duration) -> Vec<u128> {
    let mut versions: Vec<u128> =
        sess.schema_versions_of_answering(wait).await.unwrap_or_default().iter().map(|v| v.as_u128()).collect();
    versions.sort_unstable();
    versions.dedup();
    versions
}

/// Whether a schema read at the control node's version `read_at` holds the
/// one the nodes that answered agreed on before or after it (`before`,
/// `after`, each one version or none): it does when that is the version, or
/// when no node answered either check, or the control node gave none, so
/// that nothing is known to compare.
fn read_at_agreed(read_at: Option<u128>, before: &[u128], after: &[u128]) -> bool {
    match read_at {
        Some(v) if !(before.is_empty() && after.is_empty()) => before.contains(&v) || after.contains(&v),
        _ => true,
    }
}

/// A schema read that found no node to answer it is the cluster's absence;
/// one whose answer made no schema (rows the crate could not take) is the
/// answer's fault, and a second read gives the same.
fn schema_failure_code(e: &scylla::errors::MetadataError) -> CassError {
    use scylla::errors::MetadataError;
    match e {
        MetadataError::ConnectionPoolError(_) | MetadataError::FetchError(_) => CASS_ERROR_LIB_NO_HOSTS_AVAILABLE,
        _ => CASS_ERROR_LIB_UNEXPECTED_RESPONSE,
    }
}

/// Brings what snapshots are made of up to date: with `Read::CheckVersion`,
/// asks the nodes for their schema version and reads the schema again when
/// it is not the one last read (another client changed it; the crate follows
/// the nodes' schema events too, but only a moment later); with
/// `Read::Whole`, reads it again once the nodes that answer agree (see
/// `await_agreement_of_answering`); then the indexes, when the cluster
/// state changed since they were read.
async fn refresh_schema(shared: Arc<Shared>, sess: Arc<Session>, read: Read, bound: Bound) -> Result<Outcome, Failure> {
    let unreadable = |e: scylla::errors::MetadataError| Failure::new(schema_failure_code(&e), format!("Unable to read the schema: {e}"));
    let mut disagreed = None;
    match read {
        Read::Indexes => {}
        Read::CheckVersion => {
            let waits = SchemaWaits::of(bound.left()?);
            let version = sess
                .check_schema_agreement_of_answering(waits.version)
                .await
                .map_err(|e| schema_agreement_failure(&e))?
                .map(|v| v.as_u128());
            // Nodes that disagree are in the middle of a change: read again.
            let known = shared.lock().schema_version;
            if version.is_none() || known != Some(version) {
                let control = SchemaWaits::of(bound.left()?).control;
                sess.refresh_metadata_within(Some(control)).await.map_err(unreadable)?;
                shared.lock().schema_version = Some(version);
            }
        }
        Read::Whole | Read::Agreed => {
            let waits = SchemaWaits::of(bound.left()?);
            let before = await_agreement_of_answering(&sess, &waits).await;
            let control = SchemaWaits::of(bound.left()?).control;
            sess.refresh_metadata_within(Some(control)).await.map_err(unreadable)?;
            if read == Read::Agreed {
                // A control node silent while the versions were asked for
                // (paused, and thawed during the read) is not among those
                // that agreed, yet gives the schema: asked again, it answers
                // with the version it gave, and the version it gave on the
                // control connection just before the schema, which it gives
                // however busy it was through both checks, is held to the
                // one the others agreed on.  Only nodes that give different
                // versions disagree: a node that gave none in time (the only
                // node of a busy cluster) says nothing, and one version after
                // another is a change the nodes agreed on, which the read
                // holds or not as any read made a moment before it would.
                let after = if before.len() > 1 {
                    Vec::new()
                } else {
                    versions_of_answering(&sess, SchemaWaits::of(bound.left()?).version).await
                };
                let read_at = sess.get_cluster_state().schema_version_read().map(|v| v.as_u128());
                if before.len() > 1 || after.len() > 1 || !read_at_agreed(read_at, &before, &after) {
                    disagreed = Some(waits.agreement);
                }
            }
        }
    }
    let state = sess.get_cluster_state();
    if !indexes_current(&shared, &sess) {
        // The time left of the request's bound, not the session's timeout.
        let local_dc = shared.lock().config.as_ref().filter(|c| !c.routing.round_robin).and_then(|c| c.routing.local_dc.clone());
        let indexes = schema::read_indexes(&sess, bound.left()?, local_dc.as_deref()).await?;
        let mut st = shared.lock();
        st.indexes = Some((state, Arc::new(indexes)));
        st.index_generation += 1;
    }
    match disagreed {
        Some(wait) => Err(Failure::new(
            CASS_ERROR_LIB_SCHEMA_NOT_AGREED,
            format!(
                "the nodes that answer did not agree on one schema version within {} ms: a change has not reached them all yet",
                wait.as_millis()
            ),
        )),
        None => Ok(Outcome::Empty),
    }
}

/// Reads the schema where it may be out of date (see `refresh_schema`), the
/// client's request timeout bounding the whole; a snapshot taken once the
/// future is done shows what it read.  Done at once when nothing is to be
/// read.
#[no_mangle]
pub unsafe extern "C" fn cass_session_refresh_schema_meta(s: *mut CassSession, check_version: ffi::CassBool) -> *mut CassFuture {
    refresh_schema_meta(s, if check_version != ffi::CASS_FALSE { Read::CheckVersion } else { Read::Indexes }, None)
}

/// As `cass_session_refresh_schema_meta`, bound by `timeout_ms` instead of
/// the session's request timeout (0: no bound).
#[no_mangle]
pub unsafe extern "C" fn cass_session_refresh_schema_meta_within(
    s: *mut CassSession,
    check_version: ffi::CassBool,
    timeout_ms: u64,
) -> *mut CassFuture {
    let read = if check_version != ffi::CASS_FALSE { Read::CheckVersion } else { Read::Indexes };
    refresh_schema_meta(s, read, Some(within(timeout_ms)))
}

/// Reads the whole schema again through the session's control connection (a
/// schema change event said it changed) once the nodes that answer agree on
/// one version, or `AGREEMENT_WAIT` without that, and the indexes; bound by
/// `timeout_ms` (0: the session's request timeout).
#[no_mangle]
pub unsafe extern "C" fn cass_session_read_schema_meta_within(s: *mut CassSession, timeout_ms: u64) -> *mut CassFuture {
    refresh_schema_meta(s, Read::Whole, (timeout_ms > 0).then(|| within(timeout_ms)))
}

/// As `cass_session_read_schema_meta_within`, for a table the snapshot
/// lacks: the schema read is kept whatever the nodes said, but the future
/// fails with `CASS_ERROR_LIB_SCHEMA_NOT_AGREED` when nodes that answer
/// gave different versions at the end of the wait or just after the read,
/// or the control node gave another with the schema, so that a table missing from it is not taken for a table that does not
/// exist.
#[no_mangle]
pub unsafe extern "C" fn cass_session_read_schema_meta_agreed_within(s: *mut CassSession, timeout_ms: u64) -> *mut CassFuture {
    refresh_schema_meta(s, Read::Agreed, (timeout_ms > 0).then(|| within(timeout_ms)))
}

/// The number of the last schema change event of the session's cluster
/// that named this table or its keyspace as a whole (0: none, or no
/// session); names as the schema stores them.  Above
/// `cass_schema_change_events()` read before, the table may have changed
/// since.  A table of the same name in another cluster the process reaches
/// is another table.
#[no_mangle]
pub unsafe extern "C" fn cass_session_schema_change_of(
    s: *const CassSession,
    keyspace: *const c_char,
    keyspace_length: usize,
    table: *const c_char,
    table_length: usize,
) -> u64 {
    ffi::guard(0, || {
        let Some(sess) = session(s).and_then(|s| s.shared.lock().session.clone()) else { return 0 };
        scylla::cluster::metadata::last_schema_change_in(
            sess.schema_events_source(),
            &ffi::str_n(keyspace, keyspace_length),
            &ffi::str_n(table, table_length),
        )
    })
}

fn within(timeout_ms: u64) -> Options {
    let timeout = (timeout_ms > 0).then(|| Duration::from_millis(timeout_ms));
    Options { request_timeout: Some(timeout), ..Default::default() }
}

unsafe fn refresh_schema_meta(s: *mut CassSession, read: Read, options: Option<Options>) -> *mut CassFuture {
    future::guarded(|| {
        let Some(s) = session(s) else { return CassFuture::failed(CASS_ERROR_LIB_BAD_PARAMS, "No session given") };
        let c = match connected(s) {
            Ok(x) => x,
            Err(f) => return f,
        };
        if read == Read::Indexes && indexes_current(&s.shared, &c.session) {
            return CassFuture::ready(Ok(Outcome::Empty));
        }
        let bound = c.bound(options.as_ref());
        let shared = c.guard.0.clone();
        let sess = c.session;
        spawn(&c.rt, c.guard, async move {
            // A node back after a while: its pools are seconds off, and the
            // statement that asked for the schema would fail for nothing.
            let mine = shared.clone();
            bound.run(with_reconnect(&shared, sess, bound, move |sess, _| refresh_schema(mine.clone(), sess, read, bound))).await
        })
    })
}
