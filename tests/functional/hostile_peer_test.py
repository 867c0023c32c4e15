"""A hostile peer: malformed framing, oversized claims and floods against one node.

The peer (rawpeer.py) speaks the peer-to-peer protocol over a raw socket. After every attack the
node must still run, answer RPC, keep its resident memory under a bound set here, and treat the
peer the way the protocol says. The peer always connects from a loopback address, and a local peer is never scored
or banned: the node logs "Warning: local node <peer> misbehaving" where a remote peer would be
charged, and keeps the connection.
"""

import os
import random
import re
import struct
import threading
import time

from framework import CHAIN_DIR, TestFailure, chain_manifest, check, free_port, run_tests, wait_until
from rawpeer import (MAGIC, PROTOCOL_VERSION, RawPeer, address_record, compact_size, fixture_blocks, header,
                     inv_list, message, text_hash)

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")
MAX_SIZE = 0x2000000
MAX_INV = 50000
MAX_ADDR = 1000
# Receive buffer a peer may fill before the node drops it (-maxreceivebuffer 5000 kB).
RECEIVE_LIMIT = 5000 * 1000
# A node built with the address sanitizer (SOLVENAR_SANITIZED=1, set by the build) uses more memory for
# the same work: a redzone around every allocation, and freed memory held back in quarantine until
# 256 MB more have been freed.
SANITIZED = os.environ.get("SOLVENAR_SANITIZED") == "1"


def memory_bound_kb(plain_kb):
    """A bound on the growth of the node's memory: as given, or widened in a sanitized build for the
    sanitizer's own use (eight times the bound, plus the quarantine and what its allocator keeps)."""
    return 8 * plain_kb + 320 * 1024 if SANITIZED else plain_kb


# How much the node's resident memory may grow over what it used after start-up.
MEMORY_GROWTH_BOUND_KB = memory_bound_kb(96 * 1024)
INT32_MAX = 2 ** 31 - 1
INT32_MIN = -2 ** 31


