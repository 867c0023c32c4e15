"""solvenar-qt as a process: start-up and stop, the payment-URI hand-off between two copies, the
help box, and the shutdown after a start-up that failed late.

The window runs on the offscreen platform; the tests that must answer a message box run it on a
virtual X display of their own (Xvfb, local socket only) and close the box through the display
as a window manager would (xclosewindow). SOLVENAR_QT and XCLOSEWINDOW come from CTest.
"""

import hashlib
import os
import signal
import subprocess
import time

from framework import (CHAIN_DIR, TestFailure, Node, chain_manifest, check, run_tests, wait_until)
from rawpeer import RawPeer, fixture_blocks

CHAIN_FILE = os.path.join(CHAIN_DIR, "testnet-chain.dat")


def qt_path():
    path = os.environ.get("SOLVENAR_QT")
    if not path or not os.access(path, os.X_OK):
        raise TestFailure("solvenar-qt not found (set SOLVENAR_QT)")
    return path


class QtNode(Node):
    """A solvenar-qt process on a data directory of its own, with its own home and settings."""

    def __init__(self, env, name, display=None):
        super().__init__(env, name)
        self.home = os.path.join(env.tmpdir, name + "-home")
        for sub in ("config", "share", "runtime"):
            os.makedirs(os.path.join(self.home, sub))
        os.chmod(os.path.join(self.home, "runtime"), 0o700)
        self.report_path = os.path.join(env.tmpdir, name + "-sendpage.txt")
        self.display = display
        self.extra_env = {}

    def environment(self):
        e = dict(os.environ)
        e.update({"HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                  "XDG_DATA_HOME": os.path.join(self.home, "share"),
                  "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
                  "SOLVENAR_QT_TEST_SENDPAGE_REPORT": self.report_path})
        e.update(self.extra_env)
        if self.display:
            e["QT_QPA_PLATFORM"] = "xcb"
            e["DISPLAY"] = self.display
        else:
            e["QT_QPA_PLATFORM"] = "offscreen"
            e.pop("DISPLAY", None)
        return e

    def args(self, extra):
        return super().args(["-min", "-splash=0"] + list(extra))

    def start(self, extra=(), wait=True):
        self.stdout = open(self.stdout_path, "ab")
        self.stderr = open(self.stderr_path, "ab")
        self.process = subprocess.Popen([qt_path()] + self.args(extra), stdout=self.stdout, stderr=self.stderr,
                                        stdin=subprocess.DEVNULL, env=self.environment())
        if wait:
            self.wait_for_rpc(timeout=60)

    def run_to_end(self, extra=(), timeout=60, args=None):
        argv = [qt_path()] + (self.args(extra) if args is None else list(args))
        result = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout,
                                env=self.environment())
        return result.returncode, result.stderr.decode(errors="replace")

    def queue_path(self):
        """Where the copy's payment-URI queue lives while it runs."""
        path = os.path.realpath(self.netdir).encode()
        return "/dev/shm/TalvernURI-%d-%s" % (os.getuid(), hashlib.sha256(path).hexdigest()[:16])

    def send_page(self):
        """What the window's send page shows: (shown, [(address, label, amount)])."""
        try:
            with open(self.report_path) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return None
        values = dict(line.split("=", 1) for line in lines if line.startswith("shown="))
        rows = []
        fields = [line.split("=", 1)[1] for line in lines if not line.startswith("shown=")]
        for i in range(0, len(fields) - 2, 3):
            rows.append((fields[i], fields[i + 1], int(fields[i + 2])))
        return values.get("shown") == "1", rows


