//! The plain reader that the cass_* benchmark compares with: the same
//! 10,000-row, 10-column table (made by bench/cass) read to the end with
//! the scylla crate alone, every row deserialised into typed values.
//!
//!     cargo run --release --example plain_reader [iterations]

use std::time::Instant;

use scylla::client::session_builder::SessionBuilder;
use scylla::statement::Statement;
use scylla::value::CqlTimestamp;
use uuid::Uuid;

type Row<'a> = (i32, i64, i32, &'a str, f64, bool, CqlTimestamp, Uuid, f32, &'a str);

#[tokio::main]
async fn main() -> Result<(), Box<dyn std::error::Error>> {
    let host = std::env::var("QUARN_TEST_CASSANDRA_HOST").unwrap_or_else(|_| "127.0.0.1".into());
    let port = std::env::var("QUARN_TEST_CASSANDRA_PORT").unwrap_or_else(|_| "9042".into());
    let iterations: usize = std::env::args().nth(1).and_then(|a| a.parse().ok()).unwrap_or(50);
    let session = SessionBuilder::new().known_node(format!("{host}:{port}")).build().await?;
    let mut st = Statement::new("SELECT id, c1, c2, c3, c4, c5, c6, c7, c8, c9 FROM cass_it.bench10");
    st.set_page_size(10000);
    let mut rows = 0usize;
    let mut sum = 0i64;
    let start = Instant::now();
    for _ in 0..iterations {
        let (res, _) = session.query_single_page(st.clone(), &[], scylla::response::PagingState::start()).await?;
        let res = res.into_rows_result()?;
        for row in res.rows::<Row>()? {
            let (id, c1, c2, c3, c4, c5, c6, c7, c8, c9) = row?;
            sum += id as i64 + c1 + c2 as i64 + c3.len() as i64 + (c4 + c8 as f64) as i64 + c5 as i64 + c6.0
                + c7.as_u64_pair().0 as i64 + c9.len() as i64;
            rows += 1;
        }
    }
    let secs = start.elapsed().as_secs_f64();
    println!("plain scylla reader: {rows} rows in {secs:.3} s: {:.0} rows/s (checksum {sum})", rows as f64 / secs);
    Ok(())
}
