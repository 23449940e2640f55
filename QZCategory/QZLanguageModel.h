#pragma once

#include "LanguageType.h"

#include <string>

// One selectable language of the language pop-up: its type, the code written into "AppleLanguages" and
// the title shown to the user. A plain value.
class QZLanguageModel {
public:
    QZLanguageModel() = default;
    // Fills code and title for the case: the titles are each language's own name, fixed; the title of
    // followSystem is "Follow The System" from the "QZLanguage" strings table.
    explicit QZLanguageModel(LanguageType languageType);

    LanguageType languageType() const { return m_languageType; }
    void setLanguageType(LanguageType type) { m_languageType = type; }
    const std::string& code() const { return m_code; }
    void setCode(std::string code) { m_code = std::move(code); }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }

    bool operator==(const QZLanguageModel&) const = default;

private:
    LanguageType m_languageType { LanguageType::followSystem };
    std::string m_code;
    std::string m_title;
};
