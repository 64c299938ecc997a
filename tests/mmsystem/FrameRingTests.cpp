// The ring between a recording's stream and its worker, read in place: the waiting frames come in
// order, in two pieces where the ring wraps, and a piece that is refused stays waiting.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <numeric>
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
    auto pieces = TakeAll(ring, accepted);
    ASSERT_TRUE(accepted);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], first);
    EXPECT_EQ(ring.Readable(), 0u);

    // 7 frames from position 6 of 8: two at the end of the ring, five at its start.
    const auto second = Numbered(7, 7);
    ASSERT_EQ(ring.Write(second.data(), second.size()), second.size());
    pieces = TakeAll(ring, accepted);
    ASSERT_TRUE(accepted);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], Numbered(7, 2));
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
    TakeAll(ring, accepted);
    const auto frames = Numbered(6, 8); // three at the end, five at the start
    ASSERT_EQ(ring.Write(frames.data(), frames.size()), frames.size());

    auto pieces = TakeAll(ring, accepted, 1);
    EXPECT_FALSE(accepted);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], Numbered(6, 3));
    EXPECT_EQ(ring.Readable(), 5u);
    // The refused frames are not overwritten while they wait.
    const auto more = Numbered(100, 8);
    EXPECT_EQ(ring.Write(more.data(), more.size()), 3u);

    pieces = TakeAll(ring, accepted, 0);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(ring.Readable(), 8u);

    pieces = TakeAll(ring, accepted);
    EXPECT_TRUE(accepted);
    ASSERT_EQ(pieces.size(), 1u);
    std::vector<std::uint16_t> expected = Numbered(9, 5);
    const auto written = Numbered(100, 3);
    expected.insert(expected.end(), written.begin(), written.end());
    EXPECT_EQ(pieces[0], expected);
}

} // namespace
} // namespace mmtest
