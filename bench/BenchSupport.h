#pragma once

#include "Value.h"

#include <algorithm>
#include <vector>

// What several benchmarks measure against.
namespace BenchSupport {

// The middle sample (the upper one of an even count); 0 for none.
inline double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// A copy that shares nothing with the original: every array, dictionary, string and key made anew.
inline Value deepCopy(const Value& value)
{
    if (auto* array = value.array()) {
        Array copy;
        copy.reserve(array->size());
        for (auto& element : *array)
            copy.push_back(deepCopy(element));
        return Value(std::move(copy));
    }
    if (auto* dictionary = value.dictionary()) {
        Dictionary copy;
        for (auto& [key, element] : *dictionary)
            copy.emplace_hint(copy.end(), key, deepCopy(element));
        return Value(std::move(copy));
    }
    return value;
}

} // namespace BenchSupport

#ifdef CLICKORA_STAGED_APP
#include "InProcessConnection.h"
#include "InProcessSession.h"
#include "NSBundle.h"
#include "NSUserDefaults.h"
#include "QZUserDefaults.h"
#include "Session.h"

namespace BenchSupport {

// The staged application's plug-in in this process, on an in-process session of the current home, for as long
// as it lives.
class InProcessPlugin {
public:
    InProcessPlugin()
    {
        NSBundle::setMainBundlePathForTesting(CLICKORA_STAGED_APP);
        NSUserDefaults::registerApplicationGroupForTesting(CLICKORA_APP_GROUP);
        QZUserDefaults::shared().setGroupName(CLICKORA_APP_GROUP);
        Session::setCurrent(m_session->connect());
    }
    ~InProcessPlugin()
    {
        Session::setCurrent(nullptr);
        NSBundle::setMainBundlePathForTesting(std::nullopt);
        NSUserDefaults::resetStandardUserDefaults();
    }
    InProcessPlugin(const InProcessPlugin&) = delete;
    InProcessPlugin& operator=(const InProcessPlugin&) = delete;

private:
    std::shared_ptr<InProcessSession> m_session = InProcessSession::create();
};

} // namespace BenchSupport
#endif
