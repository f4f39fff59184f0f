// File services (OpenFile, _lread, _lwrite, _llseek, _lclose) over POSIX descriptors.
#pragma once

#include "platform/wintypes.h"

inline constexpr UINT OF_READ = 0x0000;
inline constexpr UINT OF_WRITE = 0x0001;
inline constexpr UINT OF_READWRITE = 0x0002;
inline constexpr UINT OF_CANCEL = 0x0800;
inline constexpr UINT OF_CREATE = 0x1000;
inline constexpr UINT OF_PROMPT = 0x2000;
inline constexpr UINT OF_EXIST = 0x4000;

inline constexpr HFILE HFILE_ERROR = -1;
inline constexpr UINT FILE_IO_ERROR = 0xFFFFFFFFu;  // what _lread and _lwrite return on failure

inline constexpr int FILE_BEGIN = 0;
inline constexpr int FILE_CURRENT = 1;
inline constexpr int FILE_END = 2;

struct OFSTRUCT {
    int nErrCode = 0;  // errno of the last failure
};

// Opens `path`. OF_CREATE opens it for saving, as a shell redirection would, and keeps a
// regular file as it was until _lclose finds every call succeeded, so a failed save never
// destroys the previous file:
// - a device, FIFO or pipe (also named by a /proc/self/fd link) is written in place;
// - a file the user may not write is refused (HFILE_ERROR), as a plain open for writing is;
// - a symbolic link is followed, a dangling one creates the file it names, a loop is refused;
// - the content goes to a temporary file first (unnamed where the file system allows, else of
//   a short name beside the target), which on close replaces a file of one link by a rename,
//   given its mode and owner, or is copied over the target in place when that keeps what a
//   rename would lose (more than one hard link, an owner we may not give, a directory we may
//   not write), or becomes the new file;
// - SIGXFSZ at its default is ignored from then on, so a file size limit is a failed write.
// OF_EXIST only tests for the file and closes it again. OF_PROMPT asks the missing-file prompt
// (when one is installed) whether to retry.
HFILE OpenFile(const char* path, OFSTRUCT* of, UINT style);
UINT _lread(HFILE f, void* buffer, UINT count);
UINT _lwrite(HFILE f, const void* buffer, UINT count);
// One piece of a gathered write.
struct FilePiece {
    const void* bytes;
    UINT count;
};
// Writes the pieces one after the other in as few system calls as the system takes (writev), as
// `count` _lwrite calls would: the bytes written, or FILE_IO_ERROR. Each piece counts as one
// _lwrite for the write seam; the pieces before a failing one are written.
UINT _lwritev(HFILE f, const FilePiece* pieces, int count);
LONG _llseek(HFILE f, LONG offset, int origin);
// Returns 0, or HFILE_ERROR when a created file could not be put in place (it is then removed).
// A created file is put in place only when none of its calls failed (write, seek, the flush of
// its bytes to disk, the close); its directory is flushed after the rename, and a failure there
// is reported too.
HFILE _lclose(HFILE f);
// Closes a file without putting a created file in place: the previous file stays as it was.
void AbandonFile(HFILE f);
// Whether `bytes` more fit on the file system the open file is written to (its free space for
// the user). A device, FIFO or terminal always has room.
BOOL FileHasRoomFor(HFILE f, unsigned long long bytes);
// Whether the open file can be positioned (not a pipe, FIFO, socket or terminal).
BOOL FileCanSeek(HFILE f);
// Length in bytes of the open file, or -1.
long long filelength(HFILE f);

// The missing-file prompt behind OF_PROMPT: returns true to retry. None is installed by
// default, so a missing file simply fails to open.
using MissingFilePrompt = bool (*)(const char* path);
void SetMissingFilePrompt(MissingFilePrompt prompt);

// Test seams: the n-th call of a kind from now (1 = the next) fails as the system call would
// (EIO); 0 disables. Flush counts the flushes to disk of _lclose: a created file's own, then its
// directory's after the rename.
enum class FileCall { Write, Seek, Flush, Close };
void SetFileCallFailure(FileCall call, int n);
void ClearFileCallFailures();
// The n-th _lwrite from now fails (SetFileCallFailure(FileCall::Write, n)).
void SetWriteFailure(int n);
