// The open devices of the process, by identifier.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "WaveAudioDevice.h"

namespace mmsystem {

class TDeviceTable {
public:
    // The one table. It is never destroyed; at the program's exit the devices still open are
    // closed, before the class library's message queue goes away.
    static TDeviceTable& Instance();

    // Held by every command, so that commands of several threads run one after the other.
    std::mutex& Mutex() { return FMutex; }

    // The rest with Mutex() held.
    std::shared_ptr<TWaveAudioDevice> Find(MCIDEVICEID id) const;
    bool AliasInUse(const std::string& alias) const;
    // An identifier no open device has, never 0.
    MCIDEVICEID NewId();
    void Add(std::shared_ptr<TWaveAudioDevice> device);
    void Remove(MCIDEVICEID id);
    unsigned Count() const { return static_cast<unsigned>(FDevices.size()); }
    // True once the program's exit has closed the devices; no device opens after that.
    bool Ending() const { return FEnding; }

private:
    TDeviceTable() = default;
    static void CloseAllAtExit();

    std::mutex FMutex;
    std::map<MCIDEVICEID, std::shared_ptr<TWaveAudioDevice>> FDevices;
    MCIDEVICEID FLastId = 0;
    bool FEnding = false;
};

} // namespace mmsystem
