// Directory listing and file search over POSIX: names are taken byte for byte as the file system
// stores them, whatever their encoding.
#include "platform/dir_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Walks pattern and name together, recursing only at a '*'; the whole name must be used up, so "a"
// does not match "ab".
bool Match(const char* p, const char* n)
{
    for (; *p; ++p, ++n) {
        if (*p == '*') {
            // A run of stars means the same as one, and folding it saves a nested recursion for
            // each.
            while (p[1] == '*')
                ++p;
            // Tries the remaining pattern at each suffix of the name, the empty one included, so a
            // final '*' matches nothing too. For "*.voc" and "a.voc", the suffix "a.voc" fails and
            // ".voc" matches.
            for (const char* rest = n;; ++rest) {
                if (Match(p + 1, rest))
                    return true;
                if (!*rest)
                    return false;
            }
        }
        if (!*n || (*p != '?' && Lower(*p) != Lower(*n)))
            return false;
    }
    return !*n;
}

// Sorted as a reader expects: letter case aside first, then byte order.
bool ListOrder(const std::string& a, const std::string& b)
{
    std::string la(a), lb(b);
    std::transform(la.begin(), la.end(), la.begin(), Lower);
    std::transform(lb.begin(), lb.end(), lb.begin(), Lower);
    // Names equal but for case fall back to byte order, so "A" comes before "a" and the order
    // stays fixed.
    return la != lb ? la < lb : a < b;
}

bool IsRegularFile(const std::string& path)
{
    // stat follows symbolic links, so a link counts as what it points to, and a dangling one as
    // neither file nor directory.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> Names(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    // A directory that cannot be opened reads as an empty one.
    if (!dir)
        return names;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), ListOrder);
    return names;
}
}  // namespace

DirEntryParts SplitDirEntry(const std::string& entry)
{
    auto slash = entry.rfind('/');
    if (slash == std::string::npos)
        return {"", entry};
    // The slash stays with the directory, so callers can append a name directly; "/x" splits into
    // "/" and "x".
    return {entry.substr(0, slash + 1), entry.substr(slash + 1)};
}

bool HasWildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool WildcardMatch(const std::string& pattern, const std::string& name) { return Match(pattern.c_str(), name.c_str()); }

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string ExpandHome(const std::string& directory)
{
    // Forms such as "~bob/" are not expanded and pass through as ordinary names.
    if (directory != "~" && directory.rfind("~/", 0) != 0)
        return directory;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/") + directory.substr(1);
}

std::string CurrentDirectory()
{
    std::string path(256, '\0');
    for (;;) {
        if (::getcwd(path.data(), path.size()))
            return path.c_str();
        if (errno != ERANGE)
            return "";
        // ERANGE means the path did not fit, so the buffer doubles (256, 512, ...) until it does;
        // other errors end the loop.
        path.resize(path.size() * 2);
    }
}

std::vector<DirLine> ListDirectory(const std::string& pattern, bool directories, bool roots)
{
    const bool hidden = !pattern.empty() && pattern[0] == '.';
    std::vector<DirLine> files, subdirectories;
    for (const std::string& name : Names("")) {
        if (name[0] == '.' && !hidden)
            continue;
        // Subdirectories are not held against the pattern, so "*.voc" still lists them all.
        if (IsDirectory(name)) {
            // A subdirectory called "~" must not read as the home directory.
            if (directories)
                subdirectories.push_back(
                    {"[" + name + "]", (name == "~" ? "./~" : name) + "/", DirLineKind::Directory});
        } else if (IsRegularFile(name) && WildcardMatch(pattern, name)) {
            files.push_back({name, name, DirLineKind::File});
        }
    }
    std::vector<DirLine> lines = files;
    if (directories && CurrentDirectory() != "/")
        lines.push_back({DIR_LINE_PARENT, "../", DirLineKind::Directory});
    lines.insert(lines.end(), subdirectories.begin(), subdirectories.end());
    if (roots) {
        lines.push_back({DIR_LINE_ROOT, "/", DirLineKind::Directory});
        lines.push_back({DIR_LINE_HOME, "~/", DirLineKind::Directory});
    }
    return lines;
}

bool FindFirstFile(const std::string& name, std::string* found)
{
    DirEntryParts parts = SplitDirEntry(name);
    if (parts.name.empty())
        return false;
    const std::string directory = ExpandHome(parts.directory);
    const bool hidden = parts.name[0] == '.';
    // The exact spelling is tried before the scan, which would otherwise return whichever case
    // variant sorts first.
    if (IsRegularFile(directory + parts.name)) {
        *found = parts.name;
        return true;
    }
    // Names are compared literally, without wildcards. Typing "song.voc" where only "SONG.VOC" and
    // "Song.voc" exist finds "SONG.VOC", first in list order; on failure *found is left untouched.
    for (const std::string& stored : Names(directory))
        if ((hidden || stored[0] != '.') && SameNameIgnoringCase(stored, parts.name) &&
            IsRegularFile(directory + stored)) {
            *found = stored;
            return true;
        }
    return false;
}
