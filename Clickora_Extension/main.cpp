#include "FIFinderSyncMain.h"
#include "FinderSync.h"

// The Finder starts the plug-in and talks to its principal object over the socket it names.
int main(int argc, char** argv)
{
    return FIFinderSyncMain(argc, argv, [] { return std::static_pointer_cast<FIFinderSync>(FinderSync::create()); });
}
