"""Calls beside a call that waits on a frozen node, through unixODBC's libodbc
(Threading=0, so the calls meet in the driver):

- a disconnect and a connection free, also with the driver library loaded
  directly: while another thread's SQLExecDirect or SQLColumns waits for the
  node, SQLDisconnect answers HY010 with its record on the connection at
  once rather than once that call ends (the node stays frozen for longer
  than the client's request time-out), and so does
  SQLFreeHandle(SQL_HANDLE_DBC) of the connected connection, which only a
  directly loaded driver sees (unixODBC refuses it itself).  A value read
  on the waiting call's own statement answers HY010 with its record at
  once, beside those calls and beside a fetch waiting for its next page,
  which through unixODBC reaches the driver.  Once the node is back and the
  call has ended the same connection disconnects;
- the other statements of the connection, in every query mode: while two
  statements' reads wait for their first rows, a third statement's call
  that needs no node (SELECT 1, or SQLGetTypeInfo in the CQL mode), the
  free of a fourth and a cancel of one of the reads all answer before the
  other read ends, which once waited behind it, and the read then returns
  its row once the node is back;
- the same beside a statement's call that waits on the node for the work
  of a first execution, in every query mode: a read of a table another
  client has just made (whose description the read fetches first), a
  write, and the catalog calls SQLTables (the keyspace list) and
  SQLColumns: the other statement's call answers while that call still
  waits, and the call answers once the node is back."""
import ctypes
import signal
import threading
import time

SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT = 1, 2, 3
SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3 = 200, 3
SQL_DRIVER_NOPROMPT, SQL_NTS = 0, -3
SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_ERROR = 0, 1, -1
SQL_ATTR_QUERY_TIMEOUT, SQL_CLOSE, SQL_C_CHAR, SQL_ALL_TYPES = 0, 0, 1, 0
# What a refusal may take on a loaded machine: far below the wait of the
# call beside it, which lasts until the node is thawed.
REFUSAL_BOUND = 5
# How long the node stays frozen once the call is inside it.
FROZEN_FOR = REFUSAL_BOUND + 5


class Api:
    """The ODBC functions from one library, with 64-bit handle arguments."""

    def __init__(self, library):
        self.name = library
        self.lib = ctypes.CDLL(library)
        p = ctypes.c_void_p
        for name, arguments in (
                ("SQLAllocHandle", [ctypes.c_short, p, ctypes.POINTER(p)]),
                ("SQLFreeHandle", [ctypes.c_short, p]),
                ("SQLSetEnvAttr", [p, ctypes.c_int, p, ctypes.c_int]),
                ("SQLDriverConnect", [p, p, ctypes.c_char_p, ctypes.c_short, p, ctypes.c_short, p, ctypes.c_ushort]),
                ("SQLDisconnect", [p]),
                ("SQLExecDirect", [p, ctypes.c_char_p, ctypes.c_int]),
                ("SQLColumns", [p, ctypes.c_char_p, ctypes.c_short, ctypes.c_char_p, ctypes.c_short,
                                ctypes.c_char_p, ctypes.c_short, ctypes.c_char_p, ctypes.c_short]),
                ("SQLTables", [p, ctypes.c_char_p, ctypes.c_short, ctypes.c_char_p, ctypes.c_short,
                               ctypes.c_char_p, ctypes.c_short, ctypes.c_char_p, ctypes.c_short]),
                ("SQLGetTypeInfo", [p, ctypes.c_short]),
                ("SQLSetStmtAttr", [p, ctypes.c_int, p, ctypes.c_int]),
                ("SQLFetch", [p]),
                ("SQLGetData", [p, ctypes.c_ushort, ctypes.c_short, p, ctypes.c_ssize_t,
                                ctypes.POINTER(ctypes.c_ssize_t)]),
                ("SQLFreeStmt", [p, ctypes.c_ushort]),
                ("SQLCancel", [p]),
                ("SQLGetDiagRec", [ctypes.c_short, p, ctypes.c_short, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int),
                                   ctypes.c_char_p, ctypes.c_short, ctypes.POINTER(ctypes.c_short)])):
            function = getattr(self.lib, name)
            function.argtypes = arguments
            function.restype = ctypes.c_short
            setattr(self, name, function)

    def first_record(self, handle_type, handle):
        state = ctypes.create_string_buffer(6)
        native = ctypes.c_int()
        message = ctypes.create_string_buffer(1024)
        length = ctypes.c_short()
        rc = self.SQLGetDiagRec(handle_type, handle, 1, state, ctypes.byref(native), message, 1024,
                                ctypes.byref(length))
        if rc not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
            return None
        return state.value.decode(), message.value.decode(errors="replace")


