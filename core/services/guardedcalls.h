#pragma once

#include <QPointer>

/// A callable for an outside service to keep: it calls `function` only while `owner` exists.
template<class Function>
auto guarded(QObject *owner, Function function)
{
    return [owner = QPointer(owner), function = std::move(function)](const auto &...arguments) {
        if (owner)
            function(arguments...);
    };
}
