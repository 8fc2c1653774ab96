#include "tsulite/web/kxlocalurlhandler.h"

#include "tsulite/app/kdomainmgr.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

void KxLocalUrlHandler::registerScheme()
{
    if (!QWebEngineUrlScheme::schemeByName(KDomainMgr::kLocalScheme).name().isEmpty())
        return;
    QWebEngineUrlScheme scheme(KDomainMgr::kLocalScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void KxLocalUrlHandler::addMapping(const QString &name, const QString &directory)
{
    m_directories.insert(name, directory);
}

void KxLocalUrlHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QString path = fileFor(job->requestUrl());
    auto *file = new QFile(path, job);
    if (path.isEmpty() || !file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    job->reply(type.name().toUtf8(), file);
}

QString KxLocalUrlHandler::fileFor(const QUrl &url) const
{
    const QString path = url.path();
    if (url.host() != "suite" || !path.startsWith("/addons/"))
        return {};
    const QString root =
        QFileInfo(m_directories.value(path.section('/', 2, 2))).canonicalFilePath();
    // A plug-in without a folder can arrive here as "/".
    if (root.isEmpty() || root == "/")
        return {};
    const QFileInfo file(root + '/' + path.section('/', 3));
    const QString resolved = file.canonicalFilePath();
    return file.isFile() && resolved.startsWith(root + '/') ? resolved : QString();
}
