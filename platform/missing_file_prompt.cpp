// The missing-file question, as a message box over the main window.
#include "platform/missing_file_prompt.h"

#include "include/brelm31.h"
#include "platform/files.h"
#include "platform/msgbox.h"

#include <string>

bool AskRetryMissingFile(const char* path)
{
    std::string text = std::string("Cannot find file ") + path + ".\nCheck that it is there, then choose Retry.";
    return MessageBox(hWnd, text.c_str(), "Tavro", MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY;
}

void InstallMissingFilePrompt() { SetMissingFilePrompt(AskRetryMissingFile); }
