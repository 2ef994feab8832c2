<?php
// PHP's PDO_ODBC through unixODBC with the driver's own cursor, as the
// users' guide connects it: a row of every column type written through
// bound parameters (PDO_ODBC sends each one at execution; the blob as a
// binary string and from a stream) and a row of NULLs, read back with the
// text and blob columns ahead of the others, so that every column after
// them arrives through SQLGetData; a query with parameters finds its rows
// and a query that matches nothing gives none.  The odbc_* functions take
// the driver's cursor unasked and read and write the same.  Exit 77 without
// PHP's PDO_ODBC or a node.

const KEYSPACE = "quarn_pdo_odbc";

require_once __DIR__ . "/php_common.php";

if (!extension_loaded("pdo_odbc")) {
    fwrite(STDERR, "SKIP: PHP has no PDO_ODBC\n");
    exit(77);
}

$connection = getenv("QUARN_TEST_PDO_DSN") ?: "odbc:DSN=QuarnCassDSN";
try {
    $db = new PDO($connection, null, null, [
        PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
        PDO::ODBC_ATTR_USE_CURSOR_LIBRARY => PDO::ODBC_SQL_USE_DRIVER,
    ]);
} catch (PDOException $e) {
    fwrite(STDERR, "SKIP: no node: " . $e->getMessage() . "\n");
    exit(77);
}
expect(strpos(file_get_contents("/proc/self/maps"), "libodbccr") === false,
       "the driver manager put its cursor library in front of the driver");

