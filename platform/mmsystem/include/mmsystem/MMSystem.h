// The multimedia library: MCI commands to wave-audio devices and the volume of wave output.
//
// A wave-audio device is either a sound file opened for playback or a new recording. Commands
// go through mciSendCommandA with a command code, flags and the address of a parameter record.
// A command sent with MCI_NOTIFY posts MM_MCINOTIFY to the window in the record's dwCallback
// (wParam: an MCI_NOTIFY_* code, lParam: the device identifier) when it completes, is superseded
// by another notify command, is aborted by stop or close, or fails because the device was lost.
//
// Playback and recording run on their own threads. The command functions may be called from any
// thread; notices arrive through the class library's posted-message queue.
#pragma once

#include <cstdint>

#include <vcl/System.h>

using MCIDEVICEID = std::uint32_t; // 0 names no device
using MCIERROR = DWORD;            // 0 = success, else a code for mciGetErrorStringA
using MMRESULT = UINT;

// A wave-output device handle. Device 0 (a null handle, which a literal 0 converts to) is the
// only wave output: the process-wide output that every playback goes through.
struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;

// Results of the wave-output functions.
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1; // the sound server refused the change or did not answer
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

// Commands.
constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_STOP = 0x0808;
constexpr UINT MCI_PAUSE = 0x0809;
constexpr UINT MCI_SEEK = 0x0807;
constexpr UINT MCI_SET = 0x080D;
constexpr UINT MCI_RECORD = 0x080F;
constexpr UINT MCI_SAVE = 0x0813;
constexpr UINT MCI_STATUS = 0x0814;
constexpr UINT MCI_RESUME = 0x0855;

// Flags common to all commands.
constexpr DWORD MCI_NOTIFY = 0x00000001;
constexpr DWORD MCI_WAIT = 0x00000002;
// MCI_PLAY: start and end positions (dwFrom, dwTo); MCI_SEEK: the position to go to (dwTo).
// Positions are in the device's time format (milliseconds unless MCI_SET chose another).
constexpr DWORD MCI_FROM = 0x00000004;
constexpr DWORD MCI_TO = 0x00000008;
// MCI_OPEN.
constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
constexpr DWORD MCI_OPEN_ALIAS = 0x00000400;
constexpr DWORD MCI_OPEN_TYPE = 0x00002000;
// MCI_SAVE.
constexpr DWORD MCI_SAVE_FILE = 0x00000100;
// MCI_SEEK: to the start or the end of the sound instead of dwTo.
constexpr DWORD MCI_SEEK_TO_START = 0x00000100;
constexpr DWORD MCI_SEEK_TO_END = 0x00000200;
// MCI_STATUS: dwItem names what to return in dwReturn.
constexpr DWORD MCI_STATUS_ITEM = 0x00000100;
// MCI_SET: dwTimeFormat is the time format of positions from now on.
constexpr DWORD MCI_SET_TIME_FORMAT = 0x00000400;
// MCI_SET of a wave-audio device: which fields of MCI_WAVE_SET_PARMS to take.
constexpr DWORD MCI_WAVE_SET_FORMATTAG = 0x00010000;
constexpr DWORD MCI_WAVE_SET_CHANNELS = 0x00020000;
constexpr DWORD MCI_WAVE_SET_SAMPLESPERSEC = 0x00040000;
constexpr DWORD MCI_WAVE_SET_AVGBYTESPERSEC = 0x00080000;
constexpr DWORD MCI_WAVE_SET_BLOCKALIGN = 0x00100000;
constexpr DWORD MCI_WAVE_SET_BITSPERSAMPLE = 0x00200000;

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// MCI_STATUS items (dwItem).
constexpr DWORD MCI_STATUS_LENGTH = 0x00000001;    // the sound's length; of a recording, what it holds so far
constexpr DWORD MCI_STATUS_POSITION = 0x00000002;  // the position being heard; of a recording, its end
constexpr DWORD MCI_STATUS_MODE = 0x00000004;      // an MCI_MODE_* value
constexpr DWORD MCI_STATUS_TIME_FORMAT = 0x00000006; // an MCI_FORMAT_* value
constexpr DWORD MCI_STATUS_READY = 0x00000007;     // TRUE (1) or FALSE (0)
// The peak level of the last tens of milliseconds of what is recorded, or played and heard:
// low word left (or mono), high word right, each 0 (silence) to 32767 (full scale) whatever the
// sample format; 0 while nothing is recorded or played.
constexpr DWORD MCI_WAVE_STATUS_LEVEL = 0x00004007;
// Why the device failed, for mciGetErrorStringA: the error that stopped or holds up its recording
// (the cause of its last failure notice), such as MCIERR_RECORDING_DISK_FULL; 0 while nothing
// failed, and always for a playback. This library's own item.
constexpr DWORD MCI_WAVE_STATUS_FAILURE = 0x00004100;

