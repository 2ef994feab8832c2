//! Values to send (`Value`) and their serialisation against the column types
//! of a statement: the type checks of binding, appending and setting, and the
//! crate's row serialisation of a statement's bound values.

use std::sync::Arc;

use scylla::frame::response::result::{CollectionType, ColumnType};
use scylla::serialize::row::{RowSerializationContext, SerializeRow};
use scylla::serialize::writers::RowWriter;
use scylla::serialize::SerializationError;

use crate::error::*;
use crate::types::*;

/// An owned value, copied when it is bound, appended or set.
#[derive(Clone, Debug)]
pub enum Value {
    Null,
    Bool(bool),
    I8(i8),
    I16(i16),
    I32(i32),
    U32(u32),
    I64(i64),
    F32(f32),
    F64(f64),
    Decimal(Vec<u8>, i32),
    Uuid([u8; 16]),
    Inet(Vec<u8>),
    Bytes(Vec<u8>),
    Str(Vec<u8>),
    Collection(Box<Coll>),
    Tuple(Box<Tup>),
    Udt(Box<Udt>),
    /// Already serialised for its marker (a bound value of a prepared
    /// statement, checked when it was bound).
    Raw(Vec<u8>),
}

#[derive(Clone, Debug)]
pub struct Coll {
    pub kind: CassValueType,
    pub items: Vec<Value>,
    pub data_type: Option<Arc<DataType>>,
}

#[derive(Clone, Debug)]
pub struct Tup {
    pub items: Vec<Value>,
    pub data_type: Option<Arc<DataType>>,
}

#[derive(Clone, Debug)]
pub struct Udt {
    pub data_type: Arc<DataType>,
    pub fields: Vec<Value>,
}

impl std::fmt::Debug for DataType {
    fn fmt(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
        write!(f, "DataType({})", self.value_type)
    }
}

const ANY: &[CassValueType] = &[];

impl Value {
    /// The value types this kind of value may be sent as; empty for any.
    fn accepted(&self) -> &'static [CassValueType] {
        match self {
            Value::Null | Value::Raw(_) => ANY,
            Value::Bool(_) => &[CASS_VALUE_TYPE_BOOLEAN],
            Value::I8(_) => &[CASS_VALUE_TYPE_TINY_INT],
            Value::I16(_) => &[CASS_VALUE_TYPE_SMALL_INT],
            Value::I32(_) => &[CASS_VALUE_TYPE_INT],
            Value::U32(_) => &[CASS_VALUE_TYPE_DATE],
            Value::I64(_) => &[CASS_VALUE_TYPE_BIGINT, CASS_VALUE_TYPE_COUNTER, CASS_VALUE_TYPE_TIMESTAMP, CASS_VALUE_TYPE_TIME],
            Value::F32(_) => &[CASS_VALUE_TYPE_FLOAT],
            Value::F64(_) => &[CASS_VALUE_TYPE_DOUBLE],
            Value::Decimal(..) => &[CASS_VALUE_TYPE_DECIMAL],
            Value::Uuid(_) => &[CASS_VALUE_TYPE_UUID, CASS_VALUE_TYPE_TIMEUUID],
            Value::Inet(_) => &[CASS_VALUE_TYPE_INET],
            Value::Bytes(_) => &[CASS_VALUE_TYPE_BLOB, CASS_VALUE_TYPE_VARINT, CASS_VALUE_TYPE_CUSTOM],
            Value::Str(_) => &[CASS_VALUE_TYPE_ASCII, CASS_VALUE_TYPE_TEXT, CASS_VALUE_TYPE_VARCHAR],
            Value::Collection(c) => match c.kind {
                CASS_VALUE_TYPE_LIST => &[CASS_VALUE_TYPE_LIST],
                CASS_VALUE_TYPE_SET => &[CASS_VALUE_TYPE_SET],
                _ => &[CASS_VALUE_TYPE_MAP],
            },
            Value::Tuple(_) => &[CASS_VALUE_TYPE_TUPLE],
            Value::Udt(_) => &[CASS_VALUE_TYPE_UDT],
        }
    }

    fn fits(&self, vt: CassValueType) -> bool {
        let a = self.accepted();
        a.is_empty() || a.contains(&vt)
    }

    /// Checks a value against a data type of the interface (typed
    /// collections, tuples and user types).
    pub fn check(&self, t: &DataType) -> Result<(), CassError> {
        if !self.fits(t.value_type) {
            return Err(CASS_ERROR_LIB_INVALID_VALUE_TYPE);
        }
        match self {
            Value::Collection(c) if !t.sub_types.is_empty() => {
                for (i, item) in c.items.iter().enumerate() {
                    let sub = if t.value_type == CASS_VALUE_TYPE_MAP { &t.sub_types[(i % 2).min(t.sub_types.len() - 1)] } else { &t.sub_types[0] };
                    item.check(sub)?;
                }
                Ok(())
            }
            Value::Udt(u) if !t.type_name.is_empty() && u.data_type.type_name != t.type_name => Err(CASS_ERROR_LIB_INVALID_VALUE_TYPE),
            _ => Ok(()),
        }
    }
}

