// The archive application's section of the context menu: its own menu layout, read from its group suite, and
// the hand-off of a clicked archive item through its URL scheme.

#include "Const.h"
#include "FileKind.h"
#include "JsonRead.h"
#include "MenuImage.h"
#include "MenuModelServices.h"
#include "NSURLComponents.h"
#include "QZLog.h"
#include "QZTool.h"
#include "QZUserDefaults.h"
#include "RightMenu.h"
#include "String+Path.h"
#include "String+Text.h"
#include "StringLocal.h"
#include "TextFormat.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

using Item = PackwellRightMenuItem;

// Which selections a case is offered for: all archives (one, several) or not (one, several).
struct Offer {
    // One of the four answers applies to a given selection. The archive pair counts only when
    // every selected item is an archive, so a zip beside a text file is judged by the other pair.
    bool archiveOne, archiveSeveral, otherOne, otherSeveral;
};

// How a case's title is made: its raw value, a format filled with the archive name and a suffix, or the
// preview title.
struct CaseRule {
    Offer offer;
    const char* format { nullptr };
    const char* suffix { nullptr };
    bool preview { false };
};

// The values stand in field order. kKeepFiles, for instance, hides compression for a single
// archive but offers it for two archives and for any selection holding something else, while
// kSeparate needs several items of whatever kind.
constexpr Offer kArchives { true, true, false, false };
constexpr Offer kKeepFiles { false, true, true, true };
constexpr Offer kDeleteFiles { false, false, true, true };
constexpr Offer kSeparate { false, true, false, true };
constexpr Offer kSeparateDelete { false, false, false, true };
constexpr Offer kAlways { true, true, true, true };

// The one table that ties a case to its offer and its title. A case that returns only an offer is
// titled with its translated raw value. The switch has no default, which lets the compiler warn
// when a new case is left out.
CaseRule rule(Item item)
{
    switch (item) {
    case Item::decompressToCurrentFolder:
    case Item::decompressToSeparateFolder:
    case Item::decompressToCurrentFolderAndDeleteOriginalArchive:
    case Item::decompressToSeparateFolderAndDeleteOriginalArchive:
        return { kArchives };
    case Item::preview:
        return { kArchives, nullptr, nullptr, true };
    case Item::quickCompressAs7z:
        return { kKeepFiles, "Quick compress as %@", "7z" };
    case Item::quickCompressAsZip:
        return { kKeepFiles, "Quick compress as %@", "zip" };
    case Item::quickCompressAs7zAndDeleteOriginalFiles:
        return { kDeleteFiles, "Quick compress as %@ and delete original files", "7z" };
    case Item::quickCompressAsZipAndDeleteOriginalFiles:
        return { kDeleteFiles, "Quick compress as %@ and delete original files", "zip" };
    case Item::quickCompressToSeparate7z:
    case Item::quickCompressToSeparateZip:
    case Item::compressToSeparate7z:
    case Item::compressToSeparateZip:
    case Item::encryptAndCompressToSeparate7z:
    case Item::encryptAndCompressToSeparateZip:
        return { kSeparate };
    case Item::quickCompressToSeparate7zAndDeleteOriginalFiles:
    case Item::quickCompressToSeparateZipAndDeleteOriginalFiles:
    case Item::compressToSeparate7zAndDeleteOriginalFiles:
    case Item::compressToSeparateZipAndDeleteOriginalFiles:
        return { kSeparateDelete };
    case Item::compressAs7z:
        return { kKeepFiles, "Compress as %@", "7z" };
    case Item::compressAsZip:
        return { kKeepFiles, "Compress as %@", "zip" };
    case Item::compressAs7zAndDeleteOriginalFiles:
        return { kDeleteFiles, "Compress as %@ and delete original files", "7z" };
    case Item::compressAsZipAndDeleteOriginalFiles:
        return { kDeleteFiles, "Compress as %@ and delete original files", "zip" };
    case Item::encryptAndCompressAs7z:
        return { kKeepFiles, "Encrypt and compress as %@", "7z" };
    case Item::encryptAndCompressAsZip:
        return { kKeepFiles, "Encrypt and compress as %@", "zip" };
    case Item::customCompression:
    case Item::setEncryptionPassword:
        return { kAlways };
    }
    // Reached only by a value outside the cases above: all four offers are false, so such an entry
    // is not shown.
    return { {} };
}

