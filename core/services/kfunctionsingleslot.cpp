/*
 * Runs a function once after a delay, with an object and a timer that belong to this module.
 */
#include "core/services/kfunctionsingleslot.h"

#include <QTimer>

namespace fabel::base {

KFunctionSingleSlot::KFunctionSingleSlot(std::function<void()> function, QObject *parent)
    : QObject(parent)
    , m_function(std::move(function))
{
}

void KFunctionSingleSlot::triggerAfter(std::chrono::milliseconds delay)
{
    // QTimer::singleShot would leave its timer, and with it our code, to the host.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->callOnTimeout(this, &KFunctionSingleSlot::onTrigger);
    timer->start(delay);
}

void KFunctionSingleSlot::onTrigger()
{
    if (m_function)
        m_function();
    // Deleted later, because the timer, a child of this object, is still emitting its signal.
    deleteLater();
}

} // namespace fabel::base

void singleShot(std::chrono::milliseconds delay, std::function<void()> function)
{
    // Its destruction deletes the waiting objects, and their timers with them.
    static QObject untilUnload;
    (new fabel::base::KFunctionSingleSlot(std::move(function), &untilUnload))->triggerAfter(delay);
}
