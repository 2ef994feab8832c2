//! What the TLS context says of the certificates and keys it refuses: each
//! refusal in words, the password never through the process's terminal, and
//! the reason cleared by the next material taken; and the server
//! certificate's validity, checked by the crate's own clock.

use std::ffi::c_char;
use std::net::{TcpListener, TcpStream};

use openssl::asn1::Asn1Time;
use openssl::bn::BigNum;
use openssl::hash::MessageDigest;
use openssl::pkey::{PKey, Private};
use openssl::rsa::Rsa;
use openssl::ssl::{HandshakeError, Ssl, SslAcceptor, SslMethod};
use openssl::symm::Cipher;
use openssl::x509::extension::BasicConstraints;
use openssl::x509::{X509Builder, X509NameBuilder, X509};

use crate::error::CASS_OK;
use crate::ssl::*;

fn refusal(ssl: *mut CassSsl) -> String {
    let mut text: *const c_char = std::ptr::null();
    let mut length = 0usize;
    unsafe { cass_ssl_refusal_message(ssl, &mut text, &mut length) };
    String::from_utf8_lossy(unsafe { std::slice::from_raw_parts(text as *const u8, length) }).into_owned()
}

fn key_pem(password: Option<&[u8]>) -> Vec<u8> {
    let key = PKey::from_rsa(Rsa::generate(2048).unwrap()).unwrap();
    match password {
        Some(p) => key.private_key_to_pem_pkcs8_passphrase(Cipher::aes_128_cbc(), p).unwrap(),
        None => key.private_key_to_pem_pkcs8().unwrap(),
    }
}

unsafe fn set_key(ssl: *mut CassSsl, pem: &[u8], password: &[u8]) -> u32 {
    cass_ssl_set_private_key_n(ssl, pem.as_ptr() as *const c_char, pem.len(), password.as_ptr() as *const c_char, password.len())
}

#[test]
fn refused_certificates_say_why() {
    let ssl = cass_ssl_new();
    let cases: [(&[u8], &str); 3] = [
        (b"not a certificate\n", "it holds no PEM certificate"),
        (b"", "it holds no PEM certificate"),
        (b"-----BEGIN CERTIFICATE-----\nnot base64 !!\n-----END CERTIFICATE-----\n", "a certificate in it cannot be read ("),
    ];
    for (pem, reason) in cases {
        let rc = unsafe { cass_ssl_add_trusted_cert_n(ssl, pem.as_ptr() as *const c_char, pem.len()) };
        assert_eq!(CASS_ERROR_SSL_INVALID_CERT, rc);
        assert!(refusal(ssl).starts_with(reason), "{:?}: {}", pem, refusal(ssl));
        let rc = unsafe { cass_ssl_set_cert_n(ssl, pem.as_ptr() as *const c_char, pem.len()) };
        assert_eq!(CASS_ERROR_SSL_INVALID_CERT, rc);
        assert!(refusal(ssl).starts_with(reason), "{:?}: {}", pem, refusal(ssl));
    }
    unsafe { cass_ssl_free(ssl) };
}

#[test]
fn refused_keys_say_why_and_a_key_taken_clears_the_reason() {
    let ssl = cass_ssl_new();
    let protected = key_pem(Some(b"right"));
    unsafe {
        assert_eq!(CASS_ERROR_SSL_INVALID_PRIVATE_KEY, set_key(ssl, &protected, b"wrong"));
        assert_eq!("the password does not decrypt it", refusal(ssl));
        // No password: refused at once, never asked for on a terminal.
        assert_eq!(CASS_ERROR_SSL_INVALID_PRIVATE_KEY, set_key(ssl, &protected, b""));
        assert_eq!("it is encrypted and no password was given", refusal(ssl));
        assert_eq!(CASS_ERROR_SSL_INVALID_PRIVATE_KEY, set_key(ssl, b"not a key\n", b""));
        assert!(refusal(ssl).starts_with("it holds no PEM private key"), "{}", refusal(ssl));
        assert_eq!(CASS_OK, set_key(ssl, &protected, b"right"));
        assert_eq!("", refusal(ssl));
        // A password given for a key that needs none does no harm.
        assert_eq!(CASS_OK, set_key(ssl, &key_pem(None), b"unused"));
        cass_ssl_free(ssl);
    }
    // No context: no text.
    assert_eq!("", refusal(std::ptr::null_mut()));
}

fn new_key() -> PKey<Private> {
    PKey::from_rsa(Rsa::generate(2048).unwrap()).unwrap()
}

