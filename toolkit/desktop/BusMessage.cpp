/*
 * Hand-built D-Bus messages: methodCall writes a little-endian call whose arguments are all
 * strings, and take reads one whole incoming message of either byte order off the front of a
 * receive buffer. Reading goes through Reader, which keeps a position inside a fixed range of the
 * buffer and fails any read that would pass the range's end. completeTypeLength splits a signature
 * into the types that Reader::value reads one at a time, recursing through arrays, variants and
 * structures. take checks the fixed header first, then the header fields, then the body, and drops
 * the bytes only once all three have been read.
 */
#include "desktop/BusMessage.h"

#include <QByteArrayView>
#include <QVariantMap>

#include <cstring>

namespace {

// --- writing ----------------------------------------------------------------------------------

void appendLittleEndian(QByteArray& data, quint32 value)
{
    // Least significant byte first, so 0x0102 is appended as 02 01 00 00.
    for (int i = 0; i < 4; ++i, value >>= 8U)
        data.append(static_cast<char>(value & 0xFFU));
}

// Aligns relative to the start of `data`, so it matches the message's own alignment only when
// `data` itself starts at a suitably aligned offset, as the fields at 16 and the body after
// padTo(message, 8) do.
void padTo(QByteArray& data, qsizetype alignment)
{
    while (data.size() % alignment != 0)
        data.append('\0');
}

// Length without the NUL, then the bytes and a NUL: "Hello" after aligned data becomes 05 00 00 00
// H e l l o 00, ten bytes.
void appendString(QByteArray& data, const QByteArray& text)
{
    padTo(data, 4);
    appendLittleEndian(data, static_cast<quint32>(text.size()));
    data.append(text).append('\0');
}

// --- reading ----------------------------------------------------------------------------------

// Far beyond any message the program asks for or listens to.
constexpr qsizetype largestMessage = 1 << 20;
// As deep as the format allows: 32 arrays and 32 structures.
constexpr int deepestNesting = 64;

// Structures and dictionary entries align to 8, an array to 4 for its length, and 'y', 'g', 'v' or
// any unknown code to 1; array() also applies this to an empty array's element type.
qsizetype alignmentOf(char code)
{
    switch (code) {
    case 'n':
    case 'q':
        return 2;
    case 'b':
    case 'i':
    case 'u':
    case 'h':
    case 's':
    case 'o':
    case 'a':
        return 4;
    case 'x':
    case 't':
    case 'd':
    case '(':
    case '{':
        return 8;
    default:
        return 1;
    }
}

// The length of the first complete type of a signature; 0 when there is none.
qsizetype completeTypeLength(QByteArrayView signature, int depth = 0)
{
    // The depth check ends recursion on a signature such as a long run of 'a's.
    if (signature.isEmpty() || depth > deepestNesting)
        return 0;
    const char code = signature[0];
    // "a{sv}s" gives 1 + 4 = 5, and a lone "a" gives 0 because it has no element type.
    if (code == 'a') {
        const qsizetype element = completeTypeLength(signature.sliced(1), depth + 1);
        return element == 0 ? 0 : 1 + element;
    }
    if (code == '(' || code == '{') {
        const char close = code == '(' ? ')' : '}';
        qsizetype at = 1;
        while (at < signature.size() && signature[at] != close) {
            const qsizetype member = completeTypeLength(signature.sliced(at), depth + 1);
            if (member == 0)
                return 0;
            at += member;
        }
        // "(yv)" reads members 'y' and 'v', stops at 3 on ')', and gives 4; "()" gives 0 because
        // it has no member, and a missing closer gives 0.
        return at < signature.size() && at > 1 ? at + 1 : 0;
    }
    // A closing bracket or any other code outside this list makes the signature invalid.
    return QByteArrayView("ybnqiuxtdhsogv").contains(code) ? 1 : 0;
}

// Reads values off a message, every read checked against its end.
class Reader {
public:
    // `from` and `end` are offsets into the whole message, and `data` is held by reference, so the
    // buffer must outlive the Reader unchanged.
    Reader(const QByteArray& data, qsizetype from, qsizetype end, bool littleEndian)
        : data_(data)
        , at_(from)
        , end_(end)
        , littleEndian_(littleEndian)
    {
    }

    qsizetype at() const { return at_; }

    bool align(qsizetype alignment)
    {
        // Rounds up against offset 0 of the message: at 13, aligning to 8 gives 16.
        const qsizetype aligned = (at_ + alignment - 1) / alignment * alignment;
        if (aligned > end_)
            return false;
        at_ = aligned;
        return true;
    }

