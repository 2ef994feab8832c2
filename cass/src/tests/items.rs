//! Collections, maps, tuples and user types read through their iterators,
//! nested ones included, and values whose counts or lengths lie.

use super::*;
use crate::error::*;
use crate::iterator::*;
use crate::value::*;

fn int(v: *const CassValue) -> Option<i32> {
    let mut out = 0;
    (unsafe { cass_value_get_int32(v, &mut out) } == CASS_OK).then_some(out)
}

/// The ints of a list or set value (`None` for a null item); `None` when it
/// cannot be iterated.
fn ints(v: &CassValue) -> Option<Vec<Option<i32>>> {
    unsafe {
        let it = cass_iterator_from_collection(v);
        if it.is_null() {
            return None;
        }
        let mut out = Vec::new();
        while cass_iterator_next(it) != 0 {
            out.push(int(cass_iterator_get_value(it)));
        }
        cass_iterator_free(it);
        Some(out)
    }
}

#[test]
fn lists_sets_and_maps() {
    let one = 1i32.to_be_bytes();
    let two = 2i32.to_be_bytes();
    let bytes = items(3, &[&one, &two, &one]);
    let l = list(ty(CASS_VALUE_TYPE_INT));
    let v = value(&l, Some(&bytes));
    unsafe {
        assert_eq!(cass_value_is_collection(&v), 1);
        assert_eq!(cass_value_item_count(&v), 3);
        assert_eq!(cass_value_primary_sub_type(&v), CASS_VALUE_TYPE_INT);
    }
    assert_eq!(ints(&v), Some(vec![Some(1), Some(2), Some(1)]));

    let m = map(ty(CASS_VALUE_TYPE_INT), ty(CASS_VALUE_TYPE_VARCHAR));
    let bytes = items(2, &[&one, b"one", &two, b"two"]);
    let v = value(&m, Some(&bytes));
    unsafe {
        assert_eq!(cass_value_item_count(&v), 2);
        assert_eq!(cass_value_secondary_sub_type(&v), CASS_VALUE_TYPE_VARCHAR);
        let it = cass_iterator_from_map(&v);
        assert_eq!(cass_iterator_type(it), CASS_ITERATOR_TYPE_MAP);
        assert!(cass_iterator_get_map_key(it).is_null(), "no entry before the first step");
        let mut got = Vec::new();
        while cass_iterator_next(it) != 0 {
            let (mut p, mut n) = (std::ptr::null(), 0usize);
            assert_eq!(cass_value_get_string(cass_iterator_get_map_value(it), &mut p, &mut n), CASS_OK);
            assert!(within(&bytes, p as *const u8, n));
            got.push((int(cass_iterator_get_map_key(it)), n));
        }
        cass_iterator_free(it);
        assert_eq!(got, vec![(Some(1), 3), (Some(2), 3)]);
        // As a collection a map gives its keys and values in turn.
        let it = cass_iterator_from_collection(&v);
        let mut types = Vec::new();
        while cass_iterator_next(it) != 0 {
            types.push(cass_value_type(cass_iterator_get_value(it)));
        }
        cass_iterator_free(it);
        assert_eq!(types, [CASS_VALUE_TYPE_INT, CASS_VALUE_TYPE_VARCHAR, CASS_VALUE_TYPE_INT, CASS_VALUE_TYPE_VARCHAR]);
        // Iterators of the wrong kind are refused.
        assert!(cass_iterator_from_map(&value(&l, Some(&bytes))).is_null());
        assert!(cass_iterator_from_tuple(&v).is_null());
        assert!(cass_iterator_from_collection(&value(&ty(CASS_VALUE_TYPE_INT), Some(&one))).is_null());
    }
}

