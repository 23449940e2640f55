/*
 * Tests URLSession against a local HTTP server and XMLParser against short documents held in
 * memory. The session cases run one after another through the blocking perform call, and the
 * server's record of requests is checked afterwards. The parser reports to a delegate that turns
 * each callback into a string, so a whole parse can be compared as one list.
 */
#include "LocalHTTPServer.h"
#include "URLSession.h"
#include "XMLParser.h"

#include <gtest/gtest.h>

namespace {

TEST(URLSession, AnswersBodyStatusOrFailure)
{
    LocalHTTPServer server;
    server.setResponse("/ok", { .status = 200, .body = "hello" });
    server.setResponse("/empty", { .status = 204 });
    server.setResponse("/broken", { .status = 500, .body = "oops" });
    // Never completes, so this request can end only through the timeout given to perform.
    server.setResponse("/stall", { .stall = true });
    struct Case {
        std::string url;
        std::optional<std::string> body; // none: a failure
        long errorCode;
    };
    // A bad HTTP status gives -1011, even when the server sent a body as "/broken" does, and a
    // timeout gives -1001. A URL that is not HTTP or cannot be parsed gives -1. The 204 answer
    // counts as success with empty data, not as missing data.
    const Case cases[] = {
        { server.url("/ok?x=1"), "hello", 0 },
        { server.url("/empty"), "", 0 },
        { server.url("/missing"), std::nullopt, -1011 },
        { server.url("/broken"), std::nullopt, -1011 },
        { server.url("/stall"), std::nullopt, -1001 },
        { "file:///etc/passwd", std::nullopt, -1 },
        { "not a url", std::nullopt, -1 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto result = URLSession::perform({ .url = c.url, .timeout = 0.2 });
        // A result carries either data or an error, never both, and each branch checks that the
        // other one is absent.
        if (c.body) {
            ASSERT_TRUE(result.data);
            EXPECT_EQ(std::string(result.data->begin(), result.data->end()), *c.body);
            EXPECT_FALSE(result.error);
        } else {
            EXPECT_FALSE(result.data);
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->code, c.errorCode);
        }
    }
    auto requests = server.requests();
    ASSERT_GE(requests.size(), 1u);
    // Requests are kept in order of arrival, so index 0 is the first case. The target keeps the
    // query string and the path drops it.
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/ok?x=1");
    EXPECT_EQ(requests[0].path, "/ok");
}

class EventLog : public XMLParserDelegate {
public:
    void parserDidStartElement(XMLParser&, const std::string& name, const std::string&, const std::string&,
        const std::map<std::string, std::string>& attributes) override
    {
        // Only the attribute named "a" is written to the log; others would leave no trace in the
        // expected lists.
        events.push_back("<" + name + (attributes.count("a") ? " a=" + attributes.at("a") : ""));
    }
    void parserFoundCharacters(XMLParser&, const std::string& text) override { events.push_back("'" + text + "'"); }
    void parserDidEndElement(XMLParser&, const std::string& name, const std::string&, const std::string&) override
    {
        events.push_back("/" + name);
    }
    void parserDidEndDocument(XMLParser&) override { events.push_back("end"); }
    void parseErrorOccurred(XMLParser&, const NSError&) override { events.push_back("error"); }
    std::vector<std::string> events;
};

TEST(XMLParser, ReportsEventsInOrderAndStopsAtErrors)
{
    auto parse = [](const std::string& xml) {
        // The log is owned here for the whole parse, and its events are copied out before it goes
        // away.
        auto log = std::make_shared<EventLog>();
        XMLParser parser(Data(xml.begin(), xml.end()));
        parser.setDelegate(log);
        bool ok = parser.parse();
        return std::make_pair(ok, log->events);
    };
    auto [ok, events] = parse("<r a=\"1\"><x>t&amp;u</x></r>");
    EXPECT_TRUE(ok);
    // Text may arrive in pieces: the entity splits "t&u" into three calls, so a delegate has to
    // join them itself.
    EXPECT_EQ(events, (std::vector<std::string> { "<r a=1", "<x", "'t'", "'&'", "'u'", "/x", "/r", "end" }));

    // In turn: empty input, an unclosed element, a mismatched end tag, two root elements, and an
    // entity that refers to an external file.
    for (const char* bad :
        { "", "<r>", "<r></s>", "<r/><r/>", "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>" }) {
        SCOPED_TRACE(bad);
        auto [parsed, log] = parse(bad);
        EXPECT_FALSE(parsed);
        ASSERT_FALSE(log.empty());
        // The error has to be the last event, so no "end" may follow it; events from before the
        // error may still be in the log.
        EXPECT_EQ(log.back(), "error");
    }
}

} // namespace
