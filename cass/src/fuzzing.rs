//! The decoding of server bytes driven by arbitrary input: a type tree and a
//! page of rows are read from the input, and every value of the page is
//! walked through every getter and iterator, as the driver walks a result.
//! The fuzz target in `fuzz/` and the replay of its seed corpus in the unit
//! tests both run `decode_page`; it panics only when a getter hands out
//! bytes outside the page, which is the fault it looks for.

use std::sync::Arc;

use bytes::Bytes;

use crate::iterator::*;
use crate::result::CassResult;
use crate::types::*;
use crate::value::*;

/// The native types, in the order an input byte picks them.
const NATIVE: [CassValueType; 21] = [
    CASS_VALUE_TYPE_ASCII,
    CASS_VALUE_TYPE_BIGINT,
    CASS_VALUE_TYPE_BLOB,
    CASS_VALUE_TYPE_BOOLEAN,
    CASS_VALUE_TYPE_COUNTER,
    CASS_VALUE_TYPE_DECIMAL,
    CASS_VALUE_TYPE_DOUBLE,
    CASS_VALUE_TYPE_FLOAT,
    CASS_VALUE_TYPE_INT,
    CASS_VALUE_TYPE_TEXT,
    CASS_VALUE_TYPE_TIMESTAMP,
    CASS_VALUE_TYPE_UUID,
    CASS_VALUE_TYPE_VARCHAR,
    CASS_VALUE_TYPE_VARINT,
    CASS_VALUE_TYPE_TIMEUUID,
    CASS_VALUE_TYPE_INET,
    CASS_VALUE_TYPE_DATE,
    CASS_VALUE_TYPE_TIME,
    CASS_VALUE_TYPE_SMALL_INT,
    CASS_VALUE_TYPE_TINY_INT,
    CASS_VALUE_TYPE_DURATION,
];

/// Reads the input byte by byte; past its end every byte is 0.
struct Input<'a>(&'a [u8]);

impl Input<'_> {
    fn byte(&mut self) -> u8 {
        match self.0.split_first() {
            Some((b, rest)) => {
                self.0 = rest;
                *b
            }
            None => 0,
        }
    }
}

/// A type tree: one byte picks a native type, a list, set, map, tuple, user
/// type or vector (whose item types follow); below depth 4 only native
/// types.
fn data_type(input: &mut Input, depth: u32) -> Arc<DataType> {
    let pick = input.byte() as usize % (NATIVE.len() + 6);
    if pick < NATIVE.len() || depth >= 4 {
        return Arc::new(DataType::simple(NATIVE[pick % NATIVE.len()]));
    }
    let frozen = depth > 0;
    Arc::new(match pick - NATIVE.len() {
        0 => DataType::new(CASS_VALUE_TYPE_LIST, frozen, sub_types(input, depth, 1)),
        1 => DataType::new(CASS_VALUE_TYPE_SET, frozen, sub_types(input, depth, 1)),
        2 => DataType::new(CASS_VALUE_TYPE_MAP, frozen, sub_types(input, depth, 2)),
        3 => {
            let n = input.byte() as usize % 4 + 1;
            DataType::new(CASS_VALUE_TYPE_TUPLE, true, sub_types(input, depth, n))
        }
        4 => {
            let n = input.byte() as usize % 4 + 1;
            let fields = sub_types(input, depth, n).into_iter().enumerate().map(|(i, t)| (format!("f{i}"), t)).collect();
            DataType::user_type("fuzz", "fuzz", frozen, fields)
        }
        _ => {
            // Its elements of a fixed size, or each after a vint length.
            let size = [None, Some(1), Some(4), Some(8), Some(16)][input.byte() as usize % 5];
            let dimensions = u16::from(input.byte() % 5) + 1;
            let mut vector = DataType::new(CASS_VALUE_TYPE_LIST, true, sub_types(input, depth, 1));
            vector.vector = Some((dimensions, size));
            vector
        }
    })
}

fn sub_types(input: &mut Input, depth: u32, n: usize) -> Vec<Arc<DataType>> {
    (0..n).map(|_| data_type(input, depth + 1)).collect()
}

/// The bounds of the page: every byte a getter hands out lies within them.
struct Page {
    start: usize,
    end: usize,
}

impl Page {
    fn check(&self, p: *const u8, n: usize) {
        if n == 0 {
            return;
        }
        let a = p as usize;
        assert!(a >= self.start && a.checked_add(n).is_some_and(|e| e <= self.end), "bytes handed out beyond the page");
    }
}

