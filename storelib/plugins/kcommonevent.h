#pragma once

#include <QEvent>

/// An event for the shell that says all it has to say by its type.
class KCommonEvent : public QEvent
{
public:
    using QEvent::QEvent;
};
