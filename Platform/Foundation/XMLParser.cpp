/*
 * Feeds a whole in-memory document to expat in one call and passes its events on to a delegate.
 * parse() keeps a Context on its stack and gives expat its address, and the static handlers cast
 * that back to reach the parser, the delegate and the expat handle. Handlers have no return value
 * to fail with, so they end a parse by stopping expat, and parse() then uses m_aborted to tell an
 * abort from an entity declaration. The outcome stays in m_error, from which a repeated call
 * answers without parsing.
 */
#include "XMLParser.h"

#include <expat.h>
#include <limits>

namespace {

constexpr const char* kXMLParserErrorDomain = "NSXMLParserErrorDomain";

} // namespace

struct XMLParserCallbacks {
    struct Context {
        XMLParser& parser;
        std::shared_ptr<XMLParserDelegate> delegate;
        XML_Parser expat;
    };

    // Runs after the delegate call in the element and text handlers, so an abortParsing() made
    // inside one takes effect there. XML_FALSE makes the stop final: XML_Parse fails with
    // XML_ERROR_ABORTED.
    static void stopIfAborted(Context& context)
    {
        if (context.parser.m_aborted)
            XML_StopParser(context.expat, XML_FALSE);
    }

    static void start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto& context = *static_cast<Context*>(data);
        std::map<std::string, std::string> values;
        // Names and values alternate up to a null pointer: a="1" b="2" arrives as a, 1, b, 2, null
        // and gives two entries.
        for (auto** attribute = attributes; attribute && attribute[0] && attribute[1]; attribute += 2)
            values[attribute[0]] = attribute[1];
        if (context.delegate)
            context.delegate->parserDidStartElement(context.parser, name, "", name, values);
        stopIfAborted(context);
    }

    static void end(void* data, const XML_Char* name)
    {
        auto& context = *static_cast<Context*>(data);
        if (context.delegate)
            context.delegate->parserDidEndElement(context.parser, name, "", name);
        stopIfAborted(context);
    }

    static void characters(void* data, const XML_Char* text, int length)
    {
        auto& context = *static_cast<Context*>(data);
        // The text has no terminating zero, so the length must bound the copy.
        if (context.delegate && length > 0)
            context.delegate->parserFoundCharacters(context.parser, std::string(text, size_t(length)));
        stopIfAborted(context);
    }

    // Any entity declaration ends the parse: no expansion attacks, no external loads.
    static void entityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
        const XML_Char*, const XML_Char*, const XML_Char*)
    {
        auto& context = *static_cast<Context*>(data);
        XML_StopParser(context.expat, XML_FALSE);
    }
};

XMLParser::XMLParser(Data data)
    : m_data(std::move(data))
{
}

bool XMLParser::parse()
{
    if (m_used)
        return !m_error;
    m_used = true;
    // Locked once, so the delegate outlives the parse even if its owner drops it in a callback.
    auto delegate = m_delegate.lock();
    // XML_Parse takes its length as an int, and the cast below would garble a larger size.
    if (m_data.size() > size_t(std::numeric_limits<int>::max())) {
        m_error = NSError { kXMLParserErrorDomain, 1, "The document is too large." };
        if (delegate)
            delegate->parseErrorOccurred(*this, *m_error);
        return false;
    }
    XML_Parser expat = XML_ParserCreate("UTF-8");
    if (!expat) {
        m_error = NSError { kXMLParserErrorDomain, 1, "The parser could not be created." };
        if (delegate)
            delegate->parseErrorOccurred(*this, *m_error);
        return false;
    }
    XMLParserCallbacks::Context context { *this, delegate, expat };
    XML_SetUserData(expat, &context);
    XML_SetElementHandler(expat, &XMLParserCallbacks::start, &XMLParserCallbacks::end);
    XML_SetCharacterDataHandler(expat, &XMLParserCallbacks::characters);
    XML_SetEntityDeclHandler(expat, &XMLParserCallbacks::entityDeclaration);
    if (delegate)
        delegate->parserDidStartDocument(*this);
    // XML_TRUE marks the last piece of input, so an empty document or an unclosed element is an
    // error.
    auto status = XML_Parse(expat, reinterpret_cast<const char*>(m_data.data()), int(m_data.size()), XML_TRUE);
    if (status != XML_STATUS_OK) {
        auto code = XML_GetErrorCode(expat);
        if (code == XML_ERROR_ABORTED && m_aborted)
            m_error = NSError { kXMLParserErrorDomain, 512, "The parse was aborted." };
        else if (code == XML_ERROR_ABORTED)
            m_error = NSError { kXMLParserErrorDomain, 26, "Entity declarations are not accepted." };
        else
            m_error = NSError { kXMLParserErrorDomain, long(code),
                std::string(XML_ErrorString(code)) + " at line " + std::to_string(XML_GetCurrentLineNumber(expat)) };
    }
    // The line number is read from expat, so it is freed only after the error is built.
    XML_ParserFree(expat);
    if (m_error) {
        if (delegate)
            delegate->parseErrorOccurred(*this, *m_error);
        return false;
    }
    if (delegate)
        delegate->parserDidEndDocument(*this);
    return true;
}
