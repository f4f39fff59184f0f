// The command table and the file commands: Open (also of the file named on the command line
// and of a file dropped on the window), Save, Save As, Exit and New.
#include "shell/commands.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "shell/menu_commands.h"
#include "shell/shell.h"
#include "shell/sound.h"
#include "view/file_dialog.h"
#include "voice/file_name.h"
#include "voice/image.h"
#include "voice/load.h"
#include "voice/save.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {
CommandObserver observer = nullptr;

int RunFileDialog(HWND hwnd)
{
    return DoFileOpenDlg(hInst, hwnd, szFileSpec, ".voc", FILE_DIALOG_ATTR, szFilePath, szFileName);
}

// A file's place and kind as the file dialog gives them.
struct FileChoice {
    char path[FILE_NAME_MAX];
    char name[FILE_NAME_MAX];
    BOOL voc, wav;

    void Take()
    {
        std::strcpy(path, szFilePath);
        std::strcpy(name, szFileName);
        voc = bVocFile;
        wav = bWavFile;
    }
    void Put() const
    {
        std::strcpy(szFilePath, path);
        std::strcpy(szFileName, name);
        bVocFile = voc;
        bWavFile = wav;
    }
};

// Open after the save question: reads the file named by szFilePath, szFileName and the kind.
void ReadChosenFile(HWND hwnd)
{
    ShowWindow(hwndscroll, SW_HIDE);
    if (LoadVoiceFile()) {
        EnableMenuItem(hMenu, CMD_SAVEAS, MF_ENABLED);
        EnableMenuItem(hMenu, MENU_POS_EFFECTS, MF_BYPOSITION | MF_ENABLED);
        EnableMenuItem(hMenu, MENU_POS_COMPRESSION, MF_BYPOSITION | MF_ENABLED);
        DrawMenuBar(hwnd);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Open(HWND hwnd, LPARAM)
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    bOpen = 1;
    std::strcpy(szLastFile, szFileName);
    // The file to open is kept apart while the save question runs: saving then writes the
    // document in memory under its own name, and a Save As there does not change what is opened.
    static FileChoice document, chosen;
    document.Take();
    if (!RunFileDialog(hwnd))
        return;
    chosen.Take();
    document.Put();
    New();
    if (bCancel)
        return;
    chosen.Put();
    ReadChosenFile(hwnd);
}

void Save(HWND hwnd, LPARAM)
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    if (bDataSaved || !bDataFileLoaded)
        return;
    // A case-sensitive file system: only the very same name is the file in memory.
    if (std::strcmp(szLastFile, szFileName) != 0) {
        SendMessage(hwnd, WM_COMMAND, CMD_SAVEAS, 0);
        return;
    }
    SetDataPointer(0);
    if (WriteVoiceData()) {
        EnableMenuItem(hMenu, CMD_SAVE, MF_GRAYED);
        DrawMenuBar(hwnd);
    } else {
        bCancel = 1;
    }
}

void SaveAs(HWND hwnd, LPARAM)
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    if (!bDataFileLoaded)
        return;
    bOpen = 0;
    bCancel = 0;
    static FileChoice before;
    before.Take();
    if (!RunFileDialog(hwnd)) {
        bCancel = 1;
        return;
    }
    if (bExists) {
        int answer = MessageBox(hwnd, "File exists. Overwrite?", QUESTION_CAPTION, MB_YESNOCANCEL | MB_ICONQUESTION);
        // Unless overwriting, the directory and the kind go back with the name, so that Save
        // still writes the file in memory where and as it was.
        if (answer != IDYES) {
            before.Put();
            std::strcpy(szFileName, szFileOld);
        }
        if (answer == IDCANCEL) {
            bCancel = 1;
            return;
        }
        if (answer == IDNO) {
            // Another name: the command again does all the writing.
            SendMessage(hwnd, WM_COMMAND, CMD_SAVEAS, 0);
            return;
        }
    }
    SetDataPointer(0);
    if (WriteVoiceData()) {
        std::strcpy(szLastFile, szFileName);
        InvalidateRect(hwnd, nullptr, TRUE);
        EnableMenuItem(hMenu, CMD_SAVE, MF_GRAYED);
        DrawMenuBar(hwnd);
    } else {
        bCancel = 1;
    }
}

void Exit(HWND hwnd, LPARAM)
{
    bCancel = 0;
    std::strcpy(szLastFile, szFileName);
    New();
    if (!bCancel)
        SendMessage(hwnd, WM_CLOSE, 0, 0);
}

