// A sound file opened for playback: read through libsndfile, ahead of the sound output, by a
// worker thread, as 16-bit stereo frames.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <mmsystem/MMSystem.h>

#include "StereoMix.h"

namespace mmsystem {

class TSoundFile {
public:
    // The rates and channel counts of real sound; a header that declares other values is refused.
    static constexpr int MinimumRate = 1000;
    static constexpr int MaximumRate = 768000;
    static constexpr int MaximumChannels = 24;

    // Opens the file and reads its header, and nothing more of it than a first few frames; checks
    // that it is a complete, readable sound file of a real rate and at most MaximumChannels
    // channels. The error code says what is wrong when it is not.
    static MCIERROR Open(const std::string& path, std::unique_ptr<TSoundFile>& file);

    ~TSoundFile();
    TSoundFile(const TSoundFile&) = delete;
    TSoundFile& operator=(const TSoundFile&) = delete;

    // The file's own channel count, 1 to MaximumChannels.
    int Channels() const { return FChannels; }
    // MinimumRate to MaximumRate.
    int Rate() const { return FRate; }
    std::int64_t Frames() const { return FFrames; }
    // The bytes that one frame takes in the file's sound data: the channels times the stored
    // sample width; for a compressed format the data's average bytes per frame, at least 1.
    int BytesPerFrame() const { return FBytesPerFrame; }

    // Positions the next read at a frame; false when the file cannot seek there.
    bool Seek(std::int64_t frame);
    // Reads up to count frames as interleaved 16-bit stereo (left, right): mono on both sides,
    // more channels mixed down (see TStereoMix), floating-point samples clipped to full scale.
    // Returns the frames read; 0 at the end or on an error.
    std::size_t ReadStereo(std::int16_t* stereo, std::size_t count);
    // True once a read or seek has failed (the file is damaged past its header, or the disk fails).
    bool ReadFailed() const { return sf_error(FHandle) != SF_ERR_NO_ERROR; }

private:
    class TFileView;

    TSoundFile(std::unique_ptr<TFileView> view, SNDFILE* handle, const SF_INFO& info, int bytesPerFrame);

    // Reads up to count frames (at most a scratch buffer's) into FSamples at the 16-bit scale.
    std::size_t ReadPiece(std::size_t count);

    std::unique_ptr<TFileView> FView;
    SNDFILE* FHandle;
    int FChannels;
    int FRate;
    std::int64_t FFrames;
    int FBytesPerFrame;
    bool FFloatingPoint;
    TStereoMix FMix;
    // Sized once at the open: reads go through them in pieces.
    std::vector<std::int16_t> FIntegerSamples; // empty for a floating-point file
    std::vector<float> FSamples;
};

// True when a file name's extension names a sound file format this library plays.
bool IsSoundFileName(const std::string& path);

} // namespace mmsystem
