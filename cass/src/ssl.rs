//! TLS contexts (`CassSsl`): trusted certificates, the client's certificate
//! and key, and what is verified.  The system OpenSSL does the work; the
//! crate checks the node's IP address against its certificate, which the
//! verify callback forgives unless the identity is to be checked.

use std::ffi::{c_char, c_void};
use std::sync::{Arc, Mutex};

use openssl::pkey::{PKey, Private};
use openssl::ssl::{SslContext, SslContextBuilder, SslMethod, SslVerifyMode};
use openssl::asn1::Asn1Time;
use openssl::x509::verify::X509VerifyFlags;
use openssl::ssl::SslRef;
use openssl::x509::{X509, X509NameRef, X509Ref, X509StoreContext, X509StoreContextRef, X509VerifyResult};
use std::cmp::Ordering;
use std::time::{SystemTime, UNIX_EPOCH};

use crate::error::*;
use crate::ffi::{self, TAG_SSL};

pub const CASS_SSL_VERIFY_NONE: u32 = 0;
pub const CASS_SSL_VERIFY_PEER_CERT: u32 = 1;
pub const CASS_SSL_VERIFY_PEER_IDENTITY: u32 = 2;

pub const CASS_ERROR_SSL_INVALID_CERT: CassError = (3 << 24) | 1;
pub const CASS_ERROR_SSL_INVALID_PRIVATE_KEY: CassError = (3 << 24) | 2;

#[derive(Default)]
struct Config {
    trusted: Vec<X509>,
    chain: Vec<X509>,
    key: Option<PKey<Private>>,
    verify: u32,
    /// Why the last certificate or key given was refused, in words (empty
    /// after one that was taken).
    refusal: String,
    /// The verification result of the last server certificate the
    /// contexts made from this one refused, for the connect's message.
    verify_refusal: Arc<Mutex<Option<i32>>>,
}

#[repr(C)]
pub struct CassSsl {
    tag: u32,
    config: Mutex<Config>,
}

// X509 ids of a name that does not match the certificate.
const HOSTNAME_MISMATCH: i32 = 62;
const EMAIL_MISMATCH: i32 = 63;
const IP_ADDRESS_MISMATCH: i32 = 64;

impl CassSsl {
    /// The OpenSSL context of a connection.
    pub fn context(&self) -> Result<SslContext, Failure> {
        let c = self.config.lock().unwrap_or_else(|p| p.into_inner());
        let bad = |e: openssl::error::ErrorStack| Failure::new(CASS_ERROR_SSL_INVALID_CERT, format!("TLS setup failed: {e}"));
        let mut b = SslContextBuilder::new(SslMethod::tls_client()).map_err(bad)?;
        for cert in &c.trusted {
            b.cert_store_mut().add_cert(cert.clone()).map_err(bad)?;
        }
        if let Some((first, rest)) = c.chain.split_first() {
            b.set_certificate(first).map_err(bad)?;
            for extra in rest {
                b.add_extra_chain_cert(extra.clone()).map_err(bad)?;
            }
        }
        if let Some(key) = &c.key {
            b.set_private_key(key).map_err(|e| Failure::new(CASS_ERROR_SSL_INVALID_PRIVATE_KEY, format!("Invalid private key: {e}")))?;
            if !c.chain.is_empty() {
                b.check_private_key()
                    .map_err(|e| Failure::new(CASS_ERROR_SSL_INVALID_PRIVATE_KEY, format!("The private key does not match the certificate: {e}")))?;
            }
        }
        // OpenSSL's own check of the certificates' validity asks the C
        // library's gmtime_r, under its time-zone lock (some 18 times a
        // connect), which a child forked while a thread of the runtime was
        // inside it would wait on for ever: the check is the callback's.
        b.verify_param_mut().set_flags(X509VerifyFlags::NO_CHECK_TIME).map_err(bad)?;
        if c.verify & (CASS_SSL_VERIFY_PEER_CERT | CASS_SSL_VERIFY_PEER_IDENTITY) == 0 {
            b.set_verify(SslVerifyMode::NONE);
        } else {
            // The chain must verify; without the identity check a name that
            // does not match is forgiven.
            let identity = c.verify & CASS_SSL_VERIFY_PEER_IDENTITY != 0;
            let trusted = c.trusted.clone();
            let slot = c.verify_refusal.clone();
            b.set_verify_callback(SslVerifyMode::PEER, move |ok, ctx| {
                let passed = (ok && (within_validity(ctx) || renewed_in_date(ctx, &trusted)))
                    || (!identity && matches!(ctx.error().as_raw(), HOSTNAME_MISMATCH | EMAIL_MISMATCH | IP_ADDRESS_MISMATCH));
                if !passed {
                    *slot.lock().unwrap_or_else(|p| p.into_inner()) = Some(ctx.error().as_raw());
                }
                passed
            });
        }
        let _ = X509VerifyResult::OK;
        Ok(b.build())
    }

