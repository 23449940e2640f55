/*
 * Declares the configuration record as a set of observable properties with plain getters and
 * setters. Values enter through one of the two constructors or a setter, and leave through the
 * getters or the dictionary form. Setters only assign their own property: they check nothing, save
 * nothing and adjust no related setting, so keeping settings consistent and storing them is up to
 * the caller. Adding a setting means touching the accessors, the property, the reading constructor
 * and the dictionary form together.
 */
#pragma once

#include "FileIconModel.h"
#include "KVO.h"
#include "LanguageType.h"
#include "NewFileModel.h"
#include "ObservableProperty.h"
#include "PathModel.h"
#include "ToolModel.h"

#include <cstdint>

// Modifier-flag masks of the iCloud-folder menu's first trigger.
inline constexpr std::uint64_t kShiftModifierFlag = 0x20000;
// The masks are single, separate bits with the values of AppKit's modifier flags, so they can be
// combined: Shift with Command is 0x20000 | 0x100000 = 0x120000.
inline constexpr std::uint64_t kControlModifierFlag = 0x40000;
inline constexpr std::uint64_t kOptionModifierFlag = 0x80000;
inline constexpr std::uint64_t kCommandModifierFlag = 0x100000;

// The whole user configuration: 21 flags and values and five lists, persisted as one dictionary keyed by the
// property names ("config" in the standard defaults and the group suite). Every property is observable
// through the KVO base, in declaration order; changing a field of a list element is no change of the record.
// The application keeps one for the life of the process on its main thread; the extension and the menu
// builder make a fresh one per menu. Not thread-safe.
class Config : public KVO {
public:
    // The default record, with fresh default lists.
    Config();
    // Reads a stored dictionary field by field; a missing or mistyped key takes the field's fallback, and a
    // toolbox list stored before the file-extension and file-name tools existed gets them after the
    // "Hidden Selected Files" tool. Never fails.
    explicit Config(const Dictionary& json);

    // Application only: the dictionary form, all 26 keys.
    Dictionary toJson() const;

