#pragma once

#include "NSServices.h"

#include <string>

// The application's three Services for selected text: web translation by Baidu and by Google, and a QR code
// of the text on the general pasteboard. Installed once at start; main thread.
class ServicesProvider : public NSServicesProvider {
public:
    // "translateWithBaidu", "translateWithGoogle" and "generateQRCode", as the Info.plist declares them.
    std::map<std::string, Method> serviceMethods() const override;

    void translateWithBaidu(NSPasteboard& pasteboard, const std::string& userData, std::string* error) const;
    void translateWithGoogle(NSPasteboard& pasteboard, const std::string& userData, std::string* error) const;
    void generateQRCode(NSPasteboard& pasteboard, const std::string& userData, std::string* error) const;

    // The page address for the text; Chinese is the target for plain English text, English otherwise.
    static std::string baiduAddress(const std::string& text);
    static std::string googleAddress(const std::string& text);
    // The QR code of the text as a square PNG of that many pixels (200 by default): modules of equal whole
    // pixels (at least the minimum), centred in a quiet zone of at least four; none when it cannot be made or
    // does not fit. The Services use error-correction level Q.
    enum class QRCorrection { low, medium, quartile };
    static std::optional<Data> qrCodePNG(const std::string& text, int pixels = 200,
        QRCorrection correction = QRCorrection::quartile, int minimumModule = 1);
};
