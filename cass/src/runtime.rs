//! The process-wide tokio runtime that runs every request.
//!
//! It is made on first use and kept for the life of the process (dropping a
//! runtime while a host unloads us, or from inside one of its own threads,
//! crashes).  A runtime does not survive fork(): a child process gets a new
//! one, and sessions made in the parent refuse to work there.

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

