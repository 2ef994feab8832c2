# What the Perl tests through DBD::ODBC share: the skip (77) without
# DBD::ODBC, the count of failed expectations, and a connection in a query
# mode to the test node by the registered driver's name.
package odbc_common;
use strict;
use warnings;
use Exporter qw(import);

our @EXPORT = qw(require_dbd expect failures connect_mode);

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

1;
