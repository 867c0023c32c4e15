"""Sending between two nodes, wallet encryption and timed unlocking across restarts, key export and
import, signed messages, multisignature addresses and wallet backups, on nodes over the fixture
chain with keys from its manifest."""

import base64
import http.client
import json
import os
import re
import stat
import time

from framework import CHAIN_DIR, RPCError, TestFailure, check, expect_error, run_tests, secret_text, wait_until

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")


def raw_rpc(node, body):
    """Sends the request text as it stands (a JSON object may repeat a name); returns the reply."""
    auth = base64.b64encode(("%s:%s" % (node.rpc_user, node.rpc_password)).encode()).decode()
    conn = http.client.HTTPConnection("127.0.0.1", node.rpc_port, timeout=30)
    try:
        conn.request("POST", "/", body, {"Authorization": "Basic " + auth, "Content-Type": "application/json"})
        return json.loads(conn.getresponse().read().decode())
    finally:
        conn.close()


def unlocked_until(node):
    return node.rpc("getinfo")["unlocked_until"]


def is_locked(node):
    try:
        node.rpc("signmessage", node.rpc("getaccountaddress", ""), "probe")
        return False
    except RPCError as e:
        if e.error["code"] == -13:
            return True
        raise


def test_sends_reach_the_other_nodes_pool_and_listing(env):
    a = env.add_node("a")
    b = env.add_node("b")
    a.start(["-loadblock=" + CHAIN_FILE])
    b.start(["-loadblock=" + CHAIN_FILE, "-connect=%s:%d" % (a.host, a.p2p_port)])
    wait_until(lambda: a.rpc("getconnectioncount") == 1 and b.rpc("getconnectioncount") == 1, 20, what="the connection")
    wait_until(lambda: a.rpc("getblockcount") == b.rpc("getblockcount"), 20, what="the same chain")

    check(a.rpc("importprivkey", secret_text("K1"), "mined") is None, "importprivkey")
    balance = a.rpc("getbalance")
    check(balance > 10, "the imported key's coins were not found: %r" % balance)

    to_one = b.rpc("getnewaddress", "incoming")
    txid = a.rpc("sendtoaddress", to_one, 1.5, "for b", "bob")
    check(re.fullmatch(r"[0-9a-f]{64}", txid) is not None, "txid %r" % txid)
    wait_until(lambda: txid in b.rpc("getrawmempool"), 20, what="the payment in the other pool")
    received = [e for e in b.rpc("listtransactions", "*") if e["txid"] == txid]
    check(len(received) == 1 and received[0]["category"] == "receive" and received[0]["amount"] == 1.5
          and received[0]["confirmations"] == 0 and received[0]["account"] == "incoming",
          "the receive entry %r" % received)

    to_two = b.rpc("getnewaddress", "incoming")
    to_three = b.rpc("getnewaddress", "other")
    txid_many = a.rpc("sendmany", "", {to_two: 2, to_three: 0.25}, 1, "split")
    wait_until(lambda: txid_many in b.rpc("getrawmempool"), 20, what="the sendmany payment in the other pool")
    entries = sorted((e["account"], e["amount"]) for e in b.rpc("listtransactions", "*")
                     if e["txid"] == txid_many and e["category"] == "receive" and e["confirmations"] == 0)
    check(entries == [("incoming", 2), ("other", 0.25)], "sendmany receives %r" % entries)

    # A name twice in the request's object is the same address twice.
    body = ('{"method":"sendmany","params":["",{"%s":1,"%s":2}],"id":7}' % (to_two, to_two))
    reply = raw_rpc(a, body)
    check(reply["error"] == {"code": -8, "message": "Invalid parameter, duplicated address: " + to_two},
          "duplicate %r" % reply)
    expect_error(a, -5, "Invalid Solvenar address", "sendtoaddress", "nonsense", 1)
    a.stop()
    b.stop()


