//! The schema as the crate reads it from system_schema rows (a scripted
//! node's): every type name CQL writes is parsed, quoted user types among
//! them, and a column whose type cannot be read is left out alone, with the
//! reason, never its table's other columns, another table or keyspace.

use std::time::Duration;

use super::unsent::scripted::{self, text_list, text_map};
use crate::cluster::ClusterConfig;
use crate::schema::{self, CassTableMeta};
use crate::types::*;

fn t(s: &str) -> Vec<u8> {
    s.as_bytes().to_vec()
}

/// A row of system_schema.columns.
fn column(ks: &str, table: &str, name: &str, kind: &str, position: i32, typ: &str) -> Vec<Vec<u8>> {
    vec![t(ks), t(table), t(name), t(kind), position.to_be_bytes().to_vec(), t(typ)]
}

fn udt(ks: &str, name: &str, fields: &[(&str, &str)]) -> Vec<Vec<u8>> {
    let names: Vec<&str> = fields.iter().map(|f| f.0).collect();
    let types: Vec<&str> = fields.iter().map(|f| f.1).collect();
    vec![t(ks), t(name), text_list(&names), text_list(&types)]
}

const LEXICAL: &str = "'org.apache.cassandra.db.marshal.LexicalUUIDType'";

fn script(port: u16) {
    let replication = text_map(&[("class", "org.apache.cassandra.locator.SimpleStrategy"), ("replication_factor", "1")]);
    scripted::set_schema_rows(
        port,
        "system_schema.keyspaces",
        ["ks", "other"].iter().map(|k| vec![t(k), replication.clone(), vec![1]]).collect(),
    );
    scripted::set_schema_rows(
        port,
        "system_schema.types",
        vec![
            udt("ks", "Point", &[("x", "int"), ("y", "int")]),
            udt("ks", "Outer", &[("p", "frozen<\"Point\">"), ("n", "int")]),
            udt("ks", "Say \"hi\"", &[("a\"b", "int")]),
            udt("ks", "bad", &[("c", LEXICAL)]),
            udt("ks", "uses_bad", &[("b", "frozen<bad>")]),
            udt("ks", "unparsed", &[("w", "map<int")]),
        ],
    );
    scripted::set_schema_rows(
        port,
        "system_schema.tables",
        [("ks", "places"), ("ks", "odd"), ("ks", "keyed_odd"), ("other", "t")].iter().map(|(k, n)| vec![t(k), t(n)]).collect(),
    );
    scripted::set_schema_rows(
        port,
        "system_schema.columns",
        vec![
            column("ks", "places", "id", "partition_key", 0, "int"),
            column("ks", "places", "p", "regular", -1, "frozen<\"Point\">"),
            column("ks", "places", "l", "regular", -1, "list<frozen<\"Point\">>"),
            column("ks", "places", "o", "regular", -1, "frozen<\"Outer\">"),
            column("ks", "places", "q", "regular", -1, "frozen<\"Say \"\"hi\"\"\">"),
            column("ks", "places", "m", "regular", -1, "map<frozen<tuple<int, \"Point\">>, vector<float, 3>>"),
            column("ks", "odd", "id", "partition_key", 0, "int"),
            column("ks", "odd", "c", "regular", -1, LEXICAL),
            column("ks", "odd", "u", "static", -1, "frozen<uses_bad>"),
            column("ks", "odd", "w", "regular", -1, "frozen<unparsed>"),
            column("ks", "odd", "z", "regular", -1, "list<int"),
            column("ks", "odd", "gone", "regular", -1, "frozen<nowhere>"),
            column("ks", "odd", "v", "regular", -1, "int"),
            column("ks", "keyed_odd", "id", "partition_key", 0, LEXICAL),
            column("ks", "keyed_odd", "v", "regular", -1, "int"),
            column("other", "t", "id", "partition_key", 0, "int"),
            column("other", "t", "v", "regular", -1, "text"),
        ],
    );
}

fn table<'a>(meta: &'a schema::CassSchemaMeta, ks: &str, name: &str) -> Option<&'a CassTableMeta> {
    meta.keyspaces.iter().find(|k| k.name == ks)?.tables.iter().find(|t| t.name == name)
}

fn names(t: &CassTableMeta) -> Vec<&str> {
    t.columns.iter().map(|c| c.name.as_str()).collect()
}

/// The name of a user type and its fields, by name and value type.
fn fields(d: &DataType) -> (String, Vec<(String, CassValueType)>) {
    (d.type_name.clone(), d.field_names.iter().cloned().zip(d.sub_types.iter().map(|s| s.value_type)).collect())
}

