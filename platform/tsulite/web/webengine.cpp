#include "tsulite/web/webengine.h"

#include "tsulite/web/kxlocalurlhandler.h"
#include "tsulite/web/kxwebprofile.h"
#include "tsulite/web/kxwebviewcontainer.h"

#include <QCoreApplication>

#include <unistd.h>

namespace tsulite {
namespace {

void addChromiumSwitch(const QByteArray &name)
{
    constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
    const QByteArray switches = qgetenv(kVariable);
    if (!switches.split(' ').contains(name))
        qputenv(kVariable, (switches + ' ' + name).trimmed());
}

} // namespace

void prepareWebEngine()
{
    // Chromium aborts where it finds no OpenGL, and drawing in software is ample for our pages.
    qputenv("QT_QUICK_BACKEND", "software");
    addChromiumSwitch("--disable-gpu");
    if (geteuid() == 0) // Its sandbox refuses to start for root.
        addChromiumSwitch("--no-sandbox");

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    KxLocalUrlHandler::registerScheme();
}

void shutDownWebEngine()
{
    // No page may outlive the profile, not even in a window that nobody has deleted.
    for (const KxWebViewContainer *container : KxWebViewContainer::all())
        delete container->getWebView();
    KxWebProfile::destroy();
}

} // namespace tsulite
