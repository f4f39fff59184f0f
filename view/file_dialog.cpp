// The Open/Save file dialog's procedure: browsing by pattern, directory and list, the file type
// buttons, and the choice of an existing or a new file.
#include "view/file_dialog.h"

#include "include/ids.h"
#include "platform/controls.h"
#include "platform/dir_dialog.h"
#include "platform/dir_list.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>
#include <unistd.h>

char szDefExt[5] = "";
UINT wFileAttr = 0;
char curpath[FILE_NAME_MAX] = "";

namespace {
constexpr int ENTRY_LIMIT = 80;

// Appends `tail` to the name buffer unless it would overflow; false then.
bool Append(char* buffer, const char* tail)
{
    std::size_t n = std::strlen(buffer), m = std::strlen(tail);
    if (n + m >= FILE_NAME_MAX)
        return false;
    std::memcpy(buffer + n, tail, m + 1);
    return true;
}

bool Fits(const std::string& text) { return text.size() < FILE_NAME_MAX; }

bool Contains(const char* text, const char* part) { return strcasestr(text, part) != nullptr; }

void List(HWND dialog, char* entry) { DlgDirList(dialog, entry, ID_FILE_LIST, ID_FILE_DIRECTORY, wFileAttr); }

void InitDialog(HWND dialog)
{
    std::string cwd = CurrentDirectory();
    std::strcpy(curpath, Fits(cwd) ? cwd.c_str() : "");
    SendDlgItemMessage(dialog, ID_FILE_ENTRY, EM_LIMITTEXT, ENTRY_LIMIT, 0);
    if (!DlgDirList(dialog, szFileSpec, ID_FILE_LIST, ID_FILE_DIRECTORY, wFileAttr)) {
        // The directory of the last run may have gone: the pattern in the current one.
        std::string pattern = SplitDirEntry(szFileSpec).name;
        std::strcpy(szFileSpec, HasWildcards(pattern) ? pattern.c_str() : "*.voc");
        List(dialog, szFileSpec);
    }
    if (Contains(szFileSpec, ".VOC"))
        CheckRadioButton(dialog, ID_FILE_VOC, ID_FILE_SND, ID_FILE_VOC);
    if (Contains(szFileSpec, ".WAV"))
        CheckRadioButton(dialog, ID_FILE_VOC, ID_FILE_SND, ID_FILE_WAV);
    if (Contains(szFileSpec, ".SND"))
        CheckRadioButton(dialog, ID_FILE_VOC, ID_FILE_SND, ID_FILE_SND);
    if (!bOpen)
        SetDlgItemText(dialog, ID_FILE_NAME_LABEL, "Save File Name:");
    SetDlgItemText(dialog, ID_FILE_ENTRY, szFileSpec);
    EnableWindow(GetDlgItem(dialog, ID_FILE_OK), szFileSpec[0] != 0);
}

void SelectionChanged(HWND dialog)
{
    if (DlgDirSelect(dialog, szFileName, FILE_NAME_MAX, ID_FILE_LIST) && !Append(szFileName, szFileSpec)) {
        MessageBeep(0);
        return;
    }
    SetDlgItemText(dialog, ID_FILE_ENTRY, szFileName);
}

void DoubleClicked(HWND dialog)
{
    if (DlgDirSelect(dialog, szFileName, FILE_NAME_MAX, ID_FILE_LIST)) {
        if (!Append(szFileName, szFileSpec)) {
            MessageBeep(0);
            return;
        }
        List(dialog, szFileName);
        SetDlgItemText(dialog, ID_FILE_ENTRY, szFileSpec);
        return;
    }
    SetDlgItemText(dialog, ID_FILE_ENTRY, szFileName);
    SendMessage(dialog, WM_COMMAND, ID_FILE_OK, MAKELONG(0, BN_CLICKED));
}

void TypeChosen(HWND dialog, int id)
{
    CheckRadioButton(dialog, ID_FILE_VOC, ID_FILE_SND, id);
    std::strcpy(szFileSpec, id == ID_FILE_VOC ? "*.VOC" : id == ID_FILE_WAV ? "*.WAV" : "*.SND");
    List(dialog, szFileSpec);
    SetDlgItemText(dialog, ID_FILE_ENTRY, szFileSpec);
}

// The listing changed directory or pattern from the entry: the pattern it left is the new one.
void TakePattern(HWND dialog, const char* left)
{
    std::memmove(szFileSpec, left, std::strlen(left) + 1);
    SetDlgItemText(dialog, ID_FILE_ENTRY, szFileSpec);
}

void Ok(HWND dialog)
{
    GetDlgItemText(dialog, ID_FILE_ENTRY, szFileName, FILE_NAME_MAX);
    const std::size_t n = std::strlen(szFileName);
    if (n == 0)
        return;
    // A directory typed with its '/': list it with the current pattern.
    if (szFileName[n - 1] == '/' && !Append(szFileName, szFileSpec)) {
        MessageBeep(0);
        return;
    }
    if (HasWildcards(szFileName)) {
        char entry[FILE_NAME_MAX];
        std::strcpy(entry, szFileName);
        if (DlgDirList(dialog, entry, ID_FILE_LIST, ID_FILE_DIRECTORY, wFileAttr))
            TakePattern(dialog, entry);
        else
            MessageBeep(0);
        return;
    }
    // A directory named without '/': entered, the pattern kept.
    {
        std::string asDirectory = std::string(szFileName) + "/" + szFileSpec;
        char entry[FILE_NAME_MAX];
        if (Fits(asDirectory)) {
            std::strcpy(entry, asDirectory.c_str());
            if (DlgDirList(dialog, entry, ID_FILE_LIST, ID_FILE_DIRECTORY, wFileAttr)) {
                TakePattern(dialog, entry);
                return;
            }
        }
    }
    // A file name; one with a directory part is looked for there, and that directory is entered
    // so that the path recorded and the name agree.
    szFileName[n] = 0;
    DirEntryParts parts = SplitDirEntry(szFileName);
    if (!parts.directory.empty()) {
        std::string entry = parts.directory + szFileSpec;
        char list[FILE_NAME_MAX];
        if (!Fits(entry) || parts.name.empty()) {
            MessageBeep(0);
            return;
        }
        std::strcpy(list, entry.c_str());
        if (!DlgDirList(dialog, list, ID_FILE_LIST, ID_FILE_DIRECTORY, wFileAttr)) {
            MessageBeep(0);
            return;
        }
        std::strcpy(szFileName, parts.name.c_str());
        SetDlgItemText(dialog, ID_FILE_ENTRY, szFileName);
    }
    std::string typed = szFileName;
    std::string found;
    bool exists = FindFirstFile(typed, &found) || FindFirstFile(typed + szDefExt, &found);
    if (exists) {
        bExists = 1;
        std::strcpy(szFileName, found.c_str());
    } else if (bOpen) {
        MessageBeep(0);
        return;
    } else {
        bExists = 0;
        std::strcpy(szFileName, typed.c_str());  // the OEM to ANSI conversion is the identity here
    }

    char path[FILE_NAME_MAX];
    GetDlgItemText(dialog, ID_FILE_DIRECTORY, path, FILE_NAME_MAX);
    std::string directory = path;
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    if (!Fits(directory + "*.voc")) {
        MessageBeep(0);
        return;
    }
    std::strcpy(szFilePath, directory.c_str());

    if (IsDlgButtonChecked(dialog, ID_FILE_VOC)) {
        bVocFile = 1;
        bWavFile = 0;
    } else {
        bVocFile = 0;
    }
    if (IsDlgButtonChecked(dialog, ID_FILE_WAV)) {
        bWavFile = 1;
        bVocFile = 0;
    } else {
        bWavFile = 0;
    }

    if (::chdir(curpath) != 0) {
        // The directory the dialog began in is gone; the chosen file's path is absolute anyway.
    }
    std::strcpy(szFileSpec, szFilePath);
    std::strcat(szFileSpec, "*.voc");
    EndDialog(dialog, 1);
}

void Cancel(HWND dialog)
{
    if (::chdir(curpath) != 0) {
        // As above: nothing to go back to.
    }
    std::strcpy(szFileName, szFileOld);
    EndDialog(dialog, 0);
}
}  // namespace

