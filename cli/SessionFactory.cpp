#include "cli/SessionFactory.h"

// The controller dialogue still lives in the main window; once it is a
// session of its own, this is where qtx-cli wraps it to CliSession.
std::unique_ptr<CliSession> CreateCliSession(Clock&, const QString&, bool)
{
    return nullptr;
}
