// Writing and copying the bytes of files, whole or not at all.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace mmsystem {

// Writes all of the bytes at the offset; 0, or the error number of the write that failed, with
// 'written' the bytes written before it.
int WriteAll(int descriptor, const void* bytes, std::size_t size, off_t offset, std::size_t& written);
bool WriteAll(int descriptor, const void* bytes, std::size_t size, off_t offset);

// Copies size bytes from the offset 'from' of source to the offset 'to' of target, in the kernel
// where it can (no trip through this process, and as fast as cp where both offsets lie at the
// same place within a page); false on an error, or when the source ends early.
bool CopyBytes(int source, off_t from, int target, off_t to, std::uint64_t size);

} // namespace mmsystem
