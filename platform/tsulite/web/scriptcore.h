#pragma once

#include <QString>

class ITSUJSInjector
{
public:
    /// Runs `script` in the views at `targetUrl`: at once in those that show it, and before the
    /// page's own scripts when they load it. A later script of the same key replaces it, and it is
    /// forgotten with those views. API integrity applies.
    virtual void inject(const QString &key, const QString &script, const QString &targetUrl,
                        const QString &frameName, const QString &allFrames) = 0;
    virtual void release() = 0;

protected:
    ~ITSUJSInjector() = default;
};

class ITSUJSCore
{
public:
    /// The caller releases it.
    virtual ITSUJSInjector *createInjector() = 0;

protected:
    ~ITSUJSCore() = default;
};

class IKJSLocalUrlConfigMgr
{
public:
    /// Serves `directory` as "/addons/<name>/" under the base URL of "personallocal".
    virtual void addMapping(const QString &name, const QString &directory) = 0;

protected:
    ~IKJSLocalUrlConfigMgr() = default;
};

namespace tsulite {

// Both are null without an application object.
ITSUJSCore *GetTSUJSCore();
IKJSLocalUrlConfigMgr *GetLocalUrlConfigMgr();

} // namespace tsulite
