/*
 * Finds the session's keyboard layout and turns virtual keys into UTF-16 text with it. A lookup
 * yields a source that pairs the identifier with a layout; callers take the layout out through
 * TISGetInputSourceProperty and pass it to UCKeyTranslate. No state is kept between calls, so a
 * lookup asks the session each time.
 */
#include "TextInputSources.h"

#include "Session.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

TISInputSourceRef TISCopyCurrentASCIICapableKeyboardLayoutInputSource()
{
    auto result = Session::request("systemSetting", { { "key", Value("keyboardLayout") } });
    auto identifier = result.ok() ? result.value.toString() : std::nullopt;
    // A failed request, a value that is not text and an unknown identifier all end as a null
    // layout.
    auto* layout = identifier ? UCKeyboardLayout::withIdentifier(*identifier) : nullptr;
    if (!layout)
        return nullptr;
    return std::make_shared<TISInputSource>(TISInputSource { *identifier, layout });
}

const UCKeyboardLayout* TISGetInputSourceProperty(const TISInputSourceRef& source, const std::string& propertyKey)
{
    return source && propertyKey == kTISPropertyUnicodeKeyLayoutData ? source->layout : nullptr;
}

std::uint32_t LMGetKbdType() { return 40; }

OSStatus UCKeyTranslate(const UCKeyboardLayout* layout, std::uint16_t virtualKeyCode, std::uint16_t,
    std::uint32_t modifierKeyState, std::uint32_t, OptionBits, std::uint32_t* deadKeyState,
    UniCharCount maxStringLength, UniCharCount* actualStringLength, UniChar unicodeString[])
{
    // A null buffer is accepted when its length is 0; the result is then an empty text and noErr.
    if (!layout || !deadKeyState || !actualStringLength || (maxStringLength && !unicodeString))
        return paramErr;
    *actualStringLength = 0;
    *deadKeyState = 0;
    // Tested after the outputs are cleared, so this refusal leaves a length of 0 behind.
    if (modifierKeyState != 0)
        return paramErr;
    auto& text = layout->text(virtualKeyCode);
    std::int32_t offset = 0;
    std::int32_t length = std::int32_t(text.size());
    while (offset < length) {
        UChar32 scalar;
        U8_NEXT(text.data(), offset, length, scalar);
        // Ill-formed UTF-8 gives a negative scalar; U8_NEXT has already moved past it, so skipping
        // cannot loop forever.
        if (scalar < 0)
            continue;
        UniCharCount units = U16_LENGTH(scalar);
        // Stops before a character that does not fit whole, so a surrogate pair is never split:
        // with room for 1 unit, a pair writes nothing and the call still returns noErr.
        if (*actualStringLength + units > maxStringLength)
            break;
        if (units == 1) {
            unicodeString[(*actualStringLength)++] = UniChar(scalar);
        } else {
            unicodeString[(*actualStringLength)++] = UniChar(U16_LEAD(scalar));
            unicodeString[(*actualStringLength)++] = UniChar(U16_TRAIL(scalar));
        }
    }
    return noErr;
}