def connection(api, text):
    env, dbc = ctypes.c_void_p(), ctypes.c_void_p()
    api.SQLAllocHandle(SQL_HANDLE_ENV, None, ctypes.byref(env))
    api.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, ctypes.c_void_p(SQL_OV_ODBC3), 0)
    api.SQLAllocHandle(SQL_HANDLE_DBC, env, ctypes.byref(dbc))
    rc = api.SQLDriverConnect(dbc, None, text.encode(), SQL_NTS, None, 0, None, SQL_DRIVER_NOPROMPT)
    if rc not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
        raise RuntimeError(f"connect through {api.name}: {api.first_record(SQL_HANDLE_DBC, dbc)}")
    return env, dbc


def waiting_call(api, stmt, kind, keyspace):
    if kind == "SQLExecDirect":
        return api.SQLExecDirect(stmt, f"SELECT k, v FROM {keyspace}.t".encode(), SQL_NTS)
    # a table made after the connection's schema was read, so that the call reads the schema
    return api.SQLColumns(stmt, None, 0, keyspace.encode(), SQL_NTS, b"t_late", SQL_NTS, None, 0)


def refused_beside(node, api, text, kind, close, keyspace, check, setup):
    """One round: the call waits on the frozen node, the close is refused at once."""
    env, dbc = connection(api, text)
    stmt = ctypes.c_void_p()
    api.SQLAllocHandle(SQL_HANDLE_STMT, dbc, ctypes.byref(stmt))
    if kind == "SQLColumns":
        setup()
    inside = threading.Event()
    ended = threading.Event()

    def call():
        inside.set()
        waiting_call(api, stmt, kind, keyspace)
        ended.set()

    where = f"{close} beside {kind} through {api.name}"
    node.signal(signal.SIGSTOP)
    worker = threading.Thread(target=call)
    try:
        worker.start()
        inside.wait()
        # The call is counted once it is inside the driver: a close before
        # that succeeds, which the round then says, rather than failing.
        time.sleep(0.5)
        start = time.monotonic()
        if close == "SQLDisconnect":
            rc = api.SQLDisconnect(dbc)
        else:
            rc = api.SQLFreeHandle(SQL_HANDLE_DBC, dbc)
        took = time.monotonic() - start
        if ended.is_set():
            check(False, f"{where}: the call ended before the close ({rc}), the node did not hold it")
            return
        record = api.first_record(SQL_HANDLE_DBC, dbc)
        check(rc == SQL_ERROR, f"{where}: answered {rc} while the call waits")
        check(record is not None and record[0] == "HY010", f"{where}: record {record}, not HY010")
        check(took < REFUSAL_BOUND, f"{where}: the refusal took {took:.1f} s")
        # A value read on the statement itself: refused at once with its
        # record (through unixODBC, which knows the statement has no cursor
        # yet, by unixODBC itself).
        rc, record, read_took = read_value_beside(api, stmt)
        check(rc == SQL_ERROR and record is not None and record[0] == "HY010",
              f"SQLGetData beside {kind} through {api.name}: {rc}, record {record}")
        check(read_took < REFUSAL_BOUND, f"SQLGetData beside {kind} through {api.name} took {read_took:.1f} s")
        # still frozen: the call waits on
        time.sleep(max(0.0, FROZEN_FOR - took - read_took - 0.5))
        check(not ended.is_set() or kind == "SQLColumns",
              f"{where}: the call ended while the node was frozen")
    finally:
        node.signal(signal.SIGCONT)
        worker.join()
    check(api.SQLDisconnect(dbc) == SQL_SUCCESS, f"{where}: no disconnect once the call ended")
    api.SQLFreeHandle(SQL_HANDLE_DBC, dbc)
    api.SQLFreeHandle(SQL_HANDLE_ENV, env)