// Device modes (MCI_STATUS_MODE).
constexpr DWORD MCI_MODE_NOT_READY = 524; // the sound server or device does not answer
constexpr DWORD MCI_MODE_STOP = 525;
constexpr DWORD MCI_MODE_PLAY = 526;
constexpr DWORD MCI_MODE_RECORD = 527;
constexpr DWORD MCI_MODE_PAUSE = 529;

// Time formats (MCI_SET_TIME_FORMAT, MCI_STATUS_TIME_FORMAT).
constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;
constexpr DWORD MCI_FORMAT_BYTES = 8;   // bytes of sound data in the file's own sample format
constexpr DWORD MCI_FORMAT_SAMPLES = 9; // sample frames

// The completion notice and its wParam codes.
constexpr UINT MM_MCINOTIFY = 0x03B9;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

// Parameter records. dwCallback is the window handle (HWND) that receives the notice.
struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback;
};

struct MCI_OPEN_PARMS {
    DWORD_PTR dwCallback;
    MCIDEVICEID wDeviceID; // receives the new device's identifier
    const char* lpstrDeviceType; // with MCI_OPEN_TYPE: "waveaudio"
    const char* lpstrElementName; // with MCI_OPEN_ELEMENT: the file; empty for a new recording
    const char* lpstrAlias; // with MCI_OPEN_ALIAS: a name no other open device has
};

struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrom;
    DWORD dwTo;
};

struct MCI_RECORD_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrom;
    DWORD dwTo;
};

struct MCI_WAVE_SET_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwTimeFormat;
    DWORD dwAudio;
    UINT wInput;
    UINT wOutput;
    std::uint16_t wFormatTag;
    std::uint16_t wReserved2;
    std::uint16_t nChannels;
    std::uint16_t wReserved3;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    std::uint16_t nBlockAlign;
    std::uint16_t wReserved4;
    std::uint16_t wBitsPerSample;
    std::uint16_t wReserved5;
};

struct MCI_SAVE_PARMS {
    DWORD_PTR dwCallback;
    const char* lpfilename;
};

struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback;
    DWORD_PTR dwReturn; // receives the item's value
    DWORD dwItem;
    DWORD dwTrack;      // not used by wave-audio devices
};

// MCI_SET with MCI_SET_TIME_FORMAT; MCI_WAVE_SET_PARMS begins with the same fields.
struct MCI_SET_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwTimeFormat;
    DWORD dwAudio;
};

struct MCI_SEEK_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwTo;
};

