#include "opensubfolder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// The kernel's own file systems: views of its state, not of anyone's files. devtmpfs answers
// statfs as tmpfs does, so /dev can't be told apart from a tmpfs of documents by its type.
const unsigned long PseudoFileSystems[]
    = {PROC_SUPER_MAGIC, SYSFS_MAGIC, CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, DEBUGFS_MAGIC,
        TRACEFS_MAGIC, SECURITYFS_MAGIC, PSTOREFS_MAGIC, BPF_FS_MAGIC, 0x62656570 /* configfs */,
        0x65735543 /* fusectl */, DEVPTS_SUPER_MAGIC, 0x19800202 /* mqueue */, HUGETLBFS_MAGIC,
        EFIVARFS_MAGIC, SELINUX_MAGIC, SMACK_MAGIC, BINFMTFS_MAGIC, NSFS_MAGIC, AUTOFS_SUPER_MAGIC};

bool IsPseudoFileSystem(const struct statfs &fileSystem)
{
    // f_type is signed on some architectures.
    const auto type = static_cast<unsigned long>(fileSystem.f_type) & 0xFFFFFFFFUL;
    return std::find(std::begin(PseudoFileSystems), std::end(PseudoFileSystems), type)
        != std::end(PseudoFileSystems);
}

// A descriptor closed by itself.
class Descriptor
{
public:
    explicit Descriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    Q_DISABLE_COPY(Descriptor)

    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

} // namespace

TSubfolder OpenSubfolder(const QByteArray &path)
{
    TSubfolder subfolder;
    // A path descriptor first: it mounts no automount point, follows no link, and tells the file
    // system and the folder's identity before anything is read. An automount point not yet
    // mounted answers as autofs.
    const Descriptor place(open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (place.get() < 0) {
        // Gone since its parent was read: nothing to list.
        if (errno != ENOENT)
            subfolder.error = errno;
        return subfolder;
    }
    struct stat status;
    struct statfs fileSystem;
    if (fstat(place.get(), &status) != 0 || fstatfs(place.get(), &fileSystem) != 0) {
        subfolder.error = errno;
        return subfolder;
    }
    if (!S_ISDIR(status.st_mode) || IsPseudoFileSystem(fileSystem))
        return subfolder;
    const int descriptor = openat(place.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        subfolder.error = errno;
        return subfolder;
    }
    subfolder.reader = std::make_unique<TFolderReader>(descriptor);
    if (!subfolder.reader->isOpen()) {
        subfolder.error = subfolder.reader->error();
        subfolder.reader.reset();
        return subfolder;
    }
    subfolder.device = status.st_dev;
    subfolder.inode = status.st_ino;
    return subfolder;
}
