//! Iterators (`CassIterator`) over the rows of a result, the columns of a
//! row, and the items of collections, maps, tuples and user types.
//!
//! Items are decoded one by one from their parent's bytes into the
//! iterator's current value, which is valid until the next step.

use std::ffi::{c_char, c_void};

use crate::error::*;
use crate::ffi::{self, CassBool, TAG_ITERATOR};
use crate::result::{self, CassResult, CassRow};
use crate::types::*;
use crate::schema::{CassColumnMeta, CassIndexMeta, CassKeyspaceMeta, CassTableMeta, MetaIter};
use crate::value::{read_cell, CassValue};

pub type CassIteratorType = u32;
pub const CASS_ITERATOR_TYPE_RESULT: CassIteratorType = 0;
pub const CASS_ITERATOR_TYPE_ROW: CassIteratorType = 1;
pub const CASS_ITERATOR_TYPE_COLLECTION: CassIteratorType = 2;
pub const CASS_ITERATOR_TYPE_MAP: CassIteratorType = 3;
pub const CASS_ITERATOR_TYPE_TUPLE: CassIteratorType = 4;
pub const CASS_ITERATOR_TYPE_USER_TYPE_FIELD: CassIteratorType = 5;
pub const CASS_ITERATOR_TYPE_KEYSPACE_META: CassIteratorType = 7;
pub const CASS_ITERATOR_TYPE_TABLE_META: CassIteratorType = 8;
pub const CASS_ITERATOR_TYPE_TYPE_META: CassIteratorType = 9;
pub const CASS_ITERATOR_TYPE_COLUMN_META: CassIteratorType = 12;
pub const CASS_ITERATOR_TYPE_INDEX_META: CassIteratorType = 13;

/// Walks the `[int length][bytes]` items of a parent value.
struct Items {
    data: *const u8,
    len: usize,
    pos: usize,
    /// Items still to read.
    remaining: usize,
    /// Index of the next item.
    index: usize,
    /// Items missing at the end read as nulls (the fields of a tuple or a
    /// user type written before the type grew); a collection whose bytes
    /// end early simply ends.
    short_is_null: bool,
    /// The items of a vector: without lengths where they have a fixed size
    /// (`Some(Some(size))`), each after its length as an unsigned vint
    /// where they have none (`Some(None)`).
    vector: Option<Option<usize>>,
}

impl Items {
    /// The items of a collection: a count, then `per` cells for each item
    /// (two for a map entry).  A negative count gives none.
    fn counted(v: &CassValue, per: usize) -> Items {
        let b = v.bytes();
        let remaining = match b.get(..4) {
            Some(h) => usize::try_from(i32::from_be_bytes(h.try_into().unwrap())).unwrap_or(0).saturating_mul(per),
            None => 0,
        };
        Items { data: b.as_ptr(), len: b.len(), pos: 4, remaining, index: 0, short_is_null: false, vector: None }
    }

    /// The items of a list, set or map, or of a vector (read as a list).
    fn of_collection(v: &CassValue, per: usize) -> Items {
        match v.data_type().and_then(|t| t.vector) {
            Some((dimensions, size)) => {
                let b = v.bytes();
                Items { data: b.as_ptr(), len: b.len(), pos: 0, remaining: dimensions as usize, index: 0, short_is_null: false, vector: Some(size) }
            }
            None => Items::counted(v, per),
        }
    }

    /// The `n` fields of a tuple or a user type, one cell each.
    fn fields(v: &CassValue, n: usize) -> Items {
        let b = v.bytes();
        Items { data: b.as_ptr(), len: b.len(), pos: 0, remaining: n, index: 0, short_is_null: true, vector: None }
    }

    /// The next item's pointer and length (negative for null); `None` at
    /// the end, and at the first cell that does not fit in the parent.
    fn next(&mut self) -> Option<(*const u8, i32)> {
        if self.remaining == 0 {
            return None;
        }
        self.remaining -= 1;
        self.index += 1;
        let buf = if self.len == 0 { &[][..] } else { unsafe { std::slice::from_raw_parts(self.data, self.len) } };
        if self.pos >= buf.len() && self.short_is_null {
            return Some((std::ptr::null(), -1));
        }
        let cell = match self.vector {
            Some(size) => read_vector_item(buf, &mut self.pos, size),
            None => read_cell(buf, &mut self.pos),
        };
        match cell {
            Some(c) => Some(c),
            None => {
                self.remaining = 0;
                None
            }
        }
    }
}

