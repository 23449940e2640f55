#pragma once

#include <string>

inline constexpr const char* NSPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";

// A failure reported by a platform operation: a domain, a code within it (errno for NSPOSIXErrorDomain) and
// a readable description. A plain value; operations hand it back through an optional out-parameter.
struct NSError {
    std::string domain;
    long code { 0 };
    std::string localizedDescription;

    // An error of NSPOSIXErrorDomain for the errno value, described as "<what>: <strerror>".
    static NSError posix(int errorNumber, const std::string& what);
};
