//! Statements, prepared statements and batches, and the binding of values
//! to their markers.
//!
//! A statement made from a prepared one checks every value against its
//! marker's type when it is bound and keeps it serialised; a plain statement
//! keeps its values and the crate checks them when it sends the statement.

use std::ffi::{c_char, c_void};
use std::sync::atomic::{AtomicBool, AtomicU64, Ordering};
use std::sync::{Arc, OnceLock};
use std::time::Duration;

use paste::paste;
use scylla::response::PagingState;
use scylla::statement::batch::{Batch, BatchStatement, BatchType};
use scylla::statement::prepared::PreparedStatement;
use scylla::statement::{Consistency, SerialConsistency, Statement};

use crate::cluster::{consistency, CassConsistency};
use crate::error::*;
use crate::ffi::{self, TAG_BATCH, TAG_PREPARED, TAG_STATEMENT};
use crate::result::CassResult;
use crate::serialize::{write, Slot, Value};
use crate::types::{CassDataType, DataType};

#[repr(C)]
pub struct CassPrepared {
    tag: u32,
    pub statement: PreparedStatement,
    pub param_types: Vec<Arc<DataType>>,
    pub param_names: Vec<String>,
    /// Set once an execution found the statement's markers changed on the
    /// node (its table made again): the session's cache hands it out no more.
    outdated: AtomicBool,
    /// Set once the node answered UNPREPARED for the statement however often
    /// it was prepared again (see `routing::UNPREPARED_RETRIES`): the
    /// process's statements hand it out no more, and the next prepare of its
    /// text asks a node again.  The statement itself may still be executed.
    forgotten: AtomicBool,
    /// The number of the process's last schema change event (see
    /// `scylla::cluster::metadata::schema_change_events`) when the node last
    /// gave the statement's markers: once an event names its table or
    /// keyspace after it, the markers are asked for again before values
    /// bound for them are sent.
    checked_at: AtomicU64,
    /// The keyspace the session was in when the text was prepared: an
    /// unqualified table name of the text is that keyspace's.
    pub keyspace: Option<String>,
    /// The text as the application gave it (the node's statement has a
    /// comment of the session's before it, see `prepare::Tag`).
    pub text: String,
    /// The comment the text is checked under after a schema change (see
    /// `prepare::recheck`): one for the statement, however often it is
    /// checked.
    recheck_tag: OnceLock<crate::prepare::Tag>,
}

impl CassPrepared {
    /// `events`: the number of the last schema change event read before the
    /// prepare was sent.
    pub fn new(statement: PreparedStatement, events: u64, keyspace: Option<String>, text: String) -> Arc<CassPrepared> {
        let specs = statement.get_variable_col_specs();
        let param_types = specs.iter().map(|s| DataType::from_column_type(s.typ())).collect();
        let param_names = specs.iter().map(|s| s.name().to_string()).collect();
        Arc::new(CassPrepared {
            tag: TAG_PREPARED,
            statement,
            param_types,
            param_names,
            outdated: AtomicBool::new(false),
            forgotten: AtomicBool::new(false),
            checked_at: AtomicU64::new(events),
            keyspace,
            text,
            recheck_tag: OnceLock::new(),
        })
    }

    pub(crate) fn recheck_tag(&self) -> &crate::prepare::Tag {
        self.recheck_tag.get_or_init(crate::prepare::tag)
    }

    pub fn checked_at(&self) -> u64 {
        self.checked_at.load(Ordering::Acquire)
    }

    pub fn set_checked_at(&self, events: u64) {
        self.checked_at.fetch_max(events, Ordering::AcqRel);
    }

    pub fn mark_outdated(&self) {
        self.outdated.store(true, Ordering::Release);
    }

    pub fn is_outdated(&self) -> bool {
        self.outdated.load(Ordering::Acquire)
    }

    pub fn mark_forgotten(&self) {
        self.forgotten.store(true, Ordering::Release);
    }

    pub fn is_forgotten(&self) -> bool {
        self.forgotten.load(Ordering::Acquire)
    }

    /// Marker positions with this name: unquoted names compare without
    /// letter case, quoted ones exactly.
    fn indexes_of(&self, name: &[u8]) -> Vec<usize> {
        let name = String::from_utf8_lossy(name);
        let (exact, n) = match name.strip_prefix('"').and_then(|s| s.strip_suffix('"')) {
            Some(inner) => (true, inner.to_string()),
            None => (false, name.to_lowercase()),
        };
        self.param_names
            .iter()
            .enumerate()
            .filter(|(_, p)| if exact { **p == n } else { p.to_lowercase() == n })
            .map(|(i, _)| i)
            .collect()
    }
}

