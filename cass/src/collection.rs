//! Values built by the caller to send: collections, tuples and user types.
//! Each keeps owned copies of what is appended or set; a typed one (made
//! from a data type) checks every item against its type.

use std::ffi::{c_char, c_void};
use std::sync::Arc;

use paste::paste;

use crate::error::*;
use crate::ffi::{self, TAG_COLLECTION, TAG_TUPLE, TAG_USER_TYPE};
use crate::serialize::{Coll, Tup, Udt, Value};
use crate::types::{self, CassDataType, DataType, CASS_VALUE_TYPE_LIST, CASS_VALUE_TYPE_MAP, CASS_VALUE_TYPE_SET, CASS_VALUE_TYPE_TUPLE, CASS_VALUE_TYPE_UDT};

#[repr(C)]
pub struct CassCollection {
    tag: u32,
    pub value: Coll,
}

#[repr(C)]
pub struct CassTuple {
    tag: u32,
    pub value: Tup,
}

#[repr(C)]
pub struct CassUserType {
    tag: u32,
    pub value: Udt,
}

/// # Safety
/// `p` is null or a pointer C holds (see `ffi::handle`).
pub(crate) unsafe fn collection_value(p: *const CassCollection) -> Result<Value, CassError> {
    ffi::handle(p, TAG_COLLECTION).map(|c| Value::Collection(Box::new(c.value.clone()))).ok_or(CASS_ERROR_LIB_BAD_PARAMS)
}

/// # Safety
/// `p` is null or a pointer C holds (see `ffi::handle`).
pub(crate) unsafe fn tuple_value(p: *const CassTuple) -> Result<Value, CassError> {
    ffi::handle(p, TAG_TUPLE).map(|t| Value::Tuple(Box::new(t.value.clone()))).ok_or(CASS_ERROR_LIB_BAD_PARAMS)
}

