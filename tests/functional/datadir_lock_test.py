"""The data directory's lock: a second node on the same directory stops at once."""

import os

from framework import Node, check, run_tests, wait_until


def test_second_process_on_the_same_directory_gets_the_lock_message(env):
    first = env.add_node()
    first.start()
    pid_before = open(os.path.join(first.netdir, "solvenard.pid")).read()
    log_before = first.read_log()

    # The same directory, other ports: only the lock stands in the way.
    second = Node.__new__(Node)
    second.__dict__.update(first.__dict__)
    second.name = "second"
    second.p2p_port = first.p2p_port + 1 if first.p2p_port < 65535 else first.p2p_port - 1
    status, err = second.run_to_end()
    check(status == 1, "the second process ended with status %d" % status)
    expected = ("Cannot obtain a lock on data directory %s.  Solvenar is probably already running."
                % first.netdir)
    check(expected in err, "no lock message in: %r" % err)

    # The second process changed nothing of the first's: its pid file and its log stay.
    check(open(os.path.join(first.netdir, "solvenard.pid")).read() == pid_before, "pid file touched")
    check(first.read_log().startswith(log_before) and "Loading block index" not in first.read_log()[len(log_before):],
          "the second process went on past the lock")
    check("Cannot obtain a lock" not in first.read_log(), "the refused process wrote into the running one's log")
    # The running node writes its peers file itself, once at start and then every 100 seconds:
    # the comparison holds only across a try during which the running node wrote none.
    peers = os.path.join(first.netdir, "peers.dat")
    flushed = "addresses to peers.dat"
    wait_until(lambda: flushed in first.read_log(), what="the running node's first peers file")
    for _ in range(3):
        flushes_before = first.read_log().count(flushed)
        peers_before = open(peers, "rb").read()
        status, err = second.run_to_end()
        check(status == 1 and expected in err, "a second try: status %d, %r" % (status, err))
        if first.read_log().count(flushed) == flushes_before:
            break
    check(open(peers, "rb").read() == peers_before, "the refused process wrote the peers file")
    check("Solvenar exited" not in first.read_log(), "the refused process ran a shutdown in the directory")
    first.rpc("getblockcount")
    first.stop()


if __name__ == "__main__":
    run_tests(globals())
