/*
 * Sends the beep request to the session, ignoring its result.
 */
#include "NSSound.h"

#include "Session.h"

void NSSound::beep() { Session::request("beep"); }
