//! Tests that need no server: the decoding of the bytes a server sends
//! (pages of rows, every typed getter, collections, tuples and user types,
//! malformed input of each), the release of handles, the session's shared
//! data types, the replay of the cell decoder's fuzz corpus, what a
//! request's attempts say about whether it was sent, what a prepare waits
//! for (against scripted nodes of the test's own), and how the schema
//! change events are counted for each cluster, which sockets a forked
//! child closes, and how the schema's type names are read.

mod corpus;
mod events;
mod fork;
mod getters;
mod handles;
mod items;
mod page;
mod prepare;
mod reach;
mod schema_types;
mod ssl;
mod unsent;

use std::sync::{Arc, Mutex};

use bytes::Bytes;

use crate::error::Failure;
use crate::result::CassResult;
use crate::types::*;
use crate::value::CassValue;

/// Held by the tests that count what runs on the process's runtime, and by
/// those that run sessions there: the tests of one process share it.
pub static PROCESS_RUNTIME: Mutex<()> = Mutex::new(());

pub fn ty(vt: CassValueType) -> Arc<DataType> {
    Arc::new(DataType::simple(vt))
}

pub fn list(e: Arc<DataType>) -> Arc<DataType> {
    Arc::new(DataType::new(CASS_VALUE_TYPE_LIST, false, vec![e]))
}

pub fn map(k: Arc<DataType>, v: Arc<DataType>) -> Arc<DataType> {
    Arc::new(DataType::new(CASS_VALUE_TYPE_MAP, false, vec![k, v]))
}

pub fn tuple(items: Vec<Arc<DataType>>) -> Arc<DataType> {
    Arc::new(DataType::new(CASS_VALUE_TYPE_TUPLE, true, items))
}

pub fn udt(fields: &[(&str, Arc<DataType>)]) -> Arc<DataType> {
    Arc::new(DataType::user_type("ks", "address", true, fields.iter().map(|(n, t)| (n.to_string(), t.clone())).collect()))
}

/// A `[bytes]` cell.
pub fn cell(b: &[u8]) -> Vec<u8> {
    let mut out = (b.len() as i32).to_be_bytes().to_vec();
    out.extend_from_slice(b);
    out
}

pub const NULL: [u8; 4] = (-1i32).to_be_bytes();

/// A collection's bytes: the count, then the cells.
pub fn items(count: i32, cells: &[&[u8]]) -> Vec<u8> {
    let mut out = count.to_be_bytes().to_vec();
    for c in cells {
        out.extend(cell(c));
    }
    out
}

/// A lone value of type `t` over `bytes` (`None`: null).
pub fn value(t: &Arc<DataType>, bytes: Option<&[u8]>) -> CassValue {
    match bytes {
        Some(b) => CassValue { data_type: Arc::as_ptr(t), data: b.as_ptr(), len: b.len() as i32 },
        None => CassValue { data_type: Arc::as_ptr(t), data: std::ptr::null(), len: -1 },
    }
}

/// A result of `nrows` rows over the bytes of a page.
pub fn page(types: Vec<Arc<DataType>>, nrows: usize, bytes: &[u8]) -> Result<Arc<CassResult>, Failure> {
    let names = (0..types.len()).map(|i| format!("c{i}")).collect();
    CassResult::assemble(Some(Bytes::copy_from_slice(bytes)), names, types, nrows, None, None)
}

/// True when `p..p+n` lies within `outer`.
pub fn within(outer: &[u8], p: *const u8, n: usize) -> bool {
    let (a, b) = (outer.as_ptr() as usize, outer.as_ptr() as usize + outer.len());
    n == 0 || (p as usize >= a && p as usize + n <= b)
}
