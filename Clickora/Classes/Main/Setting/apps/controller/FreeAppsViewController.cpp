/*
 * Turns a fixed table of products into records and feeds them to a collection view through four
 * handlers: count, card, selection and size. The handlers read the records through appArr() and
 * appAt(), so the list is built on first demand and an index outside it yields no record. Card
 * heights are computed here from text measurements, while FreeAppItem places the text, so the two
 * share fonts and widths. Selecting a card opens its link, and the button under the box opens the
 * home page.
 */
#include "FreeAppsViewController.h"

#include "BaseBox.h"
#include "ColorMacro.h"
#include "CommandMacro.h"
#include "FreeAppItem.h"
#include "NSButton+Extensions.h"
#include "NSCollectionViewFlowLayout.h"
#include "NSTextField.h"
#include "NSURL.h"
#include "NSView+Frame.h"
#include "QZCollectionView.h"
#include "QZFlipView.h"
#include "SettingPageLinks.h"
#include "String+Size.h"
#include "StringLocal.h"

#include <limits>

using namespace ViewFrame;

namespace {

constexpr CGFloat kItemWidth = 610;
constexpr CGFloat kItemMinHeight = 70;
// Has to equal the description width FreeAppItem::viewDidLayout works out for a card of
// kItemWidth: 610 - 70 - 30 = 510.
constexpr CGFloat kDescWidth = 510;
// Covers FreeAppItem's gap of 10 between name and description and leaves 10 above and 10 below the
// text.
constexpr CGFloat kItemPadding = 30;

// The catalogue: logo resource, English name (the localisation key; the description's key adds " desc") and
// the product page's folder under the maker's home page.
struct CatalogueEntry {
    const char* icon;
    const char* name;
    const char* page;
};
// The order here is the order of the cards. A changed name also changes both localisation keys, so
// the string tables have to follow.
const CatalogueEntry kCatalogue[] = {
    { "freeapp_packwell", "Packwell", "packwell" },
    { "freeapp_snapbay", "Snapbay", "snapbay" },
    { "freeapp_clipvault", "Clipvault", "clipvault" },
    { "freeapp_colorsip", "Colorsip", "colorsip" },
    { "freeapp_fontshelf", "Fontshelf", "fontshelf" },
    { "freeapp_keyglow", "Keyglow", "keyglow" },
    { "freeapp_netpulse", "Netpulse", "netpulse" },
    { "freeapp_pixpress", "Pixpress", "pixpress" },
    { "freeapp_quillnote", "Quillnote", "quillnote" },
    { "freeapp_tidybar", "Tidybar", "tidybar" },
    { "freeapp_timeweave", "Timeweave", "timeweave" },
    { "freeapp_wavecut", "Wavecut", "wavecut" },
};

std::string homePage()
{
    std::string page = kMakerHomePageURL;
    // Ends the address with a slash, so that a page folder can be appended directly. An empty
    // address stays empty instead of becoming a lone slash.
    return page.empty() || page.back() == '/' ? page : page + "/";
}

// The home page as the link's text: its host, or the whole address when it has none.
std::string homePageTitle()
{
    auto url = NSURL::URLWithString(kMakerHomePageURL);
    // Covers an address that does not parse as well as one without a host; both fall through to
    // the whole address.
    auto host = url ? url->host() : std::nullopt;
    return host && !host->empty() ? *host : std::string(kMakerHomePageURL);
}

std::vector<FreeAppModelRef> makeCatalogue()
{
    std::vector<FreeAppModelRef> apps;
    for (auto& entry : kCatalogue) {
        auto app = std::make_shared<FreeAppModel>();
        app->icon = entry.icon;
        app->name = String::local(entry.name);
        // For "Packwell" the two keys looked up are "Packwell" and "Packwell desc".
        app->desc = String::local(std::string(entry.name) + " desc");
        app->link = homePage() + entry.page + "/";
        apps.push_back(std::move(app));
    }
    return apps;
}

} // namespace

const std::vector<FreeAppModelRef>& FreeAppsViewController::appArr()
{
    // A flag and not a test for emptiness, so that an empty list given to setAppArr stays empty
    // and is not replaced by the built-in catalogue.
    if (!m_appArrMade) {
        m_appArr = makeCatalogue();
        m_appArrMade = true;
    }
    return m_appArr;
}

void FreeAppsViewController::setAppArr(std::vector<FreeAppModelRef> apps)
{
    m_appArr = std::move(apps);
    m_appArrMade = true;
    // Goes to the member, not through collectionView(), so that replacing the records does not
    // create the view; a view made later reads the new list anyway.
    if (m_collectionView)
        m_collectionView->reloadData();
}

FreeAppModelRef FreeAppsViewController::appAt(const NSIndexPath& indexPath)
{
    auto& apps = appArr();
    // The cast turns a negative item into a huge number, so this one comparison rejects both ends
    // of the range.
    if (std::size_t(indexPath.item) >= apps.size())
        return nullptr;
    return apps[std::size_t(indexPath.item)];
}

NSSize FreeAppsViewController::itemSize(const FreeAppModel& app)
{
    // Unlimited width, because the card shows the name on one line and cuts it instead of wrapping
    // it.
    CGFloat name = String::sizeWith(app.name, std::numeric_limits<CGFloat>::max(), FreeAppNameFont()).height;
    CGFloat desc = String::sizeWith(app.desc, kDescWidth, FreeAppDescFont()).height;
    // With a name 16 high, a description of 14 gives 60 and is raised to 70, while one of 42 gives
    // 16 + 42 + 30 = 88.
    return { kItemWidth, std::max(kItemMinHeight, name + desc + kItemPadding) };
}

