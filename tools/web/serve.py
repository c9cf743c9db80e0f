#!/usr/bin/env python3
"""Serves the web build's page folder on 127.0.0.1 (tools/web/serve.sh; run.py uses it too).

    serve.py [--port N] [--without-isolation] [DIR]

Every answer carries the two headers that make the page cross-origin isolated
("Cross-Origin-Opener-Policy: same-origin", "Cross-Origin-Embedder-Policy: require-corp"),
without which the browser gives the program no SharedArrayBuffer and so no threads;
--without-isolation leaves them out (the page then says what is missing). WebAssembly is
served as application/wasm (browsers compile it while it downloads only then), and
nothing is cached, so a rebuilt program is picked up at reload.
"""
import argparse
import functools
import http.server
import os
import socketserver
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".html": "text/html; charset=utf-8",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".png": "image/png",
}


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """Files of one folder, with the isolation headers (unless isolation is False)."""

    isolation = True
    quiet = False
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)

    def end_headers(self):
        if self.isolation:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
            self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)

    def handle(self):
        # A browser that goes away in the middle of a download is not an error here.
        try:
            super().handle()
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def make_server(folder, port=0, isolation=True, quiet=False, handler=PageHandler):
    """A server for folder on 127.0.0.1:port (0: any free port); not started."""
    cls = type("Handler", (handler,), {"isolation": isolation, "quiet": quiet})
    return Server(("127.0.0.1", port), functools.partial(cls, directory=os.fspath(folder)))


def main():
    parser = argparse.ArgumentParser(description="Serves the web build's page folder on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8000, help="port (default 8000; 0: any free port)")
    parser.add_argument("--without-isolation", action="store_true",
                        help="leave out the cross-origin isolation headers")
    parser.add_argument("dir", nargs="?", default=os.path.join(ROOT, "dist", "Talvenne-web"),
                        help="folder (default dist/Talvenne-web)")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.dir, "index.html")):
        print(f"serve: {options.dir} has no index.html (tools/web/build.sh --package makes dist/Talvenne-web)",
              file=sys.stderr)
        return 2
    try:
        server = make_server(options.dir, options.port, not options.without_isolation)
    except OSError as error:
        print(f"serve: cannot listen on 127.0.0.1:{options.port}: {error.strerror}", file=sys.stderr)
        return 2
    port = server.server_address[1]
    print(f"Serving {os.path.abspath(options.dir)} at http://127.0.0.1:{port}/"
          + ("" if not options.without_isolation else " (without cross-origin isolation)"), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