def resident_kb(node):
    with open("/proc/%d/status" % node.process.pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise TestFailure("no VmRSS for %s" % node.name)


class Watch:
    """The checks after every attack: the node runs, answers RPC, and stays under its memory bound."""

    def __init__(self, node):
        self.node = node
        self.bound_kb = resident_kb(node) + MEMORY_GROWTH_BOUND_KB
        self.peak_kb = 0

    def healthy(self, what):
        check(self.node.running(), "%s: the node is gone (status %r)" % (what, self.node.process.poll()))
        self.node.rpc("getblockcount")
        rss = resident_kb(self.node)
        self.peak_kb = max(self.peak_kb, rss)
        check(rss < self.bound_kb, "%s: resident memory %d kB, bound %d kB" % (what, rss, self.bound_kb))

    def peak_growth_kb(self, action):
        """Runs the action while sampling the resident memory every 2 ms; the peak over the memory
        before it, in kB."""
        before = resident_kb(self.node)
        peak = [before]
        done = threading.Event()

        def sample():
            while not done.is_set():
                peak[0] = max(peak[0], resident_kb(self.node))
                time.sleep(0.002)

        sampler = threading.Thread(target=sample)
        sampler.start()
        try:
            action()
        finally:
            done.set()
            sampler.join()
        return peak[0] - before

    def log_count(self, text):
        return self.node.read_log().count(text)

    def wait_log(self, text, count=1, timeout=10.0):
        wait_until(lambda: self.log_count(text) >= count, timeout, what="%r in debug.log" % text)


def misbehaving(peer):
    return "Warning: local node %s misbehaving\n" % peer.name


def peer_info(node, peer):
    for info in node.rpc("getpeerinfo"):
        if info["addr"] == peer.name:
            return info
    return None


def start_node(env, chain=True):
    node = env.add_node()
    node.start(["-loadblock=" + CHAIN_FILE] if chain else [])
    return node, Watch(node)


def test_garbage_bad_headers_and_a_32_mb_claim(env):
    node, watch = start_node(env)
    peer = RawPeer(node)

    # Before "version" every other command is refused: a local peer is only warned about.
    peer.send("ping", os.urandom(8))
    watch.wait_log(misbehaving(peer))
    peer.handshake()
    peer.ping()
    check(peer_info(node, peer)["banscore"] == 0, "a local peer was scored")

    # Garbage in front of a message is skipped and the message behind it is handled. Both go in one
    # write, so that the node does not see the garbage alone first (the case below).
    garbage = bytes(b for b in os.urandom(2000) if b not in MAGIC)[:1000]
    nonce = os.urandom(8)
    peer.send_raw(garbage + message("ping", nonce))
    peer.wait_for("pong", match=lambda payload: payload == nonce)
    watch.wait_log("\n\nPROCESSMESSAGE SKIPPED 1000 BYTES\n\n")
    watch.healthy("garbage before a message")

    # Garbage without any message start: all but its last 24 bytes go.
    peer.send_raw(garbage[:100])
    watch.wait_log("\n\nPROCESSMESSAGE MESSAGESTART NOT FOUND\n\n")
    peer.ping()
    watch.wait_log("\n\nPROCESSMESSAGE SKIPPED 24 BYTES\n\n")

    # A bad checksum drops the header only; a ping hidden in the payload of a message with a bad
    # checksum is therefore still answered.
    hidden = os.urandom(8)
    inner = message("ping", hidden)
    peer.send_raw(header("tx", inner, checksum=b"\0\0\0\0") + inner)
    peer.wait_for("pong", match=lambda payload: payload == hidden)
    watch.wait_log("ProcessMessages(tx, %d bytes) : CHECKSUM ERROR" % len(inner))
    bad = os.urandom(8)
    peer.send_raw(header("ping", bad, checksum=b"\1\2\3\4") + bad)
    replies = []
    peer.ping(skipped=replies)
    check(("pong", bad) not in replies, "a ping with a bad checksum was answered")
    watch.healthy("bad checksums")

    # Headers that fail their checks lose their 24 bytes and nothing else.
    for name, size in ((b"ping", MAX_SIZE + 1), (b"pi\x7fng", 0), (b"tx\0a", 0), (b"\xff" * 12, 0)):
        peer.send_raw(header(name, b"", size=size))
        peer.ping()
    check(watch.log_count("\n\nPROCESSMESSAGE: ERRORS IN HEADER ") >= 4, "refused headers not logged")
    check("(ping, %d bytes) nMessageSize > MAX_SIZE" % (MAX_SIZE + 1) in node.read_log(), "size not logged")

    # Payloads shorter than what their command reads fail alone.
    peer.send("ping", b"\1\2\3")
    peer.send("getdata", compact_size(2) + b"\2\0\0\0")
    peer.ping()
    check(watch.log_count("caught, normally caused by a message being shorter than its stated length\n") >= 2,
          "short payloads not logged")
    check("ProcessMessage(getdata, 5 bytes) FAILED\n" in node.read_log(), "the failed message was not logged")
    watch.healthy("short payloads")

    # A header claiming 32 MB is valid; the node waits for its payload, but it holds no more than
    # its receive limit of it: past that the flooding peer is dropped.
    flooder = RawPeer(node)
    flooder.handshake()
    flooder.send_raw(header("block", b"", size=MAX_SIZE, checksum=b"\0\0\0\0"))
    chunk = b"\x55" * 65536
    sent = 0
    try:
        while sent < 2 * RECEIVE_LIMIT:
            flooder.send_raw(chunk)
            sent += len(chunk)
            if sent % (1 << 20) == 0:
                watch.healthy("32 MB claim, %d bytes sent" % sent)
    except OSError:
        pass
    check(sent > RECEIVE_LIMIT, "the node dropped the flooder after only %d bytes" % sent)
    check(flooder.wait_closed(), "the flooding peer was not dropped")
    watch.wait_log("socket recv flood control disconnect (")
    watch.healthy("32 MB claim")
    flooder.close()

    # The first peer was not affected.
    peer.ping()
    node.stop()


def test_getdata_of_50000_entries_for_the_largest_block(env):
    node, watch = start_node(env)
    block_hash, block = max(fixture_blocks(), key=lambda b: len(b[1]))
    peer = RawPeer(node)
    peer.handshake()

    # One more than the limit is refused whole, and nothing is sent for it.
    peer.send("getdata", inv_list([(2, block_hash)] * (MAX_INV + 1)))
    watch.wait_log("message getdata size() = %d" % (MAX_INV + 1))
    watch.wait_log(misbehaving(peer))
    replies = []
    peer.ping(skipped=replies)
    check(not [m for m in replies if m[0] == "block"], "blocks sent for a refused getdata")
    check(peer_info(node, peer) is not None, "a local peer was dropped")

    # 50,000 copies of the largest block: the node serves them as the peer reads them, so its
    # memory stays bounded while the peer does not read at all.
    peer.send("getdata", inv_list([(2, block_hash)] * MAX_INV))
    for _ in range(10):
        time.sleep(0.2)
        watch.healthy("getdata of %d blocks, not read" % MAX_INV)
    served = 0
    while served < 5000:
        got = peer.read_message(20)
        if got is None:
            raise TestFailure("only %d blocks served" % served)
        if got[0] == "block":
            check(got[1] == block, "block %d differs from the fixture's" % served)
            served += 1
    watch.healthy("getdata, %d blocks read" % served)

    # The peer goes away with most of its requests unserved; the next peer is served at once.
    peer.close()
    wait_until(lambda: peer_info(node, peer) is None, what="the peer to be removed")
    other = RawPeer(node)
    other.handshake()
    other.send("getdata", inv_list([(2, h) for h, _ in fixture_blocks()[:3]]))
    for h, b in fixture_blocks()[:3]:
        check(other.wait_for("block") == b, "another block served")
    other.ping()
    watch.healthy("getdata of %d blocks" % MAX_INV)
    node.stop()


def test_inv_and_getblocks_floods(env):
    node, watch = start_node(env)
    peer = RawPeer(node)
    peer.handshake()

    # Too long a list is refused before any entry is looked at.
    peer.send("inv", inv_list([(1, os.urandom(32))] * (MAX_INV + 1)))
    watch.wait_log("message inv size() = %d" % (MAX_INV + 1))
    watch.wait_log(misbehaving(peer))

    # Announcements of items that never come, half of them one hash repeated 50,000 times, half
    # ever new hashes: once the node's request tables are full, further floods add nothing.
    repeated = os.urandom(32)
    seen = []

    def flood(rounds):
        for round_ in range(rounds):
            fresh = len(seen) % 2 == 1
            entries = [(1, os.urandom(32)) for _ in range(MAX_INV)] if fresh else [(1, repeated)] * MAX_INV
            seen.append(fresh)
            peer.send("inv", inv_list(entries))
            peer.ping(timeout=60, skipped=replies)

    replies = []
    flood(4)
    watch.healthy("inv flood")
    filled_kb = resident_kb(node)
    flood(8)
    watch.healthy("inv flood")
    grown_kb = resident_kb(node) - filled_kb
    check(grown_kb < memory_bound_kb(16 * 1024), "8 more inv floods grew the node by %d kB" % grown_kb)

    time.sleep(0.5)
    peer.ping(skipped=replies)
    requested = b"".join(payload[len(compact_size(len(payload) // 36)):] for command, payload in replies
                         if command == "getdata")
    entries = [requested[i + 4:i + 36] for i in range(0, len(requested), 36)]
    # At most once per announcing message: the request table may have let the repeated hash go
    # under the flood of fresh ones, but it is never asked for 50,000 times.
    repeats = len(seen) - sum(seen)
    check(MAX_INV <= len(entries) <= MAX_INV * sum(seen) + repeats, "%d items requested" % len(entries))
    check(1 <= entries.count(repeated) <= repeats, "the repeated hash was requested %d times" % entries.count(repeated))

    # 20,000 "getblocks" in one burst, each answered with the whole chain: the node announces the
    # chain once and does not pile up 20,000 copies of the answer first.
    getblocks = message("getblocks", struct.pack("<i", PROTOCOL_VERSION) + compact_size(0) + bytes(32))
    chain_inv = inv_list([(2, h) for h, _ in fixture_blocks()[1:]])
    for _ in range(2):
        asker = RawPeer(node)
        asker.handshake()
        replies = []

        def burst():
            asker.send_raw(getblocks * 20000)
            asker.ping(timeout=60, skipped=replies)

        grown_kb = watch.peak_growth_kb(burst)
        check(grown_kb < memory_bound_kb(16 * 1024), "a burst of getblocks took %d kB" % grown_kb)
        invs = [payload for command, payload in replies if command == "inv"]
        check(invs == [chain_inv], "the chain announced as %r" % [len(p) for p in invs])
        asker.close()
    watch.healthy("getblocks burst")
    node.stop()


def test_random_payloads_for_every_command(env):
    node, watch = start_node(env)
    blocks = [b for _, b in fixture_blocks()]
    peer = RawPeer(node)
    peer.handshake()
    commands = ["version", "verack", "addr", "inv", "getdata", "getblocks", "getheaders", "tx", "block", "getaddr",
                "checkorder", "reply", "ping", "pong", "headers", "alert", ""]
    counts = [0, 1, 252, 253, 0xFFFF, 0x10000, MAX_SIZE, MAX_SIZE + 1, 2 ** 32, 2 ** 64 - 1]
    rnd = random.Random(25)

    def damaged_block():
        block = bytearray(rnd.choice(blocks))
        for _ in range(rnd.randrange(1, 5)):
            block[rnd.randrange(len(block))] = rnd.randrange(256)
        return bytes(block)

    def block_tail():
        block = rnd.choice(blocks)
        return block[rnd.randrange(len(block)):]

    payloads = [
        lambda: rnd.randbytes(rnd.randrange(200)),
        damaged_block,
        block_tail,
        lambda: compact_size(rnd.choice(counts)) + rnd.randbytes(rnd.randrange(64)),
    ]
    for round_ in range(20):
        peer.send_raw(b"".join(message(command, rnd.choice(payloads)()) for command in commands for _ in range(20)))
        peer.ping(timeout=30)
        watch.healthy("random payloads, round %d" % round_)
    check("*****" not in node.read_log(), "an exception reached the thread's report")
    node.stop()


def test_a_flood_of_orphan_blocks(env):
    node, watch = start_node(env, chain=False)
    blocks = fixture_blocks()
    tip = chain_manifest()["testnet-chain.dat"]
    peer = RawPeer(node)
    peer.handshake()

    # Without block 1 every later block is an orphan; each arrives many times.
    orphans = blocks[2:]
    replies = []
    for round_ in range(6):
        peer.send_raw(b"".join(message("block", b) for _, b in orphans))
        peer.ping(timeout=30, skipped=replies)
        watch.healthy("orphan flood, round %d" % round_)
    # The sender is asked for the blocks between the tip and the oldest orphan.
    asked = [payload[-32:] for command, payload in replies if command == "getblocks"]
    asked = [stop for stop in asked if stop != bytes(32)]
    check(asked == [blocks[2][0]], "getblocks up to %r" % [text_hash(h) for h in asked])
    check(watch.log_count("ProcessBlock: ORPHAN BLOCK, prev=") == len(orphans), "orphans not stored once each")
    check(watch.log_count("ProcessBlock() : already have block (orphan) ") == 5 * len(orphans),
          "repeated orphans not refused")
    check(node.rpc("getblockcount") == 0, "an orphan was connected")

    # The missing parent connects every stored orphan behind it.
    peer.send("block", blocks[1][1])
    wait_until(lambda: node.rpc("getblockcount") == max(tip), 20, what="the orphans to connect")
    check(node.rpc("getblockhash", max(tip)) == tip[max(tip)], "another tip after the orphans connected")
    watch.healthy("orphans connected")
    peer.ping()
    node.stop()


def test_versions_with_extreme_start_heights_and_versions(env):
    node, watch = start_node(env, chain=False)
    blocks = fixture_blocks()

    high, low, none = RawPeer(node), RawPeer(node), RawPeer(node)
    high.handshake(start_height=INT32_MAX)
    low.handshake(start_height=INT32_MIN)
    none.handshake(full=False)
    heights = {p.name: peer_info(node, p)["startingheight"] for p in (high, low, none)}
    check(heights == {high.name: INT32_MAX, low.name: INT32_MIN, none.name: -1}, "starting heights %r" % heights)
    check(peer_info(node, none)["subver"] == "", "a version without sub-version")
    check("receive version message: version %d, blocks=%d," % (PROTOCOL_VERSION, INT32_MAX) in node.read_log(),
          "the extreme height was not logged")
    watch.healthy("extreme start heights")

    # A new tip is announced to peers whose claimed height is not 2000 or more above it, and
    # never to the one that claims the largest height there is.
    feeder = RawPeer(node)
    feeder.handshake()
    feeder.send("block", blocks[1][1])
    new_tip = [(2, blocks[1][0])]
    for p in (low, none):
        p.wait_for("inv", match=lambda payload: inv_list(new_tip) == payload)
    announced = [m for m in high.drain(1.0) if m[0] == "inv" and blocks[1][0] in m[1]]
    check(not announced, "the tip was announced to a peer 2000+ blocks ahead")
    check(node.rpc("getblockcount") == 1, "block 1 not accepted")

    # Sub-versions of every byte value, and a long one: getpeerinfo still answers in valid JSON.
    odd = RawPeer(node)
    odd.handshake(subver=bytes(range(256)) * 4 + b'"\\\u0000')
    long_ = RawPeer(node)
    long_.handshake(subver=b"/x" * 500000)
    shown = peer_info(node, odd)["subver"]
    check(isinstance(shown, str) and len(shown) > 0, "sub-version shown as %r" % shown[:40])
    check(peer_info(node, long_) is not None, "the peer with a long sub-version is not listed")
    watch.healthy("odd sub-versions")

    # A second "version" is refused (a warning for a local peer); the connection stays.
    high.send("version", high.version_payload())
    watch.wait_log(misbehaving(high))
    high.ping()

    # A peer below version 209 is dropped.
    old = RawPeer(node)
    old.send("version", old.version_payload(version=208))
    check(old.wait_closed(), "a peer of version 208 was kept")
    watch.wait_log("partner %s using obsolete version 208; disconnecting\n" % old.name)
    watch.healthy("versions")
    node.stop()


def test_addr_messages_of_1000_entries_and_more(env):
    # An own address on a routable network makes IPv4 reachable, so that the addresses are stored;
    # -connect to a closed loopback port keeps the node from dialling any of them.
    node = env.add_node()
    node.start(["-loadblock=" + CHAIN_FILE, "-listen=1", "-externalip=11.0.0.1",
                "-connect=%s:%d" % (node.host, free_port(node.host))])
    watch = Watch(node)
    peer = RawPeer(node)
    peer.handshake()
    now = int(time.time())

    prefix = address_record("0.0.0.0", 32112, seen=now - 60)[:24]

    def addr_payload(count, base):
        # Distinct public IPv4 addresses spread over many /16 groups (first byte 11 to 99).
        return compact_size(count) + b"".join(
            prefix + bytes((11 + n % 89, n // 89 % 256, n // (89 * 256) % 256, 7)) + b"\x7d\x70"
            for n in range(base, base + count))

    # 1000 entries are taken.
    peer.send("addr", addr_payload(MAX_ADDR, 0))
    peer.ping()
    added = re.findall(r"Added (\d+) addresses from %s: " % re.escape(peer.name.split(":")[0]), node.read_log())
    check(added and int(added[-1]) > 0, "no address of a full addr message was added")

    # One more is refused whole and warned about; a count beyond the serialization limit throws.
    peer.send("addr", addr_payload(MAX_ADDR + 1, 5000))
    watch.wait_log("message addr size() = %d" % (MAX_ADDR + 1))
    watch.wait_log(misbehaving(peer))
    peer.send("addr", compact_size(MAX_SIZE + 1))
    peer.ping()
    watch.wait_log("ProcessMessages(addr, 5 bytes) : Exception 'ReadCompactSize() : size too large")

    # Many full messages of fresh addresses: the address table, what the node remembers the peer
    # knows, and so the memory stay bounded.
    def flood(first, rounds):
        for round_ in range(first, first + rounds, 25):
            peer.send_raw(b"".join(message("addr", addr_payload(MAX_ADDR, 10000 + n * MAX_ADDR))
                                   for n in range(round_, round_ + 25)))
            peer.ping(timeout=30)

    flood(0, 25)
    watch.healthy("addr flood")
    filled_kb = resident_kb(node)
    flood(25, 200)
    watch.healthy("addr flood")
    grown_kb = resident_kb(node) - filled_kb
    check(grown_kb < memory_bound_kb(8 * 1024), "200,000 more addresses grew the node by %d kB" % grown_kb)

    # Another peer that asks for addresses gets a sample of them (those this peer sent are never
    # sent back to it) in messages of at most 1000 entries. One source fills only a part of the
    # address table, so the sample stays small however many addresses it sent.
    other = RawPeer(node)
    other.handshake()
    other.send("getaddr")
    counts = [struct.unpack_from("<H", payload, 1)[0] if payload[0] == 253 else payload[0]
              for command, payload in other.drain(3.0) if command == "addr"]
    check(counts and max(counts) <= MAX_ADDR and sum(counts) <= 2500, "addr answers of %r entries" % counts)
    watch.healthy("addr")
    node.stop()


if __name__ == "__main__":
    run_tests(globals())
