"""A peer that speaks the peer-to-peer protocol over a raw socket, for process tests.

Messages are a 24-byte header (network magic, 12-byte command, payload size, the first 4 bytes of
the payload's double SHA-256) and the payload; the peer does the version handshake and can send
any bytes at all, well formed or not.
"""

import hashlib
import os
import socket
import struct
import time

from framework import CHAIN_DIR, TestFailure, check

MAGIC = bytes.fromhex("fcc1b7dc")
PROTOCOL_VERSION = 60003


def sha256d(data):
    return hashlib.sha256(hashlib.sha256(data).digest()).digest()


def compact_size(n):
    if n < 253:
        return bytes([n])
    if n <= 0xFFFF:
        return b"\xfd" + struct.pack("<H", n)
    if n <= 0xFFFFFFFF:
        return b"\xfe" + struct.pack("<I", n)
    return b"\xff" + struct.pack("<Q", n)


def header(command, payload, size=None, checksum=None):
    """The 24-byte header of a message; size and checksum can be forged."""
    name = command if isinstance(command, bytes) else command.encode()
    return (MAGIC + name.ljust(12, b"\0")[:12] + struct.pack("<I", len(payload) if size is None else size)
            + (sha256d(payload)[:4] if checksum is None else checksum))


def message(command, payload=b""):
    return header(command, payload) + payload


def address_record(ip, port, services=1, seen=None):
    """An address record: with a seen time it is the 30-byte form of "addr", without it the 26 bytes of "version"."""
    data = struct.pack("<Q", services) + b"\0" * 10 + b"\xff\xff" + socket.inet_aton(ip) + struct.pack(">H", port)
    return data if seen is None else struct.pack("<I", seen) + data


def inv_list(entries):
    return compact_size(len(entries)) + b"".join(struct.pack("<i", kind) + h for kind, h in entries)


def fixture_blocks(name="testnet-chain.dat"):
    """The blocks of a fixture file in file order, as (hash bytes, block bytes): the file holds
    records of magic, size and block."""
    with open(os.path.join(CHAIN_DIR, name), "rb") as f:
        data = f.read()
    blocks, pos = [], 0
    while pos < len(data):
        check(data[pos:pos + 4] == MAGIC, "fixture record without the test network magic")
        size = struct.unpack_from("<I", data, pos + 4)[0]
        block = data[pos + 8:pos + 8 + size]
        blocks.append((sha256d(block[:80]), block))
        pos += 8 + size
    return blocks


def text_hash(h):
    return h[::-1].hex()


class ConnectionClosed(Exception):
    pass


class RawPeer:
    """One raw connection to a node."""

    def __init__(self, node):
        self.node = node
        self.sock = socket.create_connection((node.host, node.p2p_port), timeout=10)
        host, port = self.sock.getsockname()[:2]
        self.name = "%s:%d" % (host, port)
        self.buffer = bytearray()
        self.pos = 0
        self.closed = False

    def send_raw(self, data):
        self.sock.sendall(data)

    def send(self, command, payload=b""):
        self.send_raw(message(command, payload))

    def read_message(self, timeout):
        """The next whole message as (command, payload), or None when none arrives in time."""
        deadline = time.monotonic() + timeout
        while True:
            if len(self.buffer) - self.pos >= 24:
                start = self.pos
                check(self.buffer[start:start + 4] == MAGIC, "the node sent bytes that are not a message start")
                size = struct.unpack_from("<I", self.buffer, start + 16)[0]
                if len(self.buffer) - start >= 24 + size:
                    command = bytes(self.buffer[start + 4:start + 16]).rstrip(b"\0").decode()
                    payload = bytes(self.buffer[start + 24:start + 24 + size])
                    check(self.buffer[start + 20:start + 24] == sha256d(payload)[:4],
                          "bad checksum on %r from the node" % command)
                    self.pos = start + 24 + size
                    return command, payload
            if self.pos > (1 << 20):
                del self.buffer[:self.pos]
                self.pos = 0
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.sock.settimeout(left)
            try:
                data = self.sock.recv(1 << 20)
            except socket.timeout:
                return None
            except ConnectionResetError:
                data = b""
            if not data:
                self.closed = True
                raise ConnectionClosed(self.name)
            self.buffer += data

    def wait_for(self, command, timeout=10.0, match=None, skipped=None):
        """The payload of the next message with this command (for which match holds). The messages
        before it are dropped, or appended to the list skipped."""
        deadline = time.monotonic() + timeout
        while True:
            got = self.read_message(max(0.0, deadline - time.monotonic()))
            if got is None:
                raise TestFailure("%s: no %r from the node within %.0f s" % (self.name, command, timeout))
            if got[0] == command and (match is None or match(got[1])):
                return got[1]
            if skipped is not None:
                skipped.append(got)

    def drain(self, seconds):
        """Every message that arrives within the time, as a list of (command, payload)."""
        got, deadline = [], time.monotonic() + seconds
        while True:
            m = self.read_message(max(0.0, deadline - time.monotonic()))
            if m is None:
                return got
            got.append(m)

    def wait_closed(self, timeout=10.0):
        """True when the node closes the connection within the time."""
        deadline = time.monotonic() + timeout
        try:
            while time.monotonic() < deadline:
                self.read_message(max(0.0, deadline - time.monotonic()))
        except ConnectionClosed:
            return True
        return False

    def version_payload(self, version=PROTOCOL_VERSION, start_height=0, full=True, subver=b"/rawpeer:0.1/"):
        payload = struct.pack("<iQq", version, 1, int(time.time()))
        payload += address_record(self.node.host, self.node.p2p_port)
        if full:
            payload += address_record("0.0.0.0", 0) + os.urandom(8)
            payload += compact_size(len(subver)) + subver + struct.pack("<i", start_height)
        return payload

    def handshake(self, **kwargs):
        """Sends "version", reads the node's "version" and "verack", answers with "verack"."""
        self.send("version", self.version_payload(**kwargs))
        theirs = self.wait_for("version")
        check(struct.unpack_from("<i", theirs)[0] == PROTOCOL_VERSION, "the node's version %r" % theirs[:4])
        self.wait_for("verack")
        self.send("verack")
        return theirs

    def ping(self, timeout=10.0, skipped=None):
        """A ping the node must answer: proves the connection is up and the messages before it are
        handled."""
        nonce = os.urandom(8)
        self.send("ping", nonce)
        self.wait_for("pong", timeout, match=lambda payload: payload == nonce, skipped=skipped)

    def close(self):
        self.sock.close()
