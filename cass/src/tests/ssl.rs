//! What the TLS context says of the certificates and keys it refuses: each
//! refusal in words, the password never through the process's terminal, and
//! the reason cleared by the next material taken.

use std::ffi::c_char;

use openssl::pkey::PKey;
use openssl::rsa::Rsa;
use openssl::symm::Cipher;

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
