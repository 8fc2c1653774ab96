/*
 * Builds the addresses of the diagram pages from the configured service domain and adds items to
 * their queries, either as raw text or with the value encoded.
 */
#include "core/pages/diagramurls.h"

#include "core/services/formencoding.h"
#include "core/services/serviceurls.h"

#include <QUrl>
#include <QUrlQuery>

QString flowchartsUrl()
{
    return serviceDomainUrl("sketchery") + "/diagrams/flow";
}

QString mindMapsUrl()
{
    return serviceDomainUrl("sketchery") + "/diagrams/mind";
}

QString errorPageUrl()
{
    return serviceDomainUrl("sketchery") + "/diagrams/error";
}

QString appendToQuery(const QString &url, const QString &item)
{
    // A second item must follow '&': "/flow" becomes "/flow?a=1", then "/flow?a=1&b=2".
    return url + (QUrl(url).hasQuery() ? '&' : '?') + item;
}

QString addNewDocsFlag(const QString &url)
{
    return appendToQuery(url, "knewdocs2021=true");
}

QString withQueryItem(const QString &url, const QString &name, const QString &value)
{
    QUrl result(url);
    QUrlQuery query(result);
    // Encoded first, as QUrlQuery would leave a plus sign alone and take "%26" in a value for an
    // encoded '&'.
    query.addQueryItem(name, percentEncoded(value));
    result.setQuery(query);
    return result.toString();
}
