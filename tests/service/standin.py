#!/usr/bin/env python3
"""Stand-in for the Vorbix word-prediction service on 127.0.0.1, for the tests and the demo.

Python 3 standard library only. It plays the version and model answers over HTTP/1.1 with keep-alive
(optionally over TLS), and takes scripted answers, faults and queries on a plain control port.

Command line:
    standin.py [--port N] [--tls CERT KEY] [--control-port N] [--ready-file F] [--verbose]
      --port N          service port on 127.0.0.1 (default 0: any free port)
      --tls CERT KEY    serve HTTPS with this PEM certificate (chain) and key; HTTP/1.1 only, no ALPN h2
      --control-port N  control port on 127.0.0.1, always plain HTTP (default 0: any free port)
      --ready-file F    once both ports listen, write {"port": P, "controlport": C} to F (atomically)
      --verbose         log every request to stderr
    Once listening it also prints that JSON object as one line on stdout. SIGTERM or SIGINT ends it.

Service paths:
    /software/version/vorbix   the version answer (default: "2.2")
    /ai/<model>/<context>      a model answer: the model's script, else the global script, else the
                               built-in default: the word after the context's last word in a short
                               built-in text (its first word when the last word is not in it), and
                               "END" after `endafter` (default 12) words in a row
    /hop/<id>/<n>              a redirect chain in progress (made by a "redirect" answer)
    anything else              404 "not found"
    An absolute-form target (a request sent through this server as a proxy) is served by its path.
    CONNECT host:port          the proxy's tunnel, as set by POST /proxy (default: opened at once)

Answer objects (JSON), for the version and for each scripted model answer; a plain JSON string S is
short for {"body": S}. Every field is optional:
    body       text sent as UTF-8 (default "")
    base64     the body's bytes in base64 instead of body (for bytes that are not UTF-8)
    status     status code (default 200); any status still sends the body
    headers    {"Name": "value"} extra response headers (e.g. a false Content-Encoding)
    gzip       true: the body is sent gzip-encoded with Content-Encoding: gzip
    delay      seconds to wait before answering (the model config's delay is the default)
    hang       true: never answer; the connection is held until the client leaves or /reset
    drop       true: close the connection without answering; if the request came on a reused
               connection, the client's silent retry on a fresh connection is dropped too
    cut        send only this many bytes of the (encoded) body, then close; Content-Length stays full
    redirect   n: answer with n 302 hops (relative Location) before the answer; "endless": never stop
    raw        send exactly this text (UTF-8) in place of a response, then close: a malformed reply,
               or an interim 1xx response that no final one follows
    reset      true: end the connection with a TCP RST instead of a close: after raw or cut, or on
               its own in place of any answer (handled like drop, its retry reset too)

Control port (plain HTTP, JSON bodies, every answer is JSON):
    POST /version   an answer object: every later version request gets it
    POST /models    {"script": [answer, ...], "scripts": {"<model>": [answer, ...]},
                     "delay": seconds, "words": ["w", ...], "endafter": n}
                    replaces the model configuration (absent fields take their defaults); each
                    model request takes the next answer of its model's script, then of the global
                    script, then the default
    POST /proxy     {"refuse": status}: answer every CONNECT with this status and close;
                    {"delay": seconds}: wait this long before opening each tunnel; {}: tunnels at once
    POST /tls       {"handshake": "stall"}: accept TCP and never complete a TLS handshake;
                    {"handshake": "complete"}: normal again (only with --tls)
    GET  /log       {"requests": [{"path": p, "connection": id, "headers": [[name, value], ...],
                                   "method": "GET" or "CONNECT"}, ...], "connections": n}:
                    every request in arrival order (dropped ones too; a CONNECT's path is its
                    host:port) with the id of its TCP connection, and the number of TCP connections
                    accepted; ids stay unique for the server's life
    POST /reset     default version, models and proxy, TLS handshakes completed, log and connection count
                    emptied, held (hanging or stalled) connections closed
"""

import argparse
import base64
import gzip
import http.server
import json
import os
import select
import signal
import socket
import socketserver
import ssl
import struct
import sys
import threading
import time
import urllib.parse

