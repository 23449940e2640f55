#include "FinderSync.h"

// The principal object the plug-in host asks for.
static std::shared_ptr<FIFinderSync> makePrincipalObject() { return FinderSync::create(); }

int main()
{
    auto principal = makePrincipalObject();
    return principal ? 0 : 1;
}