/// Reads a value through every getter and walks its items; returns the
/// count of values read.
unsafe fn walk(v: *const CassValue, page: &Page, depth: u32) -> usize {
    let mut seen = 1;
    let (mut b, mut n) = (std::ptr::null::<u8>(), 0usize);
    if cass_value_get_bytes(v, &mut b, &mut n) == crate::error::CASS_OK {
        page.check(b, n);
    }
    let mut s = std::ptr::null();
    if cass_value_get_string(v, &mut s, &mut n) == crate::error::CASS_OK {
        page.check(s as *const u8, n);
    }
    let (mut scale, mut varint) = (0i32, std::ptr::null::<u8>());
    if cass_value_get_decimal(v, &mut varint, &mut n, &mut scale) == crate::error::CASS_OK {
        page.check(varint, n);
    }
    let (mut i8v, mut i16v, mut i32v, mut u32v, mut i64v) = (0i8, 0i16, 0i32, 0u32, 0i64);
    let (mut f32v, mut f64v, mut boolv) = (0f32, 0f64, 0u32);
    let (mut uuid, mut inet) = (CassUuid::default(), CassInet::default());
    let (mut months, mut days, mut nanos) = (0i32, 0i32, 0i64);
    cass_value_get_int8(v, &mut i8v);
    cass_value_get_int16(v, &mut i16v);
    cass_value_get_int32(v, &mut i32v);
    cass_value_get_uint32(v, &mut u32v);
    cass_value_get_int64(v, &mut i64v);
    cass_value_get_float(v, &mut f32v);
    cass_value_get_double(v, &mut f64v);
    cass_value_get_bool(v, &mut boolv);
    cass_value_get_uuid(v, &mut uuid);
    if cass_value_get_inet(v, &mut inet) == crate::error::CASS_OK {
        assert!(matches!(inet.address_length, 4 | 16));
    }
    cass_value_get_duration(v, &mut months, &mut days, &mut nanos);
    cass_value_is_null(v);
    cass_value_type(v);
    cass_value_is_collection(v);
    cass_value_primary_sub_type(v);
    cass_value_secondary_sub_type(v);
    let count = cass_value_item_count(v);
    if depth > 8 {
        return seen;
    }
    let walk_items = |it: *mut CassIterator, get: unsafe extern "C" fn(*mut CassIterator) -> *const CassValue| {
        let mut seen = 0;
        let mut items = 0;
        while cass_iterator_next(it) != 0 {
            items += 1;
            seen += walk(get(it), page, depth + 1);
        }
        cass_iterator_free(it);
        (seen, items)
    };
    if let Some(it) = non_null(cass_iterator_from_collection(v)) {
        let (s, items) = walk_items(it, cass_iterator_get_value);
        seen += s;
        let per = if cass_value_type(v) == CASS_VALUE_TYPE_MAP { 2 } else { 1 };
        assert!(items / per == count, "a collection gave another number of items than its count");
    }
    if let Some(it) = non_null(cass_iterator_from_map(v)) {
        let mut entries = 0;
        while cass_iterator_next(it) != 0 {
            entries += 1;
            seen += walk(cass_iterator_get_map_key(it), page, depth + 1);
            seen += walk(cass_iterator_get_map_value(it), page, depth + 1);
        }
        cass_iterator_free(it);
        assert!(entries == count, "a map gave another number of entries than its count");
    }
    if let Some(it) = non_null(cass_iterator_from_tuple(v)) {
        seen += walk_items(it, cass_iterator_get_value).0;
    }
    if let Some(it) = non_null(cass_iterator_fields_from_user_type(v)) {
        while cass_iterator_next(it) != 0 {
            let (mut name, mut len) = (std::ptr::null(), 0usize);
            cass_iterator_get_user_type_field_name(it, &mut name, &mut len);
            seen += walk(cass_iterator_get_user_type_field_value(it), page, depth + 1);
        }
        cass_iterator_free(it);
    }
    seen
}

fn non_null(it: *mut CassIterator) -> Option<*mut CassIterator> {
    (!it.is_null()).then_some(it)
}

/// Decodes `data` as a type tree for one to four columns, a row count and
/// the bytes of the page's rows, and walks every value; returns the count
/// of values read (0 when the page is refused as malformed).
pub fn decode_page(data: &[u8]) -> usize {
    let mut input = Input(data);
    let ncols = input.byte() as usize % 4 + 1;
    let types: Vec<Arc<DataType>> = (0..ncols).map(|_| data_type(&mut input, 0)).collect();
    let nrows = input.byte() as usize;
    let frame = Bytes::copy_from_slice(input.0);
    let page = Page { start: frame.as_ptr() as usize, end: frame.as_ptr() as usize + frame.len() };
    let names = (0..ncols).map(|i| format!("c{i}")).collect();
    let Ok(result) = CassResult::assemble(Some(frame), names, types, nrows, None, None) else { return 0 };
    let mut seen = 0;
    unsafe {
        let rows = crate::iterator::cass_iterator_from_result(Arc::as_ptr(&result));
        while cass_iterator_next(rows) != 0 {
            let cols = cass_iterator_from_row(cass_iterator_get_row(rows));
            while cass_iterator_next(cols) != 0 {
                seen += walk(cass_iterator_get_column(cols), &page, 0);
            }
            cass_iterator_free(cols);
        }
        cass_iterator_free(rows);
    }
    seen
}
