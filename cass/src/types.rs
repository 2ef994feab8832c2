//! Data types as the interface describes them (`CassDataType`), made from
//! the crate's column types.  Values read from a result point at the data
//! type of their column, so a type tree lives as long as its result.

use std::ffi::{c_char, c_void};
use std::sync::Arc;

use scylla::frame::response::result::{CollectionType, ColumnType, NativeType};

use crate::ffi::{self, CassBool, TAG_DATA_TYPE};

pub type CassValueType = u32;
pub const CASS_VALUE_TYPE_UNKNOWN: CassValueType = 0xFFFF;
pub const CASS_VALUE_TYPE_CUSTOM: CassValueType = 0x0000;
pub const CASS_VALUE_TYPE_ASCII: CassValueType = 0x0001;
pub const CASS_VALUE_TYPE_BIGINT: CassValueType = 0x0002;
pub const CASS_VALUE_TYPE_BLOB: CassValueType = 0x0003;
pub const CASS_VALUE_TYPE_BOOLEAN: CassValueType = 0x0004;
pub const CASS_VALUE_TYPE_COUNTER: CassValueType = 0x0005;
pub const CASS_VALUE_TYPE_DECIMAL: CassValueType = 0x0006;
pub const CASS_VALUE_TYPE_DOUBLE: CassValueType = 0x0007;
pub const CASS_VALUE_TYPE_FLOAT: CassValueType = 0x0008;
pub const CASS_VALUE_TYPE_INT: CassValueType = 0x0009;
pub const CASS_VALUE_TYPE_TEXT: CassValueType = 0x000A;
pub const CASS_VALUE_TYPE_TIMESTAMP: CassValueType = 0x000B;
pub const CASS_VALUE_TYPE_UUID: CassValueType = 0x000C;
pub const CASS_VALUE_TYPE_VARCHAR: CassValueType = 0x000D;
pub const CASS_VALUE_TYPE_VARINT: CassValueType = 0x000E;
pub const CASS_VALUE_TYPE_TIMEUUID: CassValueType = 0x000F;
pub const CASS_VALUE_TYPE_INET: CassValueType = 0x0010;
pub const CASS_VALUE_TYPE_DATE: CassValueType = 0x0011;
pub const CASS_VALUE_TYPE_TIME: CassValueType = 0x0012;
pub const CASS_VALUE_TYPE_SMALL_INT: CassValueType = 0x0013;
pub const CASS_VALUE_TYPE_TINY_INT: CassValueType = 0x0014;
pub const CASS_VALUE_TYPE_DURATION: CassValueType = 0x0015;
pub const CASS_VALUE_TYPE_LIST: CassValueType = 0x0020;
pub const CASS_VALUE_TYPE_MAP: CassValueType = 0x0021;
pub const CASS_VALUE_TYPE_SET: CassValueType = 0x0022;
pub const CASS_VALUE_TYPE_UDT: CassValueType = 0x0030;
pub const CASS_VALUE_TYPE_TUPLE: CassValueType = 0x0031;

/// Compared and hashed by structure, so equal types can be shared.
#[repr(C)]
#[derive(PartialEq, Eq, Hash)]
pub struct DataType {
    tag: u32,
    pub value_type: CassValueType,
    pub frozen: bool,
    /// Element types (list, set), key and value (map), items (tuple) or
    /// fields (user type).
    pub sub_types: Vec<Arc<DataType>>,
    /// Field names of a user type, in declared order.
    pub field_names: Vec<String>,
    /// Name and keyspace of a user type; class name of a custom type.
    pub type_name: String,
    pub keyspace: String,
    /// A vector's dimensions and the size of each element where the
    /// element's type has a fixed one; the vector is then a frozen list of
    /// its element type, whose bytes are its elements one after another
    /// (each with its length, as an unsigned vint, where none is fixed).
    pub vector: Option<(u16, Option<usize>)>,
}

pub type CassDataType = DataType;