bool hasPasswordSubmenu(Item item)
{
    return item == Item::encryptAndCompressAs7z || item == Item::encryptAndCompressAsZip
        || item == Item::encryptAndCompressToSeparate7z || item == Item::encryptAndCompressToSeparateZip;
}

// Wider than hasPasswordSubmenu by one case: setting the password is grouped with the encrypting
// items but stays a plain item without a submenu.
bool belongsToEncryption(Item item) { return hasPasswordSubmenu(item) || item == Item::setEncryptionPassword; }

std::string lowercased(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which the bytes of a UTF-8 name can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// An archive for the archive application: not a folder, not an office, disk-image or package file, and a
// volume of a split archive (".001" and on) or of an archive type.
bool isPackwellArchive(const NSURL& url)
{
    static const std::array<std::string, 7> exclusions { "xlsx", "docx", "pptx", "dmg", "iso", "pkg", "apk" };
    auto path = url.path();
    if (IsDirectory(path))
        return false;
    auto extension = String::pathExtension(path);
    // The exclusions come before the type check because office files are zip containers and could
    // otherwise pass as archives. The comparison ignores case, so "DOCX" is excluded as well.
    if (std::find(exclusions.begin(), exclusions.end(), lowercased(extension)) != exclusions.end())
        return false;
    // Exactly three digits other than 000 are accepted on the name alone: "data.001" and
    // "data.002" pass here, while "data.000" and "data.0001" go on to the type check.
    if (String::isValid(extension, "^(?!000)[0-9]{3}$"))
        return true;
    return File(path,
        { "public.archive", "public.zip-archive", "com.rarlab.rar-archive", "org.7-zip.7-zip-archive",
            "com.microsoft.cab-archive" });
}

bool flag(const Dictionary& config, const std::string& key, bool fallback = false)
{
    return JsonRead::boolean(config, key).value_or(fallback);
}

// Answers 0 for an absent key and for a value that is not stored as an integer, so a missing
// setting compares equal to a mask of no modifiers.
std::uint64_t modifierMask(const Dictionary& config)
{
    auto found = config.find("iCloudMenuModifer");
    if (found == config.end())
        return 0;
    auto& value = found->second;
    if (value.type() != Value::Type::Integer && value.type() != Value::Type::Unsigned)
        return 0;
    return value.toUInt64().value_or(0);
}

// Must keep the same entries in the same order as the password submenu built by packwellMenuItem,
// because a click carries only a position in that filtered list.
std::vector<PackwellCompressPasswordModelRef> usablePasswords(const Dictionary& config)
{
    auto found = config.find("compressPasswordBook");
    auto book = JsonRead::dictionaries(found == config.end() ? nullptr : &found->second);
    auto list = PackwellCompressPasswordModel::listFromJson(book.value_or(std::vector<Dictionary> {}));
    std::erase_if(list, [](auto& entry) { return !entry->isUsable(); });
    return list;
}

} // namespace

bool RightMenu::isPackwellInstalled()
{
    auto& installed = MenuModelServices::shared().appIsInstalled;
    return installed(kPackwellBundleIdentifier) || installed(kPackwellProBundleIdentifier)
        || installed(kPackwellOfflineBundleIdentifier);
}

// When several editions are installed, the Pro edition wins over the offline one, and that one
// over the basic one. The basic edition is also the answer when none is installed, so callers that
// care ask isPackwellInstalled first. Scheme and settings key come from the same choice and belong
// together.
RightMenu::PackwellAppInfo RightMenu::packwellAppInfo()
{
    auto& installed = MenuModelServices::shared().appIsInstalled;
    if (installed(kPackwellProBundleIdentifier))
        return { "PackwellPro", kPackwellProBundleIdentifier, "configPro" };
    if (installed(kPackwellOfflineBundleIdentifier))
        return { "PackwellProOffline", kPackwellOfflineBundleIdentifier, "configOffline" };
    return { "Packwell", kPackwellBundleIdentifier, "config" };
}

