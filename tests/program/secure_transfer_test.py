#!/usr/bin/python3
"""Templates fetched over TLS, through redirects and through proxies, with an authority made for the test.

Usage: secure_transfer_test.py MULTISCENE TEMPLATE
"""

import contextlib
import http.server
import os
import select
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request
from pathlib import Path

PROGRAM, TEMPLATE = Path(sys.argv[1]), Path(sys.argv[2])
DONE, FAILED, FAULTY, PASSING = 0, 1, 3, 75


def openssl(*words):
    subprocess.run(["openssl", *map(str, words)], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Authority:
    """Signs certificates for addresses of this machine."""

    def __init__(self, folder, name):
        self.folder, self.name = folder, name
        self.certificate, self.key = folder / f"{name}.pem", folder / f"{name}.key"
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", 2, "-subj", f"/CN={name}",
                "-keyout", self.key, "-out", self.certificate)

    def context(self, address="IP:127.0.0.1", days=2):
        """What a server at `address` shows; with fewer than no days it has expired."""
        stem = self.folder / f"{self.name}-{address.replace(':', '-')}-{days}"
        key, request, certificate = (stem.with_name(stem.name + end) for end in (".key", ".csr", ".crt"))
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=server", "-addext", f"subjectAltName={address}",
                "-keyout", key, "-out", request)
        openssl("x509", "-req", "-in", request, "-CA", self.certificate, "-CAkey", self.key, "-CAcreateserial", "-days",
                days, "-copy_extensions", "copy", "-out", certificate)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        return context


