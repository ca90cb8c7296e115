# scripts/setup on a PATH of stand-ins for dpkg-query, id, sudo and apt-get: what it asks of the system and
# what it tells the user, as root, through sudo and with neither.
import os
import subprocess
import tempfile
import unittest

SETUP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "setup")

FAKES = {
    # Every package is installed but those named in $MISSING.
    "dpkg-query": 'for a; do last=$a; done\ncase " $MISSING " in *" $last "*) exit 1 ;; esac\nprintf installed\n',
    "id": 'echo "$FAKEUID"\n',
    "apt-get": 'echo "apt-get $* DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}" >>"$LOG"\nexit "${APTSTATUS:-0}"\n',
    # Like Debian's env_reset: only what is set on sudo's own command line reaches the command.
    "sudo": 'echo sudo >>"$LOG"\nexec /usr/bin/env -i PATH="$PATH" LOG="$LOG" "$@"\n',
}

INSTALL = "install -y --no-install-recommends"


class Setup(unittest.TestCase):
    def run_setup(self, missing, uid, sudo, aptstatus=0):
        folder = tempfile.TemporaryDirectory(prefix="vorbix-setup-")
        self.addCleanup(folder.cleanup)
        bin = os.path.join(folder.name, "bin")
        os.mkdir(bin)
        for name, body in FAKES.items():
            if name == "sudo" and not sudo:
                continue
            path = os.path.join(bin, name)
            with open(path, "w") as script:
                script.write("#!/bin/sh\n" + body)
            os.chmod(path, 0o755)
        os.symlink("/usr/bin/env", os.path.join(bin, "env"))
        log = os.path.join(folder.name, "log")
        open(log, "w").close()
        done = subprocess.run(["/bin/bash", SETUP], capture_output=True, text=True, timeout=30,
                              env={"PATH": bin, "LOG": log, "MISSING": missing, "FAKEUID": str(uid),
                                   "APTSTATUS": str(aptstatus)})
        with open(log) as calls:
            return done, calls.read().splitlines()

    def test_installed_needs_nothing(self):
        for uid, sudo in ((1000, False), (1000, True), (0, False)):
            with self.subTest(uid=uid, sudo=sudo):
                done, calls = self.run_setup("", uid, sudo)
                self.assertEqual((done.returncode, done.stdout, done.stderr, calls), (0, "", "", []))

    def test_installs_as_root_or_through_sudo(self):
        cases = [
            ("as root", 0, False, []),
            ("through sudo", 1000, True, ["sudo"]),
        ]
        for name, uid, sudo, prefix in cases:
            with self.subTest(name):
                done, calls = self.run_setup("xdotool tesseract-ocr", uid, sudo)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(calls, prefix + ["apt-get update DEBIAN_FRONTEND="] + prefix +
                                 ["apt-get %s xdotool tesseract-ocr DEBIAN_FRONTEND=noninteractive" % INSTALL])
                self.assertIn("installing xdotool tesseract-ocr", done.stdout)

    def test_without_root_or_sudo_names_the_packages_and_fails(self):
        done, calls = self.run_setup("xdotool", 1000, False)
        self.assertNotEqual(done.returncode, 0)
        self.assertEqual(calls, [])
        lines = done.stderr.splitlines()
        self.assertEqual(len(lines), 1, done.stderr)
        self.assertIn("sudo is not installed", lines[0])
        self.assertIn("run scripts/setup as root", lines[0])
        self.assertTrue(lines[0].endswith("apt-get %s xdotool" % INSTALL.replace("-y ", "")), lines[0])

    def test_failed_install_fails(self):
        done, _ = self.run_setup("xdotool", 0, False, aptstatus=100)
        self.assertEqual(done.returncode, 100)


if __name__ == "__main__":
    unittest.main()
