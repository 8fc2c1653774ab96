#include "tests/support/addontest.h"

#include "storelib/web/kfabelwebpageprofiler.h"

#include <zeb/product.h>

namespace {

class PageProfiler : public AddOnTest
{
protected:
    QList<QJsonObject> reports() const { return events("fabel_common_webpage_perf"); }

    KFabelWebPageProfiler profiler;
};

TEST_F(PageProfiler, ReportsASuccessOnce)
{
    profiler = {.start = 1000,
                .browserCreated = 1010,
                .loadStarted = 1100,
                .loadFinished = 1300,
                .jsInitialised = 1600,
                .pageType = "shop"};
    profiler.markJsInit();
    profiler.reportSuccess();
    profiler.reportSuccess();

    ASSERT_EQ(reports().size(), 1);
    QJsonObject report = reports()[0];
    report.remove("component");
    EXPECT_EQ(report, QJsonObject({{"load_type", "webloadsuc"},
                                   {"cef_time", "10"},
                                   {"webload_time", "200"},
                                   {"jsinit_time", "500"},
                                   {"total_time", QString::number(profiler.end - 1000)},
                                   {"version", "6.0"},
                                   {"pagetype", "shop"},
                                   {"apptype", zeb::appName().toLower()}}));
    EXPECT_TRUE(logText().contains("webload_time:200; "));
}

TEST_F(PageProfiler, LeavesOutTheTimesThatAFailedLoadDidNotReach)
{
    profiler.start = 1000;
    profiler.loadStarted = 1100;
    profiler.reportFailure("timeout 5");
    profiler.reportSuccess();

    ASSERT_EQ(reports().size(), 2);
    EXPECT_EQ(reports()[0]["load_type"], "webloadfai");
    EXPECT_EQ(reports()[0]["error_reason"], "timeout 5");
    for (const char *field : {"cef_time", "webload_time", "jsinit_time"})
        EXPECT_EQ(reports()[0][field], "") << field;
    EXPECT_EQ(reports()[1]["jsinit_time"], QString::number(profiler.end - 1100));
}

} // namespace
