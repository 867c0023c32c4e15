"""solvenar-qt -server in a comma-decimal locale (de_DE.UTF-8): the window sets the user's locale,
and the JSON-RPC replies, amounts and fees stay those of the C locale. The command-line client
refuses an amount that is not one whole number ("1,5") and sends nothing.

The window runs on the offscreen platform over the fixture chain, with key K1 of the manifest
imported. SOLVENAR_QT and SOLVENARD come from CTest.
"""

import http.client
import base64
import json
import re

from framework import check, fixture_address, run_tests, secret_text
from gui_entry_test import CHAIN_FILE, QtNode


class CommaLocaleQtNode(QtNode):
    def environment(self):
        e = super().environment()
        e.update({"LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8"})
        return e


def raw_reply(node, method, *params):
    """The reply body exactly as the server wrote it."""
    body = json.dumps({"method": method, "params": list(params), "id": 1})
    auth = base64.b64encode(("%s:%s" % (node.rpc_user, node.rpc_password)).encode()).decode()
    conn = http.client.HTTPConnection("127.0.0.1", node.rpc_port, timeout=30)
    try:
        conn.request("POST", "/", body, {"Authorization": "Basic " + auth})
        return conn.getresponse().read().decode()
    finally:
        conn.close()


def test_replies_amounts_and_fees_hold_in_a_comma_locale(env):
    node = CommaLocaleQtNode(env, "komma")
    env.nodes.append(node)
    node.start(["-loadblock=" + CHAIN_FILE])
    node.rpc("importprivkey", secret_text("K1"))

    # Every reply is JSON that a strict reader takes, reals with a point.
    for method in ("getdifficulty", "getinfo", "getbalance"):
        text = raw_reply(node, method)
        json.loads(text)
        check(not re.search(r"\d,\d{8}", text), "%s answered %r" % (method, text))
    check(raw_reply(node, "getdifficulty").startswith('{"result":0.00024414,'), raw_reply(node, "getdifficulty"))

    node.rpc("settxfee", 0.5)
    check(node.rpc("getinfo")["paytxfee"] == 0.5, "paytxfee %r" % node.rpc("getinfo")["paytxfee"])
    node.rpc("settxfee", 0)

    outside = fixture_address("K3")
    balance = node.rpc("getbalance")
    txid = node.rpc("sendtoaddress", outside, 1.5)
    tx = node.rpc("gettransaction", txid)
    check(tx["amount"] == -1.5, "sent %r" % tx["amount"])

    # The client's words: "1,5" and "1,5x" are refused and send nothing; " 1.5 " is 1.5.
    after_first = node.rpc("getbalance")
    check(abs(after_first - (balance - 1.5 + tx.get("fee", 0))) < 1e-8, "balance %r after sending 1.5 of %r" % (after_first, balance))
    for word in ("1,5", "1,5x"):
        status, out, err = node.cli("sendtoaddress", outside, word)
        check(status == 87 and err == "error: Error parsing JSON:%s\n" % word, "%s: %d %r %r" % (word, status, out, err))
    check(node.rpc("getbalance") == after_first, "a refused word sent coins")
    status, out, err = node.cli("sendtoaddress", outside, " 1.5 ")
    check(status == 0, "status %d: %s" % (status, err))
    check(node.rpc("gettransaction", out.strip())["amount"] == -1.5, "the client sent another amount")
    node.stop(timeout=30)


if __name__ == "__main__":
    run_tests(globals())
