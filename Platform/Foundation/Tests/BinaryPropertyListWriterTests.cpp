/*
 * Checks two ways of making binary property lists: the writer, which encodes a finished value in
 * one call, and the builder, which is told the values step by step. The bytes go back through this
 * project's reader and through the C library, so an error shared by writer and reader would still
 * show. The writer is first held against the original values, and its output then serves as the
 * yardstick for the builder. The rest covers what must be refused, where an empty optional is the
 * only sign of failure looked at.
 */
#include "BinaryPropertyListBuilder.h"
#include "BinaryPropertyListReader.h"
#include "BinaryPropertyListWriter.h"
#include "PropertyList.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <plist/plist.h>

namespace {

// What the C library makes of binary bytes, by way of its own XML form and our XML decoding.
std::optional<Value> libraryReading(const Data& binary)
{
    // The library's status codes are not looked at. A pointer still null after the call is what
    // tells of failure, here and for the XML text below, so both must start out null.
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(binary.data()), static_cast<uint32_t>(binary.size()), &root);
    if (!root)
        return std::nullopt;
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    if (!xml)
        return std::nullopt;
    // The view borrows the library's buffer, so the buffer may be freed only once decoding has
    // made a value of its own from it.
    auto value = PropertyList::decode(std::string_view(xml, length));
    plist_to_xml_free(xml);
    return value;
}

// Gathers the different encodings in one tree. The integers need different widths: 7 fits in one
// byte, 300 needs two, 70000 four and 1 << 40 eight. Three data bytes have their length inside the
// marker byte, which has room for counts up to 14, while 300 bytes and the 40-character text need
// a separate length.
Value sampleValue()
{
    Dictionary nested {
        { "enable", Value(true) },
        { "off", Value(false) },
        { "zero", Value(0) },
        { "small", Value(7) },
        { "twoBytes", Value(300) },
        { "fourBytes", Value(70000) },
        { "negative", Value(-123456789012) },
        { "large", Value(int64_t(1) << 40) },
        { "unsigned", Value(uint64_t(42)) },
        { "real", Value(2.5) },
        { "date", Value(Date { 700000000.0 }) }, // whole seconds: the XML form keeps no more
        { "smallData", Value(Data(3, 0x01)) },
        { "data", Value(Data(300, 0xAB)) },
        { "ascii", Value("plain") },
        { "longAscii", Value(std::string(40, 'a')) },
        { "unicode", Value("点击 Öffnen 😀") },
        { "empty", Value("") },
        { "emptyList", Value(Array {}) },
        { "emptyDictionary", Value(Dictionary {}) },
        { "名前", Value("non-ASCII key") },
    };
    // Forty entries are too many for a count kept in the marker byte, and the keys "index" and
    // "name" come back in every one of them.
    Array list;
    for (int index = 0; index < 40; ++index)
        list.emplace_back(Dictionary { { "index", Value(index) }, { "name", Value("item " + std::to_string(index)) } });
    nested["list"] = Value(list);
    return Value(Dictionary { { "config", Value(nested) }, { "z", Value(std::string(40, 'z')) } });
}

TEST(BinaryPropertyListWriter, WritesWhatBothReadersReadBackUnchanged)
{
    struct Case {
        const char* name;
        Value value;
    };
    Array manyObjects; // more than 255 objects: two-byte references
    // The numbers all differ, so sharing equal objects cannot shrink the list: 400 numbers and the
    // array make 401 objects, more than the 256 that one byte can tell apart.
    for (int index = 0; index < 400; ++index)
        manyObjects.emplace_back(index);
    // In the last case, whatever is written after the 70000 data bytes starts past 65535, so
    // two-byte offsets no longer reach it.
    std::vector<Case> cases {
        { "nested settings", sampleValue() },
        { "a bare string at the top", Value("top") },
        { "many objects", Value(manyObjects) },
        { "offsets beyond 64 KiB", Value(Array { Value(Data(70000, 0x5A)), Value("after"), Value(1) }) },
    };
    for (auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        auto bytes = BinaryPropertyListWriter::encode(value);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(libraryReading(*bytes), value);
        std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        EXPECT_EQ(BinaryPropertyListReader(view).read(), value);
    }
}

