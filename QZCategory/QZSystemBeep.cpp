/*
 * Controls the alert volume through an audio services property and remembers the volume to return
 * to after silencing. Two distributed notifications, subscribed to in shared(), drive it: a played
 * beep goes straight to the handler, while a volume change starts a delayed refresh that reads the
 * new value with a command. m_isSilenced links both halves, as it keeps the refresh from storing
 * the near-silent volume as the one to restore.
 */
#include "QZSystemBeep.h"

#include "AudioServices.h"
#include "DispatchQueue.h"
#include "NSDistributedNotificationCenter.h"
#include "NSString.h"
#include "NSTask.h"
#include "Selector.h"
#include "String+Text.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>

namespace {

std::string trimmedText(const Data& bytes)
{
    // Bytes that are not valid UTF-8 give an empty text, which parseFloat then refuses.
    std::string text(bytes.begin(), bytes.end());
    if (!NSString::isValidUTF8(text))
        return {};
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::optional<float> parseFloat(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    float value;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "0.5" parses, "0.5x" and "0.5\n" do not, which is why
    // command output is trimmed first.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void setVolume(std::uint32_t property, float volume)
{
    AudioServicesSetProperty(property, 0, nullptr, sizeof volume, &volume);
}

} // namespace

std::shared_ptr<QZSystemBeep> QZSystemBeep::shared()
{
    // The pointer is never deleted, so the instance outlives static destruction at exit. Observers
    // are added here and not in the constructor, where no shared pointer to the object exists yet.
    static auto* instance = new std::shared_ptr<QZSystemBeep>([] {
        auto beep = std::make_shared<QZSystemBeep>();
        auto center = NSDistributedNotificationCenter::defaultCenter();
        center->addObserver(beep, "systemBeepNotification:", std::string("com.apple.systemBeep"));
        center->addObserver(beep, "alertVolumeChanged:", std::string("com.apple.sound.alertVolumeChanged"));
        return beep;
    }());
    return *instance;
}

QZSystemBeep::QZSystemBeep()
    : m_alertVolumeProperty(String::fourCharCode("ssvl"))
{
    // Debounces by numbering the requests. With changes at 0 and 0.3 seconds the tokens are 1 and
    // 2: the run at 0.5 finds the counter at 2 and gives up, the run at 0.8 matches and reads. The
    // closure may hold this because it is a member; the delayed block holds the object weakly.
    m_refreshSystemBeepVolume = [this] {
        auto token = ++m_refreshRequests;
        std::weak_ptr<NSObject> weak = weak_from_this();
        DispatchQueue::main()->asyncAfter(DispatchTime::now() + 0.5, [weak, token] {
            if (auto self = std::static_pointer_cast<QZSystemBeep>(weak.lock()))
                self->refresh(token);
        });
    };
    // Gives openSystemBeep a volume to return to before the first change notification arrives.
    m_beepVolumeValue = getSystemBeepVolume();
}

QZSystemBeep::~QZSystemBeep() { NSDistributedNotificationCenter::defaultCenter()->removeObserver(this); }

const SelectorTable* QZSystemBeep::selectorTable() const
{
    // The names must match those passed to addObserver in shared().
    static const SelectorTable table(NSObject::selectorTable(),
        { SelectorTable::action("systemBeepNotification:", &QZSystemBeep::systemBeepNotification),
            SelectorTable::action("alertVolumeChanged:", &QZSystemBeep::alertVolumeChanged) });
    return &table;
}

void QZSystemBeep::closeSystemBeep()
{
    // Must be set while the volume is down, or a refresh would store 0.001 as the volume to come
    // back to.
    m_isSilenced = true;
    setVolume(m_alertVolumeProperty, 0.001f);
}

void QZSystemBeep::openSystemBeep()
{
    m_isSilenced = false;
    setVolume(m_alertVolumeProperty, m_beepVolumeValue);
}

void QZSystemBeep::setSystemBeepVolume(float volume) { setVolume(m_alertVolumeProperty, volume); }

float QZSystemBeep::getSystemBeepVolume()
{
    float volume = 0;
    std::uint32_t size = sizeof volume;
    auto status = AudioServicesGetProperty(m_alertVolumeProperty, 0, nullptr, &size, &volume);
    if (status == kAudioServicesNoError)
        return volume;
    std::cout << "Error getting alert volume: " << status << std::endl;
    return std::numeric_limits<float>::quiet_NaN();
}

void QZSystemBeep::systemBeepNotification(const NSObjectRef&)
{
    if (m_receivedBeepHandler)
        m_receivedBeepHandler();
}

void QZSystemBeep::alertVolumeChanged(const NSObjectRef&) { m_refreshSystemBeepVolume(); }

void QZSystemBeep::refresh(std::uint64_t token)
{
    // A later change came in meanwhile: its own run follows.
    if (token != m_refreshRequests)
        return;
    auto result = NSTask::runAndCollect(
        { .launchPath = "/bin/bash", .arguments = { "-c", "defaults read -g com.apple.sound.beep.volume" } });
    // The stored volume changes only when the command ran, exited with 0 and printed a number;
    // otherwise the last known value stays.
    if (!result.launched)
        std::cout << "❌ refreshSystemBeepVolume' 发生错误: " << result.error.localizedDescription << std::endl;
    else if (result.terminationStatus == 0) {
        auto output = trimmedText(result.standardOutput);
        std::cout << "✅ refreshSystemBeepVolume 执行成功: " << output << std::endl;
        // The silenced volume is no choice of the user's: the volume to come back to stays.
        if (auto volume = parseFloat(output); volume && !shared()->m_isSilenced)
            shared()->m_beepVolumeValue = *volume;
    } else
        std::cout << "❌ refreshSystemBeepVolume 执行失败: " << trimmedText(result.standardError) << std::endl;
    m_refreshRequests = 0;
}
