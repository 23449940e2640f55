/*
 * Checks how a shortcut, a key code with modifier flags, is built, named, stored and compared.
 * Most ways of making one reduce the flags to five modifier bits, while the setter keeps what it
 * is given, and several tests rely on that difference. Key names come from fixed names or from the
 * session's keyboard layout, which one test changes through the fixture. Reading a dictionary or
 * an archive yields no shortcut when a value is missing, mistyped or out of range.
 */
#include "ShortcutTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Shortcuts = ShortcutTest;

TEST_F(Shortcuts, KeepsOnlyTheFiveModifierBitsWhenMadeButStoresAssignmentsAsGiven)
{
    QZShortcut made(kKeyK, kCommand | NSEventModifierFlagCapsLock | NSEventModifierFlagNumericPad | 0x108);
    EXPECT_EQ(made.modifierFlags(), kCommand);
    EXPECT_EQ(made.modifierFlagsString(), "⌘");
    auto event = NSEvent::event({ .type = NSEventType::keyDown,
        .modifierFlags = kControl | NSEventModifierFlagHelp | NSEventModifierFlagFunction,
        .keyCode = kKeyK });
    // Function is among the bits that are kept; Help is not.
    EXPECT_EQ(QZShortcut::withEvent(*event)->modifierFlags(), kControl | NSEventModifierFlagFunction);
    made.setModifierFlags(kCommand | NSEventModifierFlagCapsLock);
    EXPECT_EQ(made.modifierFlags(), kCommand | NSEventModifierFlagCapsLock);
}

TEST_F(Shortcuts, ModifierSymbolsAndCarbonMask)
{
    struct Case {
        NSEventModifierFlags flags;
        std::string symbols;
        std::uint32_t carbon;
    };
    // Symbols come out as control, option, shift, command, whatever the order of the flags. The
    // mask is a sum: 0x1000 + 0x0800 + 0x0200 + 0x0100 = 0x1B00. Function adds neither a symbol
    // nor a bit.
    for (auto& c : std::vector<Case> { { kCommand | kShift | kOption | kControl, "⌃⌥⇧⌘", 0x1B00 },
             { kCommand | kOption, "⌥⌘", 0x0900 }, { kShift, "⇧", 0x0200 }, { kControl, "⌃", 0x1000 },
             { NSEventModifierFlagFunction, "", 0 }, { 0, "", 0 } }) {
        SCOPED_TRACE(c.symbols);
        QZShortcut s(kKeyK, c.flags);
        EXPECT_EQ(s.modifierFlagsString(), c.symbols);
        EXPECT_EQ(s.carbonFlags(), c.carbon);
        EXPECT_EQ(s.carbonKeyCode(), std::uint32_t(kKeyK));
    }
}

TEST_F(Shortcuts, KeyNamesFromTheTableAndTheUSLayout)
{
    struct Case {
        std::uint16_t keyCode;
        std::string name;
        std::string keyEquivalent;
    };
    // The two names differ only for letters, "K" against "k", because a key equivalent with a
    // capital letter would imply Shift. A code outside the keyboard, such as 300, gives empty
    // names.
    for (auto& c : std::vector<Case> { { 36, "\u21A9\uFE0E", "\u21A9\uFE0E" }, { 49, "Space", "Space" },
             { 53, "⎋", "⎋" }, { 116, "PageUp", "PageUp" }, { 123, "←", "←" }, { 122, "F1", "F1" },
             { 80, "F19", "F19" }, { 82, "0", "0" }, { 76, "⏎", "⏎" }, { 71, "⌧", "⌧" }, { kKeyK, "K", "k" },
             { 0, "A", "a" }, { 24, "=", "=" }, { 50, "`", "`" }, { 42, "\\", "\\" },
             // F20 goes through the layout, which types a control character for it; modifier keys type nothing.
             { 90, "", "" }, { 56, "", "" }, { 55, "", "" }, { 300, "", "" } }) {
        SCOPED_TRACE(c.keyCode);
        QZShortcut s(c.keyCode, kCommand);
        EXPECT_EQ(s.keyCodeString(), c.name);
        EXPECT_EQ(s.keyCodeStringForKeyEquivalent(), c.keyEquivalent);
    }
}

TEST_F(Shortcuts, NamesFollowTheKeyboardLayout)
{
    ASSERT_TRUE(setting("keyboardLayout", Value("com.apple.keylayout.German")));
    // A key code stands for a position, not a letter: 6 types Z on the US layout and Y on the
    // German one.
    EXPECT_EQ(QZShortcut(6, kCommand).keyCodeString(), "Y");
    EXPECT_EQ(QZShortcut(16, kCommand).keyCodeString(), "Z");
    EXPECT_EQ(QZShortcut(41, kCommand).keyCodeString(), "Ö");
    EXPECT_EQ(QZShortcut(41, kCommand).keyCodeStringForKeyEquivalent(), "ö");
    EXPECT_EQ(QZShortcut(kKeyK, kCommand).keyCodeString(), "K");

    // A layout that does not exist names no key; the fixed names stay.
    ASSERT_TRUE(setting("keyboardLayout", Value("com.example.none")));
    EXPECT_EQ(QZShortcut(kKeyK, kCommand).keyCodeString(), "");
    EXPECT_EQ(QZShortcut(122, kCommand).keyCodeString(), "F1");
}

