"""The engine's work folder of a driver process (a folder of its own inside
the swap folder, with the swap files' private folder in it) is there while
isql runs a join that needs it, and gone once isql has disconnected and
ended, in modes 0 and 2; the driver-wide private folder of the swap folder
may stay, empty."""
import os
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


def main():
    top = tempfile.mkdtemp(prefix="quarn-swap-folder-isql-")
    failures = []
    try:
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
