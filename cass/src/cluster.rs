//! Cluster configuration (`CassCluster`): what a session connects with.

use std::ffi::{c_char, c_void};
use std::time::Duration;

use scylla::statement::Consistency;

use crate::error::*;
use crate::ffi::{self, TAG_CLUSTER};

pub type CassConsistency = u32;
pub const CASS_CONSISTENCY_UNKNOWN: CassConsistency = 0xFFFF;

/// The crate's consistency for one of the interface's codes.
pub fn consistency(c: CassConsistency) -> Option<Consistency> {
    Some(match c {
        0 => Consistency::Any,
        1 => Consistency::One,
        2 => Consistency::Two,
        3 => Consistency::Three,
        4 => Consistency::Quorum,
        5 => Consistency::All,
        6 => Consistency::LocalQuorum,
        7 => Consistency::EachQuorum,
        8 => Consistency::Serial,
        9 => Consistency::LocalSerial,
        10 => Consistency::LocalOne,
        _ => return None,
    })
}

#[derive(Clone)]
pub struct ClusterConfig {
    pub contact_points: Vec<String>,
    pub port: u16,
    pub credentials: Option<(String, String)>,
    pub consistency: Consistency,
    pub connect_timeout: Duration,
    /// None: no timeout.
    pub request_timeout: Option<Duration>,
    pub num_threads_io: usize,
    pub queue_size_io: usize,
    pub core_connections_per_host: usize,
    pub ssl: Option<std::sync::Arc<crate::ssl::CassSsl>>,
    pub routing: crate::routing::Routing,
}

impl Default for ClusterConfig {
    fn default() -> Self {
        ClusterConfig {
            contact_points: Vec::new(),
            port: 9042,
            credentials: None,
            consistency: Consistency::LocalOne,
            connect_timeout: Duration::from_millis(5000),
            request_timeout: Some(Duration::from_millis(12000)),
            num_threads_io: 1,
            queue_size_io: 8192,
            core_connections_per_host: 1,
            ssl: None,
            routing: crate::routing::Routing::default(),
        }
    }
}

impl ClusterConfig {
    /// "host:port" of every contact point; IPv6 literals get brackets.
    pub fn known_nodes(&self) -> Vec<String> {
        self.contact_points
            .iter()
            .map(|h| if h.contains(':') && !h.starts_with('[') { format!("[{h}]:{}", self.port) } else { format!("{h}:{}", self.port) })
            .collect()
    }
}

#[repr(C)]
pub struct CassCluster {
    tag: u32,
    pub config: ClusterConfig,
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release(p: *mut CassCluster) {
    drop(Box::from_raw(p));
}

/// # Safety
/// `p` is null or a pointer C holds (see `ffi::handle`).
pub(crate) unsafe fn cluster<'a>(p: *mut CassCluster) -> Option<&'a mut CassCluster> {
    ffi::handle_mut(p, TAG_CLUSTER)
}

/// Runs `f` on the configuration of a cluster handle.
///
/// # Safety
/// `p` is null or a live handle of this library.
pub unsafe fn cluster_with(p: *mut CassCluster, f: impl FnOnce(&mut ClusterConfig) -> CassError) -> CassError {
    ffi::guard_err(|| match cluster(p) {
        Some(c) => f(&mut c.config),
        None => CASS_ERROR_LIB_BAD_PARAMS,
    })
}

#[no_mangle]
pub extern "C" fn cass_cluster_new() -> *mut CassCluster {
    ffi::guard(std::ptr::null_mut(), || ffi::give_box(Box::new(CassCluster { tag: TAG_CLUSTER, config: ClusterConfig::default() })))
}

#[no_mangle]
pub unsafe extern "C" fn cass_cluster_free(cluster: *mut CassCluster) {
    ffi::guard((), || ffi::release_any(cluster as *mut c_void))
}

/// Appends a comma-separated list of hosts; an empty text clears the list.
#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_contact_points_n(cluster: *mut CassCluster, contact_points: *const c_char, length: usize) -> CassError {
    cluster_with(cluster, |c| {
        let text = ffi::str_n(contact_points, length);
        if text.trim().is_empty() {
            c.contact_points.clear();
        } else {
            c.contact_points.extend(text.split(',').map(str::trim).filter(|h| !h.is_empty()).map(String::from));
        }
        CASS_OK
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_contact_points(cluster: *mut CassCluster, contact_points: *const c_char) -> CassError {
    cass_cluster_set_contact_points_n(cluster, contact_points, ffi::bytes_z(contact_points).len())
}

#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_port(cluster: *mut CassCluster, port: i32) -> CassError {
    cluster_with(cluster, |c| match u16::try_from(port) {
        Ok(p) if p > 0 => {
            c.port = p;
            CASS_OK
        }
        _ => CASS_ERROR_LIB_BAD_PARAMS,
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_credentials_n(
    cluster: *mut CassCluster,
    username: *const c_char,
    username_length: usize,
    password: *const c_char,
    password_length: usize,
) {
    cluster_with(cluster, |c| {
        c.credentials = Some((ffi::str_n(username, username_length), ffi::str_n(password, password_length)));
        CASS_OK
    });
}

#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_credentials(cluster: *mut CassCluster, username: *const c_char, password: *const c_char) {
    cass_cluster_set_credentials_n(cluster, username, ffi::bytes_z(username).len(), password, ffi::bytes_z(password).len())
}

#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_consistency(cluster: *mut CassCluster, consistency: CassConsistency) -> CassError {
    cluster_with(cluster, |c| match self::consistency(consistency) {
        Some(k) => {
            c.consistency = k;
            CASS_OK
        }
        None => CASS_ERROR_LIB_BAD_PARAMS,
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_connect_timeout(cluster: *mut CassCluster, timeout_ms: u32) {
    cluster_with(cluster, |c| {
        c.connect_timeout = Duration::from_millis(timeout_ms.max(1) as u64);
        CASS_OK
    });
}

/// 0 means no timeout.
#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_request_timeout(cluster: *mut CassCluster, timeout_ms: u32) {
    cluster_with(cluster, |c| {
        c.request_timeout = if timeout_ms == 0 { None } else { Some(Duration::from_millis(timeout_ms as u64)) };
        CASS_OK
    });
}

/// Sets a count of 1 to `max`; other values are refused.
unsafe fn set_count(p: *mut CassCluster, n: u32, max: u32, field: fn(&mut ClusterConfig) -> &mut usize) -> CassError {
    cluster_with(p, |c| {
        if n == 0 || n > max {
            return CASS_ERROR_LIB_BAD_PARAMS;
        }
        *field(c) = n as usize;
        CASS_OK
    })
}

/// The I/O threads are shared by the process: the count of the first
/// session that connects sizes them.
#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_num_threads_io(cluster: *mut CassCluster, num_threads: u32) -> CassError {
    set_count(cluster, num_threads, 1024, |c| &mut c.num_threads_io)
}

/// Requests a session may have in flight before new ones are refused.
#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_queue_size_io(cluster: *mut CassCluster, queue_size: u32) -> CassError {
    set_count(cluster, queue_size, u32::MAX, |c| &mut c.queue_size_io)
}

#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_core_connections_per_host(cluster: *mut CassCluster, num_connections: u32) -> CassError {
    set_count(cluster, num_connections, 128, |c| &mut c.core_connections_per_host)
}

/// The cluster keeps its own reference to the context.
#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_ssl(cluster: *mut CassCluster, ssl: *mut crate::ssl::CassSsl) {
    cluster_with(cluster, |c| {
        c.ssl = crate::ssl::clone_raw(ssl);
        CASS_OK
    });
}
