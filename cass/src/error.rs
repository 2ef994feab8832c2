//! Error codes as the interface numbers them, `(source << 24) | code`, their
//! descriptions, and the mapping of the crate's errors onto them.

use std::error::Error as StdError;
use std::ffi::c_char;
use std::net::SocketAddr;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;

use scylla::errors::{
    ConnectionError, ConnectionPoolError, ConnectionSetupRequestErrorKind, DbError, ExecutionError,
    NewSessionError, PrepareError, RequestAttemptError, RequestError, SchemaAgreementError,
};
use scylla::observability::history::{AttemptId, HistoryListener, RequestId, SpeculativeId};
use scylla::policies::retry::RetryDecision;

pub type CassError = u32;

const fn lib(code: u32) -> CassError {
    (1 << 24) | code
}
const fn server(code: u32) -> CassError {
    (2 << 24) | code
}

pub const CASS_OK: CassError = 0;
pub const CASS_ERROR_LIB_BAD_PARAMS: CassError = lib(1);
pub const CASS_ERROR_LIB_NO_STREAMS: CassError = lib(2);
pub const CASS_ERROR_LIB_UNABLE_TO_INIT: CassError = lib(3);
pub const CASS_ERROR_LIB_MESSAGE_ENCODE: CassError = lib(4);
pub const CASS_ERROR_LIB_HOST_RESOLUTION: CassError = lib(5);
pub const CASS_ERROR_LIB_UNEXPECTED_RESPONSE: CassError = lib(6);
pub const CASS_ERROR_LIB_REQUEST_QUEUE_FULL: CassError = lib(7);
pub const CASS_ERROR_LIB_NO_AVAILABLE_IO_THREAD: CassError = lib(8);
pub const CASS_ERROR_LIB_WRITE_ERROR: CassError = lib(9);
pub const CASS_ERROR_LIB_NO_HOSTS_AVAILABLE: CassError = lib(10);
pub const CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS: CassError = lib(11);
pub const CASS_ERROR_LIB_INVALID_ITEM_COUNT: CassError = lib(12);
pub const CASS_ERROR_LIB_INVALID_VALUE_TYPE: CassError = lib(13);
pub const CASS_ERROR_LIB_REQUEST_TIMED_OUT: CassError = lib(14);
pub const CASS_ERROR_LIB_UNABLE_TO_SET_KEYSPACE: CassError = lib(15);
pub const CASS_ERROR_LIB_CALLBACK_ALREADY_SET: CassError = lib(16);
pub const CASS_ERROR_LIB_INVALID_STATEMENT_TYPE: CassError = lib(17);
pub const CASS_ERROR_LIB_NAME_DOES_NOT_EXIST: CassError = lib(18);
pub const CASS_ERROR_LIB_UNABLE_TO_DETERMINE_PROTOCOL: CassError = lib(19);
pub const CASS_ERROR_LIB_NULL_VALUE: CassError = lib(20);
pub const CASS_ERROR_LIB_NOT_IMPLEMENTED: CassError = lib(21);
pub const CASS_ERROR_LIB_UNABLE_TO_CONNECT: CassError = lib(22);
pub const CASS_ERROR_LIB_UNABLE_TO_CLOSE: CassError = lib(23);
pub const CASS_ERROR_LIB_NO_PAGING_STATE: CassError = lib(24);
pub const CASS_ERROR_LIB_PARAMETER_UNSET: CassError = lib(25);
pub const CASS_ERROR_LIB_INVALID_ERROR_RESULT_TYPE: CassError = lib(26);
pub const CASS_ERROR_LIB_INVALID_FUTURE_TYPE: CassError = lib(27);
pub const CASS_ERROR_LIB_INTERNAL_ERROR: CassError = lib(28);
pub const CASS_ERROR_LIB_INVALID_CUSTOM_TYPE: CassError = lib(29);
pub const CASS_ERROR_LIB_INVALID_DATA: CassError = lib(30);
pub const CASS_ERROR_LIB_NOT_ENOUGH_DATA: CassError = lib(31);
pub const CASS_ERROR_LIB_INVALID_STATE: CassError = lib(32);
pub const CASS_ERROR_LIB_NO_CUSTOM_PAYLOAD: CassError = lib(33);
pub const CASS_ERROR_LIB_EXECUTION_PROFILE_INVALID: CassError = lib(34);
pub const CASS_ERROR_LIB_NO_TRACING_ID: CassError = lib(35);
/// A prepared statement's table changed under it: the node gives its markers
/// other types than its values were bound for (see `RepreparedMarkersChanged`
/// in the vendored crate); nothing was sent with them.
pub const CASS_ERROR_LIB_TABLE_CHANGED: CassError = lib(36);
/// A schema change was made (the node answered it), but the nodes were not
/// seen to agree on the schema afterwards: not within the session's wait for
/// agreement, or the check itself failed.  The change is not undone.
pub const CASS_ERROR_LIB_SCHEMA_NOT_AGREED: CassError = lib(37);
/// The session was made in another process, before a fork: it refuses
/// every request in this one.
pub const CASS_ERROR_LIB_OTHER_PROCESS: CassError = lib(38);
/// Its message.
pub const OTHER_PROCESS_MESSAGE: &str =
    "The session was made in another process (before a fork); make a new session in this process";
