"""Peers a node connects to that never complete the version handshake: whatever bytes they keep
sending, each loses its connection once the first minute is over, while a peer that completed its
handshake keeps its own."""

import os
import socket
import struct
import threading
import time

from framework import check, run_tests, wait_until
from rawpeer import MAGIC, PROTOCOL_VERSION, address_record, compact_size, header, message

# The node's deadline for a handshake, and a bound only a failing test reaches.
HANDSHAKE_SECONDS = 60
CLOSE_TIMEOUT = 150


def version_message(start_height=0):
    subver = b"/listener:0.1/"
    payload = struct.pack("<iQq", PROTOCOL_VERSION, 1, int(time.time()))
    payload += address_record("127.0.0.1", 0) + address_record("0.0.0.0", 0) + os.urandom(8)
    payload += compact_size(len(subver)) + subver + struct.pack("<i", start_height)
    return message("version", payload)


class Listener:
    """A peer the node connects to: it accepts one connection and then sends the pieces of its
    behaviour, one every two seconds and the last one over and over, until the node closes the
    connection."""

    def __init__(self, name, pieces):
        self.name = name
        self.pieces = pieces
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(1)
        self.address = "127.0.0.1:%d" % self.server.getsockname()[1]
        self.accepted = None
        self.closed = None
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        self.server.settimeout(CLOSE_TIMEOUT)
        try:
            conn, _ = self.server.accept()
        except OSError:
            return
        self.accepted = time.monotonic()
        conn.settimeout(2.0)
        i = 0
        try:
            while not self.stop.is_set():
                conn.sendall(self.pieces[min(i, len(self.pieces) - 1)])
                i += 1
                try:
                    if conn.recv(1 << 16) == b"":
                        break
                except socket.timeout:
                    pass
        except OSError:
            pass
        self.closed = time.monotonic()
        conn.close()

    def close(self):
        self.stop.set()
        self.server.close()
        self.thread.join(10)


def test_peers_that_never_complete_the_handshake_are_dropped_after_a_minute(env):
    version = version_message()
    other_magic = bytes(b ^ 0xFF for b in MAGIC)
    behaviours = {
        "junk": [b"\x55" * 300],
        "another network's magic": [other_magic + version[4:]],
        # A header whose 16 MB payload never comes, then a few bytes of it now and then.
        "a length claim never filled": [header("version", b"", size=16 << 20), b"\0" * 100],
        # The version, two bytes every two seconds: it would take minutes to arrive.
        "a version dripped": [version[i:i + 2] for i in range(0, len(version), 2)],
    }
    listeners = [Listener(name, pieces) for name, pieces in behaviours.items()]
    # A peer that does its handshake, and then sends nothing more within the test's time.
    honest = Listener("a completed handshake", [version + message("verack"), b""])
    node = env.add_node()
    node.start(["-connect=" + l.address for l in listeners + [honest]])
    try:
        wait_until(lambda: all(l.accepted for l in listeners + [honest]), 30, what="the node's connections")
        wait_until(lambda: all(l.closed for l in listeners), CLOSE_TIMEOUT, interval=0.5,
                   what="the node to drop " + ", ".join(l.name for l in listeners if not l.closed))
        for l in listeners:
            held = l.closed - l.accepted
            print("%s: dropped after %.1f s" % (l.name, held))
            check(held > HANDSHAKE_SECONDS - 5, "%s was dropped after only %.1f s" % (l.name, held))
        check(node.read_log().count("socket no version handshake in first 60 seconds\n") >= len(listeners),
              "the drops were not logged")
        check(honest.closed is None, "the peer with a completed handshake was dropped")
        peers = [p["addr"] for p in node.rpc("getpeerinfo")]
        check(honest.address in peers, "the peer with a completed handshake is gone: %r" % peers)
    finally:
        for l in listeners + [honest]:
            l.close()
    node.stop()


if __name__ == "__main__":
    run_tests(globals())
