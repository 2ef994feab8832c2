<?php
// PHP's odbc_* functions on a prepared read whose table another connection
// drops after its first execution, in the query modes 0 and 2:
// odbc_execute answers false with the node's 42S02 (S0002 in ODBC 2's
// states, which PHP asks for) in odbc_error(), where
// it once answered true and the fetch found no row and no error (an empty
// result for a read that failed).  Arguments: a connection string to the
// node and the keyspace to make the tables in (made by the caller).  Exit
// 77 without PHP's odbc extension.

require_once __DIR__ . "/php_common.php";

if (!extension_loaded("odbc")) {
    fwrite(STDERR, "SKIP: PHP has no odbc\n");
    exit(77);
}
[$connection, $keyspace] = [$argv[1], $argv[2]];

$cql = odbc_connect("$connection;QueryMode=1", "", "");
if ($cql === false) {
    fwrite(STDERR, "SKIP: no node: " . odbc_errormsg() . "\n");
    exit(77);
}
foreach ([0, 2] as $mode) {
    $table = "$keyspace.php_mode$mode";
    expect(@odbc_exec($cql, "CREATE TABLE $table (k int PRIMARY KEY, v text)") !== false,
           "mode $mode: CREATE TABLE: " . odbc_errormsg($cql));
    expect(@odbc_exec($cql, "INSERT INTO $table (k, v) VALUES (1, 'one')") !== false,
           "mode $mode: INSERT: " . odbc_errormsg($cql));
    $db = odbc_connect("$connection;QueryMode=$mode", "", "");
    $read = odbc_prepare($db, "SELECT k, v FROM $table WHERE k = ?");
    expect(odbc_execute($read, [1]) && odbc_fetch_row($read) && odbc_result($read, 2) === "one"
           && !odbc_fetch_row($read), "mode $mode: the row before the drop");
    expect(@odbc_exec($cql, "DROP TABLE $table") !== false, "mode $mode: DROP TABLE: " . odbc_errormsg($cql));
    $ran = @odbc_execute($read, [1]);
    // PHP's odbc asks for ODBC 2 behaviour, whose state for 42S02 is S0002.
    expect($ran === false && in_array(odbc_error($db), ["42S02", "S0002"], true),
           "mode $mode: odbc_execute of the read of a dropped table answered " . var_export($ran, true)
           . " with '" . odbc_error($db) . "' " . odbc_errormsg($db));
    if ($ran) {
        fwrite(STDERR, "mode $mode: odbc_fetch_row then answered " . var_export(@odbc_fetch_row($read), true)
                       . ", odbc_error() '" . odbc_error($db) . "'\n");
    }
    odbc_close($db);
}
odbc_close($cql);
exit($failures > 0 ? 1 : 0);
