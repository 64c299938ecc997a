// mciSendCommandA: checks a command's flags and record and hands it to its device.
#include <strings.h>

#include <new>
#include <system_error>

#include <mmsystem/Diagnostics.h>
#include <mmsystem/MMSystem.h>

#include "DeviceTable.h"
#include "Notice.h"
#include "TakeRecovery.h"

using namespace mmsystem;

namespace {

// These flags announce values that exist only in the wave-audio record. SetRecord tests them to
// choose which record type it may read.
constexpr DWORD WaveSetFlags = MCI_WAVE_SET_FORMATTAG | MCI_WAVE_SET_CHANNELS | MCI_WAVE_SET_SAMPLESPERSEC |
                               MCI_WAVE_SET_AVGBYTESPERSEC | MCI_WAVE_SET_BLOCKALIGN | MCI_WAVE_SET_BITSPERSAMPLE;

// One row per accepted command. Send checks a call against its row before it touches the record or
// looks for the device, so a new command needs a row here as well as a case there.
struct TCommandRule {
    UINT Command;
    DWORD AllowedFlags;
    // Otherwise the record is needed only when a flag other than MCI_WAIT names one of its fields.
    bool NeedsRecord;
};

// A recording has no end position: it cannot be waited for and takes no range.
constexpr TCommandRule CommandRules[] = {
    {MCI_OPEN, MCI_NOTIFY | MCI_WAIT | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS | MCI_OPEN_TYPE, true},
    {MCI_CLOSE, MCI_NOTIFY | MCI_WAIT, false},
    {MCI_PLAY, MCI_NOTIFY | MCI_WAIT | MCI_FROM | MCI_TO, false},
    {MCI_STOP, MCI_NOTIFY | MCI_WAIT, false},
    {MCI_PAUSE, MCI_NOTIFY | MCI_WAIT, false},
    {MCI_RESUME, MCI_NOTIFY | MCI_WAIT, false},
    {MCI_RECORD, MCI_NOTIFY, false},
    {MCI_SET, MCI_NOTIFY | MCI_WAIT | MCI_SET_TIME_FORMAT | WaveSetFlags, false},
    {MCI_SAVE, MCI_NOTIFY | MCI_WAIT | MCI_SAVE_FILE, true},
    {MCI_STATUS, MCI_NOTIFY | MCI_WAIT | MCI_STATUS_ITEM, true},
    {MCI_SEEK, MCI_NOTIFY | MCI_WAIT | MCI_SEEK_TO_START | MCI_SEEK_TO_END | MCI_TO, false},
};

const TCommandRule* FindRule(UINT command)
{
    for (const TCommandRule& rule : CommandRules) {
        if (rule.Command == command)
            return &rule;
    }
    return nullptr;
}

// Views the caller's own memory as the given record type, with no copy and no null test. Send's
// record check has to come first.
template <typename Parms>
const Parms& RecordAt(DWORD_PTR record)
{
    return *reinterpret_cast<const Parms*>(record);
}

// The window for the command's notice; null without MCI_NOTIFY.
template <typename Parms>
HWND NoticeWindow(DWORD flags, DWORD_PTR record)
{
    // The cast is sound because Send refuses a zero record whenever MCI_NOTIFY is set.
    return (flags & MCI_NOTIFY) ? reinterpret_cast<HWND>(RecordAt<Parms>(record).dwCallback) : nullptr;
}

// Ignores case, so "WaveAudio" matches too. A null type gives false, which Open reports as an
// unknown device type.
bool IsWaveAudioType(const char* type)
{
    return type != nullptr && strcasecmp(type, "waveaudio") == 0;
}

// The name a desktop's mixer shows for a playback: the file's own name.
std::string MediaName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes a player when there is a file name and a recorder when there is only the type. The
// caller's record gets its device id only after the table has taken the device, so a failed open
// leaves the record as it was.
MCIERROR Open(TDeviceTable& table, DWORD flags, MCI_OPEN_PARMS& parms)
{
    // The first open of a process finds the takes that processes before it left behind.
    FindLeftTakesOnce();
    const bool typed = flags & MCI_OPEN_TYPE;
    if (typed && !IsWaveAudioType(parms.lpstrDeviceType))
        return MCIERR_UNKNOWN_DEVICE_TYPE;
    // Has to come before the string below is built, because a std::string cannot be made from a
    // null pointer.
    if ((flags & MCI_OPEN_ELEMENT) && parms.lpstrElementName == nullptr)
        return MCIERR_MISSING_ELEMENT;
    const std::string element = (flags & MCI_OPEN_ELEMENT) ? parms.lpstrElementName : "";
    // An empty name counts as no name. That is fine with a type, where it means a new recording,
    // but without a type nothing says which device to open.
    if (element.empty() && !typed)
        return MCIERR_MISSING_ELEMENT;
    std::string alias;
    if (flags & MCI_OPEN_ALIAS) {
        if (parms.lpstrAlias == nullptr || *parms.lpstrAlias == '\0')
            return MCIERR_BAD_ALIAS;
        alias = parms.lpstrAlias;
    }
    // Without a type the file name has to choose the device, so its form is checked here. A caller
    // that names the type skips this check.
    if (!typed && !IsSoundFileName(element))
        return MCIERR_UNKNOWN_EXTENSION;

    // The file opens without the table's lock: other devices' commands go on meanwhile.
    std::unique_ptr<TRecordingFile> recording;
    // Past the branches below exactly one of the two pointers is set, and the callback given to
    // the table tells the kinds apart by it.
    std::unique_ptr<TSoundFile> file;
    if (element.empty()) {
        if (MCIERROR result = TRecordingFile::Create(recording); result != 0)
            return result;
    } else if (MCIERROR result = TSoundFile::Open(element, file); result != 0) {
        return result;
    }
    MCIDEVICEID id = 0;
    // The table passes in the new id, so a device knows its id from construction on. The return
    // type is spelled out because the two branches make pointers to different classes.
    const MCIERROR added = table.Add(alias, [&](MCIDEVICEID newId) -> std::shared_ptr<TWaveAudioDevice> {
        if (recording)
            return std::make_shared<TRecorderDevice>(newId, alias, std::move(recording));
        return std::make_shared<TPlayerDevice>(newId, alias, std::move(file), MediaName(element));
    }, id);
    if (added != 0)
        return added;
    // Written before the notice is posted, so the id is already in the record when the window
    // handles it.
    parms.wDeviceID = id;
    PostNotice(NoticeWindow<MCI_OPEN_PARMS>(flags, reinterpret_cast<DWORD_PTR>(&parms)), MCI_NOTIFY_SUCCESSFUL, id);
    return 0;
}

TPlayRange PlayRange(DWORD flags, DWORD_PTR record)
{
    // A bound without its flag keeps the default of TPlayRange and leaves the record unread, so a
    // plain play with a zero record works.
    TPlayRange range;
    if (flags & MCI_FROM)
        range.From = RecordAt<MCI_PLAY_PARMS>(record).dwFrom;
    if (flags & MCI_TO)
        range.To = RecordAt<MCI_PLAY_PARMS>(record).dwTo;
    return range;
}

MCIERROR Save(TWaveAudioDevice& device, DWORD flags, const MCI_SAVE_PARMS& parms)
{
    if (!(flags & MCI_SAVE_FILE) || parms.lpfilename == nullptr || *parms.lpfilename == '\0')
        return MCIERR_MISSING_FILE_NAME;
    return device.Save(parms.lpfilename);
}

// MCI_SET's record: a wave-audio one where a wave flag names its fields, else the common one that
// holds the time format only (a caller that sets the time format passes no more).
MCI_WAVE_SET_PARMS SetRecord(DWORD flags, DWORD_PTR record)
{
    MCI_WAVE_SET_PARMS parms{};
    // Reached with a zero record only when no flag but MCI_WAIT is set; the zeroed fields then
    // stand in for it.
    if (record == 0)
        return parms;
    if (flags & WaveSetFlags)
        return RecordAt<MCI_WAVE_SET_PARMS>(record);
    // The caller may own just this smaller record, and copying a whole wave record from it would
    // read past its end. Hence the fields are taken one by one.
    const MCI_SET_PARMS& common = RecordAt<MCI_SET_PARMS>(record);
    parms.dwCallback = common.dwCallback;
    parms.dwTimeFormat = common.dwTimeFormat;
    parms.dwAudio = common.dwAudio;
    return parms;
}

MCIERROR Status(TWaveAudioDevice& device, DWORD flags, MCI_STATUS_PARMS& parms)
{
    if (!(flags & MCI_STATUS_ITEM))
        return MCIERR_MISSING_STATUS_ITEM;
    DWORD_PTR value = 0;
    // The answer goes to a local first, so a failed query leaves the caller's dwReturn unchanged.
    if (MCIERROR result = device.Status(parms.dwItem, value); result != 0)
        return result;
    parms.dwReturn = value;
    return 0;
}

MCIERROR Seek(TWaveAudioDevice& device, DWORD flags, DWORD_PTR record)
{
    const DWORD targets = flags & (MCI_SEEK_TO_START | MCI_SEEK_TO_END | MCI_TO);
    if (targets == 0)
        return MCIERR_MISSING_PARAMETER;
    // Clearing the lowest set bit leaves something only when several targets are given: 0x300 &
    // 0x2FF is 0x200, while 0x100 & 0x0FF is 0. This relies on each target flag being a single
    // bit.
    if ((targets & (targets - 1)) != 0)
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (targets == MCI_SEEK_TO_START)
        return device.Seek({TSeekTarget::TKind::Start});
    if (targets == MCI_SEEK_TO_END)
        return device.Seek({TSeekTarget::TKind::End});
    return device.Seek({TSeekTarget::TKind::Position, RecordAt<MCI_SEEK_PARMS>(record).dwTo});
}

// Checks run in a fixed order: command, flags, record, device. A call with several mistakes
// therefore gets the error of the first one, and nothing is changed before all four have passed.
MCIERROR Send(MCIDEVICEID id, UINT command, DWORD flags, DWORD_PTR record)
{
    const TCommandRule* rule = FindRule(command);
    if (rule == nullptr)
        return MCIERR_UNRECOGNIZED_COMMAND;
    if ((flags & ~rule->AllowedFlags) != 0)
        return MCIERR_UNSUPPORTED_FLAG;
    // The helpers below read the record without a test because of this line. MCI_STOP with
    // MCI_WAIT alone may pass zero; add MCI_NOTIFY and it may not.
    if (record == 0 && (rule->NeedsRecord || (flags & ~MCI_WAIT) != 0))
        return MCIERR_NULL_PARAMETER_BLOCK;

    TDeviceTable& table = TDeviceTable::Instance();
    // Goes before the lookup because no device exists yet; the id passed in is ignored.
    if (command == MCI_OPEN)
        return Open(table, flags, *reinterpret_cast<MCI_OPEN_PARMS*>(record));

    // The shared pointer keeps the device, and the mutex locked below, alive even if another
    // thread closes it meanwhile. It is declared before the lock, so the lock is released first on
    // return.
    const std::shared_ptr<TWaveAudioDevice> device = table.Find(id);
    if (device == nullptr)
        return MCIERR_INVALID_DEVICE_ID;
    std::unique_lock lock(device->CommandMutex());
    // Closed by another thread while this one waited for the device.
    if (table.Find(id) != device)
        return MCIERR_INVALID_DEVICE_ID;
    HWND completed = nullptr; // the window for a notice of a command that is done on return
    MCIERROR result = 0;
    switch (command) {
    case MCI_PLAY:
        // The window goes to the device and not into completed, since the end of the sound comes
        // after this call has returned.
        result = device->Play(PlayRange(flags, record), NoticeWindow<MCI_PLAY_PARMS>(flags, record));
        if (result == 0 && (flags & MCI_WAIT)) {
            // Waiting with the mutex held would block every stop, pause or close from other
            // threads until the sound had ended by itself.
            lock.unlock();
            device->WaitWhilePlaying();
        }
        return result;
    case MCI_RECORD:
        return device->Record(NoticeWindow<MCI_RECORD_PARMS>(flags, record));
    case MCI_SET:
        result = device->Set(flags, SetRecord(flags, record));
        completed = NoticeWindow<MCI_SET_PARMS>(flags, record);
        break;
    case MCI_SAVE:
        result = Save(*device, flags, RecordAt<MCI_SAVE_PARMS>(record));
        completed = NoticeWindow<MCI_SAVE_PARMS>(flags, record);
        break;
    case MCI_STATUS:
        result = Status(*device, flags, *reinterpret_cast<MCI_STATUS_PARMS*>(record));
        completed = NoticeWindow<MCI_STATUS_PARMS>(flags, record);
        break;
    case MCI_SEEK:
        result = Seek(*device, flags, record);
        completed = NoticeWindow<MCI_SEEK_PARMS>(flags, record);
        break;
    case MCI_PAUSE:
        result = device->Pause();
        completed = NoticeWindow<MCI_GENERIC_PARMS>(flags, record);
        break;
    case MCI_RESUME:
        result = device->Resume();
        completed = NoticeWindow<MCI_GENERIC_PARMS>(flags, record);
        break;
    case MCI_STOP:
        result = device->Stop();
        completed = NoticeWindow<MCI_GENERIC_PARMS>(flags, record);
        break;
    case MCI_CLOSE:
        // The id leaves the table first, so newcomers are refused at once and a thread already
        // waiting for the mutex fails its second lookup. The local pointer still holds the device
        // for Close.
        table.Remove(id);
        device->Close();
        completed = NoticeWindow<MCI_GENERIC_PARMS>(flags, record);
        break;
    }
    // A failed command is reported by its return value alone and posts no notice.
    if (result == 0)
        PostNotice(completed, MCI_NOTIFY_SUCCESSFUL, id);
    return result;
}

} // namespace

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR record)
{
    // Flags are 32 bits wide; anything above is no flag this library knows.
    if (flags > 0xFFFFFFFFu)
        return MCIERR_UNSUPPORTED_FLAG;
    // Running out of memory or threads becomes an MCI error code here, so callers of this API need
    // not catch either exception.
    try {
        return Send(device, command, static_cast<DWORD>(flags), record);
    } catch (const std::bad_alloc&) {
        return MCIERR_OUT_OF_RESOURCES;
    } catch (const std::system_error&) { // a thread could not be started
        return MCIERR_OUT_OF_RESOURCES;
    }
}

