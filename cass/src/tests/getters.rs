//! Every typed getter over well-formed and malformed bytes: a value or an
//! error code, never a read beyond the value's bytes.

use super::*;
use crate::error::*;
use crate::ffi::CassBool;
use crate::value::*;

type Getter<T> = unsafe extern "C" fn(*const CassValue, *mut T) -> CassError;

fn get<T: Default>(f: Getter<T>, t: CassValueType, bytes: Option<&[u8]>) -> Result<T, CassError> {
    let dt = ty(t);
    let v = value(&dt, bytes);
    let mut out = T::default();
    match unsafe { f(&v, &mut out) } {
        CASS_OK => Ok(out),
        e => Err(e),
    }
}

#[test]
fn fixed_width_values_read_big_endian() {
    assert_eq!(get(cass_value_get_int8, CASS_VALUE_TYPE_TINY_INT, Some(&[0xFF])), Ok(-1));
    assert_eq!(get(cass_value_get_int16, CASS_VALUE_TYPE_SMALL_INT, Some(&[0x80, 0])), Ok(i16::MIN));
    assert_eq!(get(cass_value_get_int32, CASS_VALUE_TYPE_INT, Some(&[0, 1, 0, 2])), Ok(65538));
    // A date is days with 2^31 as the epoch: unsigned.
    assert_eq!(get(cass_value_get_uint32, CASS_VALUE_TYPE_DATE, Some(&[0x80, 0, 0, 0])), Ok(1u32 << 31));
    for t in [CASS_VALUE_TYPE_BIGINT, CASS_VALUE_TYPE_COUNTER, CASS_VALUE_TYPE_TIMESTAMP, CASS_VALUE_TYPE_TIME] {
        assert_eq!(get(cass_value_get_int64, t, Some(&(-5i64).to_be_bytes())), Ok(-5), "type {t:#x}");
    }
    assert_eq!(get(cass_value_get_float, CASS_VALUE_TYPE_FLOAT, Some(&1.5f32.to_be_bytes())), Ok(1.5));
    assert_eq!(get(cass_value_get_double, CASS_VALUE_TYPE_DOUBLE, Some(&(-0.25f64).to_be_bytes())), Ok(-0.25));
    assert_eq!(get::<CassBool>(cass_value_get_bool, CASS_VALUE_TYPE_BOOLEAN, Some(&[0])), Ok(0));
    assert_eq!(get::<CassBool>(cass_value_get_bool, CASS_VALUE_TYPE_BOOLEAN, Some(&[2])), Ok(1));
    let raw: [u8; 16] = [0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x1D, 0xEF, 0x80, 1, 2, 3, 4, 5, 6, 7];
    for t in [CASS_VALUE_TYPE_UUID, CASS_VALUE_TYPE_TIMEUUID] {
        let u = get(cass_value_get_uuid, t, Some(&raw)).unwrap();
        assert_eq!(u.time_and_version, 0x1DEF_9ABC_1234_5678);
        assert_eq!(u.clock_seq_and_node, 0x8001_0203_0405_0607);
        assert_eq!(u.to_bytes(), raw);
    }
    let v4 = get(cass_value_get_inet, CASS_VALUE_TYPE_INET, Some(&[10, 0, 0, 1])).unwrap();
    assert_eq!((v4.address_length, &v4.address[..4]), (4, &[10, 0, 0, 1][..]));
    let v6 = get(cass_value_get_inet, CASS_VALUE_TYPE_INET, Some(&[0xFE; 16])).unwrap();
    assert_eq!((v6.address_length, v6.address), (16, [0xFE; 16]));
}

/// A getter of a fixed width, as a function of the type and bytes.
struct Fixed {
    name: &'static str,
    value_type: CassValueType,
    width: usize,
    read: fn(CassValueType, Option<&[u8]>) -> CassError,
    /// The same getter with a null output pointer.
    no_output: unsafe fn(*const CassValue) -> CassError,
}

macro_rules! fixed {
    ($f:ident, $t:ty, $vt:expr, $w:expr) => {
        Fixed {
            name: stringify!($f),
            value_type: $vt,
            width: $w,
            read: |t, b| get::<$t>($f, t, b).err().unwrap_or(CASS_OK),
            no_output: |v| unsafe { $f(v, std::ptr::null_mut()) },
        }
    };
}

