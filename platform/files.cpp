// POSIX file services; created files go through a temporary file renamed into place on close.
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
struct PendingFile {
    std::string target;
    std::string temporary;
    mode_t mode = 0;
    bool failed = false;
};

std::map<int, PendingFile> pending;  // created files not yet in place, by descriptor
MissingFilePrompt missingPrompt = nullptr;
int failCountdown[4] = {};  // by FileCall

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

mode_t CreationMode(const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Flushes the directory holding `path` to disk. A file system that cannot flush a directory
// (EINVAL) counts as done.
bool SyncDirectoryOf(const std::string& path)
{
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = !SeamFails(FileCall::Flush) && (::fsync(fd) == 0 || errno == EINVAL);
    ::close(fd);
    return ok;
}

HFILE CreateReplacement(const char* path, OFSTRUCT* of)
{
    std::string target(path);
    // Saving through a symbolic link replaces the file it points to, not the link.
    struct stat link {};
    char resolved[PATH_MAX];
    if (::lstat(path, &link) == 0 && S_ISLNK(link.st_mode) && ::realpath(path, resolved))
        target = resolved;
    auto slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) {
        of->nErrCode = EISDIR;
        return HFILE_ERROR;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        of->nErrCode = EISDIR;
        return HFILE_ERROR;
    }
    std::string tmpl = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        of->nErrCode = errno;
        return HFILE_ERROR;
    }
    pending[fd] = PendingFile{target, tmpl, CreationMode(target), false};
    return fd;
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
        return CreateReplacement(path, of);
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
    // Only a file whose every call succeeded, and whose bytes are on disk, replaces the target.
    bool ok = !file.failed;
    ok = ok && ::fchmod(f, file.mode) == 0;
    ok = ok && !SeamFails(FileCall::Flush) && ::fsync(f) == 0;
    ok = ::close(f) == 0 && !SeamFails(FileCall::Close) && ok;
    if (!ok || ::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
        ::unlink(file.temporary.c_str());
        return HFILE_ERROR;
    }
    // The rename itself lasts once the directory is on disk too.
    return SyncDirectoryOf(file.target) ? 0 : HFILE_ERROR;
}

void AbandonFile(HFILE f)
{
    auto it = pending.find(f);
    if (it == pending.end()) {
        ::close(f);
        return;
    }
    std::string temporary = it->second.temporary;
    pending.erase(it);
    ::close(f);
    ::unlink(temporary.c_str());
}

BOOL FileHasRoomFor(HFILE f, unsigned long long bytes)
{
    struct stat st {};
    if (::fstat(f, &st) != 0)
        return FALSE;
    if (!S_ISREG(st.st_mode))
        return TRUE;
    struct statvfs fs {};
    if (::fstatvfs(f, &fs) != 0)
        return TRUE;  // unknown: the writes will tell
    unsigned long long room = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    if (fs.f_frsize != 0 && room / fs.f_frsize != fs.f_bavail)
        return TRUE;  // more than can be counted
    return bytes <= room;
}

long long filelength(HFILE f)
{
    struct stat st {};
    if (::fstat(f, &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}
