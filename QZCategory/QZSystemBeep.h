#pragma once

#include "NSObject.h"

#include <cstdint>
#include <functional>
#include <memory>

// Silences the system alert sound for a while and brings it back, reads and sets the alert volume, and
// tells its handler when the system plays its alert sound. Keeps the last known volume fresh after every
// volume change (debounced, read from the global defaults with a command line). One process-wide
// instance, never released; main thread.
class QZSystemBeep : public NSObject {
public:
    static std::shared_ptr<QZSystemBeep> shared();

    float beepVolumeValue() const { return m_beepVolumeValue; }
    const std::function<void()>& receivedBeepHandler() const { return m_receivedBeepHandler; }
    void setReceivedBeepHandler(std::function<void()> handler) { m_receivedBeepHandler = std::move(handler); }
    std::uint32_t kAudioServicesPropertySystemAlertVolume() const { return m_alertVolumeProperty; }

    // Near silence (0.001, not 0); the last known volume stays.
    void closeSystemBeep();
    // Back to the last known volume.
    void openSystemBeep();
    // NaN, with a line on standard output, when the read fails.
    float getSystemBeepVolume();
    void setSystemBeepVolume(float volume);

    QZSystemBeep();
    ~QZSystemBeep() override;
    const SelectorTable* selectorTable() const override;

private:
    void systemBeepNotification(const NSObjectRef& notification);
    void alertVolumeChanged(const NSObjectRef& notification);
    void refresh(std::uint64_t token);

    float m_beepVolumeValue { 0 };
    std::function<void()> m_receivedBeepHandler;
    std::uint32_t m_alertVolumeProperty { 0 };
    std::function<void()> m_refreshSystemBeepVolume;
    std::uint64_t m_refreshRequests { 0 };
    bool m_isSilenced { false };
};
