#!/usr/bin/env python3
"""A time-stamping authority for the signing test: an RFC 3161 server on
127.0.0.1 that answers each request with `openssl ts -reply`, signed by the
test's own authority. Writes the port it listens on to PORT_FILE.
Usage: timestamp_server.py CONFIG PORT_FILE"""
import http.server
import subprocess
import sys
import tempfile

config, port_file = sys.argv[1], sys.argv[2]


class Stamper(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with tempfile.NamedTemporaryFile() as request, tempfile.NamedTemporaryFile() as reply:
            request.write(query)
            request.flush()
            made = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", request.name,
                                   "-out", reply.name], capture_output=True)
            answer = reply.read() if made.returncode == 0 else b""
        if not answer:
            self.send_error(500, made.stderr.decode(errors="replace")[:200])
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *arguments):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Stamper)
with open(port_file, "w") as written:
    written.write(str(server.server_address[1]))
server.serve_forever()