class VirtualDisplay:
    """An Xvfb server on a free display number, reachable through its local socket only."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                                         "-screen", "0", "1280x1024x24"], pass_fds=(write_end,),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise TestFailure("Xvfb did not start")
        self.name = ":" + number

    def close_window(self, title, seconds=30):
        result = subprocess.run([os.environ["XCLOSEWINDOW"], title, str(seconds)], capture_output=True,
                                env=dict(os.environ, DISPLAY=self.name), timeout=seconds + 10)
        check(result.returncode == 0, "no window %r to close: %s" % (title, result.stderr.decode()))

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=10)


def add_qt_node(env, name, display=None):
    node = QtNode(env, name, display)
    env.nodes.append(node)
    return node


def last_run(log):
    return log[log.rfind("Solvenar version "):]


def test_offscreen_window_imports_the_fixture_chain_and_stops_on_rpc_stop(env):
    blocks = chain_manifest()["testnet-chain.dat"]
    tip = max(blocks)
    node = add_qt_node(env, "qt")
    node.start(["-loadblock=" + CHAIN_FILE])
    check(node.rpc("getblockcount") == tip, "tip %r after the import" % node.rpc("getblockcount"))
    check(node.rpc("getblockhash", tip) == blocks[tip], "another tip block")
    wait_until(lambda: os.path.exists(node.queue_path()), what="the payment-URI queue")
    check(os.stat(node.queue_path()).st_mode & 0o777 == 0o600, "the queue is open to others")
    node.stop(timeout=20)
    log = last_run(node.read_log())
    check("ipcThread started\n" in log, "no listener")
    check(log.endswith("Solvenar exited\n\n"), "no orderly end")
    check(not os.path.exists(node.queue_path()), "the queue outlived the copy")


def test_sigterm_ends_the_window_and_node_in_order(env):
    node = add_qt_node(env, "term")
    node.start(["-loadblock=" + CHAIN_FILE])
    address = node.rpc("getnewaddress", "kept")
    status = node.terminate(timeout=20)
    check(status == 0, "ended with status %d after SIGTERM" % status)
    check(last_run(node.read_log()).endswith("Solvenar exited\n\n"), "no orderly end")
    check(not os.path.exists(node.queue_path()), "the queue outlived the copy")
    node.start()
    check(node.rpc("getaccount", address) == "kept", "the wallet lost its new key")
    node.stop(timeout=20)


def start_low_on_disk_space(env, name, display=None):
    """A window node whose free-space check reads a file: plenty at start-up, none once a raw
    peer's block is to be written. Returns the node once the warning is logged."""
    space_file = os.path.join(env.tmpdir, name + "-free-bytes")
    node = add_qt_node(env, name, display)
    node.extra_env["SOLVENAR_QT_TEST_FREE_SPACE_FILE"] = space_file
    # The warning is looked for in the log by its English text, which a translated window logs in
    # its own language.
    node.extra_env["LC_ALL"] = "C"
    node.extra_env["LANG"] = "C"
    node.start()
    with open(space_file, "w") as f:
        f.write("0\n")
    peer = RawPeer(node)
    peer.handshake()
    peer.send("block", fixture_blocks()[1][1])
    warning = "*** Warning: Disk space is low\n"
    wait_until(lambda: warning in last_run(node.read_log()), timeout=30, what="the low-disk warning")
    # The block handler goes on while the box is up (it held the chain's lock when it found the
    # disk full, and a window waiting for that lock could never close the box).
    wait_until(lambda: "ThreadMessageHandler exited\n" in last_run(node.read_log()).split(warning, 1)[1],
               timeout=30, what="the message handler to go on past the warning")
    peer.close()
    return node


def check_orderly_end(node, status):
    check(status == 0, "ended with status %d" % status)
    log = last_run(node.read_log())
    check(log.endswith("Solvenar exited\n\n"), "no orderly end")
    check(not os.path.exists(node.queue_path()), "the queue outlived the copy")


def test_low_disk_space_as_a_block_arrives_sigterm_still_ends_the_window_in_order(env):
    # The modal box stays up (nobody closes it offscreen); the window must still take the quit.
    node = start_low_on_disk_space(env, "lowdisk")
    check_orderly_end(node, node.terminate(timeout=30))


def test_low_disk_space_as_a_block_arrives_the_box_closes_and_the_window_ends_in_order(env):
    # On a display: the window answers the close of its box, and the shutdown follows.
    display = VirtualDisplay()
    try:
        node = start_low_on_disk_space(env, "lowdiskbox", display.name)
        display.close_window("Solvenar", seconds=30)
        check_orderly_end(node, node.wait_for_exit(timeout=30))
    finally:
        display.stop()


