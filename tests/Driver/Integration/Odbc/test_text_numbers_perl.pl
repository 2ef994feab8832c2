# Perl's DBD::ODBC with its defaults binds a parameter described DECIMAL,
# DOUBLE or BIGINT as SQL_VARCHAR text: a statement that computes with such
# a parameter answers, and writes, what the same statement with the number
# written in does, in the SQL mode (0) and the default mode (2): a
# prepared UPDATE SET d = d + ? executed with '0.25', '3' and
# '0.000000000123' holds what the same three updates with the numbers
# written in hold (read back through CQL), SET d = 2.5 + ? and INSERT ...
# VALUES (k, 2.5 + ?) store 6.2 for '3.7', SET x = x + ? on a double; WHERE
# d + ? > 6.1 counts as the literal, arithmetic on either side of a decimal
# and a double column, COALESCE, CASE and a UNION arm answer as their
# literals (the same numbers, whatever scale each is described with);
# CONCAT(?, 1) and INSERT(?, 2, 1, 'X') take text ('abc', 'a\x{1F600}b');
# ts IN (?, ?) runs.  Text that is no number fails with 22018 and a fraction
# beside an integer with 22001, and neither writes.  Exit 77 without
# DBD::ODBC or a node.
use strict;
use warnings;
use FindBin;
use lib $FindBin::Bin;
use odbc_common;

require_dbd();
my $keyspace = "quarn_text_numbers_perl";
my $t = "$keyspace.t";

my $cql = own_keyspace($keyspace, "t (k int PRIMARY KEY, d decimal, x double, i int, ts timestamp)");

# What CQL holds, as text: every digit of a decimal.
sub held {
    my ($k, $column) = @_;
    my $row = $cql->selectrow_arrayref("SELECT CAST($column AS text) FROM $t WHERE k = $k");
    return $row ? $row->[0] : undef;
}

sub reset_rows {
    $cql->do("TRUNCATE $t");
    for my $k (1 .. 7) {
        $cql->do("INSERT INTO $t (k, d, x, i, ts) VALUES ($k, $k.5, $k.25, $k, '2024-01-0$k 12:30:00+0000')");
    }
}

# A number's text without the zeros that end its fraction: 6.2000000000
# is 6.2 of another scale.
sub trimmed {
    my ($text) = @_;
    return "NULL" if !defined $text;
    $text =~ s/^(-?\d*\.\d*?)0+$/$1/;
    $text =~ s/\.$//;
    $text =~ s/^(-?)\./${1}0./;
    return $text;
}

