#pragma once

#include "Value.h"

#include <string>

// The answer to one session request: a value (null when the operation returns nothing) or an error text.
struct SessionResult {
    Value value;
    std::string error;

    bool ok() const { return error.empty(); }
    static SessionResult failure(std::string message) { return { Value(), std::move(message) }; }
};
