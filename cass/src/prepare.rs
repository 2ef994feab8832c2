//! Preparing statements: one node waited for, and a text prepared once per
//! process and cluster.
//!
//! The crate's own prepare asks every node with a connection and waits for
//! all of them, so one node that does not answer (stopped, in a long pause)
//! holds every prepare of the session until the keepalive closes its
//! connections, also when that node would never run the statement.  The
//! crate's copy in `vendor/scylla` adds `prepare_on_coordinator`: the first
//! node of the load-balancing plan that answers is the one waited for (the
//! next one is asked too after `SPECULATIVE_DELAY` without an answer), the
//! others get a statement without markers in the background (one with
//! markers they prepare when they first run it, below).  A node that has
//! not got it
//! when it is first asked to execute it answers UNPREPARED, and the crate
//! prepares it on that connection and executes it again, within the same
//! request.
//!
//! The background prepares are the session's: each ends by the request
//! timeout of the prepare that started it, and closing the session ends
//! those still waiting (a frozen node would hold them, and the connections
//! they use, until its connections broke, past the session's life).
//!
//! The sessions of a process that reach one cluster share what they
//! prepared, by keyspace and text (`Statements`), and the process keeps it
//! once they are closed, for as long as the library is loaded: a statement
//! the driver prepares at every execution (the engine's writes) costs one
//! request after the first, and connections opened one after another (a
//! script's, a pool's) or side by side leave one statement of a text on the
//! nodes, not one per connection: the nodes' cache of prepared statements
//! is bounded and shared with every other application.  What the process
//! keeps is bounded: `CAPACITY` texts a cluster, and `KEPT_BYTES` for all
//! the clusters together; past either the text used longest ago goes.
//! One prepare of a text runs at a time; the sessions that want it
//! meanwhile take its statement.  When it has not answered within twice
//! `SPECULATIVE_DELAY` (its nodes silent, the next one asked too) one of
//! them at a time (`COPIES`) prepares it itself, and the others take
//! whichever statement comes first.  An entry holds the table its statement
//! names as the cluster's schema described it then: once the schema shows
//! that table changed (a column added, dropped or of another type, the
//! table made again), the text is prepared again, since the markers' types
//! the values are bound with may have changed.  A session that connects
//! reads the schema afresh, so a change made while no session of the
//! process was open is seen too.
//!
//! The node takes any bytes of the right length for a marker, and its id of
//! a statement is made from the text: had another client made the table
//! again and prepared the same text, the node would know the id again with
//! the new table's markers and take values serialised for the old ones as
//! the new types' bytes.  In a cluster that can happen before this session
//! hears of the change at all (the other client's DROP, CREATE and prepare
//! finish through another node while this session's control node has not
//! applied the DROP yet).  So each prepare sends the text with a comment of
//! its own before it (`Tag`): no other client, and no other prepare of
//! this process, ever gives the node that id.  Each node a prepare asks
//! gets a comment of its own too: a node asked first that answers late (a
//! pause) may have a schema other than the node that answered first, and
//! with the answer's id it would take the values bound for the answer's
//! markers with its own.  As the process prepares a
//! text once for all its sessions (and again only when its table changed,
//! its statement was given up or went past the bounds of what is kept, or
//! its first prepare was slow enough for a copy), that is one statement of
//! a text on the nodes per process and version of its table.  The node
//! forgets the statement once its table changes and answers UNPREPARED, as
//! a node that did not give the answer does; the crate then prepares the
//! same text again on that connection, and the copy in `vendor/scylla`
//! first asks the node for its markers under another comment and refuses
//! to send values bound for markers that differ, without giving the node
//! the statement's id (a node that held the id with other markers would
//! take every execution of it that reaches it meanwhile).
//! For the same reason a statement with markers is not sent to the other
//! nodes in the background: a node whose schema is not yet (or no longer)
//! the first node's would take the id with other markers, and the
//! statement's first execution there, sent at once, could arrive after it.
//! As a second guard a statement is checked against the node
//! before its first execution after a schema change event that names its
//! table or keyspace (`recheck`), and given up for good when its markers
//! changed.  The check prepares the text under a second comment, made once
//! for the statement: an event that changed nothing of the table (a type or
//! a function made in the keyspace, its replication altered) leaves no new
//! statement on the node, only, once, the check's own (one for each node
//! the check's prepares asked).

