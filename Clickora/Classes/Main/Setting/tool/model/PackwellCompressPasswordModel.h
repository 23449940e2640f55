#pragma once

#include "NSObject.h"
#include "Value.h"

#include <memory>
#include <string>
#include <vector>

class PackwellCompressPasswordModel;
using PackwellCompressPasswordModelRef = std::shared_ptr<PackwellCompressPasswordModel>;

// One saved password of the archive application's password book ("compressPasswordBook"). Only entries with
// both a name and a password are offered. Read only here.
class PackwellCompressPasswordModel : public NSObject {
public:
    PackwellCompressPasswordModel() = default;
    // "name" and "password" when strings, else empty.
    explicit PackwellCompressPasswordModel(const Dictionary& json);

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& password() const { return m_password; }
    void setPassword(std::string password) { m_password = std::move(password); }

    bool isUsable() const { return !m_name.empty() && !m_password.empty(); }

    static std::vector<PackwellCompressPasswordModelRef> listFromJson(const std::vector<Dictionary>& json);

private:
    std::string m_name;
    std::string m_password;
};
