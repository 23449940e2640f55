/*
 * Records once per process that reporting was started, whether a secret came with the start and
 * which two services are named; no request is sent from here. Both start overloads end in the one
 * taking a secret, and the accessors read that same state until resetForTesting clears it.
 */
#include "QZTelemetry.h"

#include "AppSettings.h"
#include "QZLog.h"

namespace {

struct TelemetryState {
    bool started { false };
    bool hasSecret { false };
    std::vector<std::string> services;
};

TelemetryState& state()
{
    static TelemetryState instance;
    return instance;
}

} // namespace

void QZTelemetry::start() { start(kTelemetryAppSecret); }

void QZTelemetry::start(const std::string& appSecret)
{
    auto& current = state();
    if (current.started)
        return;
    current.started = true;
    current.hasSecret = !appSecret.empty();
    current.services = { "Analytics", "Crashes" };
    // The secret stays out of the log; the line only says whether one was configured.
    QZLOG(std::string(current.hasSecret ? "✅" : "❌") + " 统计服务已启动: Analytics, Crashes"
        + (current.hasSecret ? "" : " (未配置密钥)"));
}

bool QZTelemetry::isStarted() { return state().started; }

const std::vector<std::string>& QZTelemetry::services() { return state().services; }

void QZTelemetry::resetForTesting() { state() = {}; }
