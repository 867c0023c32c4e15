"""A small framework for process tests of solvenard (Python 3 standard library only).

Each node runs in a data directory of its own, on the test network, with its own 127.0.0.N
address and peer-to-peer port, and a JSON-RPC port of its own on the loopback interface. Outside
discovery (UPnP, IRC, DNS seeds, local address discovery) is always off. Tests call commands over
http.client, or through the solvenard client itself, and stop nodes with "stop" or SIGTERM,
checking the exit status.

A test script defines functions named test_*, each taking a TestEnv, and ends with
    if __name__ == "__main__": run_tests(globals())
The path of solvenard comes from the SOLVENARD environment variable (CTest sets it).
"""

import base64
import fcntl
import hashlib
import http.client
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHAIN_DIR = os.path.join(REPO_ROOT, "tests", "data", "chain")

# Outside hosts are never reached from a test.
NO_DISCOVERY = ["-upnp=0", "-irc=0", "-dnsseed=0", "-discover=0"]


class TestFailure(Exception):
    pass


class RPCError(Exception):
    """An error reply: error is the reply's error object."""

    def __init__(self, error):
        super().__init__("RPC error %s" % (error,))
        self.error = error


def solvenard_path():
    path = os.environ.get("SOLVENARD")
    if not path:
        path = os.path.join(REPO_ROOT, "build", "src", "init", "solvenard")
    if not os.access(path, os.X_OK):
        raise TestFailure("solvenard not found at %s (set SOLVENARD)" % path)
    return path


# Ports for the nodes' servers: below the kernel's ephemeral range (32768 and up), which it hands
# out to outgoing connections and to binds of port 0 at any moment.
NODE_PORTS = range(20000, 32000)
# The lock files of the ports this process holds (closed, and so given back, when it ends).
_held_ports = []


def free_port(host="127.0.0.1"):
    """A port nobody listens on now, held for this process: CTest runs several test scripts at once,
    and a port one script found free could otherwise be taken by another before its node binds it.
    Each port has a lock file in the temporary folder; a script takes a port only while it holds
    the lock and nothing is bound there."""
    lock_dir = os.path.join(tempfile.gettempdir(), "solvenar-test-ports-%d" % os.getuid())
    os.makedirs(lock_dir, exist_ok=True)
    first = int.from_bytes(os.urandom(4), "little") % len(NODE_PORTS)
    for i in range(len(NODE_PORTS)):
        port = NODE_PORTS[(first + i) % len(NODE_PORTS)]
        lock = open(os.path.join(lock_dir, str(port)), "a")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
                s.bind((host, port))
        except OSError:
            lock.close()
            continue
        _held_ports.append(lock)
        return port
    raise TestFailure("no free port in %d-%d" % (NODE_PORTS[0], NODE_PORTS[-1]))


# Bounds that only a failing test reaches: a machine with every core busy is slow, and a node's own
# shutdown waits up to 25 s for its threads (miner threads at the lowest priority end their pass
# slowly there) and 5 s more for the rest.
WAIT_TIMEOUT = 60.0
END_TIMEOUT = 60.0


