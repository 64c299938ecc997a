/*
 * Keeps the open devices under one mutex and hands them out as shared pointers, so a device found
 * by one thread outlives its removal by another. At exit the table is emptied first and the
 * devices are closed afterwards, outside the table's lock.
 */
#include "DeviceTable.h"

#include <strings.h>

#include <cstdlib>

#include <vcl/Messages.h>

#include "Notice.h"

namespace mmsystem {

TDeviceTable& TDeviceTable::Instance()
{
    static TDeviceTable* table = [] {
        // Workers post through the class library's message queue until their device closes.
        InitMessageQueue();
        // Exit handlers run in reverse order of registration, so this one is registered after the
        // queue is set up.
        auto* created = new TDeviceTable;
        std::atexit(&TDeviceTable::CloseAllAtExit);
        return created;
    }();
    return *table;
}

void TDeviceTable::CloseAllAtExit()
{
    TDeviceTable& table = Instance();
    std::map<MCIDEVICEID, std::shared_ptr<TWaveAudioDevice>> devices;
    {
        std::lock_guard lock(table.FMutex);
        // Set under the same lock as the swap, so that Add cannot slip a device in afterwards.
        table.FEnding = true;
        devices.swap(table.FDevices);
    }
    StopNotices();
    for (auto& [id, device] : devices) {
        std::lock_guard lock(device->CommandMutex());
        device->Close();
    }
}

MCIERROR TDeviceTable::Add(const std::string& alias, const TDeviceMaker& make, MCIDEVICEID& id)
{
    std::lock_guard lock(FMutex);
    if (FEnding)
        return MCIERR_PROGRAM_ENDING;
    if (!alias.empty() && AliasInUse(alias))
        return MCIERR_BAD_ALIAS;
    // After the counter wraps, this skips 0 and identifiers still in use.
    do
        ++FLastId;
    while (FLastId == 0 || FDevices.count(FLastId) != 0);
    // The maker runs under FMutex, which is not recursive, so it must not call the table.
    FDevices.emplace(FLastId, make(FLastId));
    id = FLastId;
    return 0;
}

std::shared_ptr<TWaveAudioDevice> TDeviceTable::Find(MCIDEVICEID id) const
{
    std::lock_guard lock(FMutex);
    const auto found = FDevices.find(id);
    return found == FDevices.end() ? nullptr : found->second;
}

bool TDeviceTable::AliasInUse(const std::string& alias) const
{
    for (const auto& [id, device] : FDevices) {
        if (strcasecmp(device->Alias().c_str(), alias.c_str()) == 0)
            return true;
    }
    return false;
}

void TDeviceTable::Remove(MCIDEVICEID id)
{
    std::lock_guard lock(FMutex);
    FDevices.erase(id);
}

unsigned TDeviceTable::Count() const
{
    std::lock_guard lock(FMutex);
    return static_cast<unsigned>(FDevices.size());
}

} // namespace mmsystem
