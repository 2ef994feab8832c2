#!/usr/bin/python3
# Runs CQL statements against a local node through Debian's python3-cassandra
# (an independent client, so fixtures and checks never depend on our own
# driver).  Used by scripts/cassandra for `cql` and for the readiness probe,
# and imported by tests/fixtures/load.py for the statement splitter and the
# connection settings.
import argparse
import os
import ssl
import sys
import time


def split_statements(text):
    """Splits CQL text into statements at semicolons that are outside
    strings, quoted names and comments; a BEGIN ... APPLY BATCH block stays
    one statement."""
    out, cur, i, n = [], [], 0, len(text)
    while i < n:
        c = text[i]
        two = text[i:i + 2]
        if two in ("--", "//"):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if two == "/*":
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            cur.append(" ")
            continue
        if two == "$$":
            j = text.find("$$", i + 2)
            j = n if j < 0 else j + 2
            cur.append(text[i:j])
            i = j
            continue
        if c in ("'", '"'):
            j = i + 1
            while j < n:
                if text[j] == c:
                    if j + 1 < n and text[j + 1] == c:
                        j += 2
                        continue
                    break
                j += 1
            cur.append(text[i:j + 1])
            i = j + 1
            continue
        if c == ";":
            stmt = "".join(cur).strip()
            words = stmt.upper().split()
            in_batch = bool(words) and words[0] == "BEGIN" and words[-2:] != ["APPLY", "BATCH"]
            if in_batch:
                cur.append(";")
            else:
                if stmt:
                    out.append(stmt)
                cur = []
            i += 1
            continue
        cur.append(c)
        i += 1
    stmt = "".join(cur).strip()
    if stmt:
        out.append(stmt)
    return out


def add_connection_args(parser):
    parser.add_argument("--host", default=os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1"))
    parser.add_argument("--port", type=int, default=int(os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")))
    parser.add_argument("--user")
    parser.add_argument("--password-file", help="file whose first line is the password")
    parser.add_argument("--password-env", help="environment variable that holds the password")
    parser.add_argument("--ca", help="PEM file of the CA to trust (turns TLS on)")
    parser.add_argument("--cert", help="client certificate (PEM)")
    parser.add_argument("--key", help="client private key (PEM)")
    parser.add_argument("--key-password-file")
    parser.add_argument("--no-verify-name", action="store_true",
                        help="check the chain but not the server's address")


def read_secret(path):
    if not path:
        return None
    with open(path, encoding="utf-8") as f:
        return f.readline().rstrip("\n")


def tolerate_wide_timestamps(session):
    """Timestamps outside the years 1-9999 read back as integer milliseconds
    instead of failing the whole result (the client's datetime cannot hold
    them).  Switches the session to the pure-Python row decoder, which is the
    one that this replacement reaches."""
    import datetime
    from cassandra import cqltypes, protocol
    from cassandra.marshal import int64_unpack
    epoch = datetime.datetime(1970, 1, 1)

    def deserialize(byts, protocol_version):
        ms = int64_unpack(byts)
        try:
            return epoch + datetime.timedelta(milliseconds=ms)
        except OverflowError:
            return ms
    cqltypes.DateType.deserialize = staticmethod(deserialize)
    session.client_protocol_handler = protocol._ProtocolHandler


def connect(args, keyspace=None, timeout=10.0):
    """Returns (cluster, session) for the settings in args."""
    from cassandra.cluster import Cluster, ExecutionProfile, EXEC_PROFILE_DEFAULT
    from cassandra.policies import WhiteListRoundRobinPolicy
    kw = {}
    if args.user:
        from cassandra.auth import PlainTextAuthProvider
        password = os.environ.get(args.password_env, "") if args.password_env else read_secret(args.password_file)
        kw["auth_provider"] = PlainTextAuthProvider(args.user, password)
    if args.ca:
        ctx = ssl.create_default_context(ssl.Purpose.SERVER_AUTH, cafile=args.ca)
        if args.no_verify_name:
            ctx.check_hostname = False
        if args.cert:
            ctx.load_cert_chain(args.cert, args.key, read_secret(args.key_password_file))
        kw["ssl_context"] = ctx
        if not args.no_verify_name:
            kw["ssl_options"] = {"server_hostname": args.host}
    # every request goes to the node named, so a check of one node of a
    # cluster reads that node's own tables
    profile = ExecutionProfile(load_balancing_policy=WhiteListRoundRobinPolicy([args.host]),
                               request_timeout=60.0)
    cluster = Cluster([args.host], port=args.port, protocol_version=5, connect_timeout=timeout,
                      control_connection_timeout=timeout,
                      execution_profiles={EXEC_PROFILE_DEFAULT: profile}, **kw)
    try:
        session = cluster.connect(keyspace)
    except BaseException:
        cluster.shutdown()
        raise
    tolerate_wide_timestamps(session)
    return cluster, session


def format_value(v):
    if v is None:
        return "null"
    if isinstance(v, str):
        return v
    return repr(v)


def run_statements(session, statements, out=sys.stdout):
    for stmt in statements:
        rows = session.execute(stmt, timeout=120.0)
        if rows.column_names:
            for row in rows:
                print(" | ".join(format_value(v) for v in row), file=out)


def guarded(prefix, cluster, work):
    """Runs work(); a failure becomes one line on stderr and exit code 1.
    The cluster is shut down either way."""
    try:
        work()
    except Exception as e:
        print(f"{prefix}: {e}", file=sys.stderr)
        return 1
    finally:
        cluster.shutdown()
    return 0


def main():
    p = argparse.ArgumentParser(description="Run CQL against a local node.")
    add_connection_args(p)
    p.add_argument("--keyspace")
    p.add_argument("--wait", type=float, default=0,
                   help="retry the connection for this many seconds")
    p.add_argument("-e", "--execute", action="append", default=[], help="a CQL statement")
    p.add_argument("files", nargs="*", help="CQL files to run, in order ('-' is standard input)")
    args = p.parse_args()

    statements = []
    for s in args.execute:
        statements += split_statements(s)
    for f in args.files:
        if f == "-":
            statements += split_statements(sys.stdin.read())
        else:
            with open(f, encoding="utf-8") as fh:
                statements += split_statements(fh.read())

    import logging
    logging.basicConfig(level=logging.CRITICAL)
    deadline = time.monotonic() + args.wait
    while True:
        try:
            cluster, session = connect(args, args.keyspace, timeout=5.0)
            break
        except Exception as e:  # the node may still be starting
            if time.monotonic() >= deadline:
                print(f"cql: cannot connect to {args.host}:{args.port}: {e}", file=sys.stderr)
                return 2
            time.sleep(1.0)
    return guarded("cql", cluster, lambda: run_statements(session, statements))


if __name__ == "__main__":
    sys.exit(main())
