#include "FinderFileCommands.h"

std::optional<FinderKeyCommand> finderKeyCommand(std::uint16_t, std::uint64_t) { return std::nullopt; }

FinderCommandResult performFinderKeyCommand(FinderKeyCommand, const std::string&, const std::vector<std::string>&,
    NSPasteboard&)
{
    return { {}, { "not available" } };
}
