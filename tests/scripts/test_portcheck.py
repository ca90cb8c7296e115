# scripts/portcheck on a build's cache whose loopback origins point at ports that this test holds or left free.
import os
import re
import socket
import subprocess
import tempfile
import unittest

PORTCHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "portcheck")
NAMES = ["VORBIX_SERVICE_ORIGIN", "VORBIX_SITE_ORIGIN", "VORBIX_TLS_ORIGIN", "VORBIX_OTHER_ORIGIN"]


class Portcheck(unittest.TestCase):
    def check(self, keep):
        """Runs the check on three loopback origins (and one elsewhere) while the ports numbered in keep are
        held by listeners of this test; gives the result and the three ports."""
        held = []
        for _ in range(3):
            sock = socket.socket()
            self.addCleanup(sock.close)
            sock.bind(("127.0.0.1", 0))
            sock.listen()
            held.append(sock)
        ports = [sock.getsockname()[1] for sock in held]
        folder = tempfile.TemporaryDirectory(prefix="vorbix-portcheck-")
        self.addCleanup(folder.cleanup)
        with open(os.path.join(folder.name, "CMakeCache.txt"), "w") as cache:
            cache.write("# This is the CMakeCache file.\n"
                        "VORBIX_SERVICE_ORIGIN:STRING=http://127.0.0.1:%d\n"
                        "VORBIX_SITE_ORIGIN:STRING=http://127.0.0.1:%d\n"
                        "VORBIX_TLS_ORIGIN:STRING=https://127.0.0.1:%d\n"
                        "VORBIX_OTHER_ORIGIN:STRING=https://example.net:%d\n" % tuple(ports + [ports[0]]))
        for index, sock in enumerate(held):
            if index not in keep:
                sock.close()
        done = subprocess.run([PORTCHECK, "scripts/test test", folder.name] + NAMES,
                              capture_output=True, text=True, timeout=30)
        return done, ports

    def test_free_ports_pass_silently(self):
        done, _ = self.check(keep=())
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))

    def test_taken_ports_are_named_with_free_ones_to_use(self):
        cases = [
            ("service", (0,), "port {0} (VORBIX_SERVICE_ORIGIN) on 127.0.0.1 is taken",
             [("VORBIX_SERVICE_ORIGIN", "http")]),
            ("site and tls", (1, 2), "ports {1} (VORBIX_SITE_ORIGIN), {2} (VORBIX_TLS_ORIGIN) on 127.0.0.1 are taken",
             [("VORBIX_SITE_ORIGIN", "http"), ("VORBIX_TLS_ORIGIN", "https")]),
        ]
        for name, keep, named, options in cases:
            with self.subTest(name):
                done, ports = self.check(keep)
                self.assertEqual((done.returncode, done.stdout), (1, ""))
                lines = done.stderr.splitlines()
                self.assertEqual(len(lines), 1, done.stderr)
                self.assertTrue(lines[0].startswith("scripts/test: "), lines[0])
                self.assertIn(named.format(*ports), lines[0])
                pattern = "scripts/test test " + " ".join(r"-D%s=%s://127\.0\.0\.1:(\d+)" % option
                                                          for option in options) + "$"
                found = re.search(pattern, lines[0])
                self.assertTrue(found, lines[0])
                for spare in found.groups():
                    self.assertNotIn(int(spare), [ports[i] for i in keep])


if __name__ == "__main__":
    unittest.main()
