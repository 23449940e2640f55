#pragma once

#include "QZFlipView.h"

#include <memory>
#include <vector>

class QZPageModel;

// The strip of page pictures inside the guide's scroll view, one page size per picture, side by side. Owned by
// the scroll view; main thread.
class QZPageView : public QZFlipView {
public:
    using QZFlipView::QZFlipView;

    NSSize pageSize() const { return m_pageSize; }
    void setPageSize(NSSize size) { m_pageSize = size; }
    const std::vector<std::shared_ptr<QZPageModel>>& dataArr() const { return m_dataArr; }
    void setDataArr(std::vector<std::shared_ptr<QZPageModel>> models) { m_dataArr = std::move(models); }

    // Builds one picture per model anew.
    void reloadData();

    void layout() override;

private:
    NSSize m_pageSize {};
    std::vector<std::shared_ptr<QZPageModel>> m_dataArr;
};
