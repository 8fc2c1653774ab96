#pragma once

class QString;
class QWidget;

namespace tsulite {

/// Opens an http or https address through the application's browsing service. False for any other
/// address, and without that service.
bool openInBrowser(const QString &url, QWidget *source);

} // namespace tsulite
