/*
 * Defines the four-character codes and the one descriptor class that represents values, lists and
 * events alike. Callers obtain descriptors from the static factories, and the descriptor type
 * tells a reader which accessor is meaningful: value() for typed values, data() for raw bytes, the
 * item methods for lists, the event fields and parameters for events. Descriptors are shared by
 * pointer, so adding one to a list or event does not copy it, and later changes to it show there
 * too.
 */
#pragma once

#include "NSObject.h"
#include "NSURL.h"
#include "Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using FourCharCode = std::uint32_t;
using DescType = FourCharCode;
using AEKeyword = FourCharCode;

// Packs four characters with the first in the highest byte: "list" becomes 0x6C697374. The array
// length of 5 is four characters plus the terminator, so a code of another length does not
// compile. Going through uint8_t stops a negative char from spreading its sign bits over the other
// bytes.
constexpr FourCharCode fourCharCodeOf(const char (&code)[5])
{
    return FourCharCode(std::uint8_t(code[0])) << 24 | FourCharCode(std::uint8_t(code[1])) << 16
        | FourCharCode(std::uint8_t(code[2])) << 8 | FourCharCode(std::uint8_t(code[3]));
}

inline constexpr DescType typeUnicodeText = fourCharCodeOf("utxt");
inline constexpr DescType typeBoolean = fourCharCodeOf("bool");
inline constexpr DescType typeIEEE64BitFloatingPoint = fourCharCodeOf("doub");
inline constexpr DescType typeSInt32 = fourCharCodeOf("long");
// The trailing space is part of the code; without it the literal would be too short for
// fourCharCodeOf.
inline constexpr DescType typeLongDateTime = fourCharCodeOf("ldt ");
inline constexpr DescType typeFileURL = fourCharCodeOf("furl");
inline constexpr DescType typeAEList = fourCharCodeOf("list");
inline constexpr DescType typeAppleEvent = fourCharCodeOf("aevt");
inline constexpr DescType typeProcessSerialNumber = fourCharCodeOf("psn ");
inline constexpr FourCharCode kASAppleScriptSuite = fourCharCodeOf("ascr");
inline constexpr FourCharCode kASSubroutineEvent = fourCharCodeOf("psbr");
inline constexpr AEKeyword keyASSubroutineName = fourCharCodeOf("snam");
inline constexpr AEKeyword keyDirectObject = fourCharCodeOf("----");
// Stored in the event as given; appleEventWithEventClass does not replace it with a generated
// number.
inline constexpr std::int16_t kAutoGenerateReturnID = -1;
inline constexpr std::int32_t kAnyTransactionID = 0;
inline constexpr std::uint32_t kCurrentProcess = 2;

// An Apple event descriptor: a typed value (text, Boolean, number, date, file URL, raw bytes), a list of
// descriptors, or an event with its target and keyword parameters. A reference type; main thread or one
// owner at a time.
class NSAppleEventDescriptor : public NSObject {
public:
    static std::shared_ptr<NSAppleEventDescriptor> descriptorWithString(std::string text);
    static std::shared_ptr<NSAppleEventDescriptor> descriptorWithBoolean(bool value);
    static std::shared_ptr<NSAppleEventDescriptor> descriptorWithDouble(double value);
    static std::shared_ptr<NSAppleEventDescriptor> descriptorWithInt32(std::int32_t value);
    static std::shared_ptr<NSAppleEventDescriptor> descriptorWithDate(Date date);
    static std::shared_ptr<NSAppleEventDescriptor> descriptorWithFileURL(const NSURL& url);
    static std::shared_ptr<NSAppleEventDescriptor> descriptorWithDescriptorType(DescType type, Data bytes);
    static std::shared_ptr<NSAppleEventDescriptor> listDescriptor();
    // The target may be null, since it is stored without being used. Parameters are added
    // afterwards with setParamDescriptor.
    static std::shared_ptr<NSAppleEventDescriptor> appleEventWithEventClass(FourCharCode eventClass,
        FourCharCode eventID, std::shared_ptr<NSAppleEventDescriptor> target, std::int16_t returnID,
        std::int32_t transactionID);

    DescType descriptorType() const { return m_type; }
    // Text, Boolean, number, date (as a Date) or file URL (its absolute string); Null otherwise.
    const Value& value() const { return m_value; }
    // Filled by descriptorWithDescriptorType and empty for descriptors from the other factories,
    // even those that hold text.
    const Data& data() const { return m_data; }
    // Has a result for text and file URL descriptors, whose values are held as strings.
    std::optional<std::string> stringValue() const;

    // Lists count from 1. Index 0 appends, as does any index past the end.
    long numberOfItems() const { return long(m_items.size()); }
    void insertDescriptor(std::shared_ptr<NSAppleEventDescriptor> descriptor, long index);
    // Counts from 1 and returns null outside the range, so loops run from 1 to numberOfItems()
    // inclusive.
    std::shared_ptr<NSAppleEventDescriptor> descriptorAtIndex(long index) const;

    // This and the other event fields stay zero, and the target null, unless the descriptor came
    // from appleEventWithEventClass.
    FourCharCode eventClass() const { return m_eventClass; }
    FourCharCode eventID() const { return m_eventID; }
    std::int16_t returnID() const { return m_returnID; }
    std::int32_t transactionID() const { return m_transactionID; }
    const std::shared_ptr<NSAppleEventDescriptor>& target() const { return m_target; }
    void setParamDescriptor(std::shared_ptr<NSAppleEventDescriptor> descriptor, AEKeyword keyword);
    std::shared_ptr<NSAppleEventDescriptor> paramDescriptorForKeyword(AEKeyword keyword) const;

    // Public because the factories build through std::make_shared, which cannot reach a private
    // constructor. It sets the type alone, leaving value, bytes and items empty.
    explicit NSAppleEventDescriptor(DescType type)
        : m_type(type)
    {
    }

private:
    // A descriptor of the type holding the value.
    static std::shared_ptr<NSAppleEventDescriptor> withValue(DescType type, Value value);
    // Set at construction and not changed afterwards.
    DescType m_type;
    Value m_value;
    Data m_data;
    // Stored from 0, so item 1 of the public interface is element 0 here.
    std::vector<std::shared_ptr<NSAppleEventDescriptor>> m_items;
    std::map<AEKeyword, std::shared_ptr<NSAppleEventDescriptor>> m_parameters;
    FourCharCode m_eventClass { 0 };
    FourCharCode m_eventID { 0 };
    std::int16_t m_returnID { 0 };
    std::int32_t m_transactionID { 0 };
    std::shared_ptr<NSAppleEventDescriptor> m_target;
};
