/*
 * Replaces the folder-access default; a later reset() would put that default back.
 */
#include "MenuModelServices.h"

#include "QZFileAccess.h"

void MenuModelServices::useFolderAccessGrants()
{
    requestFileAccess = [](const std::string& path, bool temp, std::function<void(bool)> completion) {
        QZFileAccess::shared()->requestAccess(path, temp, std::move(completion));
    };
}