TEST(BinaryPropertyListWriter, KeepsTheLibrarysFormsOfEdgeValues)
{
    // Unsigned values beyond the signed range become reals; dates keep whole microseconds.
    auto huge = std::numeric_limits<uint64_t>::max();
    Value value(Array { Value(huge), Value(Date { 1.0000004 }), Value(-1), Value(Date { 700000000.25 }) });
    auto ours = BinaryPropertyListWriter::encode(value);
    ASSERT_TRUE(ours);
    auto read = PropertyList::decode(*ours);
    ASSERT_TRUE(read && read->array());
    // The nearest double to 2^64 - 1 is 2^64, so the expected value is converted the same way
    // instead of being compared as an integer.
    EXPECT_EQ(read->array()->at(0), Value(static_cast<double>(huge)));
    // 1.0000004 lies 0.4 microseconds above 1, and that part is lost. The .25 further down is
    // exactly 250000 microseconds and survives.
    EXPECT_EQ(read->array()->at(1), Value(Date { 1.0 }));
    EXPECT_EQ(read->array()->at(2), Value(-1));
    EXPECT_EQ(read->array()->at(3), Value(Date { 700000000.25 }));
}

TEST(BinaryPropertyListWriter, CarriesTextsThatAreNoUTF8ByteForByte)
{
    // Bad bytes at the start, in the middle and at the end, a cut-off character, an encoded surrogate, and
    // a real character beyond the basic plane next to a bad byte.
    const std::vector<std::string> names { "\xE9t\xE9.txt", "/home/u/caf\xE9.txt", "caf\xC3", "x\xFF\xFE",
        "\xED\xB2\x80", "\xF0\x9F\x98\x80\xE9" };
    for (auto& name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        // Each text is tried bare, inside an array, and as both key and value of a dictionary, so
        // keys must carry the odd bytes as faithfully as values do.
        for (auto& value : { Value(name), Value(Array { Value(name) }), Value(Dictionary { { name, Value(name) } }) }) {
            auto bytes = PropertyList::encode(value);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(PropertyList::decode(*bytes), value);
            plist_t root = nullptr; // still a well-formed property list for other readers
            plist_from_bin(reinterpret_cast<const char*>(bytes->data()), static_cast<uint32_t>(bytes->size()), &root);
            EXPECT_TRUE(root);
            plist_free(root);
            // The XML form cannot carry them and refuses rather than cutting them short.
            EXPECT_FALSE(PropertyList::encode(value, PropertyList::Format::XML));
        }
    }
}

TEST(BinaryPropertyListWriter, DeclinesWhatItCannotWriteAndEncodeStillDecides)
{
    // Not a property list at all, or a date the form cannot hold here.
    for (auto& value : { Value(Array { Value(1), Value() }), Value(Date { 1e12 }) }) {
        EXPECT_FALSE(BinaryPropertyListWriter::encode(value));
        EXPECT_FALSE(PropertyList::encode(value));
    }
}

TEST(BinaryPropertyListWriter, EncodesADictionaryAsTheValueHoldingIt)
{
    // Written without the value around it, a dictionary gives the same bytes, and is refused alike.
    std::vector<Dictionary> dictionaries {
        *sampleValue().dictionary(),
        {},
        { { "name", Value("caf\xE9.txt") } },
        { { "missing", Value() } },
        { { std::string("a\0b", 3), Value(1) } },
        { { "text", Value(std::string("a\0b", 3)) } },
        { { "when", Value(Date { 1e12 }) } },
    };
    for (auto& dictionary : dictionaries) {
        SCOPED_TRACE(testing::PrintToString(Value(dictionary)));
        // Both sides are optionals, so equality covers two outcomes: the same bytes, or a refusal
        // from both.
        for (auto format : { PropertyList::Format::Binary, PropertyList::Format::XML })
            EXPECT_EQ(PropertyList::encode(dictionary, format), PropertyList::encode(Value(dictionary), format));
        EXPECT_EQ(BinaryPropertyListWriter::encode(dictionary), BinaryPropertyListWriter::encode(Value(dictionary)));
    }
}

} // namespace