BOOL FILEOPENDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        InitDialog(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    const WORD code = HIWORD(lParam);
    switch (int(wParam)) {
    case ID_FILE_ENTRY:
        if (code == EN_CHANGE)
            EnableWindow(GetDlgItem(dialog, ID_FILE_OK), GetWindowTextLength(GetDlgItem(dialog, ID_FILE_ENTRY)) > 0);
        return TRUE;
    case ID_FILE_LIST:
        if (code == LBN_SELCHANGE)
            SelectionChanged(dialog);
        else if (code == LBN_DBLCLK)
            DoubleClicked(dialog);
        return TRUE;
    case ID_FILE_VOC:
    case ID_FILE_WAV:
    case ID_FILE_SND:
        if (code == BN_CLICKED)
            TypeChosen(dialog, int(wParam));
        return TRUE;
    case ID_FILE_OK: Ok(dialog); return TRUE;
    case ID_FILE_CANCEL: Cancel(dialog); return TRUE;
    default: return FALSE;
    }
}

int DoFileOpenDlg(HINSTANCE instance, HWND owner, char* szFileSpecIn, const char* szDefExtIn, UINT wFileAttrIn,
                  char* szFilePathOut, char* szFileNameOut)
{
    // The procedure works on the shared pattern: a caller's own is taken in and given back.
    if (szFileSpecIn != szFileSpec)
        std::snprintf(szFileSpec, FILE_NAME_MAX, "%s", szFileSpecIn);
    std::strncpy(szDefExt, szDefExtIn ? szDefExtIn : "", sizeof szDefExt - 1);
    szDefExt[sizeof szDefExt - 1] = 0;
    std::strcpy(szFileOld, szFileName);
    wFileAttr = wFileAttrIn;
    bExists = 0;
    int result = DialogBox(instance, "OPENFILE", owner, FILEOPENDLGPROC);
    if (szFileSpecIn != szFileSpec)
        std::strcpy(szFileSpecIn, szFileSpec);
    if (szFilePathOut != szFilePath)
        std::strcpy(szFilePathOut, szFilePath);
    if (szFileNameOut != szFileName)
        std::strcpy(szFileNameOut, szFileName);
    return result == 1;
}