#[test]
fn tuples_and_user_types_read_missing_trailing_fields_as_null() {
    let t = tuple(vec![ty(CASS_VALUE_TYPE_INT), ty(CASS_VALUE_TYPE_VARCHAR), ty(CASS_VALUE_TYPE_INT)]);
    let mut bytes = cell(&9i32.to_be_bytes());
    bytes.extend(NULL);
    let v = value(&t, Some(&bytes));
    unsafe {
        assert_eq!(cass_value_item_count(&v), 3);
        let it = cass_iterator_from_tuple(&v);
        let mut got = Vec::new();
        while cass_iterator_next(it) != 0 {
            let item = cass_iterator_get_value(it);
            got.push((cass_value_type(item), cass_value_is_null(item)));
        }
        cass_iterator_free(it);
        assert_eq!(got, [(CASS_VALUE_TYPE_INT, 0), (CASS_VALUE_TYPE_VARCHAR, 1), (CASS_VALUE_TYPE_INT, 1)]);
    }

    let u = udt(&[("street", ty(CASS_VALUE_TYPE_VARCHAR)), ("zip", ty(CASS_VALUE_TYPE_INT))]);
    let bytes = cell(b"Main St");
    let v = value(&u, Some(&bytes));
    unsafe {
        let it = cass_iterator_fields_from_user_type(&v);
        assert_eq!(cass_iterator_type(it), CASS_ITERATOR_TYPE_USER_TYPE_FIELD);
        let mut got = Vec::new();
        while cass_iterator_next(it) != 0 {
            let (mut p, mut n) = (std::ptr::null(), 0usize);
            assert_eq!(cass_iterator_get_user_type_field_name(it, &mut p, &mut n), CASS_OK);
            let name = String::from_utf8_lossy(std::slice::from_raw_parts(p as *const u8, n)).into_owned();
            got.push((name, cass_value_is_null(cass_iterator_get_user_type_field_value(it))));
        }
        cass_iterator_free(it);
        assert_eq!(got, [("street".to_string(), 0), ("zip".to_string(), 1)]);
        // A null user type has no fields to walk.
        let it = cass_iterator_fields_from_user_type(&value(&u, None));
        assert_eq!(cass_iterator_next(it), 0);
        cass_iterator_free(it);
    }
}

#[test]
fn nested_collections_stay_within_their_own_bytes() {
    // map<int, frozen<list<int>>>: {1: [5, 6], 2: []}
    let inner_a = items(2, &[&5i32.to_be_bytes(), &6i32.to_be_bytes()]);
    let inner_b = items(0, &[]);
    let bytes = items(2, &[&1i32.to_be_bytes(), &inner_a, &2i32.to_be_bytes(), &inner_b]);
    let m = map(ty(CASS_VALUE_TYPE_INT), list(ty(CASS_VALUE_TYPE_INT)));
    let v = value(&m, Some(&bytes));
    let mut got = Vec::new();
    unsafe {
        let it = cass_iterator_from_map(&v);
        while cass_iterator_next(it) != 0 {
            let inner = &*cass_iterator_get_map_value(it);
            assert_eq!(cass_value_type(inner), CASS_VALUE_TYPE_LIST);
            got.push((int(cass_iterator_get_map_key(it)), ints(inner)));
        }
        cass_iterator_free(it);
    }
    assert_eq!(got, vec![(Some(1), Some(vec![Some(5), Some(6)])), (Some(2), Some(vec![]))]);

    // An inner list that claims more items than it holds ends with its own
    // bytes, though the outer value's bytes go on.
    let lying = items(1000, &[&7i32.to_be_bytes()]);
    let bytes = items(2, &[&lying, &items(1, &[&8i32.to_be_bytes()])]);
    let ll = list(list(ty(CASS_VALUE_TYPE_INT)));
    let v = value(&ll, Some(&bytes));
    let mut got = Vec::new();
    unsafe {
        let it = cass_iterator_from_collection(&v);
        while cass_iterator_next(it) != 0 {
            let inner = &*cass_iterator_get_value(it);
            assert!(within(&bytes, inner.data, inner.bytes().len()));
            got.push((cass_value_item_count(inner), ints(inner)));
        }
        cass_iterator_free(it);
    }
    assert_eq!(got, vec![(1, Some(vec![Some(7)])), (1, Some(vec![Some(8)]))]);
}