MCIERROR mciGetWaveStatistics(MCIDEVICEID device, MCI_WAVE_STATISTICS* statistics)
{
    if (statistics == nullptr)
        return MCIERR_NULL_PARAMETER_BLOCK;
    const std::shared_ptr<TWaveAudioDevice> found = TDeviceTable::Instance().Find(device);
    if (found == nullptr)
        return MCIERR_INVALID_DEVICE_ID;
    // Keeps commands from changing the device while its figures are copied. The shared pointer
    // holds the device even if it leaves the table before the lock is taken.
    std::lock_guard lock(found->CommandMutex());
    *statistics = found->Statistics();
    return 0;
}

MCIERROR mciGetRecordingStaging(MCIDEVICEID device, MCI_RECORDING_STAGING* staging)
{
    if (staging == nullptr)
        return MCIERR_NULL_PARAMETER_BLOCK;
    const std::shared_ptr<TWaveAudioDevice> found = TDeviceTable::Instance().Find(device);
    // An unknown id and a device without a recording file both end up null here and get the same
    // error.
    const TRecordingFile* file = found ? found->RecordingFile() : nullptr;
    if (file == nullptr)
        return MCIERR_INVALID_DEVICE_ID;
    staging->FallbackReason = file->StagingError();
    staging->StagedFile = file->StagedPath();
    return 0;
}

unsigned mciGetOpenDeviceCount()
{
    return TDeviceTable::Instance().Count();
}