VERSIONPATH = "/software/version/vorbix"
DEFAULTWORDS = ("softly the river carried every fallen leaf past our window toward distant hills "
                "where morning light slowly gathered").split()
DEFAULTENDAFTER = 12
HOLDLIMIT = 600.0  # seconds a hanging or stalled connection is held at most, so nothing outlives a run
HANDSHAKELIMIT = 10.0  # seconds a client may take for its side of the TLS handshake
RESETGRACE = 0.05  # seconds for sent bytes to leave before a reset, which would discard them
# Model requests name whole answers: take request lines as long as libcurl sends (it stops near 1 MB),
# where http.server refuses any over 64 KiB.
REQUESTLINELIMIT = 16 * 1024 * 1024


def answerof(given):
    """Normalise a JSON answer (string or object) into a dict."""
    if isinstance(given, str):
        return {"body": given}
    if not isinstance(given, dict):
        raise ValueError("an answer is a string or an object")
    return dict(given)


def bodybytes(answer):
    if "base64" in answer:
        return base64.b64decode(answer["base64"])
    return str(answer.get("body", "")).encode("utf-8")


class Config:
    """Everything the control port sets, under one lock shared with the request handlers."""

    def __init__(self):
        self.lock = threading.Lock()
        self.released = threading.Event()
        self.connectionids = 0
        self.reset()

    def reset(self):
        self.version = {"body": "2.2"}
        self.setmodels({})
        self.stall = False
        self.proxy = {}
        self.log = []
        self.connections = 0
        self.hops = {}
        self.dropretry = None  # how the client's silent retry of a dropped request ends: "close" or "reset"
        # Wake every held connection; later ones wait on a fresh event.
        self.released.set()
        self.released = threading.Event()

    def setmodels(self, given):
        if not isinstance(given, dict):
            raise ValueError("the models configuration is an object")
        self.script = [answerof(a) for a in given.get("script", [])]
        self.scripts = {m: [answerof(a) for a in s] for m, s in given.get("scripts", {}).items()}
        self.delay = float(given.get("delay", 0))
        self.words = [str(w) for w in given.get("words", DEFAULTWORDS)] or list(DEFAULTWORDS)
        self.endafter = int(given.get("endafter", DEFAULTENDAFTER))
        self.counts = {}

    def modelanswer(self, model, context):
        """The next answer for a model request; the caller holds the lock."""
        if self.scripts.get(model):
            return self.scripts[model].pop(0)
        if self.script:
            return self.script.pop(0)
        words = [urllib.parse.unquote(w) for w in context.split("_")]
        last = next((w for w in reversed(words) if w), "")
        if last in self.words:
            word = self.words[(self.words.index(last) + 1) % len(self.words)]
            count = self.counts.get(model, 0) + 1
        else:
            # The user's own last word: a new run of words begins.
            word = self.words[0]
            count = 1
        if count > self.endafter:
            self.counts[model] = 0
            return {"body": "END"}
        self.counts[model] = count
        return {"body": word}


class Servicehandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "standin"
    sys_version = ""

    def setup(self):
        config = self.server.config
        with config.lock:
            config.connectionids += 1
            config.connections += 1
            self.connectionid = config.connectionids
            stall = config.stall
            released = config.released
        self.served = 0
        self.usable = True
        if isinstance(self.request, ssl.SSLSocket):
            if stall:
                self.hold(released, raw=True)
                self.usable = False
            else:
                try:
                    self.request.settimeout(HANDSHAKELIMIT)
                    self.request.do_handshake()
                    self.request.settimeout(None)
                except (OSError, ssl.SSLError):
                    self.usable = False
        super().setup()

    def handle(self):
        if self.usable:
            super().handle()

    def handle_one_request(self):
        """http.server's own, with REQUESTLINELIMIT for its 64 KiB."""
        self.raw_requestline = self.rfile.readline(REQUESTLINELIMIT + 1)
        if len(self.raw_requestline) > REQUESTLINELIMIT:
            self.requestline = self.request_version = self.command = ""
            self.send_error(414)
            return
        if not self.raw_requestline:
            self.close_connection = True
            return
        if not self.parse_request():
            return
        method = getattr(self, "do_" + self.command, None)
        if method is None:
            self.send_error(501, "Unsupported method (%r)" % self.command)
            return
        method()
        self.wfile.flush()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)

    def hold(self, released, raw=False):
        """Keep the connection open, unanswered, until the client leaves, a reset, or the limit.

        raw: read past the TLS layer and discard, so that a pending handshake never advances."""
        receive = (lambda: socket.socket.recv(self.request, 4096)) if raw else (lambda: self.request.recv(4096))
        waited = 0.0
        while waited < HOLDLIMIT and not released.is_set():
            readable, _, _ = select.select([self.request], [], [], 0.2)
            waited += 0.2
            if readable:
                try:
                    if not receive():
                        break
                except (OSError, ssl.SSLError):
                    break
        self.close_connection = True

    def drop(self, reset=False):
        """Closes the connection; reset: with a TCP RST, after what was sent has had time to leave."""
        self.close_connection = True
        if reset:
            time.sleep(RESETGRACE)
            # With a zero linger time a close sends RST. Closed here, before the server's own
            # clean-up could send FIN first; the handler's file objects then meet a closed socket.
            self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            os.close(self.request.detach())
            return
        try:
            self.request.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def logrequest(self, config, path):
        """The caller holds the lock."""
        config.log.append({"path": path, "connection": self.connectionid,
                           "headers": [[k, v] for k, v in self.headers.items()], "method": self.command})

    def do_CONNECT(self):
        """The proxy's tunnel: refused with a status, or opened (after a delay) to the named port."""
        config = self.server.config
        with config.lock:
            self.logrequest(config, self.path)
            proxy = config.proxy
            released = config.released
        self.close_connection = True
        if "refuse" in proxy:
            self.answer({"status": int(proxy["refuse"]), "body": "tunnel refused", "headers": {"Connection": "close"}})
            return
        released.wait(float(proxy.get("delay", 0)))
        host, _, port = self.path.rpartition(":")
        try:
            target = socket.create_connection((host, int(port)), timeout=10)
        except (OSError, ValueError):
            self.send_error(502)
            return
        self.send_response(200, "Connection established")
        self.end_headers()
        self.wfile.flush()
        self.relay(target, released)

    def relay(self, target, released):
        """Copies bytes both ways until either side closes, a reset, or the hold limit."""
        sides = {self.request: target, target: self.request}
        waited = 0.0
        try:
            while waited < HOLDLIMIT and not released.is_set():
                readable, _, _ = select.select(list(sides), [], [], 0.2)
                waited = 0.0 if readable else waited + 0.2
                for side in readable:
                    data = side.recv(65536)
                    if not data:
                        return
                    sides[side].sendall(data)
        except OSError:
            pass
        finally:
            target.close()

    def do_GET(self):
        target = self.path
        if not target.startswith("/"):
            target = urllib.parse.urlsplit(target).path or "/"
        config = self.server.config
        fresh = self.served == 0
        self.served += 1
        with config.lock:
            self.logrequest(config, target)
            # A drop on a reused connection makes the client retry once on a fresh one: drop that too.
            retrydrop = config.dropretry if fresh else None
            config.dropretry = None
            if not retrydrop:
                released = config.released
                answer = self.route(target, config)
                delay = float(answer.get("delay", config.delay if target.startswith("/ai/") else 0))
        if retrydrop:
            self.drop(reset=retrydrop == "reset")
            return
        if answer.get("drop") or (answer.get("reset") and "raw" not in answer and "cut" not in answer):
            with config.lock:
                config.dropretry = None if fresh else ("reset" if answer.get("reset") else "close")
            self.drop(reset=bool(answer.get("reset")))
            return
        if answer.get("hang"):
            self.hold(released)
            return
        if delay > 0:
            released.wait(delay)
        self.answer(answer)

    def route(self, target, config):
        """The answer for a path, with a redirect hop resolved; the caller holds the lock."""
        parts = target.split("/")
        if target == VERSIONPATH:
            answer = dict(config.version)
        elif len(parts) == 4 and parts[1] == "ai":
            answer = config.modelanswer(parts[2], parts[3])
        elif len(parts) == 4 and parts[1] == "hop" and parts[2] in config.hops:
            answer = dict(config.hops[parts[2]])
            answer["redirect"] = parts[3] if parts[3] == "endless" else int(parts[3])
        else:
            return {"body": "not found", "status": 404}
        hops = answer.pop("redirect", 0)
        if hops == "endless" or (isinstance(hops, int) and hops > 0):
            token = str(len(config.hops) + 1)
            config.hops[token] = answer
            following = hops if hops == "endless" else hops - 1
            return {"body": "redirect", "status": 302,
                    "headers": {"Location": "/hop/%s/%s" % (token, following)}}
        return answer

    def answer(self, answer):
        if "raw" in answer:
            self.wfile.write(str(answer["raw"]).encode("utf-8"))
            self.wfile.flush()
            self.drop(reset=bool(answer.get("reset")))
            return
        body = bodybytes(answer)
        if answer.get("gzip"):
            body = gzip.compress(body)
        self.send_response(int(answer.get("status", 200)))
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        if answer.get("gzip"):
            self.send_header("Content-Encoding", "gzip")
        for name, value in answer.get("headers", {}).items():
            self.send_header(name, str(value))
        self.end_headers()
        if "cut" in answer:
            self.wfile.write(body[:int(answer["cut"])])
            self.wfile.flush()
            self.drop(reset=bool(answer.get("reset")))
            return
        self.wfile.write(body)


