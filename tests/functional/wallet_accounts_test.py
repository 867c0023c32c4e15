"""The wallet's address, label, balance and listing commands on a node over the fixture chain."""

import os

from framework import CHAIN_DIR, RPCError, TestFailure, chain_manifest, check, run_tests

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")


def expect_error(node, code, message, method, *params):
    try:
        node.rpc(method, *params)
    except RPCError as e:
        check(e.error == {"code": code, "message": message}, "%s %r: error %r" % (method, params, e.error))
        return
    raise TestFailure("%s %r did not fail" % (method, params))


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


if __name__ == "__main__":
    run_tests(globals())
