"""An FTP server on 127.0.0.1 for the tests, from Debian's python3-pyftpdlib.

Usage: /usr/bin/python3 ftp_server.py HOME [--slow COMMANDS BYTES] [--refuse COMMANDS] [--late COMMANDS]
                                        [--answer-late COMMANDS] [--delay SECONDS] [--keep BYTES] [--log FILE]
                                        [--size BYTES] [--refusal-latin1 TEXT] [--log-arguments]
                                        [--suffix TEXT] [--endless-greeting] [--tls] [--no-overwrite] [--refuse-nth COMMAND N,...]
                                        [--no-sizes] [--silent-after COMMAND COMMANDS]
                                        [--late-nth COMMAND N,...] [--answer-late-nth COMMAND N,...]
                                        [--no-case] [--certificate FILE]
The account's user and password come from the environment
(ZEDAVOZI_FTP_USER, ZEDAVOZI_FTP_PASSWORD); it may do everything in HOME.
With --slow, the data of the commands named (a comma-separated list such as
LIST,RETR) moves at about BYTES a second, through pyftpdlib's throttled
handler: a server slow enough to try the client's limits.
With --refuse, the commands named are answered "550 Quota exceeded." and
not carried out, as a server that is out of room refuses them. With
--late, the commands named are carried out and answered a minute after they
come, as a server that checks a file first (carried out even once the client
has gone); with --answer-late, carried out
at once and answered a minute later. --delay sets how long both wait
instead of a minute. With --keep, every file received is cut to its first
BYTES bytes once it is answered "226 Transfer complete.", as a server whose
disk or quota is full. With --log, every command that comes is appended to
FILE, one line each, as it comes, and a command carried out late once more
as "+COMMAND" when it is done. With --size, SIZE is answered BYTES
whatever the file holds, as a server that states sizes wrongly. With
--refusal-latin1, the refused commands are answered TEXT in ISO-8859-1
bytes, as a server that does not speak UTF-8. With --log-arguments, each
line of the log holds the command's argument too, the bytes that came (a
file's as its path on the disk; the password's left out). With --suffix, TEXT ends the account's user and
password both. With --endless-greeting, the server greets with "220-"
lines that never end. With --tls, it offers TLS (AUTH TLS) with a
certificate that it signs itself, made as it starts, or with the key and
certificate of FILE (PEM) given by --certificate, as private_authority.py
makes them. With
--no-overwrite, RNTO onto a file that exists is answered "553 Rename
refused: the destination file already exists." and not carried out, as some
servers do. With --refuse-nth, the Nth COMMANDs the server gets (a list
such as 3,4, counted over every connection from 1) are refused as --refuse
refuses them; with --late-nth and --answer-late-nth, they are carried out
and answered late, or carried out at once and answered late, as --late and
--answer-late do with every one. With --no-sizes,
listings show "-" in place of each file's size. With --silent-after, once
COMMAND has come the commands named are never answered nor carried out.
With --no-case, a name finds the file or folder whose name differs from it
only in case, as a server on a file system that tells no case apart: a
rename onto "centro.zip" replaces "Centro.zip".
A slow server (--slow) also keeps little of what it has not read yet in the
system's buffer, so that a client sees its bytes leave as it reads them.
Names pass as the bytes they are, UTF-8 or not, as a server that keeps
what its clients sent.
The server listens on a port the system chooses, passive connections
included, prints the port as its first line and ends when its standard
input closes, so that a test that dies leaves no server behind.
"""
import logging
import os
import shutil
import re
import socket
import sys
import tempfile
import threading

try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.filesystems import AbstractedFS
    from pyftpdlib.handlers import DTPHandler, FTPHandler, PassiveDTP, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer
except ImportError:
    sys.stderr.write("python3-pyftpdlib is missing: run tools/install-deps.sh\n")
    sys.exit(3)


