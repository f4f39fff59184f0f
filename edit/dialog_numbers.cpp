// The effect dialogs' arithmetic: typed numbers and the factors made of them.
#include "edit/dialog_numbers.h"

short ParseDialogNumber(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    long long value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text++ - '0');
        if (value > 0xFFFFFF)
            value &= 0xFFFF;  // only the low 16 bits are kept
    }
    if (negative)
        value = -value;
    return static_cast<short>(static_cast<unsigned short>(value & 0xFFFF));
}

float AmplifyFactor(short percent, BOOL increase)
{
    double p = percent / 100.0;
    double v = increase ? 1.0 + p : 1.0 - p;
    return static_cast<float>(v < 0.0 ? 0.0 : v);
}

float EchoFactor(short percent) { return static_cast<float>(percent / 100.0); }
