/*
 * Fills one model from parser events: a start tag sets the current element, text goes to the field
 * of that name, and the end tag clears it, so whitespace between elements is dropped. Unknown
 * element names are ignored.
 */
#include "QZUpdateXMLParserDelegate.h"

void QZUpdateXMLParserDelegate::parserDidStartElement(XMLParser&, const std::string& elementName, const std::string&,
    const std::string&, const std::map<std::string, std::string>&)
{
    m_currentElement = elementName;
}

void QZUpdateXMLParserDelegate::parserFoundCharacters(XMLParser&, const std::string& characters)
{
    // A parse error removes the model, so text arriving after it is discarded until setUpdate
    // supplies another model.
    if (!m_currentElement || !m_update)
        return;
    auto& element = *m_currentElement;
    auto& model = *m_update;
    if (element == "Name")
        model.Name = characters;
    else if (element == "BundleId")
        model.BundleId = characters;
    else if (element == "MiniVersion")
        model.MiniVersion = characters;
    else if (element == "ExpiredOSVersion")
        model.ExpiredOSVersion = characters;
    else if (element == "ExpiredDate")
        model.ExpiredDate = characters;
    else if (element == "ForceUpdateToTheLatest")
        model.ForceUpdateToTheLatest = QZUpdateXMLModel::forceUpdateValue(characters);
}

void QZUpdateXMLParserDelegate::parserDidEndElement(
    XMLParser&, const std::string&, const std::string&, const std::string&)
{
    m_currentElement = std::nullopt;
}

void QZUpdateXMLParserDelegate::parseErrorOccurred(XMLParser&, const NSError&) { m_update = std::nullopt; }
