// POSIX file services; a file opened for saving goes through a temporary file put in place on close.
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {
// How a file opened for saving reaches its target when it is closed.
enum class Commit {
    Link,      // a new file: the temporary file is linked in under the target's name
    Rename,    // the temporary file, given the target's mode and owner, replaces it by a rename
    CopyOver,  // the temporary file is copied over the target in place (hard links, an owner we
               // could not give the new file, a directory we may not write)
    InPlace,   // a device, FIFO or pipe: written directly, nothing to commit
};

struct PendingFile {
    Commit how = Commit::InPlace;
    std::string target;     // the name the file goes to (symbolic links followed)
    std::string directory;  // the target's directory, "" for the current one, else ending in '/'
    std::string temporary;  // the temporary file's name; "" for an unnamed one (O_TMPFILE)
    int targetFd = -1;      // CopyOver: the target, open for writing
    mode_t mode = 0;        // Rename: the target's mode
    bool failed = false;
};

std::map<int, PendingFile> pending;  // files opened for saving, by the descriptor written to
MissingFilePrompt missingPrompt = nullptr;
int failCountdown[4] = {};     // by FileCall
constexpr int MAX_LINKS = 40;  // symbolic links followed before a name counts as a loop

// The test seam: whether this call of the kind is the one to fail.
bool SeamFails(FileCall call)
{
    int& n = failCountdown[static_cast<int>(call)];
    if (n > 0 && --n == 0) {
        errno = EIO;
        return true;
    }
    return false;
}

std::string DirectoryOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Flushes a directory to disk. A file system that cannot flush a directory (EINVAL) counts as done.
bool SyncDirectory(const std::string& directory)
{
    int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = !SeamFails(FileCall::Flush) && (::fsync(fd) == 0 || errno == EINVAL);
    ::close(fd);
    return ok;
}

// The name a save through `path` writes: its symbolic links followed, a dangling one to the name it
// gives. "" with *error ELOOP for a loop.
std::string FollowLinks(std::string path, int* error)
{
    for (int i = 0; i < MAX_LINKS; ++i) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || n >= static_cast<ssize_t>(target.size())) {
            *error = n < 0 ? errno : ENAMETOOLONG;
            return "";
        }
        target.resize(static_cast<std::size_t>(n));
        path = target[0] == '/' ? target : DirectoryOf(path) + target;
    }
    *error = ELOOP;
    return "";
}

// A temporary name in `directory`: ".tavro-" and six random letters or digits (13 bytes).
std::string TemporaryName(const std::string& directory)
{
    static unsigned long long counter = 0;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned long long seed = (static_cast<unsigned long long>(::getpid()) << 32) ^ ++counter ^
                              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&counter));
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    seed ^= static_cast<unsigned long long>(now.tv_nsec) * 0x9E3779B97F4A7C15ULL;
    std::string name = directory + ".tavro-";
    for (int i = 0; i < 6; ++i) {
        name += letters[seed % 62];
        seed /= 62;
    }
    return name;
}

// A temporary file in `directory` to write the new content to, readable again for CopyOver: an
// unnamed one (O_TMPFILE) where the file system allows it, so that nothing is left after a kill;
// else one of a short name (13 bytes, within the name limit whatever the target's name). Its mode
// is 0666 less the umask, as a new file's. *named gets its name, "" for an unnamed one.
int CreateTemporary(const std::string& directory, std::string* named)
{
    named->clear();
    // An unnamed file is linked in later through /proc/self/fd.
    static const bool canLink = ::access("/proc/self/fd", X_OK) == 0;
    int fd = canLink ? ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666) : -1;
    if (fd >= 0)
        return fd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName(directory);
        fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            *named = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Gives an unnamed temporary file the name `name` (which must not exist).
bool LinkUnnamed(int fd, const std::string& name)
{
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    return errno != EEXIST && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Gives an unnamed temporary file a temporary name of its own in `directory`; "" when it cannot.
std::string LinkUnderTemporaryName(int fd, const std::string& directory)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName(directory);
        if (LinkUnnamed(fd, name))
            return name;
        if (errno != EEXIST)
            return "";
    }
    return "";
}

