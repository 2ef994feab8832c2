//! The process-wide tokio runtime that runs every request.
//!
//! It is made on first use and kept until the host says it is done with
//! the crate (`cass_runtime_release`, when the driver stops): its threads
//! then end, so that a process whose own threads have all ended, ends, and
//! the next use makes a runtime again.  It is never dropped while a host
//! unloads us, nor from inside one of its own threads (either crashes).  A
//! runtime does not survive fork(): a child process gets a new one, and
//! sessions made in the parent refuse to work there.

use std::sync::{Arc, Mutex};

use tokio::runtime::{Builder, Runtime};

struct Shared {
    pid: u32,
    rt: Arc<Runtime>,
}

static RUNTIME: Mutex<Option<Shared>> = Mutex::new(None);

/// The runtime's slot, held through a fork (`fork.rs`).
pub(crate) fn lock_for_fork() -> std::sync::MutexGuard<'static, impl Sized> {
    RUNTIME.lock().unwrap_or_else(|p| p.into_inner())
}

pub fn current_pid() -> u32 {
    std::process::id()
}

/// The runtime of this process, made with `threads` workers when it does not
/// exist yet.
pub fn get(threads: usize) -> Result<Arc<Runtime>, String> {
    let mut g = RUNTIME.lock().unwrap_or_else(|p| p.into_inner());
    let pid = current_pid();
    if let Some(s) = g.as_ref() {
        if s.pid == pid {
            return Ok(s.rt.clone());
        }
        // Inherited from the parent: its threads do not exist here, and
        // dropping it would touch them.  Leak it.
        if let Some(old) = g.take() {
            std::mem::forget(old);
        }
    }
    let rt = Builder::new_multi_thread()
        .worker_threads(threads.clamp(1, 64))
        .thread_name("cass-io")
        .enable_all()
        .build()
        .map_err(|e| format!("Unable to start the I/O threads: {e}"))?;
    let rt = Arc::new(rt);
    *g = Some(Shared { pid, rt: rt.clone() });
    Ok(rt)
}

/// True on one of the runtime's own threads (where blocking is not allowed).
pub fn on_runtime_thread() -> bool {
    tokio::runtime::Handle::try_current().is_ok()
}


/// Ends the runtime's threads when nothing of the host's holds the runtime
/// any more (every session freed); a session still alive keeps it, and the
/// next use makes a new one.  The threads are told to end and not waited
/// for: they end as soon as their tasks let go.  Not from one of the
/// runtime's own threads.
#[no_mangle]
pub extern "C" fn cass_runtime_release() {
    crate::ffi::guard((), || {
        if on_runtime_thread() {
            return;
        }
        let taken = {
            let mut g = RUNTIME.lock().unwrap_or_else(|p| p.into_inner());
            match g.as_ref() {
                Some(s) if s.pid == current_pid() && Arc::strong_count(&s.rt) == 1 => g.take(),
                _ => None,
            }
        };
        if let Some(Shared { rt, .. }) = taken {
            if let Ok(rt) = Arc::try_unwrap(rt) {
                rt.shutdown_background();
            }
        }
    })
}