pub const CASS_ERROR_SERVER_SERVER_ERROR: CassError = server(0x0000);
pub const CASS_ERROR_SERVER_PROTOCOL_ERROR: CassError = server(0x000A);
pub const CASS_ERROR_SERVER_BAD_CREDENTIALS: CassError = server(0x0100);
pub const CASS_ERROR_SERVER_UNAVAILABLE: CassError = server(0x1000);
pub const CASS_ERROR_SERVER_OVERLOADED: CassError = server(0x1001);
pub const CASS_ERROR_SERVER_IS_BOOTSTRAPPING: CassError = server(0x1002);
pub const CASS_ERROR_SERVER_TRUNCATE_ERROR: CassError = server(0x1003);
pub const CASS_ERROR_SERVER_WRITE_TIMEOUT: CassError = server(0x1100);
pub const CASS_ERROR_SERVER_READ_TIMEOUT: CassError = server(0x1200);
pub const CASS_ERROR_SERVER_READ_FAILURE: CassError = server(0x1300);
pub const CASS_ERROR_SERVER_FUNCTION_FAILURE: CassError = server(0x1400);
pub const CASS_ERROR_SERVER_WRITE_FAILURE: CassError = server(0x1500);
pub const CASS_ERROR_SERVER_SYNTAX_ERROR: CassError = server(0x2000);
pub const CASS_ERROR_SERVER_UNAUTHORIZED: CassError = server(0x2100);
pub const CASS_ERROR_SERVER_INVALID_QUERY: CassError = server(0x2200);
pub const CASS_ERROR_SERVER_CONFIG_ERROR: CassError = server(0x2300);
pub const CASS_ERROR_SERVER_ALREADY_EXISTS: CassError = server(0x2400);
pub const CASS_ERROR_SERVER_UNPREPARED: CassError = server(0x2500);

/// An error with its code and text, as a future reports it.
#[derive(Debug, Clone)]
pub struct Failure {
    pub code: CassError,
    pub message: String,
    /// The request never left: no node had a connection to take it and no
    /// attempt of it went out (so it may be sent again without being
    /// applied twice).
    pub unsent: bool,
}

impl Failure {
    pub fn new(code: CassError, message: impl Into<String>) -> Self {
        Failure { code, message: message.into(), unsent: false }
    }

    fn unsent(mut self) -> Self {
        self.unsent = true;
        self
    }
}

impl std::fmt::Display for Failure {
    fn fmt(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
        f.write_str(&self.message)
    }
}

impl StdError for Failure {}

fn db_code(e: &DbError) -> CassError {
    let code = match e {
        DbError::ServerError => 0x0000,
        DbError::ProtocolError => 0x000A,
        DbError::AuthenticationError => 0x0100,
        DbError::Unavailable { .. } => 0x1000,
        DbError::Overloaded => 0x1001,
        DbError::IsBootstrapping => 0x1002,
        DbError::TruncateError => 0x1003,
        DbError::WriteTimeout { .. } => 0x1100,
        DbError::ReadTimeout { .. } => 0x1200,
        DbError::ReadFailure { .. } => 0x1300,
        DbError::FunctionFailure { .. } => 0x1400,
        DbError::WriteFailure { .. } => 0x1500,
        DbError::SyntaxError => 0x2000,
        DbError::Unauthorized => 0x2100,
        DbError::Invalid => 0x2200,
        DbError::ConfigError => 0x2300,
        DbError::AlreadyExists { .. } => 0x2400,
        DbError::Unprepared { .. } => 0x2500,
        DbError::Other(c) => (*c as u32) & 0xFFFF,
        _ => 0x0000,
    };
    server(code)
}