    // Getters read the property's current value and setters assign to the property itself, so that
    // a change goes through the observable wrapper.
    bool shouldShowStatusBarIcon() const { return m_shouldShowStatusBarIcon.get(); }
    void setShouldShowStatusBarIcon(bool value) { m_shouldShowStatusBarIcon = value; }
    // Stored as a raw number; a number that matches no language is read back as followSystem.
    LanguageType languageType() const { return m_languageType.get(); }
    void setLanguageType(LanguageType value) { m_languageType = value; }
    bool shouldShowMenuOnExternalDisk() const { return m_shouldShowMenuOnExternalDisk.get(); }
    void setShouldShowMenuOnExternalDisk(bool value) { m_shouldShowMenuOnExternalDisk = value; }
    // Switching the menu on here leaves the three triggers as they are. They follow this flag only
    // while a dictionary without their keys is being read.
    bool shouldEnableiCloudMenu() const { return m_shouldEnableiCloudMenu.get(); }
    void setShouldEnableiCloudMenu(bool value) { m_shouldEnableiCloudMenu = value; }
    // The three triggers are independent flags: any combination can be set, including all off
    // while the menu is on.
    bool shouldEnableiCloudMenuMethodFirst() const { return m_shouldEnableiCloudMenuMethodFirst.get(); }
    void setShouldEnableiCloudMenuMethodFirst(bool value) { m_shouldEnableiCloudMenuMethodFirst = value; }
    bool shouldEnableiCloudMenuMethodSecond() const { return m_shouldEnableiCloudMenuMethodSecond.get(); }
    void setShouldEnableiCloudMenuMethodSecond(bool value) { m_shouldEnableiCloudMenuMethodSecond = value; }
    bool shouldEnableiCloudMenuMethodThird() const { return m_shouldEnableiCloudMenuMethodThird.get(); }
    void setShouldEnableiCloudMenuMethodThird(bool value) { m_shouldEnableiCloudMenuMethodThird = value; }
    // The mask is taken as given; no check limits it to the four constants above.
    std::uint64_t iCloudMenuModifer() const { return m_iCloudMenuModifer.get(); }
    void setICloudMenuModifer(std::uint64_t value) { m_iCloudMenuModifer = value; }
    bool shouldShowMenuIconOfNewFile() const { return m_shouldShowMenuIconOfNewFile.get(); }
    void setShouldShowMenuIconOfNewFile(bool value) { m_shouldShowMenuIconOfNewFile = value; }
    bool shouldPlayNewFileSound() const { return m_shouldPlayNewFileSound.get(); }
    void setShouldPlayNewFileSound(bool value) { m_shouldPlayNewFileSound = value; }
    bool shouldAutoOpenNewFile() const { return m_shouldAutoOpenNewFile.get(); }
    void setShouldAutoOpenNewFile(bool value) { m_shouldAutoOpenNewFile = value; }
    bool shouldShowMenuIconOfSendFileTo() const { return m_shouldShowMenuIconOfSendFileTo.get(); }
    void setShouldShowMenuIconOfSendFileTo(bool value) { m_shouldShowMenuIconOfSendFileTo = value; }
    // Copying and moving have separate flags, so one can be offered without the other.
    bool shouldEnableCopyFileTo() const { return m_shouldEnableCopyFileTo.get(); }
    void setShouldEnableCopyFileTo(bool value) { m_shouldEnableCopyFileTo = value; }
    bool shouldEnableMoveFileTo() const { return m_shouldEnableMoveFileTo.get(); }
    void setShouldEnableMoveFileTo(bool value) { m_shouldEnableMoveFileTo = value; }
    bool shouldShowMenuIconOfCommonDir() const { return m_shouldShowMenuIconOfCommonDir.get(); }
    void setShouldShowMenuIconOfCommonDir(bool value) { m_shouldShowMenuIconOfCommonDir = value; }
    // Independent of the icon flag above: turning the directories off keeps the icon choice for
    // later.
    bool shouldEnableCommonDir() const { return m_shouldEnableCommonDir.get(); }
    void setShouldEnableCommonDir(bool value) { m_shouldEnableCommonDir = value; }
    bool shouldShowMenuIconOfFileIcon() const { return m_shouldShowMenuIconOfFileIcon.get(); }
    void setShouldShowMenuIconOfFileIcon(bool value) { m_shouldShowMenuIconOfFileIcon = value; }
    bool shouldShowMenuIconOfToolbox() const { return m_shouldShowMenuIconOfToolbox.get(); }
    void setShouldShowMenuIconOfToolbox(bool value) { m_shouldShowMenuIconOfToolbox = value; }
    bool shouldMergeImageFormatMenuItems() const { return m_shouldMergeImageFormatMenuItems.get(); }
    void setShouldMergeImageFormatMenuItems(bool value) { m_shouldMergeImageFormatMenuItems = value; }
    bool shouldMergeOpenInAppMenuItems() const { return m_shouldMergeOpenInAppMenuItems.get(); }
    void setShouldMergeOpenInAppMenuItems(bool value) { m_shouldMergeOpenInAppMenuItems = value; }
    bool shouldMergeFinderMenuItems() const { return m_shouldMergeFinderMenuItems.get(); }
    void setShouldMergeFinderMenuItems(bool value) { m_shouldMergeFinderMenuItems = value; }
    // Gives a read-only reference to the list in the record. To add, remove or reorder entries,
    // change a copy and pass it to the setter, so that the property sees an assignment.
    const std::vector<NewFileModelRef>& newFileList() const { return m_newFileList.get(); }
    // The list is taken by value and moved in, so a caller that is finished with its own list can
    // move it here and avoid a copy.
    void setNewFileList(std::vector<NewFileModelRef> value) { m_newFileList = std::move(value); }
    const std::vector<PathModelRef>& sendFileToDirList() const { return m_sendFileToDirList.get(); }
    void setSendFileToDirList(std::vector<PathModelRef> value) { m_sendFileToDirList = std::move(value); }
    const std::vector<PathModelRef>& commonDirList() const { return m_commonDirList.get(); }
    void setCommonDirList(std::vector<PathModelRef> value) { m_commonDirList = std::move(value); }
    const std::vector<FileIconModelRef>& fileIconList() const { return m_fileIconList.get(); }
    void setFileIconList(std::vector<FileIconModelRef> value) { m_fileIconList = std::move(value); }
    // A list set through the setter is stored as it is; the repair of older lists happens only
    // when a dictionary is read.
    const ToolModelList& toolboxList() const { return m_toolboxList.get(); }
    void setToolboxList(ToolModelList value) { m_toolboxList = std::move(value); }

private:
    // The name given to a property is its key in the stored dictionary, so it must stay the same
    // for existing settings to be found. The last argument is the default, which the reading
    // constructor repeats as its fallback. Change both together, or a new record and one read from
    // an empty dictionary would differ.
    ObservableProperty<bool> m_shouldShowStatusBarIcon { this, "shouldShowStatusBarIcon", true };
    ObservableProperty<LanguageType> m_languageType { this, "languageType", LanguageType::followSystem };
    ObservableProperty<bool> m_shouldShowMenuOnExternalDisk { this, "shouldShowMenuOnExternalDisk", false };
    // Off by default, and with it the three triggers below, so a fresh record has all four off.
    ObservableProperty<bool> m_shouldEnableiCloudMenu { this, "shouldEnableiCloudMenu", false };
    // Here the default is a plain false, while the reading constructor falls back to the menu
    // flag. A dictionary with only the menu on gives three triggers on; one that stores a trigger
    // as false keeps it off.
    ObservableProperty<bool> m_shouldEnableiCloudMenuMethodFirst { this, "shouldEnableiCloudMenuMethodFirst", false };
    ObservableProperty<bool> m_shouldEnableiCloudMenuMethodSecond { this, "shouldEnableiCloudMenuMethodSecond", false };
    ObservableProperty<bool> m_shouldEnableiCloudMenuMethodThird { this, "shouldEnableiCloudMenuMethodThird", false };
    // The spelling of this name is part of the stored format. Correcting it in one place only
    // would make the stored mask unreadable and bring back Shift.
    ObservableProperty<std::uint64_t> m_iCloudMenuModifer { this, "iCloudMenuModifer", kShiftModifierFlag };
    ObservableProperty<bool> m_shouldShowMenuIconOfNewFile { this, "shouldShowMenuIconOfNewFile", true };
    ObservableProperty<bool> m_shouldPlayNewFileSound { this, "shouldPlayNewFileSound", true };
    ObservableProperty<bool> m_shouldAutoOpenNewFile { this, "shouldAutoOpenNewFile", false };
    ObservableProperty<bool> m_shouldShowMenuIconOfSendFileTo { this, "shouldShowMenuIconOfSendFileTo", true };
    ObservableProperty<bool> m_shouldEnableCopyFileTo { this, "shouldEnableCopyFileTo", true };
    ObservableProperty<bool> m_shouldEnableMoveFileTo { this, "shouldEnableMoveFileTo", true };
    ObservableProperty<bool> m_shouldShowMenuIconOfCommonDir { this, "shouldShowMenuIconOfCommonDir", true };
    ObservableProperty<bool> m_shouldEnableCommonDir { this, "shouldEnableCommonDir", true };
    ObservableProperty<bool> m_shouldShowMenuIconOfFileIcon { this, "shouldShowMenuIconOfFileIcon", true };
    ObservableProperty<bool> m_shouldShowMenuIconOfToolbox { this, "shouldShowMenuIconOfToolbox", true };
    ObservableProperty<bool> m_shouldMergeImageFormatMenuItems { this, "shouldMergeImageFormatMenuItems", false };
    ObservableProperty<bool> m_shouldMergeOpenInAppMenuItems { this, "shouldMergeOpenInAppMenuItems", false };
    ObservableProperty<bool> m_shouldMergeFinderMenuItems { this, "shouldMergeFinderMenuItems", false };
    // The lists have no initial value here; both constructors fill them in their bodies, so a new
    // list property needs a line in each.
    ObservableProperty<std::vector<NewFileModelRef>> m_newFileList { this, "newFileList" };
    ObservableProperty<std::vector<PathModelRef>> m_sendFileToDirList { this, "sendFileToDirList" };
    ObservableProperty<std::vector<PathModelRef>> m_commonDirList { this, "commonDirList" };
    ObservableProperty<std::vector<FileIconModelRef>> m_fileIconList { this, "fileIconList" };
    // Holds tools of different classes through a common base, which is why the repair step looks
    // for Finder tools with a dynamic cast.
    ObservableProperty<ToolModelList> m_toolboxList { this, "toolboxList" };
};