std::optional<Dictionary> RightMenu::packwellConfig()
{
    return QZUserDefaults::shared().dictionaryForGroup(kPackwellGroupIdentifier, packwellAppInfo().configKey);
}

bool RightMenu::shouldShowPackwellMenuItems()
{
    // An index of -1 means that no trigger method is set, so the section stays hidden whatever the
    // settings say.
    if (!isPackwellInstalled() || m_iCloudFinderMethodIndex == -1)
        return false;
    auto config = packwellConfig();
    if (!config || !flag(*config, "shouldEnableiCloudMenu"))
        return false;
    switch (m_iCloudFinderMethodIndex) {
    case 0:
        // The first method also needs the archive application's modifier mask to equal the one in
        // this application's settings; the other two methods depend on their own flag alone.
        return flag(*config, "shouldEnableiCloudMenuMethodFirst") && m_config
            && modifierMask(*config) == m_config->iCloudMenuModifer();
    case 1:
        return flag(*config, "shouldEnableiCloudMenuMethodSecond");
    case 2:
        return flag(*config, "shouldEnableiCloudMenuMethodThird");
    default:
        return false;
    }
}

// Reads the archive application's layout, filters it by the selection and sorts the remaining
// items into three groups. The result lists the main items first, then the encryption submenu,
// then the general archive submenu, each in layout order. An absent layout or an empty selection
// gives no items.
std::vector<NSMenuItemRef> RightMenu::packwellMenuItems()
{
    if (!shouldShowPackwellMenuItems())
        return {};
    auto config = packwellConfig();
    if (!config || config->empty())
        return {};
    auto layout = config->find("rightMenu");
    auto entries = JsonRead::dictionaries(layout == config->end() ? nullptr : &layout->second);
    if (!entries || !m_selectedFileUrls || m_selectedFileUrls->empty())
        return {};
    const auto urls = *m_selectedFileUrls;

    auto records = PackwellMenuItemModel::listFromJson(*entries);
    bool showIcon = flag(*config, "shouldShowIconAtRightMenu", true);
    auto found = config->find("compressPasswordBook");
    auto passwords = PackwellCompressPasswordModel::listFromJson(
        JsonRead::dictionaries(found == config->end() ? nullptr : &found->second).value_or(std::vector<Dictionary> {}));

    // One item that is not an archive, or a null URL, makes the whole selection count as other
    // files. The list is known to hold something here, so all_of cannot answer true for an empty
    // selection.
    bool allArchives = std::all_of(urls.begin(), urls.end(), [](auto& url) { return url && isPackwellArchive(*url); });
    bool one = urls.size() == 1;

    std::vector<NSMenuItemRef> mainItems, encryptionItems, archiveItems;
    for (std::size_t position = 0; position < records.size(); ++position) {
        auto& record = *records[position];
        auto offer = rule(record.item()).offer;
        // Two zip files give allArchives true and one false, so archiveSeveral decides; a single
        // text file is decided by otherOne.
        bool offered = allArchives ? (one ? offer.archiveOne : offer.archiveSeveral)
                                   : (one ? offer.otherOne : offer.otherSeveral);
        if (!record.enable() || !offered)
            continue;
        // The tag is the position among all records read, skipped ones included. It therefore
        // names the same layout entry whatever the selection hides, and exePackwellItem sends it
        // on as the index.
        auto item = packwellMenuItem(record, passwords, "exePackwellItem:", static_cast<long>(position), showIcon);
        // The main-menu flag is tested first, so an encrypting item marked for the main menu stays
        // there and does not enter the encryption submenu.
        if (record.mainMenu())
            mainItems.push_back(item);
        else if (belongsToEncryption(record.item()))
            encryptionItems.push_back(item);
        else
            archiveItems.push_back(item);
    }

    auto result = mainItems;
    // A group without items gets no parent, so no empty submenu appears.
    if (!encryptionItems.empty()) {
        auto parent = NSMenuItem::makeItem(String::local("Encrypt and compress"));
        if (showIcon)
            parent->setImage(packwellIcon());
        parent->setSubmenu(makeObject<NSMenu>(""));
        for (auto& item : encryptionItems)
            parent->submenu()->addItem(item);
        result.push_back(parent);
    }
    if (!archiveItems.empty()) {
        auto parent = packwellSubmenuItem(std::nullopt, showIcon);
        parent->setSubmenu(makeObject<NSMenu>(""));
        for (auto& item : archiveItems)
            parent->submenu()->addItem(item);
        result.push_back(parent);
    }
    return result;
}

