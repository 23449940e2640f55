#pragma once

#include <string>

// The whole test program runs in one throwaway platform home, with the staged application bundle as its main
// bundle, its named images resolved from that bundle and the product's group as an application group.
namespace ModelTestEnvironment {
// The home folder of the run.
std::string home();
// The group container's templates folder (computed once per process, as in the application).
std::string templatesFolder();
} // namespace ModelTestEnvironment
