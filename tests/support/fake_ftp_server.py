"""An FTP server on 127.0.0.1 for the tests: one user with full rights over a
folder. Prints "PORT <n>" when it listens and serves until it is killed.

    fake_ftp_server.py ROOT USER PASSWORD LOGFILE [CERTFILE KEYFILE]

Every command it receives is appended to LOGFILE, one a line (its word and
argument as sent). With a certificate it offers TLS (AUTH TLS) as well, on
the data connections too.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def logging_handler(base, log_path):
    class Handler(base):
        def pre_process_command(self, line, cmd, arg):
            with open(log_path, "a", encoding="utf-8", errors="replace") as log:
                log.write(line + "\n")
            return super().pre_process_command(line, cmd, arg)

    return Handler


def main():
    # Only what goes wrong on the server's side is worth reading.
    logging.basicConfig(level=logging.WARNING)
    root, user, password, log_path = sys.argv[1:5]
    base = FTPHandler
    if len(sys.argv) >= 7:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class DataHandler(TLS_DTPHandler):
            # A client that secures the data connection before it names the
            # transfer (libcurl does) finds it closed: the handler counts a
            # connection without a transfer as one the client dropped.
            def readable(self):
                if self._ssl_accepting:
                    return True
                return super().readable()

        base = TLS_FTPHandler
        base.certfile = sys.argv[5]
        base.keyfile = sys.argv[6]
        base.dtp_handler = DataHandler
    handler = logging_handler(base, log_path)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.masquerade_address = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