class CommandFTPHandler(FTPHandler):
    """Keeps the command under way: a data connection opened before it is
    given one (passive mode) starts to send before it knows its command.
    Refuses the commands named, or answers them late."""
    current_command = None
    refused_commands = ()
    late_commands = ()
    late_answers = ()
    delay = 60
    kept_bytes = None
    log_file = None
    holding = False
    stated_size = None
    refusal = None
    log_arguments = False
    endless_greeting = False
    no_overwrite = False
    refused_nth = None   # (command, [n, ...])
    late_nth = None
    late_answer_nth = None
    counts = {}
    silent_after = None  # (command, commands)
    silent = False
    unicode_errors = "surrogateescape"

    def handle(self):
        if not self.endless_greeting:
            super().handle()
            return
        self.on_connect()
        self.push_with_producer(EndlessGreeting())

    def process_command(self, cmd, *args, **kwargs):
        if self.log_file:
            line = cmd
            if self.log_arguments and args and args[0] is not None and cmd != "PASS":
                line += " " + args[0]
            # The names as the bytes they came as.
            with open(self.log_file, "a", encoding="utf-8", errors="surrogateescape") as log:
                log.write(line + "\n")
        CommandFTPHandler.counts[cmd] = CommandFTPHandler.counts.get(cmd, 0) + 1

        def nth(rule):
            return rule is not None and rule[0] == cmd and CommandFTPHandler.counts[cmd] in rule[1]
        if self.silent_after and cmd == self.silent_after[0]:
            CommandFTPHandler.silent = True
        elif CommandFTPHandler.silent and cmd in self.silent_after[1]:
            return None
        if cmd in self.refused_commands or nth(self.refused_nth):
            if self.refusal is None:
                self.respond("550 Quota exceeded.")
            else:
                # Past the handler's own push, which sends UTF-8 alone.
                super(FTPHandler, self).push(self.refusal + b"\r\n")
            return None
        if cmd == "SIZE" and self.stated_size is not None:
            self.respond("213 %d" % self.stated_size)
            return None
        if cmd in self.late_commands or nth(self.late_nth):
            fs = self.fs

            def carry_out():
                # What the server got is carried out whether or not its
                # client is still there.
                if self._closed:
                    self.fs = fs
                    getattr(self, "ftp_" + cmd)(*args, **kwargs)
                else:
                    super(CommandFTPHandler, self).process_command(cmd, *args, **kwargs)
                # Logged done, so that a test waits for it rather than for
                # a time.
                if self.log_file:
                    with open(self.log_file, "a", encoding="utf-8") as log:
                        log.write("+" + cmd + "\n")

            self.ioloop.call_later(self.delay, carry_out)
            return None
        self.current_command = cmd
        self.holding = cmd in self.late_answers or nth(self.late_answer_nth)
        try:
            return super().process_command(cmd, *args, **kwargs)
        finally:
            self.holding = False

    def ftp_RNTO(self, path):
        if self.no_overwrite and self._rnfr and os.path.lexists(path):
            self._rnfr = None
            self.respond("553 Rename refused: the destination file already exists.")
            return None
        return super().ftp_RNTO(path)

    def respond(self, resp, logfun=logging.debug):
        if self._closed:
            return
        if self.holding:
            self.ioloop.call_later(self.delay, self.respond_late, resp, logfun)
        else:
            super().respond(resp, logfun=logfun)

    def respond_late(self, resp, logfun):
        # The client may have gone meanwhile.
        if self.connected:
            super().respond(resp, logfun=logfun)

    def on_file_received(self, file):
        if self.kept_bytes is not None and os.path.getsize(file) > self.kept_bytes:
            os.truncate(file, self.kept_bytes)


class EndlessGreeting:
    """The lines of a greeting that goes on for ever."""

    def more(self):
        return b"220-Bienvenido al servidor de pruebas.\r\n" * 100


def self_signed_certificate(folder):
    """A key and a certificate for 127.0.0.1 signed by itself, in one file
    of the folder."""
    try:
        from OpenSSL import crypto
    except ImportError:
        sys.stderr.write("python3-openssl is missing: run tools/install-deps.sh\n")
        sys.exit(3)
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    certificate = crypto.X509()
    certificate.get_subject().CN = "127.0.0.1"
    certificate.set_serial_number(1)
    certificate.gmtime_adj_notBefore(-3600)
    certificate.gmtime_adj_notAfter(24 * 3600)
    certificate.set_issuer(certificate.get_subject())
    certificate.set_pubkey(key)
    certificate.sign(key, "sha256")
    path = os.path.join(folder, "server.pem")
    with open(path, "wb") as pem:
        pem.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
        pem.write(crypto.dump_certificate(crypto.FILETYPE_PEM, certificate))
    return path


class SlowDTPHandler(ThrottledDTPHandler):
    """Throttles the data of the slow commands alone, in pieces of at most
    the bytes of a second, and lets every other transfer run at full speed."""
    slow_commands = ()
    auto_sized_buffers = False

    def slow(self):
        return self.cmd_channel.current_command in self.slow_commands

    def send(self, data):
        if self.slow():
            return ThrottledDTPHandler.send(self, data[:self.write_limit])
        return DTPHandler.send(self, data)

    def recv(self, buffer_size):
        if self.slow():
            return ThrottledDTPHandler.recv(self, min(buffer_size, self.read_limit))
        return DTPHandler.recv(self, buffer_size)


class SmallBufferPassiveDTP(PassiveDTP):
    """Data connections whose system buffer holds little of what the server
    has not read yet."""

    def create_socket(self, family, type):
        super().create_socket(family, type)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)


