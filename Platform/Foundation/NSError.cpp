/*
 * Describes an errno value, without the prefix when `what` is empty.
 */
#include "NSError.h"

#include <cstring>

NSError NSError::posix(int errorNumber, const std::string& what)
{
    std::string reason = std::strerror(errorNumber);
    return { NSPOSIXErrorDomain, errorNumber, what.empty() ? reason : what + ": " + reason };
}