def read_value_beside(api, stmt):
    """SQLGetData of the first column: its return code, first record and time."""
    buffer = ctypes.create_string_buffer(256)
    length = ctypes.c_ssize_t()
    start = time.monotonic()
    rc = api.SQLGetData(stmt, 1, SQL_C_CHAR, buffer, 256, ctypes.byref(length))
    return rc, api.first_record(SQL_HANDLE_STMT, stmt), time.monotonic() - start


def read_beside_waiting_fetch(node, api, text, keyspace, check):
    """A value read while another thread's SQLFetch on the same statement
    waits for its next page on the frozen node (a page of one row, so that
    the fetches soon need the node): through unixODBC too the read reaches
    the driver, the statement having a cursor, and both answer the driver's
    HY010 with its record at once.  Once the node is back the fetch goes on
    and the statement reads its values."""
    where = f"SQLGetData beside a waiting SQLFetch through {api.name}"
    env, dbc = connection(api, f"{text};RowsPerPage=1")
    stmt = ctypes.c_void_p()
    api.SQLAllocHandle(SQL_HANDLE_STMT, dbc, ctypes.byref(stmt))
    rc = api.SQLExecDirect(stmt, f"SELECT k, v FROM {keyspace}.t".encode(), SQL_NTS)
    check(rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) and api.SQLFetch(stmt) in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO),
          f"{where}: no first row ({rc}, {api.first_record(SQL_HANDLE_STMT, stmt)})")
    stop = threading.Event()
    since = [None]
    answers = []

    def fetch():
        while not stop.is_set():
            since[0] = time.monotonic()
            rc = api.SQLFetch(stmt)
            since[0] = None
            answers.append(rc)
            if rc not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
                return

    node.signal(signal.SIGSTOP)
    worker = threading.Thread(target=fetch)
    try:
        worker.start()
        # The fetches read the pages already in hand, then one waits for the node.
        limit = time.monotonic() + REFUSAL_BOUND
        while time.monotonic() < limit:
            started = since[0]
            if started is not None and time.monotonic() - started > 0.5:
                break
            time.sleep(0.05)
        waited = since[0] is not None
        check(waited, f"{where}: no fetch waited on the frozen node ({len(answers)} fetches, last {answers[-1:]})")
        if waited:
            rc, record, took = read_value_beside(api, stmt)
            check(since[0] is not None, f"{where}: the fetch ended before the read, the node did not hold it")
            check(rc == SQL_ERROR and record is not None and record[0] == "HY010" and "out of sequence" in record[1],
                  f"{where}: {rc}, record {record}, not the driver's HY010")
            check(took < REFUSAL_BOUND, f"{where}: the refusal took {took:.1f} s")
    finally:
        stop.set()
        node.signal(signal.SIGCONT)
        worker.join()
    check(answers[-1:] in ([SQL_SUCCESS], [SQL_SUCCESS_WITH_INFO]), f"{where}: the fetch answered {answers[-1:]}")
    rc, record, _ = read_value_beside(api, stmt)
    check(rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO), f"{where}: the value read after the fetch: {rc}, {record}")
    api.SQLFreeStmt(stmt, SQL_CLOSE)
    api.SQLFreeHandle(SQL_HANDLE_STMT, stmt)
    check(api.SQLDisconnect(dbc) == SQL_SUCCESS, f"{where}: no disconnect once the fetch ended")
    api.SQLFreeHandle(SQL_HANDLE_DBC, dbc)
    api.SQLFreeHandle(SQL_HANDLE_ENV, env)


