/*
 * Trims characters of code 32 or less from both ends and parses the rest as decimal, throwing
 * EConvertError naming the trimmed text on failure.
 */
#include "controls/Conversion.h"

QString Trim(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= u' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= u' ')
        --last;
    return text.sliced(first, last - first);
}

std::int32_t StrToInt(const QString& text)
{
    const QString trimmed = Trim(text);
    bool ok = false;
    // Empty or out-of-range text also fails here.
    const int value = trimmed.toInt(&ok, 10);
    if (!ok)
        throw EConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(trimmed).toStdString());
    return value;
}