// Copies the temporary file's `size` bytes over the target from its start and cuts it there.
bool CopyOver(int from, int to, off_t size)
{
    // Claim the room first where the file system can, so a full disk fails before a byte changes.
    if (size > 0 && ::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS &&
        errno != EINVAL)
        return false;
    off_t in = 0, out = 0;
    while (in < size) {
        ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(size - in), 0);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP))
            return false;
        // No copy in the kernel between these two: through a buffer.
        char buffer[65536];
        while (in < size) {
            ssize_t r = ::pread(from, buffer, sizeof buffer, in);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            for (ssize_t done = 0; done < r;) {
                ssize_t w = ::pwrite(to, buffer + done, static_cast<std::size_t>(r - done), out);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return false;
                done += w;
                out += w;
            }
            in += r;
        }
    }
    return ::ftruncate(to, size) == 0 && !SeamFails(FileCall::Flush) && ::fsync(to) == 0;
}

// A file size limit ends a program that leaves SIGXFSZ at its default; ignored, it makes the write
// fail with EFBIG, which saving reports as a failed write.
void IgnoreFileSizeSignal()
{
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}

// Opens `path` for saving as a shell redirection would. A device, FIFO or pipe (also through a
// /proc/self/fd link) is written in place. A file the user may not write is refused, as the
// plain open for writing that tests it is. A symbolic link is followed, a dangling one to the
// file it names, which is created; a loop is refused. Otherwise the content goes to a temporary
// file first, which replaces a file of one link by a rename (mode and owner given to it), is
// copied over a file of several links (or one whose owner we cannot give the new file, or in a
// directory we may not write) in place, or becomes a new file.
HFILE CreateForSaving(const char* path, OFSTRUCT* of)
{
    IgnoreFileSizeSignal();
    int targetFd;
    do
        targetFd = ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    while (targetFd < 0 && errno == EINTR);
    if (targetFd < 0 && errno != ENOENT) {
        of->nErrCode = errno;
        return HFILE_ERROR;
    }
    struct stat st {};
    if (targetFd >= 0 && ::fstat(targetFd, &st) != 0) {
        of->nErrCode = errno;
        ::close(targetFd);
        return HFILE_ERROR;
    }
    if (targetFd >= 0 && !S_ISREG(st.st_mode)) {
        pending[targetFd] = PendingFile{};
        return targetFd;
    }
    int error = 0;
    PendingFile file;
    file.target = FollowLinks(path, &error);
    if (file.target.empty()) {
        of->nErrCode = error ? error : ENOENT;
        if (targetFd >= 0)
            ::close(targetFd);
        return HFILE_ERROR;
    }
    file.directory = DirectoryOf(file.target);
    if (targetFd < 0) {
        // A new file, under the name the path (or its dangling link) gives.
        file.how = Commit::Link;
        int fd = CreateTemporary(file.directory, &file.temporary);
        if (fd < 0) {
            of->nErrCode = errno;
            return HFILE_ERROR;
        }
        pending[fd] = file;
        return fd;
    }
    // An existing file the user may write: the name must still be that file.
    struct stat named {};
    bool sameFile = ::stat(file.target.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino;
    int fd = CreateTemporary(file.directory, &file.temporary);
    if (fd >= 0 && sameFile && st.st_nlink == 1 && ::fchown(fd, st.st_uid, st.st_gid) == 0) {
        ::close(targetFd);
        file.how = Commit::Rename;
        file.mode = st.st_mode & 07777;
        pending[fd] = file;
        return fd;
    }
    if (fd < 0) {
        // No room for a temporary file beside the target: one in the temporary directory.
        const char* tmp = std::getenv("TMPDIR");
        std::string elsewhere = tmp && *tmp ? tmp : "/tmp";
        fd = CreateTemporary(elsewhere.back() == '/' ? elsewhere : elsewhere + "/", &file.temporary);
        if (fd < 0) {
            of->nErrCode = errno;
            ::close(targetFd);
            return HFILE_ERROR;
        }
    }
    file.how = Commit::CopyOver;
    file.targetFd = targetFd;
    pending[fd] = file;
    return fd;
}

// Closes a file opened for saving without putting it in place.
void Discard(int fd, const PendingFile& file)
{
    ::close(fd);
    if (!file.temporary.empty())
        ::unlink(file.temporary.c_str());
    if (file.targetFd >= 0)
        ::close(file.targetFd);
}

// Puts a file opened for saving in place; false when it could not be (or its last step, the
// directory's flush, failed).
bool PutInPlace(int fd, const PendingFile& file)
{
    if (file.how == Commit::InPlace) {
        bool ok = !file.failed;
        return ::close(fd) == 0 && !SeamFails(FileCall::Close) && ok;
    }
    // Only a file whose every call succeeded, and whose bytes are on disk, replaces the target.
    bool ok = !file.failed;
    if (file.how == Commit::Rename)
        ok = ok && ::fchmod(fd, file.mode) == 0;
    if (file.how != Commit::CopyOver)
        ok = ok && !SeamFails(FileCall::Flush) && ::fsync(fd) == 0;
    if (file.how == Commit::CopyOver && ok) {
        // The target keeps its inode, links, mode and owner; the temporary file goes.
        struct stat st {};
        ok = ::fstat(fd, &st) == 0 && CopyOver(fd, file.targetFd, st.st_size);
        ok = ::close(file.targetFd) == 0 && !SeamFails(FileCall::Close) && ok;
        ::close(fd);
        if (!file.temporary.empty())
            ::unlink(file.temporary.c_str());
        return ok;
    }
    if (!ok) {
        Discard(fd, file);
        return false;
    }
    // An unnamed file gets a name before it is closed: a new one the target's own, else a
    // temporary one beside the target to be renamed from. Only a clean close lets it take the
    // target's place.
    std::string from = file.temporary;
    bool linkedAsTarget = false;
    if (from.empty()) {
        linkedAsTarget = file.how == Commit::Link && LinkUnnamed(fd, file.target);
        // A name made meanwhile is replaced, as a shell's > would empty it.
        if (!linkedAsTarget)
            from = LinkUnderTemporaryName(fd, file.directory);
        if (!linkedAsTarget && from.empty()) {
            ::close(fd);
            return false;
        }
    }
    bool closed = ::close(fd) == 0 && !SeamFails(FileCall::Close);
    if (!closed) {
        ::unlink(linkedAsTarget ? file.target.c_str() : from.c_str());
        return false;
    }
    if (!linkedAsTarget && ::rename(from.c_str(), file.target.c_str()) != 0) {
        ::unlink(from.c_str());
        return false;
    }
    // The rename itself lasts once the directory is on disk too.
    return SyncDirectory(file.directory);
}
}  // namespace

