#include "DeviceTable.h"

#include <strings.h>

#include <cstdlib>

#include <vcl/Messages.h>

#include "Notice.h"

namespace mmsystem {

TDeviceTable& TDeviceTable::Instance()
{
    static TDeviceTable* table = [] {
        // Workers post through the class library's message queue until their device closes. Its
        // first use constructs the queue before the exit handler is registered, so the handler
        // runs before the queue is destroyed.
        PostMessage(nullptr, WM_NULL, 0, 0);
        auto* created = new TDeviceTable;
        std::atexit(&TDeviceTable::CloseAllAtExit);
        return created;
    }();
    return *table;
}

void TDeviceTable::CloseAllAtExit()
{
    TDeviceTable& table = Instance();
    std::lock_guard lock(table.FMutex);
    table.FEnding = true;
    StopNotices();
    for (auto& [id, device] : table.FDevices)
        device->Close();
    table.FDevices.clear();
}

std::shared_ptr<TWaveAudioDevice> TDeviceTable::Find(MCIDEVICEID id) const
{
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

MCIDEVICEID TDeviceTable::NewId()
{
    do
        ++FLastId;
    while (FLastId == 0 || FDevices.count(FLastId) != 0);
    return FLastId;
}

void TDeviceTable::Add(std::shared_ptr<TWaveAudioDevice> device)
{
    const MCIDEVICEID id = device->Id();
    FDevices.emplace(id, std::move(device));
}

void TDeviceTable::Remove(MCIDEVICEID id)
{
    FDevices.erase(id);
}

} // namespace mmsystem
