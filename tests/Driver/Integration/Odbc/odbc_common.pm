# What the Perl tests through DBD::ODBC share: the skip (77) without
# DBD::ODBC, the count of failed expectations, a connection in a query
# mode to the test node by the registered driver's name, and the end of a
# run.
package odbc_common;
use strict;
use warnings;
use Exporter qw(import);

our @EXPORT = qw(require_dbd expect failures connect_mode own_keyspace own_keyspace_on finish);

my $failures = 0;

# Exits 77 when DBI or DBD::ODBC is not installed.
sub require_dbd {
    my $have_dbd = eval { require DBI; require DBD::ODBC; 1 };
    if (!$have_dbd) {
        print STDERR "SKIP: no DBD::ODBC\n";
        exit 77;
    }
}

# Prints and counts a failed expectation; the test goes on.
sub expect {
    my ($condition, $what) = @_;
    if (!$condition) {
        print STDERR "FAIL: $what\n";
        ++$failures;
    }
}

sub failures {
    return $failures;
}

# A connection in the query mode with the settings (text after the mode's)
# and DBI attributes; undef when it fails.
sub connect_mode {
    my ($mode, $settings, %attributes) = @_;
    my $host = $ENV{QUARN_TEST_CASSANDRA_HOST} // "127.0.0.1";
    my $port = $ENV{QUARN_TEST_CASSANDRA_PORT} // "9042";
    return DBI->connect("dbi:ODBC:DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=$host;Port=$port;"
                        . "QueryMode=$mode;" . ($settings // ""), "", "",
                        {RaiseError => 0, PrintError => 0, %attributes});
}

# A CQL-mode connection with the test's keyspace made afresh and the tables
# of the statements after it created (as "CREATE TABLE <keyspace>.<text>");
# exits 77 when no node answers. finish drops the keyspace.
sub own_keyspace {
    my ($keyspace, @tables) = @_;
    return own_keyspace_on(connect_mode(1), $keyspace, @tables);
}

# The same on a CQL-mode connection the test made itself (settings or
# attributes of its own), undefined when it could not connect.
sub own_keyspace_on {
    my ($cql, $keyspace, @tables) = @_;
    if (!$cql) {
        print STDERR "SKIP: no node: $DBI::errstr\n";
        exit 77;
    }
    $cql->{RaiseError} = 1;
    $cql->do("DROP KEYSPACE IF EXISTS $keyspace");
    $cql->do("CREATE KEYSPACE $keyspace WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
    $cql->do("CREATE TABLE $keyspace.$_") for @tables;
    return $cql;
}

# Drops the test's keyspace through the CQL-mode connection, closes it and
# exits: 1 after a failed expectation, else 0.
sub finish {
    my ($cql, $keyspace) = @_;
    $cql->do("DROP KEYSPACE IF EXISTS $keyspace");
    $cql->disconnect();
    if ($failures) {
        print STDERR "$failures failures\n";
        exit 1;
    }
    print "OK\n";
    exit 0;
}

1;
