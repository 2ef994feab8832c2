//! A page of rows: cells cut from the response's bytes, and pages whose
//! bytes do not add up refused with an error instead of read beyond.

use std::sync::Arc;

use super::*;
use crate::error::*;
use crate::iterator::*;
use crate::result::*;
use crate::value::*;

fn int_of(v: *const CassValue) -> Result<i32, CassError> {
    let mut out = 0;
    match unsafe { cass_value_get_int32(v, &mut out) } {
        CASS_OK => Ok(out),
        e => Err(e),
    }
}

fn text_of(v: *const CassValue) -> Result<String, CassError> {
    let (mut p, mut n) = (std::ptr::null(), 0usize);
    match unsafe { cass_value_get_string(v, &mut p, &mut n) } {
        CASS_OK => Ok(String::from_utf8_lossy(unsafe { std::slice::from_raw_parts(p as *const u8, n) }).into_owned()),
        e => Err(e),
    }
}

#[test]
fn rows_and_cells_are_cut_from_the_page() {
    let mut bytes = Vec::new();
    bytes.extend(cell(&7i32.to_be_bytes()));
    bytes.extend(cell(b"seven"));
    bytes.extend(NULL);
    bytes.extend(cell(b""));
    let r = page(vec![ty(CASS_VALUE_TYPE_INT), ty(CASS_VALUE_TYPE_VARCHAR)], 2, &bytes).unwrap_or_else(|f| panic!("{}", f.message));
    let rp = Arc::as_ptr(&r);
    unsafe {
        assert_eq!(cass_result_row_count(rp), 2);
        assert_eq!(cass_result_column_count(rp), 2);
        let first = cass_result_first_row(rp);
        assert_eq!(int_of(cass_row_get_column(first, 0)), Ok(7));
        assert_eq!(text_of(cass_row_get_column_by_name(first, c"C1".as_ptr())), Ok("seven".into()));
        assert!(cass_row_get_column(first, 2).is_null());

        let rows = cass_iterator_from_result(rp);
        assert_eq!(cass_iterator_next(rows), 1);
        assert_eq!(cass_iterator_next(rows), 1);
        let second = cass_iterator_get_row(rows);
        assert_eq!(int_of(cass_row_get_column(second, 0)), Err(CASS_ERROR_LIB_NULL_VALUE));
        assert_eq!(cass_value_is_null(cass_row_get_column(second, 0)), 1);
        // An empty text is a value, not a null.
        assert_eq!(text_of(cass_row_get_column(second, 1)), Ok(String::new()));
        assert_eq!(cass_iterator_next(rows), 0);
        cass_iterator_free(rows);
    }
}

#[test]
fn an_all_null_page_and_an_empty_page() {
    let names = vec!["a".to_string()];
    let r = CassResult::assemble(None, names.clone(), vec![ty(CASS_VALUE_TYPE_INT)], 3, None, None).ok().unwrap();
    unsafe {
        assert_eq!(cass_result_row_count(Arc::as_ptr(&r)), 3);
        assert_eq!(cass_value_is_null(cass_row_get_column(cass_result_first_row(Arc::as_ptr(&r)), 0)), 1);
    }
    let empty = page(vec![ty(CASS_VALUE_TYPE_INT)], 0, &[]).ok().unwrap();
    unsafe { assert!(cass_result_first_row(Arc::as_ptr(&empty)).is_null()) };
}

#[test]
fn malformed_pages_are_refused() {
    let int = || ty(CASS_VALUE_TYPE_INT);
    let one = cell(&1i32.to_be_bytes());
    let mut two_rows = one.clone();
    two_rows.extend(&one);
    let cases = [
        ("a length cut short", vec![int()], 1, vec![0, 0, 0]),
        ("a cell longer than the page", vec![int()], 1, vec![0, 0, 0, 9, 1, 2, 3]),
        ("an oversized length", vec![int()], 1, vec![0x7F, 0xFF, 0xFF, 0xFF, 1]),
        ("fewer rows than claimed", vec![int()], 3, two_rows.clone()),
        ("bytes after the last row", vec![int()], 1, two_rows.clone()),
        ("a row count the bytes cannot hold", vec![int(), int()], i32::MAX as usize, two_rows.clone()),
        ("rows without columns", vec![], 5, vec![]),
    ];
    for (what, types, nrows, bytes) in cases {
        match page(types, nrows, &bytes) {
            Ok(_) => panic!("{what}: accepted"),
            Err(f) => assert_eq!(f.code, CASS_ERROR_LIB_UNEXPECTED_RESPONSE, "{what}"),
        }
    }
}