impl DataType {
    pub fn simple(value_type: CassValueType) -> DataType {
        DataType {
            tag: TAG_DATA_TYPE,
            value_type,
            frozen: false,
            sub_types: Vec::new(),
            field_names: Vec::new(),
            type_name: String::new(),
            keyspace: String::new(),
            vector: None,
        }
    }

    pub fn new(value_type: CassValueType, frozen: bool, sub_types: Vec<Arc<DataType>>) -> DataType {
        DataType { frozen, sub_types, ..DataType::simple(value_type) }
    }

    /// A user type with its fields in order.
    pub fn user_type(keyspace: &str, name: &str, frozen: bool, fields: Vec<(String, Arc<DataType>)>) -> DataType {
        let (field_names, sub_types) = fields.into_iter().unzip();
        DataType { field_names, type_name: name.into(), keyspace: keyspace.into(), ..DataType::new(CASS_VALUE_TYPE_UDT, frozen, sub_types) }
    }

    /// The data type of a column of a result or a marker (text reads as
    /// varchar, as the protocol reports it).
    pub fn from_column_type(t: &ColumnType) -> Arc<DataType> {
        Self::build(t, CASS_VALUE_TYPE_VARCHAR)
    }

    /// The data type of a column of the schema, where text is text.
    pub fn from_schema_type(t: &ColumnType) -> Arc<DataType> {
        Self::build(t, CASS_VALUE_TYPE_TEXT)
    }

    /// A user type of the schema (not frozen itself).
    pub fn from_user_type(u: &scylla::frame::response::result::UserDefinedType) -> Arc<DataType> {
        Arc::new(Self::udt(u, false, CASS_VALUE_TYPE_TEXT))
    }

    fn udt(u: &scylla::frame::response::result::UserDefinedType, frozen: bool, text: CassValueType) -> DataType {
        DataType {
            frozen,
            sub_types: u.field_types.iter().map(|(_, t)| Self::build(t, text)).collect(),
            field_names: u.field_types.iter().map(|(n, _)| n.to_string()).collect(),
            type_name: u.name.to_string(),
            keyspace: u.keyspace.to_string(),
            ..DataType::simple(CASS_VALUE_TYPE_UDT)
        }
    }

    fn build(t: &ColumnType, text: CassValueType) -> Arc<DataType> {
        let sub = |e: &ColumnType| Self::build(e, text);
        Arc::new(match t {
            ColumnType::Native(NativeType::Text) => DataType::simple(text),
            ColumnType::Native(n) => DataType::simple(native_value_type(n)),
            ColumnType::Collection { frozen, typ } => match typ {
                CollectionType::List(e) => DataType::new(CASS_VALUE_TYPE_LIST, *frozen, vec![sub(e)]),
                CollectionType::Set(e) => DataType::new(CASS_VALUE_TYPE_SET, *frozen, vec![sub(e)]),
                CollectionType::Map(k, v) => DataType::new(CASS_VALUE_TYPE_MAP, *frozen, vec![sub(k), sub(v)]),
                _ => DataType::simple(CASS_VALUE_TYPE_CUSTOM),
            },
            ColumnType::Tuple(items) => DataType::new(CASS_VALUE_TYPE_TUPLE, true, items.iter().map(sub).collect()),
            ColumnType::UserDefinedType { frozen, definition } => Self::udt(definition, *frozen, text),
            // Read as a frozen list of its elements.
            ColumnType::Vector { typ, dimensions } => DataType {
                type_name: "vector".into(),
                vector: Some((*dimensions, typ.type_size_for_vector())),
                ..DataType::new(CASS_VALUE_TYPE_LIST, true, vec![sub(typ)])
            },
            _ => DataType::simple(CASS_VALUE_TYPE_CUSTOM),
        })
    }

    pub fn field_index(&self, name: &[u8]) -> Option<usize> {
        self.field_names.iter().position(|n| n.as_bytes() == name)
    }
}

