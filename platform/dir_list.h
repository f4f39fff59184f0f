// Directory listing and file search behind the file dialog, without a toolkit: an entry split
// into directory and pattern, wildcards matched without regard to letter case, the lines of a
// directory's list and the first file that matches a typed name.
#pragma once

#include <string>
#include <vector>

// The lines that stand for the parent, the root and the home directory.
inline constexpr const char* DIR_LINE_PARENT = "[..]";
inline constexpr const char* DIR_LINE_ROOT = "[/]";
inline constexpr const char* DIR_LINE_HOME = "[~]";

struct DirEntryParts {
    std::string directory;  // up to and with the last '/', "" when there is none
    std::string name;       // what follows it
};
DirEntryParts SplitDirEntry(const std::string& entry);

bool HasWildcards(const std::string& text);
// '*' any run, '?' any one byte; ASCII letters match either case, other bytes only themselves.
bool WildcardMatch(const std::string& pattern, const std::string& name);
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

// A directory the user may give: "~" and "~/..." stand for the home directory.
std::string ExpandHome(const std::string& directory);
// The current directory, "" when it cannot be had (it was removed).
std::string CurrentDirectory();

enum class DirLineKind { File, Directory };
struct DirLine {
    std::string text;    // as listed: "song.voc", "[sub]", "[..]", "[/]", "[~]"
    std::string target;  // what choosing it gives: the file name, or a directory followed by '/'
    DirLineKind kind;
};
// The list for `pattern` in the current directory: the regular files that match it, sorted;
// then, with `directories`, the parent "[..]" (not at the root) and the subdirectories in
// brackets, sorted; then, with `roots`, the root and the home directory. Names beginning with
// '.' are left out unless the pattern begins with '.'.
std::vector<DirLine> ListDirectory(const std::string& pattern, bool directories, bool roots);

// The regular file `name` names in the current directory (or in the directory part of `name`),
// the very name first, else the first one equal but for letter case; its stored name without
// directory goes to `found`. Names beginning with '.' count only when `name` begins with one.
bool FindFirstFile(const std::string& name, std::string* found);
