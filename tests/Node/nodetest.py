# Shared by the node tests: finding a variant through the variables that
# ./scripts/test exports (see tests/fixtures/README.md), connecting with
# python3-cassandra, and skipping when a variant is not running.
import os
import ssl
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts", "cassandra.d"))
import cql  # noqa: E402

SKIP = 77  # CTest SKIP_RETURN_CODE
# The seconds one request may take, from the build (tests/CMakeLists.txt).
REQUEST_TIMEOUT = int(os.environ.get("QUARN_TEST_REQUEST_TIMEOUT", "60"))


def need(*names):
    """Values of the variables, or exit with the skip code if one is unset."""
    missing = [n for n in names if not os.environ.get(n)]
    if missing:
        print(f"skipped: {', '.join(missing)} not set (variant not running)")
        sys.exit(SKIP)
    return [os.environ[n] for n in names]


def tls_context(ca=None, cert=None, key=None, password=None, check_name=True):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    ctx.check_hostname = check_name
    if ca:
        ctx.load_verify_locations(ca)
    else:
        ctx.load_default_certs()
    if cert:
        ctx.load_cert_chain(cert, key, password)
    return ctx


def session(host, port, keyspace=None, auth=None, ssl_context=None, check_name=True):
    """Returns (cluster, session); the caller shuts the cluster down."""
    from cassandra.cluster import Cluster, ExecutionProfile, EXEC_PROFILE_DEFAULT
    from cassandra.policies import WhiteListRoundRobinPolicy
    kw = {}
    if auth:
        from cassandra.auth import PlainTextAuthProvider
        kw["auth_provider"] = PlainTextAuthProvider(*auth)
    if ssl_context:
        kw["ssl_context"] = ssl_context
        if check_name:
            kw["ssl_options"] = {"server_hostname": host}
    profile = ExecutionProfile(load_balancing_policy=WhiteListRoundRobinPolicy([host]),
                               request_timeout=REQUEST_TIMEOUT)
    cluster = Cluster([host], port=int(port), protocol_version=5, connect_timeout=10,
                      control_connection_timeout=10, execution_profiles={EXEC_PROFILE_DEFAULT: profile}, **kw)
    try:
        s = cluster.connect(keyspace)
    except BaseException:
        cluster.shutdown()
        raise
    cql.tolerate_wide_timestamps(s)
    return cluster, s


def connect_error(host, port, **kw):
    """The error a connection attempt ends with, or None if it succeeded."""
    from cassandra.cluster import NoHostAvailable
    try:
        cluster, s = session(host, port, **kw)
    except NoHostAvailable as e:
        return " ".join(str(v) for v in e.errors.values()) or str(e)
    s.execute("SELECT release_version FROM system.local")
    cluster.shutdown()
    return None


def main():
    import logging
    logging.basicConfig(level=logging.CRITICAL)
    unittest.main(verbosity=2)