void SetMissingFilePrompt(MissingFilePrompt prompt) { missingPrompt = prompt; }
void SetFileCallFailure(FileCall call, int n) { failCountdown[static_cast<int>(call)] = n > 0 ? n : 0; }
void ClearFileCallFailures()
{
    for (int& n : failCountdown)
        n = 0;
}
void SetWriteFailure(int n) { SetFileCallFailure(FileCall::Write, n); }

HFILE OpenFile(const char* path, OFSTRUCT* of, UINT style)
{
    OFSTRUCT scratch;
    if (!of)
        of = &scratch;
    of->nErrCode = 0;
    if (!path || !*path) {
        of->nErrCode = ENOENT;
        return HFILE_ERROR;
    }
    if (style & OF_CREATE)
        return CreateForSaving(path, of);
    int flags = (style & OF_READWRITE) ? O_RDWR : (style & OF_WRITE) ? O_WRONLY : O_RDONLY;
    for (;;) {
        int fd = ::open(path, flags | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                ::close(fd);
                of->nErrCode = EISDIR;
                return HFILE_ERROR;
            }
            if (style & OF_EXIST) {
                ::close(fd);
                return 0;
            }
            return fd;
        }
        of->nErrCode = errno;
        if (!(style & OF_PROMPT) || errno != ENOENT || !missingPrompt || !missingPrompt(path))
            return HFILE_ERROR;
    }
}

UINT _lread(HFILE f, void* buffer, UINT count)
{
    auto* p = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::read(f, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FILE_IO_ERROR;
        }
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

UINT _lwrite(HFILE f, const void* buffer, UINT count)
{
    auto it = pending.find(f);
    if (SeamFails(FileCall::Write)) {
        if (it != pending.end())
            it->second.failed = true;
        return FILE_IO_ERROR;
    }
    const auto* p = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(f, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (it != pending.end())
                it->second.failed = true;
            return FILE_IO_ERROR;
        }
        done += static_cast<UINT>(n);
    }
    return done;
}

