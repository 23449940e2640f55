#pragma once

#include "BaseViewController.h"
#include "FreeAppModel.h"

#include <memory>
#include <vector>

class BaseBox;
class NSButton;
class NSTextField;
class QZCollectionView;
struct NSIndexPath;

// The "Free Apps" page: the maker's other applications as a one-column list of cards, each opening the
// product's web page when clicked, and under it the maker's home page as a link. Reads and writes no setting.
// Owned by the settings window's tab view; main thread.
class FreeAppsViewController : public BaseViewController {
public:
    // The catalogue, built the first time it is read.
    const std::vector<FreeAppModelRef>& appArr();
    // Replaces the catalogue and reloads the list.
    void setAppArr(std::vector<FreeAppModelRef> apps);

    const std::shared_ptr<BaseBox>& box();
    const std::shared_ptr<QZCollectionView>& collectionView();
    const std::shared_ptr<NSTextField>& webTitlelabel();
    const std::shared_ptr<NSButton>& webBtn();

    // The record at the index path's item, or none outside the catalogue.
    FreeAppModelRef appAt(const NSIndexPath&);
    // A card's size: 610 wide, as high as its name and wrapped description need (at least 70).
    static NSSize itemSize(const FreeAppModel&);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayout() override;

private:
    std::vector<FreeAppModelRef> m_appArr;
    bool m_appArrMade { false };
    std::shared_ptr<BaseBox> m_box;
    std::shared_ptr<QZCollectionView> m_collectionView;
    std::shared_ptr<NSTextField> m_webTitlelabel;
    std::shared_ptr<NSButton> m_webBtn;
};
