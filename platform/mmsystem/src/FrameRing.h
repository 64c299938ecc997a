// A lock-free ring of audio frames between exactly one writer thread and one reader thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace mmsystem {

class TFrameRing {
public:
    // Room for capacity frames of frameBytes bytes each; the memory is reserved here, never later.
    // It is not cleared: no frame is read before it is written, and the kernel supplies a page
    // only when the writer first reaches it, so a short recording does not pay for a long ring.
    TFrameRing(std::size_t capacity, std::size_t frameBytes)
        : FCapacity(capacity), FFrameBytes(frameBytes), FData(new std::byte[capacity * frameBytes])
    {
    }

    TFrameRing(const TFrameRing&) = delete;
    TFrameRing& operator=(const TFrameRing&) = delete;

    std::size_t Capacity() const { return FCapacity; }

    // Drops every frame written and not read; only while neither side runs.
    void Reset()
    {
        const std::uint64_t written = FWritten.load(std::memory_order_relaxed);
        FRead.store(written, std::memory_order_relaxed);
        FOrigin.store(written, std::memory_order_relaxed);
    }
    std::size_t FrameBytes() const { return FFrameBytes; }

    // Writer side: frames that fit now.
    std::size_t Writable() const
    {
        return FCapacity - static_cast<std::size_t>(FWritten.load(std::memory_order_relaxed) -
                                                    FRead.load(std::memory_order_acquire));
    }

    // Writer side: copies up to count frames in; returns how many fit.
    std::size_t Write(const void* frames, std::size_t count)
    {
        const std::uint64_t written = FWritten.load(std::memory_order_relaxed);
        // Once the reader has taken everything, writing starts at the front again, in memory
        // already touched: a reader that keeps up leaves the rest of the ring untouched.
        if (FRead.load(std::memory_order_acquire) == written)
            FOrigin.store(written, std::memory_order_relaxed);
        count = std::min(count, Writable());
        Copy(written, count, [&](std::size_t ringOffset, std::size_t sourceOffset, std::size_t bytes) {
            std::memcpy(FData.get() + ringOffset, static_cast<const std::byte*>(frames) + sourceOffset, bytes);
        });
        FWritten.store(written + count, std::memory_order_release);
        return count;
    }

    // Reader side: frames that are waiting.
    std::size_t Readable() const
    {
        return static_cast<std::size_t>(FWritten.load(std::memory_order_acquire) -
                                        FRead.load(std::memory_order_relaxed));
    }

    // Reader side: copies up to count frames out; returns how many there were.
    std::size_t Read(void* frames, std::size_t count)
    {
        const std::uint64_t read = FRead.load(std::memory_order_relaxed);
        count = std::min(count, Readable());
        Copy(read, count, [&](std::size_t ringOffset, std::size_t targetOffset, std::size_t bytes) {
            std::memcpy(static_cast<std::byte*>(frames) + targetOffset, FData.get() + ringOffset, bytes);
        });
        FRead.store(read + count, std::memory_order_release);
        return count;
    }

    // Reader side: hands the waiting frames to take(bytes, frames) where they lie, in one piece or
    // two where the ring wraps, and frees each piece that take accepts; false once it refuses one.
    template <typename Taker>
    bool TakeInPlace(Taker take)
    {
        const std::uint64_t read = FRead.load(std::memory_order_relaxed);
        const std::size_t waiting = Readable();
        bool accepted = true;
        std::size_t taken = 0;
        Copy(read, waiting, [&](std::size_t ringOffset, std::size_t, std::size_t bytes) {
            if (!accepted)
                return;
            accepted = take(FData.get() + ringOffset, bytes / FFrameBytes);
            if (accepted)
                taken += bytes / FFrameBytes;
        });
        FRead.store(read + taken, std::memory_order_release);
        return accepted;
    }

private:
    // Calls copy(ring byte offset, buffer byte offset, bytes) for the one or two pieces of the
    // count frames that start at the running frame index 'from'. The reader sees the origin
    // that goes with the frames it found written: the writer moves it only while the ring is
    // empty, before it publishes the frames written from there.
    template <typename Copier>
    void Copy(std::uint64_t from, std::size_t count, Copier copy) const
    {
        const std::size_t start = static_cast<std::size_t>((from - FOrigin.load(std::memory_order_relaxed)) % FCapacity);
        const std::size_t first = std::min(count, FCapacity - start);
        if (first > 0)
            copy(start * FFrameBytes, 0, first * FFrameBytes);
        if (count > first)
            copy(0, first * FFrameBytes, (count - first) * FFrameBytes);
    }

    const std::size_t FCapacity;
    const std::size_t FFrameBytes;
    std::unique_ptr<std::byte[]> FData;
    // Running frame counts; they never wrap in practice (2^64 frames).
    alignas(64) std::atomic<std::uint64_t> FWritten{0};
    // The running frame index that lies at the front of the ring; the writer's, beside its count.
    std::atomic<std::uint64_t> FOrigin{0};
    alignas(64) std::atomic<std::uint64_t> FRead{0};
};

} // namespace mmsystem
