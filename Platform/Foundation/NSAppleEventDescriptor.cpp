#include "NSAppleEventDescriptor.h"

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithString(std::string text)
{
    auto descriptor = std::make_shared<NSAppleEventDescriptor>(typeUnicodeText);
    descriptor->m_value = Value(std::move(text));
    return descriptor;
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithBoolean(bool value)
{
    auto descriptor = std::make_shared<NSAppleEventDescriptor>(typeBoolean);
    descriptor->m_value = Value(value);
    return descriptor;
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithDouble(double value)
{
    auto descriptor = std::make_shared<NSAppleEventDescriptor>(typeIEEE64BitFloatingPoint);
    descriptor->m_value = Value(value);
    return descriptor;
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithInt32(std::int32_t value)
{
    auto descriptor = std::make_shared<NSAppleEventDescriptor>(typeSInt32);
    descriptor->m_value = Value(std::int64_t(value));
    return descriptor;
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithDate(Date date)
{
    auto descriptor = std::make_shared<NSAppleEventDescriptor>(typeLongDateTime);
    descriptor->m_value = Value(date);
    return descriptor;
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithFileURL(const NSURL& url)
{
    auto descriptor = std::make_shared<NSAppleEventDescriptor>(typeFileURL);
    descriptor->m_value = Value(url.absoluteString());
    return descriptor;
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithDescriptorType(DescType type, Data bytes)
{
    auto descriptor = std::make_shared<NSAppleEventDescriptor>(type);
    descriptor->m_data = std::move(bytes);
    return descriptor;
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::listDescriptor()
{
    return std::make_shared<NSAppleEventDescriptor>(typeAEList);
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::appleEventWithEventClass(FourCharCode eventClass,
    FourCharCode eventID, std::shared_ptr<NSAppleEventDescriptor> target, std::int16_t returnID,
    std::int32_t transactionID)
{
    auto event = std::make_shared<NSAppleEventDescriptor>(typeAppleEvent);
    event->m_eventClass = eventClass;
    event->m_eventID = eventID;
    event->m_target = std::move(target);
    event->m_returnID = returnID;
    event->m_transactionID = transactionID;
    return event;
}

std::optional<std::string> NSAppleEventDescriptor::stringValue() const
{
    if (auto* text = m_value.string())
        return *text;
    return std::nullopt;
}

void NSAppleEventDescriptor::insertDescriptor(std::shared_ptr<NSAppleEventDescriptor> descriptor, long index)
{
    if (!descriptor)
        return;
    if (index <= 0 || index > long(m_items.size()))
        m_items.push_back(std::move(descriptor));
    else
        m_items.insert(m_items.begin() + (index - 1), std::move(descriptor));
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorAtIndex(long index) const
{
    if (index < 1 || index > long(m_items.size()))
        return nullptr;
    return m_items[size_t(index - 1)];
}

void NSAppleEventDescriptor::setParamDescriptor(std::shared_ptr<NSAppleEventDescriptor> descriptor, AEKeyword keyword)
{
    m_parameters[keyword] = std::move(descriptor);
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::paramDescriptorForKeyword(AEKeyword keyword) const
{
    auto found = m_parameters.find(keyword);
    return found == m_parameters.end() ? nullptr : found->second;
}
