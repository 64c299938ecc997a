// A sound file opened for playback: read through libsndfile as 16-bit frames, ahead of the
// sound output, by a worker thread.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <mmsystem/MMSystem.h>

namespace mmsystem {

class TSoundFile {
public:
    // Opens the file and reads its header; checks that it is a complete, readable sound file of
    // one or two channels. The error code says what is wrong when it is not.
    static MCIERROR Open(const std::string& path, std::unique_ptr<TSoundFile>& file);

    ~TSoundFile();
    TSoundFile(const TSoundFile&) = delete;
    TSoundFile& operator=(const TSoundFile&) = delete;

    int Channels() const { return FChannels; }
    int Rate() const { return FRate; }
    std::int64_t Frames() const { return FFrames; }

    // Positions the next read at a frame; false when the file cannot seek there.
    bool Seek(std::int64_t frame);
    // Bytes one frame takes in the file's data.
    int BytesPerFrame() const { return FBytesPerFrame; }
    // Reads up to count frames of Channels() interleaved samples; 0 at the end or on an error.
    std::size_t Read(std::int16_t* samples, std::size_t count);
    // Reads up to count frames as interleaved stereo (left, right); 0 at the end or on an error.
    std::size_t ReadStereo(std::int16_t* stereo, std::size_t count);
    // True once a read or seek has failed (the file is damaged past its header, or the disk fails).
    bool ReadFailed() const { return sf_error(FHandle) != SF_ERR_NO_ERROR; }

private:
    TSoundFile(int descriptor, SNDFILE* handle, const SF_INFO& info);

    int FDescriptor;
    SNDFILE* FHandle;
    int FChannels;
    int FRate;
    std::int64_t FFrames;
    int FBytesPerFrame;
};

// True when a file name's extension names a sound file format this library plays.
bool IsSoundFileName(const std::string& path);

} // namespace mmsystem