use std::collections::HashMap;
use std::hash::{BuildHasher, Hasher};
use std::sync::atomic::{AtomicU64, AtomicUsize, Ordering};
use std::sync::{Arc, Mutex};
use std::time::Duration;

use futures::future::BoxFuture;
use tokio::task::JoinSet;

use scylla::client::session::Session;
use scylla::cluster::metadata::Table;
use scylla::cluster::ClusterState;
use scylla::statement::prepared::PreparedStatement;
use scylla::statement::Statement;

use crate::error::{prepare_failure, Failure, CASS_ERROR_LIB_TABLE_CHANGED};
use crate::statement::CassPrepared;

/// Texts the process keeps for one cluster at most; past it the one used
/// longest ago goes.
/// Texts that embed their values (CQL with literals) are all different, and
/// would otherwise fill the cache for the process's life.
pub const CAPACITY: usize = 512;

/// What the process keeps prepared, for all the clusters its sessions
/// reached, holds about this many bytes at most (texts, markers and the
/// tables the statements name); past it the text used longest ago, of any
/// cluster, goes.
pub const KEPT_BYTES: usize = 16 << 20;

/// How long a prepare waits for a node before it asks the next node of the
/// plan too: far longer than a node that answers takes (a few
/// milliseconds), short beside the request timeout.
pub const SPECULATIVE_DELAY: Duration = Duration::from_millis(250);

/// The prepares of one text that sessions waiting for another's prepare
/// send at once, besides that one's.
pub const COPIES: usize = 1;

type Key = (Option<String>, String);

struct Entry {
    prepared: Arc<CassPrepared>,
    /// The statement's table as the schema described it when the text was
    /// prepared (None: no table, or none the schema knew).
    table: Option<Table>,
    last_used: u64,
    bytes: usize,
}

/// What is kept of one cluster, and the bytes it holds.
#[derive(Default)]
struct Kept {
    entries: HashMap<Key, Entry>,
    bytes: usize,
}

/// The order the entries of every cluster were last used in.
static CLOCK: AtomicU64 = AtomicU64::new(0);

/// What the sessions of one cluster prepared, by keyspace and text.
#[derive(Default)]
pub struct Statements {
    kept: Mutex<Kept>,
    /// The prepare of a text under way: the others that want the text wait
    /// for it, and find its statement kept.
    turns: Mutex<HashMap<Key, Arc<TurnState>>>,
}

/// A session's side of preparing: the statements it shares (its own until
/// it connects, see `share`) and the prepares it sends in the background.
#[derive(Default)]
pub struct Cache {
    statements: Mutex<Arc<Statements>>,
    background: Background,
}

/// The statements of each cluster the process's sessions reached.
static SHARED: Mutex<Option<HashMap<String, Arc<Statements>>>> = Mutex::new(None);

fn shared_map() -> std::sync::MutexGuard<'static, Option<HashMap<String, Arc<Statements>>>> {
    SHARED.lock().unwrap_or_else(|p| p.into_inner())
}

/// The shared statements, held through a fork (`fork.rs`).
pub(crate) fn lock_for_fork() -> std::sync::MutexGuard<'static, Option<HashMap<String, Arc<Statements>>>> {
    shared_map()
}

/// In a forked child: the parent's shared statements are left as they are
/// (a thread the child lacks may hold one's lock), and the child shares
/// afresh.
pub(crate) fn forget_in_child(held: &mut dyn std::any::Any) {
    if let Some(guard) = held.downcast_mut::<std::sync::MutexGuard<'static, Option<HashMap<String, Arc<Statements>>>>>() {
        std::mem::forget(guard.take());
    }
}

