#include "Accessibility.h"

#include "Session.h"

bool AXIsProcessTrusted()
{
    auto result = Session::request("permission", { { "kind", Value("accessibility") } });
    return result.ok() && result.value.toBool().value_or(false);
}

bool AXIsProcessTrustedWithOptions(const Dictionary*) { return AXIsProcessTrusted(); }
