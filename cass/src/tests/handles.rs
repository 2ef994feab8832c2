//! Handles: released once through any release function, a second release
//! or the release of a borrowed pointer refused; waiting refused on the
//! library's threads; the data types a session's snapshots share; host
//! names resolved without blocking the I/O threads; a request marked for
//! sending again (idempotent) only when its setter says so.

use std::ffi::c_void;
use std::sync::Arc;
use std::time::{Duration, Instant};

use super::*;
use crate::error::*;
use crate::future::*;
use crate::result::*;
use crate::statement::*;

#[test]
fn a_second_release_and_a_borrowed_pointer_are_refused() {
    unsafe {
        let st = cass_statement_new(c"SELECT 1".as_ptr(), 0);
        cass_statement_free(st);
        // Its memory may be anyone's now: the release is refused unread.
        cass_statement_free(st);

        let r = CassResult::assemble(None, vec!["a".into()], vec![ty(CASS_VALUE_TYPE_INT)], 1, None, None).ok().unwrap();
        let f = CassFuture::ready(Ok(Outcome::Result(r.clone())));
        // Each result handed out is a reference of its own.
        let (a, b) = (cass_future_get_result(f), cass_future_get_result(f));
        assert_eq!(a, b);
        assert_eq!(Arc::strong_count(&r), 4);
        // A data type borrowed from the result is not the caller's to free.
        let dt = cass_result_column_data_type(a, 0);
        crate::types::cass_data_type_free(dt as *mut _);
        assert_eq!(crate::types::cass_data_type_type(cass_result_column_data_type(a, 0)), CASS_VALUE_TYPE_INT);
        // Any release function frees any handle.
        cass_statement_free(a as *mut CassStatement);
        cass_future_free(f);
        assert_eq!(cass_result_row_count(b), 1);
        cass_result_free(b);
        cass_result_free(b);
        assert_eq!(Arc::strong_count(&r), 1);
        crate::ffi::release_any(std::ptr::null_mut::<c_void>());
    }
}

#[test]
fn waiting_on_the_librarys_threads_is_refused_timed_or_not() {
    let _shared = super::PROCESS_RUNTIME.lock().unwrap_or_else(|p| p.into_inner());
    let rt = crate::runtime::get(1).unwrap();
    let finished = CassFuture::ready(Ok(Outcome::Empty));
    let unfinished = crate::ffi::give_arc(CassFuture::new()) as *mut CassFuture as usize;
    let (timed, took, code) = rt.block_on(async move {
        tokio::spawn(async move {
            let f = unfinished as *mut CassFuture;
            let t0 = Instant::now();
            let timed = unsafe { cass_future_wait_timed(f, 60_000_000) };
            let took = t0.elapsed();
            (timed, took, unsafe { cass_future_error_code(f) })
        })
        .await
        .unwrap()
    });
    assert_eq!(timed, crate::ffi::CASS_FALSE);
    assert!(took < Duration::from_secs(30), "the timed wait blocked the thread for {took:?}");
    assert_eq!(code, CASS_ERROR_LIB_INVALID_STATE);
    unsafe {
        // Off the runtime a finished future is waited for as usual.
        assert_eq!(cass_future_wait_timed(finished, 0), crate::ffi::CASS_TRUE);
        cass_future_free(finished);
        cass_future_free(unfinished as *mut CassFuture);
    }
}

#[test]
fn equal_data_types_are_shared() {
    let mut cache = TypeCache::default();
    let a = cache.share(map(ty(CASS_VALUE_TYPE_TEXT), list(ty(CASS_VALUE_TYPE_INT))));
    let b = cache.share(map(ty(CASS_VALUE_TYPE_TEXT), list(ty(CASS_VALUE_TYPE_INT))));
    let c = cache.share(map(ty(CASS_VALUE_TYPE_TEXT), list(ty(CASS_VALUE_TYPE_BIGINT))));
    let d = cache.share(udt(&[("zip", ty(CASS_VALUE_TYPE_INT))]));
    let e = cache.share(udt(&[("code", ty(CASS_VALUE_TYPE_INT))]));
    assert!(Arc::ptr_eq(&a, &b));
    assert!(!Arc::ptr_eq(&a, &c));
    assert!(!Arc::ptr_eq(&d, &e), "user types differ by their field names");
}

