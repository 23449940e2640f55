/*
 * Lists the selectable languages, finds the one in effect and applies a new choice. Both set
 * overloads go through write, which stores the code in the standard defaults, and then
 * askToRestart, which shows the dialog and relaunches if the user agrees. The choice is stored
 * before the dialog appears, so it stays stored when the user cancels and applies at the next
 * start.
 */
#include "QZLanguage.h"

#include "NSAlert.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSError.h"
#include "NSTask.h"
#include "NSUserDefaults.h"

#include <cstdio>
#include <iostream>

namespace {

constexpr const char* kAppleLanguages = "AppleLanguages";

// The bundle that holds the library: the main bundle, as the library is linked into it.
std::shared_ptr<NSBundle> languageBundle() { return NSBundle::mainBundle(); }

std::string localized(const std::string& key)
{
    auto bundle = languageBundle();
    return bundle ? bundle->localizedStringForKey(key, "", "QZLanguage") : key;
}

} // namespace

std::vector<QZLanguageModel> QZLanguage::allLanguages()
{
    std::vector<QZLanguageModel> languages;
    // Each raw value from 0 to 9 must have a case, since the optional is dereferenced without a
    // test. A new language needs this bound, code and titleFor changed together.
    for (int raw = 0; raw <= 9; ++raw)
        languages.emplace_back(*fromRaw<LanguageType>(raw));
    return languages;
}

LanguageType QZLanguage::currentType()
{
    auto preferred = NSBundle::mainBundle()->preferredLocalizations();
    if (preferred.empty())
        return LanguageType::followSystem;
    // Codes are compared whole: "pt-PT" gives ptPT, but plain "pt" would match nothing and end as
    // followSystem.
    for (auto& model : allLanguages()) {
        if (model.code() == preferred.front())
            return model.languageType();
    }
    return LanguageType::followSystem;
}

std::string QZLanguage::code(LanguageType type)
{
    switch (type) {
    case LanguageType::followSystem:
        return "";
    case LanguageType::zhHans:
        return "zh-Hans";
    case LanguageType::zhHant:
        return "zh-Hant";
    case LanguageType::en:
        return "en";
    case LanguageType::ja:
        return "ja";
    case LanguageType::ko:
        return "ko";
    case LanguageType::fr:
        return "fr";
    case LanguageType::es:
        return "es";
    case LanguageType::ptPT:
        return "pt-PT";
    case LanguageType::de:
        return "de";
    }
    return "";
}

void QZLanguage::set(const QZLanguageModel& language, LanguageType from, BeforeRestart beforeRestart)
{
    if (language.languageType() == from)
        return;
    write(language.languageType(), language.code());
    askToRestart(beforeRestart);
}

void QZLanguage::set(LanguageType languageType, bool restart, BeforeRestart beforeRestart)
{
    write(languageType, code(languageType));
    if (restart)
        askToRestart(beforeRestart);
}

void QZLanguage::write(LanguageType languageType, const std::string& code)
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    // followSystem has no code to store; removing the key lets the system's own language list
    // apply again.
    if (languageType == LanguageType::followSystem)
        defaults->removeObjectForKey(kAppleLanguages);
    else
        defaults->setObject(Value(Array { Value(code) }), kAppleLanguages);
    // Written out now, because a second process may start and read the value moments later.
    defaults->synchronize();
}

void QZLanguage::askToRestart(const BeforeRestart& beforeRestart)
{
    auto alert = std::make_shared<NSAlert>();
    alert->setAlertStyle(NSAlertStyle::warning);
    alert->setMessageText(localized("Kind tips"));
    alert->setInformativeText(localized("Restart app tips"));
    alert->addButtonWithTitle(localized("Restart"));
    alert->addButtonWithTitle(localized("Cancel"));
    bool restart = alert->runModal() == NSAlertFirstButtonReturn;
    // The callback runs for both answers, and before the relaunch, so it is the caller's last
    // chance to save state.
    if (beforeRestart)
        beforeRestart(restart);
    if (!restart)
        return;

    // A new instance of the bundle, started without waiting, before this one ends.
    auto task = std::make_shared<NSTask>();
    // The "-n" argument asks for a new instance; without it, open would only bring the running one
    // forward.
    task->setExecutableURL("/usr/bin/open");
    task->setArguments({ "-n", NSBundle::mainBundle()->bundlePath() });
    NSError error;
    // When the launch fails the application keeps running, so the user is not left with none.
    if (!task->run(&error)) {
        std::cout << "重启app失败:" << error.localizedDescription << std::endl;
        return;
    }
    NSApplication::sharedApplication()->terminate(nullptr);
}
