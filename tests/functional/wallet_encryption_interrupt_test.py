"""encryptwallet cut short: by SIGTERM (the shutdown lets the encryption finish, reply included) and
by kill -9 at moments spread over the encryption (the next start finishes the rewrite). Either way,
once the wallet has started again encrypted, no file of the data directory holds a plain secret.
WALLET_ENCRYPTION_INTERRUPT_SEED sets the kill moments (printed, so that a failing run can be
repeated).
"""

import os
import random
import re
import shutil
import threading
import time

from framework import (BASE58_ALPHABET, RPCError, TestFailure, check, fixture_secret_texts, run_tests,
                       wait_until)

PASSPHRASE = "interrupted passphrase"
ENCRYPTED_REPLY = "wallet encrypted; Solvenar server stopping, restart to run with encrypted wallet"


def decode_secret(text):
    """The 32 secret bytes of a secret-key text."""
    n = 0
    for c in text:
        n = n * 58 + BASE58_ALPHABET.index(c)
    data = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return data[1:33]


# A private key as the wallet writes it in plain: the version, the 32 secret bytes, the curve. It
# finds every plain key of the wallet, the pool's too, whose secrets the test does not know.
PLAIN_KEY = re.compile(re.escape(b"\x02\x01\x01\x04\x20") + b"(.{32})" +
                       re.escape(b"\xa0\x07\x06\x05\x2b\x81\x04\x00\x0a"), re.DOTALL)


def files_holding(datadir, secrets):
    """{path: hits} of every file under datadir that holds one of the secrets (its index) or any
    other plain key ("key " and its first secret bytes)."""
    found = {}
    for root, _, names in os.walk(datadir):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                data = f.read()
            hits = [i for i, secret in enumerate(secrets) if secret in data]
            hits += sorted({"key " + m.group(1)[:4].hex() for m in PLAIN_KEY.finditer(data)
                            if m.group(1) not in secrets})
            if hits:
                found[os.path.relpath(path, datadir)] = hits
    return found


def prepare_wallet(node, keypool):
    """Starts the node, imports the fixture keys, draws two pool keys; returns every secret."""
    # A first start fills the whole pool, which takes a while on a busy machine.
    node.start(["-keypool=%d" % keypool], wait=False)
    node.wait_for_rpc(timeout=150)
    texts = list(fixture_secret_texts().values())
    for text in texts:
        node.rpc("importprivkey", text)
    for _ in range(2):
        texts.append(node.rpc("dumpprivkey", node.rpc("getnewaddress")))
    return [decode_secret(t) for t in texts]


def is_encrypted(node):
    try:
        node.rpc("walletlock")
        return True
    except RPCError as e:
        if e.error["code"] == -15:
            return False
        raise


class Call(threading.Thread):
    """One command on a thread of its own: its result or its failure."""

    def __init__(self, node, method, *params):
        super().__init__(daemon=True)
        self.node, self.method, self.params = node, method, params
        self.result = self.error = None
        self.start()

    def run(self):
        try:
            self.result = self.node.rpc(self.method, *self.params)
        except Exception as e:  # the connection dies with a killed node
            self.error = e


def wait_for_log(node, text, timeout=60):
    wait_until(lambda: text in node.read_log(), timeout=timeout, interval=0.002, what=repr(text))


def test_sigterm_during_encryptwallet_lets_it_finish(env):
    node = env.add_node("term")
    secrets = prepare_wallet(node, keypool=500)
    call = Call(node, "encryptwallet", PASSPHRASE)
    wait_for_log(node, "Encrypting Wallet with an nDeriveIterations")
    status = node.terminate(timeout=120)
    call.join(timeout=30)
    check(status == 0, "ended with status %d" % status)
    check(call.result == ENCRYPTED_REPLY, "reply %r (%r)" % (call.result, call.error))
    log = node.read_log()
    check("did not finish within" not in log, "the watchdog cut the shutdown short")
    check("DBFlush(true)" in log and log.endswith("Solvenar exited\n\n"), "no orderly end")

    node.start(["-keypool=500"])
    check(is_encrypted(node), "the wallet is not encrypted")
    check(node.rpc("getinfo")["keypoolsize"] == 500, "key pool of %d" % node.rpc("getinfo")["keypoolsize"])
    node.stop(timeout=30)
    check(files_holding(node.datadir, secrets) == {}, "plain secrets in %r" % files_holding(node.datadir, secrets))


def test_kill_during_encryptwallet_leaves_no_plain_secret_for_good(env):
    seed = int(os.environ.get("WALLET_ENCRYPTION_INTERRUPT_SEED", str(random.randrange(1 << 30))))
    print("seed %d" % seed)
    rng = random.Random(seed)
    template = env.add_node("template")
    secrets = prepare_wallet(template, keypool=50)
    template.stop()
    # Kill points: a moment after the encryption starts (before or after its commit, spread by
    # chance) and the start of its rewrite.
    moments = [("Encrypting Wallet with an nDeriveIterations", rng.uniform(0, 0.8)) for _ in range(5)]
    moments += [("Rewriting wallet.dat...", rng.uniform(0, 0.05)) for _ in range(3)]
    for run, (line, delay) in enumerate(moments):
        node = env.add_node("kill%d" % run)
        shutil.rmtree(node.datadir)
        shutil.copytree(template.datadir, node.datadir)
        for name in ("stdout.txt", "stderr.txt", os.path.join("testnet3", "debug.log")):
            os.remove(os.path.join(node.datadir, name))
        node.rpc_password, node.rpc_port = template.rpc_password, template.rpc_port
        node.start(["-keypool=50"])
        call = Call(node, "encryptwallet", PASSPHRASE)
        wait_for_log(node, line)
        time.sleep(delay)  # the kill's moment, drawn above (seed %d)
        node.kill()
        call.join(timeout=30)

        node.start(["-keypool=50"])
        if not is_encrypted(node):
            # Killed before its commit: the plain wallet is whole; encrypting it now must work.
            check(node.rpc("encryptwallet", PASSPHRASE) == ENCRYPTED_REPLY, "encryption after restart")
            node.wait_for_exit(timeout=60)
            node.start(["-keypool=50"])
            check(is_encrypted(node), "run %d: not encrypted after the second encryption" % run)
        node.stop(timeout=30)
        held = files_holding(node.datadir, secrets)
        check(held == {}, "run %d (%r + %.3f s, seed %d): plain secrets in %r" % (run, line, delay, seed, held))
        # The finished rewrite is not redone at the next start.
        node.start(["-keypool=50"])
        node.stop(timeout=30)
        log = node.read_log()
        check("Finishing the rewrite" not in log[log.rfind("Solvenar version "):], "run %d: rewrite redone" % run)


if __name__ == "__main__":
    run_tests(globals())
