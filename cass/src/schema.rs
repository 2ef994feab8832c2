//! Schema metadata snapshots (`CassSchemaMeta`) and their keyspaces, tables,
//! columns, indexes and user types.
//!
//! A snapshot is built from the crate's cluster state, with the indexes read
//! from `system_schema.indexes` (the crate does not keep them).  It is
//! reference-counted and owns the metadata it hands out; its data types are
//! shared with the session (`TypeCache`), so data-type pointers taken from a
//! snapshot stay valid after the caller frees it, for the session's life.

use std::collections::HashMap;
use std::ffi::{c_char, c_void};
use std::sync::Arc;

use scylla::client::session::Session;
use scylla::cluster::metadata::{ColumnKind, Table};
use scylla::cluster::ClusterState;

use crate::error::*;
use crate::ffi::{self, TAG_SCHEMA};
use crate::types::{CassDataType, DataType, TypeCache, CASS_VALUE_TYPE_INT};
use crate::value::CassValue;

pub type CassColumnType = u32;
pub const CASS_COLUMN_TYPE_REGULAR: CassColumnType = 0;
pub const CASS_COLUMN_TYPE_PARTITION_KEY: CassColumnType = 1;
pub const CASS_COLUMN_TYPE_CLUSTERING_KEY: CassColumnType = 2;
pub const CASS_COLUMN_TYPE_STATIC: CassColumnType = 3;

pub struct CassColumnMeta {
    pub name: String,
    pub data_type: Arc<DataType>,
    pub kind: CassColumnType,
    /// Position in the partition or clustering key; -1 for the others.
    position: [u8; 4],
    position_value: CassValue,
}

#[derive(Clone)]
pub struct CassIndexMeta {
    pub name: String,
    pub target: String,
}

pub struct CassTableMeta {
    pub name: String,
    /// Partition key, clustering key, then the others by name.
    pub columns: Vec<CassColumnMeta>,
    pub partition_key: usize,
    pub clustering_key: usize,
    pub indexes: Vec<CassIndexMeta>,
    /// The columns whose type cannot be read, by name: (name, type, why).
    pub left_out: Vec<(String, String, String)>,
}

pub struct CassKeyspaceMeta {
    pub name: String,
    pub tables: Vec<CassTableMeta>,
    pub user_types: Vec<Arc<DataType>>,
}

#[repr(C)]
pub struct CassSchemaMeta {
    tag: u32,
    pub keyspaces: Vec<CassKeyspaceMeta>,
    int_type: Arc<DataType>,
}

/// (keyspace, table) to its indexes.
pub type IndexMap = HashMap<(String, String), Vec<CassIndexMeta>>;

fn table_meta(name: &str, t: &Table, indexes: Vec<CassIndexMeta>, types: &mut TypeCache) -> CassTableMeta {
    let mut columns = Vec::with_capacity(t.columns.len());
    let mut add = |col: &str, kind: CassColumnType, pos: i32| {
        if let Some(c) = t.columns.get(col) {
            columns.push(CassColumnMeta {
                name: col.to_string(),
                data_type: types.share(DataType::from_schema_type(&c.typ)),
                kind,
                position: pos.to_be_bytes(),
                position_value: CassValue::EMPTY,
            });
        }
    };
    for (i, k) in t.partition_key.iter().enumerate() {
        add(k, CASS_COLUMN_TYPE_PARTITION_KEY, i as i32);
    }
    for (i, k) in t.clustering_key.iter().enumerate() {
        add(k, CASS_COLUMN_TYPE_CLUSTERING_KEY, i as i32);
    }
    // The others as system_schema.columns orders them: by name, bytewise.
    let mut others: Vec<(&String, CassColumnType)> = t
        .columns
        .iter()
        .filter_map(|(n, c)| match c.kind {
            ColumnKind::Regular => Some((n, CASS_COLUMN_TYPE_REGULAR)),
            ColumnKind::Static => Some((n, CASS_COLUMN_TYPE_STATIC)),
            _ => None,
        })
        .collect();
    others.sort_by(|a, b| a.0.as_bytes().cmp(b.0.as_bytes()));
    for (n, kind) in others {
        add(n, kind, -1);
    }
    CassTableMeta {
        name: name.to_string(),
        columns,
        partition_key: t.partition_key.len(),
        clustering_key: t.clustering_key.len(),
        indexes,
        left_out: t.left_out.iter().map(|c| (c.name.clone(), c.typ.clone(), c.reason.clone())).collect(),
    }
}