def close_beside_waiting_calls(node, driver_library, keyspace, check, make_late_table):
    text = f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1;Port={node.port}"
    manager = Api("libodbc.so.2")
    direct = Api(driver_library)
    for api in (manager, direct):
        for kind in ("SQLExecDirect", "SQLColumns"):
            refused_beside(node, api, text, kind, "SQLDisconnect", keyspace, check, make_late_table)
    refused_beside(node, direct, text, "SQLExecDirect", "SQLFreeHandle", keyspace, check, make_late_table)
    for api in (manager, direct):
        read_beside_waiting_fetch(node, api, text, keyspace, check)


# How long a read beside the other calls may wait at most: its query
# time-out, which ends a hang; the calls beside it take a moment.
READ_BOUND = 10


def first_value(api, stmt, column=1):
    """The first row's column as text, or None; the cursor closed after."""
    value = None
    if api.SQLFetch(stmt) in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
        buffer = ctypes.create_string_buffer(256)
        length = ctypes.c_ssize_t()
        if api.SQLGetData(stmt, column, SQL_C_CHAR, buffer, 256, ctypes.byref(length)) in (SQL_SUCCESS,
                                                                                          SQL_SUCCESS_WITH_INFO):
            value = buffer.value.decode()
    api.SQLFreeStmt(stmt, SQL_CLOSE)
    return value


def call_needing_no_node(api, stmt, mode):
    """What needs no node: the engine's own SELECT, or the type list in the
    CQL mode; its return code, first value and the value it must be (None
    for any)."""
    if mode == 1:
        return api.SQLGetTypeInfo(stmt, SQL_ALL_TYPES), first_value(api, stmt), None
    return api.SQLExecDirect(stmt, b"SELECT 1", SQL_NTS), first_value(api, stmt), "1"


