#include "QZPermissionView.h"