class Quiet(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that refuses a certificate hangs up

    def get_request(self):
        connection, address = super().get_request()
        connection.settimeout(20)
        return connection, address


@contextlib.contextmanager
def serving(handler, context=None):
    """The port of a server; with a context it speaks TLS."""
    server = Quiet(("127.0.0.1", 0), handler)
    if context:
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    thread = threading.Thread(target=server.serve_forever, args=(0.02,))
    thread.start()
    try:
        yield server.server_port
    finally:
        server.shutdown()
        thread.join()
        server.server_close()


def offering(archive):
    """A server of one archive, whatever the address; it takes up an interrupted transfer where that ended."""

    class Handler(http.server.BaseHTTPRequestHandler):
        cuts = []  # after how many bytes the next answers break off
        patience = 0  # seconds before an answer

        def do_GET(self):
            time.sleep(self.patience)
            start = int(self.headers.get("Range", "bytes=0-")[6:].rstrip("-"))
            self.send_response(206 if start else 200)
            if start:
                self.send_header("Content-Range", f"bytes {start}-{len(archive) - 1}/{len(archive)}")
            self.send_header("ETag", '"one"')
            self.send_header("Content-Length", str(len(archive) - start))
            self.end_headers()
            self.wfile.write(archive[start:][:Handler.cuts.pop() if Handler.cuts else None])
            self.close_connection = True

        def log_message(self, *_):
            pass

    return Handler


def pointing(target):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()

        def log_message(self, *_):
            pass

    return Handler


def forwarding(refusal=None):
    """A proxy for both kinds of addresses, which writes down what it was asked for."""

    class Handler(http.server.BaseHTTPRequestHandler):
        asked = []

        def do_GET(self):
            Handler.asked.append(self.path)
            if refusal:
                return self.send_error(refusal)
            with urllib.request.build_opener(urllib.request.ProxyHandler({})).open(self.path) as answer:
                body = answer.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_CONNECT(self):
            Handler.asked.append(self.path)
            if refusal:
                return self.send_error(refusal)
            host, port = self.path.split(":")
            with socket.create_connection((host, int(port))) as far:
                self.send_response(200)
                self.end_headers()
                self.exchange(far)

        def exchange(self, far):
            other = {self.connection: far, far: self.connection}
            while True:
                for side in select.select(list(other), [], [], 20)[0]:
                    data = side.recv(65536)
                    if not data:
                        return
                    other[side].sendall(data)

        def log_message(self, *_):
            pass

    return Handler


class SecureTransfer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="secure-transfer-"))
        cls.addClassCleanup(shutil.rmtree, cls.folder)
        cls.trusted, cls.stranger = Authority(cls.folder, "trusted"), Authority(cls.folder, "stranger")
        cls.safe = cls.trusted.context()
        archive = cls.folder / "packed.zip"
        subprocess.run([PROGRAM, "template", "pack", TEMPLATE, "-o", archive], check=True, stdout=subprocess.DEVNULL)
        cls.archive = archive.read_bytes()

    def setUp(self):
        self.servers = contextlib.ExitStack()
        self.addCleanup(self.servers.close)

    def port(self, handler, context=None):
        return self.servers.enter_context(serving(handler, context))

    def install(self, url, **environment):
        return self.start("templates", "install", url, **environment)

    def start(self, *words, **environment):
        """Starts the program in a home of its own."""
        home = Path(tempfile.mkdtemp(dir=self.folder))
        settings = {name: value for name, value in os.environ.items() if not name.lower().endswith("_proxy")}
        settings |= {"MULTISCENE_HOME": str(home), "SSL_CERT_FILE": str(self.trusted.certificate), "LC_ALL": "C.UTF-8"}
        settings |= environment
        process = subprocess.Popen([PROGRAM, *words], env=settings, text=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        process.home = home
        self.addCleanup(process.wait)
        self.addCleanup(process.stderr.close)
        self.addCleanup(process.kill)
        return process

    def ends(self, process, code, *words):
        process.wait(timeout=60)
        errors = process.stderr.read()
        self.assertEqual(process.returncode, code, errors)
        scenes = [file.name for file in process.home.rglob("*.plist")]
        self.assertEqual(bool(scenes), code == DONE, scenes)
        for word in words:
            self.assertIn(word, errors)
        return errors

    def test_the_authority_that_is_named_is_trusted_and_no_other(self):
        handler = offering(self.archive)
        good = self.port(handler, self.safe)
        self.ends(self.install(f"https://127.0.0.1:{good}/minimal.zip"), DONE)

        authorities = Path(tempfile.mkdtemp(dir=self.folder))
        shutil.copy(self.trusted.certificate, authorities)
        openssl("rehash", authorities)
        self.ends(self.install(f"https://127.0.0.1:{good}/minimal.zip", SSL_CERT_FILE="", SSL_CERT_DIR=str(authorities)), DONE)

        refused = [self.install(f"https://127.0.0.1:{good}/minimal.zip", SSL_CERT_FILE=""),
                   self.install(f"https://localhost:{good}/minimal.zip")]
        for context in (self.stranger.context(), self.trusted.context(days=-1), self.trusted.context("DNS:other.test")):
            refused.append(self.install(f"https://127.0.0.1:{self.port(handler, context)}/minimal.zip"))
        for process in refused:
            self.ends(process, FAILED, "SSL_CERT_FILE")

    def test_a_broken_transfer_goes_on(self):
        handler = offering(self.archive)
        handler.cuts = [len(self.archive) // 2, len(self.archive) // 3]
        self.ends(self.install(f"https://127.0.0.1:{self.port(handler, self.safe)}/minimal.zip"), DONE)
        self.assertEqual(handler.cuts, [])

    def test_who_waits_for_a_slow_server_is_no_job_that_hangs(self):
        handler = offering(self.archive)
        handler.patience = 2
        self.ends(self.start("templates", "install", f"http://127.0.0.1:{self.port(handler)}/minimal.zip",
                             "--limit", "maxStepSeconds=1", "--limit", "jobSeconds=1"), DONE)

    def test_what_an_address_holds_of_passwords_is_not_told(self):
        address = f"http://anna:secret@127.0.0.1:{self.port(offering(b'no template'))}/"
        self.assertNotIn("secret", self.ends(self.install(address + "minimal.zip"), FAULTY, "127.0.0.1"))
        update = self.start("templates", "update", "--server", address)
        self.assertNotIn("secret", self.ends(update, FAILED, "127.0.0.1"))

    def test_who_speaks_no_tls_is_no_secure_server(self):
        plain = self.install(f"https://127.0.0.1:{self.port(offering(self.archive))}/minimal.zip")
        with socket.create_server(("127.0.0.1", 0)) as mute:
            silent = threading.Thread(target=self.hang_up, args=(mute,), daemon=True)
            silent.start()
            ended = self.install(f"https://127.0.0.1:{mute.getsockname()[1]}/minimal.zip")
            self.ends(plain, PASSING)
            self.ends(ended, PASSING)

    @staticmethod
    def hang_up(listener):
        with contextlib.suppress(OSError):
            while True:
                listener.accept()[0].close()

    def test_redirects_stay_secure(self):
        secure, plain = (self.port(offering(self.archive), context) for context in (self.safe, None))
        onward = self.port(pointing(f"https://127.0.0.1:{secure}/minimal.zip"), self.safe)
        outward = self.port(pointing(f"http://127.0.0.1:{plain}/minimal.zip"), self.safe)
        upward = self.port(pointing(f"https://127.0.0.1:{secure}/minimal.zip"))
        unsafe = self.port(offering(self.archive), self.stranger.context())
        astray = self.port(pointing(f"https://127.0.0.1:{unsafe}/minimal.zip"))
        started = [(self.install(f"https://127.0.0.1:{onward}/minimal.zip"), DONE),
                   (self.install(f"http://127.0.0.1:{upward}/minimal.zip"), DONE),
                   (self.install(f"https://127.0.0.1:{outward}/minimal.zip"), FAILED),
                   (self.install(f"http://127.0.0.1:{astray}/minimal.zip"), FAILED)]
        for process, code in started:
            self.ends(process, code)

    def test_proxies_carry_both_kinds(self):
        secure, plain = (self.port(offering(self.archive), context) for context in (self.safe, None))
        unsafe = self.port(offering(self.archive), self.stranger.context())
        handler = forwarding()
        proxy = f"http://anna:secret@127.0.0.1:{self.port(handler)}"
        urls = [f"http://127.0.0.1:{plain}/minimal.zip", f"https://127.0.0.1:{secure}/minimal.zip"]
        for url in urls:
            self.ends(self.install(url, http_proxy=proxy, https_proxy=proxy), DONE)
        self.assertEqual(handler.asked, [urls[0], f"127.0.0.1:{secure}"])
        # The proxy sees the other side's certificate only through the tunnel.
        self.ends(self.install(f"https://127.0.0.1:{unsafe}/minimal.zip", https_proxy=proxy), FAILED, "SSL_CERT_FILE")
        handler.asked.clear()
        self.ends(self.install(urls[1], https_proxy=proxy, no_proxy="127.0.0.1"), DONE)
        self.assertEqual(handler.asked, [])

        with socket.create_server(("127.0.0.1", 0)) as closed:
            nobody = f"http://anna:secret@127.0.0.1:{closed.getsockname()[1]}"
        started = [(self.install(urls[1], https_proxy=nobody), PASSING)]
        for refusal, code in ((403, FAILED), (407, FAILED), (503, PASSING)):
            refusing = f"http://anna:secret@127.0.0.1:{self.port(forwarding(refusal))}"
            started += [(self.install(url, http_proxy=refusing, https_proxy=refusing), code) for url in urls]
        for process, code in started:
            self.assertNotIn("secret", self.ends(process, code))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