/// A certificate of `subject` for `key`, holding from `from` to `to` days
/// from now, signed by `issuer` (itself when None); `ca` marks an authority.
fn certificate(subject: &str, issuer: Option<(&X509, &PKey<Private>)>, key: &PKey<Private>, (from, to): (i64, i64), ca: bool) -> X509 {
    let now = std::time::SystemTime::now().duration_since(std::time::UNIX_EPOCH).unwrap().as_secs() as i64;
    let day = |n: i64| Asn1Time::from_unix((now + n * 86400) as libc::time_t).unwrap();
    let mut name = X509NameBuilder::new().unwrap();
    name.append_entry_by_text("CN", subject).unwrap();
    let name = name.build();
    let mut b = X509Builder::new().unwrap();
    b.set_version(2).unwrap();
    let serial = BigNum::from_u32(next_serial()).unwrap();
    b.set_serial_number(&serial.to_asn1_integer().unwrap()).unwrap();
    b.set_subject_name(&name).unwrap();
    b.set_pubkey(key).unwrap();
    b.set_not_before(&day(from)).unwrap();
    b.set_not_after(&day(to)).unwrap();
    if ca {
        b.append_extension(BasicConstraints::new().critical().ca().build().unwrap()).unwrap();
    }
    match issuer {
        None => {
            b.set_issuer_name(&name).unwrap();
            b.sign(key, MessageDigest::sha256()).unwrap();
        }
        Some((parent, parent_key)) => {
            b.set_issuer_name(parent.subject_name()).unwrap();
            b.sign(parent_key, MessageDigest::sha256()).unwrap();
        }
    }
    b.build()
}

/// Serial numbers apart, so that no two certificates of a test are taken for one.
fn next_serial() -> u32 {
    use std::sync::atomic::{AtomicU32, Ordering};
    static NEXT: AtomicU32 = AtomicU32::new(1);
    NEXT.fetch_add(1, Ordering::Relaxed)
}

/// A certificate authority, and a certificate for 127.0.0.1 it signed that
/// holds from `from` to `to` days from now, with its key.
fn server_identity(from: i64, to: i64) -> (X509, X509, PKey<Private>) {
    let ca_key = new_key();
    let ca = certificate("quarn test authority", None, &ca_key, (-30, 30), true);
    let key = new_key();
    let leaf = certificate("127.0.0.1", Some((&ca, &ca_key)), &key, (from, to), false);
    (ca, leaf, key)
}

/// A handshake with a server of that certificate, the context's verification
/// the flags': the id of the verification's result.
fn handshake_result(verify: i32, ca: &X509, leaf: &X509, key: &PKey<Private>) -> i32 {
    handshake(verify, &[ca], &[leaf], key).0
}

/// A handshake with a server that sends `chain` (its certificate first),
/// the context trusting `trusted` in that order: the id of the
/// verification's result, and the refusal the context kept for the
/// connect's message.
fn handshake(verify: i32, trusted: &[&X509], chain: &[&X509], key: &PKey<Private>) -> (i32, Option<&'static str>) {
    let mut acceptor = SslAcceptor::mozilla_intermediate_v5(SslMethod::tls()).unwrap();
    acceptor.set_private_key(key).unwrap();
    acceptor.set_certificate(chain[0]).unwrap();
    for extra in &chain[1..] {
        acceptor.add_extra_chain_cert((*extra).clone()).unwrap();
    }
    let acceptor = acceptor.build();
    let listener = TcpListener::bind("127.0.0.1:0").unwrap();
    let address = listener.local_addr().unwrap();
    let server = std::thread::spawn(move || {
        if let Ok((stream, _)) = listener.accept() {
            let _ = acceptor.accept(stream);
        }
    });
    let ssl = cass_ssl_new();
    let pem: Vec<u8> = trusted.iter().flat_map(|c| c.to_pem().unwrap()).collect();
    let result = unsafe {
        assert_eq!(CASS_OK, cass_ssl_add_trusted_cert_n(ssl, pem.as_ptr() as *const c_char, pem.len()));
        cass_ssl_set_verify_flags(ssl, verify);
        let context = (*ssl).context().unwrap();
        let client = Ssl::new(&context).unwrap();
        let stream = TcpStream::connect(address).unwrap();
        let id = match client.connect(stream) {
            Ok(s) => s.ssl().verify_result().as_raw(),
            Err(HandshakeError::Failure(s)) => s.ssl().verify_result().as_raw(),
            Err(e) => panic!("the handshake did not end: {e}"),
        };
        (id, (*ssl).take_verify_refusal())
    };
    unsafe { cass_ssl_free(ssl) };
    server.join().unwrap();
    result
}

