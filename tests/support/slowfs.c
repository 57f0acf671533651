// A slow mount for the tests of a folder on a share and for bench_scan: passes a real folder
// through FUSE and waits a fixed 200 µs in every lookup and attribute request, as a share across
// a local network does. The kernel is
// told to cache nothing (entry, attribute and negative timeouts 0, no readdirplus), so every
// metadata call is a round trip; extended attribute calls answer at once. At least 32 server
// threads answer in parallel, as a file server does.
//
// Given a name to block, the status requests of every entry of that name hang as on a dead
// server, once its first lookup has answered (a lookup that hangs holds the kernel's other
// lookups in the folder too, a status request only its caller): the server makes the file
// "waiting" in the control folder, then answers once "go" is made there, or after two minutes
// at last (making "gave-up"), so that a test that hangs ends.
//
//   slowfs SOURCE MOUNTPOINT [--block NAME CONTROL]   (runs in the foreground until unmounted)

#define FUSE_USE_VERSION 314
#define _GNU_SOURCE

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static const char *Source;
static const char *Blocked; // the name whose lookups hang, if any
static const char *Control; // the folder of the control files

// Hangs while the control folder has no "go", two minutes at most.
static void HangUntilGo(void)
{
    char waiting[PATH_MAX], go[PATH_MAX], gaveUp[PATH_MAX];
    snprintf(waiting, sizeof waiting, "%s/waiting", Control);
    snprintf(go, sizeof go, "%s/go", Control);
    snprintf(gaveUp, sizeof gaveUp, "%s/gave-up", Control);
    close(open(waiting, O_WRONLY | O_CREAT, 0644));
    const struct timespec poll = {0, 10 * 1000 * 1000};
    for (int i = 0; i < 12000; ++i) {
        if (access(go, F_OK) == 0)
            return;
        nanosleep(&poll, NULL);
    }
    close(open(gaveUp, O_WRONLY | O_CREAT, 0644));
}

// A request for the blocked name after the first.
static int IsBlocked(const char *path)
{
    static int asked;
    const char *last = strrchr(path, '/');
    return Blocked && last && strcmp(last + 1, Blocked) == 0
        && __atomic_add_fetch(&asked, 1, __ATOMIC_SEQ_CST) > 1;
}

static void RoundTrip(void)
{
    const struct timespec wait = {0, 200 * 1000};
    nanosleep(&wait, NULL);
}

static int SourcePath(const char *path, char *out)
{
    return snprintf(out, PATH_MAX, "%s%s", Source, path) < PATH_MAX ? 0 : -ENAMETOOLONG;
}

static void *Init(struct fuse_conn_info *connection, struct fuse_config *config)
{
    connection->want &= ~(unsigned)(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return NULL;
}

// The high-level library answers the kernel's lookups through this call too.
static int GetAttr(const char *path, struct stat *status, struct fuse_file_info *file)
{
    (void)file;
    char real[PATH_MAX];
    const int bad = SourcePath(path, real);
    if (bad)
        return bad;
    RoundTrip();
    if (IsBlocked(path))
        HangUntilGo();
    return lstat(real, status) == 0 ? 0 : -errno;
}

static int ReadLink(const char *path, char *target, size_t size)
{
    char real[PATH_MAX];
    const int bad = SourcePath(path, real);
    if (bad)
        return bad;
    const ssize_t length = readlink(real, target, size - 1);
    if (length < 0)
        return -errno;
    target[length] = '\0';
    return 0;
}

static int ReadDir(const char *path, void *buffer, fuse_fill_dir_t fill, off_t offset,
    struct fuse_file_info *file, enum fuse_readdir_flags flags)
{
    (void)offset;
    (void)file;
    (void)flags;
    char real[PATH_MAX];
    const int bad = SourcePath(path, real);
    if (bad)
        return bad;
    DIR *stream = opendir(real);
    if (!stream)
        return -errno;
    for (struct dirent *entry = readdir(stream); entry; entry = readdir(stream)) {
        struct stat type;
        memset(&type, 0, sizeof type);
        type.st_ino = entry->d_ino;
        type.st_mode = (mode_t)(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &type, 0, 0))
            break;
    }
    closedir(stream);
    return 0;
}

static int GetXattr(const char *path, const char *name, char *value, size_t size)
{
    (void)path;
    (void)name;
    (void)value;
    (void)size;
    return -ENODATA;
}

static int ListXattr(const char *path, char *list, size_t size)
{
    (void)path;
    (void)list;
    (void)size;
    return 0;
}

static const struct fuse_operations Operations = {
    .getattr = GetAttr,
    .readlink = ReadLink,
    .readdir = ReadDir,
    .getxattr = GetXattr,
    .listxattr = ListXattr,
    .init = Init,
};

int main(int argc, char **argv)
{
    const int blocking = argc == 6 && strcmp(argv[3], "--block") == 0;
    if (argc != 3 && !blocking) {
        fprintf(stderr, "usage: %s SOURCE MOUNTPOINT [--block NAME CONTROL]\n", argv[0]);
        return 2;
    }
    if (blocking) {
        Blocked = argv[4];
        Control = argv[5];
    }
    Source = realpath(argv[1], NULL);
    if (!Source) {
        perror(argv[1]);
        return 1;
    }
    char *arguments[] = {
        argv[0], "-f", "-o", "max_threads=64,max_idle_threads=64,fsname=slowfs,ro", argv[2], NULL};
    return fuse_main(5, arguments, &Operations, NULL);
}