#[test]
fn fixed_width_getters_refuse_what_is_not_their_value() {
    let getters = [
        fixed!(cass_value_get_int8, i8, CASS_VALUE_TYPE_TINY_INT, 1),
        fixed!(cass_value_get_int16, i16, CASS_VALUE_TYPE_SMALL_INT, 2),
        fixed!(cass_value_get_int32, i32, CASS_VALUE_TYPE_INT, 4),
        fixed!(cass_value_get_uint32, u32, CASS_VALUE_TYPE_DATE, 4),
        fixed!(cass_value_get_int64, i64, CASS_VALUE_TYPE_BIGINT, 8),
        fixed!(cass_value_get_float, f32, CASS_VALUE_TYPE_FLOAT, 4),
        fixed!(cass_value_get_double, f64, CASS_VALUE_TYPE_DOUBLE, 8),
        fixed!(cass_value_get_bool, CassBool, CASS_VALUE_TYPE_BOOLEAN, 1),
        fixed!(cass_value_get_uuid, CassUuid, CASS_VALUE_TYPE_UUID, 16),
    ];
    let bytes = [0x55u8; 17];
    for g in &getters {
        let n = g.name;
        assert_eq!((g.read)(g.value_type, Some(&bytes[..g.width])), CASS_OK, "{n}");
        assert_eq!((g.read)(g.value_type, Some(&bytes[..g.width - 1])), CASS_ERROR_LIB_NOT_ENOUGH_DATA, "{n}: short");
        assert_eq!((g.read)(g.value_type, Some(&bytes[..g.width + 1])), CASS_ERROR_LIB_INVALID_DATA, "{n}: long");
        assert_eq!((g.read)(g.value_type, None), CASS_ERROR_LIB_NULL_VALUE, "{n}: null");
        let other = if g.value_type == CASS_VALUE_TYPE_BLOB { CASS_VALUE_TYPE_INT } else { CASS_VALUE_TYPE_BLOB };
        assert_eq!((g.read)(other, Some(&bytes[..g.width])), CASS_ERROR_LIB_INVALID_VALUE_TYPE, "{n}: blob");
        let dt = ty(g.value_type);
        let v = value(&dt, Some(&bytes[..g.width]));
        assert_eq!(unsafe { (g.no_output)(&v) }, CASS_ERROR_LIB_BAD_PARAMS, "{n}: no output");
        assert_eq!(unsafe { (g.no_output)(std::ptr::null()) }, CASS_ERROR_LIB_BAD_PARAMS, "{n}: no value");
    }
    // A value of no known type (no data type at all) is not any of them.
    let v = CassValue { data_type: std::ptr::null(), data: bytes.as_ptr(), len: 4 };
    let mut out = 0i32;
    assert_eq!(unsafe { cass_value_get_int32(&v, &mut out) }, CASS_ERROR_LIB_INVALID_VALUE_TYPE);
    for len in [0usize, 3, 5, 15, 17] {
        assert_eq!(get(cass_value_get_inet, CASS_VALUE_TYPE_INET, Some(&bytes[..len])), Err(CASS_ERROR_LIB_INVALID_DATA), "inet of {len}");
    }
}

fn decimal(bytes: Option<&[u8]>) -> Result<(Vec<u8>, i32), CassError> {
    let dt = ty(CASS_VALUE_TYPE_DECIMAL);
    let v = value(&dt, bytes);
    let (mut p, mut n, mut scale) = (std::ptr::null(), 0usize, 0i32);
    match unsafe { cass_value_get_decimal(&v, &mut p, &mut n, &mut scale) } {
        CASS_OK => {
            assert!(within(bytes.unwrap(), p, n));
            Ok((unsafe { std::slice::from_raw_parts(p, n) }.to_vec(), scale))
        }
        e => Err(e),
    }
}

#[test]
fn decimals_are_a_scale_and_the_varint_bytes() {
    assert_eq!(decimal(Some(&[0, 0, 0, 2, 0x30, 0x39])), Ok((vec![0x30, 0x39], 2)));
    assert_eq!(decimal(Some(&[0xFF, 0xFF, 0xFF, 0xFD, 0x85])), Ok((vec![0x85], -3)));
    assert_eq!(decimal(Some(&[0, 0, 0, 0])), Ok((vec![], 0)));
    assert_eq!(decimal(Some(&[0, 0, 1])), Err(CASS_ERROR_LIB_NOT_ENOUGH_DATA));
    assert_eq!(decimal(None), Err(CASS_ERROR_LIB_NULL_VALUE));
    let dt = ty(CASS_VALUE_TYPE_DECIMAL);
    let v = value(&dt, Some(&[0, 0, 0, 1, 1]));
    assert_eq!(unsafe { cass_value_get_decimal(&v, std::ptr::null_mut(), std::ptr::null_mut(), std::ptr::null_mut()) }, CASS_ERROR_LIB_BAD_PARAMS);
}

