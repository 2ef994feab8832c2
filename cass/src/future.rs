//! Futures (`CassFuture`): the outcome of a connect, an execution or a
//! prepare, waited for by application threads or reported to a callback on
//! the library's threads.

use std::ffi::{c_char, c_void};
use std::sync::{Arc, Condvar, Mutex, MutexGuard};
use std::time::{Duration, Instant};

use crate::error::*;
use crate::ffi::{self, CassBool, TAG_FUTURE};
use crate::result::CassResult;
use crate::statement::CassPrepared;

pub type CassFutureCallback = Option<unsafe extern "C" fn(future: *mut CassFuture, data: *mut c_void)>;

pub enum Outcome {
    Empty,
    Result(Arc<CassResult>),
    Prepared(Arc<CassPrepared>),
}

struct State {
    done: bool,
    outcome: Result<Outcome, Failure>,
    callback: Option<(unsafe extern "C" fn(*mut CassFuture, *mut c_void), usize)>,
    /// A callback was given (it may have run already).
    callback_given: bool,
    /// Held until the outcome is set, or until C frees the future unfinished
    /// without a callback: whoever counts the requests someone still waits
    /// for (see `session::Awaited`) stops counting this one then.
    awaited: Option<Box<dyn Send>>,
    /// Ends the request's task when C frees the future unfinished without a
    /// callback: a caller that gave up on it at its own time-out or cancel
    /// wants nothing more of it, and the request ends then, not at its own
    /// timeout.
    abort: Option<tokio::task::AbortHandle>,
}

#[repr(C)]
pub struct CassFuture {
    tag: u32,
    state: Mutex<State>,
    cond: Condvar,
    /// The process it was made in: one unfinished at a fork is never set in
    /// the child, whose copy of the runtime has no threads.
    pid: u32,
}

impl CassFuture {
    pub fn new() -> Arc<CassFuture> {
        Arc::new(CassFuture {
            tag: TAG_FUTURE,
            state: Mutex::new(State {
                done: false,
                outcome: Ok(Outcome::Empty),
                callback: None,
                callback_given: false,
                awaited: None,
                abort: None,
            }),
            cond: Condvar::new(),
            pid: crate::runtime::current_pid(),
        })
    }

    pub fn ready(outcome: Result<Outcome, Failure>) -> *mut CassFuture {
        let f = CassFuture::new();
        f.set(outcome);
        ffi::give_arc(f) as *mut CassFuture
    }

    pub fn failed(code: CassError, message: impl Into<String>) -> *mut CassFuture {
        Self::ready(Err(Failure::new(code, message)))
    }

