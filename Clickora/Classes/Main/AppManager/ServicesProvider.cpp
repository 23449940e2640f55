/*
 * Serves text from a pasteboard in two ways: by opening a translation page for it, or by replacing
 * the general pasteboard's contents with a QR code image. serviceMethods maps each service name to
 * a handler that calls the matching method. The translation methods build an address with the text
 * percent-encoded and open it; generateQRCode draws the code into a bitmap and encodes it as PNG.
 * Missing or empty text ends each service without any effect.
 */
#include "ServicesProvider.h"

#include "AppSettings.h"
#include "ImageCodec.h"
#include "QZTool.h"
#include "String+Text.h"

#include <fmt/format.h>
#include <qrencode.h>

namespace {

// Plain English text: letters, digits, the common punctuation, blanks and line ends only.
const char* const kEnglishPattern = "[A-Za-z0-9.,!?;:'\"() \\n\\r]+";
// The quiet zone a reader needs around the code, in modules.
constexpr int kQuietZone = 4;

// Empty text is reported like absent text, so callers have a single case to test.
std::optional<std::string> plainText(NSPasteboard& pasteboard)
{
    auto text = pasteboard.stringForType(NSPasteboardTypeString);
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

bool translatesToChinese(const std::string& text) { return String::isValid(text, kEnglishPattern); }

// The text as one query value: everything but the unreserved characters is percent-encoded, so that "&", "=",
// "+", "#" and "?" of the text can never start or change a parameter.
std::string encodedValue(const std::string& text)
{
    // Works byte by byte on unsigned values, which std::isalnum requires and which keeps each
    // escape at two digits. In UTF-8, "a&é" becomes "a%26%C3%A9".
    std::string encoded;
    for (unsigned char c : text) {
        if (std::isalnum(c) && c < 0x80)
            encoded += char(c);
        else if (c == '-' || c == '.' || c == '_' || c == '~')
            encoded += char(c);
        else
            encoded += fmt::format("%{:02X}", c);
    }
    return encoded;
}

// The page address ending in its root path.
std::string rootPage(const char* address)
{
    std::string page = address;
    // The empty check comes first because back() on an empty string is undefined.
    return page.empty() || page.back() != '/' ? page + "/" : page;
}

} // namespace

std::map<std::string, NSServicesProvider::Method> ServicesProvider::serviceMethods() const
{
    // Each handler holds a shared pointer, so the provider lives at least as long as the handlers
    // do. The object must already be owned by a shared_ptr when this is called.
    auto self = std::static_pointer_cast<const ServicesProvider>(shared_from_this());
    return {
        { "translateWithBaidu",
            [self](NSPasteboard& pasteboard, const std::string& userData, std::string* error) {
                self->translateWithBaidu(pasteboard, userData, error);
            } },
        { "translateWithGoogle",
            [self](NSPasteboard& pasteboard, const std::string& userData, std::string* error) {
                self->translateWithGoogle(pasteboard, userData, error);
            } },
        { "generateQRCode",
            [self](NSPasteboard& pasteboard, const std::string& userData, std::string* error) {
                self->generateQRCode(pasteboard, userData, error);
            } },
    };
}

std::string ServicesProvider::baiduAddress(const std::string& text)
{
    // The languages and the text sit in the fragment: "Hi" ends the address with "#auto/zh/Hi".
    return rootPage(kBaiduTranslateURL) + "#auto/" + (translatesToChinese(text) ? "zh/" : "en/") + encodedValue(text);
}

std::string ServicesProvider::googleAddress(const std::string& text)
{
    // Here they are query parameters: "Hi" gives "?sl=auto&tl=zh-CN&text=Hi&op=translate".
    return rootPage(kGoogleTranslateURL) + "?sl=auto&tl=" + (translatesToChinese(text) ? "zh-CN&text=" : "en&text=")
        + encodedValue(text) + "&op=translate";
}

void ServicesProvider::translateWithBaidu(NSPasteboard& pasteboard, const std::string&, std::string*) const
{
    if (auto text = plainText(pasteboard))
        openUrl(baiduAddress(*text));
}

void ServicesProvider::translateWithGoogle(NSPasteboard& pasteboard, const std::string&, std::string*) const
{
    if (auto text = plainText(pasteboard))
        openUrl(googleAddress(*text));
}

std::optional<Data> ServicesProvider::qrCodePNG(
    const std::string& text, int pixels, QRCorrection correction, int minimumModule)
{
    auto level = correction == QRCorrection::low ? QR_ECLEVEL_L
        : correction == QRCorrection::medium     ? QR_ECLEVEL_M
                                                 : QR_ECLEVEL_Q;
    // Version 0 lets libqrencode choose the smallest symbol that holds the bytes. It returns null
    // when encoding fails, for example when the text is too long for the level.
    auto* code = QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, level);
    if (!code)
        return std::nullopt;
    // Every module the same whole number of pixels, so that a reader sees an even grid; what is left over
    // widens the quiet zone.
    int modules = code->width + 2 * kQuietZone;
    // For a code 21 modules wide in 200 pixels, 21 + 8 = 29 modules share the width, and 200 / 29
    // gives 6 pixels each.
    int module = pixels / modules;
    // The lower bound of 1 rejects a code with more modules than pixels, even if the caller passes
    // a minimum of 0. The code must be freed on this path as well.
    if (module < std::max(1, minimumModule)) {
        QRcode_free(code);
        return std::nullopt;
    }
    // Continuing the example, (200 - 21 * 6) / 2 = 37 pixels of margin, more than the 24 that four
    // modules need.
    int origin = (pixels - code->width * module) / 2;
    // Four bytes per pixel, all 255: an opaque white square on which only dark modules need
    // drawing.
    ImageCodec::Bitmap bitmap { pixels, pixels, false, std::vector<std::uint8_t>(size_t(pixels) * pixels * 4, 255) };
    for (int row = 0; row < code->width; ++row) {
        for (int column = 0; column < code->width; ++column) {
            // The lowest bit of a module's byte marks it dark; the other bits carry details of the
            // symbol's structure. Painting sets three of the four bytes to 0, so alpha stays 255.
            if (!(code->data[row * code->width + column] & 1))
                continue;
            for (int y = origin + row * module; y < origin + (row + 1) * module; ++y)
                for (int x = origin + column * module; x < origin + (column + 1) * module; ++x)
                    std::fill_n(&bitmap.rgba[(size_t(y) * pixels + x) * 4], 3, std::uint8_t(0));
        }
    }
    QRcode_free(code);
    return ImageCodec::encodePNG(bitmap);
}

void ServicesProvider::generateQRCode(NSPasteboard& pasteboard, const std::string&, std::string*) const
{
    auto text = plainText(pasteboard);
    auto png = text ? qrCodePNG(*text) : std::nullopt;
    // Checked before the pasteboard is cleared, so a failure leaves the user's earlier contents in
    // place.
    if (!png)
        return;
    auto general = NSPasteboard::generalPasteboard();
    general->clearContents();
    general->setData(*png, NSPasteboardTypePNG);
}