/// The statements the process's sessions of `cluster` share.
fn shared(cluster: &str) -> Arc<Statements> {
    let mut guard = shared_map();
    let map = guard.get_or_insert_with(HashMap::new);
    // A cluster that keeps nothing and that no session uses goes.
    map.retain(|_, s| Arc::strong_count(s) > 1 || s.len() > 0);
    map.entry(cluster.to_string()).or_default().clone()
}

/// What `put` may free room in: every cluster's statements when these are
/// the process's, else these alone.
fn kept_with(statements: &Arc<Statements>) -> Vec<Arc<Statements>> {
    let guard = shared_map();
    match guard.as_ref() {
        Some(map) if map.values().any(|s| Arc::ptr_eq(s, statements)) => map.values().cloned().collect(),
        _ => vec![statements.clone()],
    }
}

/// Takes the entries used longest ago out of `all` until together they
/// hold `budget` bytes at most.
pub(crate) fn trim(all: &[Arc<Statements>], budget: usize) {
    loop {
        let total: usize = all.iter().map(|s| s.lock().bytes).sum();
        if total <= budget {
            return;
        }
        let oldest = all
            .iter()
            .filter_map(|s| {
                let kept = s.lock();
                let (key, entry) = kept.entries.iter().min_by_key(|(_, e)| e.last_used)?;
                Some((entry.last_used, s, key.clone()))
            })
            .min_by_key(|(used, _, _)| *used);
        let Some((_, s, key)) = oldest else { return };
        s.lock().remove(&key);
    }
}

/// About the bytes an entry holds: its texts, the node's statement (its
/// markers and columns) and the table it names.
fn entry_bytes(key: &Key, prepared: &CassPrepared, table: Option<&Table>) -> usize {
    const PER_ITEM: usize = 64;
    let statement = &prepared.statement;
    let result = statement.get_current_result_set_col_specs();
    let specs = statement.get_variable_col_specs().iter().chain(result.get().iter());
    let specs: usize = specs.map(|c| PER_ITEM + c.name().len() + format!("{:?}", c.typ()).len()).sum();
    let table = table.map_or(0, |t| {
        let columns: usize = t.columns.iter().map(|(n, c)| PER_ITEM + n.len() + format!("{:?}", c.typ).len()).sum();
        let keys: usize = t.partition_key.iter().chain(&t.clustering_key).map(|n| PER_ITEM + n.len()).sum();
        columns + keys
    });
    let names: usize = prepared.param_names.iter().map(|n| 2 * PER_ITEM + n.len()).sum();
    let texts = key.0.as_ref().map_or(0, String::len) + key.1.len() + prepared.text.len() + statement.get_statement().len();
    4 * PER_ITEM + texts + specs + table + names
}

/// The name a cluster's statements are shared under: its node of the least
/// host id, which no other cluster has (a node that joined since another
/// session connected can give the same cluster a second name, which only
/// keeps the two apart); the contact points and port where the cluster
/// named no node.
pub fn cluster_name(state: &ClusterState, contact_points: &[String], port: u16) -> String {
    match state.get_nodes_info().iter().map(|n| n.host_id).min() {
        Some(id) => format!("host {id}"),
        None => format!("contact {}:{port}", contact_points.join(",")),
    }
}

/// The bound of background prepares whose request had no timeout at all
/// (the crate's own default request timeout).
pub const BACKGROUND_FALLBACK: Duration = Duration::from_secs(30);

/// The prepares a session sends in the background; none once it is closed.
#[derive(Default)]
struct Background {
    tasks: Mutex<(JoinSet<()>, bool)>,
}

impl Background {
    fn lock(&self) -> std::sync::MutexGuard<'_, (JoinSet<()>, bool)> {
        self.tasks.lock().unwrap_or_else(|p| p.into_inner())
    }

    /// Runs `work` on the current runtime for `limit` at most; dropped at
    /// once when the session is closed.
    fn spawn(&self, work: BoxFuture<'static, ()>, limit: Duration) {
        let mut guard = self.lock();
        let (tasks, closed) = &mut *guard;
        if *closed {
            return;
        }
        while tasks.try_join_next().is_some() {}
        tasks.spawn(async move {
            let _ = tokio::time::timeout(limit, work).await;
        });
    }

    /// The prepares still running.
    fn len(&self) -> usize {
        let mut guard = self.lock();
        while guard.0.try_join_next().is_some() {}
        guard.0.len()
    }

    fn end(&self) {
        let mut guard = self.lock();
        guard.1 = true;
        guard.0.abort_all();
    }

    fn open(&self) {
        self.lock().1 = false;
    }
}