/// One element of a vector at `pos`: `size` bytes, or as many as the
/// unsigned vint before it says; `None` where the bytes end first.
fn read_vector_item(buf: &[u8], pos: &mut usize, size: Option<usize>) -> Option<(*const u8, i32)> {
    let len = match size {
        Some(n) => n,
        None => {
            let first = *buf.get(*pos)?;
            let extra = first.leading_ones() as usize;
            let mut v = if extra < 8 { u64::from(first & (0xFF >> extra)) } else { 0 };
            for b in buf.get(*pos + 1..*pos + 1 + extra)? {
                v = (v << 8) | u64::from(*b);
            }
            *pos += 1 + extra;
            usize::try_from(v).ok().filter(|n| *n <= i32::MAX as usize)?
        }
    };
    let body = buf.get(*pos..pos.checked_add(len)?)?;
    *pos += len;
    Some((body.as_ptr(), len as i32))
}

/// The items a collection value holds: as many as it claims, but only
/// those whose bytes are there (a map counts whole entries).  Walks the
/// cells' lengths; allocates nothing.
pub(crate) fn collection_count(v: &CassValue, per: usize) -> usize {
    let mut items = Items::of_collection(v, per);
    let mut cells = 0;
    while items.next().is_some() {
        cells += 1;
    }
    cells / per
}

enum Kind {
    Rows { result: *const CassResult, next: usize },
    Columns { row: *const CassRow, next: usize },
    /// A list or set, or a map read as keys and values alternately.
    Collection { items: Items, types: [*const DataType; 2], current: CassValue },
    Map { items: Items, types: [*const DataType; 2], key: CassValue, value: CassValue },
    /// Tuple items or user-type fields.
    Fields { items: Items, parent: *const DataType, udt: bool, current: CassValue },
    /// Keyspaces, tables, user types, columns or indexes of a schema snapshot.
    Meta(MetaIter),
}

