#pragma once

// Makes NSImage's named images the main bundle's image resources ("<name>.png", else ".tiff", ".jpg"), as the
// platform's named-image lookup does. Called once at start by each executable, before any menu is built.
void installMainBundleImageResolver();