/// A snapshot of `state`; its data types come from (and join) `types`.
pub fn build(state: &ClusterState, mut indexes: IndexMap, types: &mut TypeCache) -> Arc<CassSchemaMeta> {
    let mut keyspaces: Vec<CassKeyspaceMeta> = state
        .keyspaces_iter()
        .map(|(ks_name, ks)| {
            let mut tables: Vec<CassTableMeta> = ks
                .tables
                .iter()
                .map(|(n, t)| table_meta(n, t, indexes.remove(&(ks_name.to_string(), n.clone())).unwrap_or_default(), types))
                .collect();
            tables.sort_by(|a, b| a.name.cmp(&b.name));
            let mut udts: Vec<(&String, Arc<DataType>)> =
                ks.user_defined_types.iter().map(|(n, u)| (n, types.share(DataType::from_user_type(u)))).collect();
            udts.sort_by(|a, b| a.0.cmp(b.0));
            CassKeyspaceMeta { name: ks_name.to_string(), tables, user_types: udts.into_iter().map(|(_, t)| t).collect() }
        })
        .collect();
    keyspaces.sort_by(|a, b| a.name.cmp(&b.name));
    let mut meta = Arc::new(CassSchemaMeta { tag: TAG_SCHEMA, keyspaces, int_type: types.share(Arc::new(DataType::simple(CASS_VALUE_TYPE_INT))) });
    // The position values point into the snapshot, whose address is fixed
    // once it is in the Arc.
    let m = Arc::get_mut(&mut meta).unwrap();
    let int_type = Arc::as_ptr(&m.int_type);
    for ks in &mut m.keyspaces {
        for t in &mut ks.tables {
            for c in &mut t.columns {
                c.position_value = CassValue { data_type: int_type, data: c.position.as_ptr(), len: 4 };
            }
        }
    }
    meta
}