/// # Safety
/// `p` is null or a pointer C holds (see `ffi::handle`).
pub(crate) unsafe fn user_type_value(p: *const CassUserType) -> Result<Value, CassError> {
    ffi::handle(p, TAG_USER_TYPE).map(|u| Value::Udt(Box::new(u.value.clone()))).ok_or(CASS_ERROR_LIB_BAD_PARAMS)
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release_collection(p: *mut CassCollection) {
    drop(Box::from_raw(p));
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release_tuple(p: *mut CassTuple) {
    drop(Box::from_raw(p));
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release_user_type(p: *mut CassUserType) {
    drop(Box::from_raw(p));
}

// ---- collections -------------------------------------------------------

fn new_collection(kind: u32, item_count: usize, data_type: Option<Arc<DataType>>) -> *mut CassCollection {
    if !matches!(kind, CASS_VALUE_TYPE_LIST | CASS_VALUE_TYPE_SET | CASS_VALUE_TYPE_MAP) {
        return std::ptr::null_mut();
    }
    let cap = if kind == CASS_VALUE_TYPE_MAP { item_count.saturating_mul(2) } else { item_count }.min(1 << 16);
    ffi::give_box(Box::new(CassCollection {
        tag: TAG_COLLECTION,
        value: Coll { kind, items: Vec::with_capacity(cap), data_type },
    }))
}

/// `type` is the collection type: 32 list, 33 map, 34 set.
#[no_mangle]
pub extern "C" fn cass_collection_new(kind: u32, item_count: usize) -> *mut CassCollection {
    ffi::guard(std::ptr::null_mut(), || new_collection(kind, item_count, None))
}

#[no_mangle]
pub unsafe extern "C" fn cass_collection_new_from_data_type(dt: *const CassDataType, item_count: usize) -> *mut CassCollection {
    ffi::guard(std::ptr::null_mut(), || match types::clone_raw(dt) {
        Some(t) => new_collection(t.value_type, item_count, Some(t)),
        None => std::ptr::null_mut(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_collection_free(collection: *mut CassCollection) {
    ffi::guard((), || ffi::release_any(collection as *mut c_void))
}

#[no_mangle]
pub unsafe extern "C" fn cass_collection_data_type(collection: *const CassCollection) -> *const CassDataType {
    ffi::guard(std::ptr::null(), || {
        ffi::handle(collection, TAG_COLLECTION).and_then(|c| c.value.data_type.as_ref()).map_or(std::ptr::null(), Arc::as_ptr)
    })
}

unsafe fn append(collection: *mut CassCollection, v: Result<Value, CassError>) -> CassError {
    let Some(c) = ffi::handle_mut(collection, TAG_COLLECTION) else { return CASS_ERROR_LIB_BAD_PARAMS };
    let v = match v {
        Ok(v) => v,
        Err(e) => return e,
    };
    if let Some(t) = &c.value.data_type {
        let sub = if t.value_type == CASS_VALUE_TYPE_MAP { t.sub_types.get(c.value.items.len() % 2) } else { t.sub_types.first() };
        if let Some(sub) = sub {
            if let Err(e) = v.check(sub) {
                return e;
            }
        }
    }
    c.value.items.push(v);
    CASS_OK
}

macro_rules! collection_append {
    ($fam:ident, ($($p:ident : $t:ty),*), $conv:expr) => {
        paste! {
            #[no_mangle]
            pub unsafe extern "C" fn [<cass_collection_append_ $fam>](collection: *mut CassCollection, $($p: $t),*) -> CassError {
                ffi::guard_err(|| append(collection, $conv))
            }
        }
    };
}
for_each_family!(collection_append);

// ---- tuples ------------------------------------------------------------

#[no_mangle]
pub extern "C" fn cass_tuple_new(item_count: usize) -> *mut CassTuple {
    ffi::guard(std::ptr::null_mut(), || {
        ffi::give_box(Box::new(CassTuple {
            tag: TAG_TUPLE,
            value: Tup { items: vec![Value::Null; item_count.min(1 << 16)], data_type: None },
        }))
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_tuple_new_from_data_type(dt: *const CassDataType) -> *mut CassTuple {
    ffi::guard(std::ptr::null_mut(), || match types::clone_raw(dt) {
        Some(t) if t.value_type == CASS_VALUE_TYPE_TUPLE => ffi::give_box(Box::new(CassTuple {
            tag: TAG_TUPLE,
            value: Tup { items: vec![Value::Null; t.sub_types.len()], data_type: Some(t) },
        })),
        _ => std::ptr::null_mut(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_tuple_free(tuple: *mut CassTuple) {
    ffi::guard((), || ffi::release_any(tuple as *mut c_void))
}

#[no_mangle]
pub unsafe extern "C" fn cass_tuple_data_type(tuple: *const CassTuple) -> *const CassDataType {
    ffi::guard(std::ptr::null(), || {
        ffi::handle(tuple, TAG_TUPLE).and_then(|t| t.value.data_type.as_ref()).map_or(std::ptr::null(), Arc::as_ptr)
    })
}

unsafe fn tuple_set(tuple: *mut CassTuple, index: usize, v: Result<Value, CassError>) -> CassError {
    let Some(t) = ffi::handle_mut(tuple, TAG_TUPLE) else { return CASS_ERROR_LIB_BAD_PARAMS };
    let v = match v {
        Ok(v) => v,
        Err(e) => return e,
    };
    if index >= t.value.items.len() {
        return CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS;
    }
    if let Some(sub) = t.value.data_type.as_ref().and_then(|d| d.sub_types.get(index)) {
        if let Err(e) = v.check(sub) {
            return e;
        }
    }
    t.value.items[index] = v;
    CASS_OK
}

macro_rules! tuple_setter {
    ($fam:ident, ($($p:ident : $t:ty),*), $conv:expr) => {
        paste! {
            #[no_mangle]
            pub unsafe extern "C" fn [<cass_tuple_set_ $fam>](tuple: *mut CassTuple, index: usize, $($p: $t),*) -> CassError {
                ffi::guard_err(|| tuple_set(tuple, index, $conv))
            }
        }
    };
}
for_each_family!(tuple_setter);

#[no_mangle]
pub unsafe extern "C" fn cass_tuple_set_null(tuple: *mut CassTuple, index: usize) -> CassError {
    ffi::guard_err(|| tuple_set(tuple, index, Ok(Value::Null)))
}

// ---- user types --------------------------------------------------------

#[no_mangle]
pub unsafe extern "C" fn cass_user_type_new_from_data_type(dt: *const CassDataType) -> *mut CassUserType {
    ffi::guard(std::ptr::null_mut(), || match types::clone_raw(dt) {
        Some(t) if t.value_type == CASS_VALUE_TYPE_UDT => ffi::give_box(Box::new(CassUserType {
            tag: TAG_USER_TYPE,
            value: Udt { fields: vec![Value::Null; t.sub_types.len()], data_type: t },
        })),
        _ => std::ptr::null_mut(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_user_type_free(user_type: *mut CassUserType) {
    ffi::guard((), || ffi::release_any(user_type as *mut c_void))
}

#[no_mangle]
pub unsafe extern "C" fn cass_user_type_data_type(user_type: *const CassUserType) -> *const CassDataType {
    ffi::guard(std::ptr::null(), || ffi::handle(user_type, TAG_USER_TYPE).map_or(std::ptr::null(), |u| Arc::as_ptr(&u.value.data_type)))
}

unsafe fn user_type_set(user_type: *mut CassUserType, index: usize, v: Result<Value, CassError>) -> CassError {
    let Some(u) = ffi::handle_mut(user_type, TAG_USER_TYPE) else { return CASS_ERROR_LIB_BAD_PARAMS };
    let v = match v {
        Ok(v) => v,
        Err(e) => return e,
    };
    let Some(field_type) = u.value.data_type.sub_types.get(index) else { return CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS };
    if let Err(e) = v.check(field_type) {
        return e;
    }
    u.value.fields[index] = v;
    CASS_OK
}

unsafe fn user_type_set_by_name(user_type: *mut CassUserType, name: &[u8], v: Result<Value, CassError>) -> CassError {
    let Some(u) = ffi::handle_mut(user_type, TAG_USER_TYPE) else { return CASS_ERROR_LIB_BAD_PARAMS };
    match u.value.data_type.field_index(name) {
        Some(i) => user_type_set(user_type, i, v),
        None => CASS_ERROR_LIB_NAME_DOES_NOT_EXIST,
    }
}

macro_rules! user_type_setter {
    ($fam:ident, ($($p:ident : $t:ty),*), $conv:expr) => {
        paste! {
            #[no_mangle]
            pub unsafe extern "C" fn [<cass_user_type_set_ $fam>](user_type: *mut CassUserType, index: usize, $($p: $t),*) -> CassError {
                ffi::guard_err(|| user_type_set(user_type, index, $conv))
            }
        }
    };
}
for_each_family!(user_type_setter);

#[no_mangle]
pub unsafe extern "C" fn cass_user_type_set_null(user_type: *mut CassUserType, index: usize) -> CassError {
    ffi::guard_err(|| user_type_set(user_type, index, Ok(Value::Null)))
}

macro_rules! user_type_setter_by_name {
    ($fam:ident, ($($p:ident : $t:ty),*), $conv:expr) => {
        paste! {
            #[no_mangle]
            pub unsafe extern "C" fn [<cass_user_type_set_ $fam _by_name>](
                user_type: *mut CassUserType, name: *const c_char, $($p: $t),*) -> CassError {
                ffi::guard_err(|| user_type_set_by_name(user_type, ffi::bytes_z(name), $conv))
            }
            #[no_mangle]
            pub unsafe extern "C" fn [<cass_user_type_set_ $fam _by_name_n>](
                user_type: *mut CassUserType, name: *const c_char, name_length: usize, $($p: $t),*) -> CassError {
                ffi::guard_err(|| user_type_set_by_name(user_type, ffi::bytes_n(name, name_length), $conv))
            }
        }
    };
}
for_each_named_family!(user_type_setter_by_name);

#[no_mangle]
pub unsafe extern "C" fn cass_user_type_set_string_by_name(user_type: *mut CassUserType, name: *const c_char, value: *const c_char) -> CassError {
    ffi::guard_err(|| user_type_set_by_name(user_type, ffi::bytes_z(name), Ok(Value::Str(ffi::bytes_z(value).to_vec()))))
}

#[no_mangle]
pub unsafe extern "C" fn cass_user_type_set_string_by_name_n(
    user_type: *mut CassUserType,
    name: *const c_char,
    name_length: usize,
    value: *const c_char,
    value_length: usize,
) -> CassError {
    ffi::guard_err(|| {
        user_type_set_by_name(user_type, ffi::bytes_n(name, name_length), Ok(Value::Str(ffi::bytes_n(value, value_length).to_vec())))
    })
}