#[test]
fn collections_whose_counts_or_lengths_lie() {
    let l = list(ty(CASS_VALUE_TYPE_INT));
    let m = map(ty(CASS_VALUE_TYPE_INT), ty(CASS_VALUE_TYPE_INT));
    let seven = 7i32.to_be_bytes();
    let mut item_too_long = items(2, &[&seven]);
    item_too_long.extend([0, 0, 0, 50, 1]);
    let cases = [
        // (what, type, bytes, item count reported, items iterated)
        ("more items claimed than present", &l, items(5, &[&seven, &seven]), 2, 2),
        ("a count of 2^31 - 1 over no items", &l, items(i32::MAX, &[]), 0, 0),
        ("a negative count", &l, items(-3, &[&seven]), 0, 0),
        ("no count at all", &l, vec![0, 0], 0, 0),
        ("an item longer than the value", &l, item_too_long, 1, 1),
        ("a map entry without its value", &m, items(1, &[&seven]), 0, 0),
        ("map entries claimed beyond the bytes", &m, items(i32::MAX, &[&seven, &seven]), 1, 1),
    ];
    for (what, t, bytes, count, walked) in cases {
        let v = value(t, Some(&bytes));
        assert_eq!(unsafe { cass_value_item_count(&v) }, count, "{what}: count");
        let n = unsafe {
            let it = if t.value_type == CASS_VALUE_TYPE_MAP { cass_iterator_from_map(&v) } else { cass_iterator_from_collection(&v) };
            let mut n = 0;
            while cass_iterator_next(it) != 0 {
                n += 1;
            }
            // Once ended it stays ended.
            assert_eq!(cass_iterator_next(it), 0);
            cass_iterator_free(it);
            n
        };
        assert_eq!(n, walked, "{what}: items");
    }
}

/// The texts of a list-like value, as lengths; `None` for a null item.
fn text_lengths(v: &CassValue) -> Vec<Option<usize>> {
    unsafe {
        let it = cass_iterator_from_collection(v);
        assert!(!it.is_null());
        let mut out = Vec::new();
        while cass_iterator_next(it) != 0 {
            let (mut p, mut n) = (std::ptr::null(), 0usize);
            let item = cass_iterator_get_value(it);
            out.push((cass_value_get_string(item, &mut p, &mut n) == CASS_OK).then_some(n));
        }
        cass_iterator_free(it);
        out
    }
}

/// A vector reads as a frozen list of its elements: those of a fixed size
/// one after another, the others each after its length as an unsigned
/// vint; bytes that end early, or a length past them, end it there.
#[test]
fn vectors_read_as_lists_of_their_elements() {
    use scylla::frame::response::result::{ColumnType, NativeType};
    let vector = |e: NativeType, dimensions: u16| {
        DataType::from_column_type(&ColumnType::Vector { typ: Box::new(ColumnType::Native(e)), dimensions })
    };
    let ints3 = vector(NativeType::Int, 3);
    assert_eq!((ints3.value_type, ints3.frozen, ints3.sub_types[0].value_type), (CASS_VALUE_TYPE_LIST, true, CASS_VALUE_TYPE_INT));
    let whole: Vec<u8> = [1i32, 2, 3].iter().flat_map(|i| i.to_be_bytes()).collect();
    for (bytes, expected) in [(&whole[..], vec![Some(1), Some(2), Some(3)]), (&whole[..8], vec![Some(1), Some(2)]), (&whole[..7], vec![Some(1)])] {
        let v = value(&ints3, Some(bytes));
        assert_eq!(ints(&v), Some(expected.clone()), "{} bytes", bytes.len());
        assert_eq!(unsafe { cass_value_item_count(&v) }, expected.len());
    }

    let texts = vector(NativeType::Text, 3);
    let long = vec![b'x'; 200];
    // 200 needs two bytes: one extra byte, the high bits in the first.
    let mut bytes = vec![1, b'a', 0];
    bytes.extend_from_slice(&[0x80, 200]);
    bytes.extend_from_slice(&long);
    assert_eq!(text_lengths(&value(&texts, Some(&bytes))), [Some(1), Some(0), Some(200)]);
    assert_eq!(text_lengths(&value(&texts, Some(&bytes[..bytes.len() - 1]))), [Some(1), Some(0)]);
    assert_eq!(text_lengths(&value(&texts, Some(&[0xFF][..]))), []);
}