/// A value of ours refused while the crate serialised a request.
fn serialization_failure(e: &scylla::serialize::SerializationError) -> Failure {
    match e.downcast_ref::<Failure>() {
        Some(f) => f.clone(),
        None => Failure::new(CASS_ERROR_LIB_INVALID_VALUE_TYPE, e.to_string()),
    }
}

fn attempt_failure(e: &RequestAttemptError) -> Failure {
    match e {
        RequestAttemptError::DbError(db, msg) => Failure::new(db_code(db), msg.clone()),
        RequestAttemptError::SerializationError(s) => serialization_failure(s),
        RequestAttemptError::UnableToAllocStreamId => Failure::new(CASS_ERROR_LIB_NO_STREAMS, e.to_string()),
        RequestAttemptError::BrokenConnectionError(_) => Failure::new(CASS_ERROR_LIB_WRITE_ERROR, e.to_string()),
        RequestAttemptError::CqlRequestSerialization(_) => Failure::new(CASS_ERROR_LIB_MESSAGE_ENCODE, e.to_string()),
        RequestAttemptError::RepreparedMarkersChanged { .. } => Failure::new(CASS_ERROR_LIB_TABLE_CHANGED, e.to_string()),
        _ => Failure::new(CASS_ERROR_LIB_UNEXPECTED_RESPONSE, e.to_string()),
    }
}

/// The text of a connection error for the user: the library's own, but where
/// it speaks of its programming interface instead of the cause.
fn connection_text(e: &ConnectionError) -> String {
    if let ConnectionError::ConnectionSetupRequestError(se) = e {
        if matches!(se.get_error(), ConnectionSetupRequestErrorKind::MissingAuthentication) {
            return "Authentication is required: the node asks for a user name and a password".to_string();
        }
    }
    e.to_string()
}

fn connection_failure(e: &ConnectionError) -> Failure {
    match e {
        ConnectionError::ConnectionSetupRequestError(se) => match se.get_error() {
            ConnectionSetupRequestErrorKind::DbError(db, msg) => Failure::new(db_code(db), msg.clone()),
            ConnectionSetupRequestErrorKind::StartAuthSessionError(_)
            | ConnectionSetupRequestErrorKind::AuthChallengeEvaluationError(_)
            | ConnectionSetupRequestErrorKind::AuthFinishError(_)
            | ConnectionSetupRequestErrorKind::MissingAuthentication => {
                Failure::new(CASS_ERROR_SERVER_BAD_CREDENTIALS, connection_text(e))
            }
            _ => Failure::new(CASS_ERROR_LIB_UNABLE_TO_CONNECT, e.to_string()),
        },
        ConnectionError::ConnectTimeout => Failure::new(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, e.to_string()),
        _ => Failure::new(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, e.to_string()),
    }
}

fn pool_failure(e: &ConnectionPoolError) -> Failure {
    match e {
        ConnectionPoolError::Broken { last_connection_error, .. } => {
            let f = connection_failure(last_connection_error);
            if f.code == CASS_ERROR_LIB_NO_HOSTS_AVAILABLE || f.code == CASS_ERROR_LIB_UNABLE_TO_CONNECT {
                Failure::new(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, e.to_string())
            } else {
                f
            }
        }
        _ => Failure::new(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, e.to_string()),
    }
}

pub fn prepare_failure(e: &PrepareError) -> Failure {
    match e {
        PrepareError::AllAttemptsFailed { first_attempt } => attempt_failure(first_attempt),
        PrepareError::ConnectionPoolError(p) => pool_failure(p).unsent(),
        _ => Failure::new(CASS_ERROR_LIB_UNEXPECTED_RESPONSE, e.to_string()),
    }
}