$db->exec("DROP KEYSPACE IF EXISTS " . KEYSPACE);
$db->exec("CREATE KEYSPACE " . KEYSPACE
          . " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
$db->exec("CREATE TABLE " . KEYSPACE . ".all_kinds (id int PRIMARY KEY, c_text text, c_blob blob, "
          . "c_ascii ascii, c_bigint bigint, c_boolean boolean, c_date date, c_decimal decimal, "
          . "c_double double, c_float float, c_inet inet, c_int int, c_smallint smallint, c_time time, "
          . "c_timestamp timestamp, c_tinyint tinyint, c_uuid uuid, c_varint varint, c_long text)");

// Column => [the value bound, the text read back].
$long = str_repeat("0123456789", 150) . "\u{00e9}t\u{00e9}";
$values = [
    "c_text" => ["O'Brien says \u{00e9}t\u{00e9} \u{4e16}\u{754c}", null],
    "c_ascii" => ["plain ascii", null],
    "c_bigint" => ["-9000000000", null],
    "c_boolean" => ["1", null],
    "c_date" => ["2024-02-29", null],
    "c_decimal" => ["12345.6789", null],
    "c_double" => ["2.5", null],
    "c_float" => ["1.25", null],
    "c_inet" => ["10.0.0.1", null],
    "c_int" => ["-7", null],
    "c_smallint" => ["-300", null],
    "c_time" => ["13:45:30", null],
    "c_timestamp" => ["2024-02-29 08:15:30", null],
    "c_tinyint" => ["-3", null],
    "c_uuid" => ["123e4567-e89b-12d3-a456-426614174000", "123E4567-E89B-12D3-A456-426614174000"],
    "c_varint" => ["123456789012345678901234567890", null],
    "c_long" => [$long, null],
];
$blobs = [1 => "\xCA\xFE\x00\xBA\xBE", 2 => str_repeat("\x00\x7F\xFF", 400)];

$names = array_keys($values);
$insert = $db->prepare("INSERT INTO " . KEYSPACE . ".all_kinds (id, c_blob, " . implode(", ", $names)
                       . ") VALUES (?, ?" . str_repeat(", ?", count($names)) . ")");
foreach ($blobs as $id => $blob) {
    $insert->bindValue(1, $id, PDO::PARAM_INT);
    if (1 == $id) {
        $insert->bindValue(2, $blob, PDO::PARAM_LOB);
    } else {
        $stream = fopen("php://memory", "w+b");
        fwrite($stream, $blob);
        rewind($stream);
        $insert->bindParam(2, $stream, PDO::PARAM_LOB);
    }
    $p = 3;
    foreach ($values as $column => [$bound, $read]) {
        $insert->bindValue($p++, $bound, PDO::PARAM_STR);
    }
    try {
        $insert->execute();
    } catch (PDOException $e) {
        expect(false, "insert row $id: " . $e->getMessage());
    }
}
$db->exec("INSERT INTO " . KEYSPACE . ".all_kinds (id) VALUES (3)");

// The text and the blob first: every column after them is read with
// SQLGetData.
$query = $db->query("SELECT c_text, c_blob, id, " . implode(", ", array_slice($names, 1)) . " FROM "
                    . KEYSPACE . ".all_kinds");
$rows = [];
foreach ($query->fetchAll(PDO::FETCH_ASSOC) as $row) {
    $rows[$row["id"]] = $row;
}
expect(3 == count($rows), count($rows) . " rows, not 3");
foreach ([1, 2] as $id) {
    $row = $rows[$id] ?? [];
    expect(($row["c_blob"] ?? null) === strtoupper(bin2hex($blobs[$id])),
           "c_blob of row $id: [" . substr($row["c_blob"] ?? "NULL", 0, 40) . "]");
    foreach ($values as $column => [$bound, $read]) {
        $expected = $read ?? $bound;
        $got = $row[$column] ?? null;
        if (("c_decimal" == $column) && (null !== $got)) {
            // The column's scale pads the fraction with zeros.
            $got = rtrim(rtrim($got, "0"), ".");
        }
        expect($got === $expected, "$column of row $id: [" . substr($got ?? "NULL", 0, 60) . "], not ["
               . substr($expected, 0, 60) . "]");
    }
}
foreach (array_merge(["c_blob"], $names) as $column) {
    expect(array_key_exists($column, $rows[3] ?? []) && (null === $rows[3][$column]),
           "$column of the row of NULLs: [" . ($rows[3][$column] ?? "NULL") . "]");
}

// Parameters of a query, sent at execution as well.
$select = $db->prepare("SELECT id, c_text, c_int FROM " . KEYSPACE . ".all_kinds WHERE id = ?");
$select->execute([2]);
$found = $select->fetchAll(PDO::FETCH_NUM);
expect([["2", $values["c_text"][0], "-7"]] == $found, "the query with a key parameter: " . json_encode($found));
$select->execute([4]);
expect([] == $select->fetchAll(), "a key without a row gives rows");
$select = $db->prepare("SELECT id FROM " . KEYSPACE . ".all_kinds WHERE c_text = ? AND c_int < ? ORDER BY id");
$select->execute([$values["c_text"][0], 0]);
$found = $select->fetchAll(PDO::FETCH_COLUMN);
expect(["1", "2"] == $found, "the query with a text and an integer parameter: " . json_encode($found));

// The odbc_* functions take the driver's cursor without being asked, and
// give blobs as their bytes.
$odbc = odbc_connect(substr($connection, strlen("odbc:")), "", "");
expect(false !== $odbc, "odbc_connect: " . odbc_errormsg());
expect(strpos(file_get_contents("/proc/self/maps"), "libodbccr") === false,
       "odbc_connect put the cursor library in front of the driver");
$write = odbc_prepare($odbc, "INSERT INTO " . KEYSPACE . ".all_kinds (id, c_text, c_blob, c_int) VALUES (?, ?, ?, ?)");
expect(odbc_execute($write, [4, $values["c_text"][0], $blobs[2], "-7"]), "odbc_execute of the insert: "
       . odbc_errormsg($odbc));
$read = odbc_prepare($odbc, "SELECT c_text, c_blob, c_int, c_long FROM " . KEYSPACE . ".all_kinds WHERE id = ?");
foreach ([1 => [$blobs[1], $long], 4 => [$blobs[2], null]] as $id => [$blob, $text]) {
    expect(odbc_execute($read, [$id]), "odbc_execute of the query for row $id: " . odbc_errormsg($odbc));
    $row = odbc_fetch_array($read);
    expect(is_array($row) && ($row["c_text"] === $values["c_text"][0]) && ($row["c_blob"] === $blob)
           && ($row["c_int"] === "-7") && ($row["c_long"] === $text),
           "row $id through odbc_fetch_array: " . json_encode(is_array($row) ? array_map("bin2hex", array_filter($row)) : $row));
}
odbc_close($odbc);

$db->exec("DROP KEYSPACE IF EXISTS " . KEYSPACE);
if (0 == $failures) {
    print("PDO_ODBC reads and writes every column type through the driver's cursor\n");
}
exit(0 == $failures ? 0 : 1);
