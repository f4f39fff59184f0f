// The first-copy lock and the module's window classes shared through it.
#include "platform/qt/instance.h"

#include <QColor>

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

namespace {
InstanceObject thisInstance{0};
InstanceObject previousInstance{0};
bool detected = false;
HINSTANCE previous = nullptr;
int lockFd = -1;  // held for the whole run by the first copy
std::list<WindowClassEntry> borrowed;
std::list<GdiObject> borrowedObjects;

// Identifies the program file, so classes are only borrowed from a copy of the same build.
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

// Procedures are shared as offsets from a function of the same program file.
std::intptr_t Anchor() { return reinterpret_cast<std::intptr_t>(&ModuleIdentity); }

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

void PublishClass(const WindowClassEntry& entry)
{
    if (lockFd < 0)
        return;
    const WNDCLASS& wc = entry.wc;
    std::ostringstream line;
    line << "class " << entry.name << ' ' << wc.style << ' '
         << (reinterpret_cast<std::intptr_t>(wc.lpfnWndProc) - Anchor()) << ' '
         << (wc.hbrBackground ? long(FromQColor(wc.hbrBackground->color)) : -1L) << ' '
         << (entry.menuName.empty() ? "-" : entry.menuName) << ' '
         << (wc.hIcon && !wc.hIcon->resourceName.empty() ? wc.hIcon->resourceName : "-") << '\n';
    std::string text = line.str();
    lseek(lockFd, 0, SEEK_END);
    if (write(lockFd, text.data(), text.size()) < 0)
        text.clear();
}

const WindowClassEntry* ClassOfPreviousInstance(const char* name)
{
    for (const auto& entry : borrowed)
        if (strcasecmp(entry.name.c_str(), name) == 0)
            return &entry;
    if (!previous)
        return nullptr;
    int fd = open(InstanceLockPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return nullptr;
    std::string text = ReadAndClose(fd);
    if (text.empty())
        return nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word, className, menu, icon;
        UINT style = 0;
        long long offset = 0;
        long brush = -1;
        if (!(fields >> word >> className >> style >> offset >> brush >> menu >> icon) || word != "class" ||
            strcasecmp(className.c_str(), name) != 0)
            continue;
        WindowClassEntry entry;
        entry.name = className;
        entry.menuName = menu == "-" ? "" : menu;
        entry.wc.style = style;
        entry.wc.lpfnWndProc = reinterpret_cast<WindowProc>(Anchor() + offset);
        if (brush >= 0) {
            borrowedObjects.push_back(GdiObject{GdiObject::Brush, ToQColor(COLORREF(brush)), 1, {}, true, {}});
            entry.wc.hbrBackground = &borrowedObjects.back();
        }
        // Like the brush, the icon of a borrowed class lives as long as this copy.
        if (HICON loaded = icon != "-" ? LoadIcon(ThisInstance(), icon.c_str()) : nullptr) {
            borrowedObjects.push_back(*loaded);
            borrowedObjects.back().stock = true;
            DeleteObject(loaded);
            entry.wc.hIcon = &borrowedObjects.back();
        }
        entry.wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        borrowed.push_back(entry);
        WindowClassEntry& kept = borrowed.back();
        kept.wc.lpszClassName = kept.name.c_str();
        kept.wc.lpszMenuName = kept.menuName.empty() ? nullptr : kept.menuName.c_str();
        return &kept;
    }
    return nullptr;
}
