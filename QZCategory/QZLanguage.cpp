#include "QZLanguage.h"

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
