"""A certificate authority of a school's own and a server certificate it
signs, for the tests, from Debian's python3-openssl.

Usage: /usr/bin/python3 private_authority.py FOLDER
Writes FOLDER/autoridad.crt (the authority's certificate, PEM, as a school
hands it to the machines that are to trust it) and FOLDER/servidor.pem (the
server's key and certificate for 127.0.0.1, which the authority signs, as
ftp_server.py and http_stub.py take them with --certificate). Both are
valid from an hour ago for a day.
"""
import os
import sys

try:
    from OpenSSL import crypto
except ImportError:
    sys.stderr.write("python3-openssl is missing: run tools/install-deps.sh\n")
    sys.exit(3)


def certificate(subject, key, serial, extensions, issuer=None, issuer_key=None):
    made = crypto.X509()
    made.set_version(2)
    made.get_subject().CN = subject
    made.set_serial_number(serial)
    made.gmtime_adj_notBefore(-3600)
    made.gmtime_adj_notAfter(24 * 3600)
    made.set_issuer((issuer or made).get_subject())
    made.set_pubkey(key)
    made.add_extensions(extensions)
    made.sign(issuer_key or key, "sha256")
    return made


def main():
    folder = sys.argv[1]
    authority_key = crypto.PKey()
    authority_key.generate_key(crypto.TYPE_RSA, 2048)
    authority = certificate("Autoridad del centro de pruebas", authority_key, 1, [
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
        crypto.X509Extension(b"keyUsage", True, b"keyCertSign, cRLSign"),
    ])
    server_key = crypto.PKey()
    server_key.generate_key(crypto.TYPE_RSA, 2048)
    server = certificate("127.0.0.1", server_key, 2, [
        crypto.X509Extension(b"basicConstraints", True, b"CA:FALSE"),
        crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
        crypto.X509Extension(b"extendedKeyUsage", False, b"serverAuth"),
    ], authority, authority_key)
    with open(os.path.join(folder, "autoridad.crt"), "wb") as out:
        out.write(crypto.dump_certificate(crypto.FILETYPE_PEM, authority))
    with open(os.path.join(folder, "servidor.pem"), "wb") as out:
        out.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, server_key))
        out.write(crypto.dump_certificate(crypto.FILETYPE_PEM, server))


if __name__ == "__main__":
    main()
