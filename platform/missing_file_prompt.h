// The question shown when a file to be opened is missing: Retry or Cancel.
#pragma once

// Installs the prompt behind OpenFile's OF_PROMPT for an interactive program, captioned `caption`.
void InstallMissingFilePrompt(const char* caption);
// Asks whether to look for `path` again; true for Retry.
bool AskRetryMissingFile(const char* path);
