"""The wallet's address, label, balance and listing commands on a node over the fixture chain."""

import hashlib
import os
import re
import struct

from framework import CHAIN_DIR, RPCError, TestFailure, base58check, chain_manifest, check, expect_error, run_tests

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")
COIN = 100000000
MATURITY_DEPTH = 50


def sha256d(data):
    return hashlib.sha256(hashlib.sha256(data).digest()).digest()


def manifest_key(name):
    with open(os.path.join(CHAIN_DIR, "manifest.txt")) as f:
        for line in f:
            m = re.match(r"key name=%s secret=([0-9a-f]{64}) compressed=([01]) pubkey=([0-9a-f]+) keyid=([0-9a-f]{40})"
                         % name, line)
            if m:
                # The key id is written as a number, most significant byte first.
                return (bytes.fromhex(m.group(1)), m.group(2) == "1", bytes.fromhex(m.group(3)),
                        bytes.fromhex(m.group(4))[::-1])
    raise TestFailure("no key %s in the manifest" % name)


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def uint(self, n):
        return int.from_bytes(self.take(n), "little")

    def compact(self):
        n = self.uint(1)
        return self.uint({0xfd: 2, 0xfe: 4, 0xff: 8}[n]) if n >= 0xfd else n


def read_transaction(r):
    start = r.pos
    r.take(4)
    inputs = []
    for _ in range(r.compact()):
        prev, n = r.take(32), r.uint(4)
        r.take(r.compact())
        r.take(4)
        inputs.append((prev, n))
    outputs = []
    for _ in range(r.compact()):
        value = r.uint(8)
        outputs.append((value, r.take(r.compact())))
    r.take(4)
    return {"hash": sha256d(r.data[start:r.pos]), "inputs": inputs, "outputs": outputs,
            "coinbase": len(inputs) == 1 and inputs[0] == (b"\0" * 32, 0xFFFFFFFF)}


def read_chain(path):
    """The blocks of a block file in file order, each a list of its transactions."""
    data = open(path, "rb").read()
    blocks, pos = [], 0
    while pos < len(data):
        size = struct.unpack_from("<I", data, pos + 4)[0]
        r = Reader(data[pos + 8:pos + 8 + size])
        r.take(80)
        blocks.append([read_transaction(r) for _ in range(r.compact())])
        pos += 8 + size
    return blocks


def expected_figures(key_name):
    """What a wallet holding only the key has, from the fixture chain: the spendable balance and
    what its key received outside coinbases."""
    _, _, pubkey, keyid = manifest_key(key_name)
    scripts = {b"\x76\xa9\x14" + keyid + b"\x88\xac", bytes([len(pubkey)]) + pubkey + b"\xac"}
    blocks = read_chain(CHAIN_FILE)
    tip = len(blocks) - 1
    owned, spent = {}, set()
    for height, txs in enumerate(blocks):
        for tx in txs:
            for prevout in tx["inputs"]:
                spent.add(prevout)
            for n, (value, script) in enumerate(tx["outputs"]):
                if script in scripts:
                    owned[(tx["hash"], n)] = (value, tx["coinbase"], height)
    balance = sum(value for outpoint, (value, coinbase, height) in owned.items()
                  if outpoint not in spent and (not coinbase or tip + 1 - height >= MATURITY_DEPTH))
    received = sum(value for value, coinbase, _ in owned.values() if not coinbase)
    mature = sum(1 for value, coinbase, height in owned.values() if coinbase and tip + 1 - height >= MATURITY_DEPTH)
    immature = sum(1 for value, coinbase, height in owned.values() if coinbase and tip + 1 - height < MATURITY_DEPTH)
    return balance, received, mature, immature


