//! The schema change events of the process, as the metadata workers of its
//! sessions count them: apart for each cluster, one change told by several
//! sessions of a cluster counted once, and counted again for a session that
//! read the schema after the change was first told, before its own node
//! told it; and what the bookkeeping keeps of a session, which goes with
//! the session.

use std::time::Duration;

use scylla::cluster::metadata::{
    cluster_changes_kept, cluster_names_kept, event_source_kept, forget_event_source, last_schema_change_in, last_schema_change_of,
    name_event_source, note_schema_change_event, note_schema_fetch,
};
use scylla_cql::frame::response::event::{SchemaChangeEvent, SchemaChangeType};

const KEYSPACE: &str = "quarn_events_test";

fn table_change(change_type: SchemaChangeType) -> SchemaChangeEvent {
    SchemaChangeEvent::TableChange { change_type, keyspace_name: KEYSPACE.into(), object_name: "t".into() }
}

fn last_in(source: u64) -> u64 {
    last_schema_change_in(source, KEYSPACE, "t")
}

#[test]
fn schema_changes_are_counted_for_each_cluster() {
    // Workers' numbers no session of the tests takes.
    let (a1, a2, b1) = (u64::MAX - 1, u64::MAX - 2, u64::MAX - 3);
    name_event_source(a1, "events test: cluster a");
    name_event_source(a2, "events test: cluster a");
    name_event_source(b1, "events test: cluster b");

    // A change of cluster a told by both its sessions is one change.
    note_schema_change_event(&table_change(SchemaChangeType::Created), a1);
    let made = last_in(a1);
    assert!(made > 0);
    note_schema_change_event(&table_change(SchemaChangeType::Created), a2);
    assert_eq!(last_in(a2), made);

    // The same-named change of cluster b a moment later is b's own, and
    // leaves cluster a's numbers as they were.
    assert_eq!(last_in(b1), 0);
    note_schema_change_event(&table_change(SchemaChangeType::Created), b1);
    let made_in_b = last_in(b1);
    assert!(made_in_b > made);
    assert_eq!(last_in(a1), made);
    assert_eq!(last_schema_change_of(KEYSPACE, "t"), made_in_b);

    // A change told by a1; a2 reads the schema before its node tells it
    // (that node may not have applied it): its node's event later is a
    // change still to read for a2.
    note_schema_change_event(&table_change(SchemaChangeType::Updated), a1);
    let altered = last_in(a1);
    assert!(altered > made_in_b);
    note_schema_fetch(a2);
    note_schema_change_event(&table_change(SchemaChangeType::Updated), a2);
    let told_again = last_in(a2);
    assert!(told_again > altered);

    // Without a read between them, the second telling is the same change.
    note_schema_change_event(&table_change(SchemaChangeType::Dropped), a1);
    let dropped = last_in(a1);
    note_schema_change_event(&table_change(SchemaChangeType::Dropped), a2);
    assert_eq!(last_in(a2), dropped);

    // A worker no session named is a cluster of its own.
    assert_eq!(last_in(u64::MAX - 4), 0);

    // Once the last session of a cluster ends, its numbers go.
    forget_event_source(a1);
    assert_eq!(last_in(a2), dropped);
    forget_event_source(a2);
    forget_event_source(b1);
    assert_eq!(last_in(a2), 0);
    assert_eq!(last_schema_change_of(KEYSPACE, "t"), 0);
    for source in [a1, a2, b1] {
        assert_eq!(event_source_kept(source), (false, vec![]));
    }
    assert!(!cluster_changes_kept("events test: cluster a") && !cluster_changes_kept("events test: cluster b"));
}

/// Another client that makes and drops a table of a new name, over and
/// over, beside a long-lived session: the names held stay bounded, and a
/// name let go is never said to have changed before it did (a statement of
/// it is checked again rather than trusted).
#[test]
fn the_names_held_stay_bounded() {
    let source = u64::MAX - 10;
    let cluster = "events test: many names";
    name_event_source(source, cluster);
    let change = |table: String, change_type| SchemaChangeEvent::TableChange {
        change_type,
        keyspace_name: "quarn_events_names".into(),
        object_name: table,
    };
    let mut numbers = Vec::new();
    let mut most = 0;
    for i in 0..5000 {
        let table = format!("t{i}");
        note_schema_change_event(&change(table.clone(), SchemaChangeType::Created), source);
        note_schema_change_event(&change(table.clone(), SchemaChangeType::Dropped), source);
        let number = last_schema_change_in(source, "quarn_events_names", &table);
        numbers.push((table, number));
        most = most.max(cluster_names_kept(cluster));
    }
    assert!(most > 0 && most <= 1025, "the cluster held {most} names");
    let last = numbers.last().map(|(_, n)| *n).unwrap_or(0);
    for (table, dropped) in &numbers {
        let now = last_schema_change_in(source, "quarn_events_names", table);
        assert!(now >= *dropped && now <= last, "{table}: dropped at {dropped}, said to have changed at {now}");
    }
    // the latest names are still held as they were
    let (table, dropped) = numbers.last().unwrap();
    assert_eq!(last_schema_change_in(source, "quarn_events_names", table), *dropped);
    forget_event_source(source);
    assert!(!cluster_changes_kept(cluster));
}

/// A session's initial schema read, counted while the session connects
/// (before it names its cluster), is kept with its cluster's numbers once
/// it is named, and nothing of the session is kept once it is dropped: a
/// process that connects and disconnects for ever keeps no more than its
/// live sessions need.
#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_sessions_bookkeeping_goes_with_it() {
    let node = super::unsent::scripted::start_node("127.0.0.1:0").await;
    let config = crate::cluster::ClusterConfig {
        contact_points: vec!["127.0.0.1".to_string()],
        port: node.port,
        connect_timeout: Duration::from_secs(5),
        ..Default::default()
    };
    for _ in 0..3 {
        let session = crate::session::connect(&config, None).await.unwrap_or_else(|f| panic!("{}", f.message));
        let source = session.schema_events_source();
        let cluster = crate::prepare::cluster_name(&session.get_cluster_state(), &config.contact_points, config.port);
        assert_eq!(event_source_kept(source), (true, vec![cluster]), "a live session");
        let session = std::sync::Arc::into_inner(session).expect("the session is held elsewhere");
        drop(session);
        assert_eq!(event_source_kept(source), (false, vec![]), "a dropped session");
    }
}
