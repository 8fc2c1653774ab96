/*
 * Hands out the script injector, which passes a script on to the existing web view containers, and
 * the profile's handler for local URLs.
 */
#include "tsulite/web/scriptcore.h"

#include "tsulite/web/kxlocalurlhandler.h"
#include "tsulite/web/kxwebprofile.h"
#include "tsulite/web/kxwebviewcontainer.h"

#include <QCoreApplication>

namespace tsulite {
namespace {

/// The views keep the scripts, so one object without state serves every caller.
class ScriptCore final : public ITSUJSCore, ITSUJSInjector
{
public:
    ITSUJSInjector *createInjector() override { return this; }

private:
    // The two frame arguments are ignored. The script goes to the containers that exist now, and
    // nothing here keeps it for later ones.
    void inject(const QString &key, const QString &script, const QString &targetUrl,
                const QString &, const QString &) override
    {
        for (KxWebViewContainer *container : KxWebViewContainer::all())
            container->injectScript(key, script, targetUrl);
    }

    // What createInjector() gives out is the static object that all callers share, so nothing may
    // be freed here.
    void release() override {}
};

} // namespace

ITSUJSCore *GetTSUJSCore()
{
    static ScriptCore core;
    return QCoreApplication::instance() ? &core : nullptr;
}

IKJSLocalUrlConfigMgr *GetLocalUrlConfigMgr()
{
    return QCoreApplication::instance() ? KxWebProfile::instance()->localUrlHandler() : nullptr;
}

} // namespace tsulite
