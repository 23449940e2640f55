#include "SessionConnection.h"

#include <unistd.h>

extern char** environ;

Value SessionConnection::currentEnvironment()
{
    Dictionary environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string line(*entry);
        auto equals = line.find('=');
        if (equals != std::string::npos && equals > 0)
            environment[line.substr(0, equals)] = Value(line.substr(equals + 1));
    }
    return environment;
}

SessionResult SessionConnection::openURL(const std::string& url)
{
    return request("openURL", { { "url", Value(url) }, { "environment", currentEnvironment() } });
}

SessionResult SessionConnection::launchApplication(const Dictionary& arguments)
{
    Dictionary withEnvironment = arguments;
    withEnvironment["environment"] = currentEnvironment();
    return request("launchApplication", withEnvironment);
}
