// The missing-file question, as a message box over the active window.
#include "platform/missing_file_prompt.h"

#include "platform/files.h"
#include "platform/msgbox.h"

#include <string>

namespace {
// Installing copies the caption here and registers the question as the prompt for missing files;
// the caption is read at each question, so a later install changes it.
std::string questionCaption;
}

bool AskRetryMissingFile(const char* path)
{
    std::string text = std::string("Cannot find file ") + path + ".\nCheck that it is there, then choose Retry.";
    return MessageBox(nullptr, text.c_str(), questionCaption.c_str(), MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY;
}

void InstallMissingFilePrompt(const char* caption)
{
    questionCaption = caption;
    SetMissingFilePrompt(AskRetryMissingFile);
}
