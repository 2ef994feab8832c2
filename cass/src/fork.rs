//! The crate's process-wide locks across a `fork()` of a threaded process.
//!
//! A fork copies only the forking thread: a lock another thread holds at
//! that moment stays held in the child for ever.  The host's fork handler
//! calls these three in the forking thread, after its own locks (it calls
//! into the crate under them, so the crate's come last): the runtime's
//! slot, the statements shared between sessions, the registry of handles
//! and the schema-change bookkeeping (which the parent's metadata workers
//! take on threads the child lacks) are held through the fork and given
//! back on both sides.  In the child
//! the shared statements start empty: a parent's thread may have been
//! inside one of them, and the child's sessions prepare for themselves.

use std::any::Any;
use std::cell::RefCell;

thread_local! {
    static HELD: RefCell<Vec<Box<dyn Any>>> = const { RefCell::new(Vec::new()) };
}

/// Takes the crate's process-wide locks, in the order the crate nests them.
#[no_mangle]
pub extern "C" fn cass_fork_prepare() {
    let held: Vec<Box<dyn Any>> = vec![
        Box::new(crate::runtime::lock_for_fork()),
        Box::new(crate::prepare::lock_for_fork()),
        Box::new(crate::ffi::lock_for_fork()),
        Box::new(scylla::cluster::metadata::lock_schema_changes_for_fork()),
    ];
    HELD.with(|h| *h.borrow_mut() = held);
}

fn release(in_child: bool) {
    let mut held = HELD.with(|h| std::mem::take(&mut *h.borrow_mut()));
    if in_child {
        if let Some(shared) = held.get_mut(1) {
            crate::prepare::forget_in_child(shared.as_mut());
        }
    }
    while let Some(guard) = held.pop() {
        drop(guard);
    }
}

/// Gives the locks back in the parent.
#[no_mangle]
pub extern "C" fn cass_fork_parent() {
    release(false);
}

/// Gives the locks back in the child, with the shared statements forgotten.
#[no_mangle]
pub extern "C" fn cass_fork_child() {
    release(true);
}
