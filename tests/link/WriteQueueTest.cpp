#include <gtest/gtest.h>

#include <thread>

#include "link/WriteQueue.h"

namespace {

TEST(LinkWriteQueue, SeventeenthWriteIsRefusedAndOrderIsKept) {
    TWriteQueue q;
    for (uint16_t i = 0; i < TWriteQueue::Slots; ++i) ASSERT_TRUE(q.Add(100 + i, i));
    EXPECT_EQ(q.WriteMask(), 0xFFFF);
    EXPECT_FALSE(q.Add(1, 1));
    const auto taken = q.Take();
    ASSERT_EQ(taken.size(), 16u);
    for (uint16_t i = 0; i < 16; ++i) EXPECT_EQ(taken[i], (TPendingWrite{uint16_t(100 + i), i}));
    EXPECT_EQ(q.WriteMask(), 0);
    EXPECT_TRUE(q.Take().empty());
    EXPECT_TRUE(q.Add(16, 5));
}

TEST(LinkWriteQueue, ConcurrentAddsAndDrainsLoseNothing) {
    // The GUI thread adds while the polling thread drains: every accepted write must
    // come out exactly once and in the order it was accepted.
    TWriteQueue q;
    constexpr int Total = 20000;
    std::vector<TPendingWrite> sent;
    std::atomic<bool> done{false};
    std::thread drainer([&] {
        while (!done.load() || q.WriteMask() != 0)
            for (const auto& w : q.Take()) sent.push_back(w);
    });
    int accepted = 0;
    for (int i = 0; i < Total; ++i)
        while (!q.Add(uint16_t(i), uint16_t(i >> 16))) std::this_thread::yield();
    accepted = Total;
    done = true;
    drainer.join();
    ASSERT_EQ(int(sent.size()), accepted);
    for (int i = 0; i < Total; ++i) ASSERT_EQ(sent[i].Reg, uint16_t(i)) << i;
}

}  // namespace
