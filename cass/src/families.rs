//! The kinds of value that can be bound, appended or set, written once: each
//! entry is the name suffix of the C functions, their value parameters and
//! the conversion of those parameters into an owned `Value`.

/// Calls `$m!(suffix, (params), conversion)` for every kind of value but
/// the texts.  The conversion is an expression of type
/// `Result<Value, CassError>`.
macro_rules! for_each_non_text_family {
    ($m:ident) => {
        $m!(bool, (value: $crate::ffi::CassBool), Ok(Value::Bool(value != 0)));
        $m!(int8, (value: i8), Ok(Value::I8(value)));
        $m!(int16, (value: i16), Ok(Value::I16(value)));
        $m!(int32, (value: i32), Ok(Value::I32(value)));
        $m!(uint32, (value: u32), Ok(Value::U32(value)));
        $m!(int64, (value: i64), Ok(Value::I64(value)));
        $m!(float, (value: f32), Ok(Value::F32(value)));
        $m!(double, (value: f64), Ok(Value::F64(value)));
        $m!(decimal, (varint: *const u8, varint_size: usize, scale: i32),
            Ok(Value::Decimal($crate::ffi::bytes_n(varint as *const _, varint_size).to_vec(), scale)));
        $m!(uuid, (value: $crate::value::CassUuid), Ok(Value::Uuid(value.to_bytes())));
        $m!(inet, (value: $crate::value::CassInet),
            value.bytes().map(|b| Value::Inet(b.to_vec())).ok_or($crate::error::CASS_ERROR_LIB_BAD_PARAMS));
        $m!(bytes, (value: *const u8, value_size: usize),
            Ok(Value::Bytes($crate::ffi::bytes_n(value as *const _, value_size).to_vec())));
        $m!(collection, (value: *const $crate::collection::CassCollection),
            $crate::collection::collection_value(value));
        $m!(tuple, (value: *const $crate::collection::CassTuple), $crate::collection::tuple_value(value));
        $m!(user_type, (value: *const $crate::collection::CassUserType), $crate::collection::user_type_value(value));
    };
}

/// Every kind of value, texts included (by index and by appending).
macro_rules! for_each_family {
    ($m:ident) => {
        for_each_non_text_family!($m);
        $m!(string, (value: *const std::ffi::c_char), Ok(Value::Str($crate::ffi::bytes_z(value).to_vec())));
        $m!(string_n, (value: *const std::ffi::c_char, value_length: usize),
            Ok(Value::Str($crate::ffi::bytes_n(value, value_length).to_vec())));
    };
}

/// The setters by name: the text kinds are left out (their by-name forms
/// take the value length as well and are written out by hand) and null is
/// added.
macro_rules! for_each_named_family {
    ($m:ident) => {
        $m!(null, (), Ok(Value::Null));
        for_each_non_text_family!($m);
    };
}
