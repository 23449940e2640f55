#pragma once

#include <string>

class InProcessSession;

// The whole test program runs in one throwaway platform home, with the staged application bundle as its main
// bundle, its named images resolved from that bundle, the product's group as an application group and an
// in-process session.
namespace ModelTestEnvironment {
// The home folder of the run.
std::string home();
// The group container's templates folder (computed once per process, as in the application).
std::string templatesFolder();
// The in-process session every platform wrapper of the run talks to.
InProcessSession& session();
} // namespace ModelTestEnvironment
