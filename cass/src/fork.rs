//! The crate's process-wide locks across a `fork()` of a threaded process.
//!
//! A fork copies only the forking thread: a lock another thread holds at
//! that moment stays held in the child for ever.  The host's fork handler
//! calls these three in the forking thread, after its own locks (it calls
//! into the crate under them, so the crate's come last): the runtime's
//! slot, the statements shared between sessions, the registry of handles
//! and the schema-change bookkeeping (which the parent's metadata workers
//! take on threads the child lacks) are held through the fork and given
//! back on both sides.  The resolver (`routing::resolve`), whose own locks
//! the C library frees in no child, is held through the fork too, but by
//! handlers of its own that the host calls first, before any lock of its:
//! a fork waits there for a look-up under way (which may wait on a name
//! server for as long as it likes) while holding nothing that another
//! thread's call needs.  In the child
//! the shared statements start empty: a parent's thread may have been
//! inside one of them, and the child's sessions prepare for themselves;
//! and the prepares' tags are drawn again, so that no two processes of a
//! family send one tagged text (`prepare::tag`).
//!
//! The child also closes its copies of the sockets the parent's sessions
//! had open to nodes (the crate notes them, `scylla::fork_sockets`): it
//! cannot use them, and while a copy is open the connection stays
//! established on the node, after the parent closed it, until the child
//! ends.  Only the child's copy goes (a shutdown would end the parent's
//! connection too): another descriptor takes its number, so that nothing
//! of the child is given that number by a later open while the leaked
//! sessions of the parent still name it.

use std::any::Any;
use std::cell::RefCell;

thread_local! {
    static HELD: RefCell<Vec<Box<dyn Any>>> = const { RefCell::new(Vec::new()) };
    static LOOKUPS: RefCell<Option<std::sync::RwLockWriteGuard<'static, ()>>> = const { RefCell::new(None) };
}

/// Waits for the look-ups of host names under way and keeps new ones from
/// beginning until the fork is through.  Before any other lock of the host's
/// or the crate's: nothing is held while a look-up is waited for.
#[no_mangle]
pub extern "C" fn cass_fork_prepare_lookups() {
    let held = crate::routing::lock_resolver_for_fork();
    LOOKUPS.with(|l| *l.borrow_mut() = Some(held));
}

/// Lets look-ups begin again, in the parent or the child.
#[no_mangle]
pub extern "C" fn cass_fork_release_lookups() {
    LOOKUPS.with(|l| drop(l.borrow_mut().take()));
}

/// Takes the crate's process-wide locks, in the order the crate nests them.
#[no_mangle]
pub extern "C" fn cass_fork_prepare() {
    let held: Vec<Box<dyn Any>> = vec![
        Box::new(crate::runtime::lock_for_fork()),
        Box::new(crate::prepare::lock_for_fork()),
        Box::new(crate::ffi::lock_for_fork()),
        Box::new(scylla::cluster::metadata::lock_schema_changes_for_fork()),
        Box::new(scylla::fork_sockets::lock_open_sockets_for_fork()),
    ];
    HELD.with(|h| *h.borrow_mut() = held);
}

fn release(in_child: bool) {
    let mut held = HELD.with(|h| std::mem::take(&mut *h.borrow_mut()));
    if in_child {
        if let Some(shared) = held.get_mut(1) {
            crate::prepare::forget_in_child(shared.as_mut());
        }
        if let Some(sockets) = held.get_mut(4).and_then(|g| g.downcast_mut::<OpenSocketsGuard>()) {
            if let Some(sockets) = sockets.as_mut() {
                close_copies(sockets);
            }
        }
    }
    while let Some(guard) = held.pop() {
        drop(guard);
    }
}

type OpenSocketsGuard = std::sync::MutexGuard<'static, Option<scylla::fork_sockets::OpenSockets>>;

/// The inode of a descriptor's socket, from its link in /proc/self/fd
/// ("socket:[123]"); None for anything else.
pub(crate) fn socket_inode(link: &std::path::Path) -> Option<u64> {
    let text = link.to_str()?;
    text.strip_prefix("socket:[")?.strip_suffix(']')?.parse().ok()
}

/// In the child: the noted sockets' descriptors closed, and forgotten.
fn close_copies(sockets: &mut scylla::fork_sockets::OpenSockets) {
    // A process without connections forks without a look at its descriptors.
    if sockets.is_empty() {
        return;
    }
    close_sockets(|inode| sockets.holds(inode));
    sockets.clear();
}

/// Every descriptor of a socket whose inode `chosen` holds is replaced by
/// one of /dev/null (close-on-exec, as the crate's sockets are); without
/// /dev/null, closed.
pub(crate) fn close_sockets(chosen: impl Fn(u64) -> bool) {
    let Ok(entries) = std::fs::read_dir("/proc/self/fd") else { return };
    let mut copies = Vec::new();
    for entry in entries.flatten() {
        let Some(fd) = entry.file_name().to_str().and_then(|n| n.parse::<i32>().ok()) else { continue };
        if let Some(inode) = std::fs::read_link(entry.path()).ok().as_deref().and_then(socket_inode) {
            if chosen(inode) {
                copies.push(fd);
            }
        }
    }
    if copies.is_empty() {
        return;
    }
    // SAFETY: plain descriptor calls on numbers this process holds.
    unsafe {
        let null = libc::open(c"/dev/null".as_ptr(), libc::O_RDWR | libc::O_CLOEXEC);
        for fd in copies {
            if null < 0 || libc::dup3(null, fd, libc::O_CLOEXEC) < 0 {
                libc::close(fd);
            }
        }
        if null >= 0 {
            libc::close(null);
        }
    }
}

/// Gives the locks back in the parent.
#[no_mangle]
pub extern "C" fn cass_fork_parent() {
    release(false);
}

/// Gives the locks back in the child, with the shared statements forgotten
/// and the prepares' tags drawn again.
#[no_mangle]
pub extern "C" fn cass_fork_child() {
    crate::prepare::redraw_in_child();
    release(true);
}