#[repr(C)]
pub struct CassIterator {
    tag: u32,
    kind: Kind,
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release(p: *mut CassIterator) {
    drop(Box::from_raw(p));
}

unsafe fn iter<'a>(p: *mut CassIterator) -> Option<&'a mut CassIterator> {
    ffi::handle_mut(p, TAG_ITERATOR)
}

fn boxed(kind: Kind) -> *mut CassIterator {
    ffi::give_box(Box::new(CassIterator { tag: TAG_ITERATOR, kind }))
}

fn sub_type_ptr(t: &DataType, i: usize) -> *const DataType {
    t.sub_types.get(i).map_or(std::ptr::null(), std::sync::Arc::as_ptr)
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_free(it: *mut CassIterator) {
    ffi::guard((), || ffi::release_any(it as *mut c_void))
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_from_result(r: *const CassResult) -> *mut CassIterator {
    ffi::guard(std::ptr::null_mut(), || match result::result(r) {
        Some(_) => boxed(Kind::Rows { result: r, next: 0 }),
        None => std::ptr::null_mut(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_from_row(row: *const CassRow) -> *mut CassIterator {
    ffi::guard(std::ptr::null_mut(), || if row.is_null() { std::ptr::null_mut() } else { boxed(Kind::Columns { row, next: 0 }) })
}

/// Lists and sets; a map gives its keys and values alternately.
#[no_mangle]
pub unsafe extern "C" fn cass_iterator_from_collection(v: *const CassValue) -> *mut CassIterator {
    ffi::guard(std::ptr::null_mut(), || {
        let Some(v) = v.as_ref() else { return std::ptr::null_mut() };
        let Some(t) = v.data_type() else { return std::ptr::null_mut() };
        let (per, types) = match t.value_type {
            CASS_VALUE_TYPE_LIST | CASS_VALUE_TYPE_SET => (1, [sub_type_ptr(t, 0), sub_type_ptr(t, 0)]),
            CASS_VALUE_TYPE_MAP => (2, [sub_type_ptr(t, 0), sub_type_ptr(t, 1)]),
            _ => return std::ptr::null_mut(),
        };
        boxed(Kind::Collection { items: Items::of_collection(v, per), types, current: CassValue::EMPTY })
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_from_map(v: *const CassValue) -> *mut CassIterator {
    ffi::guard(std::ptr::null_mut(), || {
        let Some(v) = v.as_ref() else { return std::ptr::null_mut() };
        let Some(t) = v.data_type() else { return std::ptr::null_mut() };
        if t.value_type != CASS_VALUE_TYPE_MAP {
            return std::ptr::null_mut();
        }
        boxed(Kind::Map {
            items: Items::counted(v, 2),
            types: [sub_type_ptr(t, 0), sub_type_ptr(t, 1)],
            key: CassValue::EMPTY,
            value: CassValue::EMPTY,
        })
    })
}

unsafe fn fields(v: *const CassValue, want: CassValueType) -> *mut CassIterator {
    let Some(v) = v.as_ref() else { return std::ptr::null_mut() };
    let Some(t) = v.data_type() else { return std::ptr::null_mut() };
    if t.value_type != want {
        return std::ptr::null_mut();
    }
    let n = if v.is_null() { 0 } else { t.sub_types.len() };
    boxed(Kind::Fields { items: Items::fields(v, n), parent: t, udt: want == CASS_VALUE_TYPE_UDT, current: CassValue::EMPTY })
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_from_tuple(v: *const CassValue) -> *mut CassIterator {
    ffi::guard(std::ptr::null_mut(), || fields(v, CASS_VALUE_TYPE_TUPLE))
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_fields_from_user_type(v: *const CassValue) -> *mut CassIterator {
    ffi::guard(std::ptr::null_mut(), || fields(v, CASS_VALUE_TYPE_UDT))
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_type(it: *mut CassIterator) -> CassIteratorType {
    ffi::guard(0, || match iter(it).map(|i| &i.kind) {
        Some(Kind::Rows { .. }) => CASS_ITERATOR_TYPE_RESULT,
        Some(Kind::Columns { .. }) => CASS_ITERATOR_TYPE_ROW,
        Some(Kind::Collection { .. }) => CASS_ITERATOR_TYPE_COLLECTION,
        Some(Kind::Map { .. }) => CASS_ITERATOR_TYPE_MAP,
        Some(Kind::Fields { udt: false, .. }) => CASS_ITERATOR_TYPE_TUPLE,
        Some(Kind::Fields { udt: true, .. }) => CASS_ITERATOR_TYPE_USER_TYPE_FIELD,
        Some(Kind::Meta(MetaIter::Keyspaces(..))) => CASS_ITERATOR_TYPE_KEYSPACE_META,
        Some(Kind::Meta(MetaIter::Tables(..))) => CASS_ITERATOR_TYPE_TABLE_META,
        Some(Kind::Meta(MetaIter::UserTypes(..))) => CASS_ITERATOR_TYPE_TYPE_META,
        Some(Kind::Meta(MetaIter::Columns(..))) => CASS_ITERATOR_TYPE_COLUMN_META,
        Some(Kind::Meta(MetaIter::Indexes(..))) => CASS_ITERATOR_TYPE_INDEX_META,
        None => 0,
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_next(it: *mut CassIterator) -> CassBool {
    ffi::guard(ffi::CASS_FALSE, || {
        let Some(it) = iter(it) else { return ffi::CASS_FALSE };
        let more = match &mut it.kind {
            Kind::Rows { result, next } => {
                let n = result::result(*result).map_or(0, |r| r.rows.len());
                if *next < n {
                    *next += 1;
                    true
                } else {
                    false
                }
            }
            Kind::Columns { row, next } => {
                if *next < (**row).count {
                    *next += 1;
                    true
                } else {
                    false
                }
            }
            Kind::Collection { items, types, current } => {
                let t = types[items.index % 2];
                match items.next() {
                    Some((data, len)) => {
                        *current = CassValue { data_type: t, data, len };
                        true
                    }
                    None => false,
                }
            }
            Kind::Map { items, types, key, value } => match (items.next(), items.next()) {
                (Some((kd, kl)), Some((vd, vl))) => {
                    *key = CassValue { data_type: types[0], data: kd, len: kl };
                    *value = CassValue { data_type: types[1], data: vd, len: vl };
                    true
                }
                _ => false,
            },
            Kind::Fields { items, parent, current, .. } => {
                let t = sub_type_ptr(&**parent, items.index);
                match items.next() {
                    Some((data, len)) => {
                        *current = CassValue { data_type: t, data, len };
                        true
                    }
                    None => false,
                }
            }
            Kind::Meta(m) => m.advance(),
        };
        more as CassBool
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_get_row(it: *mut CassIterator) -> *const CassRow {
    ffi::guard(std::ptr::null(), || match iter(it).map(|i| &i.kind) {
        Some(Kind::Rows { result, next }) if *next > 0 => {
            result::result(*result).and_then(|r| r.rows.get(*next - 1)).map_or(std::ptr::null(), |r| r as *const CassRow)
        }
        _ => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_get_column(it: *mut CassIterator) -> *const CassValue {
    ffi::guard(std::ptr::null(), || match iter(it).map(|i| &i.kind) {
        Some(Kind::Columns { row, next }) if *next > 0 => (**row).values.add(*next - 1),
        _ => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_get_value(it: *mut CassIterator) -> *const CassValue {
    ffi::guard(std::ptr::null(), || match iter(it).map(|i| &i.kind) {
        Some(Kind::Collection { items, current, .. }) if items.index > 0 => current as *const CassValue,
        Some(Kind::Fields { items, current, .. }) if items.index > 0 => current as *const CassValue,
        Some(Kind::Columns { row, next }) if *next > 0 => (**row).values.add(*next - 1),
        _ => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_get_map_key(it: *mut CassIterator) -> *const CassValue {
    ffi::guard(std::ptr::null(), || match iter(it).map(|i| &i.kind) {
        Some(Kind::Map { items, key, .. }) if items.index > 0 => key as *const CassValue,
        _ => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_get_map_value(it: *mut CassIterator) -> *const CassValue {
    ffi::guard(std::ptr::null(), || match iter(it).map(|i| &i.kind) {
        Some(Kind::Map { items, value, .. }) if items.index > 0 => value as *const CassValue,
        _ => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_get_user_type_field_name(
    it: *mut CassIterator,
    name: *mut *const c_char,
    name_length: *mut usize,
) -> CassError {
    ffi::guard_err(|| match iter(it).map(|i| &i.kind) {
        Some(Kind::Fields { items, parent, udt: true, .. }) if items.index > 0 => {
            match (&**parent).field_names.get(items.index - 1) {
                Some(n) => {
                    ffi::out_text(n.as_bytes(), name, name_length);
                    CASS_OK
                }
                None => CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS,
            }
        }
        _ => CASS_ERROR_LIB_BAD_PARAMS,
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_get_user_type_field_value(it: *mut CassIterator) -> *const CassValue {
    ffi::guard(std::ptr::null(), || match iter(it).map(|i| &i.kind) {
        Some(Kind::Fields { items, current, udt: true, .. }) if items.index > 0 => current as *const CassValue,
        _ => std::ptr::null(),
    })
}

pub fn from_meta(m: MetaIter) -> *mut CassIterator {
    boxed(Kind::Meta(m))
}

/// The current item of a metadata iterator of the kind `want` accepts.
unsafe fn meta_current<T>(it: *mut CassIterator, want: fn(&MetaIter) -> bool) -> *const T {
    match iter(it).map(|i| &i.kind) {
        Some(Kind::Meta(m)) if want(m) => m.current().map_or(std::ptr::null(), |p| p as *const T),
        _ => std::ptr::null(),
    }
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_get_keyspace_meta(it: *mut CassIterator) -> *const CassKeyspaceMeta {
    ffi::guard(std::ptr::null(), || meta_current(it, |m| matches!(m, MetaIter::Keyspaces(..))))
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_get_table_meta(it: *mut CassIterator) -> *const CassTableMeta {
    ffi::guard(std::ptr::null(), || meta_current(it, |m| matches!(m, MetaIter::Tables(..))))
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_get_user_type(it: *mut CassIterator) -> *const CassDataType {
    ffi::guard(std::ptr::null(), || meta_current(it, |m| matches!(m, MetaIter::UserTypes(..))))
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_get_column_meta(it: *mut CassIterator) -> *const CassColumnMeta {
    ffi::guard(std::ptr::null(), || meta_current(it, |m| matches!(m, MetaIter::Columns(..))))
}

#[no_mangle]
pub unsafe extern "C" fn cass_iterator_get_index_meta(it: *mut CassIterator) -> *const CassIndexMeta {
    ffi::guard(std::ptr::null(), || meta_current(it, |m| matches!(m, MetaIter::Indexes(..))))
}
