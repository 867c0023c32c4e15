// Peer messages under load: building messages in place in a send buffer (size and checksum patched
// into the header), and framing a receive buffer of many small messages into handled ones.

#include "benchchainstate.h"
#include "benchnetstate.h"

#include "net/messageframing.h"
#include "net/peernode.h"
#include "net/protocol.h"

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

CPeerAddress BenchAddress()
{
    return CPeerAddress(CService(CNetAddr(), 33112), 1);
}

// "inv" messages of 1000 entries, the largest this node builds.
void BM_BuildInvMessage(benchmark::State& state)
{
    CPeerNode node(INVALID_SOCKET, BenchAddress(), "bench", true);
    std::vector<CInv> vInv;
    for (uint64_t i = 0; i < 1000; i++)
        vInv.emplace_back(INV_TYPE_TX, uint256(i * 2654435761u));
    for (auto _ : state) {
        node.SendMessage("inv", vInv);
        LOCK(node.cs_vSend);
        node.vSend.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildInvMessage);

// A receive buffer of 1000 "ping" messages from a peer at version 60001, each answered by "pong".
void BM_FrameAndHandlePings(benchmark::State& state)
{
    CPeerNode from(INVALID_SOCKET, BenchAddress(), "bench", true);
    for (uint64_t i = 0; i < 1000; i++)
        from.SendMessage("ping", i);
    std::vector<char> vch;
    {
        LOCK(from.cs_vSend);
        vch.assign(from.vSend.begin(), from.vSend.end());
    }

    CPeerNode node(INVALID_SOCKET, BenchAddress(), "bench", true);
    node.nVersion = 60001;
    for (auto _ : state) {
        {
            LOCK(node.cs_vRecv);
            node.vRecv.write(vch.data(), static_cast<std::ptrdiff_t>(vch.size()));
            ProcessMessages(&node);
        }
        LOCK(node.cs_vSend);
        node.vSend.clear();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameAndHandlePings);

// Items announced by a flooding peer that this node never heard of, scheduled for a request once
// the table of request times across peers is full (each new item pushes the earliest out).
void BM_ScheduleNewItemsWithAFullAskTable(benchmark::State& state)
{
    bench::StartFreshNetState();
    CPeerNode node(INVALID_SOCKET, BenchAddress(), "bench", true);
    uint64_t n = 1;
    for (; n <= MAX_INV_ASK_TIMES; n++)
        NetState().mapInvAskTime.Set(CInv(INV_TYPE_TX, uint256(n * 2654435761u)), static_cast<int64_t>(n));
    for (auto _ : state) {
        if (node.setInvScheduled.size() >= MAX_SCHEDULED_REQUESTS) {
            state.PauseTiming();
            node.setInvScheduled.clear();
            node.mapInvRequestTimes.clear();
            state.ResumeTiming();
        }
        node.RequestItem(CInv(INV_TYPE_TX, uint256(n++ * 2654435761u)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScheduleNewItemsWithAFullAskTable);

} // namespace