pub fn execution_failure(e: &ExecutionError) -> Failure {
    match e {
        ExecutionError::LastAttemptError(a) => attempt_failure(a),
        ExecutionError::BadQuery(scylla::errors::BadQuery::SerializationError(s)) => serialization_failure(s),
        ExecutionError::BadQuery(_) => Failure::new(CASS_ERROR_LIB_MESSAGE_ENCODE, e.to_string()),
        ExecutionError::PrepareError(p) => prepare_failure(p),
        ExecutionError::ConnectionPoolError(p) => pool_failure(p).unsent(),
        // The crate's words blame a policy of the application's; here the
        // plan is empty when no node that the host filters allow (in the
        // local data centre, when the balancing keeps to one) has answered.
        ExecutionError::EmptyPlan => Failure::new(
            CASS_ERROR_LIB_NO_HOSTS_AVAILABLE,
            "No hosts available: no node that the host filters and the load balancing allow answers",
        )
        .unsent(),
        ExecutionError::RequestTimeout(_) => Failure::new(CASS_ERROR_LIB_REQUEST_TIMED_OUT, e.to_string()),
        ExecutionError::UseKeyspaceError(_) => Failure::new(CASS_ERROR_LIB_UNABLE_TO_SET_KEYSPACE, e.to_string()),
        // Both come after the node answered the schema change: it was made.
        ExecutionError::SchemaAgreementError(SchemaAgreementError::Timeout(wait)) => Failure::new(
            CASS_ERROR_LIB_SCHEMA_NOT_AGREED,
            format!("The change was made, but the nodes had not all agreed on the schema after {}ms", wait.as_millis()),
        ),
        ExecutionError::SchemaAgreementError(_) | ExecutionError::MetadataError(_) => Failure::new(
            CASS_ERROR_LIB_SCHEMA_NOT_AGREED,
            format!("The change was made, but whether the nodes agree on the schema could not be checked: {e}"),
        ),
        _ => Failure::new(CASS_ERROR_LIB_UNEXPECTED_RESPONSE, e.to_string()),
    }
}

/// The attempts of one request that went out on a connection, as the
/// crate's history reports them, and how the last of them failed.  The last
/// error of a request names only the last node of its plan (a broken pool
/// there, say), though an earlier node may have received the request.
#[derive(Debug, Default)]
pub struct Attempts {
    started: AtomicUsize,
    last_failure: Mutex<Option<Failure>>,
}

impl Attempts {
    pub fn sent(&self) -> bool {
        self.started.load(Ordering::Acquire) > 0
    }

    /// The failure of the request these attempts belong to: unsent only when
    /// none of them went out.  A request that went out and then found no
    /// node to take it again fails as its last attempt did: "no hosts" and
    /// "unable to connect" are the failures of a request never sent.
    pub fn failure(&self, e: &ExecutionError) -> Failure {
        let f = execution_failure(e);
        if !self.sent() {
            return f;
        }
        if f.code != CASS_ERROR_LIB_NO_HOSTS_AVAILABLE && f.code != CASS_ERROR_LIB_UNABLE_TO_CONNECT {
            return Failure { unsent: false, ..f };
        }
        let last = self.last_failure.lock().unwrap_or_else(|p| p.into_inner()).clone();
        last.unwrap_or_else(|| {
            Failure::new(CASS_ERROR_LIB_WRITE_ERROR, format!("The request was sent to a node without an answer, then: {}", f.message))
        })
    }
}

impl HistoryListener for Attempts {
    fn log_request_start(&self) -> RequestId {
        RequestId(0)
    }
    fn log_request_success(&self, _: RequestId) {}
    fn log_request_error(&self, _: RequestId, _: &RequestError) {}
    fn log_new_speculative_fiber(&self, _: RequestId) -> SpeculativeId {
        SpeculativeId(0)
    }
    fn log_attempt_start(&self, _: RequestId, _: Option<SpeculativeId>, _: SocketAddr) -> AttemptId {
        AttemptId(self.started.fetch_add(1, Ordering::AcqRel))
    }
    fn log_attempt_success(&self, _: AttemptId) {}
    fn log_attempt_error(&self, _: AttemptId, e: &RequestAttemptError, _: &RetryDecision) {
        *self.last_failure.lock().unwrap_or_else(|p| p.into_inner()) = Some(attempt_failure(e));
    }
}