// The builder's bytes are never compared with the writer's. It may lay its objects out
// differently, as long as each reader gets the same value from both.
TEST(BinaryPropertyListBuilder, DescribedValuesReadAsTheWritersBytesDo)
{
    struct Case {
        const char* name;
        Value value;
    };
    Array manyObjects; // more than 255 objects: two-byte references
    Array sharingKeys; // one key object for every dictionary
    for (int index = 0; index < 400; ++index) {
        manyObjects.emplace_back(index);
        sharingKeys.emplace_back(Dictionary { { "name", Value("item") }, { "index", Value(index) } });
    }
    // Every text becomes the key and the value of its own small dictionary, the empty text
    // included.
    Array texts;
    for (auto* text : { "\xE9t\xE9.txt", "caf\xC3", "x\xFF\xFE", "\xED\xB2\x80", "\xF0\x9F\x98\x80\xE9",
             "exactly fourteen", "fifteen chars!!", "" })
        texts.emplace_back(Dictionary { { text, Value(text) } });
    std::vector<Case> cases {
        { "nested settings", sampleValue() },
        { "a bare string at the top", Value("top") },
        { "a bare number at the top", Value(-1) },
        { "many objects", Value(manyObjects) },
        { "dictionaries sharing keys", Value(sharingKeys) },
        { "offsets beyond 64 KiB", Value(Array { Value(Data(70000, 0x5A)), Value("after"), Value(1) }) },
        { "texts with any bytes, as keys and values", Value(texts) },
        { "edge values",
            Value(Array { Value(std::numeric_limits<uint64_t>::max()), Value(Date { 1.0000004 }),
                Value(std::numeric_limits<int64_t>::min()), Value(Date { 700000000.25 }) }) },
    };
    for (auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        // The first number is an upper limit, not an exact count: even a bare string finishes
        // under a limit of 100000. The second asks for four bytes ahead of the list.
        BinaryPropertyListBuilder builder(100000, 4);
        builder.value(value);
        auto bytes = builder.finish();
        ASSERT_TRUE(bytes);
        // The slices below step four bytes into the buffer, so a shorter result has to stop the
        // test here.
        ASSERT_GT(bytes->size(), 4u);
        EXPECT_EQ(Data(bytes->begin(), bytes->begin() + 4), Data(4, 0)) << "the prefix is left to the caller";
        // Offsets in a binary list count from the list's own start. Cutting the prefix off first
        // shows that the builder did not count those four bytes in.
        Data list(bytes->begin() + 4, bytes->end());
        auto written = BinaryPropertyListWriter::encode(value);
        ASSERT_TRUE(written);
        // The original value would be the wrong yardstick: the largest unsigned number comes back
        // as a real and 1.0000004 as 1.0. What the writer's bytes decode to already has those
        // changes.
        auto expected = PropertyList::decode(*written);
        ASSERT_TRUE(expected);
        EXPECT_EQ(PropertyList::decode(list), expected);
        // Both sides pass through the XML form, so what it drops, such as fractions of a second,
        // is dropped from both.
        EXPECT_EQ(libraryReading(list), libraryReading(*written));
        std::string_view view(reinterpret_cast<const char*>(list.data()), list.size());
        EXPECT_EQ(BinaryPropertyListReader(view).read(), expected) << "our reader, without the library";
    }
}

