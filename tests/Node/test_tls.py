#!/usr/bin/python3
# The one-way TLS variants: a client that trusts the test CA connects; one
# without it, with another CA or without TLS is refused; the certificate made
# for another address passes the chain check and fails the identity check.
import unittest

import nodetest

HOST, PORT, CA, ROGUE_CA = nodetest.need("QUARN_TEST_TLS_HOST", "QUARN_TEST_TLS_PORT",
                                         "QUARN_TEST_TLS_CA", "QUARN_TEST_TLS_ROGUE_CA")
WRONG_HOST, WRONG_PORT = nodetest.need("QUARN_TEST_TLS_WRONG_HOST", "QUARN_TEST_TLS_WRONG_PORT")


class OneWayTls(unittest.TestCase):
    def test_client_with_the_ca_connects_and_checks_the_address(self):
        self.assertIsNone(nodetest.connect_error(HOST, PORT, ssl_context=nodetest.tls_context(CA)))

    def test_refused_clients(self):
        cases = {
            "system trust store only": (nodetest.tls_context(None), "CERTIFICATE_VERIFY_FAILED"),
            "untrusted CA": (nodetest.tls_context(ROGUE_CA), "CERTIFICATE_VERIFY_FAILED"),
            "no TLS": (None, ""),
        }
        for name, (ctx, reason) in cases.items():
            with self.subTest(name):
                err = nodetest.connect_error(HOST, PORT, ssl_context=ctx)
                self.assertIsNotNone(err)
                self.assertIn(reason, err)

    def test_certificate_for_another_address(self):
        err = nodetest.connect_error(WRONG_HOST, WRONG_PORT, ssl_context=nodetest.tls_context(CA))
        self.assertIsNotNone(err)
        self.assertIn("IP address mismatch", err)
        # the same chain without the identity check is accepted: the address is the only fault
        ctx = nodetest.tls_context(CA, check_name=False)
        self.assertIsNone(nodetest.connect_error(WRONG_HOST, WRONG_PORT, ssl_context=ctx, check_name=False))


if __name__ == "__main__":
    nodetest.main()
