/*
 * Passes a click's paths between processes through one dictionary in the group suite, keyed by
 * token. store drops expired entries and adds its own in a single update; take reads an entry,
 * marks its token as taken in memory and schedules the removal from the file. removeTakenEntries
 * later erases the marked tokens from the file and then from memory. In that interval the mark
 * alone keeps a token from being taken twice, so the file must be cleared first.
 */
#include "SelectionHandOff.h"

#include "Clock.h"
#include "DispatchQueue.h"
#include "QZLog.h"
#include "QZUserDefaults.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fmt/format.h>
#include <map>
#include <mutex>
#include <random>
#include <set>

namespace {

// How long a stored selection waits for its application (a start behind the first-run guide included).
constexpr double kPendingLifetime = 3600;

double now() { return Clock::current()->date().timeIntervalSinceReferenceDate; }

// "<seconds when stored>-<128 random bits in hex>": unguessable, and its age can be read back.
std::string newToken()
{
    static thread_local std::random_device device;
    // A default distribution spans 0 to the largest 64-bit value, so two draws padded to 16 hex
    // digits each give the 128 bits.
    std::uniform_int_distribution<std::uint64_t> bits;
    return fmt::format("{}-{:016x}{:016x}", static_cast<std::int64_t>(now()), bits(device), bits(device));
}

// Reads the leading seconds back out of a token. A token stored at 1000 is kept at 4600, where its
// age is exactly 3600, and expired just after. A key without a leading number followed by "-"
// counts as expired, so foreign keys are cleared as well; the end check must precede the read of
// *end.
bool isExpired(const std::string& token, double now)
{
    std::int64_t stored = 0;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), stored);
    return error != std::errc() || end == token.data() + token.size() || *end != '-'
        || now - static_cast<double>(stored) > kPendingLifetime;
}

// The tokens this process took, by group suite, until their entries are gone from its file.
struct TakenTokens {
    std::mutex mutex;
    // Keyed by pointer, which also keeps a suite alive until its entries have been removed.
    std::map<std::shared_ptr<NSUserDefaults>, std::set<std::string>> bySuite;
};

TakenTokens& takenTokens()
{
    static TakenTokens taken;
    return taken;
}

bool holdsAny(const std::shared_ptr<const Value>& pending, const std::set<std::string>& tokens)
{
    auto* entries = pending ? pending->dictionary() : nullptr;
    return entries && std::any_of(tokens.begin(), tokens.end(), [&](auto& token) { return entries->count(token); });
}

} // namespace

std::optional<std::string> SelectionHandOff::store(const std::vector<std::string>& paths)
{
    auto group = QZUserDefaults::shared().groupDefaults();
    if (!group) {
        QZLOG("❌ 无法保存选中的文件: 没有应用组");
        return std::nullopt;
    }
    auto token = newToken();
    Array list;
    for (auto& path : paths)
        list.push_back(Value(path));
    bool stored = group->updateObject(kSelectedUrlsKey, [&](const std::optional<Value>& current) {
        // A value of another form (an older hand-off's bare list) is never anyone's selection.
        Dictionary pending = current && current->dictionary() ? *current->dictionary() : Dictionary {};
        // Runs before the insert, inside the same update, with the time read once so that every
        // entry is judged against one moment.
        std::erase_if(pending, [time = now()](auto& entry) { return isExpired(entry.first, time); });
        pending.insert_or_assign(token, Value(std::move(list)));
        return Value(std::move(pending));
    });
    if (!stored) {
        QZLOG("❌ 无法保存选中的文件，这次点击没有执行: " + fmt::format("{} 个文件", paths.size()));
        return std::nullopt;
    }
    // Returned only after the update succeeded, so a caller never gets a token whose entry was not
    // stored.
    return token;
}

std::optional<Value> SelectionHandOff::pendingValue(const std::string& url)
{
    // The leading "&" keeps a longer item name that merely ends in "selection" from matching; it
    // also means the token has to follow another query item.
    auto item = url.find(std::string("&") + kTokenQueryItem + "=");
    auto pending = QZUserDefaults::shared().dictionaryForGroupKey(kSelectedUrlsKey);
    if (item == std::string::npos || !pending)
        return std::nullopt;
    // The 2 skips "&" and "=". From "x?a=1&selection=T&b=2" this leaves "T&b=2", and the next line
    // cuts it to "T"; with no further "&" the whole rest is the token.
    auto token = url.substr(item + std::strlen(kTokenQueryItem) + 2);
    token = token.substr(0, token.find('&'));
    auto found = pending->find(token);
    return found == pending->end() ? std::nullopt : std::optional<Value>(found->second);
}

