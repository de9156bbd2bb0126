"""An FTP server on 127.0.0.1 for the tests: one user with full rights over a
folder. Prints "PORT <n>" when it listens and serves until it is killed.

    fake_ftp_server.py ROOT USER PASSWORD [CERTFILE KEYFILE]

With a certificate it offers TLS (AUTH TLS) as well.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    # Only what goes wrong on the server's side is worth reading.
    logging.basicConfig(level=logging.WARNING)
    root, user, password = sys.argv[1:4]
    handler = FTPHandler
    if len(sys.argv) >= 6:
        from pyftpdlib.handlers import TLS_FTPHandler
        handler = TLS_FTPHandler
        handler.certfile = sys.argv[4]
        handler.keyfile = sys.argv[5]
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