UINT _lwritev(HFILE f, const FilePiece* pieces, int count)
{
    auto it = pending.find(f);
    // The seam fails the first piece it is set for; the pieces before it are written.
    int good = 0;
    while (good < count && !SeamFails(FileCall::Write))
        ++good;
    constexpr int MOST = 64;  // pieces in one call (IOV_MAX is at least 1024)
    iovec v[MOST];
    UINT done = 0;
    for (int first = 0; first < good;) {
        int n = 0;
        for (; n < MOST && first + n < good; ++n)
            v[n] = {const_cast<void*>(pieces[first + n].bytes), pieces[first + n].count};
        // Until these n pieces are all written: a short write goes on inside its piece.
        iovec* next = v;
        while (n > 0) {
            ssize_t w = ::writev(f, next, n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                if (it != pending.end())
                    it->second.failed = true;
                return FILE_IO_ERROR;
            }
            done += static_cast<UINT>(w);
            auto left = static_cast<std::size_t>(w);
            while (n > 0 && left >= next->iov_len) {
                left -= next->iov_len;
                --n;
                ++first;
                ++next;
            }
            if (n > 0) {
                next->iov_base = static_cast<char*>(next->iov_base) + left;
                next->iov_len -= left;
            }
        }
    }
    if (good < count) {
        if (it != pending.end())
            it->second.failed = true;
        return FILE_IO_ERROR;
    }
    return done;
}

LONG _llseek(HFILE f, LONG offset, int origin)
{
    int whence = origin == FILE_END ? SEEK_END : origin == FILE_CURRENT ? SEEK_CUR : SEEK_SET;
    off_t r = SeamFails(FileCall::Seek) ? -1 : ::lseek(f, offset, whence);
    if (r < 0 || r > LONG_MAX) {
        // A file being saved that lost its place is not put in place.
        if (auto it = pending.find(f); it != pending.end())
            it->second.failed = true;
        return -1;
    }
    return static_cast<LONG>(r);
}

HFILE _lclose(HFILE f)
{
    auto it = pending.find(f);
    if (it == pending.end())
        return ::close(f) == 0 ? 0 : HFILE_ERROR;
    PendingFile file = it->second;
    pending.erase(it);
    return PutInPlace(f, file) ? 0 : HFILE_ERROR;
}

void AbandonFile(HFILE f)
{
    auto it = pending.find(f);
    if (it == pending.end()) {
        ::close(f);
        return;
    }
    PendingFile file = it->second;
    pending.erase(it);
    Discard(f, file);
}

namespace {
// Whether `bytes` fit in the free space, for the user, of the file system `fd` is on.
bool RoomOn(int fd, unsigned long long bytes)
{
    struct statvfs fs {};
    if (::fstatvfs(fd, &fs) != 0)
        return true;  // unknown: the writes will tell
    unsigned long long room = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    if (fs.f_frsize != 0 && room / fs.f_frsize != fs.f_bavail)
        return true;  // more than can be counted
    return bytes <= room;
}
}  // namespace

BOOL FileHasRoomFor(HFILE f, unsigned long long bytes)
{
    struct stat st {};
    if (::fstat(f, &st) != 0)
        return FALSE;
    if (!S_ISREG(st.st_mode))
        return TRUE;
    auto it = pending.find(f);
    struct stat target {};
    if (it == pending.end() || it->second.how != Commit::CopyOver || ::fstat(it->second.targetFd, &target) != 0)
        return RoomOn(f, bytes) ? TRUE : FALSE;
    // Copied over the target, the content needs room twice: in the temporary file, and where
    // the target grows.
    unsigned long long size = static_cast<unsigned long long>(target.st_size);
    unsigned long long growth = bytes > size ? bytes - size : 0;
    if (st.st_dev == target.st_dev)
        return RoomOn(f, bytes + growth) ? TRUE : FALSE;
    return RoomOn(f, bytes) && RoomOn(it->second.targetFd, growth) ? TRUE : FALSE;
}

BOOL FileCanSeek(HFILE f) { return ::lseek(f, 0, SEEK_CUR) >= 0 ? TRUE : FALSE; }

long long filelength(HFILE f)
{
    struct stat st {};
    if (::fstat(f, &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}
