#pragma once

#include "NSObject.h"

#include <string>

// Target-action for menu items, through the shared application: with a target the action goes to it when it
// answers the name; without one it goes to whoever answers it along the responder chain.
namespace TargetAction {

// The object that would receive the action now, or nullptr.
NSObjectRef receiver(const std::string& action, const NSObjectRef& target);
// Sends the action with the sender as argument; false when the action is empty or nobody answers it.
bool send(const std::string& action, const NSObjectRef& target, const NSObjectRef& sender);

}