std::optional<std::vector<std::string>> SelectionHandOff::take(const std::string& token)
{
    auto group = QZUserDefaults::shared().groupDefaults();
    std::optional<Value> entry;
    if (group) {
        auto& taken = takenTokens();
        // Held from the check to the insert, so two threads taking the same token cannot both get
        // the entry.
        std::lock_guard lock(taken.mutex);
        auto& tokens = taken.bySuite[group];
        if (!tokens.count(token)) {
            auto pending = group->sharedObjectForKey(kSelectedUrlsKey);
            if (auto* entries = pending ? pending->dictionary() : nullptr) {
                if (auto found = entries->find(token); found != entries->end()) {
                    entry = found->second;
                    tokens.insert(token);
                }
            }
        }
        // operator[] above may have created an empty set; dropping it leaves only suites that
        // still have something to remove.
        if (tokens.empty())
            taken.bySuite.erase(group);
    }
    if (!entry) {
        QZLOG("❌ 找不到这次点击的选中文件，没有执行: selection=" + token);
        return std::nullopt;
    }
    // Off the click's path; whichever removal runs first removes every entry taken by then.
    DispatchQueue::global(DispatchQoS::Utility)->asyncAfter(DispatchTime::now() + kRemovalDelay, [] {
        removeTakenEntries();
    });

    std::vector<std::string> paths;
    auto* list = entry->array();
    if (!list)
        return paths;
    // One element that is not a string voids the whole list, whereas an unusable path below is
    // dropped alone.
    for (auto& element : *list) {
        if (!element.string())
            return std::vector<std::string> {};
        paths.push_back(*element.string());
    }
    std::erase_if(paths, [](const std::string& path) {
        bool usable = !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos;
        if (!usable) {
            std::string shown;
            for (char c : path)
                shown += c ? std::string(1, c) : std::string("\\0");
            QZLOG("❌ 忽略不是绝对路径或含有 NUL 的路径: \"" + shown + "\"");
        }
        return !usable;
    });
    return paths;
}

bool SelectionHandOff::removeTakenEntries()
{
    auto& taken = takenTokens();
    std::map<std::shared_ptr<NSUserDefaults>, std::set<std::string>> removing;
    {
        // Only the copy is made under the lock, so a take on another thread does not wait for the
        // file writes below.
        std::lock_guard lock(taken.mutex);
        removing = taken.bySuite;
    }
    bool removedAll = true;
    for (auto& [group, tokens] : removing) {
        // A file that holds none of them any more (expired, or gone with its folder) is left unwritten.
        bool removed = !holdsAny(group->sharedObjectForKey(kSelectedUrlsKey), tokens)
            || group->updateObject(kSelectedUrlsKey, [&](const std::optional<Value>& current) {
                   if (!current || !current->dictionary())
                       return current;
                   auto pending = *current->dictionary();
                   for (auto& token : tokens)
                       pending.erase(token);
                   // Equal sizes mean nothing was erased, because the tokens went away after the
                   // check above; the current value is handed back unchanged.
                   if (pending.size() == current->dictionary()->size())
                       return current;
                   return pending.empty() ? std::nullopt : std::optional<Value>(Value(std::move(pending)));
               });
        if (!removed) {
            QZLOG("❌ 无法删除已读取的选中文件: selection=" + fmt::format("{}", fmt::join(tokens, ",")));
            // The tokens stay in memory, still refused and due for another try, and the remaining
            // suites are still handled.
            removedAll = false;
            continue;
        }
        // Erases just the tokens of the copy: one taken during the write is still in the file and
        // must stay marked. An overlapping run may already have dropped the suite, hence the end
        // check.
        std::lock_guard lock(taken.mutex);
        auto remaining = taken.bySuite.find(group);
        if (remaining == taken.bySuite.end())
            continue;
        for (auto& token : tokens)
            remaining->second.erase(token);
        if (remaining->second.empty())
            taken.bySuite.erase(remaining);
    }
    return removedAll;
}
