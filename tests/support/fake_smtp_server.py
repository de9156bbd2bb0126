"""An SMTP sink on 127.0.0.1 for the tests: it keeps every message it gets
as a file "<n>.eml" in a folder, with the envelope in "<n>.env" (the sender
on the first line, the recipients after it). Prints "PORT <n>" when it
listens and serves until it is killed.

    fake_smtp_server.py FOLDER MODE [USER PASSWORD] [CERTFILE KEYFILE]

MODE is "plain", "starttls" or "ssl". With USER and PASSWORD (use "-" "-"
for none) the sink asks for authentication and refuses other credentials.

A file "drops" in the folder (one number a line) names the MAIL commands,
counted from 1 over every connection, at which the sink drops the
connection without an answer, as a server that went away mid-run.
"""
import asyncio
import logging
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Sink:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        with open(base + ".tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".env", "w", encoding="utf-8") as f:
            f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
        os.replace(base + ".tmp", base + ".eml")
        return "250 Message accepted"


class CountingSMTP(SMTP):
    """Counts the connections made to it in "connections" of the folder."""

    mails = 0

    async def smtp_MAIL(self, arg):
        CountingSMTP.mails += 1
        path = os.path.join(self.event_handler.folder, "drops")
        drops = set()
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                drops = {int(x) for x in f.read().split()}
        if CountingSMTP.mails in drops:
            self.transport.abort()
            return
        await super().smtp_MAIL(arg)

    def connection_made(self, transport):
        path = os.path.join(self.event_handler.folder, "connections")
        with open(path, "a", encoding="utf-8") as f:
            f.write("1\n")
        super().connection_made(transport)


def main():
    folder, mode = sys.argv[1:3]
    rest = sys.argv[3:]
    user = password = None
    if len(rest) >= 2 and rest[0] != "-":
        user, password = rest[0], rest[1]
    rest = rest[2:]
    context = None
    if mode in ("starttls", "ssl"):
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(rest[0], rest[1])

    # The refused handshakes the tests provoke are no news.
    warnings.filterwarnings("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == user
              and auth_data.password.decode() == password)
        return AuthResult(success=ok, handled=False)

    sink = Sink(folder)

    def factory():
        kwargs = dict(hostname="kalvaro-test", decode_data=False, enable_SMTPUTF8=True)
        if mode == "starttls":
            kwargs.update(tls_context=context, require_starttls=True)
        if user is not None:
            # With "ssl" the whole connection is TLS, which aiosmtpd does
            # not see: it is asked not to look for STARTTLS before AUTH.
            kwargs.update(authenticator=authenticator, auth_required=True,
                          auth_require_tls=(mode == "starttls"))
        else:
            kwargs.update(auth_require_tls=False)
        return CountingSMTP(sink, **kwargs)

    async def serve():
        server = await asyncio.get_running_loop().create_server(
            factory, host="127.0.0.1", port=0,
            ssl=context if mode == "ssl" else None)
        print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
        await server.serve_forever()

    asyncio.run(serve())


if __name__ == "__main__":
    main()
