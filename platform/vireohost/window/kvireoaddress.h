#pragma once

#include "vireohost/pages/kvireopluginwidget.h"

#include <optional>

/// What a desktop shortcut to a diagram carries: "plugin://<page name>?<file id>&<group id>", with
/// both ids percent-encoded. The group id may be empty, the file id not.
struct KVireoAddress
{
    static std::optional<KVireoAddress> parse(const QString &text);
    QString toString() const;

    KVireoPluginWidget::WidgetType type = KVireoPluginWidget::Invalid;
    QString fileId;
    QString groupId;
};