    fn lock(&self) -> MutexGuard<'_, State> {
        self.state.lock().unwrap_or_else(|p| p.into_inner())
    }

    /// The state, for a caller that waits for or looks at the outcome: in a
    /// forked child, a future its parent left unfinished (a page read ahead,
    /// a request in flight) ends now as its session's requests do there,
    /// instead of never.  What it held goes unreleased: it belongs to the
    /// parent's runtime.
    fn lock_outcome(&self) -> MutexGuard<'_, State> {
        let mut s = self.lock();
        if !s.done && self.pid != crate::runtime::current_pid() {
            s.done = true;
            s.outcome = Err(Failure::new(CASS_ERROR_LIB_OTHER_PROCESS, OTHER_PROCESS_MESSAGE));
            s.callback = None;
            std::mem::forget(s.awaited.take());
            std::mem::forget(s.abort.take());
        }
        s
    }

    /// Keeps `guard` until the outcome is set or the future is abandoned.
    pub fn hold_while_awaited(&self, guard: Box<dyn Send>) {
        let mut s = self.lock();
        if !s.done {
            s.awaited = Some(guard);
        }
    }

    /// Ends the request's task if the future is abandoned unfinished.
    pub fn abort_when_abandoned(&self, handle: tokio::task::AbortHandle) {
        let mut s = self.lock();
        if !s.done {
            s.abort = Some(handle);
        }
    }

    /// Records the outcome and wakes the waiters; returns the callback to
    /// run, which the caller runs once nothing of the request is held.
    pub fn set(self: &Arc<Self>, outcome: Result<Outcome, Failure>) -> Option<PendingCallback> {
        let mut s = self.lock();
        if s.done {
            return None;
        }
        s.done = true;
        s.outcome = outcome;
        s.abort = None;
        let cb = s.callback.take();
        let awaited = s.awaited.take();
        drop(s);
        self.cond.notify_all();
        drop(awaited);
        cb.map(|(f, data)| PendingCallback { future: self.clone(), f, data })
    }

    /// True when waiting for the future is refused: on one of the library's
    /// own threads (a callback) waiting for an unfinished future could block
    /// the very thread that would finish it.  Every way of waiting asks this.
    fn wait_refused(s: &State) -> bool {
        if !s.done && crate::runtime::on_runtime_thread() {
            crate::log::emit(crate::log::CASS_LOG_ERROR, "a callback waited for an unfinished future");
            return true;
        }
        false
    }

    /// Waits until the future is done; where waiting is refused the outcome
    /// is an error instead.
    fn wait(&self) -> MutexGuard<'_, State> {
        static REFUSED: std::sync::LazyLock<Mutex<State>> = std::sync::LazyLock::new(|| {
            Mutex::new(State {
                done: true,
                outcome: Err(Failure::new(
                    CASS_ERROR_LIB_INVALID_STATE,
                    "Waiting for an unfinished future in a callback is not allowed",
                )),
                callback: None,
                callback_given: true,
                awaited: None,
                abort: None,
            })
        });
        let mut s = self.lock_outcome();
        if Self::wait_refused(&s) {
            drop(s);
            return REFUSED.lock().unwrap_or_else(|p| p.into_inner());
        }
        while !s.done {
            s = self.cond.wait(s).unwrap_or_else(|p| p.into_inner());
        }
        s
    }
}

/// A callback due once a future is set.
pub struct PendingCallback {
    future: Arc<CassFuture>,
    f: unsafe extern "C" fn(*mut CassFuture, *mut c_void),
    data: usize,
}

impl PendingCallback {
    /// Runs the callback.  The future stays alive during the call even if
    /// the callback frees the caller's reference.
    pub fn run(self) {
        let p = Arc::as_ptr(&self.future) as *mut CassFuture;
        let (f, data) = (self.f, self.data);
        let _ = std::panic::catch_unwind(|| unsafe { f(p, data as *mut c_void) });
        drop(self.future);
    }
}