    std::optional<quint64> number(int bytes)
    {
        // A failed read leaves the position wherever the alignment moved it, and the caller then
        // gives up on the message.
        if (!align(bytes) || end_ - at_ < bytes)
            return std::nullopt;
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i) {
            // Bytes are assembled most significant first, so a little-endian message reads them
            // from the last to the first: 05 00 00 00 gives 5. Nothing is sign-extended, so an
            // int16 of -1 comes back as 65535.
            const auto byte = static_cast<quint8>(data_[at_ + (littleEndian_ ? bytes - 1 - i : i)]);
            value = value << 8U | byte;
        }
        at_ += bytes;
        return value;
    }

    std::optional<QByteArray> text(int lengthBytes)
    {
        const std::optional<quint64> length = number(lengthBytes);
        // The length must be below what remains, so that the terminating byte fits: a length of 5
        // needs six bytes.
        if (!length || *length >= static_cast<quint64>(end_ - at_))
            return std::nullopt;
        QByteArray value = data_.mid(at_, static_cast<qsizetype>(*length));
        at_ += static_cast<qsizetype>(*length) + 1; // and the NUL after it
        return value;
    }

    // One value of the first complete type of `signature`, which is consumed.
    std::optional<QVariant> value(QByteArrayView& signature, int depth = 0)
    {
        const qsizetype length = completeTypeLength(signature);
        if (length == 0 || depth > deepestNesting)
            return std::nullopt;
        // The type is cut off the caller's signature before the value is read, so the loops in
        // members() and take() advance even when the read fails.
        const QByteArrayView type = signature.first(length);
        signature = signature.sliced(length);
        switch (type[0]) {
        case 'y':
            return asVariant(number(1));
        case 'n':
        case 'q':
            return asVariant(number(2));
        case 'b':
        case 'i':
        case 'u':
        case 'h':
            return asVariant(number(4));
        case 'x':
        case 't':
            return asVariant(number(8));
        case 'd': {
            const std::optional<quint64> bits = number(8);
            double value = 0;
            if (bits)
                std::memcpy(&value, &*bits, sizeof value);
            return bits ? std::optional<QVariant>(value) : std::nullopt;
        }
        case 's':
        case 'o':
            return asVariant(text(4));
        case 'g':
            return asVariant(text(1));
        case 'v': {
            const std::optional<QByteArray> inner = text(1);
            if (!inner)
                return std::nullopt;
            QByteArrayView rest(*inner);
            std::optional<QVariant> held = value(rest, depth + 1);
            // A variant's signature must hold exactly one complete type; "ss" or an empty
            // signature is rejected.
            return rest.isEmpty() ? held : std::nullopt;
        }
        case 'a':
            return array(type.sliced(1), depth + 1);
        default: // a structure or a dictionary entry
            // completeTypeLength accepted only '(' or '{' here, so the brackets are stripped and
            // the members read.
            return members(type.sliced(1, type.size() - 2), depth + 1);
        }
    }

private:
    template <typename T> static std::optional<QVariant> asVariant(const std::optional<T>& value)
    {
        return value ? std::optional<QVariant>(QVariant::fromValue(*value)) : std::nullopt;
    }

    std::optional<QVariant> array(QByteArrayView element, int depth)
    {
        // The padding before the first element is not counted in the byte length, which is checked
        // against what remains after that padding.
        const std::optional<quint64> bytes = number(4);
        if (!bytes || !align(alignmentOf(element[0])) || *bytes > static_cast<quint64>(end_ - at_))
            return std::nullopt;
        const qsizetype arrayEnd = at_ + static_cast<qsizetype>(*bytes);
        QVariantList items;
        QVariantMap entries;
        while (at_ < arrayEnd) {
            QByteArrayView type = element;
            std::optional<QVariant> item = value(type, depth);
            // An element that runs past the array's byte length rejects the whole array.
            if (!item || at_ > arrayEnd)
                return std::nullopt;
            if (element[0] == '{') {
                const QVariantList entry = item->toList();
                // A dictionary entry comes back as a [key, value] list. A repeated key keeps the
                // later value.
                entries.insert(QString::fromUtf8(entry[0].toByteArray()), entry[1]);
            } else {
                items.append(*item);
            }
        }
        return element[0] == '{' ? QVariant(entries) : QVariant(items);
    }

    std::optional<QVariant> members(QByteArrayView types, int depth)
    {
        // Structures and dictionary entries both start on an 8-byte boundary.
        if (!align(8))
            return std::nullopt;
        QVariantList values;
        while (!types.isEmpty()) {
            std::optional<QVariant> member = value(types, depth);
            if (!member)
                return std::nullopt;
            values.append(*member);
        }
        return values;
    }

    const QByteArray& data_;
    qsizetype at_;
    qsizetype end_;
    bool littleEndian_;
};

} // namespace

