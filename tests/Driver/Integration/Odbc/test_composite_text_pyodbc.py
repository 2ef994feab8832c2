"""Tuples, user-defined types and frozen collections read as text through
pyodbc and unixODBC, in every query mode (0 SQL, 1 CQL, 2 SQL with CQL
fallback), in CQL's own notation: a NULL element of a tuple keeps its place
as `null`, a NULL field of a user-defined type reads `zip: null`, and text
inside is quoted with its quotes doubled (`'O''Hara'`), in the table's own
columns and in a collection's virtual table alike.  A literal written that
way through a parameter in modes 0 and 2 lands as the text it stands for.

The tables live in a keyspace of the test's own, made and dropped here."""
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import SKIP, connection_string  # noqa: E402

KEYSPACE = "quarn_composite_text"

SCHEMA = [
    f"DROP KEYSPACE IF EXISTS {KEYSPACE}",
    f"CREATE KEYSPACE {KEYSPACE} WITH replication = {{'class': 'SimpleStrategy', 'replication_factor': 1}}",
    f"CREATE TYPE {KEYSPACE}.addr (street text, zip int)",
    f"CREATE TYPE {KEYSPACE}.person (name text, home frozen<addr>)",
    f"CREATE TABLE {KEYSPACE}.values_t (id int PRIMARY KEY, pair tuple<int, text>, triple tuple<text, text, text>,"
    " nested tuple<int, tuple<int, text>>, words frozen<list<text>>, tags frozen<set<text>>,"
    " labels frozen<map<text, text>>, pairs frozen<list<frozen<tuple<int, text>>>>, home frozen<addr>,"
    " who frozen<person>, pair_list list<frozen<tuple<int, text>>>)",
    f"INSERT INTO {KEYSPACE}.values_t (id, pair, triple, nested, words, tags, labels, pairs, home, who, pair_list)"
    " VALUES (1, (1, null), (null, 'b', null), (null, (null, 'it''s')), ['a''b', 'c'], {'O''Hara'},"
    " {'k''1': 'v''1'}, [(1, null), (null, 'x''y')], {street: 'Elm 5', zip: null},"
    " {name: 'Mary''s', home: {street: null, zip: 7}}, [(2, null), (null, 'z')])",
    f"INSERT INTO {KEYSPACE}.values_t (id, pair, triple) VALUES (2, (null, null), (null, null, null))",
]

# Column -> text of row 1, as CQL writes the value.
ROW_1 = {
    "pair": "(1, null)",
    "triple": "(null, 'b', null)",
    "nested": "(null, (null, 'it''s'))",
    "words": "['a''b', 'c']",
    "tags": "{'O''Hara'}",
    "labels": "{'k''1': 'v''1'}",
    "pairs": "[(1, null), (null, 'x''y')]",
    "home": "{street: 'Elm 5', zip: null}",
    "who": "{name: 'Mary''s', home: {street: null, zip: 7}}",
}
ROW_2 = {"pair": "(null, null)", "triple": "(null, null, null)"}


def connect(mode, settings=""):
    return pyodbc.connect(connection_string(mode) + settings, autocommit=True)


def check_table(mode, failures):
    cursor = connect(mode, ";ReturnUdtAsString=1").cursor()
    columns = ", ".join(ROW_1)
    for key, want in ((1, ROW_1), (2, ROW_2)):
        row = cursor.execute(f"SELECT {columns} FROM {KEYSPACE}.values_t WHERE id = {key}").fetchone()
        got = dict(zip(ROW_1, row))
        for column, text in want.items():
            if got[column] != text:
                failures.append(f"mode {mode}, row {key}, {column}: {got[column]!r}, not {text!r}")
    # The elements of a collection that is not frozen, one row each.
    if mode != 1:
        rows = cursor.execute(f"SELECT pair_list_index, pair_list_value FROM {KEYSPACE}.values_t_vt_pair_list"
                              " ORDER BY pair_list_index").fetchall()
        got = [tuple(row) for row in rows]
        if got != [(0, "(2, null)"), (1, "(null, 'z')")]:
            failures.append(f"mode {mode}, the virtual table's tuples: {got}")
    cursor.connection.close()


def check_fields(mode, failures):
    """A user-defined type split into its fields: a field that is itself
    such a type is text in the same notation."""
    cursor = connect(mode).cursor()
    row = cursor.execute(f"SELECT home_street, home_zip, who_name, who_home FROM {KEYSPACE}.values_t"
                         " WHERE id = 1").fetchone()
    if tuple(row) != ("Elm 5", None, "Mary's", "{street: null, zip: 7}"):
        failures.append(f"mode {mode}, the fields: {tuple(row)}")
    cursor.connection.close()


def check_round_trip(mode, failures):
    """The notation read is the notation written: a parameter holding it
    lands as the values it stands for."""
    cursor = connect(mode).cursor()
    cursor.execute(f"INSERT INTO {KEYSPACE}.values_t (id, words, pair) VALUES (?, ?, ?)",
                   10 + mode, "['a''b', 'c''''d', '']", "(3, 'e''f')")
    cql = connect(1).cursor()
    row = cql.execute(f"SELECT words, pair FROM {KEYSPACE}.values_t WHERE id = {10 + mode}").fetchone()
    if tuple(row) != ("['a''b', 'c''''d', '']", "(3, 'e''f')"):
        failures.append(f"mode {mode}, written back: {tuple(row)}")
    cql.connection.close()
    cursor.connection.close()


def main():
    try:
        cql = connect(1)
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    for statement in SCHEMA:
        cql.cursor().execute(statement)
    failures = []
    try:
        for mode in (0, 1, 2):
            check_table(mode, failures)
        for mode in (0, 2):
            check_fields(mode, failures)
            check_round_trip(mode, failures)
    finally:
        cql.cursor().execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        cql.close()
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
