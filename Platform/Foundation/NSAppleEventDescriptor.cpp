/*
 * Builds descriptors and gives access to their contents. The typed factories funnel through
 * withValue, while raw bytes, lists and events fill other members of the same class. An event is
 * assembled in steps: create it, then attach parameters by keyword, one of which may itself be a
 * list filled with insertDescriptor.
 */
#include "NSAppleEventDescriptor.h"

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::withValue(DescType type, Value value)
{
    auto descriptor = std::make_shared<NSAppleEventDescriptor>(type);
    descriptor->m_value = std::move(value);
    return descriptor;
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithString(std::string text)
{
    return withValue(typeUnicodeText, Value(std::move(text)));
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithBoolean(bool value)
{
    return withValue(typeBoolean, Value(value));
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithDouble(double value)
{
    return withValue(typeIEEE64BitFloatingPoint, Value(value));
}

// The number is widened to 64 bits for Value; the descriptor type still records it as a 32-bit
// integer.
std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithInt32(std::int32_t value)
{
    return withValue(typeSInt32, Value(std::int64_t(value)));
}

std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithDate(Date date)
{
    return withValue(typeLongDateTime, Value(date));
}

// Keeps the URL as its absolute string, so stringValue returns it just as it does for text.
std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithFileURL(const NSURL& url)
{
    return withValue(typeFileURL, Value(url.absoluteString()));
}

// The bytes go to data() uninterpreted and value() stays Null, whatever type is given.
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

// Does not convert: a number, Boolean or date gives nullopt, not its printed form.
std::optional<std::string> NSAppleEventDescriptor::stringValue() const
{
    if (auto* text = m_value.string())
        return *text;
    return std::nullopt;
}

// With three items, index 2 inserts before the second, while 0, a negative index or 4 appends. A
// null descriptor is ignored, so list entries are never null.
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
    // Index 0 has no item here, although insertDescriptor accepts it for appending.
    if (index < 1 || index > long(m_items.size()))
        return nullptr;
    return m_items[size_t(index - 1)];
}

// A second call with the same keyword replaces the earlier descriptor.
void NSAppleEventDescriptor::setParamDescriptor(std::shared_ptr<NSAppleEventDescriptor> descriptor, AEKeyword keyword)
{
    m_parameters[keyword] = std::move(descriptor);
}

// Null means the keyword is absent or was set to a null descriptor; the two look alike to the
// caller.
std::shared_ptr<NSAppleEventDescriptor> NSAppleEventDescriptor::paramDescriptorForKeyword(AEKeyword keyword) const
{
    auto found = m_parameters.find(keyword);
    return found == m_parameters.end() ? nullptr : found->second;
}
