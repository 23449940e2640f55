#pragma once

#include "NSObject.h"
#include "Value.h"

#include <memory>
#include <string>
#include <vector>

class PathModel;
using PathModelRef = std::shared_ptr<PathModel>;

// One folder of the send-to list or of the common-folder list: its path (may begin with "~") and the name the
// user gave it (empty for none). Used on the menu-building thread or the application's main thread.
class PathModel : public NSObject {
public:
    PathModel(std::string path, std::string name);
    // "name" and "path" when they are strings, else empty.
    explicit PathModel(const Dictionary& json);

    const std::string& path() const { return m_path; }
    void setPath(std::string path) { m_path = std::move(path); }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    // The path with "~" alone or a leading "~/" standing for the user's home folder; any other path as stored.
    std::string expandedPath() const;
    Dictionary toJson() const;
    // Application only: with the paths of a selection, type 0 moves and 1 copies them into this folder
    // through the Finder; type 2 opens this folder.
    void execute(const std::vector<std::string>& urls, int type) const;

    static std::vector<PathModelRef> listFromJson(const std::vector<Dictionary>& json);
    static std::vector<PathModelRef> listFromJson(const std::vector<const Dictionary*>& json);
    // Application only.
    static Array jsonList(const std::vector<PathModelRef>& list);
    // "~/Downloads", "~/Pictures", "~/Music", "~/Movies", "~/Documents", unnamed; fresh on every call.
    static std::vector<PathModelRef> defaultSendFileToDirList();
    // "~/Music", "~/Pictures", "~/Movies", unnamed; fresh on every call.
    static std::vector<PathModelRef> defaultCommonDirList();

private:
    std::string m_path;
    std::string m_name;
};