pub fn native_value_type(n: &NativeType) -> CassValueType {
    match n {
        NativeType::Ascii => CASS_VALUE_TYPE_ASCII,
        NativeType::Boolean => CASS_VALUE_TYPE_BOOLEAN,
        NativeType::Blob => CASS_VALUE_TYPE_BLOB,
        NativeType::Counter => CASS_VALUE_TYPE_COUNTER,
        NativeType::Date => CASS_VALUE_TYPE_DATE,
        NativeType::Decimal => CASS_VALUE_TYPE_DECIMAL,
        NativeType::Double => CASS_VALUE_TYPE_DOUBLE,
        NativeType::Duration => CASS_VALUE_TYPE_DURATION,
        NativeType::Float => CASS_VALUE_TYPE_FLOAT,
        NativeType::Int => CASS_VALUE_TYPE_INT,
        NativeType::BigInt => CASS_VALUE_TYPE_BIGINT,
        // The protocol has one code for text and varchar; results report it
        // as varchar.
        NativeType::Text => CASS_VALUE_TYPE_VARCHAR,
        NativeType::Timestamp => CASS_VALUE_TYPE_TIMESTAMP,
        NativeType::Inet => CASS_VALUE_TYPE_INET,
        NativeType::SmallInt => CASS_VALUE_TYPE_SMALL_INT,
        NativeType::TinyInt => CASS_VALUE_TYPE_TINY_INT,
        NativeType::Time => CASS_VALUE_TYPE_TIME,
        NativeType::Timeuuid => CASS_VALUE_TYPE_TIMEUUID,
        NativeType::Uuid => CASS_VALUE_TYPE_UUID,
        NativeType::Varint => CASS_VALUE_TYPE_VARINT,
        _ => CASS_VALUE_TYPE_CUSTOM,
    }
}

/// The interface's value type of one of the crate's column types.
pub fn column_value_type(t: &ColumnType) -> CassValueType {
    match t {
        ColumnType::Native(n) => native_value_type(n),
        ColumnType::Collection { typ: CollectionType::List(_), .. } => CASS_VALUE_TYPE_LIST,
        ColumnType::Collection { typ: CollectionType::Set(_), .. } => CASS_VALUE_TYPE_SET,
        ColumnType::Collection { typ: CollectionType::Map(..), .. } => CASS_VALUE_TYPE_MAP,
        ColumnType::Tuple(_) => CASS_VALUE_TYPE_TUPLE,
        ColumnType::UserDefinedType { .. } => CASS_VALUE_TYPE_UDT,
        _ => CASS_VALUE_TYPE_CUSTOM,
    }
}

/// The data types of a session's schema snapshots.  Every snapshot takes
/// its column and user types from here, so equal types are one object and a
/// pointer taken from any snapshot stays valid for the session's life, however
/// many snapshots it makes; the set grows only by types not seen before.
#[derive(Default)]
pub struct TypeCache(std::collections::HashSet<Arc<DataType>>);

impl TypeCache {
    /// The session's copy of `t`.
    pub fn share(&mut self, t: Arc<DataType>) -> Arc<DataType> {
        if let Some(known) = self.0.get(&t) {
            return known.clone();
        }
        self.0.insert(t.clone());
        t
    }
}

/// Hands a new reference to C.
pub fn into_raw(t: Arc<DataType>) -> *const CassDataType {
    ffi::give_arc(t)
}

/// A new reference from a pointer that C holds.
///
/// # Safety
/// `p` is null or a pointer C holds (see `ffi::handle`).
pub(crate) unsafe fn clone_raw(p: *const CassDataType) -> Option<Arc<DataType>> {
    if p.is_null() || ffi::tag_of(p as *const c_void) != TAG_DATA_TYPE {
        return None;
    }
    Arc::increment_strong_count(p);
    Some(Arc::from_raw(p))
}

/// Frees the reference C held.
///
/// # Safety
/// Called only by `ffi::release_any`, once it has taken the handle out of
/// the live set.
pub(crate) unsafe fn release(p: *const CassDataType) {
    drop(Arc::from_raw(p));
}

unsafe fn data_type<'a>(p: *const CassDataType) -> Option<&'a DataType> {
    ffi::handle(p, TAG_DATA_TYPE)
}

#[no_mangle]
pub unsafe extern "C" fn cass_data_type_free(data_type: *mut CassDataType) {
    ffi::guard((), || ffi::release_any(data_type as *mut c_void))
}

