#pragma once

#include <QEvent>

/// An event for the shell that says all it has to say by its type.
class KCommonEvent : public QEvent
{
public:
    /// Asks a page to close, because the page that it opened takes its place.
    static constexpr auto kCloseAfterOpen = static_cast<Type>(33070);

    using QEvent::QEvent;
};
