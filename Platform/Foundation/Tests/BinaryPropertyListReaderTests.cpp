/*
 * Checks the binary property-list reader against three kinds of input: bytes written by the C
 * library, bytes from the project's own builder, and lists put together by hand. The first two
 * must decode to the value they were made from. The handmade ones reach cases a normal writer
 * would not produce, such as repeated keys, bad references and cycles. Further tests feed damaged
 * bytes through PropertyList::decode(), where only survival counts.
 */
#include "BinaryPropertyListBuilder.h"
#include "BinaryPropertyListReader.h"
#include "PropertyList.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

namespace {

// The C library's own binary form of XML property-list bytes.
std::optional<Data> libraryBinary(const Data& xml)
{
    // plist_from_xml() reports failure by leaving root null. The tree and the byte buffer belong
    // to the library, so each is released with its own function, the buffer only after it has been
    // copied.
    plist_t root = nullptr;
    plist_from_xml(reinterpret_cast<const char*>(xml.data()), static_cast<uint32_t>(xml.size()), &root);
    if (!root)
        return std::nullopt;
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    if (!bytes)
        return std::nullopt;
    Data binary(bytes, bytes + length);
    plist_to_bin_free(bytes);
    return binary;
}

// The values are picked to reach different encodings: integers beyond 32 bits, text outside ASCII
// with a character that needs a surrogate pair, empty containers, and data, text and arrays of
// more than 14 elements, whose length no longer fits in the marker byte. 2.5 is exact in binary,
// so it survives the detour through XML unchanged.
Value richValue()
{
    Dictionary nested;
    nested["enable"] = Value(true);
    nested["off"] = Value(false);
    nested["small"] = Value(7);
    nested["negative"] = Value(-123456789012);
    nested["large"] = Value(int64_t(1) << 40);
    nested["real"] = Value(2.5);
    nested["date"] = Value(Date { 700000000.0 });
    nested["data"] = Value(Data(300, 0xAB));
    nested["ascii"] = Value("plain");
    nested["unicode"] = Value("点击 Öffnen 😀");
    nested["empty"] = Value("");
    Array list;
    for (int index = 0; index < 40; ++index)
        list.emplace_back(Dictionary { { "index", Value(index) }, { "name", Value("item " + std::to_string(index)) } });
    nested["list"] = Value(list);
    nested["emptyList"] = Value(Array {});
    nested["emptyDictionary"] = Value(Dictionary {});
    return Value(Dictionary { { "config", Value(nested) }, { "z", Value(std::string(40, 'z')) } });
}

TEST(BinaryPropertyListReader, ReadsWhatTheLibraryWritesAsTheLibraryWould)
{
    auto value = richValue();
    auto xml = PropertyList::encode(value, PropertyList::Format::XML);
    ASSERT_TRUE(xml);
    // The value reaches the reader by way of XML and the library's binary writer, so our own
    // binary encoder has no part in this check.
    auto binary = libraryBinary(*xml);
    ASSERT_TRUE(binary);
    std::string_view bytes(reinterpret_cast<const char*>(binary->data()), binary->size());
    auto fast = BinaryPropertyListReader(bytes).read();
    ASSERT_TRUE(fast);
    EXPECT_EQ(*fast, value);
    EXPECT_EQ(*fast, *PropertyList::decode(*xml)) << "the same value as the library's own decoding";
}

// A binary property list of the given objects (each its marker and payload, one-byte references), object 0 on top.
std::string listOf(const std::vector<std::string>& objects)
{
    std::string body = "bplist00";
    std::string offsets;
    for (auto& object : objects) {
        // The offset is noted before the object is appended, which makes it the object's first
        // byte: 8 for object 0, right behind the header.
        offsets += static_cast<char>(body.size());
        body += object;
    }
    std::string trailer(32, '\0');
    trailer[6] = 1; // offset size
    trailer[7] = 1; // reference size
    trailer[15] = static_cast<char>(objects.size());
    trailer[31] = static_cast<char>(body.size()); // offset table position
    return body + offsets + trailer;
}

// The list the builder writes, as the plug-in's menu reply is: keys in the order told, each written once and
// shared by every dictionary holding it.
std::string builtList()
{
    BinaryPropertyListBuilder builder(64);
    builder.beginArray();
    for (int index = 0; index < 3; ++index) {
        builder.beginDictionary();
        builder.key("title");
        builder.value(Value("Entry " + std::to_string(index)));
        builder.key("tag");
        builder.value(Value(index));
        // Only the middle entry has these two keys, and they come before "action", so the
        // dictionaries differ in size and in the position of a shared key.
        if (index == 1) {
            builder.key("ümlaut");
            builder.value(Value("点击"));
            builder.key("enabled");
            builder.value(Value(false));
        }
        builder.key("action");
        builder.value(Value("toolbox:"));
        builder.end();
    }
    builder.end();
    auto bytes = builder.finish();
    // A failed build gives an empty string, which the tests using it then report as a failure.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(BinaryPropertyListReader, KeysInAnyOrderSharedOrRepeatedEndUpAsAMapHoldsThem)
{
    auto shared = BinaryPropertyListReader(builtList()).read();
    ASSERT_TRUE(shared);
    Array items;
    for (int index = 0; index < 3; ++index) {
        Dictionary item { { "title", Value("Entry " + std::to_string(index)) }, { "tag", Value(index) },
            { "action", Value("toolbox:") } };
        if (index == 1) {
            item["ümlaut"] = Value("点击");
            item["enabled"] = Value(false);
        }
        items.emplace_back(std::move(item));
    }
    EXPECT_EQ(*shared, Value(items));

    // { "b": 1, "a": 2, "b": 3 } (a repeated key): the last one told wins.
    auto repeated = listOf({ "\xD3\x01\x02\x01\x03\x04\x05",
        "\x51"
        "b",
        "\x51"
        "a",
        "\x10\x01", "\x10\x02", "\x10\x03" });
    // D3 opens a dictionary of three entries: key references 1, 2, 1 followed by value references
    // 3, 4, 5. That reads as b = 1, a = 2, b = 3, and the second b replaces the first.
    auto value = BinaryPropertyListReader(repeated).read();
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, Value(Dictionary { { "a", Value(2) }, { "b", Value(3) } }));
}

TEST(BinaryPropertyListReader, DeclinesDictionariesWithKeysThatAreNoText)
{
    struct Case {
        const char* name;
        std::vector<std::string> objects;
    };
    // The literals are split after \x51 because a following "a" would be read as another hex
    // digit. In the first case key reference 2 leads to the integer 7; in the second, reference 9
    // points past the three objects. In the last, the key claims 0x40 = 64 characters where a
    // single byte is left before the offset table.
    const Case cases[] = {
        { "a number as key",
            { "\xD2\x01\x02\x03\x03",
                "\x51"
                "a",
                "\x10\x07", "\x09" } },
        { "a key beyond the objects",
            { "\xD2\x01\x09\x02\x02",
                "\x51"
                "a",
                "\x09" } },
        { "a key that is the dictionary itself", { "\xD1\x00\x01", "\x09" } },
        { "a key cut short by the offset table", { "\xD1\x01\x02", "\x5F\x10\x40", "\x09" } },
    };
    for (auto& test : cases) {
        auto bytes = listOf(test.objects);
        EXPECT_FALSE(BinaryPropertyListReader(bytes).read()) << test.name;
    }
}

TEST(BinaryPropertyListReader, DamagedBytesNeverCrash)
{
    auto binary = *PropertyList::encode(richValue());
    // The library's form, and the builder's with its shared keys.
    for (auto bytes : { std::string(binary.begin(), binary.end()), builtList() }) {
        // Without this check an empty input would skip both loops and pass unnoticed.
        ASSERT_FALSE(bytes.empty());
        // Every truncation, and every single byte set to a few telling values.
        for (size_t length = 0; length < bytes.size(); ++length)
            PropertyList::decode(std::string_view(bytes).substr(0, length));
        for (size_t position = 0; position < bytes.size(); ++position) {
            for (char replacement : { '\x00', '\x01', '\x0F', '\x7F', '\xAF', '\xD2', '\xDF', '\xFF' }) {
                std::string damaged = bytes;
                damaged[position] = replacement;
                // The result is ignored on purpose, since some changes still leave a readable
                // list, for instance one that only alters a character of a text.
                PropertyList::decode(damaged);
            }
        }
    }
}

TEST(BinaryPropertyListReader, DeclinesSelfReferencesAndRunawaySharing)
{
    // An array that holds itself: object 0 is "array of one reference to object 0".
    std::string self = std::string("bplist00") + "\xA1" + '\x00';
    // The array starts at byte 8, right behind the header. It takes two bytes, so the offset table
    // begins at 10.
    std::string offsets = std::string(1, '\x08');
    std::string trailer(32, '\0');
    trailer[6] = 1; // offset size
    trailer[7] = 1; // reference size
    trailer[15] = 1; // one object
    trailer[31] = static_cast<char>(self.size()); // offset table position
    EXPECT_FALSE(BinaryPropertyListReader(self + offsets + trailer).read());
    EXPECT_FALSE(PropertyList::decode(self + offsets + trailer));

    // Each array holds the next one twice: 2^40 leaves from a file of a few hundred bytes.
    std::string body = "bplist00";
    std::string table;
    constexpr int kLevels = 40;
    for (int level = 0; level < kLevels; ++level) {
        table += static_cast<char>(body.size());
        body += "\xA2";
        // Both references lead to the next level, and those of level 39 lead to object 40, the
        // single true. There is no cycle here, so a check for self-reference alone would not stop
        // the reader from expanding it.
        body += static_cast<char>(level + 1);
        body += static_cast<char>(level + 1);
    }
    table += static_cast<char>(body.size());
    body += "\x09"; // true
    std::string runawayTrailer(32, '\0');
    runawayTrailer[6] = 1;
    runawayTrailer[7] = 1;
    runawayTrailer[15] = static_cast<char>(kLevels + 1);
    runawayTrailer[31] = static_cast<char>(body.size());
    // Guards the one-byte offsets and table position: 8 + 40 * 3 + 1 = 129 bytes, and raising
    // kLevels too far would make them wrap.
    ASSERT_LT(body.size(), 256u);
    EXPECT_FALSE(BinaryPropertyListReader(body + table + runawayTrailer).read());
}

} // namespace