/// Reads the indexes of every table; `timeout` bounds the request (None:
/// no bound), so that a caller's bound holds for it rather than the
/// session's request timeout.  Any node gives them, and the balancing may
/// pick one that is silent (paused, its connections not yet broken): the
/// next node of the plan is asked too once the one before it has not
/// answered for `prepare::SPECULATIVE_DELAY` (less with little time left),
/// so that a silent node does not hold the read for the whole bound.  The
/// plan goes on from the local data centre (`local_dc`, None: no
/// preference) to the others, and takes every node: a data centre whose
/// nodes are all silent does not keep the read from one that answers, as
/// the control connection's read of the rest of the schema does not.
pub async fn read_indexes(
    session: &Session,
    timeout: Option<std::time::Duration>,
    local_dc: Option<&str>,
) -> Result<IndexMap, Failure> {
    use scylla::policies::load_balancing::DefaultPolicy;
    let mut statement = scylla::statement::Statement::new("SELECT keyspace_name, table_name, index_name, options FROM system_schema.indexes");
    statement.set_request_timeout(timeout);
    statement.set_is_idempotent(true);
    // Every node answers ONE, whatever level the cluster's default is.
    statement.set_consistency(scylla::statement::Consistency::One);
    let delay = timeout.map_or(crate::prepare::SPECULATIVE_DELAY, |t| crate::prepare::SPECULATIVE_DELAY.min(t / 4));
    let others = session.get_cluster_state().get_nodes_info().len().saturating_sub(1);
    let speculative = scylla::policies::speculative_execution::SimpleSpeculativeExecutionPolicy {
        max_retry_count: others.max(2),
        retry_interval: delay,
    };
    let plan = match local_dc {
        Some(dc) => DefaultPolicy::builder().prefer_datacenter(dc.to_owned()).permit_dc_failover(true),
        None => DefaultPolicy::builder().prefer_no_datacenter(),
    };
    let profile = session
        .get_default_execution_profile_handle()
        .pointee_to_builder()
        .load_balancing_policy(plan.build())
        .speculative_execution_policy(Some(Arc::new(speculative)))
        .build();
    statement.set_execution_profile_handle(Some(profile.into_handle()));
    let qr = session
        .query_unpaged(statement, &[])
        .await
        .map_err(|e| execution_failure(&e))?;
    let rows = qr.into_rows_result().map_err(|e| Failure::new(CASS_ERROR_LIB_UNEXPECTED_RESPONSE, e.to_string()))?;
    let mut map = IndexMap::new();
    for r in rows
        .rows::<(String, String, String, Option<HashMap<String, String>>)>()
        .map_err(|e| Failure::new(CASS_ERROR_LIB_UNEXPECTED_RESPONSE, e.to_string()))?
    {
        let (ks, table, name, options) = r.map_err(|e| Failure::new(CASS_ERROR_LIB_UNEXPECTED_RESPONSE, e.to_string()))?;
        let target = options.and_then(|mut o| o.remove("target")).unwrap_or_default();
        map.entry((ks, table)).or_default().push(CassIndexMeta { name, target });
    }
    for v in map.values_mut() {
        v.sort_by(|a, b| a.name.cmp(&b.name));
    }
    Ok(map)
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release(p: *const CassSchemaMeta) {
    drop(Arc::from_raw(p));
}

unsafe fn schema<'a>(p: *const CassSchemaMeta) -> Option<&'a CassSchemaMeta> {
    ffi::handle(p, TAG_SCHEMA)
}

fn by_name<T>(items: &[T], name: &[u8], key: impl Fn(&T) -> &str) -> *const T {
    items.iter().find(|i| key(i).as_bytes() == name).map_or(std::ptr::null(), |i| i as *const T)
}

#[no_mangle]
pub unsafe extern "C" fn cass_schema_meta_free(s: *const CassSchemaMeta) {
    ffi::guard((), || ffi::release_any(s as *mut c_void))
}

#[no_mangle]
pub unsafe extern "C" fn cass_schema_meta_keyspace_by_name_n(
    s: *const CassSchemaMeta,
    name: *const c_char,
    name_length: usize,
) -> *const CassKeyspaceMeta {
    ffi::guard(std::ptr::null(), || match schema(s) {
        Some(s) => by_name(&s.keyspaces, ffi::bytes_n(name, name_length), |k| &k.name),
        None => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_schema_meta_keyspace_by_name(s: *const CassSchemaMeta, name: *const c_char) -> *const CassKeyspaceMeta {
    cass_schema_meta_keyspace_by_name_n(s, name, ffi::bytes_z(name).len())
}

#[no_mangle]
pub unsafe extern "C" fn cass_keyspace_meta_name(k: *const CassKeyspaceMeta, name: *mut *const c_char, name_length: *mut usize) {
    ffi::guard((), || ffi::out_text(k.as_ref().map_or(&b""[..], |k| k.name.as_bytes()), name, name_length))
}

#[no_mangle]
pub unsafe extern "C" fn cass_keyspace_meta_table_by_name_n(
    k: *const CassKeyspaceMeta,
    name: *const c_char,
    name_length: usize,
) -> *const CassTableMeta {
    ffi::guard(std::ptr::null(), || match k.as_ref() {
        Some(k) => by_name(&k.tables, ffi::bytes_n(name, name_length), |t| &t.name),
        None => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_keyspace_meta_table_by_name(k: *const CassKeyspaceMeta, name: *const c_char) -> *const CassTableMeta {
    cass_keyspace_meta_table_by_name_n(k, name, ffi::bytes_z(name).len())
}

#[no_mangle]
pub unsafe extern "C" fn cass_keyspace_meta_user_type_by_name_n(
    k: *const CassKeyspaceMeta,
    name: *const c_char,
    name_length: usize,
) -> *const CassDataType {
    ffi::guard(std::ptr::null(), || {
        let Some(k) = k.as_ref() else { return std::ptr::null() };
        let want = ffi::bytes_n(name, name_length);
        k.user_types.iter().find(|t| t.type_name.as_bytes() == want).map_or(std::ptr::null(), Arc::as_ptr)
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_keyspace_meta_user_type_by_name(k: *const CassKeyspaceMeta, name: *const c_char) -> *const CassDataType {
    cass_keyspace_meta_user_type_by_name_n(k, name, ffi::bytes_z(name).len())
}

#[no_mangle]
pub unsafe extern "C" fn cass_table_meta_name(t: *const CassTableMeta, name: *mut *const c_char, name_length: *mut usize) {
    ffi::guard((), || ffi::out_text(t.as_ref().map_or(&b""[..], |t| t.name.as_bytes()), name, name_length))
}

#[no_mangle]
pub unsafe extern "C" fn cass_table_meta_column_count(t: *const CassTableMeta) -> usize {
    ffi::guard(0, || t.as_ref().map_or(0, |t| t.columns.len()))
}

#[no_mangle]
pub unsafe extern "C" fn cass_table_meta_column(t: *const CassTableMeta, index: usize) -> *const CassColumnMeta {
    ffi::guard(std::ptr::null(), || t.as_ref().and_then(|t| t.columns.get(index)).map_or(std::ptr::null(), |c| c as *const _))
}

#[no_mangle]
pub unsafe extern "C" fn cass_table_meta_column_by_name(t: *const CassTableMeta, name: *const c_char) -> *const CassColumnMeta {
    ffi::guard(std::ptr::null(), || match t.as_ref() {
        Some(t) => by_name(&t.columns, ffi::bytes_z(name), |c| &c.name),
        None => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_table_meta_partition_key_count(t: *const CassTableMeta) -> usize {
    ffi::guard(0, || t.as_ref().map_or(0, |t| t.partition_key))
}

#[no_mangle]
pub unsafe extern "C" fn cass_table_meta_partition_key(t: *const CassTableMeta, index: usize) -> *const CassColumnMeta {
    ffi::guard(std::ptr::null(), || match t.as_ref() {
        Some(t) if index < t.partition_key => &t.columns[index] as *const _,
        _ => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_table_meta_clustering_key_count(t: *const CassTableMeta) -> usize {
    ffi::guard(0, || t.as_ref().map_or(0, |t| t.clustering_key))
}

#[no_mangle]
pub unsafe extern "C" fn cass_table_meta_clustering_key(t: *const CassTableMeta, index: usize) -> *const CassColumnMeta {
    ffi::guard(std::ptr::null(), || match t.as_ref() {
        Some(t) if index < t.clustering_key => &t.columns[t.partition_key + index] as *const _,
        _ => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_table_meta_left_out_count(t: *const CassTableMeta) -> usize {
    ffi::guard(0, || t.as_ref().map_or(0, |t| t.left_out.len()))
}

/// The `index`th column the table's metadata leaves out: its name, its type
/// as the schema writes it, and why it cannot be read.
#[no_mangle]
pub unsafe extern "C" fn cass_table_meta_left_out(
    t: *const CassTableMeta,
    index: usize,
    name: *mut *const c_char,
    name_length: *mut usize,
    type_name: *mut *const c_char,
    type_name_length: *mut usize,
    reason: *mut *const c_char,
    reason_length: *mut usize,
) -> CassError {
    ffi::guard(CASS_ERROR_LIB_INTERNAL_ERROR, || match t.as_ref().and_then(|t| t.left_out.get(index)) {
        Some((n, ty, why)) => {
            ffi::out_text(n.as_bytes(), name, name_length);
            ffi::out_text(ty.as_bytes(), type_name, type_name_length);
            ffi::out_text(why.as_bytes(), reason, reason_length);
            CASS_OK
        }
        None => CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS,
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_table_meta_index_count(t: *const CassTableMeta) -> usize {
    ffi::guard(0, || t.as_ref().map_or(0, |t| t.indexes.len()))
}

#[no_mangle]
pub unsafe extern "C" fn cass_table_meta_index_by_name(t: *const CassTableMeta, name: *const c_char) -> *const CassIndexMeta {
    ffi::guard(std::ptr::null(), || match t.as_ref() {
        Some(t) => by_name(&t.indexes, ffi::bytes_z(name), |i| &i.name),
        None => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_column_meta_name(c: *const CassColumnMeta, name: *mut *const c_char, name_length: *mut usize) {
    ffi::guard((), || ffi::out_text(c.as_ref().map_or(&b""[..], |c| c.name.as_bytes()), name, name_length))
}

#[no_mangle]
pub unsafe extern "C" fn cass_column_meta_data_type(c: *const CassColumnMeta) -> *const CassDataType {
    ffi::guard(std::ptr::null(), || c.as_ref().map_or(std::ptr::null(), |c| Arc::as_ptr(&c.data_type)))
}

#[no_mangle]
pub unsafe extern "C" fn cass_column_meta_type(c: *const CassColumnMeta) -> CassColumnType {
    ffi::guard(CASS_COLUMN_TYPE_REGULAR, || c.as_ref().map_or(CASS_COLUMN_TYPE_REGULAR, |c| c.kind))
}

/// "position" (and its older name "component_index"): the column's place in
/// its key, -1 for regular and static columns.
#[no_mangle]
pub unsafe extern "C" fn cass_column_meta_field_by_name(c: *const CassColumnMeta, name: *const c_char) -> *const CassValue {
    ffi::guard(std::ptr::null(), || {
        let Some(c) = c.as_ref() else { return std::ptr::null() };
        match ffi::bytes_z(name) {
            b"position" | b"component_index" => &c.position_value as *const CassValue,
            _ => std::ptr::null(),
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_index_meta_name(i: *const CassIndexMeta, name: *mut *const c_char, name_length: *mut usize) {
    ffi::guard((), || ffi::out_text(i.as_ref().map_or(&b""[..], |i| i.name.as_bytes()), name, name_length))
}

#[no_mangle]
pub unsafe extern "C" fn cass_index_meta_target(i: *const CassIndexMeta, target: *mut *const c_char, target_length: *mut usize) {
    ffi::guard((), || ffi::out_text(i.as_ref().map_or(&b""[..], |i| i.target.as_bytes()), target, target_length))
}

/// What a metadata iterator walks.
pub enum MetaIter {
    Keyspaces(*const CassSchemaMeta, usize),
    Tables(*const CassKeyspaceMeta, usize),
    UserTypes(*const CassKeyspaceMeta, usize),
    Columns(*const CassTableMeta, usize),
    Indexes(*const CassTableMeta, usize),
}

impl MetaIter {
    fn len(&self) -> usize {
        unsafe {
            match self {
                MetaIter::Keyspaces(s, _) => (**s).keyspaces.len(),
                MetaIter::Tables(k, _) => (**k).tables.len(),
                MetaIter::UserTypes(k, _) => (**k).user_types.len(),
                MetaIter::Columns(t, _) => (**t).columns.len(),
                MetaIter::Indexes(t, _) => (**t).indexes.len(),
            }
        }
    }

    fn pos(&mut self) -> &mut usize {
        match self {
            MetaIter::Keyspaces(_, p) | MetaIter::Tables(_, p) | MetaIter::UserTypes(_, p) | MetaIter::Columns(_, p) | MetaIter::Indexes(_, p) => p,
        }
    }

    pub fn advance(&mut self) -> bool {
        let n = self.len();
        let p = self.pos();
        if *p < n {
            *p += 1;
            true
        } else {
            false
        }
    }

    /// The current item (pointer to its meta struct), if any.
    pub fn current(&self) -> Option<*const c_void> {
        unsafe {
            match *self {
                MetaIter::Keyspaces(s, p) if p > 0 => Some(&(&(*s).keyspaces)[p - 1] as *const _ as *const c_void),
                MetaIter::Tables(k, p) if p > 0 => Some(&(&(*k).tables)[p - 1] as *const _ as *const c_void),
                MetaIter::UserTypes(k, p) if p > 0 => Some(Arc::as_ptr(&(&(*k).user_types)[p - 1]) as *const c_void),
                MetaIter::Columns(t, p) if p > 0 => Some(&(&(*t).columns)[p - 1] as *const _ as *const c_void),
                MetaIter::Indexes(t, p) if p > 0 => Some(&(&(*t).indexes)[p - 1] as *const _ as *const c_void),
                _ => None,
            }
        }
    }
}

fn meta_iterator(m: Option<MetaIter>) -> *mut crate::iterator::CassIterator {
    match m {
        Some(m) => crate::iterator::from_meta(m),
        None => std::ptr::null_mut(),
    }
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_keyspaces_from_schema_meta(s: *const CassSchemaMeta) -> *mut crate::iterator::CassIterator {
    ffi::guard(std::ptr::null_mut(), || meta_iterator(schema(s).map(|_| MetaIter::Keyspaces(s, 0))))
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_tables_from_keyspace_meta(k: *const CassKeyspaceMeta) -> *mut crate::iterator::CassIterator {
    ffi::guard(std::ptr::null_mut(), || meta_iterator((!k.is_null()).then_some(MetaIter::Tables(k, 0))))
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_user_types_from_keyspace_meta(k: *const CassKeyspaceMeta) -> *mut crate::iterator::CassIterator {
    ffi::guard(std::ptr::null_mut(), || meta_iterator((!k.is_null()).then_some(MetaIter::UserTypes(k, 0))))
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_columns_from_table_meta(t: *const CassTableMeta) -> *mut crate::iterator::CassIterator {
    ffi::guard(std::ptr::null_mut(), || meta_iterator((!t.is_null()).then_some(MetaIter::Columns(t, 0))))
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_indexes_from_table_meta(t: *const CassTableMeta) -> *mut crate::iterator::CassIterator {
    ffi::guard(std::ptr::null_mut(), || meta_iterator((!t.is_null()).then_some(MetaIter::Indexes(t, 0))))
}
