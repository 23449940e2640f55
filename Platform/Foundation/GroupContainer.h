#pragma once

#include <optional>
#include <string>

// The folder shared by the applications of one application group: <Group Containers>/<group>, made on first
// use and private to the user (0700). nullopt for an empty name, a name that would leave the folder ("/",
// ".."), or when the folder cannot be made.
std::optional<std::string> containerPathForApplicationGroup(const std::string& group);