def test_sigterm_while_a_start_up_box_is_up_ends_the_process_in_order(env):
    # The boxes of start-up are up before the window's event loop runs (nobody closes them
    # offscreen): SIGTERM must end the start-up, and the node that it began, all the same.
    cases = [
        # The disk is full from the start: the check before the threads start shows its box.
        ("startfull", [], "0\n", "*** Warning: Disk space is low\n"),
        # The collected start-up errors, shown in one box after "Done loading".
        ("startlate", ["-upgradewallet=50000"], None, "Done loading"),
    ]
    for name, extra, free_bytes, shown in cases:
        node = add_qt_node(env, name)
        node.extra_env["LC_ALL"] = "C"
        node.extra_env["LANG"] = "C"
        if free_bytes is not None:
            space_file = os.path.join(env.tmpdir, name + "-free-bytes")
            with open(space_file, "w") as f:
                f.write(free_bytes)
            node.extra_env["SOLVENAR_QT_TEST_FREE_SPACE_FILE"] = space_file
        else:
            node.start()
            node.stop(timeout=20)
        # Only what this start writes counts (the log may hold an earlier run's lines).
        before = len(node.read_log())
        node.start(extra, wait=False)
        wait_until(lambda: shown in node.read_log()[before:], timeout=60, what="%s: %r in the log" % (name, shown))
        status = node.terminate(timeout=30)
        check(status == 1, "%s: status %d after SIGTERM (a start-up that did not finish)" % (name, status))
        log = node.read_log()[before:]
        check(log.endswith("Solvenar exited\n\n"), "%s: no orderly end after SIGTERM" % name)


def test_second_copy_hands_its_uri_to_the_first_and_ends(env):
    first = add_qt_node(env, "first")
    first.start(["-loadblock=" + CHAIN_FILE])
    address = first.rpc("getnewaddress", "")
    wait_until(lambda: os.path.exists(first.queue_path()), what="the payment-URI queue")
    uri = "solvenar:%s?amount=1.5&label=Corner%%20shop" % address

    # The second copy needs nothing but the data directory and network to find the first.
    status, err = first.run_to_end(args=["-datadir=" + first.datadir, "-testnet", uri], timeout=30)
    check(status == 0, "the second copy ended with status %d: %s" % (status, err))

    def filled():
        page = first.send_page()
        return page is not None and page[0] and (address, "Corner shop", 150000000) in page[1]
    wait_until(filled, timeout=15, what="the send page to show the URI (%r)" % (first.send_page(),))
    first.stop(timeout=20)


def test_without_a_running_copy_the_uri_copy_runs_itself_and_opens_its_own_uri(env):
    node = add_qt_node(env, "alone")
    # A copy killed outright leaves its queue behind with no owner.
    node.start(["-loadblock=" + CHAIN_FILE])
    address = node.rpc("getnewaddress", "")
    wait_until(lambda: os.path.exists(node.queue_path()), what="the payment-URI queue")
    node.kill()
    check(os.path.exists(node.queue_path()), "the killed copy removed its queue")

    uri = "solvenar:%s?amount=0.25" % address
    node.start([uri])
    def filled():
        page = node.send_page()
        return page is not None and page[0] and (address, "", 25000000) in page[1]
    wait_until(filled, timeout=15, what="the send page to show the URI (%r)" % (node.send_page(),))
    check("Removed the payment-URI queue" in node.read_log(), "the stale queue was not removed")
    node.stop(timeout=20)


def test_missing_data_directory_ends_with_status_one(env):
    node = add_qt_node(env, "nodir")
    missing = os.path.join(env.tmpdir, "no-such-directory")
    status, err = node.run_to_end(args=["-datadir=" + missing, "-testnet"], timeout=30)
    check(status == 1, "status %d" % status)
    check(err.endswith("Error: Specified directory does not exist\n"), "stderr %r" % err)


def test_help_box_shows_and_ends_with_status_one(env):
    display = VirtualDisplay()
    try:
        for option in ("-?", "--help"):
            node = add_qt_node(env, "help%d" % len(env.nodes), display.name)
            node.start([option], wait=False)
            display.close_window("Solvenar-Qt")
            status = node.wait_for_exit(timeout=20)
            check(status == 1, "%s: status %d" % (option, status))
            check(not os.path.exists(os.path.join(node.netdir, "wallet.dat")), "%s started the node" % option)
    finally:
        display.stop()


def test_a_start_up_that_fails_after_the_threads_started_shuts_down_before_ending(env):
    display = VirtualDisplay()
    try:
        node = add_qt_node(env, "late", display.name)
        node.start()
        node.stop(timeout=20)
        node.start(["-upgradewallet=50000"], wait=False)
        # The collected errors are shown in one box after "Done loading"; closing it ends start-up.
        display.close_window("Solvenar", seconds=60)
        status = node.wait_for_exit(timeout=20)
        check(status == 1, "status %d" % status)
        log = last_run(node.read_log())
        check(log.find("Done loading") >= 0, "start-up did not get to the end")
        check(log.endswith("Solvenar exited\n\n"), "no orderly shutdown after the failed start-up")
    finally:
        display.stop()


if __name__ == "__main__":
    run_tests(globals())
