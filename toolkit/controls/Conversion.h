#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// Raised when text that should be a number is not one; the error box shows its message.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Removes every character of code 32 or less from both ends.
QString Trim(const QString& text);

// The decimal whole number in the text after trimming; throws EConvertError otherwise.
std::int32_t StrToInt(const QString& text);
