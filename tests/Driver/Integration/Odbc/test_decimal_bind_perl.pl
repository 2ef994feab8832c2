# Perl's DBD::ODBC with its defaults binds every parameter as SQL_VARCHAR
# of the size SQLDescribeParam gives (38 for a decimal or a varint column,
# less for a double): a decimal of 38 fraction digits (40 characters), a
# negative number of 38 digits and the 57-character text of a double are
# written whole all the same, in the SQL mode (0) and the default mode (2),
# through a prepared INSERT (of VALUES, and of a SELECT of markers, with a
# decimal of 62 characters too) and an UPDATE, and read back digit for digit
# through CQL; a value past the engine's 134 digits is refused with 22003
# naming the parameter and the limit.  Exit 77 without DBD::ODBC or a node.
use strict;
use warnings;
use FindBin;
use lib $FindBin::Bin;
use odbc_common;

require_dbd();
my $keyspace = "quarn_bind_perl";

my $cql = own_keyspace($keyspace, "nums (id int PRIMARY KEY, d decimal, v varint, f double)");

my $fraction = "0." . "12345678901234567890123456789012345678";
my $negative = "-12345678901234567890123456789012345678";
# The exact value of the double nearest to 0.1.
my $double_text = "0.1000000000000000055511151231257827021181583404541015625";

# What CQL holds, as text: every digit of a decimal or varint.
sub held {
    my ($id, $column) = @_;
    my $row = $cql->selectrow_arrayref("SELECT CAST($column AS text) FROM $keyspace.nums WHERE id = $id");
    return $row ? $row->[0] : undef;
}

for my $mode (0, 2) {
    my $dbh = connect_mode($mode);
    expect($dbh, "mode $mode: connect: " . ($DBI::errstr // ""));
    next if !$dbh;
    my $id = 100 * ($mode + 1);

    my $insert = $dbh->prepare("INSERT INTO $keyspace.nums (id, d, v, f) VALUES (?, ?, ?, ?)");
    for my $case ([$fraction, $negative], [$negative, $negative]) {
        my ($d, $v) = @$case;
        ++$id;
        expect($insert->execute($id, $d, $v, $double_text),
               "mode $mode: INSERT of $d, $v: " . ($insert->errstr // ""));
        expect((held($id, "d") // "") eq $d, "mode $mode: decimal $d is held as " . (held($id, "d") // "nothing"));
        expect((held($id, "v") // "") eq $v, "mode $mode: varint $v is held as " . (held($id, "v") // "nothing"));
        expect((held($id, "f") // "") eq "0.1", "mode $mode: double $double_text is held as "
               . (held($id, "f") // "nothing"));
    }

    # An UPDATE's SET, executed twice with the same statement.
    ++$id;
    $cql->do("INSERT INTO $keyspace.nums (id) VALUES ($id)");
    my $update = $dbh->prepare("UPDATE $keyspace.nums SET d = ?, v = ? WHERE id = ?");
    for (1 .. 2) {
        expect($update->execute($fraction, $negative, $id), "mode $mode: UPDATE: " . ($update->errstr // ""));
    }
    expect((held($id, "d") // "") eq $fraction, "mode $mode: UPDATE: decimal held as " . (held($id, "d") // "nothing"));
    expect((held($id, "v") // "") eq $negative, "mode $mode: UPDATE: varint held as " . (held($id, "v") // "nothing"));

    # INSERT ... SELECT: the select list's markers go to the columns and
    # are held to them as those of VALUES are, a decimal longer than its
    # bound 38 characters too.
    my $long = "-123456789012345678901234567890." . ("1234567890" x 3);
    my $select = $dbh->prepare("INSERT INTO $keyspace.nums (id, d, v) SELECT ?, ?, ?");
    for my $d ($fraction, $long) {
        ++$id;
        expect($select->execute($id, $d, $negative),
               "mode $mode: INSERT ... SELECT of $d: " . ($select->errstr // ""));
        expect((held($id, "d") // "") eq $d,
               "mode $mode: INSERT ... SELECT: decimal $d is held as " . (held($id, "d") // "nothing"));
        expect((held($id, "v") // "") eq $negative,
               "mode $mode: INSERT ... SELECT: varint held as " . (held($id, "v") // "nothing"));
    }

    # Past the engine's digits: refused, naming the parameter and the limit.
    ++$id;
    my $wide = "1" x 135;
    expect(!$insert->execute($id, $wide, 1, 1), "mode $mode: a decimal of 135 digits is written");
    my $state = $insert->state // "";
    my $error = $insert->errstr // "";
    expect($state eq "22003" && $error =~ /parameter 2 / && $error =~ /at most 134 digits/,
           "mode $mode: a decimal of 135 digits fails with $state: $error");
    expect(!defined held($id, "d"), "mode $mode: the refused decimal was written");
    $dbh->disconnect();
}

finish($cql, $keyspace);