fn fail(code: CassError, what: impl std::fmt::Display) -> Failure {
    Failure::new(code, what.to_string())
}

/// Writes `[int length][content]` of a nested value; null as length -1.
fn write_nested(v: &Value, t: &ColumnType, out: &mut Vec<u8>) -> Result<(), Failure> {
    if let Value::Null = v {
        out.extend_from_slice(&(-1i32).to_be_bytes());
        return Ok(());
    }
    let at = out.len();
    out.extend_from_slice(&[0; 4]);
    write(v, t, out)?;
    let n = i32::try_from(out.len() - at - 4).map_err(|_| fail(CASS_ERROR_LIB_MESSAGE_ENCODE, "value too large"))?;
    out[at..at + 4].copy_from_slice(&n.to_be_bytes());
    Ok(())
}

/// Writes the content of a non-null value for a column of type `t`.
pub fn write(v: &Value, t: &ColumnType, out: &mut Vec<u8>) -> Result<(), Failure> {
    if let ColumnType::Vector { .. } = t {
        // Read as a list, but its bytes are not a list's.
        return Err(fail(CASS_ERROR_LIB_INVALID_VALUE_TYPE, "a vector value cannot be sent: write it in CQL (QueryMode=1)"));
    }
    let vt = column_value_type(t);
    if !v.fits(vt) {
        return Err(fail(
            CASS_ERROR_LIB_INVALID_VALUE_TYPE,
            format_args!("Invalid value type: a {} value cannot be sent as type {}", kind_name(v), vt),
        ));
    }
    match v {
        Value::Null => return Err(fail(CASS_ERROR_LIB_NULL_VALUE, "a null value inside a collection")),
        Value::Raw(b) | Value::Bytes(b) | Value::Str(b) | Value::Inet(b) => out.extend_from_slice(b),
        Value::Bool(b) => out.push(*b as u8),
        Value::I8(x) => out.extend_from_slice(&x.to_be_bytes()),
        Value::I16(x) => out.extend_from_slice(&x.to_be_bytes()),
        Value::I32(x) => out.extend_from_slice(&x.to_be_bytes()),
        Value::U32(x) => out.extend_from_slice(&x.to_be_bytes()),
        Value::I64(x) => out.extend_from_slice(&x.to_be_bytes()),
        Value::F32(x) => out.extend_from_slice(&x.to_be_bytes()),
        Value::F64(x) => out.extend_from_slice(&x.to_be_bytes()),
        Value::Uuid(b) => out.extend_from_slice(b),
        Value::Decimal(varint, scale) => {
            out.extend_from_slice(&scale.to_be_bytes());
            out.extend_from_slice(varint);
        }
        Value::Collection(c) => {
            let ColumnType::Collection { typ, .. } = t else { unreachable!() };
            match typ {
                CollectionType::List(e) | CollectionType::Set(e) => {
                    out.extend_from_slice(&(c.items.len() as i32).to_be_bytes());
                    for item in &c.items {
                        write_nested(item, e, out)?;
                    }
                }
                CollectionType::Map(k, val) => {
                    if c.items.len() % 2 != 0 {
                        return Err(fail(CASS_ERROR_LIB_INVALID_ITEM_COUNT, "a map needs a value for every key"));
                    }
                    out.extend_from_slice(&((c.items.len() / 2) as i32).to_be_bytes());
                    for pair in c.items.chunks(2) {
                        write_nested(&pair[0], k, out)?;
                        write_nested(&pair[1], val, out)?;
                    }
                }
                _ => return Err(fail(CASS_ERROR_LIB_INVALID_VALUE_TYPE, "unsupported collection type")),
            }
        }
        Value::Tuple(tp) => {
            let ColumnType::Tuple(types) = t else { unreachable!() };
            if tp.items.len() > types.len() {
                return Err(fail(CASS_ERROR_LIB_INVALID_ITEM_COUNT, "the tuple has more items than its type"));
            }
            for (i, ty) in types.iter().enumerate() {
                write_nested(tp.items.get(i).unwrap_or(&Value::Null), ty, out)?;
            }
        }
        Value::Udt(u) => {
            let ColumnType::UserDefinedType { definition, .. } = t else { unreachable!() };
            if !u.data_type.type_name.is_empty() && u.data_type.type_name != definition.name {
                return Err(fail(
                    CASS_ERROR_LIB_INVALID_VALUE_TYPE,
                    format_args!("a value of type {} cannot be sent as type {}", u.data_type.type_name, definition.name),
                ));
            }
            for (name, ty) in &definition.field_types {
                let v = u.data_type.field_index(name.as_bytes()).and_then(|i| u.fields.get(i)).unwrap_or(&Value::Null);
                write_nested(v, ty, out)?;
            }
        }
    }
    Ok(())
}

