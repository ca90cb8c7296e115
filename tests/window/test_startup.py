# Start-up of the real program under Xvfb: the version answer picks the window, its size and place;
# failures to set up end with status 2 and one line; the close request ends with status 0.
import os
import subprocess
import unittest

import harness


def centred(width, height):
    return (harness.SCREEN[0] - width) // 2, (harness.SCREEN[1] - height) // 2


ERRORSIZE = (210, 75)
UPDATESIZE = (270, 110)
AUTOCOMPLETESIZE = (410, 190)


class Startup(unittest.TestCase):
    def opened(self, display, binary=None, env=None):
        """Starts the program, waits for its window and gives (title, geometry), then closes it."""
        program = harness.Program(self, display, binary=binary, env=env)
        program.window()
        title, geometry = program.title(), program.geometry()
        program.close()
        self.assertEqual(program.wait(5), 0)
        return title, geometry

    def test_version_answer_picks_the_window(self):
        display = harness.Display(self)
        service = harness.Service(self)
        cases = [
            ("exactly 2.2", {"body": "2.2"}, AUTOCOMPLETESIZE),
            ("2.2 and a line feed", {"body": "2.2\n"}, UPDATESIZE),
            ("empty", {"body": ""}, UPDATESIZE),
            ("blank before", {"body": " 2.2"}, UPDATESIZE),
            ("2.20", {"body": "2.20"}, UPDATESIZE),
            ("newer", {"body": "2.3"}, UPDATESIZE),
            ("an HTML page", {"body": "<!DOCTYPE html>\n<html><body><h1>Service Unavailable</h1></body></html>\n",
                              "status": 503}, UPDATESIZE),
            ("404 whose body is 2.2", {"body": "2.2", "status": 404}, AUTOCOMPLETESIZE),
            ("2.2 gzip-encoded", {"body": "2.2", "gzip": True}, AUTOCOMPLETESIZE),
            ("body cut short after 2.2", {"body": "2.2 and more", "cut": 3}, AUTOCOMPLETESIZE),
            ("10 redirects, then 2.2", {"body": "2.2", "redirect": 10}, AUTOCOMPLETESIZE),
            ("11 redirects", {"body": "2.2", "redirect": 11}, ERRORSIZE),
            ("connection dropped", {"drop": True}, ERRORSIZE),
            ("an interim response, then a reset", {"raw": "HTTP/1.1 103 Early Hints\r\n\r\n", "reset": True},
             ERRORSIZE),
        ]
        for name, answer, size in cases:
            with self.subTest(name):
                service.version(answer)
                title, (x, y, w, h) = self.opened(display)
                self.assertEqual(title, harness.TITLE)
                self.assertEqual((w, h), size)
                self.assertEqual((x, y), centred(*size))

    def test_nothing_listening_opens_the_error_window(self):
        display = harness.Display(self)
        title, (x, y, w, h) = self.opened(display)
        self.assertEqual(title, harness.TITLE)
        self.assertEqual((w, h), ERRORSIZE)
        self.assertEqual((x, y), centred(*ERRORSIZE))

    def test_untrusted_certificate_opens_the_error_window(self):
        folder = harness.tempdir(self, "vorbix-tls-")
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key, "-out", cert], check=True, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        display = harness.Display(self)
        service = harness.Service(self, tls=(cert, key))
        _, (x, y, w, h) = self.opened(display, binary=harness.tool("VORBIX_TLSORIGIN"))
        self.assertEqual((w, h), ERRORSIZE)
        self.assertEqual((x, y), centred(*ERRORSIZE))
        # The program did reach the server: it is the certificate that failed, not the connection.
        log = service.log()
        self.assertGreaterEqual(log["connections"], 1)
        self.assertEqual(log["requests"], [])

    def test_proxy_that_refuses_the_tunnel_opens_the_error_window(self):
        display = harness.Display(self)
        # A plain stand-in on the service origin's port plays the proxy of the https program.
        proxy = harness.Service(self)
        tlsport = harness.origin("TLS_ORIGIN")[1]
        for status in (403, 407, 502):
            with self.subTest(status):
                proxy.call("/reset", {})
                proxy.call("/proxy", {"refuse": status})
                _, (x, y, w, h) = self.opened(display, binary=harness.tool("VORBIX_TLSORIGIN"),
                                              env={"HTTPS_PROXY": harness.origin("SERVICE_ORIGIN")[0]})
                self.assertEqual((w, h), ERRORSIZE)
                self.assertEqual((x, y), centred(*ERRORSIZE))
                self.assertEqual([(r["method"], r["path"]) for r in proxy.log()["requests"]],
                                 [("CONNECT", "127.0.0.1:%d" % tlsport)])

    def test_content_scale_one_and_a_half(self):
        display = harness.Display(self, dpi=144)
        harness.Service(self)
        _, (x, y, w, h) = self.opened(display)
        self.assertEqual((w, h), (615, 285))
        self.assertEqual((x, y), centred(615, 285))

    def test_no_display_ends_with_status_2_and_one_line(self):
        harness.Service(self)
        program = harness.Program(self, None)
        self.assertEqual(program.wait(20), 2)
        self.assertEqual(program.stderr(),
                         "failed to initialize glfw: PlatformError: X11: The DISPLAY environment variable is missing\n")

    def test_no_opengl_3_3_ends_with_status_2_and_one_line(self):
        display = harness.Display(self)
        harness.Service(self)
        program = harness.Program(self, display, env={"MESA_GL_VERSION_OVERRIDE": "3.2"})
        self.assertEqual(program.wait(20), 2)
        stderr = program.stderr()
        self.assertTrue(stderr.startswith("failed to create window: VersionUnavailable: "), repr(stderr))
        self.assertTrue(stderr.endswith("\n") and stderr.count("\n") == 1, repr(stderr))

    def test_close_request_ends_with_status_0_at_once(self):
        display = harness.Display(self)
        service = harness.Service(self)
        for kind, answer in [("autocomplete", "2.2"), ("update", "2.3"), ("error", {"drop": True})]:
            with self.subTest(kind):
                service.version(answer)
                program = harness.Program(self, display)
                program.window()
                program.drawn()
                program.close()
                self.assertEqual(program.wait(2), 0)


if __name__ == "__main__":
    unittest.main()
