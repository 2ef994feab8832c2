//! Cloud secure connection bundles: a zip (read with minizip) holding
//! "config.json" and the certificates for the cloud's proxy.  The bundle is
//! read and checked, but the crate cannot connect through that proxy (it
//! routes by TLS server name), so even a valid bundle is refused.

use std::ffi::{c_char, c_int, c_uint, c_void, CString};

use crate::cluster::{cluster_with, CassCluster};
use crate::error::*;
use crate::ffi;
use crate::log;

#[link(name = "minizip")]
extern "C" {
    fn unzOpen64(path: *const c_void) -> *mut c_void;
    fn unzLocateFile(file: *mut c_void, name: *const c_char, case_sensitivity: c_int) -> c_int;
    fn unzOpenCurrentFile(file: *mut c_void) -> c_int;
    fn unzReadCurrentFile(file: *mut c_void, buf: *mut c_void, len: c_uint) -> c_int;
    fn unzCloseCurrentFile(file: *mut c_void) -> c_int;
    fn unzClose(file: *mut c_void) -> c_int;
}

/// An open zip, closed on drop.
struct Zip(*mut c_void);

impl Drop for Zip {
    fn drop(&mut self) {
        unsafe { unzClose(self.0) };
    }
}

const MAX_ENTRY: usize = 16 << 20;

impl Zip {
    fn open(path: &str) -> Option<Zip> {
        let p = CString::new(path).ok()?;
        let z = unsafe { unzOpen64(p.as_ptr() as *const c_void) };
        (!z.is_null()).then_some(Zip(z))
    }

    fn read(&self, name: &str) -> Option<Vec<u8>> {
        let n = CString::new(name).ok()?;
        unsafe {
            if unzLocateFile(self.0, n.as_ptr(), 1) != 0 || unzOpenCurrentFile(self.0) != 0 {
                return None;
            }
            let mut out = Vec::new();
            let mut buf = [0u8; 8192];
            loop {
                let got = unzReadCurrentFile(self.0, buf.as_mut_ptr() as *mut c_void, buf.len() as c_uint);
                if got < 0 || out.len() > MAX_ENTRY {
                    unzCloseCurrentFile(self.0);
                    return None;
                }
                if got == 0 {
                    break;
                }
                out.extend_from_slice(&buf[..got as usize]);
            }
            (unzCloseCurrentFile(self.0) == 0).then_some(out)
        }
    }
}

/// Reads and checks a bundle; says what is wrong with it.
pub fn check_bundle(path: &str) -> Result<(), String> {
    // Only a regular file is opened: a FIFO would hold the connect until a
    // writer came, a device would be read without end.
    // A path that cannot be looked at is told as one that does not open.
    match std::fs::metadata(path) {
        Ok(m) if m.is_dir() => return Err(format!("\"{path}\" is a folder, not a file")),
        Ok(m) if !m.is_file() => return Err(format!("\"{path}\" is not a regular file")),
        _ => {}
    }
    let zip = Zip::open(path).ok_or_else(|| format!("\"{path}\" is not a readable zip file"))?;
    let config = zip.read("config.json").ok_or("the bundle has no config.json")?;
    let json: serde_json::Value = serde_json::from_slice(&config).map_err(|e| format!("config.json is not valid JSON: {e}"))?;
    if json.get("host").and_then(|h| h.as_str()).is_none_or(str::is_empty) {
        return Err("config.json names no host".into());
    }
    if !json.get("port").is_some_and(|p| p.as_u64().is_some_and(|p| p > 0 && p < 65536)) {
        return Err("config.json names no valid port".into());
    }
    for (entry, what) in [("ca.crt", "CA certificate"), ("cert", "client certificate")] {
        let pem = zip.read(entry).ok_or_else(|| format!("the bundle has no {entry}"))?;
        openssl::x509::X509::from_pem(&pem).map_err(|_| format!("{entry} is not a valid {what}"))?;
    }
    let key = zip.read("key").ok_or("the bundle has no key")?;
    openssl::pkey::PKey::private_key_from_pem(&key).map_err(|_| "key is not a valid private key".to_string())?;
    Ok(())
}

/// Checks the bundle; a valid one still gives CASS_ERROR_LIB_NOT_IMPLEMENTED,
/// an unusable one CASS_ERROR_LIB_BAD_PARAMS.  The reason goes to the log.
#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_cloud_secure_connection_bundle_n(
    cluster: *mut CassCluster,
    path: *const c_char,
    path_length: usize,
) -> CassError {
    cluster_with(cluster, |_| {
        let p = ffi::str_n(path, path_length);
        match check_bundle(&p) {
            Ok(()) => {
                log::emit(
                    log::CASS_LOG_ERROR,
                    "Cloud secure connection bundles are not supported: connecting through the cloud's proxy \
                     needs TLS server-name routing, which this library cannot do",
                );
                CASS_ERROR_LIB_NOT_IMPLEMENTED
            }
            Err(why) => {
                log::emit(log::CASS_LOG_ERROR, &format!("Invalid cloud secure connection bundle: {why}"));
                CASS_ERROR_LIB_BAD_PARAMS
            }
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_cluster_set_cloud_secure_connection_bundle(cluster: *mut CassCluster, path: *const c_char) -> CassError {
    cass_cluster_set_cloud_secure_connection_bundle_n(cluster, path, ffi::bytes_z(path).len())
}
