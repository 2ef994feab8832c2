"""cass/vendor/scylla-patch on a machine whose cargo cannot fetch the release
(an empty cargo home, a cargo that fails or is missing), and its check of a
copy that went wrong, without the network: each run stops with a message
that says what was wanted and how to provide it, writes nothing outside its
own folders and leaves no temporary folder behind.

The script runs from a copy of cass/vendor (and cass/Cargo.toml) in a folder
of this test's, so that the cases may change the copy; its temporary folders
go to a TMPDIR of the test's, which must be empty after each run.  A fake
registry, made here from the copy with the patch reversed, stands for the
release where a case needs one."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
VERSION = None
# Fake cargos: each makes the scratch crate (the last argument of `new`);
# this one fetches nothing.
IDLE_CARGO = """if [ "$1" = new ]; then
  for crate; do :; done
  mkdir -p "$crate" && : >"$crate/Cargo.toml"
fi"""


def pinned_version():
    with open(os.path.join(ROOT, "cass", "Cargo.toml"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("scylla = { version = \"="):
                return line.split('"=')[1].split('"')[0]
    raise RuntimeError("no pinned scylla version in cass/Cargo.toml")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class VendorPatch(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="vendor-patch-", dir=os.environ.get("QUARN_TEST_WORK_DIR") or None)
        self.assertTrue(os.path.isabs(self.top) and len(self.top) > 1)
        self.vendor = os.path.join(self.top, "cass", "vendor")
        os.makedirs(self.vendor)
        shutil.copy(os.path.join(ROOT, "cass", "Cargo.toml"), os.path.join(self.top, "cass"))
        for name in ("scylla-patch", "scylla.patch", "scylla-release.sha256"):
            shutil.copy2(os.path.join(ROOT, "cass", "vendor", name), self.vendor)
        shutil.copytree(os.path.join(ROOT, "cass", "vendor", "scylla"), os.path.join(self.vendor, "scylla"))
        self.script = os.path.join(self.vendor, "scylla-patch")
        self.tmp = os.path.join(self.top, "tmp")
        self.cargo_home = os.path.join(self.top, "cargo-home")
        os.makedirs(self.tmp)
        os.makedirs(self.cargo_home)
        # A cargo that fails as an offline one does, noting where it ran.
        self.cargo_log = os.path.join(self.top, "cargo.log")
        self.failing_cargo = self.fake_cargo("failing-cargo", IDLE_CARGO + "\n[ \"$1\" = new ] || { echo 'error: no matching package named `scylla` found' >&2; exit 101; }")
        self.idle_cargo = self.fake_cargo("idle-cargo", IDLE_CARGO)

    def tearDown(self):
        shutil.rmtree(self.top, ignore_errors=True)

    def fake_cargo(self, name, body):
        path = os.path.join(self.top, name)
        with open(path, "w", encoding="ascii") as f:
            f.write(f"#!/bin/sh\necho \"$PWD $*\" >>'{self.cargo_log}'\n{body}\n")
        os.chmod(path, 0o755)
        return path

    def run_script(self, *args, cargo=None, env=None, cwd=None):
        e = {k: v for k, v in os.environ.items() if not k.startswith("CARGO")}
        e.update(TMPDIR=self.tmp, CARGO_HOME=self.cargo_home, CARGO=cargo or self.failing_cargo, LC_ALL="C")
        e.update(env or {})
        for k in [k for k, v in e.items() if v is None]:
            del e[k]
        # Each run takes a second or less; the bound keeps a script that went
        # wrong from copying much before the test ends it.
        r = subprocess.run([self.script, *args], env=e, capture_output=True, text=True, timeout=30, cwd=cwd)
        self.assertEqual(os.listdir(self.tmp), [], f"left behind in TMPDIR: {r.stdout}{r.stderr}")
        return r

    def fake_registry(self, change=None):
        """A registry in the cargo home holding the release as the copy and
        the patch give it; `change` alters it first."""
        release = os.path.join(self.cargo_home, "registry", "src", "index.example-0", f"scylla-{VERSION}")
        shutil.copytree(os.path.join(self.vendor, "scylla"), release)
        with open(os.path.join(self.vendor, "scylla.patch"), "rb") as p:
            # -E: a file the patch adds is not in the release (the script's own reversal does the same).
            subprocess.run(["patch", "-R", "-E", "-p1", "-s", "-F0"], cwd=release, stdin=p, check=True)
        if change:
            change(release)
        return release

    def edit(self, path, old, new):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))

    def assert_unavailable(self, r, *words):
        self.assertEqual(r.returncode, 2, r.stdout + r.stderr)
        self.assertIn(f"the source of scylla {VERSION} could not be had", r.stderr)
        self.assertIn("CARGO_HOME", r.stderr)
        for w in words:
            self.assertIn(w, r.stderr)

    def test_check_offline_holds_the_copy_to_the_recorded_release(self):
        r = self.run_script("check")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("held to scylla-release.sha256", r.stdout)
        self.assertFalse(os.path.exists(self.cargo_log), "check ran cargo")

    def test_check_finds_what_went_wrong(self):
        src = lambda *p: os.path.join(self.vendor, "scylla", *p)  # noqa: E731
        cases = [
            ("a patched file changed without the patch",
             lambda: self.edit(src("src", "client", "session.rs"), "prepare_on_coordinator", "prepare_on_one"),
             "does not come out of the copy cleanly"),
            ("a file the patch leaves alone changed",
             lambda: self.edit(src("src", "lib.rs"), "pub", "pub ", ),
             "is not scylla"),
            ("a file added to the copy",
             lambda: open(src("src", "extra.rs"), "w").close(),
             "is not scylla"),
            ("a hash list of another release",
             lambda: self.edit(os.path.join(self.vendor, "scylla-release.sha256"), f"# scylla {VERSION}", "# scylla 0.0.1"),
             f"is not for scylla {VERSION}"),
            ("no hash list",
             lambda: os.remove(os.path.join(self.vendor, "scylla-release.sha256")),
             "scylla-release.sha256 is missing"),
        ]
        for what, change, message in cases:
            with self.subTest(what):
                self.tearDown()
                self.setUp()
                change()
                r = self.run_script("check")
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                self.assertIn(message, r.stderr)

    def test_check_compares_the_release_the_registry_holds(self):
        self.fake_registry()
        r = self.run_script("check")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("the release compared in", r.stdout)
        self.tearDown()
        self.setUp()
        self.fake_registry(lambda release: self.edit(os.path.join(release, "README.md"), "a", "b"))
        r = self.run_script("check")
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertIn("scylla-release.sha256 does not list", r.stderr)

    def test_release_without_a_release_copies_nothing(self):
        missing = os.path.join(self.top, "no-such-cargo")
        cases = [
            ("a cargo that cannot fetch", {}, self.failing_cargo, ("cargo fetch' failed", "no matching package")),
            ("no cargo", {}, missing, ("is not installed",)),
            ("a cargo that fetches nothing", {}, self.idle_cargo, ("holds no scylla",)),
            ("no cargo home", {"CARGO_HOME": None, "HOME": None}, self.failing_cargo, ("neither CARGO_HOME nor HOME",)),
        ]
        for what, env, cargo, words in cases:
            with self.subTest(what):
                out = os.path.join(self.top, "out")
                r = self.run_script("release", out, cargo=cargo, env=env)
                self.assert_unavailable(r, *words)
                self.assertFalse(os.path.exists(out), "release made its folder")
                # the scratch crate lay in the script's own temporary folder
                if os.path.exists(self.cargo_log):
                    with open(self.cargo_log, encoding="ascii") as f:
                        for line in f:
                            where, command = line.split()[0], line.split()[1:]
                            if command[0] == "new":
                                where = command[-1]
                            self.assertTrue(where.startswith(self.tmp + "/"), line)
                    os.remove(self.cargo_log)
                self.assertEqual(os.listdir(self.cargo_home), [])

    def test_write_without_a_release_keeps_the_patch(self):
        files = [os.path.join(self.vendor, n) for n in ("scylla.patch", "scylla-release.sha256")]
        before = [read(f) for f in files]
        r = self.run_script("write")
        self.assert_unavailable(r, "cargo fetch' failed")
        self.assertEqual([read(f) for f in files], before)

    def test_a_relative_cargo_home_is_of_the_folder_the_script_started_in(self):
        self.fake_registry()
        relative = os.path.relpath(self.cargo_home, self.top)
        r = self.run_script("check", env={"CARGO_HOME": relative}, cwd=self.top)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(f"the release compared in {self.cargo_home}/registry/src/", r.stdout)
        out = os.path.join(self.top, "out")
        r = self.run_script("release", "out", env={"CARGO_HOME": relative}, cwd=self.top)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(os.path.isfile(os.path.join(out, "Cargo.toml")))
        # cargo, run in the scratch crate, is handed the absolute cargo home
        for f in os.listdir(self.cargo_home):
            shutil.rmtree(os.path.join(self.cargo_home, f))
        fetch = self.fake_cargo("env-cargo", IDLE_CARGO + f"\necho \"CARGO_HOME=$CARGO_HOME\" >>'{self.cargo_log}'")
        r = self.run_script("release", "out2", cargo=fetch, env={"CARGO_HOME": relative}, cwd=self.top)
        self.assert_unavailable(r, "holds no scylla")
        with open(self.cargo_log, encoding="ascii") as f:
            self.assertIn(f"CARGO_HOME={self.cargo_home}\n", f.read())

    def test_write_from_the_release_gives_the_patch_and_hashes_again(self):
        self.fake_registry()
        files = [os.path.join(self.vendor, n) for n in ("scylla.patch", "scylla-release.sha256")]
        before = [read(f) for f in files]
        r = self.run_script("write")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual([read(f) for f in files], before)

    def test_write_keeps_the_patch_when_diff_fails(self):
        self.fake_registry()
        files = [os.path.join(self.vendor, n) for n in ("scylla.patch", "scylla-release.sha256")]
        before = [read(f) for f in files]
        tools = os.path.join(self.top, "tools")
        os.makedirs(tools)
        # A diff that stops part way, as one that cannot read a file does.
        with open(os.path.join(tools, "diff"), "w", encoding="ascii") as f:
            f.write("#!/bin/sh\necho '--- a/src/lib.rs'\necho '+++ b/src/lib.rs'\n"
                    "echo 'diff: b/src/x.rs: Permission denied' >&2\nexit 2\n")
        os.chmod(os.path.join(tools, "diff"), 0o755)
        r = self.run_script("write", env={"PATH": tools + os.pathsep + os.environ["PATH"]})
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertIn("diff failed (status 2)", r.stderr)
        self.assertIn("Permission denied", r.stderr)
        self.assertEqual([read(f) for f in files], before)

    def test_release_into_a_folder(self):
        self.fake_registry()
        out = os.path.join(self.top, "out")
        r = self.run_script("release", out)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse(os.path.exists(os.path.join(out, "tests")))
        listed = subprocess.run(["bash", "-c", "find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum"],
                                cwd=out, capture_output=True, text=True, check=True).stdout
        with open(os.path.join(self.vendor, "scylla-release.sha256"), encoding="ascii") as f:
            self.assertEqual(listed, "".join(line for line in f if not line.startswith("#")))
        # a folder that holds something is never filled (nor emptied)
        r = self.run_script("release", self.vendor)
        self.assertEqual(r.returncode, 2)
        self.assertIn("is not empty", r.stderr)
        self.assertTrue(os.path.exists(os.path.join(self.vendor, "scylla-patch")))

    def test_no_temporary_folder(self):
        r = self.run_script("check", env={"TMPDIR": os.path.join(self.top, "no-such-folder")})
        self.assertEqual(r.returncode, 2)
        self.assertIn("could not make a temporary folder", r.stderr)


if __name__ == "__main__":
    VERSION = pinned_version()
    if shutil.which("patch") is None:
        print("skipped: the patch command is not installed")
        sys.exit(77)
    unittest.main(verbosity=2)