fn table_of<'a>(state: &'a ClusterState, statement: &PreparedStatement) -> Option<&'a Table> {
    let spec = statement.get_table_spec()?;
    state.get_keyspace(spec.ks_name())?.tables.get(spec.table_name())
}

impl Kept {
    fn remove(&mut self, key: &Key) {
        if let Some(e) = self.entries.remove(key) {
            self.bytes -= e.bytes;
        }
    }
}

impl Statements {
    fn lock(&self) -> std::sync::MutexGuard<'_, Kept> {
        self.kept.lock().unwrap_or_else(|p| p.into_inner())
    }

    /// The statement prepared for this key, unless its table changed since
    /// (as `state` shows it: a state that does not show the table at all
    /// leaves it to the node, which answers UNPREPARED for a table it
    /// dropped) or the node kept forgetting it.
    fn get(&self, key: &Key, state: &ClusterState) -> Option<Arc<CassPrepared>> {
        let mut kept = self.lock();
        let entry = kept.entries.get_mut(key)?;
        // The session's view of the schema follows another client's change
        // only after a moment; an execution that met the node's new markers
        // has already said so.
        let now = table_of(state, &entry.prepared.statement);
        // A statement the node kept forgetting is prepared again, rather
        // than handed to a session that would find it unknown at once.
        let forgotten = entry.prepared.is_forgotten();
        if forgotten || entry.prepared.is_outdated() || (now.is_some() && now != entry.table.as_ref()) {
            kept.remove(key);
            return None;
        }
        entry.last_used = CLOCK.fetch_add(1, Ordering::Relaxed) + 1;
        Some(entry.prepared.clone())
    }

    fn put(self: &Arc<Self>, key: Key, prepared: Arc<CassPrepared>, state: &ClusterState) {
        let table = table_of(state, &prepared.statement).cloned();
        let bytes = entry_bytes(&key, &prepared, table.as_ref());
        {
            let mut kept = self.lock();
            kept.remove(&key);
            if kept.entries.len() >= CAPACITY {
                if let Some(oldest) = kept.entries.iter().min_by_key(|(_, e)| e.last_used).map(|(k, _)| k.clone()) {
                    kept.remove(&oldest);
                }
            }
            let last_used = CLOCK.fetch_add(1, Ordering::Relaxed) + 1;
            kept.bytes += bytes;
            kept.entries.insert(key, Entry { prepared, table, last_used, bytes });
        }
        trim(&kept_with(self), KEPT_BYTES);
    }

    fn turn(&self, key: &Key) -> Arc<TurnState> {
        let mut turns = self.turns.lock().unwrap_or_else(|p| p.into_inner());
        turns.entry(key.clone()).or_default().clone()
    }

    /// The turn is over; it goes once no one else waits for it.
    fn end_turn(&self, key: &Key, turn: Arc<TurnState>) {
        let mut turns = self.turns.lock().unwrap_or_else(|p| p.into_inner());
        if Arc::strong_count(&turn) <= 2 {
            turns.remove(key);
        }
    }

    fn len(&self) -> usize {
        self.lock().entries.len()
    }

    #[cfg(test)]
    pub(crate) fn bytes(&self) -> usize {
        self.lock().bytes
    }
}

impl Cache {
    pub(crate) fn statements(&self) -> Arc<Statements> {
        self.statements.lock().unwrap_or_else(|p| p.into_inner()).clone()
    }

    /// Shares the statements of the process's other sessions of `cluster`
    /// (see `cluster_name`) from now on.
    pub fn share(&self, cluster: &str) {
        *self.statements.lock().unwrap_or_else(|p| p.into_inner()) = shared(cluster);
    }