def test_keys_messages_multisig_and_backups(env):
    a = env.add_node("a")
    c = env.add_node("c")
    a.start(["-loadblock=" + CHAIN_FILE])
    c.start(["-loadblock=" + CHAIN_FILE])

    # Export on one node, import on another: same address, same balance, compressed flag kept.
    for name, label in (("K1", "compressed"), ("K0", "uncompressed")):
        a.rpc("importprivkey", secret_text(name), label)
        address = a.rpc("getaddressesbyaccount", label)[0]
        dumped = a.rpc("dumpprivkey", address)
        check(dumped == secret_text(name), "dumpprivkey of %s" % name)
        c.rpc("importprivkey", dumped, label)
        check(c.rpc("getaddressesbyaccount", label) == [address], "the imported address of %s" % name)
        info = c.rpc("validateaddress", address)
        check(info["ismine"] and info["iscompressed"] == (name == "K1"), "validateaddress %r" % info)
    check(a.rpc("getbalance") == c.rpc("getbalance") and a.rpc("getbalance") > 0,
          "balances %r and %r" % (a.rpc("getbalance"), c.rpc("getbalance")))

    # Signed messages: verified on a node without the key, and the negative cases.
    signer = a.rpc("getnewaddress", "signer")
    other = a.rpc("getnewaddress", "other")
    sig = a.rpc("signmessage", signer, "I own this")
    check(c.rpc("validateaddress", signer)["ismine"] is False, "the verifier holds the key")
    check(c.rpc("verifymessage", signer, sig, "I own this") is True, "verifymessage on the other node")
    check(c.rpc("verifymessage", other, sig, "I own this") is False, "wrong address verified")
    check(c.rpc("verifymessage", signer, sig, "I own that") is False, "altered message verified")
    raw = bytearray(base64.b64decode(sig))
    raw[0] = 35
    check(c.rpc("verifymessage", signer, base64.b64encode(bytes(raw)).decode(), "I own this") is False,
          "wrong header byte verified")
    expect_error(c, -5, "Malformed base64 encoding", "verifymessage", signer, sig[:-1], "I own this")

    # A 2-of-3 multisignature address and its description; 17 keys are refused and the node stays.
    keys = [a.rpc("getnewaddress"), a.rpc("getnewaddress"), a.rpc("validateaddress", signer)["pubkey"]]
    multisig = a.rpc("addmultisigaddress", 2, keys, "joint")
    info = a.rpc("validateaddress", multisig)
    members = [keys[0], keys[1], signer]
    check(info == {"isvalid": True, "address": multisig, "ismine": True, "isscript": True, "script": "multisig",
                   "addresses": members, "sigsrequired": 2, "account": "joint"}, "validateaddress %r" % info)
    try:
        a.rpc("addmultisigaddress", 1, [keys[2]] * 17)
        raise TestFailure("17 keys were accepted")
    except RPCError as e:
        check(e.error["code"] == -8, "17 keys: %r" % e.error)
    check(a.rpc("getblockcount") == c.rpc("getblockcount"), "the node went down")

    # Backups: into a directory, to a new file, and to a place that cannot be written.
    backups = os.path.join(env.tmpdir, "backups")
    os.makedirs(backups)
    check(a.rpc("backupwallet", backups) is None, "backup into a directory")
    check(os.path.exists(os.path.join(backups, "wallet.dat")), "no wallet.dat in the directory")
    copy = os.path.join(backups, "copy.dat")
    check(a.rpc("backupwallet", copy) is None, "backup to a new file")
    check(stat.S_IMODE(os.stat(copy).st_mode) == 0o600, "the copy is readable by others")
    expect_error(a, -4, "Error: Wallet backup failed!", "backupwallet", os.path.join(backups, "missing", "x.dat"))
    expect_error(a, -4, "Error: Wallet backup failed!", "backupwallet", copy)
    a.stop()
    c.stop()


def test_encryption_unlocking_and_passphrase_change_across_restarts(env):
    node = env.add_node("enc")
    node.start()
    try:
        check(node.rpc("encryptwallet", "first pass").startswith("wallet encrypted;"), "encryptwallet")
    except (OSError, http.client.HTTPException):
        # The shutdown that the command asks for may close the connection before the reply is out.
        pass
    status = node.wait_for_exit(20)
    check(status == 0, "the node ended with status %d after encryptwallet" % status)

    node.start()
    check(is_locked(node), "the wallet starts unlocked")
    node.rpc("walletpassphrase", "first pass", 1)
    wait_until(lambda: unlocked_until(node) > 0, 5, what="unlocked_until")
    check(abs(unlocked_until(node) - time.time()) < 5, "unlocked_until %r" % unlocked_until(node))
    check(not is_locked(node), "not unlocked")
    wait_until(lambda: is_locked(node), 10, what="the relock after a second")
    check(unlocked_until(node) == 0, "the deadline stays after the relock")

    # Unlock for 2 s, lock, unlock for 8 s: the first waiter sleeps on to the new deadline.
    node.rpc("walletpassphrase", "first pass", 2)
    wait_until(lambda: unlocked_until(node) > 0, 5, what="the first deadline")
    node.rpc("walletlock")
    check(is_locked(node) and unlocked_until(node) == 0, "walletlock")
    node.rpc("walletpassphrase", "first pass", 8)
    started = time.monotonic()
    wait_until(lambda: unlocked_until(node) > 0, 5, what="the second deadline")
    time.sleep(max(0, 4.0 - (time.monotonic() - started)))
    check(not is_locked(node), "locked at the old deadline")
    wait_until(lambda: is_locked(node), 15, what="the lock at the new deadline")
    expect_error(node, -14, "Error: The wallet passphrase entered was incorrect.", "walletpassphrase", "wrong", 10)

    node.rpc("walletpassphrasechange", "first pass", "second pass")
    node.stop()
    node.start()
    expect_error(node, -14, "Error: The wallet passphrase entered was incorrect.", "walletpassphrase", "first pass", 10)
    node.rpc("walletpassphrase", "second pass", 60)
    check(not is_locked(node), "the new passphrase does not unlock")
    expect_error(node, -17, "Error: Wallet is already unlocked.", "walletpassphrase", "second pass", 60)
    node.rpc("walletlock")
    node.stop()


if __name__ == "__main__":
    run_tests(globals())
