/*
 * Translates session messages to and from bytes and writes them to a socket. A frame is a length
 * header, highest byte first, followed by a binary property list whose root is a dictionary. The
 * message builders make that dictionary and frame encodes it, while frameReply lets its caller
 * write the result straight into the frame; parse takes one frame off the front of a buffer. The
 * same size limit holds in both directions.
 */
#include "SessionProtocol.h"

#include "BinaryPropertyListBuilder.h"
#include "PlatformPaths.h"
#include "PropertyList.h"

#include <cerrno>
#include <sys/socket.h>

namespace SessionProtocol {

namespace {

    // Fills in the length header of a framed message; false when its body is over the limit.
    bool setLength(Data& framed)
    {
        // The buffer must already include the header space, or this subtraction would wrap around.
        auto size = framed.size() - kHeaderSize;
        if (size > kMaximumMessageSize)
            return false;
        // A body of 258 bytes (0x0102) gives a header of 0, 0, 1, 2.
        for (std::size_t i = 0; i < kHeaderSize; ++i)
            framed[i] = static_cast<std::uint8_t>(size >> (8 * (kHeaderSize - 1 - i)));
        return true;
    }

} // namespace

std::optional<Data> frame(const Dictionary& message)
{
    auto body = PropertyList::encode(message, PropertyList::Format::Binary);
    if (!body || body->size() > kMaximumMessageSize)
        return std::nullopt;
    Data framed;
    framed.reserve(kHeaderSize + body->size());
    framed.resize(kHeaderSize);
    framed.insert(framed.end(), body->begin(), body->end());
    // The result can be ignored because the body's size was checked above.
    setLength(framed);
    return framed;
}

std::optional<Data> frameReply(
    std::uint64_t id, std::size_t resultObjects, const std::function<void(BinaryPropertyListBuilder&)>& writeResult)
{
    // The message, its two keys and the id around the result.
    BinaryPropertyListBuilder builder(resultObjects + 4, kHeaderSize);
    builder.beginDictionary();
    builder.key("id");
    builder.value(Value(id));
    builder.key("result");
    writeResult(builder);
    builder.end();
    auto framed = builder.finish();
    // The header goes into the space that the builder was told to leave in front, so the body
    // needs no second copy as it does in frame.
    if (!framed || !setLength(*framed))
        return std::nullopt;
    return framed;
}

Parsed parse(const std::uint8_t* bytes, std::size_t size)
{
    if (size < kHeaderSize)
        return {};
    // Widened before shifting, since a byte of 0x80 or more moved up 24 bits would not fit a
    // signed int.
    std::size_t length = (std::size_t(bytes[0]) << 24) | (std::size_t(bytes[1]) << 16) | (std::size_t(bytes[2]) << 8)
        | std::size_t(bytes[3]);
    // Judged from the header alone, so the reader does not go on collecting a body that is over
    // the limit.
    if (length == 0 || length > kMaximumMessageSize)
        return { ParseStatus::Malformed, {}, 0 };
    if (size < kHeaderSize + length)
        return {};
    auto value = PropertyList::decode(std::string_view(reinterpret_cast<const char*>(bytes + kHeaderSize), length));
    if (!value || !value->isDictionary())
        return { ParseStatus::Malformed, {}, 0 };
    // The consumed count covers header and body: 104 for a body of 100 bytes.
    return { ParseStatus::Message, std::move(*value->dictionary()), kHeaderSize + length };
}

Dictionary request(std::uint64_t id, const std::string& op, const Dictionary& arguments)
{
    return { { "id", Value(id) }, { "op", Value(op) }, { "arguments", Value(arguments) } };
}

Dictionary reply(std::uint64_t id, Value result, const std::string& error)
{
    Dictionary message { { "id", Value(id) } };
    // An error shuts out the result, and a null result is left out of the message.
    if (!error.empty())
        message["error"] = Value(error);
    else if (!result.isNull())
        message.emplace("result", std::move(result));
    return message;
}

Dictionary event(const std::string& name, const Dictionary& payload)
{
    return { { "event", Value(name) }, { "payload", Value(payload) } };
}

std::string socketPath() { return PlatformPaths::runtimeDirectory() + "/platform-session.socket"; }
std::string lockPath() { return PlatformPaths::runtimeDirectory() + "/platform-session.lock"; }

bool writeFrame(int fd, const Dictionary& message)
{
    auto bytes = frame(message);
    return bytes && writeFramed(fd, *bytes);
}

bool writeFramed(int fd, const Data& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return, where SIGPIPE would by
        // default end the process.
        auto count = ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        // send may take only part: if 60 of 100 bytes went out, the next round sends 40 from
        // position 60.
        written += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace SessionProtocol
