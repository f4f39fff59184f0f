// The Open/Save file dialog: the directory list, the typed name and the file type.
#pragma once

#include "include/brelm31.h"
#include "platform/dialog.h"

// What the callers list: files, subdirectories, the root and the home directory.
inline constexpr UINT FILE_DIALOG_ATTR = 0x4010;

// Runs "OPENFILE" over `owner` on the pattern szFileSpecIn (kept in the shared szFileSpec while
// the dialog runs, and given back as the dialog leaves it); on OK fills the directory (ending in '/')
// and the name of the chosen file, bExists and the file type (bVocFile, bWavFile). Returns 1 for
// OK, 0 for Cancel (szFileName is then as before). bOpen chooses opening or saving.
int DoFileOpenDlg(HINSTANCE instance, HWND owner, char* szFileSpecIn, const char* szDefExtIn, UINT wFileAttrIn,
                  char* szFilePathOut, char* szFileNameOut);
BOOL FILEOPENDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

extern char szDefExt[5];             // tried after a typed name that is not found
extern UINT wFileAttr;               // listing attributes
extern char curpath[FILE_NAME_MAX];  // the current directory when the dialog opened