def statements_beside_wait(node, keyspace, check, modes=(0, 1, 2)):
    """Per query mode: two reads of one connection wait for their first rows
    on the frozen node while other statements of the connection are used;
    each of those answers before the read still waiting ends.  The reads
    take a row of their own of the table t (k int, v text)."""
    api = Api("libodbc.so.2")
    base = f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1;Port={node.port}"
    env, dbc = connection(api, f"{base};QueryMode=1")
    stmt = ctypes.c_void_p()
    api.SQLAllocHandle(SQL_HANDLE_STMT, dbc, ctypes.byref(stmt))
    rc = api.SQLExecDirect(stmt, f"INSERT INTO {keyspace}.t (k, v) VALUES (-1, 'one')".encode(), SQL_NTS)
    check(rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO), f"the row the reads take: INSERT answered {rc}")
    api.SQLDisconnect(dbc)
    api.SQLFreeHandle(SQL_HANDLE_DBC, dbc)
    api.SQLFreeHandle(SQL_HANDLE_ENV, env)
    read = f"SELECT k, v FROM {keyspace}.t WHERE k = -1".encode()
    for mode in modes:
        env, dbc = connection(api, f"{base};QueryMode={mode}")
        waiting, canceled, other, freed = ([ctypes.c_void_p() for _ in range(4)])
        for stmt in (waiting, canceled, other, freed):
            api.SQLAllocHandle(SQL_HANDLE_STMT, dbc, ctypes.byref(stmt))

        def other_call():
            return call_needing_no_node(api, other, mode)

        # Everything but the reads' rows is known before the node stops: the
        # schema, the prepared statement, the other statement's call.
        for stmt in (waiting, canceled):
            rc = api.SQLExecDirect(stmt, read, SQL_NTS)
            check(rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) and first_value(api, stmt, 2) == "one",
                  f"mode {mode}: the read before the freeze answered {rc}")
            api.SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, ctypes.c_void_p(READ_BOUND), 0)
        rc, value, expected = other_call()
        check(rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) and value is not None,
              f"mode {mode}: the other call before the freeze answered {rc} ({value})")

        outcomes = {}
        ended = {"waiting": threading.Event(), "canceled": threading.Event()}

        def wait(name, stmt):
            rc = api.SQLExecDirect(stmt, read, SQL_NTS)
            if rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
                outcomes[name] = (rc, first_value(api, stmt, 2))
            else:
                outcomes[name] = (rc, api.first_record(SQL_HANDLE_STMT, stmt))
            ended[name].set()

        threads = [threading.Thread(target=wait, args=("waiting", waiting)),
                   threading.Thread(target=wait, args=("canceled", canceled))]
        disconnected = False
        node.signal(signal.SIGSTOP)
        try:
            for thread in threads:
                thread.start()
            # both reads inside their waits
            time.sleep(0.5)
            rc, value, _ = other_call()
            check(not ended["waiting"].is_set(),
                  f"mode {mode}: the other statement's call returned ({rc}) only after the read ended: "
                  f"{outcomes.get('waiting')}")
            check(rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) and value is not None and expected in (None, value),
                  f"mode {mode}: the other statement's call beside the reads answered {rc} ({value})")
            rc = api.SQLFreeHandle(SQL_HANDLE_STMT, freed)
            check(rc == SQL_SUCCESS and not ended["waiting"].is_set(),
                  f"mode {mode}: the free of another statement answered {rc} "
                  f"{'after' if ended['waiting'].is_set() else 'before'} the read ended")
            rc = api.SQLDisconnect(dbc)
            record = api.first_record(SQL_HANDLE_DBC, dbc)
            check(rc == SQL_ERROR and record is not None and record[0] == "HY010" and not ended["waiting"].is_set(),
                  f"mode {mode}: the disconnect beside the reads answered {rc} {record}")
            # A disconnect that went through took the statements with it.
            disconnected = rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO)
            if not disconnected:
                rc = api.SQLCancel(canceled)
                ended["canceled"].wait(READ_BOUND + 5)
                outcome = outcomes.get("canceled")
                check(rc == SQL_SUCCESS and outcome is not None and outcome[0] == SQL_ERROR and outcome[1] is not None
                      and outcome[1][0] == "HY008" and not ended["waiting"].is_set(),
                      f"mode {mode}: the canceled read answered {outcome} (cancel {rc}), "
                      f"the other read {'ended' if ended['waiting'].is_set() else 'waits'}")
        finally:
            node.signal(signal.SIGCONT)
            for thread in threads:
                thread.join()
        if disconnected:
            api.SQLFreeHandle(SQL_HANDLE_DBC, dbc)
            api.SQLFreeHandle(SQL_HANDLE_ENV, env)
            continue
        outcome = outcomes.get("waiting")
        check(outcome is not None and outcome[0] in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) and outcome[1] == "one",
              f"mode {mode}: the read that waited answered {outcome} once the node was back")
        rc = api.SQLExecDirect(canceled, read, SQL_NTS)
        check(rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) and first_value(api, canceled, 2) == "one",
              f"mode {mode}: the canceled statement's next read answered {rc}")
        check(api.SQLDisconnect(dbc) == SQL_SUCCESS, f"mode {mode}: no disconnect once the reads ended")
        api.SQLFreeHandle(SQL_HANDLE_DBC, dbc)
        api.SQLFreeHandle(SQL_HANDLE_ENV, env)


# The query time-out of a call beside which another statement's call must
# answer: it ends the wait of a call that the node would otherwise hold
# until the client's request time-out.
FIRST_BOUND = 20