// Makes the title from the case's rule, then the item, and for encrypting cases a password submenu
// whose entries use the same action. The given tag must be the record's position, because the tags
// of the submenu are computed from it.
NSMenuItemRef RightMenu::packwellMenuItem(const PackwellMenuItemModel& model,
    const std::vector<PackwellCompressPasswordModelRef>& passwords, const std::string& action, long tag, bool showIcon)
{
    auto urls = m_selectedFileUrls.value_or(std::vector<std::shared_ptr<NSURL>> {});
    auto caseRule = rule(model.item());
    std::string title;
    if (caseRule.format) {
        // The title shows the name that archiveName works out for the current selection, with the
        // rule's suffix as extension.
        title = formatWith(String::local(caseRule.format), archiveName(urls, caseRule.suffix));
    } else if (caseRule.preview) {
        title = urls.size() == 1 && urls.front()
            ? formatWith(String::local("Preview %@"), String::lastPathComponent(urls.front()->path()))
            : String::local("Preview");
    } else {
        title = String::local(rawValue(model.item()));
    }

    auto item = NSMenuItem::makeItem(title, action);
    if (showIcon)
        item->setImage(packwellIcon());
    item->setTarget(shared_from_this());
    item->setTag(tag);

    if (hasPasswordSubmenu(model.item())) {
        auto submenu = makeObject<NSMenu>("");
        submenu->addItem(NSMenuItem::makeItem(String::local("Custom Password"), action));
        for (auto& password : passwords) {
            // The same test as in usablePasswords; if the two differed, the positions given below
            // would point at other passwords when clicked.
            if (!password || !password->isUsable())
                continue;
            auto entry = NSMenuItem::makeItem(password->name(), action);
            entry->setImage(sizedImage(NSImage::imageNamed("lock"), { 13, 13 }));
            submenu->addItem(entry);
        }
        long position = 0;
        for (auto& entry : submenu->items()) {
            entry->setTarget(itemTarget());
            // Packs record and slot into one number. For record 3 the custom entry gets (3 + 1) *
            // 10000 + 0 = 40000 and the second password 40002. Adding 1 keeps the entries of
            // record 0 at 10000 and above, apart from plain record tags. Slots must stay below
            // 10000 or they would run into the next record.
            entry->setTag((tag + 1) * 10000 + position++);
        }
        item->setSubmenu(submenu);
    }
    return item;
}

NSMenuItemRef RightMenu::packwellSubmenuItem(const std::optional<std::string>& title, bool showIcon)
{
    auto& installed = MenuModelServices::shared().appIsInstalled;
    // The offline edition counts as Pro for the title, as it does for the logo in packwellIcon.
    bool pro = installed(kPackwellProBundleIdentifier) || installed(kPackwellOfflineBundleIdentifier);
    auto item = NSMenuItem::makeItem(title ? *title : String::local(pro ? "Packwell Pro" : "Packwell"));
    if (showIcon)
        item->setImage(packwellIcon());
    return item;
}