    /// How many texts the session's statements hold (the shared ones: the
    /// other sessions' of its cluster too).
    pub fn len(&self) -> usize {
        self.statements().len()
    }

    pub fn is_empty(&self) -> bool {
        self.len() == 0
    }

    /// Ends the background prepares still waiting, and refuses new ones: the
    /// session is closed.
    pub fn end_background(&self) {
        self.background.end();
    }

    /// How many background prepares are still running.
    pub fn background_len(&self) -> usize {
        self.background.len()
    }

    /// Takes background prepares again: the session connected again.
    pub fn open_background(&self) {
        self.background.open();
    }
}

/// The comments a prepare puts before the text it sends, one for each of
/// its attempts (each node it asks): made of a number drawn at random for
/// each process (see `PROCESS`) and the count of the process's prepares, so that no other
/// prepare anywhere sends them, and the attempt's number, so that a node
/// asked that did not give the answer holds no statement of the answer's
/// id (see `Session::prepare_on_coordinator`).  A comment that ends before
/// the text begins leaves every text as it was, whatever comments it has
/// itself.
pub(crate) struct Tag(String);

impl Tag {
    /// Attempt `k`'s comment; those of the first thousand attempts have
    /// one length, which a node's count of columns is mended by.
    pub fn comment(&self, k: usize) -> String {
        format!("/* {}.{k:03} */", self.0)
    }

    /// The text attempt `k` sends.
    pub fn text(&self, k: usize, text: &str) -> String {
        format!("{} {text}", self.comment(k))
    }

    /// `message` without any comment of this tag and the space after it.
    fn strip(&self, message: &str) -> String {
        let opening = format!("/* {}.", self.0);
        let mut out = String::with_capacity(message.len());
        let mut rest = message;
        while let Some(at) = rest.find(&opening) {
            out.push_str(&rest[..at]);
            match rest[at..].find(" */") {
                Some(end) => {
                    let after = &rest[at + end + " */".len()..];
                    rest = after.strip_prefix(' ').unwrap_or(after);
                }
                None => {
                    out.push_str(&rest[at..]);
                    rest = "";
                }
            }
        }
        out.push_str(rest);
        out
    }
}

/// A tag is unique to its process, and so to every prepare anywhere: a
/// node keys a prepared statement by its text, so one tagged text sent by
/// two prepares may pair one statement id with two sets of markers (a
/// write stored with another statement's types).  The process's part is
/// drawn from the system's random source, the clock and the process id,
/// and drawn again in a forked child before its first call
/// (`redraw_in_child`, from `cass_fork_child`): a child would otherwise
/// count on from its parent's part and count, as each of its siblings does.
static PROCESS: AtomicU64 = AtomicU64::new(0);
static PREPARES: AtomicU64 = AtomicU64::new(0);

fn draw_process() -> u64 {
    let mut random = [0u8; 8];
    // SAFETY: the buffer is the length given.
    let got = unsafe { libc::getrandom(random.as_mut_ptr().cast(), random.len(), libc::GRND_NONBLOCK) };
    let mut h = std::collections::hash_map::RandomState::new().build_hasher();
    if got == random.len() as isize {
        h.write(&random);
    }
    h.write_u128(std::time::SystemTime::now().duration_since(std::time::UNIX_EPOCH).map_or(0, |d| d.as_nanos()));
    h.write_u32(std::process::id());
    // 0 means not drawn yet.
    h.finish().max(1)
}

/// In a forked child, before its first call: a part of its own, counted from 0.
pub(crate) fn redraw_in_child() {
    PROCESS.store(draw_process(), Ordering::Relaxed);
    PREPARES.store(0, Ordering::Relaxed);
}

pub(crate) fn tag() -> Tag {
    let mut process = PROCESS.load(Ordering::Relaxed);
    if process == 0 {
        let drawn = draw_process();
        process = match PROCESS.compare_exchange(0, drawn, Ordering::Relaxed, Ordering::Relaxed) {
            Ok(_) => drawn,
            Err(other) => other,
        };
    }
    let n = PREPARES.fetch_add(1, Ordering::Relaxed);
    Tag(format!("q{process:016x}.{n}"))
}

