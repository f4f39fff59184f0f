// The one conversion between the program's texts (bytes) and the toolkit's.
#pragma once

#include <QByteArray>
#include <QString>

// The program's text for the toolkit: UTF-8 when it is valid UTF-8, else Latin-1. `count` bytes,
// or up to the terminating 0 when it is negative.
QString FromText(const char* text, qsizetype count = -1);
bool IsUtf8(const QByteArray& bytes);
// Toolkit text back for the program: Latin-1 when asked and every character fits, else UTF-8.
QByteArray ToText(const QString& text, bool latin1);
// Copies `bytes` into the caller's buffer of `max` bytes with a terminating 0, cutting no UTF-8
// character in half; returns the bytes copied.
int CopyText(const QByteArray& bytes, char* buffer, int max);
