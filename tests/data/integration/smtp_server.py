#!/usr/bin/python3
"""SMTP server on loopback for the mail tests.

usage: smtp_server.py MODE FOLDER [CERT KEY]
  accept  keep every message: FOLDER/N/ holds raw.eml, envelope.txt, headers.txt
          and part-I.type / part-I.data for each leaf MIME part, decoded by Python's
          email package
  refuse  answer every recipient with 550
  hung    accept connections and never answer
  tls     as accept, but mail only after STARTTLS (with CERT and KEY), and
          AUTH for the account "account" with the password ACCOUNT_PASSWORD

Binds 127.0.0.1 on a free port and prints it on one line. Ends when its
standard input closes, or after two minutes at the latest.
"""
import asyncio
import os
import socket
import sys
import threading

LIFETIME = 120
ACCOUNT_PASSWORD = b'pa ss"w\xc3\xb6rd'


def watch_stdin(loop, stop):
    try:
        sys.stdin.buffer.read()
    except Exception:
        pass
    loop.call_soon_threadsafe(stop.set)


def save(folder, session, envelope):
    import email
    import email.policy
    count = len([n for n in os.listdir(folder) if n.isdigit()])
    target = os.path.join(folder, str(count + 1) + ".tmp")
    os.makedirs(target)
    content = envelope.original_content or envelope.content
    if isinstance(content, str):
        content = content.encode("utf-8", "surrogateescape")
    with open(os.path.join(target, "raw.eml"), "wb") as f:
        f.write(content)
    with open(os.path.join(target, "envelope.txt"), "w") as f:
        if session.authenticated:
            f.write("auth " + session.auth_data.login.decode() + "\n")
        f.write("from " + envelope.mail_from + "\n")
        for r in envelope.rcpt_tos:
            f.write("to " + r + "\n")
    message = email.message_from_bytes(content, policy=email.policy.default)
    with open(os.path.join(target, "headers.txt"), "w", encoding="utf-8") as f:
        for key, value in message.items():
            f.write(key + ": " + str(value) + "\n")
    index = 0
    for part in message.walk():
        if part.is_multipart():
            continue
        with open(os.path.join(target, "part-%d.type" % index), "w", encoding="utf-8") as f:
            f.write(part.get_content_type() + "\n" + (part.get_filename() or "") + "\n")
        with open(os.path.join(target, "part-%d.data" % index), "wb") as f:
            f.write(part.get_payload(decode=True) or b"")
        index += 1
    os.rename(target, os.path.join(folder, str(count + 1)))


async def serve(mode, folder):
    loop = asyncio.get_running_loop()
    stop = asyncio.Event()
    threading.Thread(target=watch_stdin, args=(loop, stop), daemon=True).start()
    if mode == "hung":
        held = []

        async def hold(reader, writer):
            held.append(writer)
            await stop.wait()

        server = await asyncio.start_server(hold, "127.0.0.1", 0)
    else:
        from aiosmtpd.smtp import SMTP

        class Handler:
            async def handle_RCPT(self, server, session, envelope, address, options):
                if mode == "refuse":
                    return "550 5.7.1 Recipient refused"
                envelope.rcpt_tos.append(address)
                return "250 OK"

            async def handle_DATA(self, server, session, envelope):
                save(folder, session, envelope)
                return "250 Message accepted"

        options = {}
        if mode == "tls":
            import ssl
            from aiosmtpd.smtp import AuthResult, LoginPassword

            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(sys.argv[3], sys.argv[4])

            def authenticate(server, session, envelope, mechanism, data):
                ok = (isinstance(data, LoginPassword) and data.login == b"account"
                      and data.password == ACCOUNT_PASSWORD)
                return AuthResult(success=ok, handled=False, auth_data=data if ok else None)

            options = dict(tls_context=context, require_starttls=True,
                           auth_require_tls=True, authenticator=authenticate)
        server = await loop.create_server(
            lambda: SMTP(Handler(), decode_data=False, hostname="loopback.test", **options),
            "127.0.0.1", 0, family=socket.AF_INET)
    port = server.sockets[0].getsockname()[1]
    print(port, flush=True)
    try:
        await asyncio.wait_for(stop.wait(), LIFETIME)
    except asyncio.TimeoutError:
        pass
    server.close()


def main():
    mode, folder = sys.argv[1], sys.argv[2]
    if mode != "hung":
        try:
            import aiosmtpd  # noqa: F401
        except ImportError:
            print("no-aiosmtpd", flush=True)
            return 3
    asyncio.run(serve(mode, folder))
    return 0


if __name__ == "__main__":
    sys.exit(main())