/// The failure of a prepare of `tag`'s texts in the user's words: the
/// node's message quotes the text it parsed and counts the position of a
/// syntax error on the first line from the comment's start; without the
/// comment, and counted from the user's text.
fn untagged(mut f: Failure, tag: &Tag) -> Failure {
    let mut message = tag.strip(&f.message);
    if message == f.message && !message.contains("line 1:") {
        return f;
    }
    let shift = tag.comment(0).len() + 1;
    let mut out = String::with_capacity(message.len());
    while let Some(at) = message.find("line 1:") {
        let digits_from = at + "line 1:".len();
        let digits = message[digits_from..].bytes().take_while(u8::is_ascii_digit).count();
        out.push_str(&message[..digits_from]);
        match message[digits_from..digits_from + digits].parse::<usize>() {
            Ok(column) if digits > 0 => out.push_str(&column.saturating_sub(shift).to_string()),
            _ => out.push_str(&message[digits_from..digits_from + digits]),
        }
        message = message[digits_from + digits..].to_string();
    }
    out.push_str(&message);
    f.message = out;
    f
}

/// Before values bound for the statement's markers are sent: when a schema
/// change event that names the statement's table or keyspace has arrived
/// since the node last gave them, they are asked for again, and the
/// statement is refused (and given up) if they changed.  The text is
/// prepared under the statement's second comment, the same at every check
/// (the statement's id on the node is not touched, and the check's is one
/// statement on each node asked however many events there are), and resolves
/// against the session's keyspace: where that is
/// no longer the statement's and the text then names another table (or none
/// the node knows), the answer says nothing about the statement's own
/// table, which keeps the guards of the module's text.
pub async fn recheck(session: &Session, p: &CassPrepared) -> Result<(), Failure> {
    if p.is_outdated() {
        return Err(outdated_failure(p));
    }
    // Without markers no value is bound, and nothing can be misread.
    let Some(spec) = p.statement.get_table_spec() else {
        return Ok(());
    };
    if scylla::cluster::metadata::last_schema_change_of(spec.ks_name(), spec.table_name()) <= p.checked_at() {
        return Ok(());
    }
    let events = scylla::cluster::metadata::schema_change_events();
    let own_keyspace = session.get_keyspace().map(|k| k.to_string()) == p.keyspace;
    // Only the markers are wanted: the prepares on the other nodes are not
    // sent.
    let tag = p.recheck_tag();
    let attempt_text = |k| tag.text(k, &p.text);
    let fresh = match session.prepare_on_coordinator(Statement::new(p.text.clone()), SPECULATIVE_DELAY, &attempt_text).await {
        Ok((fresh, _others)) => fresh,
        Err(_) if !own_keyspace => return Ok(()),
        Err(e) => return Err(untagged(prepare_failure(&e), tag)),
    };
    if !own_keyspace && fresh.get_table_spec() != Some(spec) {
        return Ok(());
    }
    if !fresh.get_variable_col_specs().iter().eq(p.statement.get_variable_col_specs().iter()) {
        p.mark_outdated();
        return Err(outdated_failure(p));
    }
    p.set_checked_at(events);
    Ok(())
}

/// The refusal of a statement whose markers changed on the node: its values
/// were bound for the old ones, and are not sent.
pub fn outdated_failure(p: &CassPrepared) -> Failure {
    let e = scylla::errors::RequestAttemptError::RepreparedMarkersChanged { statement: p.text.clone() };
    Failure::new(CASS_ERROR_LIB_TABLE_CHANGED, e.to_string())
}

