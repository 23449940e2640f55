/*
 * Looks wording up in the main bundle; the two-argument form forwards without its comment.
 */
#include "StringLocal.h"

#include "NSBundle.h"

namespace String {

std::string local(const std::string& key) { return NSBundle::mainBundle()->localizedStringForKey(key, "", ""); }

std::string local(const std::string& key, const std::string&) { return local(key); }

} // namespace String
