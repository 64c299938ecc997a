// The open devices of the process, by identifier. Its lock is held only to look up, add or
// remove a device, never during a device's command.
#pragma once

#include <functional>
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

    using TDeviceMaker = std::function<std::shared_ptr<TWaveAudioDevice>(MCIDEVICEID id)>;
    // Adds the device that make builds for a new identifier (never 0). Fails when the alias
    // (if not empty) names an open device, or the program is ending.
    MCIERROR Add(const std::string& alias, const TDeviceMaker& make, MCIDEVICEID& id);
    std::shared_ptr<TWaveAudioDevice> Find(MCIDEVICEID id) const;
    void Remove(MCIDEVICEID id);
    unsigned Count() const;

private:
    TDeviceTable() = default;
    static void CloseAllAtExit();
    bool AliasInUse(const std::string& alias) const;

    mutable std::mutex FMutex;
    std::map<MCIDEVICEID, std::shared_ptr<TWaveAudioDevice>> FDevices;
    MCIDEVICEID FLastId = 0;
    bool FEnding = false; // the program's exit has closed the devices; no device opens after that
};

} // namespace mmsystem
