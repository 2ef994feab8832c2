//! The `cass_*` C client interface, built over the `scylla` crate.
//!
//! Every object handed to C is a `#[repr(C)]` struct whose first field is a
//! tag, so that any release function can tell what it was given and free it
//! the right way.  Every exported function runs under `ffi::guard`, which
//! turns a panic into an error code instead of unwinding into C.
//!
//! # Safety
//!
//! The exported `unsafe extern "C"` functions share one contract, the one
//! `include/cass.h` states: every handle argument is null or a handle this
//! library handed out and that is still held; every text or byte argument
//! is null or readable for the length given (NUL-terminated without one);
//! every out parameter is null or writable.  Within that, null handles,
//! handles of another kind, a second release and malformed server bytes are
//! answered with an error code, never undefined behaviour.  The contract is
//! written once here instead of on each function (hence the allowance
//! below); the crate's own unsafe helpers state theirs where they are.
#![allow(clippy::missing_safety_doc)]

#[macro_use]
mod families;
pub mod error;
pub mod ffi;
pub mod runtime;
pub mod fork;
pub mod log;
pub mod types;
pub mod cluster;
pub mod future;
pub mod session;
pub mod prepare;
pub mod value;
pub mod serialize;
pub mod collection;
pub mod statement;
pub mod result;
pub mod iterator;
pub mod schema;
pub mod ssl;
pub mod routing;
pub mod reach;
pub mod cloud;
#[cfg(any(test, feature = "fuzzing"))]
#[doc(hidden)]
pub mod fuzzing;

#[cfg(test)]
mod tests;
