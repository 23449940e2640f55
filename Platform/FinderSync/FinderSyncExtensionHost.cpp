/*
 * Serves Finder requests inside the plug-in process. A request arrives from the channel on the
 * main run loop, goes through `answer`, and is turned into calls on the principal object and the
 * shared controller. Menu requests get a path of their own that writes the reply directly from the
 * menu, with a described `Value` as the fallback; the other operations go through `handle`. The
 * menu built last is kept in `m_lastMenu`, and a click is resolved against it, so a menu request
 * has to come before a click.
 */
#include "FinderSyncExtensionHost.h"

#include "BinaryPropertyListBuilder.h"
#include "CGEvent.h"
#include "FIFinderSyncController.h"
#include "MenuDescription.h"
#include "NSEvent.h"
#include "NSMenuItem.h"
#include "NSRunLoop.h"
#include "SessionConnection.h"
#include "SessionProtocol.h"

#include <filesystem>

namespace {

// The `error_code` overload keeps a missing or unreadable path from throwing; such a path simply
// becomes a URL that isn't marked as a directory.
std::shared_ptr<NSURL> fileURL(const std::string& path)
{
    std::error_code error;
    return NSURL::fileURLWithPath(path, std::filesystem::is_directory(path, error));
}

// A null pointer or a value that isn't an array gives an empty list, and items without a text form
// are skipped, so the result may be shorter than the input.
std::vector<std::string> strings(const Value* value)
{
    std::vector<std::string> result;
    if (auto* list = value ? value->array() : nullptr) {
        for (auto& item : *list) {
            if (auto text = item.toString())
                result.push_back(*text);
        }
    }
    return result;
}

const Value* find(const Dictionary& dictionary, const char* key)
{
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

} // namespace

FinderSyncExtensionHost::FinderSyncExtensionHost(
    std::unique_ptr<FinderSyncChannel> channel, std::shared_ptr<FIFinderSync> principal)
    : m_channel(std::move(channel))
    , m_principal(std::move(principal))
{
}

FinderSyncExtensionHost::~FinderSyncExtensionHost()
{
    // The observer holds a raw pointer to the channel. It is cleared here, in the destructor's
    // body, because the members, the channel among them, are destroyed right after it.
    FIFinderSyncController::defaultController()->setDirectoryURLsObserver(nullptr);
}

Dictionary FinderSyncExtensionHost::foldersPayload(const NSURLList& urls)
{
    Array paths;
    for (auto& url : urls) {
        if (url && url->isFileURL())
            paths.push_back(Value(url->path()));
    }
    return { { "paths", Value(paths) } };
}

void FinderSyncExtensionHost::start(std::function<void()> closed)
{
    // The host owns the channel and the channel owns the handlers, so a strong pointer in them
    // would keep the host alive forever. `shared_from_this` also requires that a `shared_ptr`
    // already owns the host when `start` is called.
    std::weak_ptr<FinderSyncExtensionHost> weakThis = shared_from_this();
    auto* channel = m_channel.get();
    FIFinderSyncController::defaultController()->setDirectoryURLsObserver(
        [channel](const NSURLList& urls) { channel->sendEvent("directoryURLs", foldersPayload(urls)); });
    // Read on the main thread, where the principal object lives: a request is answered as soon as it wakes it.
    m_channel->startOnRunLoop(
        {
            .request =
                [weakThis](std::uint64_t id, const std::string& op, const Dictionary& arguments) {
                    if (auto self = weakThis.lock())
                        self->answer(id, op, arguments);
                },
            .event = nullptr,
            .closed = std::move(closed),
        },
        NSRunLoop::mainRunLoop());
    // The folders the principal object chose while it was made.
    m_channel->sendEvent("directoryURLs", foldersPayload(FIFinderSyncController::defaultController()->directoryURLs()));
}

void FinderSyncExtensionHost::answer(std::uint64_t id, const std::string& op, const Dictionary& arguments)
{
    if (op == "menu") {
        // On success `makeMenu` returns nothing and leaves a non-null `m_lastMenu`, which both
        // reply forms below dereference.
        if (auto failed = makeMenu(arguments)) {
            m_channel->reply(id, std::move(*failed));
            return;
        }
        // The reply is written straight from the menu; what that cannot write takes the general way.
        if (auto framed = framedMenuReply(id, *m_lastMenu)) {
            m_channel->sendFramed(*framed);
            return;
        }
        m_channel->reply(id, describedMenuResult());
        return;
    }
    m_channel->reply(id, handle(op, arguments));
}

// The frame needs an upper bound on its object count: a menu bounded at 40 objects is announced as
// 42. The result is empty when the menu can't be written this way, and the caller then has to use
// the described form.
std::optional<Data> FinderSyncExtensionHost::framedMenuReply(std::uint64_t id, const NSMenu& menu)
{
    // { "menu": the menu }: its dictionary and key around the menu's own objects.
    return SessionProtocol::frameReply(id, describedMenuObjectBound(menu) + 2, [&](BinaryPropertyListBuilder& builder) {
        builder.beginDictionary();
        builder.key("menu");
        describeMenu(menu, builder);
        builder.end();
    });
}

SessionResult FinderSyncExtensionHost::handle(const std::string& op, const Dictionary& arguments)
{
    if (op == "ping")
        return {};
    if (op == "directoryURLs")
        return { Value(foldersPayload(FIFinderSyncController::defaultController()->directoryURLs())), {} };
    // Reached by direct callers of `handle`; `answer` takes menu requests before they get here.
    if (op == "menu")
        return menu(arguments);
    if (op == "click")
        return click(arguments);
    if (op == "toolbar")
        return toolbar();
    return SessionResult::failure("unknownOperation");
}

void FinderSyncExtensionHost::applySelection(const Dictionary& arguments)
{
    // Stays empty when the request has no selection array, which keeps "no selection given" apart
    // from an array with no paths in it.
    std::optional<NSURLList> selection;
    if (auto* value = find(arguments, "selection"); value && value->array()) {
        selection.emplace();
        for (auto& path : strings(value))
            selection->push_back(fileURL(path));
    }
    std::shared_ptr<NSURL> target;
    if (auto* value = find(arguments, "target")) {
        if (auto path = value->toString(); path && !path->empty())
            target = fileURL(*path);
    }
    // Both values are passed on every call, so a request that leaves out the target hands over
    // null instead of silently keeping the previous one.
    FIFinderSyncController::defaultController()->setSelection(std::move(selection), std::move(target));
}

std::optional<SessionResult> FinderSyncExtensionHost::makeMenu(const Dictionary& arguments)
{
    auto* kind = find(arguments, "kind");
    auto raw = kind ? kind->toInt64() : std::nullopt;
    // Checked before anything is changed: a request without a usable kind leaves the selection,
    // the mouse location and the last menu as they were.
    if (!raw)
        return SessionResult::failure("missingKind");
    applySelection(arguments);
    // Where the user right-clicked, in screen coordinates (origin at the bottom left of the main screen).
    if (auto* pointer = find(arguments, "pointer"); pointer && pointer->dictionary()) {
        auto event = std::make_shared<CGEvent>(Dictionary { { "location", *pointer } });
        NSEvent::setMouseLocation(NSEvent::eventWithCGEvent(event)->locationInWindow());
    }
    m_lastMenu = m_principal->menuForMenuKind(static_cast<FIMenuKind>(*raw));
    // A principal object that offers no menu gets an empty one. The reply then describes a menu
    // without items, and a later click reports "noSuchItem", not "noMenu".
    if (!m_lastMenu)
        m_lastMenu = makeObject<NSMenu>();
    return std::nullopt;
}

SessionResult FinderSyncExtensionHost::menu(const Dictionary& arguments)
{
    if (auto failed = makeMenu(arguments))
        return std::move(*failed);
    return describedMenuResult();
}

// Requires a successful `makeMenu` beforehand, as `m_lastMenu` is dereferenced without a check.
SessionResult FinderSyncExtensionHost::describedMenuResult() const
{
    // Moved in whole: a braced list would copy the described menu once more.
    Dictionary reply;
    reply.emplace("menu", describeMenu(*m_lastMenu));
    return { Value(std::move(reply)), {} };
}

// Sends the item's action to its target, or to the principal object when the item names none, with the
// item as sender.
SessionResult FinderSyncExtensionHost::click(const Dictionary& arguments)
{
    if (!m_lastMenu)
        return SessionResult::failure("noMenu");
    auto titles = strings(find(arguments, "titles"));
    // Each title goes one level deeper, so "Share", "Mail" names the item Mail in the submenu of
    // Share. An empty path never reaches the lookup and counts as no item.
    auto item = titles.empty() ? nullptr : m_lastMenu->itemAtTitlePath(titles);
    if (!item || item->isSeparatorItem() || item->isHidden())
        return SessionResult::failure("noSuchItem");
    // The checks run from the item's existence to its action, so a disabled item that has a
    // submenu is reported as "itemHasSubmenu".
    if (item->hasSubmenu())
        return SessionResult::failure("itemHasSubmenu");
    if (!item->isEnabled())
        return SessionResult::failure("itemDisabled");
    if (item->action().empty())
        return SessionResult::failure("noAction");
    // Applied only once the item has proved clickable, and before the action runs, so that the
    // action finds this click's selection in the controller.
    applySelection(arguments);
    auto target = item->target();
    if (!target)
        target = m_principal;
    // An action hands its work to the session (an open URL, most often); one that could not reach it did
    // nothing, and the Finder hears so.
    auto unreached = SessionConnection::unreachedCount();
    // The counter was sampled just before this call. If it read 3 then and reads 4 afterwards,
    // some session call failed in between and the click is reported as "sessionUnreachable" even
    // though the selector was answered.
    if (!target->performSelector(item->action(), item))
        return SessionResult::failure("notAnswered");
    if (SessionConnection::unreachedCount() != unreached)
        return SessionResult::failure("sessionUnreachable");
    return { Value(Dictionary { { "action", Value(item->action()) }, { "tag", Value(std::int64_t(item->tag())) } }),
        {} };
}

SessionResult FinderSyncExtensionHost::toolbar() const
{
    // The image itself isn't sent, only whether there is one.
    return { Value(Dictionary { { "name", Value(m_principal->toolbarItemName()) },
                 { "toolTip", Value(m_principal->toolbarItemToolTip()) },
                 { "image", Value(m_principal->toolbarItemImage() != nullptr) } }),
        {} };
}