    /// Why the last server certificate was refused, in OpenSSL's words
    /// ("certificate has expired", "unable to get local issuer
    /// certificate", "IP address mismatch"), once: the next refusal is the
    /// next one's.
    pub fn take_verify_refusal(&self) -> Option<&'static str> {
        let c = self.config.lock().unwrap_or_else(|p| p.into_inner());
        let id = c.verify_refusal.lock().unwrap_or_else(|p| p.into_inner()).take()?;
        // SAFETY: an id OpenSSL's verification set.
        Some(unsafe { X509VerifyResult::from_raw(id) }.error_string())
    }
}

// X509 ids of a certificate outside its validity, or whose dates do not read.
const CERT_NOT_YET_VALID: i32 = 9;
const CERT_HAS_EXPIRED: i32 = 10;
const ERROR_IN_CERT_NOT_BEFORE_FIELD: i32 = 13;
const ERROR_IN_CERT_NOT_AFTER_FIELD: i32 = 14;

/// The time now as OpenSSL's, in UTC, worked out by arithmetic alone (no
/// gmtime_r); None before 1970.
pub(crate) fn now_utc() -> Option<Asn1Time> {
    let seconds = i64::try_from(SystemTime::now().duration_since(UNIX_EPOCH).ok()?.as_secs()).ok()?;
    let (days, second) = (seconds.div_euclid(86400), seconds.rem_euclid(86400));
    // Days to the proleptic Gregorian calendar's date, by eras of 400 years from March 0000.
    let shifted = days + 719_468;
    let era = shifted.div_euclid(146_097);
    let day_of_era = shifted - era * 146_097;
    let year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36_524 - day_of_era / 146_096) / 365;
    let day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    let month_index = (5 * day_of_year + 2) / 153;
    let day = day_of_year - (153 * month_index + 2) / 5 + 1;
    let month = if month_index < 10 { month_index + 3 } else { month_index - 9 };
    let year = year_of_era + era * 400 + i64::from(month <= 2);
    let text = format!("{year:04}{month:02}{day:02}{:02}{:02}{:02}Z", second / 3600, second % 3600 / 60, second % 60);
    Asn1Time::from_str(&text).ok()
}

/// Whether the certificate the verification is at holds now; the error
/// OpenSSL's own check would set otherwise.
fn within_validity(ctx: &mut X509StoreContextRef) -> bool {
    let Some(cert) = ctx.current_cert() else { return true };
    let refusal = match now_utc() {
        None => Some(CERT_HAS_EXPIRED),
        Some(now) => match (cert.not_before().compare(&now), cert.not_after().compare(&now)) {
            (Err(_), _) => Some(ERROR_IN_CERT_NOT_BEFORE_FIELD),
            (_, Err(_)) => Some(ERROR_IN_CERT_NOT_AFTER_FIELD),
            (Ok(Ordering::Greater), _) => Some(CERT_NOT_YET_VALID),
            (_, Ok(Ordering::Less)) => Some(CERT_HAS_EXPIRED),
            _ => None,
        },
    };
    match refusal {
        None => true,
        Some(id) => {
            // SAFETY: an id of X509's own list of verification results.
            ctx.set_error(unsafe { X509VerifyResult::from_raw(id) });
            false
        }
    }
}