fn duration(bytes: &[u8]) -> Result<(i32, i32, i64), CassError> {
    let dt = ty(CASS_VALUE_TYPE_DURATION);
    let v = value(&dt, Some(bytes));
    let (mut m, mut d, mut n) = (0, 0, 0);
    match unsafe { cass_value_get_duration(&v, &mut m, &mut d, &mut n) } {
        CASS_OK => Ok((m, d, n)),
        e => Err(e),
    }
}

#[test]
fn durations_are_three_zigzag_vints() {
    let full = |b: u8| [0xFF, b, b, b, b, b, b, b, b];
    let cases = [
        ("zero", vec![0, 0, 0], Ok((0, 0, 0))),
        ("signs", vec![2, 1, 3], Ok((1, -1, -2))),
        // 1000 zig-zagged is 2000 = 0x7D0: one extra byte.
        ("two-byte vint", vec![0, 0, 0x87, 0xD0], Ok((0, 0, 1000))),
        ("eight extra bytes", [&[0, 0][..], &full(0xFF)].concat(), Ok((0, 0, i64::MIN))),
        ("months beyond 32 bits", [&full(0x01)[..], &[0, 0]].concat(), Err(CASS_ERROR_LIB_INVALID_DATA)),
        ("a part missing", vec![0, 0], Err(CASS_ERROR_LIB_NOT_ENOUGH_DATA)),
        ("a vint cut short", vec![0, 0, 0xC0, 1], Err(CASS_ERROR_LIB_NOT_ENOUGH_DATA)),
        ("empty", vec![], Err(CASS_ERROR_LIB_NOT_ENOUGH_DATA)),
        ("bytes after the parts", vec![0, 0, 0, 0], Err(CASS_ERROR_LIB_INVALID_DATA)),
    ];
    for (what, bytes, want) in cases {
        assert_eq!(duration(&bytes), want, "{what}");
    }
}

#[test]
fn bytes_and_texts_of_any_type() {
    let raw = [0x01u8, 0x00, 0xFF];
    for t in [CASS_VALUE_TYPE_VARINT, CASS_VALUE_TYPE_BLOB, CASS_VALUE_TYPE_VARCHAR, CASS_VALUE_TYPE_INT] {
        let dt = ty(t);
        let v = value(&dt, Some(&raw));
        let (mut p, mut n) = (std::ptr::null(), 0usize);
        assert_eq!(unsafe { cass_value_get_bytes(&v, &mut p, &mut n) }, CASS_OK);
        assert_eq!((p, n), (raw.as_ptr(), 3));
    }
    // An empty value has a valid pointer; a null has none.
    let dt = ty(CASS_VALUE_TYPE_VARCHAR);
    let empty = value(&dt, Some(&[]));
    let (mut p, mut n) = (std::ptr::null(), 9usize);
    assert_eq!(unsafe { cass_value_get_string(&empty, &mut p, &mut n) }, CASS_OK);
    assert!(!p.is_null());
    assert_eq!(n, 0);
    let null = value(&dt, None);
    assert_eq!(unsafe { cass_value_get_string(&null, &mut p, &mut n) }, CASS_ERROR_LIB_NULL_VALUE);
    assert_eq!(unsafe { cass_value_get_bytes(std::ptr::null(), &mut (p as *const u8), &mut n) }, CASS_ERROR_LIB_BAD_PARAMS);
}

#[test]
fn inet_values_made_by_the_caller() {
    let v4 = unsafe { cass_inet_init_v4([192, 168, 0, 1].as_ptr()) };
    assert_eq!((v4.address_length, &v4.address[..4]), (4, &[192, 168, 0, 1][..]));
    let v6 = unsafe { cass_inet_init_v6([7u8; 16].as_ptr()) };
    assert_eq!((v6.address_length, v6.address), (16, [7; 16]));
    let none = unsafe { cass_inet_init_v4(std::ptr::null()) };
    assert_eq!((none.address_length, none.address), (4, [0; 16]));
}
