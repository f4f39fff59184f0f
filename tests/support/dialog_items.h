// A dialog item's text read back as a number, for tests of what the dialogs show.
#pragma once

#include "platform/dialog.h"

#include <cctype>
#include <climits>
#include <string>

// The number the text reads as (after leading blanks, with a sign when isSigned); *translated
// tells whether it was a number at all.
inline UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return 0;
    std::string text(std::size_t(GetWindowTextLength(control)) + 1, '\0');
    GetWindowText(control, text.data(), int(text.size()));
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return 0;
    long long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p++ - '0');
        if (value > (isSigned ? (long long)INT_MAX + (negative ? 1 : 0) : (long long)UINT_MAX))
            return 0;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p)
        return 0;
    if (translated)
        *translated = TRUE;
    return negative ? UINT(-value) : UINT(value);
}