// No single builder call is checked. A mistake must be remembered through the calls that follow
// and come out as an empty result from finish().
TEST(BinaryPropertyListBuilder, FailsWhatEncodeRefusesAndWhatIsOutOfPlace)
{
    struct Case {
        const char* name;
        std::function<void(BinaryPropertyListBuilder&)> describe;
    };
    // NUL is tried in a text of 3 characters and in one of 21, which is past the 14 that fit the
    // short length form, so both ways of writing a text must look for it.
    const Case cases[] = {
        { "a text holding NUL", [](auto& b) { b.string(std::string("a\0b", 3)); } },
        { "a long text holding NUL", [](auto& b) { b.string(std::string(20, 'a') + std::string(1, '\0')); } },
        { "a key holding NUL",
            [](auto& b) {
                b.beginDictionary();
                b.key(std::string("k\0", 2));
                b.integer(1);
                b.end();
            } },
        { "null", [](auto& b) { b.value(Value()); } },
        { "an object", [](auto& b) { b.value(Value(makeObject<NSObject>())); } },
        { "a date out of range", [](auto& b) { b.value(Value(Date { 1e12 })); } },
        { "a value where a key belongs",
            [](auto& b) {
                b.beginDictionary();
                b.string("key?");
                b.end();
            } },
        { "a key in an array",
            [](auto& b) {
                b.beginArray();
                b.key("key");
                b.end();
            } },
        { "a key without its value",
            [](auto& b) {
                b.beginDictionary();
                b.key("key");
                b.end();
            } },
        { "a container as a key",
            [](auto& b) {
                // Both containers are closed properly, which leaves the array standing in a key's
                // place as the only mistake.
                b.beginDictionary();
                b.beginArray();
                b.end();
                b.end();
            } },
        { "an end with nothing open", [](auto& b) { b.end(); } },
        { "a container left open", [](auto& b) { b.beginArray(); } },
        { "nothing", [](auto&) {} },
        { "two top objects",
            [](auto& b) {
                b.integer(1);
                b.integer(2);
            } },
        { "more objects than announced",
            [](auto& b) {
                // Ten numbers and the array make 11 objects, over the limit of 8 given to the
                // builder below.
                b.beginArray();
                for (int i = 0; i < 10; ++i)
                    b.integer(i);
                b.end();
            } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight is room enough for the other cases, so those fail for their own mistake and not
        // for want of space.
        BinaryPropertyListBuilder builder(8);
        c.describe(builder);
        EXPECT_FALSE(builder.finish());
    }
}

// Texts shared by where they lie and keys told by what they remember read as the plain texts and keys.
TEST(BinaryPropertyListBuilder, SharedTextsAndToldKeysReadAsPlainOnes)
{
    static constexpr const char* kName = "name";
    // These outlive the builders below. What they remember from the first list must not be taken
    // for an object of the second.
    BinaryPropertyListBuilder::Key nameKey { "name" }, valueKey { "value" };
    std::string reused = "first";
    // More texts than slots, so some fall on a slot taken by another.
    std::vector<std::string> many;
    // Entries 0, 70 and 140 all read "text 0" but are separate strings, so equal texts turn up at
    // different addresses. The vector is complete before any of them is used, so the addresses
    // stay put.
    for (int i = 0; i < 150; ++i)
        many.push_back("text " + std::to_string(i % 70));
    Array expectedItems;
    auto describe = [&](BinaryPropertyListBuilder& builder) {
        builder.beginArray();
        for (int i = 0; i < 3; ++i) {
            builder.beginDictionary();
            // Each dictionary gets the key "name" twice, first with the value "name" and then with
            // the text in reused. The expected items hold only the second, so the later entry must
            // win on reading.
            builder.key(nameKey);
            builder.sharedString(kName); // the same text and place as a key, as a value
            builder.key(kName);
            builder.sharedString(reused);
            builder.key(valueKey);
            builder.integer(i);
            builder.end();
            // The three dictionaries read "first", "other" and "again". Going by the address alone
            // would repeat "first" in all of them, so the contents must be compared too.
            reused = i == 0 ? "other" : "again"; // the same place, another text
        }
        for (auto& text : many)
            builder.sharedString(text);
        builder.end();
    };
    Array items;
    // The size is taken before the new item is added, so the values come out as 0, 1 and 2, like
    // the loop counter in describe.
    for (auto* text : { "first", "other", "again" })
        items.emplace_back(Dictionary { { "name", Value(text) }, { "value", Value(int(items.size())) } });
    for (auto& text : many)
        items.emplace_back(text);
    // One Key serves lists one after the other.
    for (int list = 0; list < 2; ++list) {
        SCOPED_TRACE(list);
        // The run before left "again" here, which would make the first item of the second list
        // wrong.
        reused = "first";
        BinaryPropertyListBuilder builder(1000);
        describe(builder);
        auto bytes = builder.finish();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(PropertyList::decode(*bytes), Value(items));
        EXPECT_EQ(libraryReading(*bytes), libraryReading(*BinaryPropertyListWriter::encode(Value(items))));
    }
    BinaryPropertyListBuilder top(4);
    top.sharedString(kName);
    auto bytes = top.finish();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(PropertyList::decode(*bytes), Value("name")) << "a shared text at the top";

    // Remembered keys and shared texts must keep the same rules of place as plain ones, even
    // though nameKey has already served two good lists. The cases are a key in an array, a key
    // where a value belongs, a text where a key belongs, and a text holding NUL.
    const std::function<void(BinaryPropertyListBuilder&)> misplaced[] = {
        [&](auto& b) {
            b.beginArray();
            b.key(nameKey);
            b.end();
        },
        [&](auto& b) {
            b.beginDictionary();
            b.key(nameKey);
            b.key(nameKey);
            b.integer(1);
            b.end();
        },
        [&](auto& b) {
            b.beginDictionary();
            b.sharedString(kName);
            b.end();
        },
        [&](auto& b) {
            b.beginArray();
            b.sharedString(std::string("a\0b", 3));
            b.end();
        },
    };
    for (auto& describeMisplaced : misplaced) {
        BinaryPropertyListBuilder builder(8);
        describeMisplaced(builder);
        EXPECT_FALSE(builder.finish());
    }
}
