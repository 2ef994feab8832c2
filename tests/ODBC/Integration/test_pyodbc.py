"""The user's view through pyodbc (wide entry points): the driver manager
loads the library and the library starts and stops for each connection
attempt; until connections exist, the attempt ends in the driver manager's
IM001; the driver library starts its data source (no IM004)."""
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


def expect_no_start_failure(connection_string):
    try:
        pyodbc.connect(connection_string, autocommit=True).close()
    except pyodbc.Error as error:
        if "IM004" in str(error.args[0]):
            print(f"{connection_string}: the driver did not start: {error.args}")
            return False
    return True


def main():
    ok = True
    for _ in range(3):
        ok &= expect_failure("DSN=QuarnTestDSN", "IM001")
    ok &= expect_failure("DRIVER={Quarn Test Driver};Host=127.0.0.1", "IM001")
    ok &= expect_no_start_failure("DSN=QuarnPlainDSN")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
