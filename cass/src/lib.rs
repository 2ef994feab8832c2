//! The `cass_*` C client interface, built over the `scylla` crate.
//!
//! Every object handed to C is a `#[repr(C)]` struct whose first field is a
//! tag, so that any release function can tell what it was given and free it
//! the right way.  Every exported function runs under `ffi::guard`, which
//! turns a panic into an error code instead of unwinding into C.

#[macro_use]
mod families;
pub mod error;
pub mod ffi;
pub mod runtime;
pub mod log;
pub mod types;
pub mod cluster;
pub mod future;
pub mod session;
pub mod value;
pub mod serialize;
pub mod collection;
pub mod statement;
pub mod result;
pub mod iterator;
pub mod schema;
pub mod ssl;
pub mod routing;
pub mod cloud;
