#pragma once

#include "Value.h"

class BinaryPropertyListBuilder;

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The wire format between session clients and the daemon: each message is a 4-byte big-endian length
// followed by that many bytes of binary property list.
//   request  { "id": n, "op": text, "arguments": dictionary }   (id 0: no reply wanted)
//   reply    { "id": n, "result": value } or { "id": n, "error": text }
//   event    { "event": text, "payload": dictionary }
namespace SessionProtocol {

constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kMaximumMessageSize = 16 * 1024 * 1024;

// The framed bytes of a message; nullopt when it cannot be encoded or is over the limit.
std::optional<Data> frame(const Dictionary& message);
// The framed reply { "id": id, "result": ... } whose result `writeResult` describes straight into the binary
// form, in at most `resultObjects` objects: it decodes as frame(reply(id, result, "")) does, with no value
// tree in between. nullopt when the result cannot be written so or the message is over the limit.
std::optional<Data> frameReply(
    std::uint64_t id, std::size_t resultObjects, const std::function<void(BinaryPropertyListBuilder&)>& writeResult);
// Sends the framed message on a stream socket, all of it (retrying interrupted and partial sends, never
// raising SIGPIPE); false when it cannot be framed or the peer is gone. Callers serialise their writes.
bool writeFrame(int fd, const Dictionary& message);
// The same for a message framed already.
bool writeFramed(int fd, const Data& framed);

enum class ParseStatus { Incomplete, Message, Malformed };
struct Parsed {
    ParseStatus status { ParseStatus::Incomplete };
    Dictionary message;
    std::size_t consumed { 0 };
};
// Takes the first message from the front of a buffer of received bytes.
Parsed parse(const std::uint8_t* bytes, std::size_t size);

Dictionary request(std::uint64_t id, const std::string& op, const Dictionary& arguments);
// Takes the result by value: a caller done with it moves it in rather than copying a whole menu.
Dictionary reply(std::uint64_t id, Value result, const std::string& error);
Dictionary event(const std::string& name, const Dictionary& payload);

// The socket of the daemon serving the current runtime folder, and its single-instance lock.
std::string socketPath();
std::string lockPath();

} // namespace SessionProtocol
