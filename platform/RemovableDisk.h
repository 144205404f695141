#pragma once

#include <QString>

namespace platform {

// Where a security copy of the budget goes.
class RemovableDisk {
public:
    virtual ~RemovableDisk() = default;
    // The directory to write the copy in, or the empty text when no
    // destination is found now.
    virtual QString destination() const = 0;
};

// On Linux: $BUDGORA_BACKUP_DIR when set, else the first mounted volume
// that can be written among those the desktop mounts for removable disks
// (under /media or /run/media), in the order of their mount points.
class LinuxRemovableDisk final : public RemovableDisk {
public:
    QString destination() const override;
};

RemovableDisk& removableDisk();
// Replace the service (tests); nullptr restores the default one. The caller
// keeps ownership.
void install(RemovableDisk* replacement);

} // namespace platform
