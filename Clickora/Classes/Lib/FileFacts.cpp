/*
 * Keeps a thread-local pointer to the outermost live scope; only the scope that set it clears it.
 */
#include "FileFacts.h"

namespace {

thread_local FileFacts* currentFacts = nullptr;

} // namespace

FileFacts::FileFacts()
{
    if (!currentFacts) {
        currentFacts = this;
        m_installed = true;
    }
}

FileFacts::~FileFacts()
{
    if (m_installed)
        currentFacts = nullptr;
}

FileFacts* FileFacts::current() { return currentFacts; }
