"""Loopback peers that flood one node with "addr" or "inv" while honest peers shake hands with it.

Shared by handshake_flood_test.py, which checks that every honest handshake completes and that
the whole flood is handled, and by scripts/handshake-flood-probe.py, which reports how long the
honest handshakes took.

The node stores the flooded addresses (it has an own address on a routable network, so IPv4
counts as reachable) but never dials them: -connect names a closed loopback port, the only peer
it may connect to. The addresses are made up, public-looking IPv4 addresses.
"""

import os
import socket
import struct
import threading
import time

from framework import CHAIN_DIR, TestFailure, check, free_port
from rawpeer import MAGIC, PROTOCOL_VERSION, RawPeer, address_record, compact_size, inv_list, message

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")
MAX_ADDR = 1000
MAX_INV = 50000
INV_TYPE_TX = 1
# Messages one flooder sends before its ping; two such batches are in flight at a time, so that
# the node always has the next one waiting while staying far below its receive-buffer limit.
ADDR_BATCH = 25


def start_flood_node(env, extra=()):
    node = env.add_node()
    node.connect_address = "%s:%d" % (node.host, free_port(node.host))
    node.start(["-loadblock=" + CHAIN_FILE, "-listen=1", "-externalip=11.0.0.1",
                "-connect=" + node.connect_address] + list(extra))
    return node


def addr_payload(count, base):
    """count distinct made-up public IPv4 addresses (first byte 11 to 99), seen a minute ago."""
    prefix = address_record("0.0.0.0", 32112, seen=int(time.time()) - 60)[:24]
    return compact_size(count) + b"".join(
        prefix + struct.pack(">I", (11 + n % 89) << 24 | (n // 89) % (1 << 24)) + b"\x7d\x70"
        for n in range(base, base + count))


class Flooder:
    """A peer after its handshake, whose answers a thread reads and drops, keeping the pongs."""

    def __init__(self, node):
        self.peer = RawPeer(node)
        self.peer.handshake()
        self.pongs = set()
        self.cond = threading.Condition()
        self.failure = None
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        try:
            while True:
                got = self.peer.read_message(3600)
                if got is not None and got[0] == "pong":
                    with self.cond:
                        self.pongs.add(got[1])
                        self.cond.notify_all()
        except Exception as e:  # a closed socket ends the reader; the waits below report it
            with self.cond:
                self.failure = e
                self.cond.notify_all()

    def send_ping(self):
        nonce = os.urandom(8)
        self.peer.send("ping", nonce)
        return nonce

    def wait_pong(self, nonce, timeout):
        deadline = time.monotonic() + timeout
        with self.cond:
            while nonce not in self.pongs:
                left = deadline - time.monotonic()
                if self.failure is not None and not isinstance(self.failure, socket.timeout):
                    raise TestFailure("%s: connection lost during the flood: %r" % (self.peer.name, self.failure))
                if left <= 0:
                    raise TestFailure("%s: flood not handled within %.0f s" % (self.peer.name, timeout))
                self.cond.wait(min(left, 1.0))

    def close(self):
        self.peer.close()


def flood_addr(flooder, index, messages, timeout, sent):
    """messages full "addr" messages of addresses no other flooder sends; returns when the node
    answered the ping behind the last of them. sent is set once the first batch is out."""
    base = 10000 + index * messages * MAX_ADDR
    pending = []
    for first in range(0, messages, ADDR_BATCH):
        batch = range(first, min(first + ADDR_BATCH, messages))
        flooder.peer.send_raw(b"".join(message("addr", addr_payload(MAX_ADDR, base + n * MAX_ADDR)) for n in batch))
        pending.append(flooder.send_ping())
        sent.set()
        if len(pending) > 1:
            flooder.wait_pong(pending.pop(0), timeout)
    for nonce in pending:
        flooder.wait_pong(nonce, timeout)


def flood_inv(flooder, messages, timeout, sent):
    """messages "inv" of 50,000 hashes of transactions nobody has; returns when the node answered
    the ping behind them. sent is set once they are out."""
    payloads = [inv_list([(INV_TYPE_TX, os.urandom(32)) for _ in range(MAX_INV)]) for _ in range(messages)]
    flooder.peer.send_raw(b"".join(message("inv", p) for p in payloads))
    nonce = flooder.send_ping()
    sent.set()
    flooder.wait_pong(nonce, timeout)


def honest_handshake(node, timeout):
    """Seconds from connecting to the node's "verack"."""
    start = time.monotonic()
    peer = RawPeer(node)
    try:
        peer.send("version", peer.version_payload())
        theirs = peer.wait_for("version", timeout)
        check(struct.unpack_from("<i", theirs)[0] == PROTOCOL_VERSION, "the node's version %r" % theirs[:4])
        peer.wait_for("verack", timeout)
        elapsed = time.monotonic() - start
        peer.send("verack")
        return elapsed
    finally:
        peer.close()


def run_flood(node, kind, flooders=10, addr_messages=1000, inv_messages=2, handshakes=60, spacing=None,
              timeout=600.0):
    """Floods the node from flooders peers while handshakes honest peers connect once the flood is
    under way: one every spacing seconds, each in a thread of its own, or without spacing one
    after the other. Returns (handshake seconds in order of start, seconds the whole flood took).
    Every flooder's ping behind its flood is answered, else it raises."""
    peers = [Flooder(node) for _ in range(flooders)]
    errors = []
    started = time.monotonic()

    def flood(i, flooder, sent_event):
        try:
            if kind == "addr":
                flood_addr(flooder, i, addr_messages, timeout, sent_event)
            else:
                flood_inv(flooder, inv_messages, timeout, sent_event)
        except Exception as e:  # reported below
            errors.append(e)

    sent = [threading.Event() for _ in peers]
    threads = [threading.Thread(target=flood, args=(i, p, sent[i]), daemon=True) for i, p in enumerate(peers)]
    for t in threads:
        t.start()
    # The flood is under way once every flooder has sent its first messages.
    for event in sent:
        event.wait(timeout)
        check(event.is_set() and not errors, "a flooder could not send: %r" % errors)

    times = [None] * handshakes
    hs_errors = []

    def shake(i):
        try:
            times[i] = honest_handshake(node, timeout)
        except Exception as e:  # reported below
            hs_errors.append(e)

    if spacing is None:
        for i in range(handshakes):
            shake(i)
    else:
        shakers = []
        next_start = time.monotonic()
        for i in range(handshakes):
            # Paced (a probe's load, not a wait for a result), so that the handshakes spread over
            # the flood rather than queue up at once.
            if next_start > time.monotonic():
                time.sleep(next_start - time.monotonic())
            next_start += spacing
            t = threading.Thread(target=shake, args=(i,), daemon=True)
            t.start()
            shakers.append(t)
        for t in shakers:
            t.join(timeout)
    for t in threads:
        t.join(timeout)
    flood_seconds = time.monotonic() - started
    for p in peers:
        p.close()
    if errors:
        raise errors[0]
    if hs_errors:
        raise hs_errors[0]
    check(all(t is not None for t in times), "an honest handshake never finished")
    return times, flood_seconds
