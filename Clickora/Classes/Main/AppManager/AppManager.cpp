/*
 * Runs the application's life from start to hand-off. The start loads the settings record first,
 * since the status item, the services and the event tap depend on it or follow it, and then either
 * carries out the URLs held back or opens the settings window. From then on a change to the record
 * comes back through one handler, which saves it to the standard and the group suite and updates
 * what depends on it. Clicks arrive as URLs that name a type, an index and a selection token; they
 * are resolved against the record's lists and passed to the executors.
 */
#include "AppManager.h"

#include "Accessibility.h"
#include "AppInfo.h"
#include "AppMacro.h"
#include "AppSettings.h"
#include "Async.h"
#include "Config.h"
#include "FileIconModel.h"
#include "FinderToolModel.h"
#include "GuideWindowController.h"
#include "ImageFormatToolModel.h"
#include "LegacyPreferences.h"
#include "NSAlert+Extensions.h"
#include "NSApplication.h"
#include "NSButton.h"
#include "NSControl+Extensions.h"
#include "NSObject+Notification.h"
#include "NSOpenPanel.h"
#include "NSURLComponents.h"
#include "NSWindow.h"
#include "NewFileModel.h"
#include "NotificationNames.h"
#include "OpenInAppToolModel.h"
#include "PackwellToolModel.h"
#include "PathModel.h"
#include "QZLog.h"
#include "QZTool+App.h"
#include "QZTool.h"
#include "QZUpdateManager.h"
#include "QZUserDefaults.h"
#include "SelectionHandOff.h"
#include "ServicesProvider.h"
#include "SettingWindowController.h"
#include "SnapbayToolModel.h"
#include "StatusManager.h"
#include "StringLocal.h"

#include <charconv>
#include <mutex>
#include <typeinfo>

