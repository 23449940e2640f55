#include "SessionProtocol.h"

#include "PlatformPaths.h"
#include "PropertyList.h"

#include <cerrno>
#include <sys/socket.h>

namespace SessionProtocol {

std::optional<Data> frame(const Dictionary& message)
{
    auto body = PropertyList::encode(message, PropertyList::Format::Binary);
    if (!body || body->size() > kMaximumMessageSize)
        return std::nullopt;
    Data framed;
    framed.reserve(kHeaderSize + body->size());
    auto size = static_cast<std::uint32_t>(body->size());
    for (int shift = 24; shift >= 0; shift -= 8)
        framed.push_back(static_cast<std::uint8_t>(size >> shift));
    framed.insert(framed.end(), body->begin(), body->end());
    return framed;
}

Parsed parse(const std::uint8_t* bytes, std::size_t size)
{
    if (size < kHeaderSize)
        return {};
    std::size_t length = (std::size_t(bytes[0]) << 24) | (std::size_t(bytes[1]) << 16) | (std::size_t(bytes[2]) << 8)
        | std::size_t(bytes[3]);
    if (length == 0 || length > kMaximumMessageSize)
        return { ParseStatus::Malformed, {}, 0 };
    if (size < kHeaderSize + length)
        return {};
    auto value = PropertyList::decode(Data(bytes + kHeaderSize, bytes + kHeaderSize + length));
    if (!value || !value->isDictionary())
        return { ParseStatus::Malformed, {}, 0 };
    return { ParseStatus::Message, std::move(*value->dictionary()), kHeaderSize + length };
}

Dictionary request(std::uint64_t id, const std::string& op, const Dictionary& arguments)
{
    return { { "id", Value(id) }, { "op", Value(op) }, { "arguments", Value(arguments) } };
}

Dictionary reply(std::uint64_t id, Value result, const std::string& error)
{
    Dictionary message { { "id", Value(id) } };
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
    if (!bytes)
        return false;
    std::size_t written = 0;
    while (written < bytes->size()) {
        auto count = ::send(fd, bytes->data() + written, bytes->size() - written, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace SessionProtocol
