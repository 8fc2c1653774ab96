#pragma once

#include "core/services/reporting.h"

enum class ThumbnailEventKind { RibbonClick = 0, Thumbnail, Upload, PreviewData, OtherStep };

/// Posts nothing for a kind without a name.
void postSketcheryEvent(ThumbnailEventKind kind, const EventParams &fields);

/// How the store's services are told which client is calling.
QString makeRmspValue(const QString &pluginName);