void NewCommand(HWND hwnd, LPARAM)
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    std::strcpy(szLastFile, szFileName);
    New();
    if (!bCancel) {
        ShowWindow(hwndscroll, SW_HIDE);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// The value edits report their focus: what is typed there is written back into the block later.
void EditField(HWND, LPARAM lParam)
{
    if (HIWORD(lParam) != EN_SETFOCUS)
        return;
    bBlockDataChanged = 1;
    bDataSaved = 0;
}

void BigEditField(HWND hwnd, LPARAM lParam)
{
    SetDataPointer(wCurrentBlock);
    EditField(hwnd, lParam);
}

struct Command {
    WPARAM id;
    void (*run)(HWND, LPARAM);
};

// Ids not listed do nothing.
const Command COMMANDS[] = {
    {CMD_PLAY, Play},
    {CMD_STOP, Stop},
    {CMD_RECORD, Record},
    {CMD_PAUSE, Pause},
    {CMD_START, StartRecording},
    {CMD_PLAYCLIP, PlayClipboard},
    {CMD_ABOUT, About},
    {CMD_EDIT, EditField},
    {CMD_BIGEDIT, BigEditField},
    {CMD_OPEN, Open},
    {CMD_SAVE, Save},
    {CMD_SAVEAS, SaveAs},
    {CMD_EXIT, Exit},
    {CMD_NEW, NewCommand},
    {CMD_CUT, Cut},
    {CMD_COPY, Copy},
    {CMD_PASTE, Paste},
    {CMD_MERGE, MergeClipboard},
    {CMD_CLEARCLIP, ClearClipboard},
    {CMD_INSERTBLOCK, InsertNewBlock},
    {CMD_DELETEBLOCK, DeleteBlock},
    {CMD_HARDWARE, Hardware},
    {CMD_DATAFILE, DataFile},
    {CMD_INVERT, InvertEffect},
    {CMD_ECHO, EchoEffect},
    {CMD_AMPLIFY, AmplifyEffect},
    {CMD_FILTER, FilterEffect},
    {CMD_FADEIN, FadeInEffect},
    {CMD_FADEOUT, FadeOutEffect},
    {CMD_PACK4, PackFourBits},
    {CMD_UNPACK, UnpackToEightBits},
    {CMD_SILENCEPACK, PackSilence},
    {CMD_HELP, Help},
};
}  // namespace

void DoCommand(HWND hwnd, WPARAM id, LPARAM lParam)
{
    hMenu = GetMenu(hwnd);
    if (observer)
        observer(id);
    for (const Command& command : COMMANDS)
        if (command.id == id) {
            command.run(hwnd, lParam);
            return;
        }
}

void ObserveCommands(CommandObserver o) { observer = o; }

namespace {
// Names the file of the command line or of a drop as the document's file, of the kind its
// extension says. The directory absolute, as the dialog gives it, so that a later change of the
// working directory does not move the document.
void NameArgumentFile(const char* path)
{
    FileKind kind = FileKind::Voc;
    KindFromExtension(path, &kind);
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path full = fs::absolute(path, error);
    if (error)
        full = path;
    std::string directory = full.parent_path().lexically_normal().string();
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    NameDocumentFile(directory + full.filename().string(), kind);
}

// Whether the file would load, its message shown when not; the document, its name and its kind
// stay as they are.
bool FileLoads(const char* path)
{
    static FileChoice document;
    document.Take();
    NameArgumentFile(path);
    const bool loads = CheckVoiceFile() != 0;
    document.Put();
    return loads;
}
}  // namespace

void OpenFileArgument(HWND hwnd, const char* path)
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    bOpen = 1;
    std::strcpy(szLastFile, szFileName);
    New();
    if (bCancel)
        return;
    std::strcpy(szFileOld, szFileName);
    NameArgumentFile(path);
    std::string pattern = std::string(szFilePath) + "*.voc";
    if (pattern.size() < FILE_NAME_MAX)
        std::strcpy(szFileSpec, pattern.c_str());
    ReadChosenFile(hwnd);
}

BOOL TakesDroppedFile(HWND hwnd)
{
    if (bPlay || bClipPlay || bAbout || bRecord)
        return FALSE;
    HMENU menu = GetMenu(hwnd);
    return GetMenuState(menu, MENU_POS_FILE, MF_BYPOSITION) == MF_ENABLED &&
           GetMenuState(menu, CMD_OPEN, MF_BYCOMMAND) == MF_ENABLED;
}

void OpenDroppedFile(HWND hwnd, HDROP drop)
{
    const bool one = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0) == 1;
    std::vector<char> path(DragQueryFile(drop, 0, nullptr, 0) + 1);
    DragQueryFile(drop, 0, path.data(), UINT(path.size()));
    DragFinish(drop);
    // Playing may have begun between the drop and this message. The file is checked before the
    // save question, so that nobody is asked to save for a file that cannot be opened and a bad
    // file leaves the document as it was; the save question still comes before the open, which
    // reads the file again and, should it have changed since, shows its message as Open does.
    if (one && TakesDroppedFile(hwnd) && FileLoads(path.data()))
        OpenFileArgument(hwnd, path.data());
}