NSImageRef RightMenu::packwellIcon()
{
    auto& installed = MenuModelServices::shared().appIsInstalled;
    bool pro = installed(kPackwellProBundleIdentifier) || installed(kPackwellOfflineBundleIdentifier);
    return sizedImage(NSImage::imageNamed(pro ? "Packwell_Pro_logo" : "Packwell_logo"));
}

// Proposes a file name for the archive. Items sharing one base name keep it: "a.txt" and "a.pdf"
// with suffix "zip" start from "a.zip", whereas "a.txt" and "b.txt" start from the translated
// "Archive". An empty list or a null first URL gives "Unknown" without a suffix.
std::string RightMenu::archiveName(const std::vector<std::shared_ptr<NSURL>>& urls, const std::string& suffix)
{
    if (urls.empty() || !urls.front())
        return "Unknown";
    auto nameOf = [](const NSURL& url) {
        auto path = url.path();
        auto last = String::lastPathComponent(path);
        // A folder keeps its whole name, since a dot in it does not begin an extension: folder
        // "v1.2" stays "v1.2", while file "v1.2.txt" also becomes "v1.2".
        return IsDirectory(path) ? last : String::deletingPathExtension(last);
    };
    auto name = nameOf(*urls.front());
    for (std::size_t index = 1; index < urls.size(); ++index) {
        if (!urls[index] || nameOf(*urls[index]) != name) {
            name = String::local("Archive");
            break;
        }
    }
    // The first item's folder stands for the whole selection when the name is checked for
    // availability.
    auto folder = String::deletingLastPathComponent(urls.front()->path());
    return availableFileName(folder + "/" + name + "." + suffix);
}

std::string RightMenu::availableFileName(const std::string& path)
{
    return String::lastPathComponent(availableFilePath(path));
}

// Turns the clicked tag back into a record index and perhaps a password, stores the selected paths
// in the group suite and opens the archive application's URL.
void RightMenu::exePackwellItem(const NSObjectRef& sender)
{
    auto item = std::dynamic_pointer_cast<NSMenuItem>(sender);
    // A sender that is not a menu item gets -1 and is turned away below together with negative
    // tags.
    long tag = item ? item->tag() : -1;
    if (tag < 0 || !m_selectedFileUrls)
        return;
    auto info = packwellAppInfo();
    auto components = makeObject<NSURLComponents>();
    components->setScheme(info.scheme);
    components->setHost("finderSync");
    if (tag < 10000) {
        components->setQueryItems(std::vector<NSURLQueryItem> { { "index", std::to_string(tag) } });
    } else {
        // Undoes the packing of packwellMenuItem: 40002 gives slot 2 and index 40002 / 10000 - 1 =
        // 3. Slot 0 is the custom entry and sends an empty password.
        long slot = tag % 10000;
        std::string password;
        if (slot > 0) {
            auto config = packwellConfig();
            auto book = config ? usablePasswords(*config) : std::vector<PackwellCompressPasswordModelRef> {};
            // Slots count from 1 because the custom entry holds 0, so slot 2 reads element 1. The
            // settings are read anew at the click, hence the check against the current length.
            if (static_cast<std::size_t>(slot) <= book.size())
                password = book[static_cast<std::size_t>(slot - 1)]->password();
        }
        components->setQueryItems(std::vector<NSURLQueryItem> {
            { "index", std::to_string(tag / 10000 - 1) },
            { "password", password },
        });
    }

    Array paths;
    for (auto& url : *m_selectedFileUrls) {
        if (url)
            paths.push_back(Value(url->path()));
    }
    // Stored before the URL is opened, because the URL itself carries only the index and the
    // password, not the selection.
    QZUserDefaults::shared().setObjectForGroup(kPackwellGroupIdentifier, "FinderSyncSelectedUrls", Value(paths));

    auto url = components->URL();
    if (!url) {
        QZLOG("openLink: url 格式不正确");
        return;
    }
    // Opened directly, not through openUrl: the URL may carry a password and must stay out of the log.
    if (auto& open = MenuModelServices::shared().openURL)
        open(url->absoluteString());
}
