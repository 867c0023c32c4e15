"""Crash recovery: a node killed with SIGKILL at random moments, during a -loadblock import and
during a stream of wallet sends, restarts every time with a chain that is a prefix of the fixture
chain and with every transaction whose send had returned a txid before the kill.

CRASH_RECOVERY_ROUNDS sets the number of kills (20 by default, split between the two tests) and
CRASH_RECOVERY_SEED the random moments (printed, so that a failing run can be repeated)."""

import http.client
import os
import random
import signal
import threading
import time

from framework import (CHAIN_DIR, RPCError, TestFailure, base58check, chain_manifest, check, run_tests,
                       secret_text)

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")
ROUNDS = max(2, int(os.environ.get("CRASH_RECOVERY_ROUNDS", "20")))
SEED = int(os.environ.get("CRASH_RECOVERY_SEED", str(random.randrange(1 << 32))))
TEST_NETWORK_KEY_HASH_VERSION = 113


# The debug log lines between which the import runs.
IMPORT_BEGINS = " wallet      "
IMPORT_ENDS = "blocks from external file\n"


def wait_for_log(node, text, since, timeout=30):
    """Waits for the text in the node's debug log after offset since; returns the moment it was seen."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if text in node.read_log()[since:]:
            return time.monotonic()
        check(node.running(), "%s ended while waiting for %r" % (node.name, text))
        time.sleep(0.002)
    raise TestFailure("%s: %r not logged within %d s" % (node.name, text, timeout))


def kill_hard(node):
    node.process.send_signal(signal.SIGKILL)
    status = node.wait_for_exit(20)
    check(status == -signal.SIGKILL, "%s ended with status %d before the kill" % (node.name, status))


def check_prefix(node, blocks):
    """The node's chain is the fixture chain up to its tip; returns the tip's height."""
    height = node.rpc("getblockcount")
    check(0 <= height <= max(blocks), "height %d beyond the fixture" % height)
    chain = [node.rpc("getblockhash", h) for h in range(height + 1)]
    check(chain == [blocks[h] for h in range(height + 1)], "the chain at height %d is not the fixture's" % height)
    tip = node.rpc("getblock", chain[-1])
    check(tip["height"] == height and "nextblockhash" not in tip, "the tip block %r" % tip)
    return height


def test_kills_during_an_import_leave_a_prefix_of_the_fixture_chain(env):
    rng = random.Random(SEED)
    print("seed %d" % SEED)
    blocks = chain_manifest()["testnet-chain.dat"]
    tip = max(blocks)

    # A first, whole import measures how long the import itself takes here: it begins once the
    # wallet is loaded and ends with the count of blocks loaded.
    node = env.add_node("import")
    node.start(["-loadblock=" + CHAIN_FILE], wait=False)
    begun = wait_for_log(node, IMPORT_BEGINS, 0)
    span = wait_for_log(node, IMPORT_ENDS, 0) - begun
    node.wait_for_rpc()
    check(check_prefix(node, blocks) == tip, "the first import did not finish")
    node.stop()
    print("the import takes %.3f s" % span)

    fresh = 0
    height = -1
    for round_no in range(ROUNDS // 2):
        if height in (-1, tip):
            # Whole chain there (or the first round): start again from an empty directory.
            node = env.add_node("import%d" % fresh)
            fresh += 1
            height = 0
        delay = rng.uniform(0, span)
        since = len(node.read_log())
        node.start(["-loadblock=" + CHAIN_FILE], wait=False)
        wait_for_log(node, IMPORT_BEGINS, since)
        time.sleep(delay)
        check(node.running(), "%s ended on its own: %s" % (node.name, node.read_stderr()[-2000:]))
        kill_hard(node)
        node.start()
        reached = check_prefix(node, blocks)
        # What the previous start had committed is still there.
        check(reached >= height, "round %d: the tip went back from %d to %d" % (round_no, height, reached))
        print("round %d: killed %.3f s into the import, tip %d" % (round_no, delay, reached))
        height = reached
        node.stop()

    # The last directory imports the rest of the chain as if nothing had happened.
    node.start(["-loadblock=" + CHAIN_FILE])
    check(check_prefix(node, blocks) == tip, "the import did not complete after the kills")
    node.stop()


def node_owns(node, address):
    node.start()
    try:
        info = node.rpc("validateaddress", address)
        check(info["isvalid"], "%s is no address" % address)
        return info["ismine"]
    finally:
        node.stop()


class Sender(threading.Thread):
    """Sends small payments one after another until the node goes away; keeps every txid that
    the node returned."""

    def __init__(self, node, address, amount):
        super().__init__(daemon=True)
        self.node = node
        self.address = address
        self.amount = amount
        self.txids = []
        self.error = None

    def run(self):
        try:
            while True:
                self.txids.append(self.node.rpc("sendtoaddress", self.address, self.amount))
        except (OSError, http.client.HTTPException):
            pass  # the kill
        except RPCError as e:
            self.error = e


def test_kills_during_wallet_sends_lose_no_committed_transaction(env):
    rng = random.Random(SEED ^ 0x5eed)
    print("seed %d" % SEED)
    blocks = chain_manifest()["testnet-chain.dat"]
    tip = max(blocks)
    node = env.add_node("wallet")
    node.start(["-loadblock=" + CHAIN_FILE])
    node.rpc("importprivkey", secret_text("K1"), "mined")
    own = node.rpc("getnewaddress", "own")
    node.stop()
    # Payments out of the wallet go to K3 of the fixture, whose key the wallet never holds.
    with open(os.path.join(CHAIN_DIR, "manifest.txt")) as f:
        keyid = next(line.split("keyid=")[1].split()[0] for line in f if line.startswith("key name=K3 "))
    outside_address = base58check(bytes([TEST_NETWORK_KEY_HASH_VERSION]) + bytes.fromhex(keyid))
    check(not node_owns(node, outside_address), "K3 is in the wallet")

    committed = []
    for round_no in range(ROUNDS - ROUNDS // 2):
        node.start()
        balance = node.rpc("getbalance", "*", 0)
        # Alternately out of the wallet and to one of its own addresses (change and payment both kept).
        address, amount = (outside_address, 0.01) if round_no % 2 == 0 else (own, 0.02)
        sender = Sender(node, address, amount)
        sender.start()
        delay = rng.uniform(0.05, 1.5)
        time.sleep(delay)
        kill_hard(node)
        sender.join(30)
        check(not sender.is_alive(), "the sender did not end after the kill")
        if sender.error is not None:
            raise TestFailure("round %d: a send failed before the kill: %r" % (round_no, sender.error.error))
        committed += sender.txids
        print("round %d: killed after %.3f s and %d sends (balance %s)" % (round_no, delay, len(sender.txids), balance))

        node.start()
        check(check_prefix(node, blocks) == tip, "round %d: the chain changed" % round_no)
        known = {e["txid"] for e in node.rpc("listtransactions", "*", 100000)}
        lost = [txid for txid in committed if txid not in known]
        check(not lost, "round %d: %d committed transactions lost, first %s" % (round_no, len(lost), lost[:1]))
        for txid in sender.txids:
            check(node.rpc("gettransaction", txid)["confirmations"] == 0, "round %d: %s" % (round_no, txid))
        pool = set(node.rpc("getrawmempool"))
        check(set(committed) <= pool, "round %d: %d wallet transactions not back in the pool"
              % (round_no, len(set(committed) - pool)))
        node.stop()
    check(len(committed) > 0, "no send returned before any kill")


if __name__ == "__main__":
    run_tests(globals())
