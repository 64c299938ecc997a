// The texts of the MCI error codes, as the user reads them in a message box.
#include <cstdio>
#include <cstring>

#include <mmsystem/MMSystem.h>

namespace {

struct TErrorText {
    MCIERROR Code;
    const char* Text;
};

constexpr TErrorText ErrorTexts[] = {
    {0, "The command was carried out."},
    {MCIERR_INVALID_DEVICE_ID, "The device identifier does not name an open device."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The device does not know this command."},
    {MCIERR_UNSUPPORTED_FLAG, "The command was given an option that it does not support."},
    {MCIERR_NULL_PARAMETER_BLOCK, "The command needs a parameter record, but none was given."},
    {MCIERR_MISSING_ELEMENT, "No file name or device type was given to open."},
    {MCIERR_UNKNOWN_DEVICE_TYPE, "The device type is unknown; the only device type is \"waveaudio\"."},
    {MCIERR_UNKNOWN_EXTENSION,
     "The file name's extension does not tell which device plays it; wave files end in \".wav\"."},
    {MCIERR_BAD_ALIAS, "The alias is empty or already names another open device."},
    {MCIERR_FILE_NOT_FOUND, "The file could not be opened: it does not exist."},
    {MCIERR_FILE_IS_FOLDER, "The file could not be opened: the name belongs to a folder."},
    {MCIERR_FILE_NOT_REGULAR, "The file could not be opened: the name does not belong to an ordinary file."},
    {MCIERR_FILE_ACCESS_DENIED, "The file could not be opened: reading it is not permitted."},
    {MCIERR_FILE_READ, "The file could not be read."},
    {MCIERR_FILE_EMPTY, "The file could not be opened: it is empty."},
    {MCIERR_FILE_TRUNCATED, "The file is incomplete: it ends before the end of its sound data."},
    {MCIERR_FILE_MALFORMED, "The file is damaged or is not a sound file that can be played."},
    {MCIERR_FILE_CHANNELS, "The file has more channels than any speaker layout; at most 24 channels can be played."},
    {MCIERR_NO_OUTPUT_DEVICE,
     "No sound output is available: no sound server or sound device could be opened for playback."},
    {MCIERR_NO_INPUT_DEVICE,
     "No sound input is available: no sound server or sound device could be opened for recording."},
    {MCIERR_BAD_WAVE_FORMAT,
     "The wave format is not supported: use PCM with 1 or 2 channels, 8000, 11025, 22050 or 44100 samples "
     "per second and 8 or 16 bits, with a block alignment and byte rate that match."},
    {MCIERR_FORMAT_LOCKED,
     "The wave format can only be set on a new recording that is not running and holds no sound yet."},
    {MCIERR_CANNOT_RECORD, "This device plays a file and cannot record; open a new recording to record."},
    {MCIERR_CANNOT_PLAY_RECORDING,
     "A new recording cannot be played; save it and open the saved file to play it."},
    {MCIERR_DEVICE_RECORDING, "The device is recording; stop or pause the recording first."},
    {MCIERR_CANNOT_SAVE, "Only a new recording can be saved; this device plays a file."},
    {MCIERR_MISSING_FILE_NAME, "No file name was given to save the recording under."},
    {MCIERR_SAVE_FOLDER_MISSING, "The recording could not be saved: the folder does not exist."},
    {MCIERR_SAVE_DENIED, "The recording could not be saved: writing to the folder is not permitted."},
    {MCIERR_SAVE_TARGET_IS_FOLDER, "The recording could not be saved: the name belongs to a folder."},
    {MCIERR_SAVE_WRITE, "The recording could not be saved: writing the file failed, perhaps because the disk is full."},
    {MCIERR_TEMP_FILE, "No temporary file could be made for the recording."},
    {MCIERR_OUT_OF_RANGE, "The start or end position lies outside the sound."},
    {MCIERR_OUT_OF_RESOURCES, "There is not enough memory or there are too many threads to carry out the command."},
    {MCIERR_PROGRAM_ENDING, "No device can be opened while the program is ending."},
    {MCIERR_RECORDING_TOO_LONG, "The recording is too long to be saved as a wave file, which holds at most 4 GiB of sound."},
    {MCIERR_MISSING_STATUS_ITEM, "The status command was given no item to report."},
    {MCIERR_UNKNOWN_STATUS_ITEM, "The device does not know the status item that was asked for."},
    {MCIERR_BAD_TIME_FORMAT, "The time format is unknown; use milliseconds, samples or bytes."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "The command was given options that exclude each other."},
    {MCIERR_CANNOT_SEEK_RECORDING, "A recording cannot be moved to another position; it always records at its end."},
    {MCIERR_SERVER_NOT_ANSWERING, "The sound server does not answer; try again once it runs again."},
    {MCIERR_SAVE_READ_ONLY, "The recording could not be saved: the file exists and is read-only."},
    {MCIERR_SAVE_LINK_LOOP,
     "The recording could not be saved: the name is a symbolic link that leads to itself in a loop."},
    {MCIERR_MISSING_PARAMETER, "The command needs an option that says what to do, but none was given."},
};

const char* FindText(MCIERROR code)
{
    for (const TErrorText& entry : ErrorTexts) {
        if (entry.Code == code)
            return entry.Text;
    }
    return nullptr;
}

} // namespace

bool mciGetErrorStringA(MCIERROR code, char* buffer, UINT length)
{
    if (buffer == nullptr || length == 0)
        return false;
    char unknown[64];
    const char* text = FindText(code);
    if (text == nullptr)
        std::snprintf(unknown, sizeof unknown, "The error code %lu is unknown.", static_cast<unsigned long>(code));
    const char* shown = text != nullptr ? text : unknown;
    const std::size_t size = std::strlen(shown);
    const std::size_t copied = size < length ? size : length - 1;
    std::memcpy(buffer, shown, copied);
    buffer[copied] = '\0';
    return text != nullptr && copied == size;
}
