//! Helpers shared by the exported functions: panic guards, C strings, handle
//! tags and the release of any handle by its tag.

use std::collections::HashMap;
use std::ffi::{c_char, c_void, CStr};
use std::panic::{catch_unwind, AssertUnwindSafe};
use std::sync::{Arc, LazyLock, Mutex};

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

/// Runs `f`; a panic gives `default` instead of unwinding into C.
pub fn guard<R>(default: R, f: impl FnOnce() -> R) -> R {
    guard_lazy(|| default, f)
}

/// `guard` whose fallback is made only when `f` panics (for fallbacks that
/// own something, such as a failed future).
pub fn guard_lazy<R>(default: impl FnOnce() -> R, f: impl FnOnce() -> R) -> R {
    match catch_unwind(AssertUnwindSafe(f)) {
        Ok(r) => r,
        Err(_) => {
            crate::log::emit(crate::log::CASS_LOG_ERROR, "internal error (panic) caught at the C boundary");
            default()
        }
    }
}

/// `guard` for functions returning an error code.
pub fn guard_err(f: impl FnOnce() -> CassError) -> CassError {
    guard(CASS_ERROR_LIB_INTERNAL_ERROR, f)
}

/// Text given as pointer and length; a null pointer is the empty text.
///
/// # Safety
/// `p` is null or readable for `n` bytes that outlive the result.  The same
/// holds for `bytes_z` (up to its NUL), `str_n` and `str_z`.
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
///
/// # Safety
/// Each out parameter is null or writable (as for `name_at`).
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
///
/// # Safety
/// `p` is null or points at a live handle of this library (or at least at
/// four readable bytes): the tag is read to tell the kind.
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

/// The handles C holds: address to tag and count of references handed out
/// (a shared handle such as a result can be handed out more than once).
/// A release is looked up here before the handle's memory is touched, so a
/// handle released twice, or a pointer that was never handed out as an
/// owned handle, is refused without reading freed memory.
static LIVE: LazyLock<Mutex<HashMap<usize, (u32, usize)>>> = LazyLock::new(|| Mutex::new(HashMap::with_capacity(64)));

fn live() -> std::sync::MutexGuard<'static, HashMap<usize, (u32, usize)>> {
    LIVE.lock().unwrap_or_else(|p| p.into_inner())
}

/// The registry, held through a fork (`fork.rs`).
pub(crate) fn lock_for_fork() -> std::sync::MutexGuard<'static, HashMap<usize, (u32, usize)>> {
    live()
}

/// Records one more reference to a handle that C now holds.
///
/// # Safety
/// `p` points at a live tagged handle.
unsafe fn register(p: *const c_void) {
    let tag = tag_of(p);
    live().entry(p as usize).or_insert((tag, 0)).1 += 1;
}

/// Forgets one reference that C held; its tag, or `None` when C held none.
fn unregister(p: *const c_void) -> Option<u32> {
    let mut l = live();
    let e = l.get_mut(&(p as usize))?;
    let tag = e.0;
    e.1 -= 1;
    if e.1 == 0 {
        l.remove(&(p as usize));
    }
    Some(tag)
}

/// Hands a boxed handle to C.
pub fn give_box<T>(b: Box<T>) -> *mut T {
    let p = Box::into_raw(b);
    // SAFETY: every handle type starts with its tag, and `p` is live.
    unsafe { register(p as *const c_void) };
    p
}

/// Hands one reference to a shared handle to C.
pub fn give_arc<T>(a: Arc<T>) -> *const T {
    let p = Arc::into_raw(a);
    // SAFETY: as in `give_box`.
    unsafe { register(p as *const c_void) };
    p
}

/// Releases any handle by its tag.  The typed release functions all come
/// here, so a handle given to the release function of another kind is still
/// freed correctly.
///
/// # Safety
/// `p` is null or was handed out by this library.
pub unsafe fn release_any(p: *mut c_void) {
    if p.is_null() {
        return;
    }
    let Some(tag) = unregister(p) else {
        crate::log::emit(crate::log::CASS_LOG_ERROR, "release of a handle that is not held (released already, or never handed out) ignored");
        return;
    };
    match tag {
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
        _ => crate::log::emit(crate::log::CASS_LOG_ERROR, "release of an unknown handle ignored"),
    }
}