pub fn schema_agreement_failure(e: &SchemaAgreementError) -> Failure {
    match e {
        SchemaAgreementError::ConnectionPoolError(p) => pool_failure(p).unsent(),
        SchemaAgreementError::PrepareError(p) => prepare_failure(p),
        SchemaAgreementError::RequestError(a) => attempt_failure(a),
        SchemaAgreementError::Timeout(_) => Failure::new(CASS_ERROR_LIB_REQUEST_TIMED_OUT, e.to_string()),
        _ => Failure::new(CASS_ERROR_LIB_UNEXPECTED_RESPONSE, e.to_string()),
    }
}

pub fn connect_failure(e: &NewSessionError) -> Failure {
    match e {
        NewSessionError::FailedToResolveAnyHostname(_) => Failure::new(CASS_ERROR_LIB_HOST_RESOLUTION, e.to_string()),
        NewSessionError::EmptyKnownNodesList => Failure::new(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, e.to_string()),
        NewSessionError::IllegalConfig(_) => Failure::new(CASS_ERROR_LIB_BAD_PARAMS, e.to_string()),
        NewSessionError::UseKeyspaceError(_) => Failure::new(CASS_ERROR_LIB_UNABLE_TO_SET_KEYSPACE, e.to_string()),
        NewSessionError::MetadataError(m) => {
            // The control connection failed: find the first connection error
            // in the chain, which says why (refused, bad credentials, ...);
            // that one is the message, without the layers that wrap it.
            let mut src: Option<&(dyn StdError + 'static)> = Some(m);
            while let Some(s) = src {
                if let Some(ce) = s.downcast_ref::<ConnectionError>() {
                    let f = connection_failure(ce);
                    let code = if f.code == CASS_ERROR_LIB_UNABLE_TO_CONNECT { CASS_ERROR_LIB_NO_HOSTS_AVAILABLE } else { f.code };
                    return Failure::new(code, format!("Unable to connect to any contact point: {}", connection_text(ce)));
                }
                if let Some(pe) = s.downcast_ref::<ConnectionPoolError>() {
                    let f = pool_failure(pe);
                    let cause = match pe {
                        ConnectionPoolError::Broken { last_connection_error, .. } => connection_text(last_connection_error),
                        _ => pe.to_string(),
                    };
                    return Failure::new(f.code, format!("Unable to connect to any contact point: {}", cause));
                }
                src = s.source();
            }
            Failure::new(CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, format!("Unable to connect to any contact point: {}", e))
        }
        _ => Failure::new(CASS_ERROR_LIB_UNABLE_TO_CONNECT, e.to_string()),
    }
}

fn desc(code: CassError) -> &'static str {
    match code {
        CASS_OK => "Success\0",
        CASS_ERROR_LIB_BAD_PARAMS => "Bad parameters\0",
        CASS_ERROR_LIB_NO_STREAMS => "No streams available\0",
        CASS_ERROR_LIB_UNABLE_TO_INIT => "Unable to initialize\0",
        CASS_ERROR_LIB_MESSAGE_ENCODE => "Unable to encode message\0",
        CASS_ERROR_LIB_HOST_RESOLUTION => "Unable to resolve host\0",
        CASS_ERROR_LIB_UNEXPECTED_RESPONSE => "Unexpected response from server\0",
        CASS_ERROR_LIB_REQUEST_QUEUE_FULL => "The request queue is full\0",
        CASS_ERROR_LIB_NO_AVAILABLE_IO_THREAD => "No available IO thread\0",
        CASS_ERROR_LIB_WRITE_ERROR => "Write error\0",
        CASS_ERROR_LIB_NO_HOSTS_AVAILABLE => "No hosts available\0",
        CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS => "Index out of bounds\0",
        CASS_ERROR_LIB_INVALID_ITEM_COUNT => "Invalid item count\0",
        CASS_ERROR_LIB_INVALID_VALUE_TYPE => "Invalid value type\0",
        CASS_ERROR_LIB_REQUEST_TIMED_OUT => "Request timed out\0",
        CASS_ERROR_LIB_UNABLE_TO_SET_KEYSPACE => "Unable to set keyspace\0",
        CASS_ERROR_LIB_CALLBACK_ALREADY_SET => "Callback already set\0",
        CASS_ERROR_LIB_INVALID_STATEMENT_TYPE => "Invalid statement type\0",
        CASS_ERROR_LIB_NAME_DOES_NOT_EXIST => "No value or column for name\0",
        CASS_ERROR_LIB_UNABLE_TO_DETERMINE_PROTOCOL => "Unable to find supported protocol version\0",
        CASS_ERROR_LIB_NULL_VALUE => "NULL value specified\0",
        CASS_ERROR_LIB_NOT_IMPLEMENTED => "Not implemented\0",
        CASS_ERROR_LIB_UNABLE_TO_CONNECT => "Unable to connect\0",
        CASS_ERROR_LIB_UNABLE_TO_CLOSE => "Unable to close\0",
        CASS_ERROR_LIB_NO_PAGING_STATE => "No paging state\0",
        CASS_ERROR_LIB_PARAMETER_UNSET => "Parameter unset\0",
        CASS_ERROR_LIB_INVALID_ERROR_RESULT_TYPE => "Invalid error result type\0",
        CASS_ERROR_LIB_INVALID_FUTURE_TYPE => "Invalid future type\0",
        CASS_ERROR_LIB_INTERNAL_ERROR => "Internal error\0",
        CASS_ERROR_LIB_INVALID_CUSTOM_TYPE => "Invalid custom type\0",
        CASS_ERROR_LIB_INVALID_DATA => "Invalid data\0",
        CASS_ERROR_LIB_NOT_ENOUGH_DATA => "Not enough data\0",
        CASS_ERROR_LIB_INVALID_STATE => "Invalid state\0",
        CASS_ERROR_LIB_NO_CUSTOM_PAYLOAD => "No custom payload\0",
        CASS_ERROR_LIB_EXECUTION_PROFILE_INVALID => "Invalid execution profile specified\0",
        CASS_ERROR_LIB_NO_TRACING_ID => "No tracing ID\0",
        CASS_ERROR_LIB_TABLE_CHANGED => "Table changed since the statement was prepared\0",
        CASS_ERROR_LIB_SCHEMA_NOT_AGREED => "Schema change made, not yet agreed by every node\0",
        CASS_ERROR_LIB_OTHER_PROCESS => "Session made in another process\0",
        CASS_ERROR_SERVER_SERVER_ERROR => "Server error\0",
        CASS_ERROR_SERVER_PROTOCOL_ERROR => "Protocol error\0",
        CASS_ERROR_SERVER_BAD_CREDENTIALS => "Bad credentials\0",
        CASS_ERROR_SERVER_UNAVAILABLE => "Unavailable\0",
        CASS_ERROR_SERVER_OVERLOADED => "Overloaded\0",
        CASS_ERROR_SERVER_IS_BOOTSTRAPPING => "Is bootstrapping\0",
        CASS_ERROR_SERVER_TRUNCATE_ERROR => "Truncate error\0",
        CASS_ERROR_SERVER_WRITE_TIMEOUT => "Write timeout\0",
        CASS_ERROR_SERVER_READ_TIMEOUT => "Read timeout\0",
        CASS_ERROR_SERVER_READ_FAILURE => "Read failure\0",
        CASS_ERROR_SERVER_FUNCTION_FAILURE => "Function failure\0",
        CASS_ERROR_SERVER_WRITE_FAILURE => "Write failure\0",
        CASS_ERROR_SERVER_SYNTAX_ERROR => "Syntax error\0",
        CASS_ERROR_SERVER_UNAUTHORIZED => "Unauthorized\0",
        CASS_ERROR_SERVER_INVALID_QUERY => "Invalid query\0",
        CASS_ERROR_SERVER_CONFIG_ERROR => "Configuration error\0",
        CASS_ERROR_SERVER_ALREADY_EXISTS => "Already exists\0",
        CASS_ERROR_SERVER_UNPREPARED => "Unprepared\0",
        crate::ssl::CASS_ERROR_SSL_INVALID_CERT => "Unable to load certificate\0",
        crate::ssl::CASS_ERROR_SSL_INVALID_PRIVATE_KEY => "Unable to load private key\0",
        _ => "\0",
    }
}

#[no_mangle]
pub extern "C" fn cass_error_desc(error: CassError) -> *const c_char {
    crate::ffi::guard(c"".as_ptr(), || desc(error).as_ptr() as *const c_char)
}
