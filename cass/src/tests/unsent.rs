//! "Never sent" comes from the attempts of a request, not from its last
//! error: a request that one node received and whose next node's pool was
//! broken ends with the pool's error, yet must not be sent again.

use std::net::SocketAddr;

use scylla::errors::{ConnectionError, ConnectionPoolError, DbError, ExecutionError, RequestAttemptError};
use scylla::observability::history::{HistoryListener, RequestId};
use scylla::policies::retry::RetryDecision;

use crate::error::Attempts;

fn broken_pool() -> ExecutionError {
    ExecutionError::ConnectionPoolError(ConnectionPoolError::Broken { last_connection_error: ConnectionError::ConnectTimeout })
}

fn overloaded() -> RequestAttemptError {
    RequestAttemptError::DbError(DbError::Overloaded, "overloaded".to_string())
}

/// The events the crate logs for an attempt that reached `node` and failed,
/// the retry policy moving the request on to the next node.
fn attempt_failed_on(attempts: &Attempts, node: &str) {
    let addr: SocketAddr = node.parse().unwrap();
    let id = attempts.log_attempt_start(RequestId(0), None, addr);
    attempts.log_attempt_error(id, &overloaded(), &RetryDecision::RetryNextTarget(None));
}

#[test]
fn unsent_only_when_no_attempt_went_out() {
    // (attempts that reached a node before the request ended, its last error, unsent)
    let cases: Vec<(usize, ExecutionError, bool)> = vec![
        (0, broken_pool(), true),
        (0, ExecutionError::EmptyPlan, true),
        // Node 1 received it; node 2's pool was broken.
        (1, broken_pool(), false),
        (2, ExecutionError::EmptyPlan, false),
        (1, ExecutionError::LastAttemptError(overloaded()), false),
    ];
    for (i, (sent, error, unsent)) in cases.into_iter().enumerate() {
        let attempts = Attempts::default();
        for n in 0..sent {
            attempt_failed_on(&attempts, &format!("127.0.0.{}:9042", n + 1));
        }
        let f = attempts.failure(&error);
        assert_eq!(f.unsent, unsent, "case {i}: {}", f.message);
    }
}
