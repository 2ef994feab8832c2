<?php
// What the PHP tests of the driver share: the count of failed checks and
// the check that prints a failure.

$failures = 0;

function expect($condition, $what)
{
    global $failures;
    if (!$condition) {
        fwrite(STDERR, "FAIL: $what\n");
        ++$failures;
    }
}
