//! Helpers shared by the exported functions: panic guards, C strings, handle
//! tags and the release of any handle by its tag.

use std::ffi::{c_char, c_void, CStr};
use std::panic::{catch_unwind, AssertUnwindSafe};

use crate::error::{CassError, CASS_ERROR_LIB_INTERNAL_ERROR};

pub type CassBool = u32;
pub const CASS_FALSE: CassBool = 0;
pub const CASS_TRUE: CassBool = 1;

/// Tags at the start of every handle.
pub const TAG_CLUSTER: u32 = 0xCA55_0001;
pub const TAG_SESSION: u32 = 0xCA55_0002;
pub const TAG_FUTURE: u32 = 0xCA55_0003;
pub const TAG_STATEMENT: u32 = 0xCA55_0004;
pub const TAG_PREPARED: u32 = 0xCA55_0005;
pub const TAG_BATCH: u32 = 0xCA55_0006;
pub const TAG_RESULT: u32 = 0xCA55_0007;
pub const TAG_ITERATOR: u32 = 0xCA55_0008;
pub const TAG_COLLECTION: u32 = 0xCA55_0009;
pub const TAG_TUPLE: u32 = 0xCA55_000A;
pub const TAG_USER_TYPE: u32 = 0xCA55_000B;
pub const TAG_DATA_TYPE: u32 = 0xCA55_000C;
pub const TAG_SCHEMA: u32 = 0xCA55_000D;
pub const TAG_SSL: u32 = 0xCA55_000E;
/// Written over the tag of a released handle, so that a second release of
/// the same handle is recognised while its memory has not been reused.
pub const TAG_DEAD: u32 = 0xDEAD_CA55;

/// Runs `f`; a panic gives `default` instead of unwinding into C.
pub fn guard<R>(default: R, f: impl FnOnce() -> R) -> R {
    match catch_unwind(AssertUnwindSafe(f)) {
        Ok(r) => r,
        Err(_) => {
            crate::log::emit(crate::log::CASS_LOG_ERROR, "internal error (panic) caught at the C boundary");
            default
        }
    }
}

/// `guard` for functions returning an error code.
pub fn guard_err(f: impl FnOnce() -> CassError) -> CassError {
    guard(CASS_ERROR_LIB_INTERNAL_ERROR, f)
}

/// Text given as pointer and length; a null pointer is the empty text.
pub unsafe fn bytes_n<'a>(p: *const c_char, n: usize) -> &'a [u8] {
    if p.is_null() || n == 0 {
        &[]
    } else {
        std::slice::from_raw_parts(p as *const u8, n)
    }
}

/// A NUL-terminated text; a null pointer is the empty text.
pub unsafe fn bytes_z<'a>(p: *const c_char) -> &'a [u8] {
    if p.is_null() {
        &[]
    } else {
        CStr::from_ptr(p).to_bytes()
    }
}

pub unsafe fn str_n(p: *const c_char, n: usize) -> String {
    String::from_utf8_lossy(bytes_n(p, n)).into_owned()
}

pub unsafe fn str_z(p: *const c_char) -> String {
    String::from_utf8_lossy(bytes_z(p)).into_owned()
}

/// Writes a text as pointer and length to the caller's out parameters.
pub unsafe fn out_text(text: &[u8], out: *mut *const c_char, out_len: *mut usize) {
    if !out.is_null() {
        *out = text.as_ptr() as *const c_char;
    }
    if !out_len.is_null() {
        *out_len = text.len();
    }
}

/// The name at `index` of a list that the handle holds (`None`: no handle).
pub unsafe fn name_at(names: Option<&[String]>, index: usize, out: *mut *const c_char, out_len: *mut usize) -> crate::error::CassError {
    match names.map(|n| n.get(index)) {
        Some(Some(n)) => {
            out_text(n.as_bytes(), out, out_len);
            crate::error::CASS_OK
        }
        Some(None) => crate::error::CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS,
        None => crate::error::CASS_ERROR_LIB_BAD_PARAMS,
    }
}

/// A handle of the kind `tag`, or `None` for null or another kind.
pub unsafe fn handle<'a, T>(p: *const T, tag: u32) -> Option<&'a T> {
    if p.is_null() || tag_of(p as *const c_void) != tag {
        None
    } else {
        Some(&*p)
    }
}

/// `handle` for a handle the caller may change.
pub unsafe fn handle_mut<'a, T>(p: *mut T, tag: u32) -> Option<&'a mut T> {
    if p.is_null() || tag_of(p as *const c_void) != tag {
        None
    } else {
        Some(&mut *p)
    }
}

/// The tag of a handle, or 0 for null.
pub unsafe fn tag_of(p: *const c_void) -> u32 {
    if p.is_null() {
        0
    } else {
        *(p as *const u32)
    }
}

/// Releases any handle by its tag.  The typed release functions all come
/// here, so a handle given to the release function of another kind is still
/// freed correctly.
pub unsafe fn release_any(p: *mut c_void) {
    if p.is_null() {
        return;
    }
    match tag_of(p) {
        TAG_CLUSTER => crate::cluster::release(p as *mut _),
        TAG_SESSION => crate::session::release(p as *mut _),
        TAG_FUTURE => crate::future::release(p as *const _),
        TAG_STATEMENT => crate::statement::release_statement(p as *mut _),
        TAG_PREPARED => crate::statement::release_prepared(p as *const _),
        TAG_BATCH => crate::statement::release_batch(p as *mut _),
        TAG_RESULT => crate::result::release(p as *const _),
        TAG_ITERATOR => crate::iterator::release(p as *mut _),
        TAG_COLLECTION => crate::collection::release_collection(p as *mut _),
        TAG_TUPLE => crate::collection::release_tuple(p as *mut _),
        TAG_USER_TYPE => crate::collection::release_user_type(p as *mut _),
        TAG_DATA_TYPE => crate::types::release(p as *const _),
        TAG_SCHEMA => crate::schema::release(p as *const _),
        TAG_SSL => crate::ssl::release(p as *const _),
        TAG_DEAD => crate::log::emit(crate::log::CASS_LOG_ERROR, "a handle was released twice"),
        _ => crate::log::emit(crate::log::CASS_LOG_ERROR, "release of an unknown handle ignored"),
    }
}