#[derive(Clone)]
pub enum Kind {
    Simple(String),
    Prepared(Arc<CassPrepared>),
}

/// What a statement sends; copied when it is executed or added to a batch.
#[derive(Clone)]
pub struct Request {
    pub kind: Kind,
    pub values: Vec<Slot>,
    /// 0 or less: unpaged.
    pub page_size: i32,
    pub paging_state: PagingState,
    pub options: Options,
    pub tracing: bool,
}

/// What statements and batches both set.
#[derive(Clone, Default)]
pub struct Options {
    pub consistency: Option<Consistency>,
    pub serial_consistency: Option<SerialConsistency>,
    pub timestamp: Option<i64>,
    /// `Some(None)`: no timeout.
    pub request_timeout: Option<Option<Duration>>,
    /// Whether the request may be sent again after it may have reached a
    /// node (the retry policy's and speculative execution's question); no
    /// request is unless it says so.
    pub is_idempotent: bool,
}

/// Applies the options to one of the crate's statements or batches (they
/// have the same setters).
macro_rules! apply_options {
    ($target:expr, $o:expr) => {{
        if let Some(c) = $o.consistency {
            $target.set_consistency(c);
        }
        $target.set_serial_consistency($o.serial_consistency);
        $target.set_timestamp($o.timestamp);
        if let Some(t) = $o.request_timeout {
            $target.set_request_timeout(t);
        }
        $target.set_is_idempotent($o.is_idempotent);
    }};
}

impl Request {
    pub fn simple_statement(&self, text: &str) -> Statement {
        let mut s = Statement::new(text.to_string());
        if self.page_size > 0 {
            s.set_page_size(self.page_size);
        }
        apply_options!(s, self.options);
        s.set_tracing(self.tracing);
        s
    }

    pub fn prepared_statement(&self, p: &CassPrepared) -> PreparedStatement {
        let mut s = p.statement.clone();
        if self.page_size > 0 {
            s.set_page_size(self.page_size);
        }
        apply_options!(s, self.options);
        s.set_tracing(self.tracing);
        s
    }

    /// Binds a value at a marker (checked and serialised at once for a
    /// prepared statement).
    fn bind(&mut self, index: usize, v: Value) -> CassError {
        if index >= self.values.len() {
            return CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS;
        }
        let v = match (&self.kind, v) {
            (_, Value::Null) => Value::Null,
            (Kind::Prepared(p), v) => {
                let specs = p.statement.get_variable_col_specs();
                let Some(spec) = specs.get_by_index(index) else { return CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS };
                let mut buf = Vec::new();
                if let Err(e) = write(&v, spec.typ(), &mut buf) {
                    return e.code;
                }
                Value::Raw(buf)
            }
            (Kind::Simple(_), v) => v,
        };
        self.values[index] = Some(v);
        CASS_OK
    }

    fn unbind(&mut self, index: usize) -> CassError {
        match self.values.get_mut(index) {
            Some(slot) => {
                *slot = None;
                CASS_OK
            }
            None => CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS,
        }
    }

    fn bind_by_name(&mut self, name: &[u8], v: Value) -> CassError {
        let Kind::Prepared(p) = &self.kind else { return CASS_ERROR_LIB_NAME_DOES_NOT_EXIST };
        let idx = p.indexes_of(name);
        if idx.is_empty() {
            return CASS_ERROR_LIB_NAME_DOES_NOT_EXIST;
        }
        for i in idx {
            let rc = self.bind(i, v.clone());
            if rc != CASS_OK {
                return rc;
            }
        }
        CASS_OK
    }
}

#[repr(C)]
pub struct CassStatement {
    tag: u32,
    pub request: Request,
}

#[repr(C)]
pub struct CassBatch {
    tag: u32,
    pub batch_type: BatchType,
    pub statements: Vec<Request>,
    pub options: Options,
}

