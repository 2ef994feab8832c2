<?php
// PHP's PDO_ODBC (with the driver's cursor, as the users' guide connects it)
// and odbc_* functions with the default settings, in the SQL mode (0) and
// the default mode (2): each binds a parameter with the size SQLDescribeParam
// gives (4000 for text and blob columns), and the driver writes a
// 100,000-character text, a 100,000-character ascii and a 100,000-byte blob
// whole all the same; read back whole.  Exit 77 without PHP's ODBC
// extensions or a node.

const KEYSPACE = "quarn_long_params_php";

require_once __DIR__ . "/php_common.php";

if (!extension_loaded("pdo_odbc") || !extension_loaded("odbc")) {
    fwrite(STDERR, "SKIP: PHP has no PDO_ODBC or odbc\n");
    exit(77);
}

$host = getenv("QUARN_TEST_CASSANDRA_HOST") ?: "127.0.0.1";
$port = getenv("QUARN_TEST_CASSANDRA_PORT") ?: "9042";
function connection_string($mode)
{
    global $host, $port;
    return "DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=$host;Port=$port;QueryMode=$mode";
}

function pdo($mode)
{
    return new PDO("odbc:" . connection_string($mode), null, null, [
        PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
        PDO::ODBC_ATTR_USE_CURSOR_LIBRARY => PDO::ODBC_SQL_USE_DRIVER,
    ]);
}

try {
    $cql = pdo(1);
} catch (PDOException $e) {
    fwrite(STDERR, "SKIP: no node: " . $e->getMessage() . "\n");
    exit(77);
}
$cql->exec("DROP KEYSPACE IF EXISTS " . KEYSPACE);
$cql->exec("CREATE KEYSPACE " . KEYSPACE
           . " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
$cql->exec("CREATE TABLE " . KEYSPACE . ".longs (id int PRIMARY KEY, t text, a ascii, b blob)");

// Non-ASCII text too: a limit of a character column would count characters.
$text = str_repeat("0123456789", 9999) . "\u{00e9}t\u{00e9}\u{4e16}\u{754c}abcde";
$ascii = str_repeat("a", 100000);
$blob = "";
for ($i = 0; $i < 100000; ++$i) {
    $blob .= chr($i % 256);
}

// The row as the driver reads it back through PDO_ODBC, which reads each
// value in pieces.
function expect_whole($db, $id, $what)
{
    global $text, $ascii, $blob;
    $row = $db->query("SELECT t, a, b FROM " . KEYSPACE . ".longs WHERE id = $id")->fetch(PDO::FETCH_NUM);
    expect($row !== false && $row[0] === $text, "$what: text of " . ($row ? strlen($row[0]) : "no") . " bytes");
    expect($row !== false && $row[1] === $ascii, "$what: ascii of " . ($row ? strlen($row[1]) : "no") . " characters");
    // PDO_ODBC reads a blob as text: its bytes in hexadecimal.
    expect($row !== false && $row[2] === strtoupper(bin2hex($blob)),
           "$what: blob of " . ($row ? strlen($row[2]) / 2 : "no") . " bytes");
}

foreach ([0, 2] as $mode) {
    $id = 10 * $mode;

    // PDO_ODBC: every parameter sent at execution.
    $db = pdo($mode);
    $insert = $db->prepare("INSERT INTO " . KEYSPACE . ".longs (id, t, a, b) VALUES (?, ?, ?, ?)");
    $insert->bindValue(1, $id + 1, PDO::PARAM_INT);
    $insert->bindValue(2, $text, PDO::PARAM_STR);
    $insert->bindValue(3, $ascii, PDO::PARAM_STR);
    $insert->bindValue(4, $blob, PDO::PARAM_LOB);
    try {
        $insert->execute();
    } catch (PDOException $e) {
        expect(false, "mode $mode: PDO_ODBC INSERT: " . $e->getMessage());
    }
    expect_whole($db, $id + 1, "mode $mode: PDO_ODBC");

    // The odbc_* functions: parameters bound from PHP's strings.
    $connection = odbc_connect(connection_string($mode), "", "");
    expect($connection !== false, "mode $mode: odbc_connect: " . odbc_errormsg());
    $statement = odbc_prepare($connection, "INSERT INTO " . KEYSPACE . ".longs (id, t, a, b) VALUES (?, ?, ?, ?)");
    $ran = @odbc_execute($statement, [$id + 2, $text, $ascii, $blob]);
    expect($ran, "mode $mode: odbc_execute: " . odbc_error($connection) . " " . odbc_errormsg($connection));
    odbc_close($connection);
    expect_whole($db, $id + 2, "mode $mode: odbc_*");
}

$cql->exec("DROP KEYSPACE IF EXISTS " . KEYSPACE);
if ($failures > 0) {
    fwrite(STDERR, "$failures failures\n");
    exit(1);
}
print("OK\n");
exit(0);