def test_addresses_labels_balances_and_listings_over_the_fixture_chain(env):
    blocks = chain_manifest()["testnet-chain.dat"]
    tip = max(blocks)
    node = env.add_node()
    node.start(["-loadblock=" + CHAIN_FILE])
    check(node.rpc("getblockcount") == tip, "the fixture chain was not imported")

    # Addresses and labels.
    rent = node.rpc("getaccountaddress", "rent")
    check(node.rpc("getaccountaddress", "rent") == rent, "the account's address changed with nothing paid to it")
    food = node.rpc("getnewaddress", "food")
    check(food != rent, "the same address twice")
    check(node.rpc("getaccount", food) == "food", "label of the new address")
    node.rpc("setaccount", rent, "food")
    check(node.rpc("getaccount", rent) == "food", "setaccount did not relabel")
    check(node.rpc("getaccountaddress", "rent") != rent, "the old account kept the moved address")
    check(sorted(node.rpc("getaddressesbyaccount", "food")) == sorted([rent, food]), "addresses of the account")

    # A wallet that holds none of the chain's keys has nothing in it; every account is at 0.
    check(node.rpc("getbalance") == 0, "balance %r" % node.rpc("getbalance"))
    check(node.rpc("getbalance", "*", 0) == 0, "total of every account")
    check(node.rpc("getbalance", "food") == 0, "balance of an account")
    accounts = node.rpc("listaccounts")
    check(accounts.get("food") == 0 and accounts.get("rent") == 0, "listaccounts %r" % accounts)
    check(list(accounts) == sorted(accounts), "listaccounts out of name order: %r" % list(accounts))
    check(node.rpc("getreceivedbyaddress", food, 0) == 0, "received by address")
    check(node.rpc("getreceivedbyaccount", "food") == 0, "received by account")
    check(node.rpc("listreceivedbyaddress") == [], "nothing received")
    listed = node.rpc("listreceivedbyaddress", 0, True)
    check({"address": food, "account": "food", "amount": 0, "confirmations": 0} in listed, "empty entries %r" % listed)
    check([list(entry) for entry in listed] == [["address", "account", "amount", "confirmations"]] * len(listed),
          "member order of the received list")
    by_account = node.rpc("listreceivedbyaccount", 0, True)
    check([entry["account"] for entry in by_account] == sorted(entry["account"] for entry in by_account),
          "accounts out of order")
    check(node.rpc("listtransactions") == [], "transactions of an empty wallet")
    since = node.rpc("listsinceblock")
    check(since == {"transactions": [], "lastblock": blocks[tip]}, "listsinceblock %r" % since)
    check(node.rpc("listsinceblock", blocks[tip - 5], 3)["lastblock"] == blocks[tip - 2], "lastblock of 3 confirmations")

    # The errors clients see.
    expect_error(node, -5, "Invalid or non-wallet transaction id", "gettransaction", blocks[1])
    expect_error(node, -11, "Invalid account name", "getaccountaddress", "*")
    expect_error(node, -5, "Invalid Solvenar address", "getaccount", "not an address")
    expect_error(node, -8, "Negative count", "listtransactions", "*", -1)
    expect_error(node, -1, "value is type str, expected int", "getbalance", "*", "1")
    node.stop()

    # The labels are kept in the wallet file.
    node.start()
    check(node.rpc("getaccount", rent) == "food", "the label was not kept")
    node.stop()


def test_balances_of_an_imported_fixture_key_follow_the_chain(env):
    balance, received, mature, immature = expected_figures("K1")
    check(balance > 0 and received > 0, "the fixture gives K1 nothing to test with")
    secret, compressed, _, keyid = manifest_key("K1")
    address = base58check(bytes([113]) + keyid)
    node = env.add_node()
    node.start(["-loadblock=" + CHAIN_FILE])
    node.rpc("importprivkey", base58check(bytes([241]) + secret + (b"\x01" if compressed else b"")), "mined")

    def amount(value):
        return round(value * COIN)

    check(amount(node.rpc("getbalance")) == balance, "getbalance %r, expected %d" % (node.rpc("getbalance"), balance))
    check(amount(node.rpc("getbalance", "*")) == balance, "getbalance * %r" % node.rpc("getbalance", "*"))
    # Mined coins belong to the default account; the payments to the key to its label.
    check(amount(node.rpc("getbalance", "mined")) == received, "getbalance mined %r" % node.rpc("getbalance", "mined"))
    check(amount(node.rpc("getbalance", "")) == balance - received, "getbalance of the default account")
    accounts = node.rpc("listaccounts")
    check(amount(accounts[""]) == balance - received and amount(accounts["mined"]) == received,
          "listaccounts %r" % accounts)
    check(amount(node.rpc("getreceivedbyaddress", address)) == received, "getreceivedbyaddress")
    check(amount(node.rpc("getreceivedbyaccount", "mined")) == received, "getreceivedbyaccount")
    listed = [e for e in node.rpc("listreceivedbyaddress") if e["address"] == address]
    check(len(listed) == 1 and amount(listed[0]["amount"]) == received and listed[0]["account"] == "mined",
          "listreceivedbyaddress %r" % listed)

    entries = node.rpc("listtransactions", "*", 1000)
    categories = [e["category"] for e in entries]
    check(categories.count("generate") == mature and categories.count("immature") == immature,
          "mined entries %r" % categories)
    check(amount(sum(e["amount"] for e in entries if e["category"] == "receive")) == received, "receive entries")
    check([e["time"] for e in entries] == sorted(e["time"] for e in entries), "not oldest first")
    check(node.rpc("listtransactions", "mined", 1000) == [e for e in entries if e["account"] == "mined"],
          "the account's listing")
    for entry in entries[:3]:
        check(node.rpc("gettransaction", entry["txid"])["txid"] == entry["txid"], "gettransaction")
    node.stop()


if __name__ == "__main__":
    run_tests(globals())
