"""An FTP server on 127.0.0.1 for the tests, from Debian's python3-pyftpdlib.

Usage: /usr/bin/python3 ftp_server.py HOME
The account's user and password come from the environment
(ZEDAVOZI_FTP_USER, ZEDAVOZI_FTP_PASSWORD); it may do everything in HOME.
The server listens on a port the system chooses, passive connections
included, prints the port as its first line and ends when its standard
input closes, so that a test that dies leaves no server behind.
"""
import logging
import os
import sys
import threading

try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
except ImportError:
    sys.stderr.write("python3-pyftpdlib is missing: run tools/install-deps.sh\n")
    sys.exit(3)


def main():
    home = sys.argv[1]
    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(os.environ["ZEDAVOZI_FTP_USER"], os.environ["ZEDAVOZI_FTP_PASSWORD"], home,
                        perm="elradfmw")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.banner = "test server ready"
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)

    stop = threading.Event()

    def wait_for_end_of_input():
        sys.stdin.read()
        stop.set()

    threading.Thread(target=wait_for_end_of_input, daemon=True).start()
    while not stop.is_set():
        server.serve_forever(timeout=0.1, blocking=False, handle_exit=False)
    server.close_all()


if __name__ == "__main__":
    main()
