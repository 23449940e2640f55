/*
 * Exercises the wire framing of session messages: a request is framed, doubled in a buffer and
 * parsed back, then hand-built byte strings are fed to the parser. Together the cases separate
 * input that is merely short, which asks for more bytes, from input that can never become a
 * message.
 */
#include "PropertyList.h"
#include "SessionProtocol.h"

#include <gtest/gtest.h>

TEST(SessionProtocol, FramesRoundTripAndSplitAcrossReads)
{
    // A file name need not be UTF-8: it arrives byte for byte.
    Dictionary arguments { { "a", Value(1) }, { "path", Value("/home/u/\xE9t\xE9 caf\xE9\xFF") } };
    auto framed = SessionProtocol::frame(SessionProtocol::request(7, "ping", arguments));
    ASSERT_TRUE(framed);
    Data twice = *framed;
    // Two frames back to back show that parsing stops at the first one's end: `consumed` must
    // equal one frame, not the whole buffer.
    twice.insert(twice.end(), framed->begin(), framed->end());

    EXPECT_EQ(SessionProtocol::parse(twice.data(), 3).status, SessionProtocol::ParseStatus::Incomplete);
    EXPECT_EQ(
        SessionProtocol::parse(twice.data(), framed->size() - 1).status, SessionProtocol::ParseStatus::Incomplete);
    auto first = SessionProtocol::parse(twice.data(), twice.size());
    ASSERT_EQ(first.status, SessionProtocol::ParseStatus::Message);
    EXPECT_EQ(first.consumed, framed->size());
    EXPECT_EQ(first.message.at("op"), Value("ping"));
    EXPECT_EQ(first.message.at("id"), Value(7));
    EXPECT_EQ(first.message.at("arguments"), Value(arguments));
}

TEST(SessionProtocol, RefusesOversizedAndMalformedMessages)
{
    struct Case {
        const char* name;
        Data bytes;
    };
    Data notAPlist { 0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o' };
    auto array = *PropertyList::encode(Value(Array { Value(1) }));
    // The length prefix is four bytes, highest first, so this single-byte form holds only while
    // the encoded array stays under 256 bytes.
    Data arrayMessage { 0, 0, 0, std::uint8_t(array.size()) };
    arrayMessage.insert(arrayMessage.end(), array.begin(), array.end());
    Case cases[] = {
        { "over the size limit", { 0x7f, 0xff, 0xff, 0xff } },
        { "empty", { 0, 0, 0, 0 } },
        { "not a property list", notAPlist },
        { "not a dictionary", arrayMessage },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            SessionProtocol::parse(c.bytes.data(), c.bytes.size()).status, SessionProtocol::ParseStatus::Malformed);
    }
}
