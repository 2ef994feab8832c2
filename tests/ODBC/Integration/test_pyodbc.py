"""The user's view through pyodbc (wide entry points): the driver manager
loads the library, which starts and stops for each connection attempt.
The test data store needs UID and PWD (28000 without them) and accepts one
password; the shipped library connects to the local node through its plain
DSN."""
import sys

import pyodbc


def expect_failure(connection_string, state):
    try:
        pyodbc.connect(connection_string, autocommit=True)
    except pyodbc.Error as error:
        if state not in str(error.args[0]):
            print(f"{connection_string}: expected {state}, got {error.args}")
            return False
        return True
    print(f"{connection_string}: connected, expected {state}")
    return False


def expect_connection(connection_string):
    try:
        connection = pyodbc.connect(connection_string, autocommit=True)
    except pyodbc.Error as error:
        print(f"{connection_string}: expected a connection, got {error.args}")
        return False
    ok = True
    if connection.getinfo(pyodbc.SQL_DRIVER_ODBC_VER) != "03.80":
        print(f"SQL_DRIVER_ODBC_VER: {connection.getinfo(pyodbc.SQL_DRIVER_ODBC_VER)!r}")
        ok = False
    connection.close()
    return ok


def expect_description(connection_string, query, names):
    """A query executes and describes its columns (the rows are not read)."""
    try:
        connection = pyodbc.connect(connection_string, autocommit=True)
        cursor = connection.cursor()
        cursor.execute(query)
        described = [column[0] for column in cursor.description]
        cursor.close()
        connection.close()
    except pyodbc.Error as error:
        print(f"{query}: expected columns {names}, got {error.args}")
        return False
    if described != names:
        print(f"{query}: expected columns {names}, got {described}")
        return False
    return True


def main():
    ok = True
    for _ in range(3):
        ok &= expect_failure("DSN=QuarnTestDSN", "28000")
    ok &= expect_failure("DRIVER={Quarn Test Driver};Host=127.0.0.1", "28000")
    ok &= expect_failure("DSN=QuarnTestDSN;UID=someone;PWD=wrong", "28000")
    ok &= expect_connection("DSN=QuarnTestDSN;UID=someone;PWD=secret")
    ok &= expect_connection("DRIVER={Quarn Test Driver};Host=127.0.0.1;UID=someone;PWD={secret}")
    ok &= expect_connection("DSN=QuarnPlainDSN")
    ok &= expect_description("DSN=QuarnPlainDSN;QueryMode=1", "SELECT id, d FROM quarn_fixture.floats", ["id", "d"])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
