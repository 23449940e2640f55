/*
 * Builds a language entry from its type alone, taking the code from QZLanguage::code and the title
 * from titleFor. Both are worked out once, in the constructor, so zhHans gives "zh-Hans" and
 * "简体中文", and a later setLanguageType changes neither.
 */
#include "QZLanguageModel.h"

#include "NSBundle.h"
#include "QZLanguage.h"

namespace {

// Fixed names let users recognise their own language whatever language the interface is in; only
// followSystem is looked up in the strings table.
std::string titleFor(LanguageType type)
{
    switch (type) {
    case LanguageType::followSystem:
        // The bundle that holds the library: the main bundle, since the library is linked into it.
        return NSBundle::mainBundle()->localizedStringForKey("Follow The System", "", "QZLanguage");
    case LanguageType::zhHans:
        return "简体中文";
    case LanguageType::zhHant:
        return "繁體中文";
    case LanguageType::en:
        return "English";
    case LanguageType::ja:
        return "日本語";
    case LanguageType::ko:
        return "한국어";
    case LanguageType::fr:
        return "Français";
    case LanguageType::es:
        return "Español";
    case LanguageType::ptPT:
        return "Português";
    case LanguageType::de:
        return "Deutsch";
    }
    return {};
}

} // namespace

QZLanguageModel::QZLanguageModel(LanguageType languageType)
    : m_languageType(languageType)
    , m_code(QZLanguage::code(languageType))
    , m_title(titleFor(languageType))
{
}
