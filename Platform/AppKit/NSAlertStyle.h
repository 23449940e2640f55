#pragma once

// How urgent an alert looks.
enum class NSAlertStyle { warning = 0, informational = 1, critical = 2 };