fn kind_name(v: &Value) -> &'static str {
    match v {
        Value::Null => "null",
        Value::Bool(_) => "bool",
        Value::I8(_) => "int8",
        Value::I16(_) => "int16",
        Value::I32(_) => "int32",
        Value::U32(_) => "uint32",
        Value::I64(_) => "int64",
        Value::F32(_) => "float",
        Value::F64(_) => "double",
        Value::Decimal(..) => "decimal",
        Value::Uuid(_) => "uuid",
        Value::Inet(_) => "inet",
        Value::Bytes(_) => "bytes",
        Value::Str(_) => "string",
        Value::Collection(_) => "collection",
        Value::Tuple(_) => "tuple",
        Value::Udt(_) => "user type",
        Value::Raw(_) => "serialised",
    }
}

/// A bound marker: `None` is unset.
pub type Slot = Option<Value>;

/// The bound values of a statement, serialised by the crate against the
/// marker types of the (possibly implicitly) prepared statement.
pub struct BoundRow<'a>(pub &'a [Slot]);

impl SerializeRow for BoundRow<'_> {
    fn serialize(&self, ctx: &RowSerializationContext<'_>, writer: &mut RowWriter) -> Result<(), SerializationError> {
        let cols = ctx.columns();
        if cols.len() != self.0.len() {
            return Err(SerializationError::new(fail(
                CASS_ERROR_LIB_INVALID_ITEM_COUNT,
                format_args!("the statement has {} markers but {} values", cols.len(), self.0.len()),
            )));
        }
        let mut buf = Vec::new();
        for (slot, spec) in self.0.iter().zip(cols) {
            let cell = writer.make_cell_writer();
            let r = match slot {
                None => Ok(cell.set_unset()),
                Some(Value::Null) => Ok(cell.set_null()),
                Some(Value::Raw(b)) => cell.set_value(b).map_err(SerializationError::new),
                Some(v) => {
                    buf.clear();
                    write(v, spec.typ(), &mut buf).map_err(SerializationError::new)?;
                    cell.set_value(&buf).map_err(SerializationError::new)
                }
            };
            r?;
        }
        Ok(())
    }

    fn is_empty(&self) -> bool {
        self.0.is_empty()
    }
}
