#!/usr/bin/python3
# The PasswordAuthenticator variant: the generated test role logs in, a wrong
# password, no credentials and the built-in default superuser are refused.
import unittest

import nodetest

HOST, PORT, USER, PASSWORD = nodetest.need("QUARN_TEST_AUTH_HOST", "QUARN_TEST_AUTH_PORT",
                                           "QUARN_TEST_AUTH_USER", "QUARN_TEST_AUTH_PASSWORD")


class Authentication(unittest.TestCase):
    def test_test_role_logs_in(self):
        cluster, s = nodetest.session(HOST, PORT, auth=(USER, PASSWORD))
        try:
            self.assertEqual(s.execute("SELECT role FROM system_auth.roles WHERE role = %s", (USER,)).one().role, USER)
        finally:
            cluster.shutdown()

    def test_bad_credentials_are_refused(self):
        cases = {
            "wrong password": (USER, PASSWORD + "x"),
            "empty password": (USER, ""),
            "unknown user": ("nobody", PASSWORD),
            "built-in superuser": ("cassandra", "cassandra"),
        }
        for name, auth in cases.items():
            with self.subTest(name):
                err = nodetest.connect_error(HOST, PORT, auth=auth)
                self.assertIsNotNone(err)
                self.assertIn("Bad credentials", err)

    def test_no_credentials_is_refused(self):
        err = nodetest.connect_error(HOST, PORT)
        self.assertIsNotNone(err)
        self.assertIn("requires authentication", err)


if __name__ == "__main__":
    nodetest.main()
