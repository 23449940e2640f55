#pragma once

#include "Value.h"

#include <string>

// The HTTP transfers of URLSession, built as the platform module "PlatformHTTP" (Platform/Modules/HTTP.cpp)
// so that libcurl, with its TLS, Kerberos and directory-service libraries, is mapped only by a process that
// makes a request. Plain types only: the module links none of the platform's libraries.
struct HTTPModuleGet {
    std::string url;
    long timeoutMilliseconds { 60000 };
};

struct HTTPModuleResult {
    bool started { false }; // false: no transfer could be set up
    bool succeeded { false }; // the transfer completed (whatever the status)
    bool timedOut { false };
    std::string failure; // the transfer's reason when it did not complete
    long statusCode { 0 };
    Data body;
};

struct HTTPModule {
    HTTPModuleResult (*get)(const HTTPModuleGet&);
};
