#pragma once

#include "Value.h"

#include <string>

// The option of AXIsProcessTrustedWithOptions that asks the system to prompt the user.
inline const std::string kAXTrustedCheckOptionPrompt = "AXTrustedCheckOptionPrompt";

// Whether this process is trusted for accessibility, as the session's permission state says.
bool AXIsProcessTrusted();
// The same; the prompt option shows no dialog here (there is no one to answer it).
bool AXIsProcessTrustedWithOptions(const Dictionary* options);
