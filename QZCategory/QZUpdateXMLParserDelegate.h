#pragma once

#include "NSObject.h"
#include "QZUpdateXMLModel.h"
#include "XMLParser.h"

#include <optional>
#include <string>

// Collects the update-control feed's six values from the parser's events into `update`; a parse error makes
// `update` absent. Owned by the update manager; used on the main thread only.
class QZUpdateXMLParserDelegate : public NSObject, public XMLParserDelegate {
public:
    const std::optional<QZUpdateXMLModel>& update() const { return m_update; }
    void setUpdate(std::optional<QZUpdateXMLModel> update) { m_update = std::move(update); }
    const std::optional<std::string>& currentElement() const { return m_currentElement; }
    void setCurrentElement(std::optional<std::string> element) { m_currentElement = std::move(element); }

    void parserDidStartElement(XMLParser&, const std::string& elementName, const std::string& namespaceURI,
        const std::string& qualifiedName, const std::map<std::string, std::string>& attributes) override;
    void parserFoundCharacters(XMLParser&, const std::string&) override;
    void parserDidEndElement(XMLParser&, const std::string& elementName, const std::string& namespaceURI,
        const std::string& qualifiedName) override;
    void parserDidEndDocument(XMLParser&) override { }
    void parseErrorOccurred(XMLParser&, const NSError&) override;

private:
    std::optional<QZUpdateXMLModel> m_update { QZUpdateXMLModel {} };
    std::optional<std::string> m_currentElement { std::string() };
};
