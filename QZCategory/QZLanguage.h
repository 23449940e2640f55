#pragma once

#include "LanguageType.h"
#include "QZLanguageModel.h"

#include <functional>
#include <string>
#include <vector>

// The in-app language service: the selectable languages, the one in effect, and applying a choice by
// writing "AppleLanguages" into the standard defaults and offering a relaunch (a choice takes effect at the
// next start). Never instantiated; main thread only.
class QZLanguage {
public:
    using BeforeRestart = std::function<void(bool restart)>;

    QZLanguage() = delete;

    // Ten new models, followSystem first, in raw-value order.
    static std::vector<QZLanguageModel> allLanguages();
    // The first preferred localisation of the main bundle matched against the codes; followSystem when
    // there is none or it matches no code.
    static LanguageType currentType();
    // "zh-Hans", "zh-Hant", "en", "ja", "ko", "fr", "es", "pt-PT", "de"; "" for followSystem.
    static std::string code(LanguageType type);
    // Nothing when the language is `from`; otherwise writes the choice and asks to relaunch.
    static void set(const QZLanguageModel& language, LanguageType from, BeforeRestart beforeRestart);
    // Always writes the choice; asks to relaunch only when restart is true.
    static void set(LanguageType languageType, bool restart, BeforeRestart beforeRestart);

private:
    static void write(LanguageType languageType, const std::string& code);
    static void askToRestart(const BeforeRestart& beforeRestart);
};