# The rows of a statement as one text, or "ERR:" and the SQLSTATE.
sub answer {
    my ($dbh, $sql, @values) = @_;
    my $rows = $dbh->selectall_arrayref($sql, undef, @values);
    return "ERR:" . ($dbh->state // "") if !$rows;
    return join(";", sort map { join(",", map { trimmed($_) } @$_) } @$rows);
}

# The number as a literal of the statement.
sub literal {
    my ($sql, @values) = @_;
    my $i = 0;
    $sql =~ s/\?/$values[$i++]/g;
    return $sql;
}

for my $mode (0, 2) {
    my $dbh = connect_mode($mode, "", LongReadLen => 1000);
    expect($dbh, "mode $mode: connect: " . ($DBI::errstr // ""));
    next if !$dbh;
    reset_rows();

    # One prepared statement, three executions, against the same updates
    # with the numbers written in on row 7 (which holds what row 1 does).
    $cql->do("UPDATE $t SET d = 1.5 WHERE k = 7");
    my $update = $dbh->prepare("UPDATE $t SET d = d + ? WHERE k = 1");
    for my $value ("0.25", "3", "0.000000000123") {
        expect($update->execute($value), "mode $mode: SET d = d + ? with '$value': " . ($update->errstr // ""));
        expect($dbh->do("UPDATE $t SET d = d + $value WHERE k = 7"), "mode $mode: SET d = d + $value");
        expect(trimmed(held(1, "d")) eq trimmed(held(7, "d")) && trimmed(held(1, "d")) ne "1.5",
               "mode $mode: after + '$value' row 1 holds " . (held(1, "d") // "nothing") . ", the literal's "
               . (held(7, "d") // "nothing"));
    }

    for my $case (["UPDATE $t SET d = 2.5 + ? WHERE k = 2", "3.7", 2, "d", "6.2"],
                  ["INSERT INTO $t (k, d) VALUES (8, 2.5 + ?)", "3.7", 8, "d", "6.2"],
                  ["UPDATE $t SET x = x + ? WHERE k = 3", "0.5", 3, "x", "3.75"]) {
        my ($sql, $value, $k, $column, $want) = @$case;
        expect($dbh->do($sql, undef, $value), "mode $mode: $sql with '$value': " . ($dbh->errstr // ""));
        expect(trimmed(held($k, $column)) eq $want,
               "mode $mode: $sql with '$value' stores " . (held($k, $column) // "nothing") . ", not $want");
    }

    # Reads against the number written in.
    for my $case (["SELECT COUNT(*) FROM $t WHERE d + ? > 6.1", "0.6"],
                  ["SELECT 2.5 + ?", "3.7"], ["SELECT ? + 2.5", "3.7"],
                  ["SELECT d * ?, ? - d FROM $t WHERE k = 4", "2", "0.25"],
                  ["SELECT x + ? FROM $t WHERE k = 4", "0.25"],
                  ["SELECT COALESCE(?, 0.5)", "0.25"],
                  ["SELECT CASE WHEN k = 5 THEN ? ELSE 2.5 END FROM $t WHERE k IN (5, 6)", "0.25"],
                  ["SELECT 1.5 UNION ALL SELECT ?", "0.25"],
                  ["SELECT k FROM $t WHERE i = ?", "4"]) {
        my ($sql, @values) = @$case;
        my $want = answer($dbh, literal($sql, @values));
        my $got = answer($dbh, $sql, @values);
        expect($got eq $want && $want !~ /^ERR/, "mode $mode: $sql with @values: $got, the literal $want");
    }

    # Text arguments of string functions, whatever number stands beside
    # them, against the text written in (the same bytes either way).
    for my $case (["SELECT {fn CONCAT(?, 1)}", "abc"], ["SELECT {fn CONCAT(?, 1)}", "a\x{1F600}b"],
                  ["SELECT {fn INSERT(?, 2, 1, 'X')}", "a\x{1F600}b"]) {
        my ($sql, $value) = @$case;
        my $want = answer($dbh, literal($sql, "'$value'"));
        my $got = answer($dbh, $sql, $value);
        expect($got eq $want && $want !~ /^ERR/, "mode $mode: $sql: $got, the literal $want");
    }

    # A timestamp IN list of text, as = takes it.
    my $got = answer($dbh, "SELECT k FROM $t WHERE ts IN (?, ?)", "2024-01-02 12:30:00", "2024-01-05 12:30:00");
    expect($got eq "2;5", "mode $mode: ts IN (?, ?): $got");

    # Refusals write nothing.
    for my $case (["UPDATE $t SET d = d + ? WHERE k = 6", "abc", "22018", 6, "d", "6.5"],
                  ["UPDATE $t SET i = i + ? WHERE k = 6", "0.25", "22001", 6, "i", "6"]) {
        my ($sql, $value, $state, $k, $column, $before) = @$case;
        my $done = $dbh->do($sql, undef, $value);
        my $was = $dbh->state // "";
        expect(!$done && $was eq $state, "mode $mode: $sql with '$value' answers " . ($done ? "success" : $was));
        expect((held($k, $column) // "") eq $before,
               "mode $mode: the refused '$value' left $column as " . (held($k, $column) // "nothing"));
    }
    $dbh->disconnect();
}

finish($cql, $keyspace);