#[test]
fn a_negative_length_is_a_null() {
    // Any negative length is null, as the protocol says; no bytes follow.
    let mut bytes = (-7i32).to_be_bytes().to_vec();
    bytes.extend(cell(&5i32.to_be_bytes()));
    let r = page(vec![ty(CASS_VALUE_TYPE_INT), ty(CASS_VALUE_TYPE_INT)], 1, &bytes).ok().unwrap();
    unsafe {
        let row = cass_result_first_row(Arc::as_ptr(&r));
        assert_eq!(cass_value_is_null(cass_row_get_column(row, 0)), 1);
        assert_eq!(int_of(cass_row_get_column(row, 1)), Ok(5));
    }
}

/// The body of a RESULT of kind Rows: one table spec for every column, each
/// column a name and a native type option id, then the rows' cells.
fn rows_body(columns: &[(&str, u16)], nrows: i32, cells: &[u8]) -> Vec<u8> {
    let string = |b: &mut Vec<u8>, s: &str| {
        b.extend((s.len() as u16).to_be_bytes());
        b.extend(s.as_bytes());
    };
    let mut b = Vec::new();
    b.extend(2i32.to_be_bytes()); // Rows
    b.extend(1i32.to_be_bytes()); // global table spec
    b.extend((columns.len() as i32).to_be_bytes());
    string(&mut b, "ks");
    string(&mut b, "t");
    for (name, id) in columns {
        string(&mut b, name);
        b.extend(id.to_be_bytes());
    }
    b.extend(nrows.to_be_bytes());
    b.extend(cells);
    b
}

#[test]
fn a_result_from_a_rows_body_reads_as_a_page() {
    let mut cells = Vec::new();
    cells.extend(cell(&(-5i32).to_be_bytes()));
    cells.extend(cell(b"\xff\xfe not UTF-8"));
    cells.extend(cell(&[1, 2, 3])); // an int three bytes long
    cells.extend(NULL);
    let body = rows_body(&[("k", 0x0009), ("v", 0x000D)], 2, &cells);
    unsafe {
        let r = cass_result_from_rows_body(body.as_ptr(), body.len());
        assert!(!r.is_null());
        assert_eq!(cass_result_row_count(r), 2);
        assert_eq!(cass_result_column_type(r, 0), CASS_VALUE_TYPE_INT);
        assert_eq!(cass_result_column_type(r, 1), CASS_VALUE_TYPE_VARCHAR);
        let first = cass_result_first_row(r);
        assert_eq!(int_of(cass_row_get_column(first, 0)), Ok(-5));
        // Text bytes are handed over as they are.
        let (mut p, mut n) = (std::ptr::null(), 0usize);
        assert_eq!(cass_value_get_string(cass_row_get_column(first, 1), &mut p, &mut n), CASS_OK);
        assert_eq!(std::slice::from_raw_parts(p as *const u8, n), b"\xff\xfe not UTF-8");
        let rows = cass_iterator_from_result(r);
        assert_eq!(cass_iterator_next(rows), 1);
        assert_eq!(cass_iterator_next(rows), 1);
        let second = cass_iterator_get_row(rows);
        assert_eq!(int_of(cass_row_get_column(second, 0)), Err(CASS_ERROR_LIB_NOT_ENOUGH_DATA));
        assert_eq!(cass_value_is_null(cass_row_get_column(second, 1)), 1);
        cass_iterator_free(rows);
        cass_result_free(r);
    }
}

#[test]
fn a_rows_body_that_does_not_add_up_gives_no_result() {
    let whole = rows_body(&[("k", 0x0009)], 1, &cell(&7i32.to_be_bytes()));
    let void = 1i32.to_be_bytes();
    for (what, body) in [
        ("cut inside the column specs", &whole[..14]),
        ("cut inside the rows", &whole[..whole.len() - 2]),
        ("a result of another kind", &void[..]),
        ("nothing", &[][..]),
    ] {
        assert!(unsafe { cass_result_from_rows_body(body.as_ptr(), body.len()) }.is_null(), "{what}");
    }
}