QByteArray BusMessage::methodCall(quint32 serial, const QByteArray& destination,
    const QByteArray& path, const QByteArray& interface, const QByteArray& member,
    const QList<QByteArray>& arguments, AutoStart autoStart)
{
    QByteArray fields;
    // Each header field is a (yv) structure: its code, then the variant's signature as length 1,
    // the type code and a NUL, then the value.
    const auto field = [&fields](char code, char type, const QByteArray& value) {
        padTo(fields, 8); // the fields start at offset 16, itself a multiple of 8
        fields.append(code).append('\1').append(type).append('\0');
        // A signature carries a one-byte length and has no alignment, unlike a string.
        if (type == 'g')
            fields.append(static_cast<char>(value.size())).append(value).append('\0');
        else
            appendString(fields, value);
    };
    field(1, 'o', path);
    field(6, 's', destination);
    field(2, 's', interface);
    field(3, 's', member);
    QByteArray body;
    for (const QByteArray& argument : arguments)
        appendString(body, argument);
    if (!arguments.isEmpty())
        field(8, 'g', QByteArray(arguments.size(), 's'));
    // Bytes are order 'l', type 1, flags and protocol version 1; flag 2 tells the bus not to start
    // a missing service.
    QByteArray message("l\1\0\1", 4); // little-endian method call, no flags, version 1
    constexpr char noAutoStart = 2;
    if (autoStart == AutoStart::no)
        message[2] = noAutoStart;
    appendLittleEndian(message, static_cast<quint32>(body.size()));
    appendLittleEndian(message, serial);
    // The fields' length does not include the padding that follows.
    appendLittleEndian(message, static_cast<quint32>(fields.size()));
    message.append(fields);
    // The body must start on an 8-byte boundary: 53 bytes of fields give 16 + 53 = 69, padded to
    // 72.
    padTo(message, 8);
    return message + body;
}

BusMessage::Taken BusMessage::take(QByteArray& arrived, Message& message)
{
    constexpr qsizetype fixedHeader = 16;
    if (arrived.size() < fixedHeader)
        return Taken::incomplete;
    const char order = arrived[0];
    const auto type = static_cast<quint8>(arrived[1]);
    // Only the byte order, the version and the type range are checked; the flags byte is not.
    if ((order != 'l' && order != 'B') || arrived[3] != '\1' || type < 1 || type > 4)
        return Taken::broken;
    Reader fixed(arrived, 4, fixedHeader, order == 'l');
    // The 16 bytes are there, so these are read; a missing one would count as too long.
    const quint64 bodyLength = fixed.number(4).value_or(static_cast<quint64>(largestMessage) + 1);
    fixed.number(4); // the serial
    const quint64 fieldsLength = fixed.number(4).value_or(static_cast<quint64>(largestMessage) + 1);
    if (bodyLength > largestMessage || fieldsLength > largestMessage)
        return Taken::broken;
    // Worked through: 53 bytes of fields give (16 + 53 + 7) / 8 * 8 = 72.
    const qsizetype bodyStart = (fixedHeader + static_cast<qsizetype>(fieldsLength) + 7) / 8 * 8;
    const qsizetype total = bodyStart + static_cast<qsizetype>(bodyLength);
    // The whole message must also fit the limit, even when the fields and the body each fit it
    // alone.
    if (total > largestMessage)
        return Taken::broken;
    // Returning incomplete leaves `arrived` untouched, so the caller appends more bytes and calls
    // again.
    if (arrived.size() < total)
        return Taken::incomplete;

    Message read;
    read.type = static_cast<Type>(type);
    Reader fields(
        arrived, fixedHeader, fixedHeader + static_cast<qsizetype>(fieldsLength), order == 'l');
    // Each header field is read as "(yv)". Unknown codes are skipped, and a repeated code keeps
    // its last value.
    while (fields.at() < fixedHeader + static_cast<qsizetype>(fieldsLength)) {
        QByteArrayView entry("(yv)");
        const std::optional<QVariant> field = fields.value(entry);
        if (!field)
            return Taken::broken;
        const QVariantList codeAndValue = field->toList();
        const QVariant& value = codeAndValue[1];
        switch (codeAndValue[0].toInt()) {
        case 1:
            read.path = value.toByteArray();
            break;
        case 2:
            read.interface = value.toByteArray();
            break;
        case 3:
            read.member = value.toByteArray();
            break;
        case 5:
            // A 'u' field arrives as qulonglong and is narrowed here.
            read.replySerial = value.toUInt();
            break;
        case 6:
            read.destination = value.toByteArray();
            break;
        case 8:
            read.signature = value.toByteArray();
            break;
        default:
            break;
        }
    }
    // With no signature field the body yields no arguments, and bytes after the last argument are
    // not checked.
    Reader body(arrived, bodyStart, total, order == 'l');
    QByteArrayView signature(read.signature);
    while (!signature.isEmpty()) {
        std::optional<QVariant> argument = body.value(signature);
        if (!argument)
            return Taken::broken;
        read.arguments.append(*argument);
    }
    // Only after a full parse are the bytes dropped and `message` replaced; on broken both are
    // left as they were.
    arrived.remove(0, total);
    message = std::move(read);
    return Taken::message;
}