TEST_F(Shortcuts, DictionaryFormRoundTripsAndRefusesMistypedValues)
{
    QZShortcut original(kKeyK, kControl | kOption);
    auto json = original.toJson();
    // The two texts are extra output. Reading works without them, as the next dictionary shows
    // with only the numbers.
    EXPECT_EQ(json.at("keyCodeString"), Value("K"));
    EXPECT_EQ(json.at("modifierFlagsString"), Value("⌃⌥"));
    auto back = QZShortcut::withJson(json);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == original);

    // Extra bits are masked on reading, so an edited file still gives an equal shortcut.
    auto masked = QZShortcut::withJson(Dictionary {
        { "keyCode", Value(40) }, { "modifierFlags", Value(std::uint64_t(kControl | NSEventModifierFlagCapsLock)) } });
    ASSERT_TRUE(masked);
    EXPECT_TRUE(*masked == QZShortcut(kKeyK, kControl));

    struct Case {
        std::string name;
        std::optional<Dictionary> json;
    };
    // Values out of range are refused, not cut to size: 70000 kept to 16 bits would be 4464, a
    // different key.
    for (auto& c : std::vector<Case> { { "absent", std::nullopt }, { "empty", Dictionary {} },
             { "key code too large", Dictionary { { "keyCode", Value(70000) }, { "modifierFlags", Value(0) } } },
             { "key code as text", Dictionary { { "keyCode", Value("40") }, { "modifierFlags", Value(0) } } },
             { "negative flags", Dictionary { { "keyCode", Value(40) }, { "modifierFlags", Value(-1) } } },
             { "no flags", Dictionary { { "keyCode", Value(40) } } },
             { "no key code", Dictionary { { "modifierFlags", Value(0) } } } }) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(QZShortcut::withJson(c.json));
    }
}

TEST_F(Shortcuts, ArchiveRoundTripsAndDecodedFlagsAreMasked)
{
    QZShortcut original(kF5, kCommand | kShift);
    NSCoder coder;
    original.encodeWithCoder(coder);
    auto bytes = coder.encodedData();
    ASSERT_TRUE(bytes);
    // Decodes from the encoded bytes instead of the first coder, so the byte form is tested as
    // well.
    auto reread = NSCoder::withData(*bytes);
    ASSERT_TRUE(reread);
    auto decoded = QZShortcut::withCoder(*reread);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == original);
    EXPECT_EQ(decoded->hash(), original.hash());

    // Flags assigned with Caps Lock are archived as they are; decoding keeps the five bits.
    QZShortcut withCapsLock(kKeyK, kCommand);
    withCapsLock.setModifierFlags(kCommand | NSEventModifierFlagCapsLock);
    NSCoder capsCoder;
    withCapsLock.encodeWithCoder(capsCoder);
    auto fromCaps = QZShortcut::withCoder(capsCoder);
    ASSERT_TRUE(fromCaps);
    EXPECT_TRUE(*fromCaps == QZShortcut(kKeyK, kCommand));

    struct Case {
        std::string name;
        Dictionary values;
    };
    // 65536 is the first value past 16 bits and would wrap to 0, the A key. Unknown flag bits are
    // masked, but a negative value or a set sign bit is refused outright.
    for (auto& c :
        std::vector<Case> { { "negative key code", { { "keyCode", Value(-1) }, { "modifierFlags", Value(0) } } },
            { "key code too large", { { "keyCode", Value(65536) }, { "modifierFlags", Value(0) } } },
            { "negative flags", { { "keyCode", Value(40) }, { "modifierFlags", Value(-5) } } },
            { "flags with the sign bit",
                { { "keyCode", Value(40) }, { "modifierFlags", Value(~std::uint64_t(0)) } } } }) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(QZShortcut::withCoder(NSCoder(c.values)));
    }
}

TEST_F(Shortcuts, EqualityHashAndCopy)
{
    auto a = makeObject<QZShortcut>(kKeyK, kCommand | kOption);
    auto b = makeObject<QZShortcut>(kKeyK, kCommand | kOption);
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->hash(), b->hash());
    // Both the flags and the key code have to match, and another class or null is simply unequal.
    EXPECT_FALSE(a->isEqual(makeObject<QZShortcut>(kKeyK, kCommand)));
    EXPECT_FALSE(a->isEqual(makeObject<QZShortcut>(kKeyJ, kCommand | kOption)));
    EXPECT_FALSE(a->isEqual(makeObject<NSObject>()));
    EXPECT_FALSE(a->isEqual(nullptr));
    auto copy = a->copy();
    // Flags can be changed after creation, so a copy has to be a separate object; otherwise a
    // change to one would show in the other.
    EXPECT_NE(copy.get(), a.get());
    EXPECT_TRUE(copy->isEqual(a));
}

} // namespace