/// Whether the certificate the verification is at, out of its dates, has a
/// renewal in its dates that can stand in its place: the same subject and
/// key, given by the server or trusted (only a trusted one for the chain's
/// top), issued by the certificate above it (or by itself at the top) and
/// able to issue the one below.  OpenSSL's own time check prefers such a
/// certificate when it builds the chain; with the check the callback's
/// (see `context`) the chain built may hold the copy out of date instead, as
/// a bundle that keeps an expired copy of a re-issued root before the new one,
/// or a server that sends an expired intermediate before its renewal, makes
/// it: the chain with the renewal is the one OpenSSL accepts.
fn renewed_in_date(ctx: &mut X509StoreContextRef, trusted: &[X509]) -> bool {
    let Some(now) = now_utc() else { return false };
    let depth = ctx.error_depth() as usize;
    let Some(chain) = ctx.chain() else { return false };
    let chain: Vec<X509> = chain.iter().map(|c| c.to_owned()).collect();
    let Some(stale) = chain.get(depth) else { return false };
    let Ok(stale_key) = stale.public_key() else { return false };
    let top = depth + 1 == chain.len();
    let above = if top { None } else { chain.get(depth + 1) };
    let below = if depth == 0 { None } else { chain.get(depth - 1) };
    let sent: Vec<X509> = X509StoreContext::ssl_idx()
        .ok()
        .and_then(|index| ctx.ex_data(index))
        .and_then(|ssl: &SslRef| ssl.peer_cert_chain())
        .map(|s| s.iter().map(|c| c.to_owned()).collect())
        .unwrap_or_default();
    let candidates = trusted.iter().chain(if top { [].iter() } else { sent.iter() });
    let found = candidates.into_iter().any(|r| {
        holds_at(r, &now)
            && same_name(r.subject_name(), stale.subject_name())
            && r.public_key().is_ok_and(|k| k.public_eq(&stale_key))
            && match above {
                None => r.issued(r) == X509VerifyResult::OK && r.verify(&stale_key).unwrap_or(false),
                Some(issuer) => {
                    issuer.issued(r) == X509VerifyResult::OK && issuer.public_key().is_ok_and(|k| r.verify(&k).unwrap_or(false))
                }
            }
            && below.is_none_or(|child| r.issued(child) == X509VerifyResult::OK)
    });
    if found {
        // The date error the check above set is not the chain's.
        ctx.set_error(X509VerifyResult::OK);
    }
    found
}

fn holds_at(cert: &X509Ref, now: &Asn1Time) -> bool {
    matches!(
        (cert.not_before().compare(now), cert.not_after().compare(now)),
        (Ok(Ordering::Less | Ordering::Equal), Ok(Ordering::Greater | Ordering::Equal))
    )
}