// Error codes of the MCI commands; mciGetErrorStringA gives each one's text.
constexpr MCIERROR MCIERR_BASE = 256;
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 2;
constexpr MCIERROR MCIERR_UNSUPPORTED_FLAG = MCIERR_BASE + 3;
constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = MCIERR_BASE + 4;
constexpr MCIERROR MCIERR_MISSING_ELEMENT = MCIERR_BASE + 5;
constexpr MCIERROR MCIERR_UNKNOWN_DEVICE_TYPE = MCIERR_BASE + 6;
constexpr MCIERROR MCIERR_UNKNOWN_EXTENSION = MCIERR_BASE + 7;
constexpr MCIERROR MCIERR_BAD_ALIAS = MCIERR_BASE + 8;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 9;
constexpr MCIERROR MCIERR_FILE_IS_FOLDER = MCIERR_BASE + 10;
constexpr MCIERROR MCIERR_FILE_NOT_REGULAR = MCIERR_BASE + 11;
constexpr MCIERROR MCIERR_FILE_ACCESS_DENIED = MCIERR_BASE + 12;
constexpr MCIERROR MCIERR_FILE_READ = MCIERR_BASE + 13;
constexpr MCIERROR MCIERR_FILE_EMPTY = MCIERR_BASE + 14;
constexpr MCIERROR MCIERR_FILE_TRUNCATED = MCIERR_BASE + 15;
constexpr MCIERROR MCIERR_FILE_MALFORMED = MCIERR_BASE + 16;
constexpr MCIERROR MCIERR_FILE_CHANNELS = MCIERR_BASE + 17;
constexpr MCIERROR MCIERR_NO_OUTPUT_DEVICE = MCIERR_BASE + 18;
constexpr MCIERROR MCIERR_NO_INPUT_DEVICE = MCIERR_BASE + 19;
constexpr MCIERROR MCIERR_BAD_WAVE_FORMAT = MCIERR_BASE + 20;
constexpr MCIERROR MCIERR_FORMAT_LOCKED = MCIERR_BASE + 21;
constexpr MCIERROR MCIERR_CANNOT_RECORD = MCIERR_BASE + 22;
constexpr MCIERROR MCIERR_CANNOT_PLAY_RECORDING = MCIERR_BASE + 23;
constexpr MCIERROR MCIERR_DEVICE_RECORDING = MCIERR_BASE + 24;
constexpr MCIERROR MCIERR_CANNOT_SAVE = MCIERR_BASE + 25;
constexpr MCIERROR MCIERR_MISSING_FILE_NAME = MCIERR_BASE + 26;
constexpr MCIERROR MCIERR_SAVE_FOLDER_MISSING = MCIERR_BASE + 27;
constexpr MCIERROR MCIERR_SAVE_DENIED = MCIERR_BASE + 28;
constexpr MCIERROR MCIERR_SAVE_TARGET_IS_FOLDER = MCIERR_BASE + 29;
constexpr MCIERROR MCIERR_SAVE_WRITE = MCIERR_BASE + 30;
constexpr MCIERROR MCIERR_TEMP_FILE = MCIERR_BASE + 31;
constexpr MCIERROR MCIERR_OUT_OF_RANGE = MCIERR_BASE + 32;
constexpr MCIERROR MCIERR_OUT_OF_RESOURCES = MCIERR_BASE + 33;
constexpr MCIERROR MCIERR_PROGRAM_ENDING = MCIERR_BASE + 34;
constexpr MCIERROR MCIERR_RECORDING_DISK_FULL = MCIERR_BASE + 35;
constexpr MCIERROR MCIERR_MISSING_STATUS_ITEM = MCIERR_BASE + 36;
constexpr MCIERROR MCIERR_UNKNOWN_STATUS_ITEM = MCIERR_BASE + 37;
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = MCIERR_BASE + 38;
constexpr MCIERROR MCIERR_FLAGS_NOT_COMPATIBLE = MCIERR_BASE + 39;
constexpr MCIERROR MCIERR_CANNOT_SEEK_RECORDING = MCIERR_BASE + 40;
constexpr MCIERROR MCIERR_SERVER_NOT_ANSWERING = MCIERR_BASE + 41;
constexpr MCIERROR MCIERR_SAVE_READ_ONLY = MCIERR_BASE + 42;
constexpr MCIERROR MCIERR_SAVE_LINK_LOOP = MCIERR_BASE + 43;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = MCIERR_BASE + 44;
constexpr MCIERROR MCIERR_RECORDING_WRITE = MCIERR_BASE + 45;
constexpr MCIERROR MCIERR_INPUT_LOST = MCIERR_BASE + 46;
constexpr MCIERROR MCIERR_INPUT_STALLED = MCIERR_BASE + 47;
constexpr MCIERROR MCIERR_TAKE_FOLDER_UNUSABLE = MCIERR_BASE + 48;
constexpr MCIERROR MCIERR_TAKE_FOLDER_FULL = MCIERR_BASE + 49;
constexpr MCIERROR MCIERR_FILE_ENCODING = MCIERR_BASE + 50;

// Sends a command to a device (0 for MCI_OPEN). record is the address of the command's parameter
// record, or 0 where the command needs none. Returns 0 or an error code; a command that fails
// changes nothing and posts no notice.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR record);

// Copies the text of an error code into buffer, in German when the user's locale (LC_ALL, else
// LC_MESSAGES, else LANG) is German and in English otherwise, as UTF-8: cut to at most length - 1
// bytes, never inside a character, and always zero-terminated. True when the code is known and its
// whole text fit; an unknown code gives a text that says so, and false.
bool mciGetErrorStringA(MCIERROR code, char* buffer, UINT length);

// The volume of wave output 0: low word left, high word right, each 0 (silent) to 0xFFFF (full).
// Full at start; applies at once to every playback of the process. waveOutSetVolume returns
// MMSYSERR_ERROR when the sound server refused the change for a running playback or did not
// answer; that playback may go on at the volume it had, and every playback started later takes
// the new one.
MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);
