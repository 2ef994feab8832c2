//! Values read from a result (`CassValue`) and their strict getters, and the
//! plain value structs `CassUuid` and `CassInet`.
//!
//! A value is a view of its bytes in the response frame and of its data type;
//! both belong to the result, so reading allocates nothing.

use std::ffi::c_char;

use crate::error::*;
use crate::ffi::{self, CassBool};
use crate::types::*;

#[repr(C)]
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq)]
pub struct CassUuid {
    pub time_and_version: u64,
    pub clock_seq_and_node: u64,
}

impl CassUuid {
    /// From the 16 canonical (network order) bytes.
    pub fn from_bytes(b: &[u8]) -> CassUuid {
        let hi = u64::from_be_bytes(b[0..8].try_into().unwrap());
        // time_low is bytes 0-3, time_mid 4-5, time_hi_and_version 6-7.
        let time_low = hi >> 32;
        let time_mid = (hi >> 16) & 0xFFFF;
        let time_hi = hi & 0xFFFF;
        CassUuid {
            time_and_version: time_low | (time_mid << 32) | (time_hi << 48),
            clock_seq_and_node: u64::from_be_bytes(b[8..16].try_into().unwrap()),
        }
    }

    pub fn to_bytes(&self) -> [u8; 16] {
        let t = self.time_and_version;
        let hi = ((t & 0xFFFF_FFFF) << 32) | (((t >> 32) & 0xFFFF) << 16) | ((t >> 48) & 0xFFFF);
        let mut out = [0u8; 16];
        out[0..8].copy_from_slice(&hi.to_be_bytes());
        out[8..16].copy_from_slice(&self.clock_seq_and_node.to_be_bytes());
        out
    }
}

#[repr(C)]
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq)]
pub struct CassInet {
    pub address: [u8; 16],
    pub address_length: u8,
}

impl CassInet {
    pub fn bytes(&self) -> Option<&[u8]> {
        match self.address_length {
            4 | 16 => Some(&self.address[..self.address_length as usize]),
            _ => None,
        }
    }
}

/// One value of a row, a collection, a tuple or a user type.
#[repr(C)]
#[derive(Clone, Copy)]
pub struct CassValue {
    pub data_type: *const DataType,
    pub data: *const u8,
    /// Byte count; negative for null.
    pub len: i32,
}

unsafe impl Send for CassValue {}
unsafe impl Sync for CassValue {}

impl CassValue {
    pub const EMPTY: CassValue = CassValue { data_type: std::ptr::null(), data: std::ptr::null(), len: -1 };

    pub fn value_type(&self) -> CassValueType {
        if self.data_type.is_null() {
            CASS_VALUE_TYPE_UNKNOWN
        } else {
            unsafe { (*self.data_type).value_type }
        }
    }

    pub fn data_type(&self) -> Option<&DataType> {
        unsafe { self.data_type.as_ref() }
    }

    pub fn is_null(&self) -> bool {
        self.len < 0
    }

    pub fn bytes(&self) -> &[u8] {
        if self.len <= 0 || self.data.is_null() {
            &[]
        } else {
            unsafe { std::slice::from_raw_parts(self.data, self.len as usize) }
        }
    }

    /// The bytes of a non-null value of one of the given types.
    // Inlined into each getter, as its constant list of types is: a getter
    // runs once per value read, and the call would double its cost.
    #[inline]
    fn checked(&self, accepted: &[CassValueType]) -> Result<&[u8], CassError> {
        if self.is_null() {
            return Err(CASS_ERROR_LIB_NULL_VALUE);
        }
        if !accepted.contains(&self.value_type()) {
            return Err(CASS_ERROR_LIB_INVALID_VALUE_TYPE);
        }
        Ok(self.bytes())
    }

    #[inline]
    fn fixed<const N: usize>(&self, accepted: &[CassValueType]) -> Result<[u8; N], CassError> {
        let b = self.checked(accepted)?;
        if b.len() < N {
            return Err(CASS_ERROR_LIB_NOT_ENOUGH_DATA);
        }
        if b.len() > N {
            return Err(CASS_ERROR_LIB_INVALID_DATA);
        }
        Ok(b.try_into().unwrap())
    }
}

/// Reads a `[bytes]` cell from `buf` at `*pos`: the value's pointer and its
/// length, negative for null.  `None` when the buffer is too short.
pub fn read_cell(buf: &[u8], pos: &mut usize) -> Option<(*const u8, i32)> {
    let head = buf.get(*pos..*pos + 4)?;
    let len = i32::from_be_bytes(head.try_into().unwrap());
    *pos += 4;
    if len < 0 {
        return Some((std::ptr::null(), -1));
    }
    let body = buf.get(*pos..*pos + len as usize)?;
    *pos += len as usize;
    Some((body.as_ptr(), len))
}

unsafe fn value<'a>(p: *const CassValue) -> Option<&'a CassValue> {
    p.as_ref()
}

unsafe fn write_out<T>(out: *mut T, v: T) -> CassError {
    if out.is_null() {
        return CASS_ERROR_LIB_BAD_PARAMS;
    }
    *out = v;
    CASS_OK
}

