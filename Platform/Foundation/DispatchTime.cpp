/*
 * Reads the current clock, so replacing that clock moves deadlines too.
 */
#include "DispatchTime.h"

#include "Clock.h"

DispatchTime DispatchTime::now() { return { Clock::current()->now() }; }
