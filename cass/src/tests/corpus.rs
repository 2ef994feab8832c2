//! Replays the seed corpus of the cell decoder's fuzz target (fuzz/), so
//! every input it holds, and every fault it once found, runs in CI.

#[test]
fn the_cell_decoders_corpus_decodes_without_a_fault() {
    // The checkout that runs the test, which cargo names when it runs it: the
    // target folder is shared by checkouts, and cargo takes this binary, built
    // from the same sources elsewhere, for theirs too.
    let root = std::env::var_os("CARGO_MANIFEST_DIR").unwrap_or_else(|| env!("CARGO_MANIFEST_DIR").into());
    let dir = std::path::Path::new(&root).join("fuzz/corpus/cell_decoder");
    let mut files: Vec<_> = std::fs::read_dir(dir).expect("the seed corpus").map(|e| e.unwrap().path()).collect();
    files.sort();
    assert!(files.len() >= 20, "the seed corpus has only {} inputs", files.len());
    let mut values = 0;
    for f in &files {
        let data = std::fs::read(f).unwrap();
        values += std::panic::catch_unwind(|| crate::fuzzing::decode_page(&data)).unwrap_or_else(|_| panic!("{}", f.display()));
    }
    // The seeds are mostly well-formed pages: most of them decode.
    assert!(values >= files.len(), "only {values} values read from {} inputs", files.len());
}
