#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace fabel::base {

/// Calls a function once, and then deletes itself.
class KFunctionSingleSlot : public QObject
{
    Q_OBJECT

public:
    KFunctionSingleSlot(std::function<void()> function, QObject *parent);

    void triggerAfter(std::chrono::milliseconds delay);

protected slots:
    void onTrigger();

private:
    std::function<void()> m_function;
};

} // namespace fabel::base

/// Calls `function` from the event loop, whether or not its caller still exists: capture guarded
/// pointers. A call that is still waiting when the module is unloaded is dropped.
void singleShot(std::chrono::milliseconds delay, std::function<void()> function);
