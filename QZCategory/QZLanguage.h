#pragma once

#include "LanguageType.h"

#include <string>

// The in-app language service: turns a language choice into its language code. Never instantiated.
class QZLanguage {
public:
    QZLanguage() = delete;

    // "zh-Hans", "zh-Hant", "en", "ja", "ko", "fr", "es", "pt-PT", "de"; "" for followSystem.
    static std::string code(LanguageType type);
};
