/*
 * Turns the configuration record into a dictionary for storage, the counterpart of the constructor
 * that reads one. Flags and the modifier mask go in as they are, the language as its raw value,
 * and the five lists through their model classes.
 */
#include "Config.h"

Dictionary Config::toJson() const
{
    // The keys must match the property names and the literals used by the reading constructor. A
    // setting missing here, or spelled differently, would be absent from the dictionary and come
    // back as its fallback on the next read. That includes the spelling of "iCloudMenuModifer". A
    // new setting therefore needs an entry here, a property in the class and a read in that
    // constructor.
    return {
        { "shouldShowStatusBarIcon", shouldShowStatusBarIcon() },
        { "languageType", rawValue(languageType()) },
        { "shouldShowMenuOnExternalDisk", shouldShowMenuOnExternalDisk() },
        { "shouldEnableiCloudMenu", shouldEnableiCloudMenu() },
        { "shouldEnableiCloudMenuMethodFirst", shouldEnableiCloudMenuMethodFirst() },
        { "shouldEnableiCloudMenuMethodSecond", shouldEnableiCloudMenuMethodSecond() },
        { "shouldEnableiCloudMenuMethodThird", shouldEnableiCloudMenuMethodThird() },
        { "iCloudMenuModifer", iCloudMenuModifer() },
        { "shouldShowMenuIconOfNewFile", shouldShowMenuIconOfNewFile() },
        { "shouldPlayNewFileSound", shouldPlayNewFileSound() },
        { "shouldAutoOpenNewFile", shouldAutoOpenNewFile() },
        { "shouldShowMenuIconOfSendFileTo", shouldShowMenuIconOfSendFileTo() },
        { "shouldEnableCopyFileTo", shouldEnableCopyFileTo() },
        { "shouldEnableMoveFileTo", shouldEnableMoveFileTo() },
        { "shouldShowMenuIconOfCommonDir", shouldShowMenuIconOfCommonDir() },
        { "shouldEnableCommonDir", shouldEnableCommonDir() },
        { "shouldShowMenuIconOfFileIcon", shouldShowMenuIconOfFileIcon() },
        { "shouldShowMenuIconOfToolbox", shouldShowMenuIconOfToolbox() },
        { "shouldMergeImageFormatMenuItems", shouldMergeImageFormatMenuItems() },
        { "shouldMergeOpenInAppMenuItems", shouldMergeOpenInAppMenuItems() },
        { "shouldMergeFinderMenuItems", shouldMergeFinderMenuItems() },
        { "newFileList", NewFileModel::jsonList(newFileList()) },
        { "sendFileToDirList", PathModel::jsonList(sendFileToDirList()) },
        { "commonDirList", PathModel::jsonList(commonDirList()) },
        { "fileIconList", FileIconModel::jsonList(fileIconList()) },
        { "toolboxList", ToolModel::jsonList(toolboxList()) },
    };
}
