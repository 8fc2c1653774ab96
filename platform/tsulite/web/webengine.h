#pragma once

namespace tsulite {

/// Chromium's switches and URL schemes. `KCoreApplication` calls it before Qt starts.
void prepareWebEngine();

/// Releases the browser profile, after the last view and before the application object.
void shutDownWebEngine();

} // namespace tsulite
