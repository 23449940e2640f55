/*
 * Carries out the New File command. execute takes a folder from the first selected path, asks for
 * access to it and, once granted, lets createFile copy a template file to its destination. An
 * entry with a suffix gets its file without a question; one without asks through a save panel,
 * whose format pop-up writes its choice into the shared run that createFile reads after the panel
 * closes. The dates, the reveal, the opening and the sound follow the copy.
 */
#include "NewFileModel.h"

#include "AppManager.h"
#include "Clock.h"
#include "Config.h"
#include "Const.h"
#include "FileKind.h"
#include "NSColor.h"
#include "NSControl+Extensions.h"
#include "NSFileManager.h"
#include "NSPopUpButton.h"
#include "NSSavePanel.h"
#include "NSWorkspace.h"
#include "PlatformPaths.h"
#include "QZFileAccess.h"
#include "QZFlipView.h"
#include "QZLog.h"
#include "QZTextField.h"
#include "QZTool+App.h"
#include "QZTool.h"
#include "String+Path.h"
#include "StringLocal.h"
#include "UTType.h"

namespace {

// The state of one run, shared by its completion and the format pop-up of its save panel.
struct NewFileRun {
    std::string folder;
    // Set together with templateFileName, in createFile and formatChosen, so that the extension
    // and the copied template belong together.
    std::string suffix;
    std::string templateFileName;
    // Entries with a suffix, in list order, and their suffixes.
    std::vector<std::string> suffixes;
    std::vector<NewFileModelRef> templates;
};

// Fills both vectors in step, so index i names the same entry in each. Disabled entries are
// included; entries with an empty suffix are left out because they have no format to offer.
void collectTemplates(const Config& config, NewFileRun& run)
{
    run.suffixes.clear();
    run.templates.clear();
    for (auto& entry : config.newFileList()) {
        if (entry->suffix().empty())
            continue;
        run.suffixes.push_back(entry->suffix());
        run.templates.push_back(entry);
    }
}

// The selected folder itself, unless it is a package (an application, say), else the folder holding the item.
std::string targetFolder(const std::string& path)
{
    // For "/work/notes", a plain folder, the result is "/work/notes"; for "/work/Tool.app" or
    // "/work/a.txt" it is "/work".
    return IsDirectoryNotPackage(path) ? path : String::deletingLastPathComponent(path);
}

void formatChosen(NSControl& control, NewFileRun& run, const std::weak_ptr<NSSavePanel>& weakPanel)
{
    auto* popUp = dynamic_cast<NSPopUpButton*>(&control);
    auto config = AppManager::shared()->config();
    auto panel = weakPanel.lock();
    if (!popUp || !config || !panel)
        return;
    long index = popUp->indexOfSelectedItem();
    NewFileRun current;
    collectTemplates(*config, current);
    if (index < 0 || static_cast<std::size_t>(index) >= run.suffixes.size()
        || static_cast<std::size_t>(index) >= current.templates.size())
        return;
    run.suffix = run.suffixes[index];
    run.templateFileName = current.templates[index]->templateFileName();
    QZLOG("选择了格式: " + run.suffix);
    // The panel's allowed type has to move with the run's suffix, or the chosen path could end in
    // the previous format's extension.
    panel->setAllowedFileTypes({ run.suffix });
    panel->validateVisibleColumns();
}

// The custom entry's save panel with its format pop-up; the chosen path, or none when cancelled.
std::optional<std::string> chooseDestination(const std::shared_ptr<NewFileRun>& run)
{
    auto panel = NSSavePanel::savePanel();
    panel->setLevel(NSNormalWindowLevel + 1);
    panel->setAllowsOtherFileTypes(false);
    panel->setTitle(String::local("New File"));
    panel->setAllowedFileTypes({ run->suffix });
    panel->setDirectoryURL(NSURL::fileURLWithPath(run->folder, true));
    panel->setNameFieldStringValue(String::local("Untitled"));

    auto label = QZTextField::labelWithString(String::local("Format") + ":");
    label->setTextColor(NSColor::secondaryLabelColor());
    label->sizeToFit();
    auto popUp = makeObject<NSPopUpButton>(NSRect { { 0, 0 }, { 210, 20 } });
    popUp->addItemsWithTitles(run->suffixes);
    // Index 0 agrees with createFile, which starts a run of this kind from the first collected
    // template.
    popUp->selectItemAtIndex(0);
    auto labelSize = label->frame().size;
    constexpr double height = 30;
    auto accessory = makeObject<QZFlipView>(NSRect { { 0, 0 }, { labelSize.width + 210, height } });
    label->setFrameOrigin({ 0, (height - labelSize.height) / 2 });
    popUp->setFrameOrigin({ labelSize.width, (height - 20) / 2 + 2 });
    accessory->addSubview(label);
    accessory->addSubview(popUp);
    panel->setAccessoryView(accessory);

    // The panel holds the accessory view, which holds the pop-up and its handler; a strong panel
    // pointer in that handler would close a cycle.
    std::weak_ptr<NSSavePanel> weakPanel = panel;
    setClickedHandler(*popUp, [run, weakPanel](NSControl& control) { formatChosen(control, *run, weakPanel); });

    // Blocks until the panel is answered. formatChosen runs meanwhile, so the run already carries
    // the final format on return.
    if (panel->runModal() != NSModalResponseOK)
        return std::nullopt;
    auto url = panel->URL();
    if (!url)
        return std::nullopt;
    return url->path();
}

void createFile(const std::shared_ptr<NewFileRun>& run, const NewFileModel& entry, const Config& config)
{
    collectTemplates(config, *run);
    if (run->suffixes.empty())
        return;
    // An empty suffix marks the entry that lets the user choose; it starts from the first
    // template, which exists because the empty list has returned above.
    const auto& model = entry.suffix().empty() ? *run->templates.front() : entry;
    run->suffix = model.suffix();
    run->templateFileName = model.templateFileName();

    std::string destination;
    if (!entry.suffix().empty()) {
        destination = availableFilePath(run->folder + "/" + String::local("Untitled") + "." + run->suffix);
    } else {
        auto chosen = chooseDestination(run);
        if (!chosen)
            return;
        destination = *chosen;
    }

    // Read from the run only now, since the pop-up may have replaced the template name while the
    // panel was open.
    auto source = kNewFileTemplatesPath() + run->templateFileName;
    QZLOG("复制文件 : " + source + " -> " + destination);
    auto fileManager = NSFileManager::defaultManager();
    auto now = Clock::current()->date();
    NSError error;
    // A copied file keeps its template's dates, so both are set to the present. The second call
    // runs only when the copy has succeeded.
    if (!fileManager->copyItemAtPath(source, destination, &error)
        || !fileManager->setAttributes(
            Dictionary { { NSFileCreationDate, Value(now) }, { NSFileModificationDate, Value(now) } }, destination,
            &error)) {
        QZLOG("New file copy " + source + " to " + destination + " error: " + error.localizedDescription);
        playSound(SoundType::failure);
        return;
    }
    QZLOG("New file success: " + destination);

    auto workspace = NSWorkspace::sharedWorkspace();
    // Taken from the destination and not from the run, because the save panel lets the user pick
    // another folder.
    auto folder = String::deletingLastPathComponent(destination);
    if (folder != PlatformPaths::homeDirectory() + "/Desktop")
        workspace->selectFile(destination, folder);
    if (config.shouldAutoOpenNewFile())
        workspace->openFile(destination);
    if (config.shouldPlayNewFileSound())
        playSound(SoundType::success);
}

} // namespace

Array NewFileModel::jsonList(const std::vector<NewFileModelRef>& list)
{
    Array json;
    json.reserve(list.size());
    for (auto& entry : list)
        json.push_back(entry->toJson());
    return json;
}

void NewFileModel::execute(const std::vector<std::string>& urls) const
{
    QZLOG("新建文件: " + m_name + " -> " + Value(Array(urls.begin(), urls.end())).description());
    if (urls.empty())
        return;
    auto run = std::make_shared<NewFileRun>();
    // Only the first path decides the folder, however many are selected.
    run->folder = targetFolder(urls.front());
    // The run keeps its own copy of the entry: the completion may come after the user answered a panel.
    auto entry = std::make_shared<NewFileModel>(m_enable, m_icon, m_name, m_suffix, m_mainMenu);
    QZFileAccess::shared()->requestAccess(run->folder, false, [run, entry](bool granted) {
        auto config = AppManager::shared()->config();
        if (granted && config)
            createFile(run, *entry, *config);
    });
}
