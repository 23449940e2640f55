/*
 * Fills in the list page of PathListViewController for the send-to folders: the constructor passes
 * the texts and three flag descriptions, and the overrides tie the page to the send-to list in
 * Config and to its defaults. An action name used in a flag description has to be registered in
 * selectorTable() as well, because the two are matched by spelling, colon included.
 */
#include "SendViewController.h"

#include "Config.h"
#include "Selector.h"

// The order of the flags matters: the methods in the class address them by position, so "Show
// Icon" must stay 0, move 1 and copy 2.
SendViewController::SendViewController()
    : PathListViewController({
        .flags = { { "Show Icon", "showIcon:", &Config::shouldShowMenuIconOfSendFileTo,
                       &Config::setShouldShowMenuIconOfSendFileTo },
            { "Enable move file to", "enableMoveFile:", &Config::shouldEnableMoveFileTo,
                &Config::setShouldEnableMoveFileTo },
            { "Enable copy file to", "enableCopyFile:", &Config::shouldEnableCopyFileTo,
                &Config::setShouldEnableCopyFileTo } },
        .addTitle = "+",
        .tableInset = 200,
        .addedLog = "添加发送文件到... 目录 成功：",
        .dragLog = "发送文件到... ",
    })
{
}

const SelectorTable* SendViewController::selectorTable() const
{
    static const SelectorTable table(BaseViewController::selectorTable(),
        { SelectorTable::action("add", &SendViewController::add),
            SelectorTable::action("remove", &SendViewController::remove),
            SelectorTable::action("reset", &SendViewController::reset),
            SelectorTable::action("showIcon:", &SendViewController::showIcon),
            SelectorTable::action("enableMoveFile:", &SendViewController::enableMoveFile),
            SelectorTable::action("enableCopyFile:", &SendViewController::enableCopyFile) });
    return &table;
}

const std::vector<PathModelRef>& SendViewController::list(const Config& config) const
{
    return config.sendFileToDirList();
}

void SendViewController::setList(Config& config, std::vector<PathModelRef> list) const
{
    config.setSendFileToDirList(std::move(list));
}

std::vector<PathModelRef> SendViewController::defaultList() const { return PathModel::defaultSendFileToDirList(); }