class SizelessFS(AbstractedFS):
    """Lists files without their sizes."""

    def format_list(self, basedir, listing, ignore_err=True):
        for line in super().format_list(basedir, listing, ignore_err):
            yield re.sub(rb"^(\S+\s+\S+\s+\S+\s+\S+\s+)\d+", rb"\1-", line)


class CaselessFS(AbstractedFS):
    """Finds a name in any case (--no-case)."""

    def ftp2fs(self, ftppath):
        path = super().ftp2fs(ftppath)
        folder, name = os.path.split(path)
        if name and not os.path.lexists(path) and os.path.isdir(folder):
            for entry in os.listdir(folder):
                if entry.lower() == name.lower():
                    return os.path.join(folder, entry)
        return path


def main():
    home = sys.argv[1]
    logging.basicConfig(level=logging.WARNING)
    handler = CommandFTPHandler
    handler.banner = "test server ready"
    suffix = ""
    tls = False
    certificate = None
    options = sys.argv[2:]
    while options:
        if options[0] == "--slow":
            SlowDTPHandler.slow_commands = tuple(options[1].split(","))
            SlowDTPHandler.read_limit = SlowDTPHandler.write_limit = int(options[2])
            handler.dtp_handler = SlowDTPHandler
            handler.passive_dtp = SmallBufferPassiveDTP
            options = options[3:]
        elif options[0] == "--refuse":
            handler.refused_commands = tuple(options[1].split(","))
            options = options[2:]
        elif options[0] == "--late":
            handler.late_commands = tuple(options[1].split(","))
            options = options[2:]
        elif options[0] == "--answer-late":
            handler.late_answers = tuple(options[1].split(","))
            options = options[2:]
        elif options[0] == "--delay":
            handler.delay = float(options[1])
            options = options[2:]
        elif options[0] == "--keep":
            handler.kept_bytes = int(options[1])
            options = options[2:]
        elif options[0] == "--log":
            handler.log_file = options[1]
            options = options[2:]
        elif options[0] == "--no-overwrite":
            handler.no_overwrite = True
            options = options[1:]
        elif options[0] == "--refuse-nth":
            handler.refused_nth = (options[1], [int(n) for n in options[2].split(",")])
            options = options[3:]
        elif options[0] in ("--late-nth", "--answer-late-nth"):
            rule = (options[1], [int(n) for n in options[2].split(",")])
            if options[0] == "--late-nth":
                handler.late_nth = rule
            else:
                handler.late_answer_nth = rule
            options = options[3:]
        elif options[0] == "--no-sizes":
            handler.abstracted_fs = SizelessFS
            options = options[1:]
        elif options[0] == "--no-case":
            handler.abstracted_fs = CaselessFS
            options = options[1:]
        elif options[0] == "--silent-after":
            handler.silent_after = (options[1], tuple(options[2].split(",")))
            options = options[3:]
        elif options[0] == "--size":
            handler.stated_size = int(options[1])
            options = options[2:]
        elif options[0] == "--refusal-latin1":
            handler.refusal = options[1].encode("latin-1")
            options = options[2:]
        elif options[0] == "--log-arguments":
            handler.log_arguments = True
            options = options[1:]
        elif options[0] == "--suffix":
            suffix = options[1]
            options = options[2:]
        elif options[0] == "--endless-greeting":
            handler.endless_greeting = True
            options = options[1:]
        elif options[0] == "--tls":
            tls = True
            options = options[1:]
        elif options[0] == "--certificate":
            certificate = options[1]
            options = options[2:]
        else:
            sys.stderr.write("unknown option %s\n" % options[0])
            sys.exit(2)
    authorizer = DummyAuthorizer()
    authorizer.add_user(os.environ["ZEDAVOZI_FTP_USER"] + suffix, os.environ["ZEDAVOZI_FTP_PASSWORD"] + suffix, home,
                        perm="elradfmw")
    handler.authorizer = authorizer
    certificates = None
    if tls:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class TlsDataHandler(TLS_DTPHandler):
            """A data connection made before its command (as the client
            makes it) reads its TLS handshake: pyftpdlib's own closes a data
            connection that reads before its command."""

            def readable(self):
                return self._ssl_accepting or super().readable()

        class TlsCommandFTPHandler(CommandFTPHandler, TLS_FTPHandler):
            pass

        if certificate:
            TlsCommandFTPHandler.certfile = certificate
            # A client that trusts this server reaches its files too.
            TlsCommandFTPHandler.dtp_handler = TlsDataHandler
        else:
            certificates = tempfile.mkdtemp(prefix="ftp-server-")
            TlsCommandFTPHandler.certfile = self_signed_certificate(certificates)
        handler = TlsCommandFTPHandler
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
    if certificates:
        shutil.rmtree(certificates, ignore_errors=True)


if __name__ == "__main__":
    main()
