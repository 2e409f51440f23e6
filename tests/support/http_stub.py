"""An HTTP server on 127.0.0.1 standing for the attendance service in the tests.

Usage: /usr/bin/python3 http_stub.py LOG [options]
Every request is appended to LOG as one line of JSON: method, path, query,
headers and the Authorization header. The service's two pages answer
"  1234\r\n" (tcactiv.php) and "7" (tcexporta.php) unless told otherwise:

  --lookup TEXT       tcactiv.php answers TEXT
  --credentials U:P   a request without Basic authentication as U with
                      password P is answered 401 with a Basic challenge
  --export-status N   tcexporta.php answers with the status N
  --close PAGE        a request of the page (tcactiv.php, tcexporta.php) is
                      answered by closing the connection
  --certificate FILE  it speaks HTTPS with the key and certificate of FILE
                      (PEM), as private_authority.py makes them

It listens on a port the system chooses, prints the port as its first line
and ends when its standard input closes.
"""
import argparse
import base64
import http.server
import json
import sys
import threading
import urllib.parse


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--lookup", default="  1234\r\n")
    parser.add_argument("--credentials")
    parser.add_argument("--export-status", type=int, default=200)
    parser.add_argument("--close", action="append", default=[])
    parser.add_argument("--certificate")
    options = parser.parse_args()
    expected = None
    if options.credentials:
        expected = "Basic " + base64.b64encode(options.credentials.encode("latin-1")).decode("ascii")
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def reply(self, status, body, headers=()):
            data = body.encode("latin-1")
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Type", "text/html; charset=iso-8859-1")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_POST(self):
            url = urllib.parse.urlsplit(self.path)
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            with lock, open(options.log, "a", encoding="utf-8") as log:
                log.write(json.dumps({
                    "method": self.command,
                    "path": url.path,
                    "query": url.query,
                    "headers": {name.lower(): value for name, value in self.headers.items()},
                    "authorization": self.headers.get("Authorization", ""),
                    "body": body.decode("latin-1"),
                }) + "\n")
            page = url.path.rsplit("/", 1)[-1]
            if page in options.close:
                self.close_connection = True
                self.connection.shutdown(2)
                return
            if expected and self.headers.get("Authorization") != expected:
                self.reply(401, "no", [("WWW-Authenticate", 'Basic realm="TemvoControl"')])
            elif page == "tcactiv.php":
                self.reply(200, options.lookup)
            elif page == "tcexporta.php":
                self.reply(options.export_status, "7" if options.export_status == 200 else "error")
            else:
                self.reply(404, "not found")

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    if options.certificate:
        import ssl
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.certificate)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
