"""The engine's work folder of a driver process (a folder of its own inside
the swap folder, with the swap files' private folder in it) is there while
isql runs a join that needs it, and gone once isql has disconnected and
ended, in modes 0 and 2; the driver-wide private folder of the swap folder
may stay, empty.

A full swap folder (a file system of 2 MB, mounted in a mount namespace of
the test's own, under a budget of 16 MiB): a sort and a hash join that
spill end with the swap folder's error, which names the folder, the
system's reason and the setting that moves it, and no internal name; the
connection runs its next statement and no file is left.  The users'
guide's row for it shows the same text."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spill_common as sc  # noqa: E402

# A join on an inequality goes through the engine's block join, which keeps
# its rows in swap files of the work folder.
JOIN = ("SELECT COUNT(*) FROM quarn_demo.customers c JOIN quarn_demo.orders o "
        "ON c.customer_id < o.customer_id")
SHARED = f"quarn-swap-{os.geteuid()}"
# Both spill far past 2 MB under a budget of 16 MiB: the sort's row blocks
# and the hash join's partitions.
SPILLING = [
    ("a sort", "SELECT id, u, s FROM quarn_spill.a ORDER BY u"),
    ("a hash join", "SELECT a.d, COUNT(*), SUM(b.w) FROM quarn_spill.a a JOIN quarn_spill.b b ON a.j = b.j "
                    "GROUP BY a.d ORDER BY 3 DESC, 1"),
]
AFTER = "SELECT COUNT(*) FROM quarn_demo.customers"
GUIDE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "docs", "users-guide.md")


def folders(in_swap):
    """Every folder under in_swap, relative to it, but the shared private one."""
    found = []
    for parent, names, _ in os.walk(in_swap):
        for name in names:
            relative = os.path.relpath(os.path.join(parent, name), in_swap)
            if SHARED != relative:
                found.append(relative)
    return sorted(found)


def run(in_folder, in_swap, in_mode):
    """isql runs the join; answers (its first answer line, the folders while
    it is still connected, the folders after it ended, its exit code)."""
    environment = dict(os.environ, XDG_CONFIG_HOME=in_folder, LC_ALL="C")
    isql = subprocess.Popen(["isql", "-b", "-d|", "-k", sc.connection_string(in_mode, 0)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, env=environment)
    isql.stdin.write(JOIN + "\n")
    isql.stdin.flush()
    answer = isql.stdout.readline().strip()
    during = folders(in_swap)
    isql.stdin.close()
    rest = isql.stdout.read()
    code = isql.wait(60)
    return answer + rest.strip(), during, folders(in_swap), code


def guide_row():
    """The text of the users' guide's troubleshooting row of the swap folder."""
    with open(GUIDE, encoding="utf-8") as guide:
        for line in guide:
            if line.startswith("|") and "swap folder" in line and "(3141)" in line:
                return line.split("|")[1].strip().strip("`")
    return None


def full_folder(in_top, in_mode, failures):
    """Runs the spilling statements with the swap folder on a file system of
    2 MB; answers False when the machine cannot mount one."""
    folder = os.path.join(in_top, f"full{in_mode}")
    swap = sc.write_settings(folder, 16, 0)
    statements = "\n".join(sql for _, sql in SPILLING) + "\n" + AFTER + "\n"
    # The mount exists only in the namespace of this shell and its isql.
    script = (f"mount -t tmpfs -o size=2m tmpfs '{swap}' || exit 97; "
              f"isql -v -b -k '{sc.connection_string(in_mode, 0)}' < '{folder}/in.sql'; "
              f"echo \"isql ended: $?\"; find '{swap}' -type f -printf 'left: %p\\n'")
    with open(os.path.join(folder, "in.sql"), "w") as statements_file:
        statements_file.write(statements)
    environment = dict(os.environ, XDG_CONFIG_HOME=folder, LC_ALL="C")
    try:
        run = subprocess.run(["unshare", "-rm", "sh", "-c", script], capture_output=True, text=True,
                             env=environment, timeout=600)
    except (OSError, subprocess.TimeoutExpired) as error:
        failures.append(f"mode {in_mode}, full swap folder: {error}")
        return True
    if 97 == run.returncode or "unshare:" in run.stderr:
        print(f"SKIP: no file system of our own for the full swap folder: {run.stderr.strip()[:200]}")
        return False
    said = run.stdout + run.stderr
    errors = [line for line in said.splitlines() if "[Quarn]" in line]
    print(f"mode {in_mode}, full swap folder: {errors[:2]}")
    wanted = ["(3141)", "could not be written in the swap folder", swap, "No space left on device", "SWAPFILEPATH"]
    if len(errors) < len(SPILLING):
        failures.append(f"mode {in_mode}, full swap folder: {len(errors)} errors for {len(SPILLING)} "
                        f"spilling statements: {said[-600:]}")
    for (name, _), line in zip(SPILLING, errors):
        missing = [w for w in wanted if w not in line]
        if missing:
            failures.append(f"mode {in_mode}, {name} in a full swap folder: {missing} not in {line}")
        if re.search(r"\w+::\w+|\(3006\)|\.cpp", line):
            failures.append(f"mode {in_mode}, {name} in a full swap folder: an internal name in {line}")
    if not re.search(r"^\|\s*5\s*\|", said, re.M):
        failures.append(f"mode {in_mode}, full swap folder: the next statement did not answer 5: {said[-400:]}")
    if "left: " in said:
        failures.append(f"mode {in_mode}, full swap folder: files left: {re.findall(r'left: (.*)', said)}")
    row = guide_row()
    shown = (row or "").split("...", 1)[-1].strip().split(" /", 1)[0]
    if (row is None) or (shown not in "".join(errors)):
        failures.append(f"the users' guide's row for the full swap folder ({row!r}) is not what the driver says")
    return True


def main():
    top = tempfile.mkdtemp(prefix="quarn-swap-folder-isql-")
    failures = []
    try:
        for mode in (0, 2):
            if not full_folder(top, mode, failures):
                break
        for mode in (0, 2):
            folder = os.path.join(top, f"mode{mode}")
            swap = sc.write_settings(folder, None, 0)
            said, during, after, code = run(folder, swap, mode)
            if not said.isdigit():
                if "[" in said and not during:
                    print(f"SKIP: isql reaches no driver or node: {said[-500:]}")
                    return sc.SKIP
                failures.append(f"mode {mode}: isql said {said[-300:]}")
                continue
            if not any(os.path.basename(name) == SHARED for name in during):
                failures.append(f"mode {mode}: no work folder with swap files while connected: {during}")
            if after:
                failures.append(f"mode {mode}: left behind after isql ended: {after}")
            if 0 != code:
                failures.append(f"mode {mode}: isql ended with {code}")
            shared = os.path.join(swap, SHARED)
            if os.path.isdir(shared) and os.listdir(shared):
                failures.append(f"mode {mode}: files left in {shared}: {os.listdir(shared)}")
    finally:
        shutil.rmtree(top, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