fn same_name(a: &X509NameRef, b: &X509NameRef) -> bool {
    matches!((a.to_der(), b.to_der()), (Ok(x), Ok(y)) if x == y)
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release(p: *const CassSsl) {
    drop(Arc::from_raw(p));
}

/// # Safety
/// `p` is null or a pointer C holds (see `ffi::handle`).
pub(crate) unsafe fn clone_raw(p: *const CassSsl) -> Option<Arc<CassSsl>> {
    if p.is_null() || ffi::tag_of(p as *const c_void) != TAG_SSL {
        return None;
    }
    Arc::increment_strong_count(p);
    Some(Arc::from_raw(p))
}

unsafe fn with(p: *mut CassSsl, f: impl FnOnce(&mut Config) -> CassError) -> CassError {
    ffi::guard_err(|| {
        let Some(s) = ffi::handle(p as *const CassSsl, TAG_SSL) else { return CASS_ERROR_LIB_BAD_PARAMS };
        let mut c = s.config.lock().unwrap_or_else(|e| e.into_inner());
        f(&mut c)
    })
}

#[no_mangle]
pub extern "C" fn cass_ssl_new() -> *mut CassSsl {
    ffi::guard(std::ptr::null_mut(), || {
        let s = Arc::new(CassSsl { tag: TAG_SSL, config: Mutex::new(Config { verify: CASS_SSL_VERIFY_PEER_CERT, ..Config::default() }) });
        ffi::give_arc(s) as *mut CassSsl
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_ssl_free(ssl: *mut CassSsl) {
    ffi::guard((), || ffi::release_any(ssl as *mut c_void))
}

/// The reasons OpenSSL gives, without its codes and routine names.
fn reasons(e: &openssl::error::ErrorStack) -> String {
    let mut texts: Vec<String> = Vec::new();
    for error in e.errors() {
        let text = error.reason().map(str::to_string).unwrap_or_else(|| error.to_string());
        if !texts.contains(&text) {
            texts.push(text);
        }
    }
    if texts.is_empty() {
        "no reason given".to_string()
    } else {
        texts.join(", ")
    }
}

fn contains(text: &[u8], part: &[u8]) -> bool {
    text.windows(part.len()).any(|w| w == part)
}

/// The certificates of a PEM text, or why there are none.
fn certificates(pem: &[u8]) -> Result<Vec<X509>, String> {
    match X509::stack_from_pem(pem) {
        Ok(certs) if !certs.is_empty() => Ok(certs),
        Ok(_) => Err("it holds no PEM certificate (no -----BEGIN CERTIFICATE----- line)".to_string()),
        Err(e) => Err(format!("a certificate in it cannot be read ({})", reasons(&e))),
    }
}

/// The private key of a PEM text, or why it cannot be had.  The password
/// goes through a callback always: without one OpenSSL would ask for it on
/// the process's terminal.
fn private_key(pem: &[u8], password: &[u8]) -> Result<PKey<Private>, String> {
    let encrypted = contains(pem, b"ENCRYPTED");
    let read = PKey::private_key_from_pem_callback(pem, |buffer| {
        if password.len() > buffer.len() {
            return Err(openssl::error::ErrorStack::get());
        }
        buffer[..password.len()].copy_from_slice(password);
        Ok(password.len())
    });
    read.map_err(|e| {
        if encrypted && password.is_empty() {
            "it is encrypted and no password was given".to_string()
        } else if encrypted {
            "the password does not decrypt it".to_string()
        } else if !contains(pem, b"-----BEGIN") {
            "it holds no PEM private key (no -----BEGIN ... PRIVATE KEY----- line)".to_string()
        } else {
            format!("it cannot be read as a private key ({})", reasons(&e))
        }
    })
}

/// Adds every certificate of a PEM text to the trusted ones.
#[no_mangle]
pub unsafe extern "C" fn cass_ssl_add_trusted_cert_n(ssl: *mut CassSsl, cert: *const c_char, cert_length: usize) -> CassError {
    with(ssl, |c| match certificates(ffi::bytes_n(cert, cert_length)) {
        Ok(certs) => {
            c.trusted.extend(certs);
            c.refusal.clear();
            CASS_OK
        }
        Err(why) => {
            c.refusal = why;
            CASS_ERROR_SSL_INVALID_CERT
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_ssl_add_trusted_cert(ssl: *mut CassSsl, cert: *const c_char) -> CassError {
    cass_ssl_add_trusted_cert_n(ssl, cert, ffi::bytes_z(cert).len())
}

/// The client's certificate (and the rest of its chain) as PEM.
#[no_mangle]
pub unsafe extern "C" fn cass_ssl_set_cert_n(ssl: *mut CassSsl, cert: *const c_char, cert_length: usize) -> CassError {
    with(ssl, |c| match certificates(ffi::bytes_n(cert, cert_length)) {
        Ok(certs) => {
            c.chain = certs;
            c.refusal.clear();
            CASS_OK
        }
        Err(why) => {
            c.refusal = why;
            CASS_ERROR_SSL_INVALID_CERT
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_ssl_set_cert(ssl: *mut CassSsl, cert: *const c_char) -> CassError {
    cass_ssl_set_cert_n(ssl, cert, ffi::bytes_z(cert).len())
}

/// The client's private key as PEM; a password of length 0 means none.
#[no_mangle]
pub unsafe extern "C" fn cass_ssl_set_private_key_n(
    ssl: *mut CassSsl,
    key: *const c_char,
    key_length: usize,
    password: *const c_char,
    password_length: usize,
) -> CassError {
    with(ssl, |c| match private_key(ffi::bytes_n(key, key_length), ffi::bytes_n(password, password_length)) {
        Ok(k) => {
            c.key = Some(k);
            c.refusal.clear();
            CASS_OK
        }
        Err(why) => {
            c.refusal = why;
            CASS_ERROR_SSL_INVALID_PRIVATE_KEY
        }
    })
}

/// Why the last certificate or private key given to this context was
/// refused, in words; the empty text after one that was taken.  The text
/// stays valid until the next call on the context.
#[no_mangle]
pub unsafe extern "C" fn cass_ssl_refusal_message(ssl: *mut CassSsl, message: *mut *const c_char, message_length: *mut usize) {
    ffi::guard((), || {
        let Some(s) = ffi::handle(ssl as *const CassSsl, TAG_SSL) else {
            ffi::out_text(b"", message, message_length);
            return;
        };
        let c = s.config.lock().unwrap_or_else(|e| e.into_inner());
        // The text lives in the context, which the caller holds.
        ffi::out_text(c.refusal.as_bytes(), message, message_length);
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_ssl_set_private_key(ssl: *mut CassSsl, key: *const c_char, password: *const c_char) -> CassError {
    cass_ssl_set_private_key_n(ssl, key, ffi::bytes_z(key).len(), password, ffi::bytes_z(password).len())
}

/// `CASS_SSL_VERIFY_NONE` 0, `_PEER_CERT` 1 (the chain), `_PEER_IDENTITY` 2
/// (the node's address against its certificate).
#[no_mangle]
pub unsafe extern "C" fn cass_ssl_set_verify_flags(ssl: *mut CassSsl, flags: i32) {
    with(ssl, |c| {
        c.verify = flags as u32;
        CASS_OK
    });
}