macro_rules! getter {
    ($name:ident, $t:ty, $n:literal, [$($vt:expr),+], $conv:expr) => {
        #[no_mangle]
        pub unsafe extern "C" fn $name(v: *const CassValue, output: *mut $t) -> CassError {
            ffi::guard_err(|| {
                let Some(v) = value(v) else { return CASS_ERROR_LIB_BAD_PARAMS };
                match v.fixed::<$n>(&[$($vt),+]) {
                    Ok(b) => write_out(output, $conv(b)),
                    Err(e) => e,
                }
            })
        }
    };
}

getter!(cass_value_get_int8, i8, 1, [CASS_VALUE_TYPE_TINY_INT], i8::from_be_bytes);
getter!(cass_value_get_int16, i16, 2, [CASS_VALUE_TYPE_SMALL_INT], i16::from_be_bytes);
getter!(cass_value_get_int32, i32, 4, [CASS_VALUE_TYPE_INT], i32::from_be_bytes);
getter!(cass_value_get_uint32, u32, 4, [CASS_VALUE_TYPE_DATE], u32::from_be_bytes);
getter!(
    cass_value_get_int64,
    i64,
    8,
    [CASS_VALUE_TYPE_BIGINT, CASS_VALUE_TYPE_COUNTER, CASS_VALUE_TYPE_TIMESTAMP, CASS_VALUE_TYPE_TIME],
    i64::from_be_bytes
);
getter!(cass_value_get_float, f32, 4, [CASS_VALUE_TYPE_FLOAT], f32::from_be_bytes);
getter!(cass_value_get_double, f64, 8, [CASS_VALUE_TYPE_DOUBLE], f64::from_be_bytes);
getter!(cass_value_get_bool, CassBool, 1, [CASS_VALUE_TYPE_BOOLEAN], |b: [u8; 1]| (b[0] != 0) as CassBool);
getter!(cass_value_get_uuid, CassUuid, 16, [CASS_VALUE_TYPE_UUID, CASS_VALUE_TYPE_TIMEUUID], |b: [u8; 16]| {
    CassUuid::from_bytes(&b)
});

