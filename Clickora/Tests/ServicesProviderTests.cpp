/*
 * Checks the service handlers through the map that names them, and the translation addresses
 * directly. A handler test puts text on a pasteboard of its own, calls the handler by message
 * name, and then looks for the effect elsewhere: in the logged links, or on the general pasteboard
 * for the QR code. Google addresses are parsed back into query items, while Baidu addresses are
 * compared literally because their text travels in the fragment. The QR test goes outside the
 * process and has zbarimg read the picture.
 */
#include "ImageCodec.h"
#include "LogCapture.h"
#include "NSPasteboard.h"
#include "NSTask.h"
#include "NSURLComponents.h"
#include "PlatformTestFixture.h"
#include "ServicesProvider.h"
#include "TemporaryDirectory.h"

#include <fstream>
#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ServicesProviderTest : public PlatformTestFixture {
protected:
    // Without a value the pasteboard holds no string at all, while an empty string is still
    // written, so a test can tell "no text" from "empty text".
    std::shared_ptr<NSPasteboard> servicePasteboard(const std::optional<std::string>& text)
    {
        auto pasteboard = NSPasteboard::pasteboardWithUniqueName();
        pasteboard->clearContents();
        if (text)
            pasteboard->setString(*text, NSPasteboardTypeString);
        return pasteboard;
    }
    // An unknown message ends only this helper, because ASSERT_TRUE returns from the function it
    // stands in; the calling test goes on with the failure recorded. The error must stay empty for
    // missing text too: having nothing to do is not a failure.
    void perform(const std::string& message, const std::optional<std::string>& text)
    {
        auto methods = m_provider->serviceMethods();
        ASSERT_TRUE(methods.count(message)) << message;
        auto pasteboard = servicePasteboard(text);
        std::string error;
        methods.at(message)(*pasteboard, "", &error);
        EXPECT_EQ(error, "");
    }
    std::shared_ptr<ServicesProvider> m_provider = makeObject<ServicesProvider>();
};

TEST_F(ServicesProviderTest, TranslationPagesCarryTheTextAsOneValueInTheTargetLanguage)
{
    struct Case {
        const char* text;
        const char* target; // Google's "tl"
        const char* baiduTail;
    };
    // Plain English with spaces, quotes or a line break expects Chinese. An accented letter,
    // Chinese text, a tab, a hyphen or symbols such as & expect English, so even "well-known" goes
    // to "en".
    const Case cases[] = {
        { "Hello, world! (Isn't it?)", "zh-CN", "#auto/zh/Hello%2C%20world%21%20%28Isn%27t%20it%3F%29" },
        { "line one\r\nline \"two\"", "zh-CN", "#auto/zh/line%20one%0D%0Aline%20%22two%22" },
        { "caf\xc3\xa9", "en", "#auto/en/caf%C3%A9" },
        { "\xe4\xbd\xa0\xe5\xa5\xbd", "en", "#auto/en/%E4%BD%A0%E5%A5%BD" },
        { "tab\there", "en", "#auto/en/tab%09here" },
        { "well-known", "en", "#auto/en/well-known" },
        // Characters that would end the value or add a parameter stay inside it.
        { "a&tl=xx&op=evil#frag?b+c=d%20", "en", "#auto/en/a%26tl%3Dxx%26op%3Devil%23frag%3Fb%2Bc%3Dd%2520" },
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.text);
        // Parsing undoes the percent encoding, so the text item has to equal the input byte for
        // byte.
        auto google = NSURLComponents::componentsWithString(ServicesProvider::googleAddress(test.text));
        ASSERT_TRUE(google);
        EXPECT_EQ(google->host(), std::optional<std::string>("translate.google.com"));
        auto items = google->queryItems();
        ASSERT_TRUE(items);
        std::vector<std::string> names;
        for (auto& item : *items)
            names.push_back(item.name);
        // The order matters as well as the names, since the checks below pick by position: 1 is
        // tl, 2 is text, 3 is op.
        EXPECT_THAT(names, ElementsAre("sl", "tl", "text", "op"));
        EXPECT_EQ((*items)[1].value, std::optional<std::string>(test.target));
        EXPECT_EQ((*items)[2].value, std::optional<std::string>(test.text));
        EXPECT_EQ((*items)[3].value, std::optional<std::string>("translate"));

        // A literal "%20" in the text must come out as "%2520"; passed through unchanged it would
        // be read back as a space.
        auto baidu = ServicesProvider::baiduAddress(test.text);
        EXPECT_EQ(baidu, std::string("https://fanyi.baidu.com/") + test.baiduTail);
    }
}

TEST_F(ServicesProviderTest, TranslationOpensThePageAndAnEmptySelectionOpensNothing)
{
    // Capturing starts before the first call. Exactly two lines are expected from four calls, so
    // the missing and the empty text must log nothing.
    LogCapture log;
    perform("translateWithGoogle", "Good morning.");
    perform("translateWithBaidu", "Bonjour \xc3\xa0 tous");
    perform("translateWithGoogle", std::nullopt);
    perform("translateWithBaidu", "");
    EXPECT_THAT(log.lines(),
        ElementsAre("打开链接: https://translate.google.com/?sl=auto&tl=zh-CN&text=Good%20morning.&op=translate",
            "打开链接: https://fanyi.baidu.com/#auto/en/Bonjour%20%C3%A0%20tous"));
}

TEST_F(ServicesProviderTest, QRCodeOnTheGeneralPasteboardDecodesToTheText)
{
    TemporaryDirectory folder;
    // The second text mixes two three-byte UTF-8 characters with ASCII, so a wrong encoding in the
    // code would show up in the decoded bytes.
    for (std::string text :
        { std::string("Twenty characters!!!"), std::string("\xe4\xbd\xa0\xe5\xa5\xbd, QR & more") }) {
        SCOPED_TRACE(text);
        auto general = NSPasteboard::generalPasteboard();
        general->clearContents();
        // This older string must be gone afterwards: the type list below allows the PNG and
        // nothing else.
        general->setString("before", NSPasteboardTypeString);
        perform("generateQRCode", text);

        EXPECT_THAT(general->types(), ElementsAre(NSPasteboardTypePNG));
        auto png = general->dataForType(NSPasteboardTypePNG);
        ASSERT_TRUE(png);
        auto bitmap = ImageCodec::decode(*png);
        ASSERT_TRUE(bitmap);
        // Both texts expect 200 by 200, so the picture's size does not follow the length of the
        // text.
        EXPECT_EQ(bitmap->width, 200);
        EXPECT_EQ(bitmap->height, 200);

        auto path = folder / "code.png";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before zbarimg opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
        // Raw binary output carries neither a symbology prefix nor a newline, so it can be
        // compared with the text directly.
        auto result = NSTask::runAndCollect(
            { .launchPath = "/usr/bin/zbarimg", .arguments = { "--quiet", "--raw", "-Sbinary", path } });
        ASSERT_TRUE(result.launched);
        EXPECT_EQ(result.terminationStatus, 0);
        EXPECT_EQ(std::string(result.standardOutput.begin(), result.standardOutput.end()), text);
    }

    // Without text the clipboard is left alone.
    auto general = NSPasteboard::generalPasteboard();
    general->clearContents();
    general->setString("kept", NSPasteboardTypeString);
    // The handler must find its text before it clears anything, or the string set above would be
    // lost.
    perform("generateQRCode", std::nullopt);
    EXPECT_EQ(general->stringForType(NSPasteboardTypeString), std::optional<std::string>("kept"));
}

} // namespace