#[test]
fn host_names_resolve_on_the_blocking_pool() {
    let _shared = super::PROCESS_RUNTIME.lock().unwrap_or_else(|p| p.into_inner());
    let rt = crate::runtime::get(1).unwrap();
    let got = rt.block_on(async {
        (
            crate::routing::resolve("127.0.0.2").await,
            crate::routing::resolve("[::1]").await,
            crate::routing::resolve("localhost").await,
        )
    });
    assert_eq!(got.0, vec!["127.0.0.2".parse::<std::net::IpAddr>().unwrap()]);
    assert_eq!(got.1, vec!["::1".parse::<std::net::IpAddr>().unwrap()]);
    assert!(got.2.contains(&"127.0.0.1".parse().unwrap()), "{:?}", got.2);
}

#[test]
fn a_request_may_be_sent_again_only_when_marked_so() {
    unsafe {
        let st = cass_statement_new(c"UPDATE t SET n = n + 1 WHERE k = 1".as_ptr(), 0);
        let b = cass_batch_new(2);
        // Unmarked, the crate's retries never send it after it may have
        // reached a node; marked, they may; unmarked again, they may not.
        for (mark, expected) in [(None, false), (Some(1), true), (Some(0), false)] {
            if let Some(m) = mark {
                assert_eq!(cass_statement_set_is_idempotent(st, m), CASS_OK);
                assert_eq!(cass_batch_set_is_idempotent(b, m), CASS_OK);
            }
            assert_eq!((*st).request.simple_statement("UPDATE t SET n = n + 1 WHERE k = 1").get_is_idempotent(), expected);
            assert_eq!((*b).build().0.get_is_idempotent(), expected);
        }
        cass_statement_free(st);
        cass_batch_free(b);
    }
}

#[test]
fn a_future_lets_go_of_its_request_once_set_or_given_up_on() {
    struct Flag(Arc<std::sync::atomic::AtomicBool>);
    impl Drop for Flag {
        fn drop(&mut self) {
            self.0.store(true, std::sync::atomic::Ordering::SeqCst);
        }
    }
    unsafe extern "C" fn nothing(_: *mut CassFuture, _: *mut c_void) {}
    let held = |f: &Arc<CassFuture>| {
        let gone = Arc::new(std::sync::atomic::AtomicBool::new(false));
        f.hold_while_awaited(Box::new(Flag(gone.clone())));
        move || gone.load(std::sync::atomic::Ordering::SeqCst)
    };
    unsafe {
        // Freed unfinished without a callback: nobody takes its outcome.
        let abandoned = CassFuture::new();
        let released = held(&abandoned);
        cass_future_free(crate::ffi::give_arc(abandoned.clone()) as *mut CassFuture);
        assert!(released());
        abandoned.set(Ok(Outcome::Empty));

        // Freed with a callback due: held until the outcome is set.
        let called = CassFuture::new();
        let released = held(&called);
        let p = crate::ffi::give_arc(called.clone()) as *mut CassFuture;
        assert_eq!(cass_future_set_callback(p, Some(nothing), std::ptr::null_mut()), CASS_OK);
        cass_future_free(p);
        assert!(!released());
        called.set(Ok(Outcome::Empty)).unwrap().run();
        assert!(released());

        // Held by C: until it is set.
        let kept = CassFuture::new();
        let released = held(&kept);
        let p = crate::ffi::give_arc(kept.clone()) as *mut CassFuture;
        assert!(!released());
        kept.set(Ok(Outcome::Empty));
        assert!(released());
        cass_future_free(p);
    }
}

/// A schema change whose agreement was not seen (the wait ran out, the
/// check failed, the metadata could not be read after it) was made: it says
/// so under a code of its own, never as a plain failure or time-out.
#[test]
fn a_schema_change_without_agreement_says_it_was_made() {
    use scylla::errors::{ExecutionError, MetadataError, PeersMetadataError, SchemaAgreementError};
    let cases = [
        (ExecutionError::SchemaAgreementError(SchemaAgreementError::Timeout(Duration::from_secs(60))), "after 60000ms"),
        (
            ExecutionError::SchemaAgreementError(SchemaAgreementError::RequiredHostAbsent(uuid::Uuid::nil())),
            "could not be checked",
        ),
        (ExecutionError::MetadataError(MetadataError::Peers(PeersMetadataError::EmptyPeers)), "could not be checked"),
    ];
    for (error, words) in cases {
        let f = execution_failure(&error);
        assert_eq!(f.code, CASS_ERROR_LIB_SCHEMA_NOT_AGREED, "{error}");
        assert!(f.message.starts_with("The change was made") && f.message.contains(words), "{}", f.message);
    }
}
