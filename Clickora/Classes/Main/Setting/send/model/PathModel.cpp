/*
 * Keeps a folder entry in its stored form and converts it to and from JSON. The path stays
 * unexpanded in the model and in toJson(), and only expandedPath() puts in the home folder, so a
 * "~/" entry survives saving and loading unchanged.
 */
#include "PathModel.h"

#include "JsonRead.h"
#include "PlatformPaths.h"

PathModel::PathModel(std::string path, std::string name)
    : m_path(std::move(path))
    , m_name(std::move(name))
{
}

PathModel::PathModel(const Dictionary& json)
    : m_path(JsonRead::string(json, "path").value_or(""))
    , m_name(JsonRead::string(json, "name").value_or(""))
{
}

std::string PathModel::expandedPath() const
{
    // Only "~" itself or a "~/" prefix stands for the home folder; "~name" is left as it is.
    if (m_path != "~" && m_path.rfind("~/", 0) != 0)
        return m_path;
    // substr(1) drops just the "~": with the home folder "/Users/me", "~/Music" gives
    // "/Users/me/Music" and "~" gives "/Users/me".
    return PlatformPaths::homeDirectory() + m_path.substr(1);
}

Dictionary PathModel::toJson() const { return { { "name", m_name }, { "path", m_path } }; }

std::vector<PathModelRef> PathModel::listFromJson(const std::vector<Dictionary>& json)
{
    return listFromJson(JsonRead::entriesOf(json));
}

std::vector<PathModelRef> PathModel::listFromJson(const std::vector<const Dictionary*>& json)
{
    return JsonRead::records<PathModel>(json);
}

std::vector<PathModelRef> PathModel::defaultSendFileToDirList()
{
    // Entries can be changed through setPath() and setName(), so sharing them between calls would
    // carry an edit into later defaults.
    std::vector<PathModelRef> list;
    for (auto* path : { "~/Downloads", "~/Pictures", "~/Music", "~/Movies", "~/Documents" })
        list.push_back(makeObject<PathModel>(path, ""));
    return list;
}

std::vector<PathModelRef> PathModel::defaultCommonDirList()
{
    std::vector<PathModelRef> list;
    for (auto* path : { "~/Music", "~/Pictures", "~/Movies" })
        list.push_back(makeObject<PathModel>(path, ""));
    return list;
}