def wait_until(predicate, timeout=WAIT_TIMEOUT, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(interval)
    raise TestFailure("timed out after %.1f s waiting for %s" % (timeout, what))


def chain_manifest():
    """The fixture chain's blocks: {file name: {height: hash}}."""
    blocks = {}
    with open(os.path.join(CHAIN_DIR, "manifest.txt")) as f:
        for line in f:
            m = re.match(r"block file=(\S+) index=\d+ height=(\d+) hash=([0-9a-f]{64})", line)
            if m:
                blocks.setdefault(m.group(1), {})[int(m.group(2))] = m.group(3)
    return blocks


class Node:
    """One solvenard process and its data directory."""

    _next_host = 2 + os.getpid() % 250

    def __init__(self, env, name):
        self.env = env
        self.name = name
        self.datadir = os.path.join(env.tmpdir, name)
        os.makedirs(self.datadir)
        # A loopback address of its own; 127.0.0.1 stays for the JSON-RPC server.
        self.host = "127.0.0.%d" % Node._next_host
        Node._next_host = 2 + (Node._next_host - 1) % 250
        self.p2p_port = free_port(self.host)
        self.rpc_port = free_port()
        self.rpc_user = "functest"
        self.rpc_password = base64.b32encode(os.urandom(15)).decode()
        with open(os.path.join(self.datadir, "solvenar.conf"), "w") as f:
            f.write("rpcuser=%s\nrpcpassword=%s\nrpcport=%d\n" % (self.rpc_user, self.rpc_password, self.rpc_port))
        os.chmod(os.path.join(self.datadir, "solvenar.conf"), 0o600)
        self.process = None
        self.stdout_path = os.path.join(self.datadir, "stdout.txt")
        self.stderr_path = os.path.join(self.datadir, "stderr.txt")

    @property
    def netdir(self):
        """The network-specific data directory (the test network's subfolder)."""
        return os.path.join(self.datadir, "testnet3")

    @property
    def p2p_address(self):
        """The host:port where the node takes peers, for another node's -connect."""
        return "%s:%d" % (self.host, self.p2p_port)

    def args(self, extra):
        return ["-datadir=" + self.datadir, "-testnet", "-server",
                "-bind=%s:%d" % (self.host, self.p2p_port), "-port=%d" % self.p2p_port] + NO_DISCOVERY + list(extra)

    def start(self, extra=(), wait=True):
        self.stdout = open(self.stdout_path, "ab")
        self.stderr = open(self.stderr_path, "ab")
        self.process = subprocess.Popen([solvenard_path()] + self.args(extra), stdout=self.stdout,
                                        stderr=self.stderr, stdin=subprocess.DEVNULL, env=self.env.process_env)
        if wait:
            self.wait_for_rpc()

    def run_to_end(self, extra=(), timeout=30):
        """Runs the node until it ends on its own (a start-up that fails); returns (status, stderr)."""
        result = subprocess.run([solvenard_path()] + self.args(extra), stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=timeout, env=self.env.process_env)
        return result.returncode, result.stderr.decode(errors="replace")

    def wait_for_rpc(self, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise TestFailure("%s ended with status %d before its RPC answered:\n%s"
                                  % (self.name, self.process.returncode, self.read_stderr()))
            try:
                self.rpc("getblockcount")
                return
            except (OSError, http.client.HTTPException):
                time.sleep(0.05)
        raise TestFailure("%s: RPC did not answer within %.0f s" % (self.name, timeout))

    def rpc(self, method, *params):
        """Calls a command over HTTP; returns the result or raises RPCError."""
        body = json.dumps({"method": method, "params": list(params), "id": 1})
        auth = base64.b64encode(("%s:%s" % (self.rpc_user, self.rpc_password)).encode()).decode()
        conn = http.client.HTTPConnection("127.0.0.1", self.rpc_port, timeout=30)
        try:
            conn.request("POST", "/", body, {"Authorization": "Basic " + auth, "Content-Type": "application/json"})
            reply = json.loads(conn.getresponse().read().decode())
        finally:
            conn.close()
        if reply.get("error") is not None:
            raise RPCError(reply["error"])
        return reply["result"]

    def cli(self, *words, timeout=30):
        """Runs solvenard as the command-line client; returns (status, stdout, stderr)."""
        result = subprocess.run([solvenard_path(), "-datadir=" + self.datadir, "-testnet"] + list(words),
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout,
                                env=self.env.process_env)
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def wait_for_exit(self, timeout=END_TIMEOUT):
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise TestFailure("%s did not end within %.0f s" % (self.name, timeout))
        self.stdout.close()
        self.stderr.close()
        return status

    def stop(self, timeout=END_TIMEOUT):
        """Stops the node with the stop command and checks that it ends with status 0."""
        self.rpc("stop")
        status = self.wait_for_exit(timeout)
        if status != 0:
            raise TestFailure("%s ended with status %d after stop" % (self.name, status))

    def terminate(self, timeout=END_TIMEOUT):
        self.process.send_signal(signal.SIGTERM)
        return self.wait_for_exit(timeout)

    def kill(self):
        self.process.kill()
        self.process.wait()
        self.stdout.close()
        self.stderr.close()

    def running(self):
        return self.process is not None and self.process.poll() is None

    def read_log(self):
        try:
            with open(os.path.join(self.netdir, "debug.log"), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def read_stderr(self):
        try:
            with open(self.stderr_path, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""


class TestEnv:
    """The temporary directory of one test and the nodes made in it."""

    def __init__(self, name):
        self.tmpdir = tempfile.mkdtemp(prefix="solvenar-func-%s-" % name)
        self.nodes = []
        # Nothing a node does may reach the real home directory, its data or its settings.
        self.process_env = dict(os.environ)
        for var, sub in (("HOME", ".home"), ("XDG_DATA_HOME", ".home/data"),
                         ("XDG_CONFIG_HOME", ".home/config")):
            self.process_env[var] = os.path.join(self.tmpdir, sub)
            os.makedirs(self.process_env[var], exist_ok=True)

    def add_node(self, name=None):
        node = Node(self, name or "node%d" % len(self.nodes))
        self.nodes.append(node)
        return node

    def cleanup(self, passed):
        for node in self.nodes:
            if node.running():
                node.kill()
        if passed:
            shutil.rmtree(self.tmpdir, ignore_errors=True)
        else:
            print("kept %s for inspection" % self.tmpdir)


def check(condition, message):
    if not condition:
        raise TestFailure(message)

BASE58_ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"


def best_block(node):
    """The node's chain height and the hash of its tip."""
    height = node.rpc("getblockcount")
    return height, node.rpc("getblockhash", height)


def base58check(payload):
    """Base58 text of the payload followed by its 4-byte double SHA-256 checksum."""
    data = payload + hashlib.sha256(hashlib.sha256(payload).digest()).digest()[:4]
    n = int.from_bytes(data, "big")
    text = ""
    while n:
        n, r = divmod(n, 58)
        text = BASE58_ALPHABET[r] + text
    return "1" * (len(data) - len(data.lstrip(b"\0"))) + text


def fixture_secret_texts():
    """The manifest's keys as secret-key texts of the test network (version 241): {name: text}."""
    keys = {}
    with open(os.path.join(CHAIN_DIR, "manifest.txt")) as f:
        for line in f:
            m = re.match(r"key name=(\S+) secret=([0-9a-f]{64}) compressed=([01])", line)
            if m:
                payload = bytes([241]) + bytes.fromhex(m.group(2)) + (b"\x01" if m.group(3) == "1" else b"")
                keys[m.group(1)] = base58check(payload)
    return keys


def secret_text(name):
    """The secret-key text of one manifest key on the test network."""
    return fixture_secret_texts()[name]


def fixture_address(name):
    """The test-network address of one manifest key. The manifest writes the key id as a number,
    most significant byte first; an address holds its bytes in the reverse order."""
    with open(os.path.join(CHAIN_DIR, "manifest.txt")) as f:
        for line in f:
            m = re.match(r"key name=%s .*keyid=([0-9a-f]{40})" % re.escape(name), line)
            if m:
                return base58check(bytes([113]) + bytes.fromhex(m.group(1))[::-1])
    raise KeyError(name)


def expect_error(node, code, message, method, *params):
    """The call fails with exactly this error object."""
    try:
        node.rpc(method, *params)
    except RPCError as e:
        check(e.error == {"code": code, "message": message}, "%s %r: error %r" % (method, params, e.error))
        return
    raise TestFailure("%s %r did not fail" % (method, params))



def check_in_order(text, needles):
    """Each needle occurs in text after the one before it."""
    pos = 0
    for needle in needles:
        found = text.find(needle, pos)
        if found < 0:
            raise TestFailure("%r missing or out of order (searched from offset %d)" % (needle, pos))
        pos = found + len(needle)


def run_tests(namespace):
    """Runs every test_* function of the script, each in a fresh TestEnv; exits 1 on a failure."""
    tests = sorted(name for name, value in namespace.items() if name.startswith("test_") and callable(value))
    only = sys.argv[1:]
    failures = 0
    for name in tests:
        if only and name not in only:
            continue
        env = TestEnv(name)
        start = time.monotonic()
        passed = False
        try:
            namespace[name](env)
            passed = True
            print("PASS %s (%.1f s)" % (name, time.monotonic() - start))
        except Exception:
            failures += 1
            print("FAIL %s" % name)
            traceback.print_exc()
            for node in env.nodes:
                log = node.read_log()
                print("--- tail of %s debug.log ---\n%s" % (node.name, log[-3000:]))
        finally:
            env.cleanup(passed)
    sys.exit(1 if failures else 0)
