// DlgDirList and DlgDirSelect through the dialog calls; the listing itself is dir_list's.
#include "platform/dir_dialog.h"
#include "platform/controls.h"
#include "platform/dir_list.h"

#include <cstring>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// What each list box was last filled with, so a chosen line is known as file or directory even
// when a file name looks like "[name]".
std::map<HWND, std::vector<DirLine>> listed;

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

int DlgDirList(HWND dialog, char* entry, int listId, int staticId, UINT attr)
{
    if (!entry)
        return 0;
    DirEntryParts parts = SplitDirEntry(entry);
    std::string directory = ExpandHome(parts.directory);
    if (!HasWildcards(parts.name)) {
        // Without wildcards the entry must be a directory, listed whole.
        std::string whole = ExpandHome(entry);
        if (whole.empty() || !IsDirectory(whole))
            return 0;
        directory = whole;
        parts.name.assign(1, '*');
    }
    if (!directory.empty() && ::chdir(directory.c_str()) != 0)
        return 0;
    if (HWND list = listId ? GetDlgItem(dialog, listId) : nullptr) {
        std::vector<DirLine> lines = ListDirectory(parts.name, attr & DDL_DIRECTORY, attr & DDL_DRIVES);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        for (const DirLine& line : lines)
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.text.c_str()));
        listed[list] = std::move(lines);
    }
    if (staticId)
        SetDlgItemText(dialog, staticId, CurrentDirectory().c_str());
    std::memmove(entry, parts.name.c_str(), parts.name.size() + 1);
    return 1;
}

BOOL DlgDirSelect(HWND dialog, char* buffer, int max, int listId)
{
    if (!buffer || max <= 0)
        return FALSE;
    buffer[0] = 0;
    HWND list = GetDlgItem(dialog, listId);
    LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
    auto it = listed.find(list);
    if (index == LB_ERR || it == listed.end() || SendMessage(list, LB_GETCOUNT, 0, 0) != LRESULT(it->second.size()))
        return FALSE;
    const DirLine& line = it->second[size_t(index)];
    if (line.target.size() + 1 > size_t(max))
        return FALSE;
    std::memcpy(buffer, line.target.c_str(), line.target.size() + 1);
    return line.kind == DirLineKind::Directory;
}
