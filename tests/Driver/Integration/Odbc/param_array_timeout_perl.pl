# One INSERT array through DBD::ODBC's array operations (all the sets in one
# call) with a query time-out, for test_param_array_timeout_faults_odbc.py,
# which freezes the node between the prepare and the call and judges what
# DBI tells.  Arguments: the port, the query mode, EnableAsynchronousWrites,
# the table (k int, i int), the number of sets and the time-out in seconds.
# Writes "READY" to standard error once the statement is prepared and waits
# for a line on standard input before it runs; then prints
#   DONE <what execute_array answered>
#   STATE <the statement's state after the call>
#   RECORD <state> <text>          (each record DBD::ODBC gathered)
# Exit 77 without DBD::ODBC.
use strict;
use warnings;
use IO::Handle;

my $have_dbd = eval { require DBI; require DBD::ODBC; 1 };
if (!$have_dbd) {
    print "SKIP no DBD::ODBC\n";
    exit 77;
}
my ($port, $mode, $asynchronous, $table, $sets, $timeout) = @ARGV;
my $dbh = DBI->connect("dbi:ODBC:DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=127.0.0.1;Port=$port;"
                       . "QueryMode=$mode;EnableAsynchronousWrites=$asynchronous", "", "",
                       {RaiseError => 0, PrintError => 0, odbc_array_operations => 1, odbc_batch_size => $sets})
    or die "no connection: " . DBI->errstr . "\n";
# Set on the connection, the statements made after it take it.
$dbh->{odbc_query_timeout} = $timeout;
my $sth = $dbh->prepare("INSERT INTO $table (k, i) VALUES (?, ?)") or die "no prepare: " . $dbh->errstr . "\n";
$sth->bind_param_array(1, [1 .. $sets]);
$sth->bind_param_array(2, [1 .. $sets]);
STDERR->autoflush(1);
print STDERR "READY\n";
my $go = <STDIN>;
my @status;
my $done = $sth->execute_array({ArrayTupleStatus => \@status});
print "DONE " . ($done // "undef") . "\n";
print "STATE " . ($sth->state // "") . "\n";
# DBD::ODBC joins the records' texts, each with its state, into errstr.
my $errors = $sth->errstr // "";
while ($errors =~ /(.*?) \(SQL-([0-9A-Z]{5})\)/sg) {
    my ($text, $state) = ($1, $2);
    $text =~ s/\s+/ /g;
    $text =~ s/^ //;
    print "RECORD $state $text\n";
}
$dbh->disconnect();
