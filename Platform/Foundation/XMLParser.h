#pragma once

#include "NSError.h"
#include "NSObject.h"
#include "Value.h"

#include <map>
#include <memory>
#include <string>

class XMLParser;

// What an event-driven XML parse reports, in document order. Every callback has a do-nothing default.
class XMLParserDelegate {
public:
    virtual ~XMLParserDelegate() = default;
    virtual void parserDidStartDocument(XMLParser&) { }
    virtual void parserDidStartElement(XMLParser&, const std::string& /*elementName*/,
        const std::string& /*namespaceURI*/, const std::string& /*qualifiedName*/,
        const std::map<std::string, std::string>& /*attributes*/)
    {
    }
    // Character data may arrive in several chunks for one run of text.
    virtual void parserFoundCharacters(XMLParser&, const std::string&) { }
    virtual void parserDidEndElement(XMLParser&, const std::string& /*elementName*/,
        const std::string& /*namespaceURI*/, const std::string& /*qualifiedName*/)
    {
    }
    virtual void parserDidEndDocument(XMLParser&) { }
    // The parse stops after this.
    virtual void parseErrorOccurred(XMLParser&, const NSError&) { }
};

// An event-driven XML parser over bytes in memory (expat), reporting to a weakly held delegate. Namespaces
// are not processed: element names are the qualified names. External entities are never loaded. One parse
// per parser; the thread that calls parse().
class XMLParser : public NSObject {
public:
    explicit XMLParser(Data data);

    std::shared_ptr<XMLParserDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<XMLParserDelegate>& delegate) { m_delegate = delegate; }

    // True when the whole document parsed; false after an error (reported to the delegate first).
    bool parse();
    const std::optional<NSError>& parserError() const { return m_error; }
    void abortParsing() { m_aborted = true; }

private:
    friend struct XMLParserCallbacks;

    Data m_data;
    std::weak_ptr<XMLParserDelegate> m_delegate;
    std::optional<NSError> m_error;
    bool m_aborted { false };
    bool m_used { false };
};
