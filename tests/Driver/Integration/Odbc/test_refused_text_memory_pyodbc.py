"""Long texts the SQL engine refuses cost memory in proportion to their
length, through pyodbc in modes 0 and 2: column definitions of 10,000 words
each written without commas between them (ALTER TABLE ... ADD c INT c INT
..., about 60 KB, whose type words the parser once joined anew at each word,
taking 650 MB), and the same run of words in a CREATE TABLE, each answered
with its refusal.  Each text runs in a process of its own, which reports the
rise of its peak resident memory over what the connection had already taken;
the bound is far above what a parse of that length needs and far below what
a cost growing with the square of the length took."""
import json
import subprocess
import sys

import pyodbc

from sql_modes import SKIP, connection_string, report

DEFINITIONS = 10000
# Megabytes of peak resident memory one refused text may add.
BOUND_MB = 40

TEXTS = [
    ("ALTER TABLE quarn_demo.customers ADD " + " ".join(["c INT"] * DEFINITIONS),
     "(4333) The SQL engine does not run ALTER TABLE statements"),
    ("CREATE TABLE quarn_demo.never_made (k INT " + " ".join(["c INT"] * DEFINITIONS) + ")", None),
]


def peak_kb():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM in /proc/self/status")


def child(mode, index):
    """Runs text `index` in `mode` and prints what came of it as JSON."""
    text = TEXTS[index][0]
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    cursor.execute("SELECT COUNT(*) FROM quarn_demo.customers").fetchall()
    before = peak_kb()
    outcome = {"state": None, "message": None}
    try:
        cursor.execute(text)
    except pyodbc.Error as error:
        outcome = {"state": error.args[0], "message": str(error.args[1])[:2000]}
    outcome["rise_kb"] = peak_kb() - before
    connection.close()
    print(json.dumps(outcome))


def check(mode, index, failures):
    text, piece = TEXTS[index]
    name = f"mode {mode}, {text[:len('CREATE TABLE')]}... ({len(text)} characters)"
    run = subprocess.run([sys.executable, __file__, "--child", str(mode), str(index)],
                         capture_output=True, text=True, timeout=300)
    if 0 != run.returncode:
        failures.append(f"{name}: the child ended with {run.returncode}: {run.stderr[-2000:]}")
        return
    outcome = json.loads(run.stdout.strip().splitlines()[-1])
    rise_mb = outcome["rise_kb"] / 1024
    print(f"{name}: {outcome['state']}, peak resident memory +{rise_mb:.1f} MB")
    if outcome["state"] is None:
        failures.append(f"{name}: the text ran")
    elif "42000" != outcome["state"]:
        failures.append(f"{name}: {outcome['state']} {outcome['message']}")
    elif piece is not None and piece not in outcome["message"]:
        failures.append(f"{name}: the message lacks {piece!r}: {outcome['message'][:300]}")
    if rise_mb > BOUND_MB:
        failures.append(f"{name}: peak resident memory rose by {rise_mb:.0f} MB, more than {BOUND_MB} MB")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--child":
        child(int(sys.argv[2]), int(sys.argv[3]))
        return 0
    try:
        pyodbc.connect(connection_string(0), autocommit=True).close()
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    failures = []
    for mode in (0, 2):
        for index in range(len(TEXTS)):
            check(mode, index, failures)
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
