#pragma once

#include <QNetworkCookieJar>

/// The cookies of a store page's requests, within the limits that browsers keep: so many for each
/// host and so many in all. Beyond them the expired go first, and then those that were set the
/// longest time ago; setting a cookie again makes it the newest.
class KFabelPageCookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    static constexpr int kMostForAHost = 180;
    static constexpr int kMost = 3000;

    using QNetworkCookieJar::QNetworkCookieJar;

    bool insertCookie(const QNetworkCookie &cookie) override;
};