impl CassBatch {
    /// The crate's batch and the values of its statements.
    pub fn build(&self) -> (Batch, Vec<Vec<Slot>>) {
        let mut b = Batch::new(self.batch_type);
        let mut values = Vec::with_capacity(self.statements.len());
        for r in &self.statements {
            match &r.kind {
                Kind::Simple(text) => b.append_statement(BatchStatement::Query(Statement::new(text.clone()))),
                Kind::Prepared(p) => b.append_statement(BatchStatement::PreparedStatement(p.statement.clone())),
            }
            values.push(r.values.clone());
        }
        apply_options!(b, self.options);
        (b, values)
    }
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release_statement(p: *mut CassStatement) {
    drop(Box::from_raw(p));
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release_batch(p: *mut CassBatch) {
    drop(Box::from_raw(p));
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release_prepared(p: *const CassPrepared) {
    drop(Arc::from_raw(p));
}

/// # Safety
/// `p` is null or a pointer C holds (see `ffi::handle`).
pub(crate) unsafe fn statement<'a>(p: *const CassStatement) -> Option<&'a mut CassStatement> {
    ffi::handle_mut(p as *mut CassStatement, TAG_STATEMENT)
}

/// # Safety
/// `p` is null or a pointer C holds (see `ffi::handle`).
pub(crate) unsafe fn batch<'a>(p: *const CassBatch) -> Option<&'a mut CassBatch> {
    ffi::handle_mut(p as *mut CassBatch, TAG_BATCH)
}

unsafe fn prepared<'a>(p: *const CassPrepared) -> Option<&'a CassPrepared> {
    ffi::handle(p, TAG_PREPARED)
}

fn new_statement(kind: Kind, parameter_count: usize) -> *mut CassStatement {
    ffi::give_box(Box::new(CassStatement {
        tag: TAG_STATEMENT,
        request: Request {
            kind,
            values: vec![None; parameter_count.min(1 << 16)],
            page_size: -1,
            paging_state: PagingState::start(),
            options: Options::default(),
            tracing: false,
        },
    }))
}

#[no_mangle]
pub unsafe extern "C" fn cass_statement_new_n(query: *const c_char, query_length: usize, parameter_count: usize) -> *mut CassStatement {
    ffi::guard(std::ptr::null_mut(), || new_statement(Kind::Simple(ffi::str_n(query, query_length)), parameter_count))
}

#[no_mangle]
pub unsafe extern "C" fn cass_statement_new(query: *const c_char, parameter_count: usize) -> *mut CassStatement {
    cass_statement_new_n(query, ffi::bytes_z(query).len(), parameter_count)
}

#[no_mangle]
pub unsafe extern "C" fn cass_statement_free(statement: *mut CassStatement) {
    ffi::guard((), || ffi::release_any(statement as *mut c_void))
}

unsafe fn with_statement(p: *mut CassStatement, f: impl FnOnce(&mut Request) -> CassError) -> CassError {
    ffi::guard_err(|| match statement(p) {
        Some(s) => f(&mut s.request),
        None => CASS_ERROR_LIB_BAD_PARAMS,
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_statement_reset_parameters(statement: *mut CassStatement, count: usize) -> CassError {
    with_statement(statement, |r| {
        r.values = vec![None; count.min(1 << 16)];
        CASS_OK
    })
}

fn serial(c: CassConsistency) -> Option<SerialConsistency> {
    match c {
        8 => Some(SerialConsistency::Serial),
        9 => Some(SerialConsistency::LocalSerial),
        _ => None,
    }
}

fn set_consistency(o: &mut Options, c: CassConsistency) -> CassError {
    match consistency(c) {
        Some(k) => {
            o.consistency = Some(k);
            CASS_OK
        }
        None => CASS_ERROR_LIB_BAD_PARAMS,
    }
}

fn set_serial_consistency(o: &mut Options, c: CassConsistency) -> CassError {
    match serial(c) {
        Some(k) => {
            o.serial_consistency = Some(k);
            CASS_OK
        }
        None => CASS_ERROR_LIB_BAD_PARAMS,
    }
}

/// The setters of the options, for statements and for batches.
macro_rules! option_setters {
    ($prefix:ident, $handle:ty, $with:ident) => {
        paste! {
            #[no_mangle]
            pub unsafe extern "C" fn [<$prefix _set_consistency>](h: *mut $handle, c: CassConsistency) -> CassError {
                $with(h, |x| set_consistency(&mut x.options, c))
            }

            #[no_mangle]
            pub unsafe extern "C" fn [<$prefix _set_serial_consistency>](h: *mut $handle, c: CassConsistency) -> CassError {
                $with(h, |x| set_serial_consistency(&mut x.options, c))
            }

            #[no_mangle]
            pub unsafe extern "C" fn [<$prefix _set_timestamp>](h: *mut $handle, timestamp: i64) -> CassError {
                $with(h, |x| {
                    x.options.timestamp = Some(timestamp);
                    CASS_OK
                })
            }

            /// 0 means no timeout.
            #[no_mangle]
            pub unsafe extern "C" fn [<$prefix _set_request_timeout>](h: *mut $handle, timeout_ms: u64) -> CassError {
                $with(h, |x| {
                    x.options.request_timeout = Some((timeout_ms != 0).then(|| Duration::from_millis(timeout_ms)));
                    CASS_OK
                })
            }

            #[no_mangle]
            pub unsafe extern "C" fn [<$prefix _set_is_idempotent>](h: *mut $handle, idempotent: crate::ffi::CassBool) -> CassError {
                $with(h, |x| {
                    x.options.is_idempotent = idempotent != 0;
                    CASS_OK
                })
            }
        }
    };
}
option_setters!(cass_statement, CassStatement, with_statement);

/// Asks the server to trace the request (see `cass_future_tracing_id`).
#[no_mangle]
pub unsafe extern "C" fn cass_statement_set_tracing(statement: *mut CassStatement, enabled: crate::ffi::CassBool) -> CassError {
    with_statement(statement, |r| {
        r.tracing = enabled != 0;
        CASS_OK
    })
}

/// A page size of 0 or less turns paging off.
#[no_mangle]
pub unsafe extern "C" fn cass_statement_set_paging_size(statement: *mut CassStatement, page_size: i32) -> CassError {
    with_statement(statement, |r| {
        r.page_size = if page_size <= 0 { -1 } else { page_size };
        CASS_OK
    })
}

/// Continues where `result` ended; a result with no more pages starts over.
#[no_mangle]
pub unsafe extern "C" fn cass_statement_set_paging_state(statement: *mut CassStatement, result: *const CassResult) -> CassError {
    with_statement(statement, |r| match crate::result::result(result) {
        Some(res) => {
            r.paging_state = match &res.paging_state {
                Some(b) => PagingState::new_from_raw_bytes(b.clone()),
                None => PagingState::start(),
            };
            CASS_OK
        }
        None => CASS_ERROR_LIB_BAD_PARAMS,
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_statement_set_paging_state_token(
    statement: *mut CassStatement,
    paging_state: *const c_char,
    paging_state_size: usize,
) -> CassError {
    with_statement(statement, |r| {
        let token = ffi::bytes_n(paging_state, paging_state_size).to_vec();
        r.paging_state = if token.is_empty() { PagingState::start() } else { PagingState::new_from_raw_bytes(token) };
        CASS_OK
    })
}

macro_rules! statement_binder {
    ($fam:ident, ($($p:ident : $t:ty),*), $conv:expr) => {
        paste! {
            #[no_mangle]
            pub unsafe extern "C" fn [<cass_statement_bind_ $fam>](statement: *mut CassStatement, index: usize, $($p: $t),*) -> CassError {
                with_statement(statement, |r| match $conv {
                    Ok(v) => r.bind(index, v),
                    Err(e) => e,
                })
            }
        }
    };
}
for_each_family!(statement_binder);

macro_rules! statement_binder_by_name {
    ($fam:ident, ($($p:ident : $t:ty),*), $conv:expr) => {
        paste! {
            #[no_mangle]
            pub unsafe extern "C" fn [<cass_statement_bind_ $fam _by_name>](
                statement: *mut CassStatement, name: *const c_char, $($p: $t),*) -> CassError {
                with_statement(statement, |r| match $conv {
                    Ok(v) => r.bind_by_name(ffi::bytes_z(name), v),
                    Err(e) => e,
                })
            }
            #[no_mangle]
            pub unsafe extern "C" fn [<cass_statement_bind_ $fam _by_name_n>](
                statement: *mut CassStatement, name: *const c_char, name_length: usize, $($p: $t),*) -> CassError {
                with_statement(statement, |r| match $conv {
                    Ok(v) => r.bind_by_name(ffi::bytes_n(name, name_length), v),
                    Err(e) => e,
                })
            }
        }
    };
}
for_each_named_family!(statement_binder_by_name);

#[no_mangle]
pub unsafe extern "C" fn cass_statement_bind_null(statement: *mut CassStatement, index: usize) -> CassError {
    with_statement(statement, |r| r.bind(index, Value::Null))
}

/// The marker is sent as unset again, as if never bound: the node leaves
/// the column's stored value as it is.
#[no_mangle]
pub unsafe extern "C" fn cass_statement_bind_unset(statement: *mut CassStatement, index: usize) -> CassError {
    with_statement(statement, |r| r.unbind(index))
}

#[no_mangle]
pub unsafe extern "C" fn cass_statement_bind_string_by_name(statement: *mut CassStatement, name: *const c_char, value: *const c_char) -> CassError {
    with_statement(statement, |r| r.bind_by_name(ffi::bytes_z(name), Value::Str(ffi::bytes_z(value).to_vec())))
}

#[no_mangle]
pub unsafe extern "C" fn cass_statement_bind_string_by_name_n(
    statement: *mut CassStatement,
    name: *const c_char,
    name_length: usize,
    value: *const c_char,
    value_length: usize,
) -> CassError {
    with_statement(statement, |r| r.bind_by_name(ffi::bytes_n(name, name_length), Value::Str(ffi::bytes_n(value, value_length).to_vec())))
}

// ---- prepared statements -----------------------------------------------

#[no_mangle]
pub unsafe extern "C" fn cass_prepared_bind(p: *const CassPrepared) -> *mut CassStatement {
    ffi::guard(std::ptr::null_mut(), || {
        let Some(pr) = prepared(p) else { return std::ptr::null_mut() };
        Arc::increment_strong_count(p);
        let pr_arc = Arc::from_raw(p);
        new_statement(Kind::Prepared(pr_arc), pr.param_types.len())
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_prepared_free(p: *const CassPrepared) {
    ffi::guard((), || ffi::release_any(p as *mut c_void))
}

#[no_mangle]
pub unsafe extern "C" fn cass_prepared_parameter_name(
    p: *const CassPrepared,
    index: usize,
    name: *mut *const c_char,
    name_length: *mut usize,
) -> CassError {
    ffi::guard_err(|| ffi::name_at(prepared(p).map(|p| &p.param_names[..]), index, name, name_length))
}

/// The caller found the statement's markers at odds with the schema it
/// describes the statement from (the node that prepared it had not taken a
/// change yet, or had taken one the schema does not show): the process's
/// sessions no longer hand it out, and the next prepare of its text asks a
/// node again.
#[no_mangle]
pub unsafe extern "C" fn cass_prepared_mark_outdated(p: *const CassPrepared) {
    ffi::guard((), || {
        if let Some(p) = prepared(p) {
            p.mark_outdated();
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_prepared_parameter_data_type(p: *const CassPrepared, index: usize) -> *const CassDataType {
    ffi::guard(std::ptr::null(), || match prepared(p).and_then(|p| p.param_types.get(index)) {
        Some(t) => Arc::as_ptr(t),
        None => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_prepared_parameter_data_type_by_name_n(
    p: *const CassPrepared,
    name: *const c_char,
    name_length: usize,
) -> *const CassDataType {
    ffi::guard(std::ptr::null(), || {
        let Some(pr) = prepared(p) else { return std::ptr::null() };
        match pr.indexes_of(ffi::bytes_n(name, name_length)).first() {
            Some(&i) => Arc::as_ptr(&pr.param_types[i]),
            None => std::ptr::null(),
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_prepared_parameter_data_type_by_name(p: *const CassPrepared, name: *const c_char) -> *const CassDataType {
    cass_prepared_parameter_data_type_by_name_n(p, name, ffi::bytes_z(name).len())
}

// ---- batches -----------------------------------------------------------

/// `type`: 0 logged, 1 unlogged, 2 counter.
#[no_mangle]
pub extern "C" fn cass_batch_new(batch_type: u32) -> *mut CassBatch {
    ffi::guard(std::ptr::null_mut(), || {
        let t = match batch_type {
            0 => BatchType::Logged,
            1 => BatchType::Unlogged,
            2 => BatchType::Counter,
            _ => return std::ptr::null_mut(),
        };
        ffi::give_box(Box::new(CassBatch {
            tag: TAG_BATCH,
            batch_type: t,
            statements: Vec::new(),
            options: Options::default(),
        }))
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_batch_free(b: *mut CassBatch) {
    ffi::guard((), || ffi::release_any(b as *mut c_void))
}

unsafe fn with_batch(p: *mut CassBatch, f: impl FnOnce(&mut CassBatch) -> CassError) -> CassError {
    ffi::guard_err(|| match batch(p) {
        Some(b) => f(b),
        None => CASS_ERROR_LIB_BAD_PARAMS,
    })
}

option_setters!(cass_batch, CassBatch, with_batch);

/// Adds a copy of the statement as it is now, with its bound values.
#[no_mangle]
pub unsafe extern "C" fn cass_batch_add_statement(b: *mut CassBatch, s: *mut CassStatement) -> CassError {
    with_batch(b, |b| {
        let Some(st) = statement(s) else { return CASS_ERROR_LIB_BAD_PARAMS };
        b.statements.push(st.request.clone());
        CASS_OK
    })
}