#[no_mangle]
pub unsafe extern "C" fn cass_value_get_inet(v: *const CassValue, output: *mut CassInet) -> CassError {
    ffi::guard_err(|| {
        let Some(v) = value(v) else { return CASS_ERROR_LIB_BAD_PARAMS };
        let b = match v.checked(&[CASS_VALUE_TYPE_INET]) {
            Ok(b) => b,
            Err(e) => return e,
        };
        if b.len() != 4 && b.len() != 16 {
            return CASS_ERROR_LIB_INVALID_DATA;
        }
        let mut inet = CassInet { address: [0; 16], address_length: b.len() as u8 };
        inet.address[..b.len()].copy_from_slice(b);
        write_out(output, inet)
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_value_get_decimal(
    v: *const CassValue,
    varint: *mut *const u8,
    varint_size: *mut usize,
    scale: *mut i32,
) -> CassError {
    ffi::guard_err(|| {
        let Some(v) = value(v) else { return CASS_ERROR_LIB_BAD_PARAMS };
        let b = match v.checked(&[CASS_VALUE_TYPE_DECIMAL]) {
            Ok(b) => b,
            Err(e) => return e,
        };
        if b.len() < 4 {
            return CASS_ERROR_LIB_NOT_ENOUGH_DATA;
        }
        if varint.is_null() || varint_size.is_null() || scale.is_null() {
            return CASS_ERROR_LIB_BAD_PARAMS;
        }
        *scale = i32::from_be_bytes(b[..4].try_into().unwrap());
        *varint = b[4..].as_ptr();
        *varint_size = b.len() - 4;
        CASS_OK
    })
}

/// Reads a zig-zag variable-length integer of a duration.
fn read_vint(b: &[u8], pos: &mut usize) -> Option<i64> {
    let first = *b.get(*pos)?;
    *pos += 1;
    let extra = first.leading_ones() as usize;
    let mut v: u64 = if extra >= 8 { 0 } else { (first & (0xFF >> extra)) as u64 };
    for _ in 0..extra {
        v = (v << 8) | *b.get(*pos)? as u64;
        *pos += 1;
    }
    Some(((v >> 1) as i64) ^ -((v & 1) as i64))
}

#[no_mangle]
pub unsafe extern "C" fn cass_value_get_duration(
    v: *const CassValue,
    months: *mut i32,
    days: *mut i32,
    nanos: *mut i64,
) -> CassError {
    ffi::guard_err(|| {
        let Some(v) = value(v) else { return CASS_ERROR_LIB_BAD_PARAMS };
        let b = match v.checked(&[CASS_VALUE_TYPE_DURATION]) {
            Ok(b) => b,
            Err(e) => return e,
        };
        let mut pos = 0;
        let (Some(m), Some(d), Some(n)) = (read_vint(b, &mut pos), read_vint(b, &mut pos), read_vint(b, &mut pos)) else {
            return CASS_ERROR_LIB_NOT_ENOUGH_DATA;
        };
        // Months and days are 32-bit; bytes after the three parts are not a
        // duration either.
        let (Ok(m), Ok(d)) = (i32::try_from(m), i32::try_from(d)) else { return CASS_ERROR_LIB_INVALID_DATA };
        if pos != b.len() {
            return CASS_ERROR_LIB_INVALID_DATA;
        }
        if !months.is_null() {
            *months = m;
        }
        if !days.is_null() {
            *days = d;
        }
        if !nanos.is_null() {
            *nanos = n;
        }
        CASS_OK
    })
}

/// The raw bytes of a value of any type (blob, text, varint, ...).
#[no_mangle]
pub unsafe extern "C" fn cass_value_get_bytes(v: *const CassValue, output: *mut *const u8, output_size: *mut usize) -> CassError {
    ffi::guard_err(|| {
        let Some(v) = value(v) else { return CASS_ERROR_LIB_BAD_PARAMS };
        if v.is_null() {
            return CASS_ERROR_LIB_NULL_VALUE;
        }
        let b = v.bytes();
        if !output.is_null() {
            // An empty value still gets a valid pointer.
            *output = if b.is_empty() { b"".as_ptr() } else { b.as_ptr() };
        }
        if !output_size.is_null() {
            *output_size = b.len();
        }
        CASS_OK
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_value_get_string(v: *const CassValue, output: *mut *const c_char, output_size: *mut usize) -> CassError {
    cass_value_get_bytes(v, output as *mut *const u8, output_size)
}

#[no_mangle]
pub unsafe extern "C" fn cass_value_is_null(v: *const CassValue) -> CassBool {
    ffi::guard(ffi::CASS_TRUE, || value(v).map_or(ffi::CASS_TRUE, |v| v.is_null() as CassBool))
}

#[no_mangle]
pub unsafe extern "C" fn cass_value_type(v: *const CassValue) -> CassValueType {
    ffi::guard(CASS_VALUE_TYPE_UNKNOWN, || value(v).map_or(CASS_VALUE_TYPE_UNKNOWN, |v| v.value_type()))
}

#[no_mangle]
pub unsafe extern "C" fn cass_value_data_type(v: *const CassValue) -> *const DataType {
    ffi::guard(std::ptr::null(), || value(v).map_or(std::ptr::null(), |v| v.data_type))
}

unsafe fn sub_type(v: *const CassValue, i: usize) -> CassValueType {
    value(v)
        .and_then(|v| v.data_type())
        .and_then(|d| d.sub_types.get(i))
        .map_or(CASS_VALUE_TYPE_UNKNOWN, |t| t.value_type)
}

#[no_mangle]
pub unsafe extern "C" fn cass_value_primary_sub_type(v: *const CassValue) -> CassValueType {
    ffi::guard(CASS_VALUE_TYPE_UNKNOWN, || sub_type(v, 0))
}

#[no_mangle]
pub unsafe extern "C" fn cass_value_secondary_sub_type(v: *const CassValue) -> CassValueType {
    ffi::guard(CASS_VALUE_TYPE_UNKNOWN, || sub_type(v, 1))
}

#[no_mangle]
pub unsafe extern "C" fn cass_value_is_collection(v: *const CassValue) -> CassBool {
    ffi::guard(ffi::CASS_FALSE, || {
        matches!(
            value(v).map(|v| v.value_type()),
            Some(CASS_VALUE_TYPE_LIST | CASS_VALUE_TYPE_SET | CASS_VALUE_TYPE_MAP)
        ) as CassBool
    })
}

/// Item count of a collection value (pairs for a map).
#[no_mangle]
pub unsafe extern "C" fn cass_value_item_count(v: *const CassValue) -> usize {
    ffi::guard(0, || {
        let Some(v) = value(v) else { return 0 };
        match v.value_type() {
            CASS_VALUE_TYPE_LIST | CASS_VALUE_TYPE_SET => crate::iterator::collection_count(v, 1),
            CASS_VALUE_TYPE_MAP => crate::iterator::collection_count(v, 2),
            CASS_VALUE_TYPE_TUPLE | CASS_VALUE_TYPE_UDT => v.data_type().map_or(0, |d| d.sub_types.len()),
            _ => 0,
        }
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_inet_init_v4(address: *const u8) -> CassInet {
    ffi::guard(CassInet::default(), || {
        let mut inet = CassInet { address: [0; 16], address_length: 4 };
        if !address.is_null() {
            std::ptr::copy_nonoverlapping(address, inet.address.as_mut_ptr(), 4);
        }
        inet
    })
}

#[no_mangle]
pub unsafe extern "C" fn cass_inet_init_v6(address: *const u8) -> CassInet {
    ffi::guard(CassInet::default(), || {
        let mut inet = CassInet { address: [0; 16], address_length: 16 };
        if !address.is_null() {
            std::ptr::copy_nonoverlapping(address, inet.address.as_mut_ptr(), 16);
        }
        inet
    })
}
