#!/usr/bin/python3
"""A local FTP server for the self-updater's tests and benchmark.

    tovrin_ftp_server.py <root> <port file> <user> <password> [--no-size] [--rate BYTES]

Serves <root> read-only to one user on 127.0.0.1, on a port chosen by the system, and writes that
port to <port file> once it listens. Runs until it is killed. With --no-size the server does not
know the SIZE command, as some servers do not. With --rate it sends files at about BYTES a
second, so that a download lasts long enough to be watched.
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, port_file, user, password = sys.argv[1:5]
    options = sys.argv[5:]
    no_size = "--no-size" in options
    rate = int(options[options.index("--rate") + 1]) if "--rate" in options else 0
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elr")
    handler = FTPHandler
    if no_size:
        class NoSizeHandler(FTPHandler):
            proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k != "SIZE"}
        handler = NoSizeHandler
    handler.authorizer = authorizer
    if rate > 0:
        class ThrottledDTP(ThrottledDTPHandler):
            write_limit = rate
        handler.dtp_handler = ThrottledDTP
    # A wrong login is answered at once; the tests need no brute-force delay.
    handler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", 0), handler)
    server.max_cons = 64
    port = server.socket.getsockname()[1]
    tmp = port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.rename(tmp, port_file)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
