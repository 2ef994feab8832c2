# Perl's DBD::ODBC with its defaults: it binds each parameter with the type
# and size SQLDescribeParam gives (4000 for text and blob columns), and the
# driver writes a 100,000-character text and a 100,000-byte blob whole all
# the same, in the SQL mode (0) and the default mode (2), through a prepared
# INSERT, an UPDATE and execute_array; read back whole and unchanged, with
# CQL and through the mode, once StringColumnLength and BinaryColumnLength
# cover the values.  Without describing parameters the values go whole too.
# Exit 77 without DBD::ODBC or a node.
use strict;
use warnings;
use FindBin;
use lib $FindBin::Bin;
use odbc_common;

require_dbd();
my $keyspace = "quarn_long_params_perl";

# Values are read whole: longer than DBD::ODBC's default long read length.
sub connect_long {
    my ($mode, $settings, %attributes) = @_;
    return connect_mode($mode, $settings, LongReadLen => 300_000, %attributes);
}

# What DBD::ODBC reads whole needs column sizes at least as long as the
# values (it binds a buffer of the size for these non-long types).
my $wide = "StringColumnLength=400000;BinaryColumnLength=200000";
my $cql = own_keyspace_on(connect_long(1, $wide), $keyspace, "longs (id int PRIMARY KEY, t text, a ascii, b blob)");

# Non-ASCII text too: the limit of a character column would count characters.
my $text = ("0123456789" x 9_999) . "\x{e9}t\x{e9}\x{4e16}\x{754c}abcde";
my $ascii = "a" x 100_000;
my $blob = join("", map { chr($_ % 256) } 0 .. 99_999);

sub expect_whole {
    my ($id, $what, $reader) = @_;
    my $row = ($reader // $cql)->selectrow_arrayref("SELECT t, a, b FROM $keyspace.longs WHERE id = $id");
    my ($t, $a, $b) = $row ? @$row : (undef, undef, undef);
    utf8::decode($t) if defined $t && !utf8::is_utf8($t);
    expect(defined $t && length($t) == length($text) && $t eq $text,
           "$what: text of " . (defined $t ? length($t) : "no") . " characters");
    expect(defined $a && $a eq $ascii, "$what: ascii of " . (defined $a ? length($a) : "no") . " characters");
    expect(defined $b && length($b) == length($blob) && $b eq $blob,
           "$what: blob of " . (defined $b ? length($b) : "no") . " bytes");
}

for my $mode (0, 2) {
    my $dbh = connect_long($mode, "");
    expect($dbh, "mode $mode: connect: " . ($DBI::errstr // ""));
    next if !$dbh;
    my $id = 10 * $mode;

    my $insert = $dbh->prepare("INSERT INTO $keyspace.longs (id, t, a, b) VALUES (?, ?, ?, ?)");
    $insert->bind_param(1, $id + 1);
    $insert->bind_param(2, $text);
    $insert->bind_param(3, $ascii);
    $insert->bind_param(4, $blob, DBI::SQL_VARBINARY());
    expect($insert->execute(), "mode $mode: INSERT: " . ($insert->errstr // ""));
    expect_whole($id + 1, "mode $mode: INSERT");

    # An UPDATE's SET and a second execution of the same statement.
    $cql->do("INSERT INTO $keyspace.longs (id) VALUES (" . ($id + 2) . ")");
    my $update = $dbh->prepare("UPDATE $keyspace.longs SET t = ?, a = ?, b = ? WHERE id = ?");
    for (1 .. 2) {
        $update->bind_param(1, $text);
        $update->bind_param(2, $ascii);
        $update->bind_param(3, $blob, DBI::SQL_VARBINARY());
        $update->bind_param(4, $id + 2);
        expect($update->execute(), "mode $mode: UPDATE: " . ($update->errstr // ""));
    }
    expect_whole($id + 2, "mode $mode: UPDATE");

    # Several rows in one call: one execution a row by default, a
    # parameter array with odbc_array_operations, which binds every value
    # as text (a blob then goes as its hexadecimal text).
    for my $arrays (0, 1) {
        my $first = $id + 3 + 2 * $arrays;
        my $batch = connect_long($mode, "", odbc_array_operations => $arrays);
        my $rows = $batch->prepare("INSERT INTO $keyspace.longs (id, t, a, b) VALUES (?, ?, ?, ?)");
        $rows->bind_param_array(1, [$first, $first + 1]);
        $rows->bind_param_array(2, [$text, $text]);
        $rows->bind_param_array(3, [$ascii, $ascii]);
        my $given = $arrays ? unpack("H*", $blob) : $blob;
        $rows->bind_param_array(4, [$given, $given], DBI::SQL_VARBINARY());
        my @status;
        expect($rows->execute_array({ArrayTupleStatus => \@status}),
               "mode $mode: execute_array (array operations $arrays): " . ($rows->errstr // ""));
        expect_whole($first, "mode $mode: execute_array (array operations $arrays), first row");
        expect_whole($first + 1, "mode $mode: execute_array (array operations $arrays), second row");
        $batch->disconnect();
    }

    # Read back through the mode itself, with the sizes the guide gives.
    my $reader = connect_long($mode, $wide);
    expect_whole($id + 1, "mode $mode: read back", $reader);
    $reader->disconnect();
    $dbh->disconnect();

    # Parameters not described: bound as text of the value's length.
    my $plain = connect_long($mode, "", odbc_describe_parameters => 0);
    my $plain_insert = $plain->prepare("INSERT INTO $keyspace.longs (id, t, a, b) VALUES (?, ?, ?, ?)");
    $plain_insert->bind_param(1, $id + 7);
    $plain_insert->bind_param(2, $text);
    $plain_insert->bind_param(3, $ascii);
    $plain_insert->bind_param(4, $blob, DBI::SQL_VARBINARY());
    expect($plain_insert->execute(), "mode $mode: INSERT without described parameters: "
           . ($plain_insert->errstr // ""));
    expect_whole($id + 7, "mode $mode: INSERT without described parameters");
    $plain->disconnect();
}

finish($cql, $keyspace);