const std::shared_ptr<BaseBox>& FreeAppsViewController::box()
{
    if (!m_box) {
        m_box = BaseBox::withFrame();
        m_box->contentView()->addSubview(collectionView());
    }
    return m_box;
}

const std::shared_ptr<QZCollectionView>& FreeAppsViewController::collectionView()
{
    if (!m_collectionView) {
        auto layout = makeObject<NSCollectionViewFlowLayout>();
        layout->setScrollDirection(NSCollectionViewScrollDirection::vertical);
        layout->setSectionInset({ 0, 0, 0, 0 });
        m_collectionView = QZCollectionView::withLayout(layout);
        m_collectionView->registerItem<FreeAppItem>(FreeAppItem::identifier());
        // The controller owns the collection view, which holds these handlers; a strong pointer in
        // them would be a cycle that keeps both alive. shared_from_this() needs an existing shared
        // owner, so this must not be reached from the constructor.
        std::weak_ptr<FreeAppsViewController> weakSelf
            = std::static_pointer_cast<FreeAppsViewController>(shared_from_this());
        m_collectionView->setNumberOfItemsHandler([weakSelf](NSCollectionView&, long) -> long {
            auto self = weakSelf.lock();
            return self ? long(self->appArr().size()) : 0;
        });
        m_collectionView->setItemHandler([weakSelf](NSCollectionView& view, const NSIndexPath& indexPath) {
            auto item = std::dynamic_pointer_cast<FreeAppItem>(
                view.makeItemWithIdentifier(FreeAppItem::identifier(), indexPath));
            auto self = weakSelf.lock();
            // The model is set even when there is none, so that a reused card does not keep its
            // previous product.
            if (item)
                item->setModel(self ? self->appAt(indexPath) : nullptr);
            return NSCollectionViewItemRef(item);
        });
        m_collectionView->setSelectHandler([weakSelf](NSCollectionView& view, const NSIndexPathSet& indexPaths) {
            auto self = weakSelf.lock();
            if (!self || indexPaths.empty())
                return;
            // Opens the first selected card alone, even if the set holds several.
            auto app = self->appAt(*indexPaths.begin());
            if (app && !app->link.empty())
                OpenUrl(app->link);
            // Deselected again, so that the same card can be clicked once more.
            view.deselectItemsAtIndexPaths(indexPaths);
        });
        m_collectionView->setItemSizeHandler([weakSelf](NSCollectionView&, const NSIndexPath& indexPath) {
            auto self = weakSelf.lock();
            auto app = self ? self->appAt(indexPath) : nullptr;
            return app ? itemSize(*app) : NSSize {};
        });
    }
    return m_collectionView;
}

const std::shared_ptr<NSTextField>& FreeAppsViewController::webTitlelabel()
{
    if (!m_webTitlelabel)
        m_webTitlelabel = NSTextField::labelWithString(String::local("Official Website:"));
    return m_webTitlelabel;
}

const std::shared_ptr<NSButton>& FreeAppsViewController::webBtn()
{
    if (!m_webBtn) {
        m_webBtn = NSButtonWithTitle(homePageTitle(), [](NSControl&) { OpenUrl(kMakerHomePageURL); });
        m_webBtn->setContentTintColor(ControlAccentColor());
    }
    return m_webBtn;
}

void FreeAppsViewController::loadView() { setView(makeObject<QZFlipView>()); }

void FreeAppsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->addSubview(box());
    view()->addSubview(webTitlelabel());
    view()->addSubview(webBtn());
}

void FreeAppsViewController::viewDidLayout()
{
    BaseViewController::viewDidLayout();
    auto bounds = view()->bounds();
    // Margins of 40 at the sides and 50 above and below: a page of 800 x 600 gets a box of 720 x
    // 500 at (40, 50). The limit at 0 keeps a tiny page from producing negative sizes.
    NSSize boxSize { std::max<CGFloat>(0, bounds.size.width - 80), std::max<CGFloat>(0, bounds.size.height - 100) };
    box()->setFrame(
        { { (bounds.size.width - boxSize.width) / 2, (bounds.size.height - boxSize.height) / 2 }, boxSize });
    auto content = box()->contentView()->bounds().size;
    // Leaves 10 points free above and below the list, so that the cards do not touch the box's
    // edge.
    NSSize listSize { content.width, std::max<CGFloat>(0, content.height - 20) };
    collectionView()->setFrame({ { 0, (content.height - listSize.height) / 2 }, listSize });
    // The button is sized and placed before the title, which is positioned from the button's left
    // edge and centre. The 40 lines its right end up with the box.
    fitSize(*webBtn(), std::numeric_limits<CGFloat>::max());
    setOrigin(*webBtn(), { bounds.size.width - 40 - width(*webBtn()), maxY(*box()) + 10 });
    fitSize(*webTitlelabel(), std::numeric_limits<CGFloat>::max());
    setMaxX(*webTitlelabel(), x(*webBtn()) - 5);
    setCenterY(*webTitlelabel(), centerY(*webBtn()));
}
