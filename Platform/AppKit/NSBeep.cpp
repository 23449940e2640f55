/*
 * Asks the session for the beep and logs a failed request.
 */
#include "NSBeep.h"

#include "Session.h"
#include "SystemLog.h"

void NSBeep()
{
    if (!Session::request("beep").ok())
        NSLog("NSBeep: the session is unreachable");
}