namespace {

const char* const kGuidePagesKey = "GuidePages";
const char* const kGuidePagesHasShownKey = "GuidePagesHasShown";
const char* const kGuideTargetVersion = "2.4.2";

// Guards the creation and replacement of the shared instance, not the use of its members.
std::mutex s_sharedMutex;
// Lives until the process ends and is never destroyed at exit: its windows and observers must not outlive
// the process-wide services they were made with.
std::shared_ptr<AppManager>& s_shared = *new std::shared_ptr<AppManager>();

// Digits with an optional leading sign, as a signed 64-bit number; none for anything else or an overflow.
std::optional<std::int64_t> signedDecimal(const std::string& text)
{
    std::string_view digits(text);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    // Parsed as the magnitude so that the most negative number reads too.
    std::uint64_t magnitude = 0;
    // Parsing into an unsigned type accepts no sign, so a second one as in "--5" fails here. The
    // end check refuses trailing characters.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX);
    if (negative) {
        if (magnitude > limit + 1)
            return std::nullopt;
        // The magnitude 9223372036854775808 does not fit a signed number, so it is mapped to
        // INT64_MIN directly instead of being converted and negated.
        return magnitude == limit + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > limit)
        return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

// The selection as the log shows it: ["/a", "/b"].
std::string selectionText(const std::vector<std::string>& urls)
{
    std::string text = "[";
    for (size_t i = 0; i < urls.size(); ++i)
        text += (i ? ", \"" : "\"") + urls[i] + "\"";
    return text + "]";
}

std::string valueText(const std::optional<Value>& value) { return value ? value->description() : "nil"; }

void logUnavailable(const std::string& action) { QZLOG("❌ 该操作暂不可用: " + action); }

// Null for an index outside the list: with three entries, -1 and 3 both give null. The negative
// check comes before the cast, which would turn -1 into a huge number. The pointer is valid only
// while the list lives unchanged.
template <typename List> const typename List::value_type* entryAt(const List& list, std::int64_t index)
{
    if (index < 0 || static_cast<std::uint64_t>(index) >= list.size())
        return nullptr;
    return &list[static_cast<size_t>(index)];
}

} // namespace

std::shared_ptr<AppManager> AppManager::shared()
{
    // The instance is made under the lock, so two first callers get the same one. The constructor
    // must not call shared(), because this mutex cannot be locked twice by one thread.
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = makeObject<AppManager>();
    return s_shared;
}

void AppManager::resetSharedForTesting()
{
    // Declared outside the locked block so that the old instance is destroyed after the unlock;
    // its destructor may then reach code that calls shared().
    std::shared_ptr<AppManager> old;
    {
        std::lock_guard lock(s_sharedMutex);
        old = std::move(s_shared);
    }
}

AppManager::AppManager() = default;

AppManager::~AppManager()
{
    // Changes must stop being reported and the tap must be gone before the members they use are
    // destroyed.
    if (m_config)
        m_config->kvo(false);
    setiCloudMenuEnabled(false);
}

// MARK: Start

bool AppManager::canStart()
{
    // With the other edition installed the start is refused: the alert offers to hand over the
    // settings, and both of its buttons end the application.
    if (!AppIsInstalled(kClickoraProBundleIdentifier))
        return true;

    auto checkbox = NSButton::checkboxWithTitle(String::local("Sync Configuration"), nullptr, std::nullopt);
    // Before the record is loaded, the stored master copy is what the other edition gets.
    setClickedHandler(*checkbox, [](NSControl& control) {
        auto& button = static_cast<NSButton&>(control);
        if (button.state() == NSControlStateValueOn) {
            if (auto stored = storedConfigDictionary())
                QZUserDefaults::shared().setObjectForGroupKey(Value(*stored), "SyncConfig");
        } else {
            QZUserDefaults::shared().removeObjectForGroupKey("SyncConfig");
        }
    });
    // The state is set first because the handler reads it. Running the handler here stores the
    // copy for the ticked box even if the user never touches it.
    checkbox->setState(NSControlStateValueOn);
    controlClicked(*checkbox);

    NSAlertShow(nullptr,
        { .title = String::local("Kind tips"),
            .message = String::local("Uninstall Clickora tips"),
            .accessoryView = checkbox,
            .buttons = { String::local("Quit"), String::local("View uninstall method") } },
        [](long index) {
            // Button 1 opens the help page and then falls into the second check, so it quits as
            // button 0 does.
            if (index == 1)
                openUrl(kUninstallHelpURL);
            if (index == 0 || index == 1)
                NSApp()->terminate(nullptr);
        });
    return false;
}

bool AppManager::needsGuide() { return needsGuide(kAPP_Version()); }

bool AppManager::needsGuide(const std::string& appVersion)
{
    auto& defaults = QZUserDefaults::shared();
    // Turns the older single flag into the newer record, as if the guide had been shown for the
    // target version. The flag is removed, so this happens once.
    if (defaults.boolForKey(kGuidePagesHasShownKey)) {
        defaults.removeObjectForKey(kGuidePagesHasShownKey);
        defaults.setObjectForKey(
            Value(Dictionary { { "hasShown", Value(true) }, { "version", Value(kGuideTargetVersion) } }),
            kGuidePagesKey);
    }
    auto stored = defaults.objectForKey(kGuidePagesKey);
    if (!stored || !stored->dictionary())
        return true;
    auto* shown = stored->find("hasShown");
    auto* version = stored->find("version");
    bool hasShown = shown && shown->isBool() && *shown->toBool();
    std::string shownVersion = version && version->string() ? *version->string() : "";

    std::string target = kGuideTargetVersion;
    // The target is the lower of the application's version and 2.4.2. Application 2.5.0 with the
    // guide shown at 2.4.0 compares 2.4.2 with 2.4.0 and needs it; shown at 2.4.2, it does not.
    // Later releases therefore do not bring the guide back by themselves.
    if (CompareVersionTexts(appVersion, target) < 0)
        target = appVersion;
    return !hasShown || CompareVersionTexts(target, shownVersion) > 0;
}

void AppManager::showGuide(std::function<void()> completion)
{
    if (!m_guideWc)
        m_guideWc = makeObject<GuideWindowController>();
    // A second call while the guide is open reuses the window and replaces the earlier completion,
    // which is then not called.
    m_guideCompletionHandler = std::move(completion);
    if (auto window = m_guideWc->window())
        window->makeKeyAndOrderFront(nullptr);
    NSApp()->activate(true);
}

void AppManager::guideDidFinish()
{
    // The member is emptied before the close, so a call that comes back during it finds no guide
    // to close again.
    if (auto guide = std::exchange(m_guideWc, nullptr))
        guide->close();
    QZUserDefaults::shared().setObjectForKey(
        Value(Dictionary { { "hasShown", Value(true) }, { "version", Value(kAPP_Version()) } }), kGuidePagesKey);
    // Called through a copy, so a completion that shows the guide again and replaces the member
    // does not destroy the function while it runs.
    if (auto completion = m_guideCompletionHandler)
        completion();
}

void AppManager::start(const std::optional<URLList>& openUrls)
{
    // Must come first: updateStatusItem does nothing without the record, and the tap setting below
    // reads it unchecked.
    loadConifg();
    updateStatusItem();
    NSSetServicesProvider(makeObject<ServicesProvider>());
    NSUpdateDynamicServices();

    std::weak_ptr<AppManager> weakThis = std::static_pointer_cast<AppManager>(shared_from_this());
    addDistributedNotification(shared_from_this(), NSNotificationNameQuitClickora_Clickora,
        [weakThis](const std::shared_ptr<NSNotification>&) {
            if (weakThis.lock())
                NSApp()->terminate(nullptr);
        });
    copyNewFileTemplateToGroup();
    setiCloudMenuEnabled(m_config->shouldEnableiCloudMenu());

    // Present URLs mean the launch was caused by a click, so the settings window stays closed.
    // This holds for an empty list too.
    if (openUrls) {
        checkForUpdates();
        // Each URL held during the start is a click of its own.
        for (auto& url : *openUrls)
            openWithUrls({ url });
        return;
    }
    NSApp()->activate(true);
    if (auto window = status()->settingWc()->window())
        window->makeKeyAndOrderFront(nullptr);
    Async::after(1.0, [weakThis] {
        if (auto self = weakThis.lock())
            self->checkForUpdates();
    });
}

void AppManager::checkForUpdates()
{
    auto updater = QZUpdateManager::shared();
    updater->set(kAppStoreIdentifier, std::string(kUpdateControlFeedURL), true);
    updater->checkForUpdates(true);
}

const std::shared_ptr<StatusManager>& AppManager::status()
{
    // Made on first use, so callers do not depend on the order of the start.
    if (!m_status)
        m_status = makeObject<StatusManager>();
    return m_status;
}

void AppManager::updateStatusItem()
{
    if (!m_config)
        return;
    if (m_config->shouldShowStatusBarIcon())
        status()->setupStatusItem();
    else
        status()->setStatusItem(nullptr);
}

// MARK: Settings record

std::optional<Dictionary> AppManager::storedConfigDictionary()
{
    // Reads the standard suite, not the group copy. An entry that is not a dictionary counts as
    // none, and loadConifg then goes on to its other sources.
    auto stored = QZUserDefaults::shared().objectForKey("config");
    if (!stored || !stored->dictionary())
        return std::nullopt;
    return *stored->dictionary();
}

void AppManager::loadConifg()
{
    // Only the first call loads; later ones keep the record in use together with its handler.
    if (m_config)
        return;
    std::shared_ptr<Config> config;
    if (auto stored = storedConfigDictionary()) {
        // Records stored without this key get it switched on; a stored false is kept.
        if (!stored->count("shouldShowMenuOnExternalDisk"))
            (*stored)["shouldShowMenuOnExternalDisk"] = Value(true);
        // The sources are tried in order: the stored record, then the legacy preferences if their
        // file list exists, then the defaults.
        config = std::make_shared<Config>(*stored);
    } else if (QZUserDefaults::shared().objectForKey("arrOfCreateNewFile")) {
        config = std::make_shared<Config>(migrateLegacyPreferences());
    } else {
        config = std::make_shared<Config>();
    }
    m_config = config;
    // Saved before the handler is attached, so a migrated or completed record is on disk even if
    // nothing changes afterwards.
    saveConfigToLocal();

    // The iCloud-folder menu's choices stay as stored without accessibility: the tap is not installed and
    // the triggers check the trust when they fire.
    config->setKvoHandler(changeHandler());
    config->kvo(true);
    observeSharedSettings();
}

void AppManager::observeSharedSettings()
{
    auto group = QZUserDefaults::shared().groupDefaults();
    if (!group)
        return;
    std::weak_ptr<AppManager> weakThis = std::static_pointer_cast<AppManager>(shared_from_this());
    // Writes the group copy again when it has disappeared. The save may notify this observer once
    // more, but it then finds the dictionary and returns, so the two do not chase each other.
    m_sharedSettingsObserver = group->addFileObserver([weakThis] {
        auto self = weakThis.lock();
        if (!self || !self->m_config)
            return;
        auto stored = QZUserDefaults::shared().sharedObjectForGroupKey("config");
        if (stored && stored->isDictionary())
            return;
        QZLOG("共享的配置信息不见了，重新保存");
        self->saveConfigToLocal();
    });
}

void AppManager::saveConfigToLocal()
{
    if (!m_config)
        return;
    QZLOG("保存最新配置信息到本地");
    auto& defaults = QZUserDefaults::shared();
    // The standard copy is the one loadConifg reads at the next start; the group copy is the one
    // observeSharedSettings watches over. Both are written together so that they do not drift
    // apart.
    defaults.setObjectForKey(Value(m_config->toJson()), "config");
    defaults.setObjectForGroupKey(Value(m_config->toJson()), "config");
}

KVO::Handler AppManager::changeHandler()
{
    std::weak_ptr<AppManager> weakThis = std::static_pointer_cast<AppManager>(shared_from_this());
    return [weakThis](
               const std::string& keyPath, const std::optional<Value>& newValue, const std::optional<Value>& oldValue) {
        QZLOG("配置信息发生变化：" + keyPath + " from " + valueText(oldValue) + " -> " + valueText(newValue));
        auto self = weakThis.lock();
        if (!self)
            return;
        // Each reported change saves the whole record, whichever key it was. The two keys below
        // also need an immediate effect, taken from the record and not from the reported value.
        self->saveConfigToLocal();
        if (keyPath == "shouldShowStatusBarIcon")
            self->updateStatusItem();
        if (keyPath == "shouldEnableiCloudMenu" && self->m_config)
            self->setiCloudMenuEnabled(self->m_config->shouldEnableiCloudMenu());
    };
}

// MARK: Hand-off dispatch

void AppManager::openWithUrls(const URLList& urls)
{
    // Only the first URL is carried out; callers with several call once for each, as start does.
    if (urls.empty() || !urls.front())
        return;
    auto& url = *urls.front();
    QZLOG("接收到 url: " + NSURL::loggableString(url.absoluteString()));

    auto components = NSURLComponents::componentsWithString(url.absoluteString());
    if (!components)
        return;
    if (components->scheme() != std::optional<std::string>("Clickora"))
        return;
    if (url.absoluteString() == "Clickora://")
        return;
    if (components->host() != std::optional<std::string>("finderSync"))
        return;
    auto items = components->queryItems();
    if (!items || items->empty())
        return;

    std::optional<std::uint8_t> type;
    std::optional<std::int64_t> index;
    std::optional<std::int64_t> subIndex;
    std::optional<std::string> selectionToken;
    for (auto& item : *items) {
        if (item.name == "type") {
            if (!item.value)
                continue;
            auto number = signedDecimal(*item.value);
            // A value that is no number or lies outside 0 to 255 leaves an earlier type in place,
            // while 6 to 255 clears it. So "type=2&type=300" stays 2, and "type=2&type=9" ends
            // with no type.
            if (!number || *number < 0 || *number > 255)
                continue;
            type = *number <= 5 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*number)) : std::nullopt;
        } else if (item.name == "index") {
            // The last index wins, and an unreadable one clears it. An unreadable subIndex below
            // leaves the earlier one.
            if (item.value)
                index = signedDecimal(*item.value);
        } else if (item.name == "subIndex") {
            if (auto number = item.value ? signedDecimal(*item.value) : std::nullopt)
                subIndex = number;
        } else if (item.name == SelectionHandOff::kTokenQueryItem) {
            selectionToken = item.value;
        }
    }
    // Checked before the token is used, so an incomplete URL does not touch the handed-off
    // selection.
    if (!type || !index || !m_config)
        return;

    // Local copies, so the entries looked up below stay valid if the record changes while an
    // executor runs.
    auto newFileList = m_config->newFileList();
    auto sendFileToDirList = m_config->sendFileToDirList();
    auto commonDirList = m_config->commonDirList();
    auto fileIconList = m_config->fileIconList();
    auto toolboxList = m_config->toolboxList();

    // Exactly the selection the click was made on: the entry its token names. A URL without a token was
    // sent for no selection (a common folder).
    std::vector<std::string> selection;
    if (selectionToken) {
        auto taken = SelectionHandOff::take(*selectionToken);
        // A token without an entry ends the click. Going on with an empty selection would carry
        // out the action for something the user did not choose.
        if (!taken)
            return;
        selection = std::move(*taken);
    }
    QZLOG("右键菜单显示路径: " + selectionText(selection));

    auto outOfRange
        = [&] { QZLOG("❌ 菜单项不存在: type " + std::to_string(*type) + " index " + std::to_string(*index)); };
    switch (*type) {
    case 0:
        if (auto* entry = entryAt(newFileList, *index))
            m_executors.newFile(**entry, selection);
        else
            outOfRange();
        return;
    case 1:
    case 2: {
        // The path executor takes 0 for a move, 1 for a copy and 2 for a common folder.
        int pathType = *type == 1 ? 0 : 1;
        auto special = *type == 1 ? MenuItemTag::selectFolderForMove : MenuItemTag::selectFolderForCopy;
        // The tag for choosing a folder shares the index field with the list positions, so it is
        // compared before the lookup.
        if (*index == rawValue(special))
            chooseFolderAndExecute(String::local(*type == 1 ? "Move file to" : "Copy file to"), selection, pathType);
        else if (auto* entry = entryAt(sendFileToDirList, *index))
            m_executors.path(**entry, selection, pathType);
        else
            outOfRange();
        return;
    }
    case 3:
        if (auto* entry = entryAt(commonDirList, *index))
            m_executors.path(**entry, selection, 2);
        else
            outOfRange();
        return;
    case 4:
        // As with the folders, the tag that removes a custom icon is tested before the index is
        // read as a position in the icon list.
        if (*index == rawValue(MenuItemTag::deleteCustomIcon))
            m_executors.deleteCustomIcon(selection);
        else if (auto* entry = entryAt(fileIconList, *index))
            m_executors.setCustomIcon(**entry, selection);
        else
            outOfRange();
        return;
    case 5:
        break;
    default:
        return;
    }

    // Paste has its own tag and no need of a toolbox entry, so a model is made just for this call.
    if (*index == rawValue(MenuItemTag::paste)) {
        auto paste = makeObject<FinderToolModel>(FinderToolType::paste, true);
        m_executors.finderTool(*paste, selection);
        return;
    }
    auto* entry = entryAt(toolboxList, *index);
    if (!entry) {
        outOfRange();
        return;
    }
    auto& tool = **entry;
    // The type as created, not as declared. Each branch below casts statically, so it first
    // requires the exact class; a subclass or a mismatched entry does nothing.
    auto& toolClass = typeid(tool);
    switch (tool.type()) {
    case ToolType::finder: {
        if (toolClass != typeid(FinderToolModel))
            return;
        auto& finderTool = static_cast<const FinderToolModel&>(tool);
        // File information needs one more choice: index names the tool and subIndex the detail.
        // Without a subIndex that is a known tag, nothing happens.
        if (finderTool.finderToolType() != FinderToolType::fileInfo) {
            m_executors.finderTool(finderTool, selection);
            return;
        }
        if (auto tag = subIndex ? fromRaw<MenuItemTag>(*subIndex) : std::nullopt)
            m_executors.fileInfo(*tag, selection);
        return;
    }
    case ToolType::imageFormat:
        if (toolClass == typeid(ImageFormatToolModel))
            m_executors.imageFormat(static_cast<const ImageFormatToolModel&>(tool), selection);
        return;
    case ToolType::openInApp:
        if (toolClass == typeid(OpenInAppToolModel))
            m_executors.openInApp(static_cast<const OpenInAppToolModel&>(tool), selection);
        return;
    case ToolType::snapbay:
        if (toolClass == typeid(SnapbayToolModel))
            m_executors.snapbay(static_cast<const SnapbayToolModel&>(tool), selection);
        return;
    case ToolType::packwell:
        if (toolClass == typeid(PackwellToolModel))
            m_executors.packwell(static_cast<const PackwellToolModel&>(tool), selection);
        return;
    case ToolType::service:
        // The service tools run as the application's Services.
        return;
    }
}

// Asks for one folder and runs the path executor on it, with the type passed through as for a
// listed folder. The panel is modal, so the call returns after the user has decided.
void AppManager::chooseFolderAndExecute(const std::string& message, const std::vector<std::string>& urls, int type)
{
    auto panel = NSOpenPanel::openPanel();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setCanCreateDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setShowsHiddenFiles(false);
    panel->setMessage(message);
    panel->setPrompt(String::local("Sure"));
    // Cancelling leaves the selection untouched.
    if (panel->runModal() != NSModalResponseOK || !panel->URL())
        return;
    // Made for this call only; the chosen folder is not added to the record's list.
    auto folder = makeObject<PathModel>(panel->URL()->path(), "");
    m_executors.path(*folder, urls, type);
}
