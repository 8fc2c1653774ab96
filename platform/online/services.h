#pragma once

#include "online/drive.h"
#include "online/router.h"

namespace online {

inline Router::Handler on(Drive &drive, Reply (*handler)(Drive &, const Request &))
{
    return [&drive, handler](const Request &request) { return handler(drive, request); };
}

/// The session, the user's records, workspaces and groups.
void addAccountService(Router &router);
void addDriveService(Router &router, Drive &drive);
/// What the web application itself needs: texts, pictures, imports and exports.
void addEditorService(Router &router, Drive &drive);
/// The thumbnail generator, the object store and the preview data.
void addPreviewService(Router &router, Drive &drive);
void addAiHubService(Router &router, Drive &drive);
void addConversionService(Router &router, Drive &drive);
void addWebPages(Router &router);

} // namespace online