class Service(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, config, tlscontext, verbose):
        self.config = config
        self.tlscontext = tlscontext
        self.verbose = verbose
        super().__init__(("127.0.0.1", port), Servicehandler)

    def get_request(self):
        sock, addr = self.socket.accept()
        if self.tlscontext:
            # The handshake runs in the handler's thread, so a stalled client holds up nobody else.
            sock = self.tlscontext.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, addr

    def handle_error(self, request, client_address):
        if self.verbose:
            super().handle_error(request, client_address)


class Controlhandler(http.server.BaseHTTPRequestHandler):
    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)

    def reply(self, status, value):
        body = json.dumps(value).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        config = self.server.config
        if self.path != "/log":
            self.reply(404, {"error": "unknown control path"})
            return
        with config.lock:
            self.reply(200, {"requests": list(config.log), "connections": config.connections})

    def do_POST(self):
        config = self.server.config
        try:
            length = int(self.headers.get("Content-Length", 0))
            given = json.loads(self.rfile.read(length) or b"{}")
            with config.lock:
                if self.path == "/version":
                    config.version = answerof(given)
                elif self.path == "/models":
                    config.setmodels(given)
                elif self.path == "/proxy":
                    if not isinstance(given, dict):
                        raise ValueError("the proxy configuration is an object")
                    config.proxy = dict(given)
                elif self.path == "/tls":
                    config.stall = given.get("handshake") == "stall"
                elif self.path == "/reset":
                    config.reset()
                else:
                    self.reply(404, {"error": "unknown control path"})
                    return
        except (ValueError, TypeError, AttributeError) as error:
            self.reply(400, {"error": str(error)})
            return
        self.reply(200, {"ok": True})


class Control(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, config, verbose):
        self.config = config
        self.verbose = verbose
        super().__init__(("127.0.0.1", port), Controlhandler)


def main():
    parser = argparse.ArgumentParser(description="Stand-in for the Vorbix service on 127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--control-port", type=int, default=0)
    parser.add_argument("--ready-file")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    tlscontext = None
    if args.tls:
        tlscontext = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tlscontext.load_cert_chain(args.tls[0], args.tls[1])
        tlscontext.set_alpn_protocols(["http/1.1"])

    config = Config()
    service = Service(args.port, config, tlscontext, args.verbose)
    control = Control(args.control_port, config, args.verbose)
    ports = {"port": service.server_address[1], "controlport": control.server_address[1]}

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    threading.Thread(target=service.serve_forever, daemon=True).start()
    threading.Thread(target=control.serve_forever, daemon=True).start()
    if args.ready_file:
        partial = args.ready_file + ".part"
        with open(partial, "w") as out:
            json.dump(ports, out)
        os.replace(partial, args.ready_file)
    print(json.dumps(ports), flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
