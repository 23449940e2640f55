/*
 * Answers bundle lookups from memory where possible and asks the session only about the
 * identifiers it holds nothing for. A lookup first settles which line the answers belong to, then
 * checks the folder watch, then splits the identifiers into kept and missing. One mutex guards all
 * kept state but is released around both requests, so whatever was read before a request is
 * checked again after it.
 */
#include "ApplicationLookupCache.h"

#include "SessionClient.h"

std::optional<ApplicationLookupCache::Answers> ApplicationLookupCache::ask(
    const std::vector<std::string>& bundleIdentifiers, const Requester& request, std::string& error)
{
    Answers answers;
    Array wanted;
    for (auto& identifier : bundleIdentifiers) {
        // An identifier without an application still gets an entry, with an empty list, so that
        // "not installed" can be kept like any other answer.
        answers[identifier];
        wanted.push_back(Value(identifier));
    }
    auto result = request("applications", { { "bundleIdentifiers", Value(std::move(wanted)) } });
    if (!result.ok() || !result.value.array()) {
        error = result.ok() ? "badReply" : result.error;
        return std::nullopt;
    }
    for (auto& application : *result.value.array()) {
        auto* identifier = application.find("bundleIdentifier");
        auto listed = identifier && identifier->string() ? answers.find(*identifier->string()) : answers.end();
        if (listed != answers.end())
            listed->second.push_back(application);
    }
    return answers;
}

bool ApplicationLookupCache::useLine(
    const std::shared_ptr<SessionClient>& line, std::unique_lock<std::mutex>& lock, std::string& error)
{
    if (m_line.lock() == line)
        return m_folders.has_value();
    lock.unlock();
    auto result = line->request("applicationFolders", {});
    lock.lock();
    // A daemon that does not know the request tells nothing: its answers are never kept. Any other failure
    // is tried again on the next lookup.
    if (!result.ok() && result.error != "unknownOperation") {
        error = result.error;
        return false;
    }
    // Another thread may have settled this same line while the lock was free; its folders and
    // answers then stay.
    if (m_line.lock() != line) {
        std::optional<std::vector<std::string>> folders;
        if (auto* array = result.value.array()) {
            folders.emplace();
            for (auto& folder : *array) {
                if (auto text = folder.toString())
                    folders->push_back(*text);
            }
        }
        m_line = line;
        m_folders = std::move(folders);
        m_answers.clear();
        ++m_generation;
        // The watch stays: what it reports is still true of the folders, and every answer kept from now on
        // comes from the new line.
    }
    return m_folders.has_value();
}

std::optional<ApplicationLookupCache::Answers> ApplicationLookupCache::lookup(
    const std::vector<std::string>& bundleIdentifiers, const std::shared_ptr<SessionClient>& line, std::string& error)
{
    auto request = [&line](const std::string& op, const Dictionary& arguments) { return line->request(op, arguments); };
    std::unique_lock lock(m_mutex);
    if (!useLine(line, lock, error)) {
        lock.unlock();
        // An empty error means the line answered but named no folders, so the session is asked
        // directly and nothing is kept. This relies on the caller passing in an empty error.
        return error.empty() ? ask(bundleIdentifiers, request, error) : std::nullopt;
    }
    if (!m_watch.unchanged(*m_folders)) {
        m_answers.clear();
        ++m_generation;
        m_watch.watchBundles(*m_folders);
    }
    Answers answers;
    std::vector<std::string> missing;
    for (auto& identifier : bundleIdentifiers) {
        auto kept = m_answers.find(identifier);
        if (kept != m_answers.end())
            answers.insert(*kept);
        else
            missing.push_back(identifier);
    }
    if (missing.empty())
        return answers;
    // If this is 4 and another lookup drops the answers during the request, the count becomes 5:
    // the reply still goes to the caller but is not kept.
    auto generation = m_generation;
    lock.unlock();
    auto asked = ask(missing, request, error);
    if (!asked)
        return std::nullopt;
    lock.lock();
    if (generation == m_generation)
        m_answers.insert(asked->begin(), asked->end());
    // Merging moves entries out of the reply, so the copy into the kept answers has to come first.
    answers.merge(*asked);
    return answers;
}