#[no_mangle]
pub unsafe extern "C" fn cass_data_type_type(dt: *const CassDataType) -> CassValueType {
    ffi::guard(CASS_VALUE_TYPE_UNKNOWN, || data_type(dt).map_or(CASS_VALUE_TYPE_UNKNOWN, |d| d.value_type))
}

#[no_mangle]
pub unsafe extern "C" fn cass_data_type_is_frozen(dt: *const CassDataType) -> CassBool {
    ffi::guard(ffi::CASS_FALSE, || data_type(dt).map_or(ffi::CASS_FALSE, |d| d.frozen as CassBool))
}

#[no_mangle]
pub unsafe extern "C" fn cass_data_type_sub_type_count(dt: *const CassDataType) -> usize {
    ffi::guard(0, || data_type(dt).map_or(0, |d| d.sub_types.len()))
}

#[no_mangle]
pub unsafe extern "C" fn cass_data_sub_type_count(dt: *const CassDataType) -> usize {
    cass_data_type_sub_type_count(dt)
}

#[no_mangle]
pub unsafe extern "C" fn cass_data_type_sub_data_type(dt: *const CassDataType, index: usize) -> *const CassDataType {
    ffi::guard(std::ptr::null(), || match data_type(dt).and_then(|d| d.sub_types.get(index)) {
        Some(s) => Arc::as_ptr(s),
        None => std::ptr::null(),
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_data_type_sub_data_type_by_name(dt: *const CassDataType, name: *const c_char) -> *const CassDataType {
    cass_data_type_sub_data_type_by_name_n(dt, name, ffi::bytes_z(name).len())
}

#[no_mangle]
pub unsafe extern "C" fn cass_data_type_sub_data_type_by_name_n(
    dt: *const CassDataType,
    name: *const c_char,
    name_length: usize,
) -> *const CassDataType {
    ffi::guard(std::ptr::null(), || {
        let Some(d) = data_type(dt) else { return std::ptr::null() };
        match d.field_index(ffi::bytes_n(name, name_length)) {
            Some(i) => Arc::as_ptr(&d.sub_types[i]),
            None => std::ptr::null(),
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_data_type_sub_type_name(
    dt: *const CassDataType,
    index: usize,
    name: *mut *const c_char,
    name_length: *mut usize,
) -> u32 {
    ffi::guard_err(|| {
        let Some(d) = data_type(dt) else { return crate::error::CASS_ERROR_LIB_BAD_PARAMS };
        if d.value_type != CASS_VALUE_TYPE_UDT {
            return crate::error::CASS_ERROR_LIB_INVALID_VALUE_TYPE;
        }
        match d.field_names.get(index) {
            Some(n) => {
                ffi::out_text(n.as_bytes(), name, name_length);
                crate::error::CASS_OK
            }
            None => crate::error::CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS,
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_data_type_type_name(
    dt: *const CassDataType,
    type_name: *mut *const c_char,
    type_name_length: *mut usize,
) -> u32 {
    ffi::guard_err(|| {
        let Some(d) = data_type(dt) else { return crate::error::CASS_ERROR_LIB_BAD_PARAMS };
        if d.value_type != CASS_VALUE_TYPE_UDT {
            return crate::error::CASS_ERROR_LIB_INVALID_VALUE_TYPE;
        }
        ffi::out_text(d.type_name.as_bytes(), type_name, type_name_length);
        crate::error::CASS_OK
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_data_type_keyspace(
    dt: *const CassDataType,
    keyspace: *mut *const c_char,
    keyspace_length: *mut usize,
) -> u32 {
    ffi::guard_err(|| {
        let Some(d) = data_type(dt) else { return crate::error::CASS_ERROR_LIB_BAD_PARAMS };
        if d.value_type != CASS_VALUE_TYPE_UDT {
            return crate::error::CASS_ERROR_LIB_INVALID_VALUE_TYPE;
        }
        ffi::out_text(d.keyspace.as_bytes(), keyspace, keyspace_length);
        crate::error::CASS_OK
    })
}
