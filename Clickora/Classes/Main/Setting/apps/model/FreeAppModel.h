#pragma once

#include <memory>
#include <string>

// One card of the Free Apps page: one of the maker's other applications. Plain data; any thread.
class FreeAppModel {
public:
    // Name of an image resource of the application bundle (the product's logo).
    std::string icon;
    // The product's display name and one-paragraph description, both localised.
    std::string name;
    std::string desc;
    // Address of the product's web page; may be empty.
    std::string link;
};

using FreeAppModelRef = std::shared_ptr<FreeAppModel>;
