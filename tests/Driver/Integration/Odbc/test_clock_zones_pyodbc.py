"""The clock functions answer in UTC, the zone every timestamp is read and
written in, whatever the process's zone: in three zones set in turn in this
process (TZ and time.tzset(), the connections kept open across the
changes), in query modes 0 and 2:

- {fn NOW()} and CURRENT_TIMESTAMP written into a timestamp column are read
  back through CQL (python3-cassandra) as an instant between the clock read
  before the write and after it;
- a row written through CQL just now is found by comparisons with the
  clock an hour around it, and TIMESTAMPDIFF from it to NOW() is no more
  than the minutes since;
- {fn CURDATE()}, {fn CURTIME()} and a time cast to TIMESTAMP give UTC's
  date and time of day.

The table lives in a keyspace of the test's own, made and dropped here."""
import datetime
import os
import sys
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_with_cql_keyspace  # noqa: E402

KEYSPACE = "quarn_clock_zones"
T = f"{KEYSPACE}.stamps"
# An hour east, five west and five and three quarters east of UTC: a
# clock in local time is off by more than the hour the checks allow.
ZONES = ("Europe/Berlin", "America/New_York", "Asia/Kathmandu")


def utc_now():
    return datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)


def floor_second(moment):
    """The clock functions give whole seconds."""
    return moment.replace(microsecond=0)


def set_zone(zone):
    os.environ["TZ"] = zone
    time.tzset()


def body(session, failures):
    connections = {mode: pyodbc.connect(connection_string(mode), autocommit=True) for mode in (0, 2)}
    key = 0
    try:
        for zone in ZONES:
            set_zone(zone)
            for mode, connection in connections.items():
                cursor = connection.cursor()
                where = f"{zone}, mode {mode}"
                for clock in ("{fn NOW()}", "CURRENT_TIMESTAMP"):
                    key += 1
                    before = floor_second(utc_now())
                    cursor.execute(f"INSERT INTO {T} (k, ts) VALUES ({key}, {clock})")
                    after = utc_now()
                    stored = session.execute(f"SELECT ts FROM {T} WHERE k = {key}").one().ts
                    if not before <= stored <= after:
                        failures.append(f"{where}: {clock} stored {stored}, written between {before} and {after}")

                key += 1
                written = floor_second(utc_now())
                session.execute(f"INSERT INTO {T} (k, ts) VALUES ({key}, toTimestamp(now()))")
                found = cursor.execute(
                    f"SELECT COUNT(*) FROM {T} WHERE k = {key}"
                    " AND ts > {fn TIMESTAMPADD(SQL_TSI_HOUR, -1, {fn NOW()})}"
                    " AND ts < {fn TIMESTAMPADD(SQL_TSI_HOUR, 1, CURRENT_TIMESTAMP)}").fetchone()[0]
                if 1 != found:
                    failures.append(f"{where}: a row written through CQL now is not within an hour of NOW()")
                minutes = cursor.execute(
                    f"SELECT {{fn TIMESTAMPDIFF(SQL_TSI_MINUTE, ts, {{fn NOW()}})}} FROM {T} WHERE k = {key}"
                ).fetchone()[0]
                elapsed = (utc_now() - written).total_seconds() / 60
                if not 0 <= minutes <= elapsed + 1:
                    failures.append(f"{where}: TIMESTAMPDIFF of a fresh row is {minutes} minutes")

                before = utc_now()
                today, now_time, cast_time = cursor.execute(
                    "SELECT {fn CURDATE()}, {fn CURTIME()}, CAST({t '00:00:01'} AS TIMESTAMP)").fetchone()
                after = utc_now()
                if today not in (before.date(), after.date()):
                    failures.append(f"{where}: CURDATE() is {today}, UTC's date {before.date()}")
                if cast_time.date() not in (before.date(), after.date()):
                    failures.append(f"{where}: a time cast to TIMESTAMP is on {cast_time.date()}")
                seconds = now_time.hour * 3600 + now_time.minute * 60 + now_time.second
                low = before.hour * 3600 + before.minute * 60 + before.second
                high = after.hour * 3600 + after.minute * 60 + after.second
                inside = (low <= seconds <= high) if low <= high else (seconds >= low or seconds <= high)
                if not inside:
                    failures.append(f"{where}: CURTIME() is {now_time}, UTC's time between {before} and {after}")
    finally:
        for connection in connections.values():
            connection.close()


if __name__ == "__main__":
    sys.exit(run_with_cql_keyspace(KEYSPACE, {"stamps": "k int PRIMARY KEY, ts timestamp"}, body))
