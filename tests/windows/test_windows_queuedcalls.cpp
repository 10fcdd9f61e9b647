// Calls handed to a window's thread from the players' threads: they run there, in the order each thread
// gave them, one event at a time, and not at all once the window is gone.
#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "widgets/queuedcalls.h"

namespace {

constexpr int kDeadlineMs = 60000;

} // namespace

TEST(QueuedCalls, RunOnTheOwnersThreadInEachGiversOrder)
{
    QObject cOwner;
    TQueuedCalls cCalls(&cOwner);
    const int kThreads = 4;
    const int kCallsEach = 200;
    std::vector<std::pair<int, int>> yRan; // (giver, its count), touched on this thread only
    bool bElsewhere = false;
    std::vector<std::thread> yGivers;
    for (int nGiver = 0; nGiver < kThreads; ++nGiver)
        yGivers.emplace_back([&, nGiver] {
            for (int n = 0; n < kCallsEach; ++n)
                cCalls.Post([&, nGiver, n] {
                    bElsewhere = bElsewhere || QThread::currentThread() != cOwner.thread();
                    yRan.emplace_back(nGiver, n);
                });
        });
    for (std::thread& cGiver : yGivers)
        cGiver.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return yRan.size() == kThreads * kCallsEach; }, kDeadlineMs));
    EXPECT_FALSE(bElsewhere);
    std::vector<int> yNext(kThreads, 0);
    for (const auto& [nGiver, n] : yRan)
        EXPECT_EQ(n, yNext[nGiver]++) << "giver " << nGiver;
}

TEST(QueuedCalls, ACallThatWaitsInAnEventLoopLetsTheNextOnesRun)
{
    QObject cOwner;
    TQueuedCalls cCalls(&cOwner);
    bool bSecondRan = false;
    bool bSeenFromFirst = false;
    std::thread([&] {
        cCalls.Post([&] {
            // As a dialog's own loop would: the next call runs while this one waits.
            bSeenFromFirst = QTest::qWaitFor([&] { return bSecondRan; }, kDeadlineMs);
        });
        cCalls.Post([&] { bSecondRan = true; });
    }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bSecondRan; }, kDeadlineMs));
    EXPECT_TRUE(bSeenFromFirst);
}

TEST(QueuedCalls, CallsStillWaitingWhenTheOwnerGoesAreDropped)
{
    auto cOwner = std::make_unique<QObject>();
    auto* pCalls = new TQueuedCalls(cOwner.get());
    auto bRan = std::make_shared<bool>(false);
    std::thread([pCalls, bRan] { pCalls->Post([bRan] { *bRan = true; }); }).join();
    cOwner.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(*bRan);
}