def beside_first_executions(node, keyspace, check, modes=(0, 1, 2)):
    """Per query mode, on one connection: one statement's call waits on the
    frozen node for the work of a first execution (a read of a table made
    since the connection read the schema, a write, the keyspace list of
    SQLTables, the schema read of SQLColumns), and a second statement's
    call that needs no node answers while the first still waits; the first
    answers once the node is back, the read with its row and the write's
    row stored."""
    api = Api("libodbc.so.2")
    base = f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1;Port={node.port}"
    for mode in modes:
        env, dbc = connection(api, f"{base};QueryMode={mode}")
        waiting, other = ctypes.c_void_p(), ctypes.c_void_p()
        for stmt in (waiting, other):
            api.SQLAllocHandle(SQL_HANDLE_STMT, dbc, ctypes.byref(stmt))
        api.SQLSetStmtAttr(waiting, SQL_ATTR_QUERY_TIMEOUT, ctypes.c_void_p(FIRST_BOUND), 0)

        def other_call():
            return call_needing_no_node(api, other, mode)

        rc, value, _ = other_call()
        check(rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) and value is not None,
              f"mode {mode}: the other call before the freeze answered {rc} ({value})")
        # Another client makes the table the read names once this connection
        # has read the schema: the read's first execution reads the table's
        # description from the node, whether the change has reached the
        # connection by then (its note of the change) or not (its snapshot
        # lacks the table).
        table = f"{keyspace}.t_first{mode}"
        changer_env, changer = connection(api, f"{base};QueryMode=1")
        changer_stmt = ctypes.c_void_p()
        api.SQLAllocHandle(SQL_HANDLE_STMT, changer, ctypes.byref(changer_stmt))
        for text in (f"DROP TABLE IF EXISTS {table}", f"CREATE TABLE {table} (k int PRIMARY KEY, v text)",
                     f"INSERT INTO {table} (k, v) VALUES (1, 'one')"):
            rc = api.SQLExecDirect(changer_stmt, text.encode(), SQL_NTS)
            check(rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO),
                  f"mode {mode}: the other client's {text.split()[0]} answered {rc}: "
                  f"{api.first_record(SQL_HANDLE_STMT, changer_stmt)}")
        api.SQLDisconnect(changer)
        api.SQLFreeHandle(SQL_HANDLE_DBC, changer)
        api.SQLFreeHandle(SQL_HANDLE_ENV, changer_env)
        # A key of its own per mode: the write's row is the mode's own.
        key = -100 - 10 * mode
        calls = {
            "a read's first execution": lambda: api.SQLExecDirect(
                waiting, f"SELECT v, k FROM {table} WHERE k = 1".encode(), SQL_NTS),
            "a write": lambda: api.SQLExecDirect(
                waiting, f"INSERT INTO {keyspace}.t (k, v) VALUES ({key}, 'first')".encode(), SQL_NTS),
            "SQLTables of the keyspaces": lambda: api.SQLTables(waiting, b"", 0, b"%", SQL_NTS, b"", 0, None, 0),
            "SQLColumns": lambda: api.SQLColumns(waiting, None, 0, keyspace.encode(), SQL_NTS, b"t", SQL_NTS,
                                                 None, 0),
        }
        for what, call in calls.items():
            where = f"mode {mode}, beside {what}"
            outcome = []
            ended = threading.Event()

            def wait():
                outcome.append(call())
                ended.set()

            worker = threading.Thread(target=wait)
            node.signal(signal.SIGSTOP)
            try:
                worker.start()
                # the call inside its wait on the node
                time.sleep(0.5)
                rc, value, expected = other_call()
                check(not ended.is_set(),
                      f"{where}: the other statement's call returned ({rc}) only after that call ended "
                      f"({outcome})")
                check(rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) and value is not None
                      and expected in (None, value),
                      f"{where}: the other statement's call answered {rc} ({value})")
            finally:
                node.signal(signal.SIGCONT)
                worker.join()
            check(outcome and outcome[0] in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO),
                  f"{where}: that call answered {outcome} once the node was back: "
                  f"{api.first_record(SQL_HANDLE_STMT, waiting)}")
            if what.startswith("a read") and outcome and outcome[0] in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
                value = first_value(api, waiting)
                check(value == "one", f"{where}: the read's row came back as {value}")
            api.SQLFreeStmt(waiting, SQL_CLOSE)
        rc = api.SQLExecDirect(other, f"SELECT v FROM {keyspace}.t WHERE k = {key}".encode(), SQL_NTS)
        check(rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) and first_value(api, other) == "first",
              f"mode {mode}: the write beside the other call left no row ({rc})")
        check(api.SQLDisconnect(dbc) == SQL_SUCCESS, f"mode {mode}: no disconnect once the calls ended")
        api.SQLFreeHandle(SQL_HANDLE_DBC, dbc)
        api.SQLFreeHandle(SQL_HANDLE_ENV, env)
