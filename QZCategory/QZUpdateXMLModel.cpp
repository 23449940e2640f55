/*
 * Reads the force-update text leniently, so that only "false" and whole numbers equal to zero give
 * false.
 */
#include "QZUpdateXMLModel.h"

#include <cctype>

bool QZUpdateXMLModel::forceUpdateValue(const std::string& text)
{
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    size_t start = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (start == text.size())
        return true;
    // "-00" leaves this true and gives false; "010" clears it and gives true.
    bool zero = true;
    for (size_t i = start; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return true;
        if (text[i] != '0')
            zero = false;
    }
    return !zero;
}
