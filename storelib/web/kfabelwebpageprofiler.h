#pragma once

#include "core/services/reporting.h"

/// The time points of one page load, in milliseconds since 1970. Those still to come are 0.
struct KFabelWebPageProfiler
{
    /// The first call wins.
    void markJsInit();
    /// Reports only once.
    void reportSuccess();
    void reportFailure(const QString &reason) const;

    qint64 start = 0;
    qint64 browserCreated = 0;
    qint64 loadStarted = 0;
    qint64 loadFinished = 0;
    qint64 jsInitialised = 0;
    qint64 end = 0;
    QString pageType;

private:
    EventParams durationsUntil(qint64 last, const char *loadType) const;
    /// Adds the fields of every report, posts it and logs it.
    void commonFields(EventParams fields) const;
};
