//! Results (`CassResult`) and rows (`CassRow`).
//!
//! A result keeps the response's row bytes and decodes the cell boundaries
//! of the whole page once, into one array of values; rows and values then
//! point into it and stay valid as long as the result.

use std::ffi::{c_char, c_void};
use std::sync::Arc;

use bytes::Bytes;
use scylla::deserialize::row::{ColumnIterator, DeserializeRow};
use scylla::deserialize::{DeserializationError, TypeCheckError};
use scylla::frame::response::result::ColumnSpec;
use scylla::response::query_result::{IntoRowsResultError, QueryResult};
use scylla::response::PagingStateResponse;

use crate::error::*;
use crate::ffi::{self, CassBool, TAG_RESULT};
use crate::types::{CassDataType, CassValueType, DataType, CASS_VALUE_TYPE_UNKNOWN};
use crate::value::{read_cell, CassValue};

#[repr(C)]
pub struct CassRow {
    pub values: *const CassValue,
    pub count: usize,
    pub result: *const CassResult,
}

unsafe impl Send for CassRow {}
unsafe impl Sync for CassRow {}

#[repr(C)]
pub struct CassResult {
    tag: u32,
    /// Keeps the bytes that the values point into.
    _frame: Option<Bytes>,
    pub column_names: Vec<String>,
    pub column_types: Vec<Arc<DataType>>,
    pub values: Vec<CassValue>,
    pub rows: Vec<CassRow>,
    /// Where the next page starts; None on the last page.
    pub paging_state: Option<Arc<[u8]>>,
    /// The trace of a traced request.
    pub tracing_id: Option<[u8; 16]>,
}

/// Finds the buffer of the rows: the first non-null cell's slice knows the
/// buffer it was cut from.
struct FrameProbe(Option<Bytes>);

impl<'frame, 'metadata> DeserializeRow<'frame, 'metadata> for FrameProbe {
    fn type_check(_: &[ColumnSpec]) -> Result<(), TypeCheckError> {
        Ok(())
    }

    fn deserialize(row: ColumnIterator<'frame, 'metadata>) -> Result<Self, DeserializationError> {
        for c in row {
            if let Some(s) = c?.slice {
                return Ok(FrameProbe(Some(s.as_original_frame_bytes().clone())));
            }
        }
        Ok(FrameProbe(None))
    }
}

fn bad(what: impl std::fmt::Display) -> Failure {
    Failure::new(CASS_ERROR_LIB_UNEXPECTED_RESPONSE, format!("Malformed rows in the response: {what}"))
}

impl CassResult {
    pub fn empty() -> Arc<CassResult> {
        Arc::new(CassResult {
            tag: TAG_RESULT,
            _frame: None,
            column_names: Vec::new(),
            column_types: Vec::new(),
            values: Vec::new(),
            rows: Vec::new(),
            paging_state: None,
            tracing_id: None,
        })
    }

    pub fn from_query(qr: QueryResult, paging: PagingStateResponse) -> Result<Arc<CassResult>, Failure> {
        let paging_state = match paging {
            PagingStateResponse::HasMorePages { state } => state.as_bytes_slice().cloned(),
            PagingStateResponse::NoMorePages => None,
        };
        let tracing_id = qr.tracing_id().map(|u| *u.as_bytes());
        let rows = match qr.into_rows_result() {
            Ok(r) => r,
            Err(IntoRowsResultError::ResultNotRows(_)) => {
                let mut r = CassResult::empty();
                let m = Arc::get_mut(&mut r).unwrap();
                m.paging_state = paging_state;
                m.tracing_id = tracing_id;
                return Ok(r);
            }
            Err(e) => return Err(bad(e)),
        };
        let probe = rows.rows::<FrameProbe>().map_err(bad)?;
        CassResult::from_rows(rows.column_specs().as_slice(), rows.rows_num(), probe, paging_state, tracing_id)
    }

