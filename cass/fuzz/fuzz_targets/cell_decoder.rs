//! The decoding of a page of rows sent by a server: cells, collections,
//! tuples, user types and every typed getter over arbitrary bytes.  A panic
//! (bytes handed out beyond the page, an index out of range, an overflow)
//! or a sanitizer report is a fault.
#![no_main]

use libfuzzer_sys::fuzz_target;

fuzz_target!(|data: &[u8]| {
    cass::fuzzing::decode_page(data);
});
