#include "hasslowmetadata.h"

#include <algorithm>
#include <iterator>
#include <linux/magic.h>
#include <sys/vfs.h>

namespace {

// The file systems whose metadata lives behind a connection: network shares and file systems
// served by a process of their own.
const unsigned long RoundTripFileSystems[]
    = {FUSE_SUPER_MAGIC, NFS_SUPER_MAGIC, SMB_SUPER_MAGIC, CIFS_SUPER_MAGIC, SMB2_SUPER_MAGIC,
        V9FS_MAGIC, CEPH_SUPER_MAGIC, AFS_SUPER_MAGIC, AFS_FS_MAGIC, CODA_SUPER_MAGIC};

} // namespace

bool HasSlowMetadata(const QByteArray &folder)
{
    struct statfs fileSystem;
    if (statfs(folder.constData(), &fileSystem) != 0)
        return false;
    // f_type is signed on some architectures: CIFS's magic has its top bit set.
    const auto type = static_cast<unsigned long>(fileSystem.f_type) & 0xFFFFFFFFUL;
    return std::find(std::begin(RoundTripFileSystems), std::end(RoundTripFileSystems), type)
        != std::end(RoundTripFileSystems);
}