// A CA bundle that keeps the expired copy of a re-issued root (the same name
// and key) before the new one, and a server that sends an expired
// intermediate before its renewal: OpenSSL's verification accepts both, and
// so does the crate's date check, which checks the chain with the renewal.
// Without a renewal in its dates the copy out of date is refused as before,
// and every refusal says why.  (The address is checked on each connection,
// not by the context: the node tests hold its refusal.)
#[test]
fn a_chain_with_a_renewal_in_its_dates_is_accepted_and_refusals_say_why() {
    const OK: i32 = 0;
    const BAD_SIGNATURE: i32 = 7;
    const NOT_YET_VALID: i32 = 9;
    const EXPIRED: i32 = 10;
    const UNKNOWN_ISSUER: i32 = 20;
    let peer = CASS_SSL_VERIFY_PEER_CERT as i32;

    let root_key = new_key();
    let old_root = certificate("quarn renewed root", None, &root_key, (-400, -30), true);
    let new_root = certificate("quarn renewed root", None, &root_key, (-31, 400), true);
    let future_root = certificate("quarn renewed root", None, &root_key, (30, 400), true);
    let other_root_key = new_key();
    let other_root = certificate("quarn renewed root", None, &other_root_key, (-31, 400), true);
    let inter_key = new_key();
    let old_inter = certificate("quarn intermediate", Some((&new_root, &root_key)), &inter_key, (-400, -30), true);
    let new_inter = certificate("quarn intermediate", Some((&new_root, &root_key)), &inter_key, (-31, 400), true);
    let key = new_key();
    let direct = certificate("127.0.0.1", Some((&new_root, &root_key)), &key, (-1, 30), false);
    let below_inter = certificate("127.0.0.1", Some((&new_inter, &inter_key)), &key, (-1, 30), false);

    // What it is, the trusted certificates, the chain the server sends, the result.
    type Case<'a> = (&'static str, i32, Vec<&'a X509>, Vec<&'a X509>, i32);
    let cases: [Case; 11] = [
        ("the renewed root after its expired copy", peer, vec![&old_root, &new_root], vec![&direct], OK),
        ("the renewed root before its expired copy", peer, vec![&new_root, &old_root], vec![&direct], OK),
        ("the root not yet valid before the one that holds", peer, vec![&future_root, &new_root], vec![&direct], OK),
        ("the expired root alone", peer, vec![&old_root], vec![&direct], EXPIRED),
        ("the root not yet valid alone", peer, vec![&future_root], vec![&direct], NOT_YET_VALID),
        ("the expired and the future root", peer, vec![&old_root, &future_root], vec![&direct], EXPIRED),
        ("another key's root of the same name", peer, vec![&other_root], vec![&direct], BAD_SIGNATURE),
        ("the expired intermediate sent before its renewal", peer, vec![&new_root], vec![&below_inter, &old_inter, &new_inter], OK),
        ("the renewed intermediate sent before its expired copy", peer, vec![&new_root], vec![&below_inter, &new_inter, &old_inter], OK),
        ("the expired intermediate alone", peer, vec![&new_root], vec![&below_inter, &old_inter], EXPIRED),
        ("the intermediate not sent", peer, vec![&new_root], vec![&below_inter], UNKNOWN_ISSUER),
    ];
    for (label, verify, trusted, chain, expected) in cases {
        let (id, refusal) = handshake(verify, &trusted, &chain, &key);
        assert_eq!(expected, id, "{label}");
        let words = match expected {
            OK => None,
            BAD_SIGNATURE => Some("certificate signature failure"),
            EXPIRED => Some("certificate has expired"),
            NOT_YET_VALID => Some("certificate is not yet valid"),
            _ => Some("unable to get local issuer certificate"),
        };
        assert_eq!(words, refusal, "{label}");
    }
}

// The certificates' validity is checked by the crate's own clock (OpenSSL's
// asks the C library's gmtime_r, whose lock a forked child never gets
// back): a server certificate that holds passes, one that expired or is not
// yet valid is refused with OpenSSL's own reason, and without verification
// neither is looked at.
#[test]
fn a_certificate_outside_its_validity_is_refused_by_the_crates_clock() {
    const OK: i32 = 0;
    const NOT_YET_VALID: i32 = 9;
    const EXPIRED: i32 = 10;
    let cases = [
        ((-1, 1), CASS_SSL_VERIFY_PEER_CERT as i32, OK),
        ((-10, -1), CASS_SSL_VERIFY_PEER_CERT as i32, EXPIRED),
        ((1, 10), CASS_SSL_VERIFY_PEER_CERT as i32, NOT_YET_VALID),
        ((-1, 1), CASS_SSL_VERIFY_PEER_IDENTITY as i32, OK),
        ((-10, -1), (CASS_SSL_VERIFY_PEER_CERT | CASS_SSL_VERIFY_PEER_IDENTITY) as i32, EXPIRED),
        ((-10, -1), CASS_SSL_VERIFY_NONE as i32, OK),
    ];
    for ((from, to), verify, expected) in cases {
        let (ca, leaf, key) = server_identity(from, to);
        assert_eq!(expected, handshake_result(verify, &ca, &leaf, &key), "days {from} to {to}, verify flags {verify}");
    }
}

#[test]
fn the_crates_clock_is_openssls() {
    let ours = now_utc().unwrap();
    let theirs = Asn1Time::days_from_now(0).unwrap();
    let apart = ours.diff(&theirs).unwrap();
    assert_eq!(0, apart.days);
    assert!(apart.secs.abs() <= 2, "{} s apart", apart.secs);
}
