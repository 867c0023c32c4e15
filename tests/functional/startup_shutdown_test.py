"""Start-up order in debug.log, the first run's default key, and the two ways of stopping a node."""

import os
import signal
import socket

import subprocess

from framework import REPO_ROOT, check, check_in_order, run_tests, solvenard_path, wait_until

# Logged by a shutdown that found a thread still running which may read the states it destroys.
STATES_KEPT = "still runs; they are kept\n"


def test_first_run_logs_every_step_in_order_and_stop_ends_with_status_zero(env):
    node = env.add_node()
    node.start()
    info = node.rpc("getinfo")
    check(info["testnet"] is True, "not on the test network: %r" % info)
    check(info["walletversion"] == 60000, "first run does not upgrade the wallet: %r" % info)
    check(info["keypoolsize"] > 0, "no key pool: %r" % info)
    check(os.path.exists(os.path.join(node.netdir, "solvenard.pid")), "no pid file")

    # The client's stop: the node ends by itself, with status 0 (a generous bound: a loaded machine).
    status, out, err = node.cli("stop")
    check(status == 0, "client stop: status %d, %s" % (status, err))
    check(node.wait_for_exit(60) == 0, "the node did not end with status 0")

    log = node.read_log()
    check_in_order(log, [
        "\n" * 20 + "Solvenar version ",
        "Startup time: ",
        "Default data directory ",
        "Used data directory %s\n" % node.netdir,
        "Loading block index...\n",
        " block index ",
        "Loading wallet...\n",
        "Performing wallet upgrade to 60000\n",
        " wallet      ",
        "Loading addresses...\n",
        "Invalid or missing peers.dat; recreating\n",
        "Loaded 0 addresses from peers.dat  ",
        "mapBlockIndex.size() = 1\n",
        "nBestHeight = 0\n",
        "setKeyPool.size() = ",
        "mapWallet.size() = 0\n",
        "mapAddressBook.size() = 1\n",
        "Done loading\n",
        "StopNode()\n",
        "Solvenar exited\n\n",
    ])
    check("Rescanning" not in log, "a new wallet was rescanned")
    check(STATES_KEPT not in log, "a thread outlived the stop: the wallet and the states were kept")
    check(not os.path.exists(os.path.join(node.netdir, "solvenard.pid")), "the pid file is left behind")
    check(os.path.exists(os.path.join(node.netdir, "peers.dat")), "no peers file written at the stop")


def test_sigterm_and_a_restart_keep_the_wallet(env):
    node = env.add_node()
    node.start()
    oldest = node.rpc("getinfo")["keypoololdest"]
    check(node.terminate() == 0, "SIGTERM did not end the node with status 0")
    log = node.read_log()
    check(log.endswith("Solvenar exited\n\n"), "no clean end after SIGTERM")
    check(STATES_KEPT not in log, "a thread outlived the shutdown: the wallet and the states were kept")

    # The second start finds its wallet: no first run, no upgrade line.
    node.start()
    info = node.rpc("getinfo")
    check(info["keypoololdest"] == oldest, "the key pool was made again: %r" % info)
    log = node.read_log()
    second = log[log.rfind("Solvenar version "):]
    check("Performing wallet upgrade" not in second, "a second start upgraded the wallet again")
    check("mapAddressBook.size() = 1\n" in second, "the default address was not kept")
    check("Loaded 0 addresses from peers.dat" in second and "Invalid or missing peers.dat" not in second,
          "the peers file written at the stop was not read")
    node.process.send_signal(signal.SIGINT)
    check(node.wait_for_exit() == 0, "SIGINT did not end the node with status 0")


def test_sighup_reopens_the_log_after_rotation(env):
    node = env.add_node()
    node.start()
    log_path = os.path.join(node.netdir, "debug.log")
    os.rename(log_path, log_path + ".1")
    node.process.send_signal(signal.SIGHUP)
    # Each command writes a line: once the signal is handled, the next one opens the log anew.
    wait_until(lambda: node.rpc("getblockcount") >= 0 and os.path.exists(log_path), 30,
               what="the log reopened under its name")
    node.stop()
    with open(log_path) as f:
        check("Solvenar exited" in f.read(), "the log was not reopened under its name")


def test_help_prints_the_option_text_and_starts_nothing(env):
    node = env.add_node()
    golden = open(os.path.join(REPO_ROOT, "tests", "data", "init", "helpmessage.txt")).read()
    for flag in ("-?", "--help"):
        result = subprocess.run([solvenard_path(), "-datadir=" + node.datadir, flag], capture_output=True, timeout=30)
        check(result.returncode == 0, "%s: status %d" % (flag, result.returncode))
        out = result.stdout.decode()
        check(out.startswith("Solvenar version ") and out.endswith("\n\n" + golden), "%s: not the help text" % flag)
    check(not os.path.exists(os.path.join(node.datadir, "debug.log")), "the help started the node")

    result = subprocess.run([solvenard_path(), "-datadir=" + os.path.join(env.tmpdir, "missing")], capture_output=True,
                            timeout=30)
    check(result.returncode == 1 and b"Error: Specified directory does not exist" in result.stderr,
          "a missing data directory: status %d" % result.returncode)

    # Without -datadir the help makes no default data directory either.
    data_home = env.process_env["XDG_DATA_HOME"]
    for words in (["-?"], ["-testnet", "--help"]):
        result = subprocess.run([solvenard_path()] + words, capture_output=True, timeout=30, env=env.process_env)
        check(result.returncode == 0, "%s: status %d" % (words, result.returncode))
        check(os.listdir(data_home) == [], "%s made %r" % (words, os.listdir(data_home)))


def test_start_up_failures_end_with_their_message_and_status_one(env):
    # The JSON-RPC server cannot start: its port is taken, the port is out of range, or there is no
    # password. Each ends the node with its message, status 1 and no exception report.
    node = env.add_node()
    holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    holder.bind(("127.0.0.1", node.rpc_port))
    holder.listen(1)
    try:
        status, err = node.run_to_end(timeout=120)
    finally:
        holder.close()
    check(status == 1, "port in use: status %d, %r" % (status, err))
    check("An error occured while setting up the RPC port %d for listening: " % node.rpc_port in err,
          "port in use: %r" % err)

    status, err = node.run_to_end(["-rpcport=0"], timeout=120)
    check(status == 1 and "Invalid -rpcport: 0" in err, "-rpcport=0: status %d, %r" % (status, err))

    conf = os.path.join(node.datadir, "solvenar.conf")
    kept = open(conf).read()
    with open(conf, "w") as f:
        f.write("rpcuser=%s\nrpcport=%d\n" % (node.rpc_user, node.rpc_port))
    status, err = node.run_to_end(timeout=120)
    check(status == 1 and "you must set a rpcpassword in the configuration file" in err,
          "no password: status %d, %r" % (status, err))

    # A damaged configuration file: a clear line, status 1, nothing else done.
    with open(conf, "w") as f:
        f.write(kept + "this line has no equals sign\n")
    status, err = node.run_to_end(timeout=120)
    check(status == 1, "damaged configuration: status %d" % status)
    check(err.startswith("Error reading configuration file: ") and "EXCEPTION" not in err,
          "damaged configuration: %r" % err)
    check(err.count("\n") == 1, "more than the one line: %r" % err)


if __name__ == "__main__":
    run_tests(globals())
