// The one conversion between the program's texts (bytes) and the toolkit's, for window texts,
// controls, menus, message boxes and drawn text alike.
#include "platform/qt/text.h"

#include <algorithm>
#include <cstring>

bool IsUtf8(const QByteArray& bytes) { return QByteArrayView(bytes).isValidUtf8(); }

QString FromText(const char* text, qsizetype count)
{
    if (!text)
        return {};
    if (count < 0)
        count = qsizetype(std::strlen(text));
    QByteArray bytes = QByteArray::fromRawData(text, count);
    return IsUtf8(bytes) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QByteArray ToText(const QString& text, bool latin1)
{
    if (latin1 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; }))
        return text.toLatin1();
    return text.toUtf8();
}

int CopyText(const QByteArray& bytes, char* buffer, int max)
{
    if (!buffer || max <= 0)
        return 0;
    qsizetype n = std::min<qsizetype>(bytes.size(), max - 1);
    // A cut before a continuation byte would leave half a character.
    if (n < bytes.size() && IsUtf8(bytes))
        while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, bytes.constData(), size_t(n));
    buffer[n] = 0;
    return int(n);
}