#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn type_names_as_cql_writes_them_are_read_and_an_unreadable_column_is_left_out_alone() {
    let node = scripted::start_node("127.0.0.1:0").await;
    script(node.port);
    let config = ClusterConfig {
        contact_points: vec!["127.0.0.1".to_string()],
        port: node.port,
        connect_timeout: Duration::from_secs(2),
        ..Default::default()
    };
    let session = crate::session::connect(&config, None).await.unwrap_or_else(|f| panic!("{}", f.message));
    let meta = schema::build(&session.get_cluster_state(), schema::IndexMap::new(), &mut TypeCache::default());

    let places = table(&meta, "ks", "places").expect("the table of quoted user types");
    assert_eq!(names(places), ["id", "l", "m", "o", "p", "q"]);
    assert!(places.left_out.is_empty(), "{:?}", places.left_out);
    let of = |name: &str| places.columns.iter().find(|c| c.name == name).unwrap().data_type.clone();
    let point = ("Point".to_string(), vec![("x".to_string(), CASS_VALUE_TYPE_INT), ("y".to_string(), CASS_VALUE_TYPE_INT)]);
    assert_eq!(fields(&of("p")), point);
    assert!(of("p").frozen);
    assert_eq!(of("l").value_type, CASS_VALUE_TYPE_LIST);
    assert_eq!(fields(&of("l").sub_types[0]), point);
    let outer = of("o");
    assert_eq!(fields(&outer).1, [("p".to_string(), CASS_VALUE_TYPE_UDT), ("n".to_string(), CASS_VALUE_TYPE_INT)]);
    assert_eq!(fields(&outer.sub_types[0]), point);
    assert_eq!(fields(&of("q")), ("Say \"hi\"".to_string(), vec![("a\"b".to_string(), CASS_VALUE_TYPE_INT)]));
    let m = of("m");
    assert_eq!(m.value_type, CASS_VALUE_TYPE_MAP);
    assert_eq!(fields(&m.sub_types[0].sub_types[1]), point);

    // The columns of types that cannot be read are left out, each with its
    // reason; the table keeps its others.
    let odd = table(&meta, "ks", "odd").expect("the table with unreadable columns");
    assert_eq!(names(odd), ["id", "v"]);
    let left_out: Vec<(&str, &str)> = odd.left_out.iter().map(|(n, ty, _)| (n.as_str(), ty.as_str())).collect();
    assert_eq!(
        left_out,
        [("c", LEXICAL), ("gone", "frozen<nowhere>"), ("u", "frozen<uses_bad>"), ("w", "frozen<unparsed>"), ("z", "list<int")]
    );
    let why = |name: &str| odd.left_out.iter().find(|c| c.0 == name).unwrap().2.clone();
    for (name, says) in [
        ("c", "custom type 'org.apache.cassandra.db.marshal.LexicalUUIDType'"),
        ("gone", "ks.nowhere is not defined"),
        ("u", "ks.uses_bad cannot be read: its field b: the user type ks.bad cannot be read: its field c: the custom type"),
        ("w", "'map<int' does not parse"),
        ("z", "'list<int' does not parse"),
    ] {
        assert!(why(name).contains(says), "{name}: {}", why(name));
    }

    // A key column that cannot be read takes its table alone.
    assert!(table(&meta, "ks", "keyed_odd").is_none());
    let other = table(&meta, "other", "t").expect("the other keyspace's table");
    assert_eq!(names(other), ["id", "v"]);
    let ks = meta.keyspaces.iter().find(|k| k.name == "ks").unwrap();
    let mut udts: Vec<&str> = ks.user_types.iter().map(|u| u.type_name.as_str()).collect();
    udts.sort();
    assert_eq!(udts, ["Outer", "Point", "Say \"hi\""]);
}

/// A schema read whose answer makes no schema (here a keyspace without a
/// replication class) fails as the answer's fault, saying what it was,
/// not as a cluster that no node of answers.
#[test]
fn a_schema_the_crate_cannot_take_is_not_taken_for_no_hosts() {
    use crate::cluster::*;
    use crate::error::{CASS_ERROR_LIB_UNEXPECTED_RESPONSE, CASS_OK};
    use crate::future::*;
    use crate::session::*;
    let _shared = super::PROCESS_RUNTIME.lock().unwrap_or_else(|p| p.into_inner());
    let runtime = tokio::runtime::Runtime::new().unwrap();
    let node = runtime.block_on(scripted::start_node("127.0.0.1:0"));
    script(node.port);
    unsafe {
        let cluster = cass_cluster_new();
        assert_eq!(cass_cluster_set_contact_points(cluster, c"127.0.0.1".as_ptr()), CASS_OK);
        assert_eq!(cass_cluster_set_port(cluster, node.port as i32), CASS_OK);
        let session = cass_session_new();
        let connect = cass_session_connect(session, cluster);
        cass_future_wait(connect);
        assert_eq!(cass_future_error_code(connect), CASS_OK, "connect");
        cass_future_free(connect);

        scripted::set_schema_rows(
            node.port,
            "system_schema.keyspaces",
            vec![vec![t("ks"), text_map(&[("replication_factor", "1")]), vec![1]]],
        );
        let read = cass_session_read_schema_meta_within(session, 10_000);
        cass_future_wait(read);
        let (mut p, mut n) = (std::ptr::null(), 0usize);
        cass_future_error_message(read, &mut p, &mut n);
        let message = String::from_utf8_lossy(std::slice::from_raw_parts(p as *const u8, n)).to_string();
        assert_eq!(cass_future_error_code(read), CASS_ERROR_LIB_UNEXPECTED_RESPONSE, "{message}");
        assert!(message.contains("Bad keyspaces metadata") && message.contains("'class'"), "{message}");
        cass_future_free(read);
        cass_session_free(session);
        cass_cluster_free(cluster);
    }
}
