/*
 * Turns UTF-8 text into the bytes of another encoding, reads such bytes back as UTF-8, and
 * composes text to normalisation form C. Both conversion directions look up an ICU converter name,
 * answer UTF-8 directly after a validity check, and otherwise go through UTF-16, the form ICU
 * works in. A bad byte, an unmappable character or an ICU error ends in nullopt, so a caller never
 * gets a partial result.
 */
#include "NSStringEncoding.h"

#include "NSString.h"

#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

namespace {

// A null result marks an encoding that both conversions refuse. The GB 18030 case label is a
// constant expression: 0x0632 | 0x80000000 = 0x80000632.
const char* converterName(NSStringEncoding encoding)
{
    switch (encoding) {
    case NSUTF8StringEncoding:
        return "UTF-8";
    case NSISOLatin1StringEncoding:
        return "ISO-8859-1";
    case CFStringConvertEncodingToNSStringEncoding(kCFStringEncodingGB_18030_2000):
        return "GB18030";
    }
    return nullptr;
}

// A converter that stops at the first byte or character it cannot convert.
struct StrictConverter {
    explicit StrictConverter(const char* name)
    {
        UErrorCode status = U_ZERO_ERROR;
        converter = ucnv_open(name, &status);
        if (U_FAILURE(status)) {
            converter = nullptr;
            return;
        }
        // ICU's default callbacks put a substitute in place of bad input and report success. The
        // stop callbacks make it a failing status, which the conversions test.
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        if (U_FAILURE(status)) {
            ucnv_close(converter);
            converter = nullptr;
        }
    }
    ~StrictConverter()
    {
        if (converter)
            ucnv_close(converter);
    }
    UConverter* converter { nullptr };
};

} // namespace

std::optional<std::string> NSStringPrecomposedWithCanonicalMapping(std::string_view text)
{
    // This check comes first because fromUTF8 replaces malformed bytes with U+FFFD and reports no
    // error.
    if (!NSString::isValidUTF8(text))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    auto* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::nullopt;
    auto normalized = normalizer->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))), status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::string result;
    normalized.toUTF8String(result);
    return result;
}

std::optional<std::string> NSStringDataUsingEncoding(std::string_view text, NSStringEncoding encoding)
{
    auto* name = converterName(encoding);
    if (!name || !NSString::isValidUTF8(text))
        return std::nullopt;
    if (encoding == NSUTF8StringEncoding)
        return std::string(text);
    StrictConverter strict(name);
    if (!strict.converter)
        return std::nullopt;
    auto source = NSString::utf16(text);
    // Four bytes is the longest GB 18030 form of a character, so the buffer holds any result. "é"
    // to Latin-1 is one unit: 20 bytes reserved, then cut to the 1 byte written.
    std::string bytes(source.size() * 4 + 16, '\0');
    UErrorCode status = U_ZERO_ERROR;
    auto length = ucnv_fromUChars(strict.converter, bytes.data(), static_cast<int32_t>(bytes.size()),
        reinterpret_cast<const UChar*>(source.data()), static_cast<int32_t>(source.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

std::optional<std::string> NSStringWithBytes(std::string_view bytes, NSStringEncoding encoding)
{
    auto* name = converterName(encoding);
    if (!name)
        return std::nullopt;
    if (encoding == NSUTF8StringEncoding)
        return NSString::isValidUTF8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
    StrictConverter strict(name);
    if (!strict.converter)
        return std::nullopt;
    std::u16string units(bytes.size() * 2 + 16, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    auto length = ucnv_toUChars(strict.converter, reinterpret_cast<UChar*>(units.data()),
        static_cast<int32_t>(units.size()), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    units.resize(static_cast<std::size_t>(length));
    return NSString::utf8(units);
}
