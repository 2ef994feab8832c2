#!/usr/bin/python3
# The two-way TLS variant: a client certificate of the test CA is required;
# the one with the password-protected key works with its password only.
import ssl
import unittest

import nodetest

HOST, PORT, CA = nodetest.need("QUARN_TEST_MTLS_HOST", "QUARN_TEST_MTLS_PORT", "QUARN_TEST_TLS_CA")
CERT, KEY = nodetest.need("QUARN_TEST_TLS_CLIENT_CERT", "QUARN_TEST_TLS_CLIENT_KEY")
PCERT, PKEY, PASSWORD = nodetest.need("QUARN_TEST_TLS_PROTECTED_CERT", "QUARN_TEST_TLS_PROTECTED_KEY",
                                      "QUARN_TEST_TLS_KEY_PASSWORD")
RCERT, RKEY = nodetest.need("QUARN_TEST_TLS_ROGUE_CERT", "QUARN_TEST_TLS_ROGUE_KEY")


class TwoWayTls(unittest.TestCase):
    def test_client_certificates_of_the_ca_connect(self):
        for name, args in {"plain key": (CERT, KEY, None), "protected key": (PCERT, PKEY, PASSWORD)}.items():
            with self.subTest(name):
                ctx = nodetest.tls_context(CA, *args)
                self.assertIsNone(nodetest.connect_error(HOST, PORT, ssl_context=ctx))

    def test_refused_clients(self):
        cases = {
            "no client certificate": nodetest.tls_context(CA),
            "certificate of another CA": nodetest.tls_context(CA, RCERT, RKEY),
        }
        for name, ctx in cases.items():
            with self.subTest(name):
                self.assertIsNotNone(nodetest.connect_error(HOST, PORT, ssl_context=ctx))

    def test_protected_key_needs_its_password(self):
        with self.assertRaises(ssl.SSLError):
            nodetest.tls_context(CA, PCERT, PKEY, PASSWORD + "x")
        with open(PKEY, encoding="ascii") as f:
            self.assertIn("ENCRYPTED PRIVATE KEY", f.readline())


if __name__ == "__main__":
    nodetest.main()
