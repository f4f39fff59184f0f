// The first-copy lock (it holds only the first copy's identity) and the module's window classes a
// later copy uses.
#include "platform/qt/instance.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
InstanceObject thisInstance{0};
InstanceObject previousInstance{0};
bool detected = false;
HINSTANCE previous = nullptr;
int lockFd = -1;                       // held for the whole run by the first copy
std::list<WindowClassEntry> borrowed;  // module classes this copy uses without registering them
std::list<GdiObject> borrowedObjects;  // their brushes and icons, which live as long as this copy

struct DeclaredClass {
    std::string name;
    WNDCLASS (*describe)(HINSTANCE);
};

// Filled while the program's static objects are made, before any other use.
std::vector<DeclaredClass>& ModuleClasses()
{
    static std::vector<DeclaredClass> declared;
    return declared;
}

// Identifies the program file: only a copy of the same build counts as the previous instance.
std::string ModuleIdentity()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "unknown";
    path[n] = 0;
    struct stat st {};
    stat(path, &st);
    std::ostringstream id;
    id << path << ':' << st.st_size << ':' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec;
    return id.str();
}

std::string Sanitized(const char* s)
{
    std::string out;
    for (const char* p = s; *p; ++p)
        out += (std::isalnum(static_cast<unsigned char>(*p)) || *p == '.') ? *p : '_';
    return out;
}

// What the lock file holds (at most 8 KiB); the descriptor is closed.
std::string ReadAndClose(int fd)
{
    char buffer[8192];
    ssize_t n = pread(fd, buffer, sizeof buffer, 0);
    close(fd);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}
}  // namespace

std::string InstanceLockPath()
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string base = (dir && *dir) ? dir : "/tmp";
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        display = std::getenv("WAYLAND_DISPLAY");
    return base + "/tavro-" + std::to_string(getuid()) + "-" + Sanitized(display ? display : "none") + ".lock";
}

HINSTANCE ThisInstance()
{
    thisInstance.pid = getpid();
    return &thisInstance;
}

void ForgetPreviousInstance()
{
    if (lockFd >= 0)
        close(lockFd);
    lockFd = -1;
    detected = false;
    previous = nullptr;
}

HINSTANCE DetectPreviousInstance()
{
    if (detected)
        return previous;
    detected = true;
    std::string path = InstanceLockPath();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return previous;  // no place for a lock: behave as the first copy
    // Only our own plain file counts; one planted by someone else in a shared directory is left alone.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        close(fd);
        return previous;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd = fd;
        if (ftruncate(fd, 0) == 0) {
            std::string head = "module " + ModuleIdentity() + "\npid " + std::to_string(getpid()) + "\n";
            if (write(fd, head.data(), head.size()) < 0)
                head.clear();
        }
        return previous;
    }
    // Another copy holds the lock. It counts as our previous instance only when it runs the
    // same program file; an older or newer build keeps its classes to itself.
    std::string text = ReadAndClose(fd);
    if (text.empty())
        return previous;
    std::istringstream in(text);
    std::string word, module;
    in >> word >> module;
    if (word != "module" || module != ModuleIdentity())
        return previous;
    in >> word >> previousInstance.pid;
    previous = &previousInstance;
    return previous;
}

ModuleClass::ModuleClass(const char* name, WNDCLASS (*describe)(HINSTANCE))
{
    if (name && describe)
        ModuleClasses().push_back(DeclaredClass{name, describe});
}

const WindowClassEntry* ClassOfPreviousInstance(const char* name)
{
    if (!name)
        return nullptr;
    for (const auto& entry : borrowed)
        if (strcasecmp(entry.name.c_str(), name) == 0)
            return &entry;
    if (!previous)
        return nullptr;
    for (const DeclaredClass& declared : ModuleClasses()) {
        if (strcasecmp(declared.name.c_str(), name) != 0)
            continue;
        // The class as the first copy registered it, its brush and icon made in this process;
        // like a registered class, it lives as long as this copy.
        WNDCLASS wc = declared.describe(ThisInstance());
        for (HGDIOBJ* object : {&wc.hbrBackground, &wc.hIcon})
            if (*object) {
                borrowedObjects.push_back(**object);
                borrowedObjects.back().stock = true;
                DeleteObject(*object);
                *object = &borrowedObjects.back();
            }
        WindowClassEntry entry{wc, declared.name, wc.lpszMenuName ? wc.lpszMenuName : ""};
        borrowed.push_back(entry);
        WindowClassEntry& kept = borrowed.back();
        kept.wc.lpszClassName = kept.name.c_str();
        kept.wc.lpszMenuName = kept.menuName.empty() ? nullptr : kept.menuName.c_str();
        return &kept;
    }
    return nullptr;
}