/// Runs an exported function that returns a future: a panic gives a failed
/// future, made only then.
pub fn guarded(f: impl FnOnce() -> *mut CassFuture) -> *mut CassFuture {
    ffi::guard_lazy(|| CassFuture::failed(CASS_ERROR_LIB_INTERNAL_ERROR, "Internal error"), f)
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release(p: *const CassFuture) {
    let f = Arc::from_raw(p);
    // Unfinished, and no callback to run: nobody can take the outcome any
    // more, so the request is given up on and its task ended.
    let (abandoned, abort) = {
        let mut s = f.lock();
        if !s.done && !s.callback_given {
            (s.awaited.take(), s.abort.take())
        } else {
            (None, None)
        }
    };
    if let Some(abort) = abort {
        abort.abort();
    }
    drop(abandoned);
    drop(f);
}

unsafe fn future<'a>(p: *const CassFuture) -> Option<&'a CassFuture> {
    ffi::handle(p, TAG_FUTURE)
}

#[no_mangle]
pub unsafe extern "C" fn cass_future_free(future: *mut CassFuture) {
    ffi::guard((), || ffi::release_any(future as *mut c_void))
}

#[no_mangle]
pub unsafe extern "C" fn cass_future_set_callback(f: *mut CassFuture, callback: CassFutureCallback, data: *mut c_void) -> CassError {
    ffi::guard_err(|| {
        if future(f).is_none() {
            return CASS_ERROR_LIB_BAD_PARAMS;
        }
        let Some(cb) = callback else { return CASS_ERROR_LIB_BAD_PARAMS };
        let fut = {
            Arc::increment_strong_count(f);
            Arc::from_raw(f as *const CassFuture)
        };
        let mut s = fut.lock();
        if s.callback_given {
            return CASS_ERROR_LIB_CALLBACK_ALREADY_SET;
        }
        s.callback_given = true;
        if s.done {
            drop(s);
            PendingCallback { future: fut.clone(), f: cb, data: data as usize }.run();
        } else {
            s.callback = Some((cb, data as usize));
        }
        CASS_OK
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_future_ready(f: *mut CassFuture) -> CassBool {
    ffi::guard(ffi::CASS_FALSE, || future(f).map_or(ffi::CASS_FALSE, |f| f.lock_outcome().done as CassBool))
}

#[no_mangle]
pub unsafe extern "C" fn cass_future_wait(f: *mut CassFuture) {
    ffi::guard((), || {
        if let Some(f) = future(f) {
            drop(f.wait());
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_future_wait_timed(f: *mut CassFuture, timeout_us: u64) -> CassBool {
    ffi::guard(ffi::CASS_FALSE, || {
        let Some(f) = future(f) else { return ffi::CASS_FALSE };
        let deadline = Instant::now() + Duration::from_micros(timeout_us);
        let mut s = f.lock_outcome();
        if CassFuture::wait_refused(&s) {
            return ffi::CASS_FALSE;
        }
        while !s.done {
            let now = Instant::now();
            if now >= deadline {
                return ffi::CASS_FALSE;
            }
            s = f.cond.wait_timeout(s, deadline - now).unwrap_or_else(|p| p.into_inner()).0;
        }
        ffi::CASS_TRUE
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_future_error_code(f: *mut CassFuture) -> CassError {
    ffi::guard_err(|| {
        let Some(f) = future(f) else { return CASS_ERROR_LIB_BAD_PARAMS };
        match &f.wait().outcome {
            Ok(_) => CASS_OK,
            Err(e) => e.code,
        }
    })
}

/// The error text; valid until the future is freed.
#[no_mangle]
pub unsafe extern "C" fn cass_future_error_message(f: *mut CassFuture, message: *mut *const c_char, message_length: *mut usize) {
    ffi::guard((), || {
        let Some(f) = future(f) else {
            ffi::out_text(b"", message, message_length);
            return;
        };
        let s = f.wait();
        match &s.outcome {
            // The text lives in the future's state, which is set once and
            // never changed again.
            Err(e) => ffi::out_text(e.message.as_bytes(), message, message_length),
            Ok(_) => ffi::out_text(b"", message, message_length),
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_future_get_result(f: *mut CassFuture) -> *const CassResult {
    ffi::guard(std::ptr::null(), || {
        let Some(f) = future(f) else { return std::ptr::null() };
        match &f.wait().outcome {
            Ok(Outcome::Result(r)) => ffi::give_arc(r.clone()),
            _ => std::ptr::null(),
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_future_get_prepared(f: *mut CassFuture) -> *const CassPrepared {
    ffi::guard(std::ptr::null(), || {
        let Some(f) = future(f) else { return std::ptr::null() };
        match &f.wait().outcome {
            Ok(Outcome::Prepared(p)) => ffi::give_arc(p.clone()),
            _ => std::ptr::null(),
        }
    })
}

/// The trace id of a traced request's result.
#[no_mangle]
pub unsafe extern "C" fn cass_future_tracing_id(f: *mut CassFuture, tracing_id: *mut crate::value::CassUuid) -> CassError {
    ffi::guard_err(|| {
        let Some(f) = future(f) else { return CASS_ERROR_LIB_BAD_PARAMS };
        match &f.wait().outcome {
            Ok(Outcome::Result(r)) => match r.tracing_id {
                Some(id) if !tracing_id.is_null() => {
                    *tracing_id = crate::value::CassUuid::from_bytes(&id);
                    CASS_OK
                }
                Some(_) => CASS_ERROR_LIB_BAD_PARAMS,
                None => CASS_ERROR_LIB_NO_TRACING_ID,
            },
            Ok(_) => CASS_ERROR_LIB_INVALID_FUTURE_TYPE,
            Err(e) => e.code,
        }
    })
}
