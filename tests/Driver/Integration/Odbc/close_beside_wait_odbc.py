"""A disconnect and a connection free beside a call that waits on a frozen
node, through unixODBC's libodbc (Threading=0, so the calls meet in the
driver) and with the driver library loaded directly: while another thread's
SQLExecDirect or SQLColumns waits for the node, SQLDisconnect answers HY010
with its record on the connection at once rather than once that call ends
(the node stays frozen for longer than the client's request time-out), and
so does SQLFreeHandle(SQL_HANDLE_DBC) of the connected connection, which only
a directly loaded driver sees (unixODBC refuses it itself).  Once the node
is back and the call has ended the same connection disconnects."""
import ctypes
import signal
import threading
import time

SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT = 1, 2, 3
SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3 = 200, 3
SQL_DRIVER_NOPROMPT, SQL_NTS = 0, -3
SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_ERROR = 0, 1, -1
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
        # still frozen: the call waits on
        time.sleep(max(0.0, FROZEN_FOR - took - 0.5))
        check(not ended.is_set() or kind == "SQLColumns",
              f"{where}: the call ended while the node was frozen")
    finally:
        node.signal(signal.SIGCONT)
        worker.join()
    check(api.SQLDisconnect(dbc) == SQL_SUCCESS, f"{where}: no disconnect once the call ended")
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
