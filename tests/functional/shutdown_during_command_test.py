"""SIGTERM while a long command runs: a signrawtransaction of 1500 inputs, each spending
an output that only the caller knows (given in the second parameter, with the key in the third).
The shutdown waits for the command: its reply reaches the client, the node ends with status 0
after its orderly shutdown, and the shutdown watchdog never fires."""

import base64
import http.client
import json
import os
import threading

from framework import CHAIN_DIR, check, check_in_order, fixture_secret_texts, run_tests, wait_until

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")
# Each input costs a signature and two verifications: this many take several seconds, longer than
# the shutdown watchdog's five.
INPUT_COUNT = 1500
CLK_TCK = os.sysconf("SC_CLK_TCK")


class Call(threading.Thread):
    """One command on a thread of its own, with a deadline for a busy machine: its reply or the
    failure of its connection."""

    def __init__(self, node, method, *params):
        super().__init__(daemon=True)
        self.node, self.method, self.params = node, method, params
        self.reply = self.error = None
        self.start()

    def run(self):
        body = json.dumps({"method": self.method, "params": list(self.params), "id": 1})
        auth = base64.b64encode(("%s:%s" % (self.node.rpc_user, self.node.rpc_password)).encode()).decode()
        conn = http.client.HTTPConnection("127.0.0.1", self.node.rpc_port, timeout=170)
        try:
            conn.request("POST", "/", body, {"Authorization": "Basic " + auth, "Content-Type": "application/json"})
            self.reply = json.loads(conn.getresponse().read().decode())
        except Exception as e:
            self.error = e
        finally:
            conn.close()


def busiest_connection_thread_seconds(pid):
    """CPU seconds of the busiest JSON-RPC connection thread of the process (0 when none runs)."""
    best = 0
    task_dir = "/proc/%d/task" % pid
    try:
        tids = os.listdir(task_dir)
    except FileNotFoundError:
        return 0
    for tid in tids:
        try:
            with open(os.path.join(task_dir, tid, "comm")) as f:
                name = f.read().strip()
            with open(os.path.join(task_dir, tid, "stat")) as f:
                stat = f.read()
        except (FileNotFoundError, ProcessLookupError):
            continue
        if name != "talvern-rpchand":
            continue
        # Fields after the name in parentheses; utime and stime are fields 14 and 15.
        fields = stat[stat.rfind(")") + 2:].split()
        best = max(best, (int(fields[11]) + int(fields[12])) / CLK_TCK)
    return best


def test_sigterm_during_signrawtransaction_waits_for_its_reply(env):
    node = env.add_node()
    node.start(["-loadblock=" + CHAIN_FILE])
    # K1's output script and address, from the coinbase of height 1 that pays it.
    coinbase = node.rpc("getrawtransaction", node.rpc("getblock", node.rpc("getblockhash", 1))["tx"][0], 1)
    script = coinbase["vout"][0]["scriptPubKey"]
    inputs = [{"txid": "%064x" % (0x5eed0000 + i), "vout": i % 4} for i in range(INPUT_COUNT)]
    unsigned = node.rpc("createrawtransaction", inputs, {script["addresses"][0]: 1.0})
    prevouts = [dict(txin, scriptPubKey=script["hex"]) for txin in inputs]

    call = Call(node, "signrawtransaction", unsigned, prevouts, [fixture_secret_texts()["K1"]])
    # Under way once a connection thread has spent a moment of CPU on it (decoding takes far less).
    wait_until(lambda: busiest_connection_thread_seconds(node.process.pid) >= 0.3 or not call.is_alive(),
               timeout=120, interval=0.01, what="the signing to run")
    check(call.is_alive(), "the signing ended before the shutdown could interrupt it (%r)" % (call.error,))

    status = node.terminate(timeout=170)
    call.join(timeout=30)
    check(status == 0, "ended with status %d" % status)
    check(call.error is None and call.reply is not None, "no reply: %r" % (call.error,))
    check(call.reply["error"] is None and call.reply["result"]["complete"] is True,
          "the inputs were not all signed: %r" % ({k: v for k, v in call.reply.items() if k != "result"},))

    log = node.read_log()
    check("The shutdown did not finish within" not in log, "the watchdog cut the shutdown short")
    check_in_order(log[log.rfind("Solvenar version "):], ["StopNode()", "DBFlush(true)"])
    check(log.endswith("Solvenar exited\n\n"), "no orderly end")


if __name__ == "__main__":
    run_tests(globals())