/// The statement prepared for `text` in the session's keyspace: the one the
/// session's cluster kept, else prepared now on the first node of the plan
/// that answers (see the module's text); its prepares on the other nodes run
/// in the background for `background_limit` at most.
pub async fn prepare(cache: &Cache, session: &Session, text: &str, background_limit: Duration) -> Result<Arc<CassPrepared>, Failure> {
    let key = (session.get_keyspace().map(|k| k.to_string()), text.to_string());
    let statements = cache.statements();
    if let Some(p) = statements.get(&key, &session.get_cluster_state()) {
        return Ok(p);
    }
    let turn = Turn::take(&statements, &key);
    // A prepare takes milliseconds, one whose first node is silent the
    // delay more: one that has not answered within twice that holds no
    // other session's prepare up, as one of them at a time asks a node
    // itself, under its own bound, and the others take whichever answers.
    let mut waited = 0;
    let (_mine, _copy) = loop {
        if let Ok(mine) = tokio::time::timeout(SPECULATIVE_DELAY, turn.lock()).await {
            break (Some(mine), None);
        }
        if let Some(p) = statements.get(&key, &session.get_cluster_state()) {
            return Ok(p);
        }
        waited += 1;
        if waited >= 2 {
            if let Some(copy) = turn.copy() {
                break (None, Some(copy));
            }
        }
    };
    // Another session may have prepared it while this one waited.
    if let Some(p) = statements.get(&key, &session.get_cluster_state()) {
        return Ok(p);
    }
    prepare_now(cache, &statements, session, &key, background_limit).await
}

/// The prepare of a text under way, and the copies of it sent meanwhile by
/// sessions that waited too long for it.
#[derive(Default)]
struct TurnState {
    lock: tokio::sync::Mutex<()>,
    copies: AtomicUsize,
}

/// A copy's place among the `COPIES` of its text, free again when the copy
/// ends however it does.
struct Copy<'a>(&'a AtomicUsize);

impl Drop for Copy<'_> {
    fn drop(&mut self) {
        self.0.fetch_sub(1, Ordering::AcqRel);
    }
}

/// A prepare's turn at its text, ended when the prepare ends however it
/// does: a prepare dropped at its time-out or with its session leaves no
/// turn behind in the map the cluster's sessions share.
struct Turn<'a> {
    statements: &'a Statements,
    key: &'a Key,
    turn: Option<Arc<TurnState>>,
}

impl<'a> Turn<'a> {
    fn take(statements: &'a Statements, key: &'a Key) -> Self {
        Turn { statements, key, turn: Some(statements.turn(key)) }
    }

    fn state(&self) -> &TurnState {
        self.turn.as_ref().expect("a turn is held until it is dropped")
    }

    async fn lock(&self) -> tokio::sync::MutexGuard<'_, ()> {
        self.state().lock.lock().await
    }

    /// A place for a copy of the prepare, unless `COPIES` are under way.
    fn copy(&self) -> Option<Copy<'_>> {
        let copies = &self.state().copies;
        copies.fetch_update(Ordering::AcqRel, Ordering::Acquire, |n| (n < COPIES).then_some(n + 1)).ok()?;
        Some(Copy(copies))
    }
}

impl Drop for Turn<'_> {
    fn drop(&mut self) {
        if let Some(turn) = self.turn.take() {
            self.statements.end_turn(self.key, turn);
        }
    }
}

async fn prepare_now(
    cache: &Cache,
    statements: &Arc<Statements>,
    session: &Session,
    key: &Key,
    background_limit: Duration,
) -> Result<Arc<CassPrepared>, Failure> {
    let events = scylla::cluster::metadata::schema_change_events();
    let tag = tag();
    let attempt_text = |k| tag.text(k, &key.1);
    let (statement, others) = session
        .prepare_on_coordinator(Statement::new(key.1.clone()), SPECULATIVE_DELAY, &attempt_text)
        .await
        .map_err(|e| untagged(prepare_failure(&e), &tag))?;
    // A statement with markers goes to no other node now: one whose schema
    // is not the first node's (a change on its way through the cluster)
    // would take the id with other markers, and an execution sent there at
    // once would have its values, bound for these, taken for those.  Each
    // other node answers UNPREPARED when it first runs it, and the
    // statement prepared there is compared with this one before any value
    // is sent (see the module's text).
    if statement.get_variable_col_specs().len() == 0 {
        cache.background.spawn(others, background_limit);
    }
    let prepared = CassPrepared::new(statement, events, key.0.clone(), key.1.clone());
    statements.put(key.clone(), prepared.clone(), &session.get_cluster_state());
    Ok(prepared)
}
