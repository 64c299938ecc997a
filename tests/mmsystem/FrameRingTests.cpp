// The ring between a stream and its worker: the waiting frames come in order, read in place in
// two pieces where the ring wraps, a piece that is refused stays waiting, and once the reader has
// taken everything the writer starts again at the front.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include "FrameRing.h"

namespace mmtest {
namespace {

using mmsystem::TFrameRing;

constexpr std::size_t Capacity = 8;

// Frames of one 16-bit sample each, numbered from first.
std::vector<std::uint16_t> Numbered(std::uint16_t first, std::size_t count)
{
    std::vector<std::uint16_t> frames(count);
    std::iota(frames.begin(), frames.end(), first);
    return frames;
}

// Takes what the ring hands over; refuses the pieces from refuseFrom on.
std::vector<std::vector<std::uint16_t>> TakeAll(TFrameRing& ring, bool& accepted, std::size_t refuseFrom = ~std::size_t{0})
{
    std::vector<std::vector<std::uint16_t>> pieces;
    accepted = ring.TakeInPlace([&](const std::byte* bytes, std::size_t frames) {
        if (pieces.size() >= refuseFrom)
            return false;
        const auto* samples = reinterpret_cast<const std::uint16_t*>(bytes);
        pieces.emplace_back(samples, samples + frames);
        return true;
    });
    return pieces;
}

TEST(FrameRingInPlace, HandsOverTheWaitingFramesInOrderInTwoPiecesWhereTheRingWraps)
{
    TFrameRing ring(Capacity, sizeof(std::uint16_t));
    bool accepted = false;
    const auto first = Numbered(1, 6);
    ASSERT_EQ(ring.Write(first.data(), first.size()), first.size());
    std::vector<std::uint16_t> copied(5);
    ASSERT_EQ(ring.Read(copied.data(), copied.size()), copied.size());
    EXPECT_EQ(copied, Numbered(1, 5));

    // 7 frames from position 6 of 8 behind the one still waiting: the frames at positions 5 to 7
    // of the ring, then five at its start.
    const auto second = Numbered(7, 7);
    ASSERT_EQ(ring.Write(second.data(), second.size()), second.size());
    auto pieces = TakeAll(ring, accepted);
    ASSERT_TRUE(accepted);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], Numbered(6, 3));
    EXPECT_EQ(pieces[1], Numbered(9, 5));
    EXPECT_EQ(ring.Readable(), 0u);
    EXPECT_EQ(ring.Writable(), Capacity);

    pieces = TakeAll(ring, accepted);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(pieces.empty());
}

TEST(FrameRingInPlace, ARefusedPieceStaysWaitingAndKeepsItsRoom)
{
    TFrameRing ring(Capacity, sizeof(std::uint16_t));
    bool accepted = true;
    const auto lead = Numbered(1, 5);
    ring.Write(lead.data(), lead.size());
    std::vector<std::uint16_t> copied(4);
    ring.Read(copied.data(), copied.size());
    const auto frames = Numbered(6, 7); // with frame 5: four at the end, four at the start
    ASSERT_EQ(ring.Write(frames.data(), frames.size()), frames.size());

    auto pieces = TakeAll(ring, accepted, 1);
    EXPECT_FALSE(accepted);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], Numbered(5, 4));
    EXPECT_EQ(ring.Readable(), 4u);
    // The refused frames are not overwritten while they wait.
    const auto more = Numbered(100, 8);
    EXPECT_EQ(ring.Write(more.data(), more.size()), 4u);

    pieces = TakeAll(ring, accepted, 0);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(ring.Readable(), 8u);

    pieces = TakeAll(ring, accepted);
    EXPECT_TRUE(accepted);
    ASSERT_EQ(pieces.size(), 1u);
    std::vector<std::uint16_t> expected = Numbered(9, 4);
    const auto written = Numbered(100, 4);
    expected.insert(expected.end(), written.begin(), written.end());
    EXPECT_EQ(pieces[0], expected);
}

TEST(FrameRing, AReaderThatKeepsUpGetsEveryWriteAtTheFront)
{
    TFrameRing ring(Capacity, sizeof(std::uint16_t));
    const std::byte* front = nullptr;
    for (std::uint16_t first = 1; first < 40; first += 5) {
        const auto frames = Numbered(first, 5);
        ASSERT_EQ(ring.Write(frames.data(), frames.size()), frames.size());
        std::vector<const std::byte*> places;
        std::vector<std::uint16_t> taken;
        ASSERT_TRUE(ring.TakeInPlace([&](const std::byte* bytes, std::size_t count) {
            places.push_back(bytes);
            const auto* samples = reinterpret_cast<const std::uint16_t*>(bytes);
            taken.insert(taken.end(), samples, samples + count);
            return true;
        }));
        ASSERT_EQ(places.size(), 1u) << "from frame " << first;
        if (front == nullptr)
            front = places[0];
        EXPECT_EQ(places[0], front) << "from frame " << first;
        EXPECT_EQ(taken, frames);
    }
}

// A writer and a reader on their own threads, with a small ring that now runs full, now empty:
// every frame arrives once, in order.
TEST(FrameRing, FramesCrossBetweenThreadsInOrderWhetherTheRingRunsFullOrEmpty)
{
    constexpr std::size_t FrameCount = 300000;
    TFrameRing ring(61, sizeof(std::uint32_t));
    std::atomic<bool> written{false};
    std::thread writer([&] {
        std::vector<std::uint32_t> chunk;
        std::uint32_t next = 0;
        for (std::size_t round = 0; next < FrameCount; ++round) {
            chunk.resize(std::min<std::size_t>(1 + round * 7 % 45, FrameCount - next));
            std::iota(chunk.begin(), chunk.end(), next);
            for (std::size_t done = 0; done < chunk.size();) {
                done += ring.Write(chunk.data() + done, chunk.size() - done);
                if (done < chunk.size())
                    std::this_thread::yield();
            }
            next += static_cast<std::uint32_t>(chunk.size());
        }
        written = true;
    });
    std::uint32_t expected = 0;
    std::size_t mismatches = 0;
    // Until every frame is in, or the writer is done and nothing more comes.
    for (std::size_t round = 0; expected < FrameCount && !(written && ring.Readable() == 0); ++round) {
        const auto check = [&](const std::uint32_t* frames, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i)
                mismatches += frames[i] != expected++;
        };
        if (round % 3 == 0) {
            std::uint32_t copied[17];
            check(copied, ring.Read(copied, 1 + round % 17));
        } else {
            ring.TakeInPlace([&](const std::byte* bytes, std::size_t count) {
                check(reinterpret_cast<const std::uint32_t*>(bytes), count);
                return true;
            });
        }
        if (ring.Readable() == 0)
            std::this_thread::yield();
    }
    writer.join();
    EXPECT_EQ(expected, FrameCount);
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(ring.Readable(), 0u);
}

} // namespace
} // namespace mmtest