    /// A result from the body of a RESULT response of kind Rows (result
    /// kind, flags, column count, paging state when flagged, column specs,
    /// row count, rows), read by the crate's own decoder of such bodies and
    /// then as every page is.  Tests make pages with it that a node would
    /// not send.
    pub fn from_rows_body(body: &[u8]) -> Result<Arc<CassResult>, Failure> {
        use scylla_cql::frame::response::result::{deserialize_with_features, Result as CqlResult};
        let features = scylla::frame::protocol_features::ProtocolFeatures::default();
        let (raw, paging) = match deserialize_with_features(Bytes::copy_from_slice(body), None, &features) {
            Ok(CqlResult::Rows(rows)) => rows,
            Ok(_) => return Err(bad("the body is not of rows")),
            Err(e) => return Err(bad(e)),
        };
        let paging_state = match paging {
            PagingStateResponse::HasMorePages { state } => state.as_bytes_slice().cloned(),
            PagingStateResponse::NoMorePages => None,
        };
        let rows = raw.deserialize_metadata().map_err(bad)?;
        let probe = rows.rows_iter::<FrameProbe>().map_err(bad)?;
        CassResult::from_rows(rows.metadata().col_specs(), rows.rows_count(), probe, paging_state, None)
    }

    /// The columns of the specs and the page's cells; `probe` walks the
    /// rows until a cell shows the buffer they lie in.
    fn from_rows(
        specs: &[ColumnSpec<'_>],
        nrows: usize,
        probe: impl Iterator<Item = Result<FrameProbe, DeserializationError>>,
        paging_state: Option<Arc<[u8]>>,
        tracing_id: Option<[u8; 16]>,
    ) -> Result<Arc<CassResult>, Failure> {
        let column_names: Vec<String> = specs.iter().map(|s| s.name().to_string()).collect();
        let column_types: Vec<Arc<DataType>> = specs.iter().map(|s| DataType::from_column_type(s.typ())).collect();
        let mut frame = None;
        for r in probe {
            if let Some(b) = r.map_err(bad)?.0 {
                frame = Some(b);
                break;
            }
        }
        CassResult::assemble(frame, column_names, column_types, nrows, paging_state, tracing_id)
    }

    /// A result from the bytes of a page's rows (`nrows` rows of one cell
    /// per column each, every cell an `[int length][bytes]`, negative for
    /// null); `None` when every cell is null.  Bytes that do not make whole
    /// rows, or any left over, are an error; nothing is read beyond `frame`
    /// and nothing is allocated for rows the bytes cannot hold.
    pub(crate) fn assemble(
        frame: Option<Bytes>,
        column_names: Vec<String>,
        column_types: Vec<Arc<DataType>>,
        nrows: usize,
        paging_state: Option<Arc<[u8]>>,
        tracing_id: Option<[u8; 16]>,
    ) -> Result<Arc<CassResult>, Failure> {
        let ncols = column_types.len();
        if ncols == 0 && nrows > 0 {
            return Err(bad("rows without columns"));
        }
        // Every cell takes four bytes at least.
        let room = frame.as_ref().map_or(0, |b| b.len() / 4);
        if frame.is_some() && nrows.saturating_mul(ncols) > room {
            return Err(bad("more rows than bytes"));
        }
        let mut values = Vec::with_capacity(nrows * ncols);
        match &frame {
            Some(buf) => {
                let mut pos = 0;
                for _ in 0..nrows {
                    for t in &column_types {
                        let (data, len) = read_cell(buf, &mut pos).ok_or_else(|| bad("cell beyond the end"))?;
                        values.push(CassValue { data_type: Arc::as_ptr(t), data, len });
                    }
                }
                if pos != buf.len() {
                    return Err(bad("bytes after the last row"));
                }
            }
            // Every cell of the page is null.
            None => {
                for _ in 0..nrows {
                    for t in &column_types {
                        values.push(CassValue { data_type: Arc::as_ptr(t), data: std::ptr::null(), len: -1 });
                    }
                }
            }
        }

        let mut result = Arc::new(CassResult {
            tag: TAG_RESULT,
            _frame: frame,
            column_names,
            column_types,
            values,
            rows: Vec::with_capacity(nrows),
            paging_state,
            tracing_id,
        });
        // The rows point at the values and at the result itself, whose
        // address is fixed once it is in the Arc.
        let me = Arc::as_ptr(&result);
        let r = Arc::get_mut(&mut result).unwrap();
        let base = r.values.as_ptr();
        for i in 0..nrows {
            r.rows.push(CassRow { values: unsafe { base.add(i * ncols) }, count: ncols, result: me });
        }
        Ok(result)
    }
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release(p: *const CassResult) {
    drop(Arc::from_raw(p));
}

/// # Safety
/// `p` is null or a pointer C holds (see `ffi::handle`).
pub(crate) unsafe fn result<'a>(p: *const CassResult) -> Option<&'a CassResult> {
    ffi::handle(p, TAG_RESULT)
}

#[no_mangle]
pub unsafe extern "C" fn cass_result_free(r: *const CassResult) {
    ffi::guard((), || ffi::release_any(r as *mut c_void))
}

/// A result made from the body of a RESULT response of kind Rows; null when
/// the bytes are not one (the reason goes to the log).  For tests: the
/// driver's own header does not declare it.
#[no_mangle]
pub unsafe extern "C" fn cass_result_from_rows_body(body: *const u8, size: usize) -> *const CassResult {
    ffi::guard(std::ptr::null(), || match CassResult::from_rows_body(ffi::bytes_n(body as *const c_char, size)) {
        Ok(r) => ffi::give_arc(r),
        Err(f) => {
            crate::log::emit(crate::log::CASS_LOG_ERROR, &f.message);
            std::ptr::null()
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_result_row_count(r: *const CassResult) -> usize {
    ffi::guard(0, || result(r).map_or(0, |r| r.rows.len()))
}

#[no_mangle]
pub unsafe extern "C" fn cass_result_column_count(r: *const CassResult) -> usize {
    ffi::guard(0, || result(r).map_or(0, |r| r.column_names.len()))
}

#[no_mangle]
pub unsafe extern "C" fn cass_result_column_name(
    r: *const CassResult,
    index: usize,
    name: *mut *const c_char,
    name_length: *mut usize,
) -> CassError {
    ffi::guard_err(|| ffi::name_at(result(r).map(|r| &r.column_names[..]), index, name, name_length))
}

#[no_mangle]
pub unsafe extern "C" fn cass_result_column_type(r: *const CassResult, index: usize) -> CassValueType {
    ffi::guard(CASS_VALUE_TYPE_UNKNOWN, || {
        result(r).and_then(|r| r.column_types.get(index)).map_or(CASS_VALUE_TYPE_UNKNOWN, |t| t.value_type)
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_result_column_data_type(r: *const CassResult, index: usize) -> *const CassDataType {
    ffi::guard(std::ptr::null(), || {
        result(r).and_then(|r| r.column_types.get(index)).map_or(std::ptr::null(), Arc::as_ptr)
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_result_first_row(r: *const CassResult) -> *const CassRow {
    ffi::guard(std::ptr::null(), || result(r).and_then(|r| r.rows.first()).map_or(std::ptr::null(), |row| row as *const CassRow))
}

#[no_mangle]
pub unsafe extern "C" fn cass_result_has_more_pages(r: *const CassResult) -> CassBool {
    ffi::guard(ffi::CASS_FALSE, || result(r).map_or(ffi::CASS_FALSE, |r| r.paging_state.is_some() as CassBool))
}

#[no_mangle]
pub unsafe extern "C" fn cass_result_paging_state_token(
    r: *const CassResult,
    paging_state: *mut *const c_char,
    paging_state_size: *mut usize,
) -> CassError {
    ffi::guard_err(|| match result(r) {
        Some(res) => match &res.paging_state {
            Some(b) => {
                ffi::out_text(b, paging_state, paging_state_size);
                CASS_OK
            }
            None => CASS_ERROR_LIB_NO_PAGING_STATE,
        },
        None => CASS_ERROR_LIB_BAD_PARAMS,
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_row_get_column(row: *const CassRow, index: usize) -> *const CassValue {
    ffi::guard(std::ptr::null(), || match row.as_ref() {
        Some(r) if index < r.count => r.values.add(index),
        _ => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_row_get_column_by_name_n(row: *const CassRow, name: *const c_char, name_length: usize) -> *const CassValue {
    ffi::guard(std::ptr::null(), || {
        let Some(r) = row.as_ref() else { return std::ptr::null() };
        let Some(res) = result(r.result) else { return std::ptr::null() };
        let want = String::from_utf8_lossy(ffi::bytes_n(name, name_length)).into_owned();
        let hit = match want.strip_prefix('"').and_then(|s| s.strip_suffix('"')) {
            Some(exact) => res.column_names.iter().position(|c| c == exact),
            None => res.column_names.iter().position(|c| c.eq_ignore_ascii_case(&want)),
        };
        match hit {
            Some(i) if i < r.count => r.values.add(i),
            _ => std::ptr::null(),
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_row_get_column_by_name(row: *const CassRow, name: *const c_char) -> *const CassValue {
    cass_row_get_column_by_name_n(row, name, ffi::bytes_z(name).len())
}
